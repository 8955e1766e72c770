// platescan: a plate file's text read well by well with a buffer of about one piece of text (textinput.h),
// for the readers of whole files (platereader.cpp) and the plate sources (platesource.cpp). Also the checks
// every reader makes of a plate's wells as they come.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "plate/csvrecords.h"
#include "plate/plate.h"
#include "plate/textinput.h"

namespace quorvel {

class PlateScanner {
 public:
  // Name: the input's name in messages; its stem names the plate of rows without a plate name.
  PlateScanner(TextInput& In, const std::string& Name);

  // Reads up to the first row: the setting lines, then the header or the window's copied sheet's first line.
  // Throws PlateReadError: an empty file, no header line, a header's fault.
  void Start();
  const SettingLines& Settings() const { return FileSettings; }
  const std::vector<SettingPlace>& SettingPlaces() const { return Places; }

  // The next well in file order; false after the last. Throws PlateReadError at a row's first fault.
  bool Next(PlateWell& Out);
  // Where the last well's cell of Column is (line and character column); the row's line and column 0 when
  // the file has no such column.
  TextPosition PlaceOf(PlateColumn Column) const;

 private:
  static constexpr std::size_t ColumnCount = static_cast<std::size_t>(PlateColumn::Column) + 1;

  [[noreturn]] void Fail(int Line, int Column, const std::string& Message) const;
  [[noreturn]] void Fail(const CsvCell& Cell, const std::string& Message) const;
  bool Refill(std::size_t Keep);
  std::string_view WholeLine(std::size_t& Start, std::size_t& Next);
  void ReadHeader(std::size_t Offset);
  bool NextCopied(PlateWell& Out);
  bool NextRecord();
  void CheckDelimiters() const;
  [[noreturn]] void ShortRow(PlateColumn Needed) const;
  void ReadRow(int Line, PlateWell& W);
  double ParseCell(int Line, int Column, std::string_view Text) const;

  TextInput& In;
  std::string File, Stem;
  std::string Buffer;  // the text from the record being read on
  bool Final = false;  // Buffer holds the input's end
  SettingLines FileSettings;
  std::vector<SettingPlace> Places;
  bool Copied = false;  // the window's copied sheet
  std::size_t At = 0;   // the copied sheet's next line
  int AtLine = 0;
  CsvScanner Scanner;
  char Delimiter = ',';
  std::array<int, ColumnCount> Col{};  // the header's cell of each column, -1 when none
  std::size_t Columns = 0;
  std::vector<CsvCell> Cells;
  std::optional<CsvCell> Overflow;
  int RowLine = 0;
};

// What every reader checks of a plate's wells as they come: no well named twice (names compared as wells
// are, "A1" and "a01" alike), at most MaxPlateWells.
class PlateWellCheck {
 public:
  // Throws PlateReadError at the well's cell (Place) naming the first one's line.
  void Add(const PlateWell& W, TextPosition Place, const std::string& File);

 private:
  std::unordered_map<std::string, int> Lines;
  std::size_t Count = 0;
};

// Every plate of In in memory, in order of first appearance (the rows of one need not follow each other),
// each well checked as it comes (PlateWellCheck, then Each when given). Reads In again from the start as
// GB18030 when it proves not to be UTF-8 (Auto).
PlateFile CollectPlates(TextInput& In, const std::function<void(const PlateScanner&, const PlateWell&)>& Each = {});

}  // namespace quorvel
