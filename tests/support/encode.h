// encode: UTF-8 text in another encoding through glibc's iconv, independently of the readers' direction.
#pragma once

#include <iconv.h>

#include <string>

#include <gtest/gtest.h>

namespace quorvel::testing {

inline std::string Encode(const std::string& Utf8, const char* Charset) {
  iconv_t Cd = iconv_open(Charset, "UTF-8");
  EXPECT_NE(Cd, reinterpret_cast<iconv_t>(-1)) << Charset;
  std::string Out(Utf8.size() * 4 + 8, '\0');
  char* In = const_cast<char*>(Utf8.data());
  std::size_t InLeft = Utf8.size();
  char* OutPtr = Out.data();
  std::size_t OutLeft = Out.size();
  EXPECT_NE(iconv(Cd, &In, &InLeft, &OutPtr, &OutLeft), static_cast<std::size_t>(-1)) << Charset;
  iconv_close(Cd);
  Out.resize(Out.size() - OutLeft);
  return Out;
}

}  // namespace quorvel::testing
