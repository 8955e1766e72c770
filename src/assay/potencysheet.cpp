/*
 * Turns a grid of text cells into preparations for the analysis, and pastes clipboard text into
 * that grid. Columns are read in pairs, dose then response, the first pair being the standard; a
 * name and an assigned potency stand above the wells in the dose column. Reading stops at the
 * first problem and describes it by pair and row. Pasting checks the size limits first, so a
 * refused paste leaves the grid unchanged.
 */
#include "models/texts.h"
#include "assay/potencysheet.h"

#include <algorithm>
#include <cstddef>

#include "assay/cliptext.h"
#include "assay/numtext.h"

namespace quorvel {

namespace {

std::size_t At(int I) { return static_cast<std::size_t>(I); }

// Rows may differ in length: a cell outside the grid reads as empty, which lets callers probe a
// missing response column.
std::string CellOf(const PotencyCells& Cells, int Row, int Column) {
  if (Row < 0 || Column < 0 || At(Row) >= Cells.size() || At(Column) >= Cells[At(Row)].size()) return {};
  return std::string(TrimControl(Cells[At(Row)][At(Column)]));
}

std::string PairName(int Pair) { return Pair == 0 ? Tr("Potency", "标准品") : Args(Tr("Potency", "第 %1 对列"), {std::to_string(Pair + 1)}); }

}  // namespace

int PotencySheetWidth(const PotencyCells& Cells) {
  std::size_t Width = 0;
  for (const auto& Row : Cells) Width = std::max(Width, Row.size());
  return static_cast<int>(Width);
}

bool PotencySheetPreparations(const PotencyCells& Cells, std::vector<Preparation>& Out, std::string& Problem) {
  Out.clear();
  // Rounds up so that a last dose column without its partner is still read: width 5 gives 3 pairs.
  // An empty sheet counts as one pair and ends in the message about the standard.
  const int Pairs = std::max(1, (PotencySheetWidth(Cells) + 1) / 2);
  const int Rows = static_cast<int>(Cells.size());
  for (int Pair = 0; Pair < Pairs; ++Pair) {
    const int DoseColumn = 2 * Pair, ResponseColumn = DoseColumn + 1;
    Preparation P;
    P.Name = CellOf(Cells, PotencyNameRow, DoseColumn);
    const std::string Label = P.Name.empty() ? PairName(Pair) : Tr("Potency", "制剂 ") + P.Name;
    for (const int Row : {PotencyNameRow, PotencyAssignedRow})
      if (!CellOf(Cells, Row, ResponseColumn).empty()) {
        Problem = PairName(Pair) + Tr("Potency", ": 名称和标示效价写在每对列的第一列 (剂量列)");
        return false;
      }
    const std::string AssignedText = CellOf(Cells, PotencyAssignedRow, DoseColumn);
    // An empty cell leaves P.Assigned at its initial value.
    if (!AssignedText.empty() && !ParseNumber(AssignedText, P.Assigned)) {
      Problem = Label + Tr("Potency", " 的标示效价不是有效的数字格式: ") + AssignedText;
      return false;
    }
    for (int Row = PotencyFirstWellRow; Row < Rows; ++Row) {
      const std::string DoseText = CellOf(Cells, Row, DoseColumn), ResponseText = CellOf(Cells, Row, ResponseColumn);
      // Blank rows are skipped but still counted, so well numbers follow the sheet: data in the
      // first and third well rows become #1 and #3.
      if (DoseText.empty() && ResponseText.empty()) continue;
      const std::string Where = Args(Tr("Potency", "%1 第 %2 行"), {Label, std::to_string(Row - PotencyFirstWellRow + 1)});
      if (DoseText.empty() || ResponseText.empty()) {
        Problem = Where + ": " + (DoseText.empty() ? Tr("Potency", "有反应值而没有剂量") : Tr("Potency", "有剂量而没有反应值"));
        return false;
      }
      PotencyWell W;
      W.Well = '#';  // appended, not concatenated: GCC 12 warns falsely on "#" + string
      W.Well += std::to_string(Row - PotencyFirstWellRow + 1);
      if (!ParseNumber(DoseText, W.Dose)) {
        Problem = Where + Tr("Potency", ": 剂量不是有效的数字格式: ") + DoseText;
        return false;
      }
      if (!ParseNumber(ResponseText, W.Response)) {
        Problem = Where + Tr("Potency", ": 反应值不是有效的数字格式: ") + ResponseText;
        return false;
      }
      P.Wells.push_back(W);
    }
    if (P.Wells.empty()) {
      // A test pair without wells is dropped even if it is named, though its heading cells have
      // already been checked.
      if (Pair > 0) continue;
      Problem = Tr("Potency", "标准品 (第一对列) 没有数据");
      return false;
    }
    if (P.Name.empty()) {
      Problem = PairName(Pair) + Tr("Potency", " 有数据, 但没有制剂名称");
      return false;
    }
    Out.push_back(std::move(P));
  }
  // The standard is in Out by now, so two entries mean at least one test. After a failure Out may
  // hold the preparations read so far.
  if (Out.size() < 2) {
    Problem = Tr("Potency", "没有供试品的数据 (从第二对列起, 每个供试品一对列)");
    return false;
  }
  return true;
}

bool PasteIntoPotencySheet(PotencyCells& Cells, int Row, int Column, std::string_view Text) {
  if (Row < 0 || Column < 0) return false;
  // Fields of each line, checked against the sheet's size before anything is written.
  std::vector<std::vector<std::string>> Fields;
  for (const std::string& Line : SplitClipboardLines(Text)) {
    std::vector<std::string>& Out = Fields.emplace_back();
    for (std::size_t Start = 0;;) {
      const std::size_t Tab = Line.find('\t', Start);
      Out.push_back(Line.substr(Start, Tab == std::string::npos ? std::string::npos : Tab - Start));
      // Stops splitting once the line is too wide; the check below then refuses the paste.
      if (Tab == std::string::npos || Column + Out.size() > At(PotencySheetMaxColumns)) break;
      Start = Tab + 1;
    }
    if (Column + Out.size() > At(PotencySheetMaxColumns) || Row + Fields.size() > At(PotencySheetMaxRows)) return false;
  }
  for (std::size_t L = 0; L < Fields.size(); ++L) {
    const std::size_t Target = At(Row) + L;
    if (Cells.size() <= Target) Cells.resize(Target + 1);
    std::vector<std::string>& RowCells = Cells[Target];
    // Rows only grow: cells beyond the pasted block keep their text, while empty fields inside it
    // overwrite what was there.
    if (RowCells.size() < At(Column) + Fields[L].size()) RowCells.resize(At(Column) + Fields[L].size());
    std::move(Fields[L].begin(), Fields[L].end(), RowCells.begin() + Column);
  }
  return true;
}

}  // namespace quorvel
