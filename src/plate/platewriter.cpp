// platewriter: the plate file as written.
#include <charconv>
#include <cmath>

#include "plate/csvrecords.h"
#include "plate/plate.h"
#include "plate/settings.h"

namespace quorvel {

namespace {

// Text that came with the value wins over the number, so a dose held as "1.50" is written as
// "1.50", not "1.5". A missing value gives an empty cell, whatever the other two arguments hold.
std::string NumberCell(bool Has, const std::string& Text, double Value) {
  if (!Has) return {};
  return Text.empty() ? ShortestNumberText(Value) : Text;
}

}  // namespace

std::string ShortestNumberText(double Value) {
  if (!std::isfinite(Value)) return {};
  char Buffer[64];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, Result.ptr);
}

std::string WritePlateText(const SettingLines& Settings, const std::vector<Plate>& Plates) {
  // The UTF-8 byte order mark, which has to stand before everything else.
  std::string Out = "\xEF\xBB\xBF";
  // Keys and values go out without quoting, so they must already be free of line breaks.
  for (const auto& [Key, Value] : Settings) Out += "# " + Key + ": " + Value + "\r\n";
  // The potency columns only where some well uses them, so curve plates keep the usual header.
  bool Assigned = false, Block = false, Row = false, Column = false;
  // One header serves all plates, so every well is looked at before it is written.
  for (const Plate& P : Plates)
    for (const PlateWell& W : P.Wells) {
      Assigned = Assigned || W.HasAssigned;
      Block = Block || !W.Block.empty();
      Row = Row || !W.RowName.empty();
      Column = Column || !W.ColumnName.empty();
    }
  // This order must match the order in which the cells of a row are appended below.
  const std::pair<bool, PlateColumn> Header[] = {
      {true, PlateColumn::Plate},     {true, PlateColumn::Well},     {true, PlateColumn::Kind},
      {true, PlateColumn::Sample},    {true, PlateColumn::Dose},     {true, PlateColumn::Response},
      {true, PlateColumn::Dilution},  {true, PlateColumn::Exclude},  {Assigned, PlateColumn::Assigned},
      {Block, PlateColumn::Block},    {Row, PlateColumn::Row},       {Column, PlateColumn::Column}};
  for (const auto& [Used, Name] : Header)
    if (Used) Out.append(Name == PlateColumn::Plate ? "" : ",").append(PlateColumnName(Name));
  Out += "\r\n";
  for (const Plate& P : Plates) {
    for (const PlateWell& W : P.Wells) {
      AppendCsvCell(Out, P.Name);
      Out += ',';
      AppendCsvCell(Out, W.Well);
      Out += ',';
      Out += WellKindKey(W.Kind);
      Out += ',';
      AppendCsvCell(Out, W.Sample);
      Out += ',';
      AppendCsvCell(Out, NumberCell(W.HasDose, W.DoseText, W.Dose));
      Out += ',';
      AppendCsvCell(Out, NumberCell(W.HasResponse, W.ResponseText, W.Response));
      Out += ',';
      // A dilution of 1 is left blank, but its comma still follows, so later cells stay under
      // their headings.
      if (W.Dilution != 1) Out += ShortestNumberText(W.Dilution);
      Out += ',';
      if (W.Excluded) Out += 'x';
      if (Assigned) {
        Out += ',';
        AppendCsvCell(Out, NumberCell(W.HasAssigned, W.AssignedText, W.Assigned));
      }
      // Same order and same flags as the header's last three columns; a well without the value
      // gets an empty cell.
      for (const auto& [Used, Label] : {std::pair{Block, &W.Block}, {Row, &W.RowName}, {Column, &W.ColumnName}}) {
        if (!Used) continue;
        Out += ',';
        AppendCsvCell(Out, *Label);
      }
      Out += "\r\n";
    }
  }
  return Out;
}

}  // namespace quorvel
