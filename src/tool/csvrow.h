// csvrow: one row of a CSV output, cell after cell: texts quoted where they need it, numbers in their shortest
// exact form, nothing for a number that is not finite (an undefined cell is empty).
#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "plate/csvrecords.h"

namespace quorvel {

// The shortest text that reads back as the same double; nothing when not finite.
inline void AppendShortest(std::string& Out, double Value) {
  if (!std::isfinite(Value)) return;
  char Buffer[32];
  const auto Written = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Out.append(Buffer, Written.ptr);
}

class CsvRow {
 public:
  explicit CsvRow(std::string& Out) : Out(Out) {}
  void Text(std::string_view Cell) {
    Separate();
    AppendCsvCell(Out, Cell);
  }
  void Number(double Value) {
    Separate();
    AppendShortest(Out, Value);
  }

 protected:
  // Before each cell: the comma after the one before.
  void Separate() {
    if (!First) Out += ',';
    First = false;
  }
  std::string& Out;

 private:
  bool First = true;
};

}  // namespace quorvel
