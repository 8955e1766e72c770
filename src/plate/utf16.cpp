#include "plate/utf16.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "plate/celltable.h"
#include "plate/plate.h"

namespace quorvel {

bool HasUtf16Bom(std::string_view Bytes) {
  return Bytes.substr(0, 2) == "\xFF\xFE" || Bytes.substr(0, 2) == "\xFE\xFF";
}

std::string DecodeUtf16(std::string_view Bytes, const std::string& File) {
  // The mark says the byte order; the explicit names keep iconv from reading (and keeping) a mark itself.
  const char* From = Bytes.substr(0, 2) == "\xFE\xFF" ? "UTF-16BE" : "UTF-16LE";
  const std::string_view Body = Bytes.substr(2);
  iconv_t Cd = iconv_open("UTF-8", From);
  if (Cd == reinterpret_cast<iconv_t>(-1))
    throw PlateReadError(File, 0, 0, std::string("cannot decode UTF-16: ") + std::strerror(errno));
  // Each 2-byte unit gives at most 3 bytes of UTF-8 (a surrogate pair, 4 bytes, takes 4).
  std::string Out(Body.size() / 2 * 3 + 8, '\0');
  // iconv does not write through its input pointer; the cast only meets its C signature.
  char* In = const_cast<char*>(Body.data());
  std::size_t InLeft = Body.size();
  char* OutPtr = Out.data();
  std::size_t OutLeft = Out.size();
  const std::size_t Result = iconv(Cd, &In, &InLeft, &OutPtr, &OutLeft);
  const int Error = errno;
  iconv_close(Cd);
  Out.resize(Out.size() - OutLeft);
  if (Result == static_cast<std::size_t>(-1)) {
    const auto [Line, Column] = TextPosition(Out, Out.size());
    throw PlateReadError(File, Line, Column,
                         Error == EINVAL ? "UTF-16 text ends inside a character" : "invalid UTF-16");
  }
  return Out;
}

}  // namespace quorvel
