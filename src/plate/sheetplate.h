// sheetplate: the window's work as a plate and a plate as the window's work. The sheet holds the standards
// (in file order, excluded wells marked), the X-from-Y calculator's entries the unknowns' responses, the
// Y-from-X entries the doses to predict, and the left panel the settings lines. What the window cannot show
// (well and sample names, dilutions, blanks, excluded unknowns, the plate's name, the file's other plates and
// other settings) is kept beside the work in a PlateKeep, so an open followed by a save loses nothing.
// Numbers travel as the texts the user typed: the window's decimal separator in the sheet, "." in the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assay/workspace.h"
#include "plate/plate.h"
#include "plate/settings.h"

namespace quorvel {

// A well of this kind is a row of the sheet: a standard, or an anchor (fitted, not judged).
inline bool IsCurveStandard(WellKind Kind) { return Kind == WellKind::Standard || Kind == WellKind::Anchor; }

// What a plate file holds beyond what the window shows, from an open to the next save.
struct PlateKeep {
  std::string PlateName;     // empty for work that did not come from a file
  bool NamedByFile = false;  // the name was the file's stem (no plate column): a save takes the new file's stem
  std::vector<Plate> Others;  // the file's other plates, written back as they were
  std::size_t Position = 0;   // this plate's place among the file's plates
  // The wells shown in the window, each found again at save time by its texts: standards (and anchors) by
  // dose and response, unknowns by response, predictions by dose. A well whose texts were edited loses its
  // names (and an anchor its kind).
  std::vector<PlateWell> Standards, Unknowns, Predicts;
  std::vector<PlateWell> Hidden;   // blanks, excluded unknowns and predictions: written back as they were
  SettingLines OtherSettings;      // settings the window has no control for, in file order
  std::string BlankBackground;     // the background box's text standing for "background: blank"; "" if none
};

// A plate as the window shows it.
struct WindowPlate {
  Sheet Grid;
  std::vector<std::string> XFromYEntries, YFromXEntries;
  std::vector<double> XFromYDilutions;  // each unknown's dilution, beside its entry
  PanelInputs Inputs;
  PlateKeep Keep;
};

// The plate at Index of File (a file without wells gives an empty plate named by its stem) as the window
// shows it, with its settings applied to the panel. False with the reason in Problem when the window cannot
// show it: more than 127 standards, a setting value the batch tool would refuse, "background: blank"
// without blank wells. Throws nothing else than std::bad_alloc.
bool PlateToWindow(const PlateFile& File, std::size_t Index, WindowPlate& Out, std::string& Problem);

// The settings lines for the panel, the kept other settings after them.
// False with the reason when the background box holds no number while checked.
bool WindowSettings(const PanelInputs& Inputs, const PlateKeep& Keep, SettingLines& Out, std::string& Problem);

// The kept wells of the sheet's rows (index: the row, 0 unused; up to the last used row) and of the X-from-Y
// entries (index: the entry), found as a save finds them: a used row by its dose and response texts, an entry
// that is a number by its response text, each kept well once, in order; null where none matches.
std::vector<const PlateWell*> KeptStandardsOfRows(const Sheet& Grid, const PlateKeep& Keep);
std::vector<const PlateWell*> KeptUnknownsOfEntries(const std::vector<std::string>& Entries, const PlateKeep& Keep);

// The window's plate: every sheet row with content as a standard (empty rows left out), every calculator
// entry as an unknown (X from Y, with its dilution) or a dose to predict (Y from X), the kept hidden wells.
// Stem names an unnamed plate. False with the reason (the row and column, as the fit names them) when a sheet
// cell of a used row is not a number. Entries that are not numbers are left out and listed in Skipped.
bool WindowToPlate(const Workspace& W, const PlateKeep& Keep, const std::string& Stem, Plate& Out,
                   std::string& Problem, std::vector<std::string>& Skipped);

// The whole plate file for the window's work: the settings lines, the kept other plates with this one in its
// place. False with the reason when something cannot be written.
bool WindowToPlateText(const Workspace& W, const PanelInputs& Inputs, const PlateKeep& Keep,
                       const std::string& Stem, std::string& Text, std::string& Problem,
                       std::vector<std::string>& Skipped);

}  // namespace quorvel
