// celltable: places and messages of a table's cells, and the settings lines before a table.
#include "plate/celltable.h"

#include "assay/numtext.h"
#include "plate/settings.h"

namespace quorvel {

std::string ColumnLetters(int Column) {
  std::string Letters;
  for (; Column > 0; Column = (Column - 1) / 26) Letters.insert(Letters.begin(), static_cast<char>('A' + (Column - 1) % 26));
  return Letters;
}

std::string SheetCellPlace(const std::string& Sheet, int Row, int Column) {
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
  if (Origin.FromSheet && Line > 0 && Column > 0)
    throw PlateReadError(Origin.File, SheetCellPlace(Origin.Sheet, Line, Column), Line, Column, Message);
  throw PlateReadError(Origin.File, Line, Column, Message);
}

bool SettingLine(std::string_view Line, std::pair<std::string, std::string>& Setting) {
  Line = TrimControl(Line);
  if (Line.empty() || Line.front() != '#') return false;
  const std::string_view Body = Line.substr(1);
  const std::size_t Colon = Body.find(':');
  if (Colon == std::string_view::npos) return false;
  const std::string_view Key = TrimControl(Body.substr(0, Colon));
  if (Key.empty()) return false;
  for (char C : Key)
    if (static_cast<unsigned char>(C) <= 32) return false;  // a comment that happens to hold a colon
  Setting = {LowerAscii(Key), std::string(TrimControl(Body.substr(Colon + 1)))};
  return true;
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
  if (Table.Origin.FromSheet) return SettingLine(RowLabel(Row).Text, Setting);
  std::string Text;
  for (std::size_t I = 0; I < Row.Cells.size(); ++I) {
    if (I > 0) Text += Table.Delimiter;
    Text += Row.Cells[I].Text;
  }
  // Spreadsheets pad every line to the table's width.
  while (!Text.empty() && (Text.back() == Table.Delimiter || static_cast<unsigned char>(Text.back()) <= 32)) Text.pop_back();
  return SettingLine(Text, Setting);
}

}  // namespace quorvel
