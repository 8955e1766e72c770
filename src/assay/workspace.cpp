/*
 * The constructor writes two headings and numbers rows 1 to 127; cell (0, 0) stays empty.
 */
#include "assay/workspace.h"
#include "models/texts.h"

namespace quorvel {

Sheet::Sheet() {
  Cells[1][0] = Tr("Workspace", "X (浓度/剂量)");
  Cells[2][0] = Tr("Workspace", "Y (反应值)");
  for (int Row = 1; Row < SheetRowCount; ++Row) Cells[0][Row] = std::to_string(Row);
}

}  // namespace quorvel
