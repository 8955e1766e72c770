/*
 * Edits the text cells of the standards grid and turns its unmarked rows into numbers for a fit.
 * Column 0 carries the row number and the exclusion mark, columns 1 and 2 the X and Y texts. The
 * grid keeps what was typed, so ReadSheet parses it afresh on each call and fills StdX and StdY
 * from index 1. Bad input is reported through the message sink with a false return, but a
 * background subtraction that overflows throws ArithmeticFault instead.
 */
#include "assay/sheet.h"
#include "models/texts.h"

#include <cfenv>
#include <cmath>
#include <numbers>

#include "assay/numtext.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

constexpr const char* BackgroundPrompt = QUORVEL_TRANSLATE_NOOP("Workspace", "请输入本底");

// Column 0 is refused because it holds the row labels; SheetColCount is an exclusive bound,
// SheetLastRow an inclusive one.
bool IsDataCell(int Col, int Row) { return Col >= 1 && Col < SheetColCount && Row >= 1 && Row <= SheetLastRow; }

bool HoldsText(const std::string& Text) { return !TrimControl(Text).empty(); }

// Replaces V by Compute(V) when that is a finite double. Out-of-domain arguments and overflow give NaN or
// infinity here instead of a fault: the flags are restored, and the volatile copies keep the arithmetic
// between saving and restoring them.
template <class F>
bool FiniteResult(double& V, F Compute) {
  std::fexcept_t Saved;
  std::fegetexceptflag(&Saved, FE_ALL_EXCEPT);
  volatile double In = V;
  volatile double Out = Compute(static_cast<double>(In));
  std::fesetexceptflag(&Saved, FE_ALL_EXCEPT);
  const double Result = Out;
  // The log of 0 gives -infinity and that of -1 NaN; both stop here, before V is written.
  if (!std::isfinite(Result)) return false;
  V = Result;
  return true;
}

std::string BadNumber(char Letter, int Row) {
  return Tr("Sheet", "错误: 您输入的不是有效的数字格式 (") + Letter + std::to_string(Row) + ")";
}


}  // namespace

std::string NoTransform(char Letter, int Row) {
  return Tr("Sheet", "错误: 不能进行函数转换 (") + Letter + std::to_string(Row) + ")";
}

int LastUsedRow(const Sheet& Grid) {
  for (int Row = SheetLastRow; Row >= 1; --Row)
    if (HoldsText(Grid.Cell(1, Row)) || HoldsText(Grid.Cell(2, Row))) return Row;
  return 0;
}

bool IsExcluded(const Sheet& Grid, int Row) { return Grid.Cell(0, Row).find(ExclusionMark) != std::string::npos; }

void ToggleExclusion(Sheet& Grid, int Row) {
  if (Row < 1 || Row > SheetLastRow) return;
  std::string& Text = Grid.Cell(0, Row);
  if (IsExcluded(Grid, Row)) {
    // Rebuilding the label from the row number drops the padding together with the mark.
    Text = std::to_string(Row);
    return;
  }
  if (Text.size() < 4) Text.append(4 - Text.size(), ' ');
  Text += ExclusionMark;
}

bool InsertCell(Sheet& Grid, int Col, int Row, MessageSink& Messages) {
  if (!IsDataCell(Col, Row)) return false;
  // Shifting the column down would push the last row's text out of the sheet.
  if (HoldsText(Grid.Cell(Col, SheetLastRow))) {
    Messages.ShowError(Tr("Sheet", "该列第127行已有数据, 不能再插入空单元格, 否则该数据会丢失."));
    return false;
  }
  // Runs bottom up so each text moves down before its cell is overwritten: inserting at row 125
  // moves 126 to 127, then 125 to 126, and 125 is cleared last.
  for (int R = SheetLastRow; R > Row; --R) Grid.Cell(Col, R) = std::move(Grid.Cell(Col, R - 1));
  Grid.Cell(Col, Row).clear();
  return true;
}

void DeleteCell(Sheet& Grid, int Col, int Row) {
  if (!IsDataCell(Col, Row)) return;
  // Top down, the reverse of InsertCell, so no text is overwritten before it has moved up.
  for (int R = Row; R < SheetLastRow; ++R) Grid.Cell(Col, R) = std::move(Grid.Cell(Col, R + 1));
  Grid.Cell(Col, SheetLastRow).clear();
}

