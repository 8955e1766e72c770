// celltable: places and messages of a table's cells, and the settings lines before a table.
#include "plate/celltable.h"

#include "assay/numtext.h"
#include "plate/settings.h"

namespace quorvel {

std::string ColumnLetters(int Column) {
  std::string Letters;
  // Letters form a base-26 count without a zero digit, hence the 1 taken off before both the
  // remainder and the division. Column 28 gives 27 % 26 = 1, 'B', then 27 / 26 = 1, 'A': "AB";
  // column 26 gives 'Z' and stops. A column below 1 gives "".
  for (; Column > 0; Column = (Column - 1) / 26) Letters.insert(Letters.begin(), static_cast<char>('A' + (Column - 1) % 26));
  return Letters;
}

std::string SheetCellPlace(const std::string& Sheet, int Row, int Column) {
  // An empty name or one starting with a digit is quoted whatever else it holds; bytes from 0x80
  // up, the non-ASCII characters of UTF-8, do not force quotes.
  bool Plain = !Sheet.empty() && !(Sheet[0] >= '0' && Sheet[0] <= '9');
  for (char C : Sheet) {
    const unsigned char U = static_cast<unsigned char>(C);
    Plain = Plain && (U >= 0x80 || (U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') ||
                      C == '_' || C == '.');
  }
  std::string Place;
  if (!Plain) Place.push_back('\'');
  for (char C : Sheet) {
    Place.push_back(C);
    if (C == '\'' && !Plain) Place.push_back(C);
  }
  if (!Plain) Place.push_back('\'');
  Place.push_back('!');
  Place.append(ColumnLetters(Column));
  Place.append(std::to_string(Row));
  return Place;
}

void ThrowAt(const TableOrigin& Origin, int Line, int Column, const std::string& Message) {
  // A sheet place needs both a row and a column; with either at 0 the error carries the plain
  // numbers instead.
  if (Origin.FromSheet && Line > 0 && Column > 0)
    throw PlateReadError(Origin.File, SheetCellPlace(Origin.Sheet, Line, Column), Line, Column, Message);
  throw PlateReadError(Origin.File, Line, Column, Message);
}

bool IsCommentRow(const TableRow& Row) {
  if (Row.Cells.empty()) return false;
  const std::string_view First = TrimControl(Row.Cells.front().Text);
  return !Row.Cells.front().Quoted && !First.empty() && First.front() == '#';
}

TableCell RowLabel(const TableRow& Row) {
  TableCell Label;
  for (const TableCell& Cell : Row.Cells) {
    const std::string_view Text = TrimControl(Cell.Text);
    if (Text.empty()) continue;
    // Blank cells are skipped above, so the text is empty only at the first non-blank cell, which
    // gives the place. A row of blanks keeps line and column 0.
    if (Label.Text.empty()) {
      Label.Line = Cell.Line;
      Label.Column = Cell.Column;
    } else {
      Label.Text += ' ';
    }
    Label.Text += Text;
  }
  return Label;
}

bool RowSetting(const CellTable& Table, const TableRow& Row, std::pair<std::string, std::string>& Setting) {
  if (!IsCommentRow(Row)) return false;
  std::string Text;
  if (Table.Origin.FromSheet) {
    Text = RowLabel(Row).Text;
  } else {
    // The delimiter may belong to the value: "# key: a,b" was split into two cells and is joined
    // again here.
    for (std::size_t I = 0; I < Row.Cells.size(); ++I) {
      if (I > 0) Text += Table.Delimiter;
      Text += Row.Cells[I].Text;
    }
    // Spreadsheets pad every line to the table's width.
    while (!Text.empty() && (Text.back() == Table.Delimiter || static_cast<unsigned char>(Text.back()) <= 32))
      Text.pop_back();
  }
  SettingText Line;
  if (!ParseSettingLine(Text, Line)) return false;
  bool AtKey = false;
  // IsCommentRow has ensured a first cell, where the problem is reported; Setting is still
  // unchanged if this throws.
  if (const std::string Problem = SettingProblem(Line.Key, Line.Value, true, AtKey); !Problem.empty())
    ThrowAt(Table.Origin, Row.Cells.front(), Problem);
  Setting = {std::move(Line.Key), std::move(Line.Value)};
  return true;
}

}  // namespace quorvel
