#include "assay/cliptext.h"
#include "models/texts.h"

#include <string>
#include <utility>
#include <vector>

#include "assay/calculator.h"
#include "assay/numtext.h"
#include "assay/sheet.h"

namespace quorvel {

namespace {

constexpr const char* PasteWouldLoseData = QUORVEL_TRANSLATE_NOOP("Sheet", "粘贴的数据会超出表格的127行或覆盖已有的数据, 未粘贴.");

bool HasText(std::string_view Text) { return !TrimControl(Text).empty(); }

// The X and Y texts of a pasted line: the first field, and the second when there is one.
struct PastedPair {
  std::string X, Y;
};

PastedPair FieldsOf(std::string_view Line) {
  const std::size_t Tab = Line.find('\t');
  if (Tab == std::string_view::npos) return {std::string(Line), {}};
  const std::string_view Rest = Line.substr(Tab + 1);
  return {std::string(Line.substr(0, Tab)), std::string(Rest.substr(0, Rest.find('\t')))};
}

bool RowHasText(const Sheet& Grid, int Row) { return HasText(Grid.Cell(1, Row)) || HasText(Grid.Cell(2, Row)); }

void SetExcluded(Sheet& Grid, int Row, bool Excluded) {
  if (IsExcluded(Grid, Row) != Excluded) ToggleExclusion(Grid, Row);
}

}  // namespace

std::vector<std::string> SplitClipboardLines(std::string_view Text) {
  const std::string_view Separator = Text.find("\r\n") != std::string_view::npos ? "\r\n"
                                     : Text.find('\n') != std::string_view::npos ? "\n"
                                                                                 : "\r";
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t End; (End = Text.find(Separator, Start)) != std::string_view::npos; Start = End + Separator.size())
    Lines.emplace_back(Text.substr(Start, End - Start));
  if (Start < Text.size()) Lines.emplace_back(Text.substr(Start));
  return Lines;
}

std::string SheetCopyText(const Sheet& Grid) {
  std::string Text = "x\ty\r\n";
  const int Last = LastUsedRow(Grid);
  for (int Row = 1; Row <= Last; ++Row) Text += Grid.Cell(1, Row) + "\t" + Grid.Cell(2, Row) + "\r\n";
  return Text;
}

std::string WithCrLf(std::string_view Text) {
  std::string Result;
  Result.reserve(Text.size() + Text.size() / 16);
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\n' && (I == 0 || Text[I - 1] != '\r')) Result += '\r';
    Result += Text[I];
  }
  return Result;
}

bool PasteIntoSheet(Sheet& Grid, int CurrentRow, std::string_view Text, MessageSink& Messages) {
  if (CurrentRow < 1 || CurrentRow > SheetLastRow) return false;
  const std::vector<std::string> Lines = SplitClipboardLines(Text);
  const int C = CurrentRow;
  const long L = static_cast<long>(Lines.size());
  if (L == 0) return true;
  const bool Shift = C + L <= SheetLastRow;

  // Nothing the user has typed or pasted before may be lost: not the rows pushed off the end by the
  // shift, not the rows written over in place when there is no room to shift, not the pasted lines
  // beyond the last row.
  bool LosesText = false;
  for (int Row = Shift ? SheetLastRow - static_cast<int>(L) + 1 : C; Row <= SheetLastRow; ++Row)
    LosesText = LosesText || RowHasText(Grid, Row);
  for (long I = SheetLastRow - C + 1; I < L && !LosesText; ++I) {
    const PastedPair Fields = FieldsOf(Lines[I]);
    LosesText = HasText(Fields.X) || HasText(Fields.Y);
  }
  if (LosesText) {
    Messages.ShowError(Tr("Sheet", PasteWouldLoseData));
    return false;
  }

  if (Shift) {
    const int N = static_cast<int>(L);
    for (int Row = SheetLastRow; Row >= C + N; --Row) {
      Grid.Cell(1, Row) = Grid.Cell(1, Row - N);
      Grid.Cell(2, Row) = Grid.Cell(2, Row - N);
      // An exclusion belongs to its standard, so it moves with the row.
      SetExcluded(Grid, Row, IsExcluded(Grid, Row - N));
    }
  }
  for (int Row = C; Row <= SheetLastRow && Row - C < L; ++Row) {
    // A pasted standard is a new one: it comes unmarked, whether or not the rows below made room for it.
    SetExcluded(Grid, Row, false);
    PastedPair Fields = FieldsOf(Lines[Row - C]);
    Grid.Cell(1, Row) = std::move(Fields.X);
    Grid.Cell(2, Row) = std::move(Fields.Y);
  }
  return true;
}

void PasteIntoCalculator(Workspace& W, const PanelInputs& Inputs, std::string_view Text, double Dilution) {
  // Line breaks are separators like blanks and tabs, so the lines' tokens are the whole text's.
  CalculateLine(W, Inputs, Text, Dilution);
}

}  // namespace quorvel
