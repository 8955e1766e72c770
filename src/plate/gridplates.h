// gridplates: a reader's export and its layout as plates of the plate files' model, so that everything
// that reads a plate file (the batch tool, the window) reads an export the same way.
//
// Each reading block is a plate named by its label; its wells are the layout's, well for well, in well
// order A1, A2, ..., A12, B1, ... (the order of the export's lines, and the order of the long plate files
// that laboratories write by hand). With a reference block (a second wavelength, "630 nm"), that block's
// readings are subtracted well by well from the others, which alone become plates.
//
// What does not match is never dropped silently:
// - a well the layout names whose reading is empty: an error at the reading's cell, since the export and
//   the layout then disagree about the plate and a curve without that standard would not be the assay's;
//   an excluded well or a dose to predict needs no reading;
// - a reading the layout does not name: left out and listed in the notes, since a reader reads the whole
//   plate while an assay uses part of it;
// - a reader's mark ("OVRFLW", "*"): the well keeps the mark as its response text, has no response, is
//   excluded (never a zero in a fit) and is listed in the notes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plate/grid.h"
#include "plate/layout.h"
#include "plate/plate.h"

namespace quorvel {

struct GridPlates {
  // The plates, Path the export's, Settings the layout's followed by the export's (later ones win).
  PlateFile File;
  // What was left out or changed, one sentence each, starting with the export's name and the plate's.
  std::vector<std::string> Notes;
};

// Grid's blocks through Layout. Reference names the reference block by its label (the block's name, or one
// of its label lines, ignoring case and blanks around); "" for the last "reference" setting of the export,
// else of the layout, else none. One reference block serves every other block; several pair with the others
// in order. Each well's Line is its reading's line (a sheet's row). Throws PlateReadError at the reading's
// cell for a named well without a reading; at a block's header for a plate of another shape than the layout
// (a long-form layout: at the layout's well that is not on the plate); and for a reference that names no
// block, or that cannot be paired.
GridPlates CombineGrid(const GridFile& Grid, const PlateLayout& Layout, const std::string& Reference = {});

// How an export is read.
struct ExportOptions {
  // The layout file; "" for the export's "layout" setting ("# layout: FILE"), a path relative to the
  // export's folder without ".." (a file that arrives with its layout cannot make the program read others).
  std::string Layout;
  std::string Sheet;      // xlsx export: the worksheet; "" for the first (an xlsx layout: always its first)
  std::string Reference;  // as CombineGrid's
  TextEncoding Encoding = TextEncoding::Auto;
};

// The layout file the export's "layout" setting names (the grid read from the export named Name), in the
// export's folder; "" when there is no such setting. Throws PlateReadError for a path that leaves the folder.
std::string ExportLayoutPath(const GridFile& Grid, const std::string& Name);

// The export in Bytes (named Name: messages, the plates' default name, the folder of its layout setting)
// with its layout, as plates. Throws PlateReadError for everything the readers and CombineGrid refuse, and
// when there is no layout.
GridPlates ReadExport(std::string_view Bytes, const std::string& Name, const ExportOptions& Options);
// The export file at Path.
GridPlates ReadExportFile(const std::string& Path, const ExportOptions& Options);

// The difference A − B of two numbers' texts, exact in decimal when both have at most 17 digits
// ("0.345" − "0.045" is "0.300", not the binary 0.29999999999999999), else the shortest text of the
// difference of their doubles; "" when a text is no number or the difference is not finite.
std::string DecimalDifference(std::string_view A, std::string_view B);

}  // namespace quorvel
