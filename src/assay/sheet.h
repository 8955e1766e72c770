// sheet: the standards sheet's editing rules, the transforms and background, and ReadSheet.
#pragma once

#include <string>

#include "assay/platform.h"
#include "assay/workspace.h"
#include "models/texts.h"

namespace quorvel {

inline constexpr const char* ExclusionMark = "×";

// Largest row 1..127 whose X or Y text is non-empty after trimming characters <= 32; 0 when none.
int LastUsedRow(const Sheet& Grid);
bool IsExcluded(const Sheet& Grid, int Row);
// Click on a row number (rows 1..127): adds or removes the exclusion mark ("7   ×", "12  ×", "100 ×").
void ToggleExclusion(Sheet& Grid, int Row);
// Ctrl+N: empty cell at (Col, Row), the column below moves down. Refused (false, sheet unchanged, message
// shown) when row 127 of that column holds text.
bool InsertCell(Sheet& Grid, int Col, int Row, MessageSink& Messages);
// Ctrl+Y: removes cell (Col, Row), the column below moves up, row 127 becomes empty.
void DeleteCell(Sheet& Grid, int Col, int Row);
// Empties every X and Y cell; column 0 (row numbers, marks) stays.
void ClearSheet(Sheet& Grid);
// True when Text contains a character with code below 32 (the editor's text is then undone).
bool HasControlCharacter(const std::string& Text);

// Transform codes 0..6 (none, log2, log10, square, square root, exponential, reciprocal). V is changed in
// place; false (V unchanged) when the result is undefined or not finite. Other codes: unchanged, true.
bool ApplyTransform(double& V, int Code);
bool UndoTransform(double& V, int Code);

// The value to subtract from every response: 0 when the box is unchecked or the background box is empty or still the
// prompt "请输入本底"; false when the box is checked and the text is not a number.
bool BackgroundValue(const PanelInputs& Inputs, double& Value);
inline constexpr const char* BackgroundNotANumber = QUORVEL_TRANSLATE_NOOP("Sheet", "错误: 本底输入框中的内容不是有效的数字格式 (扣除本底)");

inline constexpr const char* TooFewStandards = QUORVEL_TRANSLATE_NOOP("Sheet", "必须有两对以上数据才能进行回归计算.");
// The message of a value in row Row of column Letter ('X' or 'Y') that its transform cannot take.
std::string NoTransform(char Letter, int Row);

// Reads the unmarked rows into StdX, StdY, StdCount (background subtracted, transforms applied). On the
// first problem shows its message and returns false. The sheet itself is not changed.
bool ReadSheet(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages);

}  // namespace quorvel
