// Clipboard text into the sheet and the calculator, and the sheet's copy text read back.
//
// Input: byte 0 the current row of the paste (mod 127, plus 1), byte 1 where the exclusion marks go, then
// the text: what is before the first NUL byte is pasted into the empty sheet at row 1 first, what follows
// it is the clipboard text pasted at the current row and into both calculators (no NUL: all of it is the
// clipboard text).
//
// Invariants: a refused paste leaves the sheet unchanged and says why; an accepted one writes each line
// at its row, moves the rows below down with their marks when there is room, and loses no text; the copy
// text, without its first line "x<TAB>y", pasted into an empty sheet at row 1 gives back the same cells,
// and with that line it lands one row lower (refused when the sheet is full to row 127); every calculator
// token is stored and computed once, in order.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assay/calculator.h"
#include "assay/cliptext.h"
#include "assay/numtext.h"
#include "assay/sheet.h"
#include "require.h"
#include "support/recorders.h"

using namespace quorvel;
using testing::RecordingMessages;

namespace {

constexpr const char* Refusal = "粘贴的数据会超出表格的127行或覆盖已有的数据, 未粘贴.";

bool HasText(std::string_view Text) { return !TrimControl(Text).empty(); }
bool RowHasText(const Sheet& G, int Row) { return HasText(G.Cell(1, Row)) || HasText(G.Cell(2, Row)); }

struct Fields {
  std::string X, Y;
};
// The first field and the second (up to the next tab), as a spreadsheet's columns.
Fields FieldsOf(std::string_view Line) {
  const std::size_t Tab = Line.find('\t');
  if (Tab == std::string_view::npos) return {std::string(Line), {}};
  const std::string_view Rest = Line.substr(Tab + 1);
  return {std::string(Line.substr(0, Tab)), std::string(Rest.substr(0, Rest.find('\t')))};
}

bool SameRow(const Sheet& A, int RowA, const Sheet& B, int RowB) {
  return A.Cell(1, RowA) == B.Cell(1, RowB) && A.Cell(2, RowA) == B.Cell(2, RowB) &&
         IsExcluded(A, RowA) == IsExcluded(B, RowB);
}

// Pastes Text at Row; a refusal must leave the sheet as it was and show the one message.
bool Paste(Sheet& G, int Row, std::string_view Text) {
  const Sheet Before = G;
  RecordingMessages Messages;
  const bool Accepted = PasteIntoSheet(G, Row, Text, Messages);
  if (Accepted) {
    FUZZ_REQUIRE(Messages.Shown.empty());
  } else {
    FUZZ_REQUIRE(G == Before);
    FUZZ_REQUIRE(Messages.Shown.size() == 1 && Messages.Shown[0].Text == Refusal);
  }
  return Accepted;
}

void CheckPaste(const Sheet& Before, const Sheet& After, int C, std::string_view Text, bool Accepted) {
  const std::vector<std::string> Lines = SplitClipboardLines(Text);
  const int L = static_cast<int>(Lines.size());
  bool AtRisk = Lines.size() > static_cast<std::size_t>(SheetLastRow - C + 1);
  for (int Row = C; Row <= SheetLastRow; ++Row) AtRisk = AtRisk || RowHasText(Before, Row);
  if (!Accepted) {
    FUZZ_REQUIRE(AtRisk);  // nothing could have been lost: no reason to refuse
    return;
  }
  for (int Row = 1; Row < C; ++Row) FUZZ_REQUIRE(SameRow(After, Row, Before, Row));
  for (int I = 0; I < L; ++I) {
    const Fields F = FieldsOf(Lines[static_cast<std::size_t>(I)]);
    if (C + I <= SheetLastRow) {
      FUZZ_REQUIRE(After.Cell(1, C + I) == F.X && After.Cell(2, C + I) == F.Y);
    } else {
      FUZZ_REQUIRE(!HasText(F.X) && !HasText(F.Y));  // a line beyond the sheet must hold nothing
    }
  }
  if (C + L <= SheetLastRow) {
    // Room to move: the rows from C go down by L with their marks; the pasted rows are not excluded.
    for (int Row = C; Row + L <= SheetLastRow; ++Row) FUZZ_REQUIRE(SameRow(After, Row + L, Before, Row));
    for (int Row = SheetLastRow - L + 1; Row <= SheetLastRow; ++Row) FUZZ_REQUIRE(!RowHasText(Before, Row));
    for (int Row = C; Row < C + L; ++Row) FUZZ_REQUIRE(!IsExcluded(After, Row));
  } else {
    for (int Row = C; Row <= SheetLastRow; ++Row) FUZZ_REQUIRE(!RowHasText(Before, Row));
  }
}

void CheckCopy(const Sheet& G) {
  const std::string Copy = SheetCopyText(G);
  const std::string_view Heading = "x\ty\r\n";
  FUZZ_REQUIRE(std::string_view(Copy).substr(0, Heading.size()) == Heading);
  const int Last = LastUsedRow(G);

  Sheet Back;
  FUZZ_REQUIRE(Paste(Back, 1, std::string_view(Copy).substr(Heading.size())));
  for (int Row = 1; Row <= Last; ++Row)
    FUZZ_REQUIRE(Back.Cell(1, Row) == G.Cell(1, Row) && Back.Cell(2, Row) == G.Cell(2, Row));
  for (int Row = Last + 1; Row <= SheetLastRow; ++Row) FUZZ_REQUIRE(!RowHasText(G, Row) && !RowHasText(Back, Row));

  // The heading line is a row of its own when pasted back.
  Sheet Headed;
  const bool Accepted = Paste(Headed, 1, Copy);
  FUZZ_REQUIRE(Accepted == (Last < SheetLastRow));
  if (!Accepted) return;
  FUZZ_REQUIRE(Headed.Cell(1, 1) == "x" && Headed.Cell(2, 1) == "y");
  for (int Row = 1; Row <= Last; ++Row)
    FUZZ_REQUIRE(Headed.Cell(1, Row + 1) == G.Cell(1, Row) && Headed.Cell(2, Row + 1) == G.Cell(2, Row));
}

// The tokens a calculator line holds: runs of characters above code 32.
std::vector<std::string> Tokens(std::string_view Text) {
  std::vector<std::string> T;
  std::string Token;
  for (char C : Text) {
    if (static_cast<unsigned char>(C) > 32) {
      Token += C;
    } else if (!Token.empty()) {
      T.push_back(std::move(Token));
      Token.clear();
    }
  }
  if (!Token.empty()) T.push_back(std::move(Token));
  return T;
}

void CheckCalculatorPaste(std::string_view Text) {
  // A fitted straight line y = 0.1 + 0.02 x.
  Workspace W;
  W.CurrentModel = 0;
  AllocVector(W.ModelOptions, 4);
  W.FitParams = {0.1, 0.02};
  const PanelInputs Inputs;
  const std::vector<std::string> Expected = Tokens(Text);
  for (int State : {2, 3}) {
    W.ViewState = State;
    RebuildCalculator(W, Inputs);
    PasteIntoCalculator(W, Inputs, Text);
    const std::vector<std::string>& Entries = State == 2 ? W.XFromYEntries : W.YFromXEntries;
    FUZZ_REQUIRE(Entries == Expected && W.CalcRows.size() == Expected.size());
    for (std::size_t I = 0; I < Expected.size(); ++I) {
      FUZZ_REQUIRE(W.CalcRows[I].Input == Expected[I]);
      double V = 0;
      FUZZ_REQUIRE(W.CalcRows[I].Result == NoResult || ParseNumber(W.CalcRows[I].Result, V));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 2) return 0;
  const int C = Data[0] % SheetLastRow + 1;
  const int MarkStep = Data[1] % 16;
  std::string_view Text(reinterpret_cast<const char*>(Data + 2), Size - 2);
  std::string_view First;
  if (const std::size_t Nul = Text.find('\0'); Nul != std::string_view::npos) {
    First = Text.substr(0, Nul);
    Text.remove_prefix(Nul + 1);
  }

  Sheet G;
  const bool FirstAccepted = Paste(G, 1, First);
  CheckPaste(Sheet(), G, 1, First, FirstAccepted);
  if (MarkStep > 1)
    for (int Row = 1; Row <= SheetLastRow; Row += MarkStep) ToggleExclusion(G, Row);

  const Sheet Before = G;
  const bool Accepted = Paste(G, C, Text);
  CheckPaste(Before, G, C, Text, Accepted);
  CheckCopy(G);
  CheckCalculatorPaste(Text);
  return 0;
}
