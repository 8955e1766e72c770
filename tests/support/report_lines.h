// Reading the report's fixed-width text in tests: its CR LF lines and the cells before a piece of a line.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assay/statstext.h"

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

// Cells before the first occurrence of Piece in Line.
inline int CellsBefore(const std::string& Line, const std::string& Piece) {
  const std::size_t At = Line.find(Piece);
  EXPECT_NE(At, std::string::npos) << Piece << " not in " << Line;
  return TextCells(Line.substr(0, At));
}

}  // namespace quorvel::testing
