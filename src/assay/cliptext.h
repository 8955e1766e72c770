// cliptext: the clipboard's text formats (CR LF lines, tab-separated fields) and the paste rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assay/platform.h"
#include "assay/workspace.h"

namespace quorvel {

// Lines split at CR LF; without any CR LF at LF; with neither at CR. A final non-empty piece is a line.
std::vector<std::string> SplitClipboardLines(std::string_view Text);

// "x\ty\r\n" and one line per row 1..LastUsedRow.
std::string SheetCopyText(const Sheet& Grid);
// LF line breaks (as a text editor gives them) as CR LF.
std::string WithCrLf(std::string_view Text);

// Pastes Text into the sheet at CurrentRow. Refuses the whole paste (sheet unchanged, message shown,
// false) when any non-empty X or Y text would be dropped, pushed out or overwritten in place.
// Exclusion marks move with their rows; the pasted rows come unmarked.
bool PasteIntoSheet(Sheet& Grid, int CurrentRow, std::string_view Text, MessageSink& Messages);

// Pastes Text into the calculator of the current state (each token stored and computed; in the X-from-Y
// state with Dilution).
void PasteIntoCalculator(Workspace& W, const PanelInputs& Inputs, std::string_view Text, double Dilution = 1);

}  // namespace quorvel
