// plate: plate files, the exchange format of the batch tool and the window. A CSV or TSV text with a header
// line naming the columns (English or Chinese), one row per well, optional "# key: value" setting lines
// at the top; or the window's copied sheet (first line "x<TAB>y"). Reading never throws anything but
// PlateReadError, whatever the bytes.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class WellKind { Standard, Unknown, Blank, Predict };  // Predict: a dose whose response is wanted

struct PlateWell {
  int Line = 0;  // 1-based line of the file
  std::string Plate, Well, Sample;
  WellKind Kind = WellKind::Unknown;
  bool HasDose = false, HasResponse = false;
  double Dose = 0, Response = 0;        // parsed with "." as the decimal separator
  std::string DoseText, ResponseText;  // the cells as written (trimmed)
  double Dilution = 1;
  bool Excluded = false;
};

struct Plate {
  std::string Name;  // the plate column's value; the file's stem when there is no such column
  std::vector<PlateWell> Wells;  // in file order
};

struct PlateFile {
  std::string Path;
  // "# key: value" lines before the header, keys lower-case and trimmed ("model", "x-transform", ...), in
  // file order; the tool reads them as defaults for that file's plates.
  std::vector<std::pair<std::string, std::string>> Settings;
  std::vector<Plate> Plates;  // in order of first appearance
};

enum class TextEncoding { Auto, Utf8, Gb18030 };

// A problem with the input: where it is and what it is.
class PlateReadError : public std::runtime_error {
 public:
  PlateReadError(std::string File, int Line, int Column, std::string Message);
  // A place that is not a text's line and column: a worksheet's cell ("Sheet1!C7"), whose row and column
  // numbers go into Line and Column.
  PlateReadError(std::string File, std::string Place, int Line, int Column, std::string Message);
  const std::string File;
  const int Line;    // 1-based; 0 when the whole file is meant
  const int Column;  // 1-based character column; 0 when the whole line is meant
  const std::string Message;
  const std::string Place = {};  // "" unless given
  // "file:line:column: message" (parts that are 0 left out), or "file:place: message".
  std::string Text() const;
};

// Bytes to UTF-8: a leading BOM dropped; Auto takes valid UTF-8 as it is and anything else as GB18030
// (through iconv), except that a file starting with the UTF-8 BOM is always UTF-8. Throws PlateReadError
// at the line and character column of the first byte that is not valid in the encoding.
std::string DecodeText(std::string_view Bytes, TextEncoding Encoding, const std::string& File);

// Parses a whole plate file. Name is used in messages and as the plate name when there is no plate column.
PlateFile ReadPlateText(std::string_view Bytes, const std::string& Name, TextEncoding Encoding = TextEncoding::Auto);
// Reads the file at Path (PlateReadError when it cannot be read).
PlateFile ReadPlateFile(const std::string& Path, TextEncoding Encoding = TextEncoding::Auto);

// The plate format as written: UTF-8 with BOM, CR LF, "# key: value" settings first, then the header
// "plate,well,kind,sample,dose,response,dilution,exclude" and one row per well (cells quoted where needed,
// numbers as their texts). Setting keys and values are written as given: a key holding blanks or ':', or
// a key or value holding a line break, does not read back.
std::string WritePlateText(const std::vector<std::pair<std::string, std::string>>& Settings,
                           const std::vector<Plate>& Plates);

// The shortest text that reads back as the same double ("" when not finite).
std::string ShortestNumberText(double Value);
// "std", "unk", "blank", "predict".
const char* WellKindKey(WellKind Kind);
// The plate reader's words, for the layouts: the kind a kind cell names (trimmed, any case; std/standard/标准,
// unk/unknown/样品, blank/空白, predict/预测), false when none; the kind in messages ("standard", ...);
// the column a header cell names (English or Chinese, as in the plate files), false when none.
bool WellKindByName(std::string_view Name, WellKind& Kind);
const char* WellKindName(WellKind Kind);
enum class PlateColumn { Plate, Well, Kind, Sample, Dose, Response, Dilution, Exclude };
bool PlateColumnByName(std::string_view Name, PlateColumn& Column);
const char* PlateColumnName(PlateColumn Column);  // "plate", "well", ...
// A cell's text for a message: trimmed, at most 40 characters, control characters shown as '?', in quotes.
std::string QuotedCell(std::string_view Text);
// Appends Cell to Out as one CSV cell: quoted (quotes doubled) when it holds a comma, a quote, a line break or
// blanks at either end, else as it is.
void AppendCsvCell(std::string& Out, std::string_view Cell);

// Writes Bytes to a temporary file beside Path and renames it over Path, so that no half-written file is
// ever left. Throws std::runtime_error with the reason on failure (the temporary file removed).
void WriteFileAtomically(const std::string& Path, std::string_view Bytes);

// Settings shared by the tool's options and the plate files' "# key: value" lines.
// Model names (the window's list, items 0..9): line quadratic cubic logit-log logistic 4pl 5pl hill exp spline,
// or the item number; any case, blanks around ignored. -1 when unknown. The Name functions give "" for a
// number out of range.
int ModelItemByName(std::string_view Name);
const char* ModelItemName(int Item);
// Transform names (codes 0..6): none log2 log10 square sqrt exp reciprocal, or the code. -1 when unknown.
int TransformByName(std::string_view Name);
const char* TransformName(int Code);

}  // namespace quorvel
