// The lines of the program's fixed-width texts, for the tests that read them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::testing {

// The lines of a text, each of which must end in CR LF.
inline std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Out;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    const std::size_t End = Text.find("\r\n", Start);
    EXPECT_NE(End, std::string::npos) << "unterminated line";
    if (End == std::string::npos) break;
    Out.push_back(Text.substr(Start, End - Start));
    Start = End + 2;
  }
  return Out;
}

}  // namespace quorvel::testing