void ClearSheet(Sheet& Grid) {
  for (int Row = 1; Row <= SheetLastRow; ++Row) {
    Grid.Cell(1, Row).clear();
    Grid.Cell(2, Row).clear();
  }
}

bool HasControlCharacter(const std::string& Text) {
  // Read as unsigned: with a signed char, the bytes of non-ASCII text would be negative and count
  // as control characters.
  for (unsigned char C : Text)
    if (C < 32) return true;
  return false;
}

bool ApplyTransform(double& V, int Code) {
  switch (Code) {
    case 1: return FiniteResult(V, [](double X) { return std::log(X) / std::numbers::ln2; });
    case 2: return FiniteResult(V, [](double X) { return std::log(X) / std::numbers::ln10; });
    case 3: return FiniteResult(V, [](double X) { return X * X; });
    case 4: return FiniteResult(V, [](double X) { return std::sqrt(X); });
    case 5: return FiniteResult(V, [](double X) { return std::exp(X); });
    case 6: return FiniteResult(V, [](double X) { return 1 / X; });
    default: return true;
  }
}

// Code 3 returns the nonnegative root, so -2 squared to 4 comes back as 2.
bool UndoTransform(double& V, int Code) {
  switch (Code) {
    case 1: return FiniteResult(V, [](double X) { return std::exp2(X); });
    case 2: return FiniteResult(V, [](double X) { return std::pow(10.0, X); });
    case 3: return FiniteResult(V, [](double X) { return std::sqrt(X); });
    case 4: return FiniteResult(V, [](double X) { return X * X; });
    case 5: return FiniteResult(V, [](double X) { return std::log(X); });
    case 6: return FiniteResult(V, [](double X) { return 1 / X; });
    default: return true;
  }
}

bool BackgroundValue(const PanelInputs& Inputs, double& Value) {
  Value = 0;
  if (!Inputs.SubtractBackground) return true;
  const std::string_view Text = TrimControl(Inputs.BackgroundText);
  // The prompt may be in the box untranslated or in the current language, so both forms count as
  // no background.
  if (Text.empty() || Text == BackgroundPrompt || Text == Tr("Workspace", BackgroundPrompt)) return true;
  return ParseNumber(Text, Value);
}

// After a false return StdCount and the arrays may hold a partial read, the failing row included,
// so they are usable only after true.
bool ReadSheet(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages) {
  W.StdCount = 0;
  const int Last = LastUsedRow(W.Grid);
  if (Last < 2) {
    Messages.ShowError(Tr("Sheet", TooFewStandards));
    return false;
  }
  // Last is enough room, as each row adds at most one standard.
  AllocVector(W.StdX, Last);
  AllocVector(W.StdY, Last);
  double Background = 0;
  const bool BackgroundOk = BackgroundValue(Inputs, Background);
  for (int Row = 1; Row <= Last; ++Row) {
    if (IsExcluded(W.Grid, Row)) continue;
    // Marked rows leave no gap: with row 2 marked, row 3 becomes standard 2.
    const int K = ++W.StdCount;
    if (!ParseNumber(W.Grid.Cell(1, Row), W.StdX[K])) {
      Messages.ShowError(BadNumber('X', Row));
      return false;
    }
    if (!ApplyTransform(W.StdX[K], Inputs.XTransform)) {
      Messages.ShowError(NoTransform('X', Row));
      return false;
    }
    if (!ParseNumber(W.Grid.Cell(2, Row), W.StdY[K])) {
      Messages.ShowError(BadNumber('Y', Row));
      return false;
    }
    // The background is first needed here, so that is where its problem is reported.
    if (!BackgroundOk) {
      Messages.ShowError(Tr("Sheet", BackgroundNotANumber));
      return false;
    }
    // Subtracted before the transform: 12 with background 2 under code 3 gives 100, not 142.
    W.StdY[K] = W.StdY[K] - Background;
    if (!std::isfinite(W.StdY[K])) throw ArithmeticFault();  // 1E308 - (-1E308) overflows
    if (!ApplyTransform(W.StdY[K], Inputs.YTransform)) {
      Messages.ShowError(NoTransform('Y', Row));
      return false;
    }
  }
  // Last also counted marked rows: three rows with two marked pass the first check but leave one
  // standard.
  if (W.StdCount < 2) {
    Messages.ShowError(Tr("Sheet", TooFewStandards));
    return false;
  }
  return true;
}

}  // namespace quorvel
