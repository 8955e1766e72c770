// readerror: the one error of reading a plate file, with where it is (file, line, character column) and
// what it is.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

class PlateReadError : public std::runtime_error {
 public:
  PlateReadError(std::string File, int Line, int Column, std::string Message);
  // A place that is not a text's line and column: a worksheet's cell ("Sheet1!C7"), whose row and column
  // numbers go into Line and Column.
  PlateReadError(std::string File, std::string Place, int Line, int Column, std::string Message);
  const std::string File;
  const int Line;    // 1-based; 0 when the whole file is meant
  const int Column;  // 1-based character column; 0 when the whole line is meant
  const std::string Message;
  const std::string Place = {};  // "" unless given
  // "file:line:column: message" (parts that are 0 left out), or "file:place: message"; also what() says.
  std::string Text() const;
};

}  // namespace quorvel
