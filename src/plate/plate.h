// plate: plate files, the exchange format of the batch tool and the window. A CSV or TSV text with a header
// line naming the columns (English or Chinese), one row per well, optional "# key: value" setting lines
// at the top; or the window's copied sheet (first line "x<TAB>y"). Reading never throws anything but
// PlateReadError, whatever the bytes.
//
// The parts: decode.h (bytes to text), textinput.h (an input piece by piece), csvrecords.h (the CSV grammar),
// platescan.h and platereader.cpp (setting lines, columns and rows, well by well), platesource.h (the plates
// of an input one at a time), platewriter.cpp (the file as written), settings.h (what the setting lines mean).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plate/decode.h"
#include "plate/readerror.h"

namespace quorvel {

// Predict: a dose whose response is wanted. Qc: a quality control, its dose the nominal concentration.
// Anchor: a standard outside the range, fitted but not judged. Test: a test preparation of a potency assay.
enum class WellKind { Standard, Unknown, Blank, Predict, Qc, Anchor, Test };

struct PlateWell {
  int Line = 0;  // 1-based line of the file
  std::string Plate, Well, Sample;
  WellKind Kind = WellKind::Unknown;
  bool HasDose = false, HasResponse = false;
  double Dose = 0, Response = 0;        // parsed with "." as the decimal separator
  std::string DoseText, ResponseText;  // the cells as written (trimmed)
  double Dilution = 1;
  bool Excluded = false;
  // Potency assays: the preparation's assigned (standard) or assumed (test) potency, and the design's labels.
  bool HasAssigned = false;
  double Assigned = 0;
  std::string AssignedText;
  std::string Block, RowName, ColumnName;  // "" when not given
};

struct Plate {
  std::string Name;  // the plate column's value; the file's stem when there is no such column
  std::vector<PlateWell> Wells;  // in file order
};

// "# key: value" lines as read or to be written, in order.
using SettingLines = std::vector<std::pair<std::string, std::string>>;

// Where a setting line stands in its file: its line and the character columns of its key and its value.
struct SettingPlace {
  int Line = 0, KeyColumn = 0, ValueColumn = 0;
};

struct PlateFile {
  std::string Path;
  // The lines before the header, keys lower-case and trimmed ("model", "x-transform", ...), in file order;
  // they are the defaults of that file's plates (settings.h).
  SettingLines Settings;
  std::vector<SettingPlace> SettingPlaces;  // one per setting line when they were read from a text, else empty
  std::vector<Plate> Plates;  // in order of first appearance
};

// The most wells one plate may have (a plate of a few thousand wells is large): a file of any size is read,
// plate by plate.
inline constexpr std::size_t MaxPlateWells = 1000000;

// Parses a whole plate file. Name is used in messages and as the plate name when there is no plate column.
// Every plate is held in memory (PlateSource reads one plate at a time). Throws PlateReadError at the first
// fault: bytes that are no text in the encoding, a header that names no response or an unknown column, a
// row with more or fewer cells than the header (with the delimiter the row uses when it is another), a cell
// that is not what its column needs, a well named twice in a plate, a plate of more than MaxPlateWells
// wells. A file without rows gives no plates; setting lines are taken as written (settings.h judges them).
PlateFile ReadPlateText(std::string_view Bytes, const std::string& Name, TextEncoding Encoding = TextEncoding::Auto);
// Reads the file at Path (PlateReadError when it cannot be read).
PlateFile ReadPlateFile(const std::string& Path, TextEncoding Encoding = TextEncoding::Auto);

// The plate format as written: UTF-8 with BOM, CR LF, "# key: value" settings first, then the header
// "plate,well,kind,sample,dose,response,dilution,exclude" and one row per well (cells quoted where needed,
// numbers as their texts). Setting keys and values are written as given: a key holding blanks or ':', or
// a key or value holding a line break, does not read back.
std::string WritePlateText(const SettingLines& Settings, const std::vector<Plate>& Plates);

// The plate file's columns, also the variables of a layout: the column a header cell names (trimmed, any case,
// English or Chinese, one table of names), false when none; its English name ("plate", "well", ...).
enum class PlateColumn { Plate, Well, Kind, Sample, Dose, Response, Dilution, Exclude, Assigned, Block, Row, Column };
bool PlateColumnByName(std::string_view Name, PlateColumn& Column);
const char* PlateColumnName(PlateColumn Column);
// A cell's text for a message: trimmed, at most 40 characters, control characters shown as '?', in quotes.
std::string QuotedCell(std::string_view Text);

// The shortest text that reads back as the same double ("" when not finite): how a number without a text
// of its own is written.
std::string ShortestNumberText(double Value);

}  // namespace quorvel
