// xlsxtable: reading one worksheet of an xlsx workbook into a table of cells.
#include "plate/xlsxtable.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <pugixml.hpp>

#include "assay/numtext.h"
#include "plate/settings.h"

namespace quorvel {

namespace {

// The sheet's last row and last column (XFD). The parsing loops below also stop growing a number
// once it passes these, which keeps it far from overflow.
constexpr int MaxSheetRows = 1048576, MaxSheetColumns = 16384;

// The workbook as a zip archive held in memory (the caller's bytes, not copied).
class Archive {
 public:
  Archive(std::string_view Bytes, const std::string& File, const XlsxLimits& Limits) : File(File), Limits(Limits) {
    zip_error_t Error;
    zip_error_init(&Error);
    zip_source_t* Source = zip_source_buffer_create(Bytes.data(), Bytes.size(), 0, &Error);
    if (Source != nullptr) {
      Zip = zip_open_from_source(Source, ZIP_RDONLY, &Error);
      // An opened archive owns its source and frees it; after a failed open the source is still
      // ours to free.
      if (Zip == nullptr) zip_source_free(Source);
    }
    if (Zip == nullptr) {
      // Copied before zip_error_fini, which may free the text it points to.
      const std::string Reason = zip_error_strerror(&Error);
      zip_error_fini(&Error);
      throw PlateReadError(File, 0, 0, "not a readable xlsx workbook: " + Reason);
    }
    zip_error_fini(&Error);
  }
  // Closes without writing anything back. Zip is not null here, since a constructor that throws
  // runs no destructor.
  ~Archive() { zip_discard(Zip); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // The unpacked part Name (part names are not case-sensitive); nothing when the archive has no such part.
  std::optional<std::string> Part(const std::string& Name) {
    const zip_int64_t Index = zip_name_locate(Zip, Name.c_str(), ZIP_FL_NOCASE);
    if (Index < 0) return std::nullopt;
    const auto Index64 = static_cast<zip_uint64_t>(Index);
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    // The size the archive declares, when it declares one, refuses a large part before any of it
    // is unpacked. The loop below counts again, because the declared size may be absent or wrong.
    if (zip_stat_index(Zip, Index64, 0, &Stat) == 0 && (Stat.valid & ZIP_STAT_SIZE) && Stat.size > Limits.PartBytes)
      TooLarge(Name);
    zip_file_t* Entry = zip_fopen_index(Zip, Index64, 0);
    if (Entry == nullptr) throw PlateReadError(File, 0, 0, Name + ": cannot unpack: " + zip_strerror(Zip));
    std::string Data;
    char Buffer[1 << 16];
    for (;;) {
      const zip_int64_t Got = zip_fread(Entry, Buffer, sizeof Buffer);
      if (Got < 0) {
        const std::string Reason = zip_file_strerror(Entry);
        zip_fclose(Entry);
        throw PlateReadError(File, 0, 0, Name + ": cannot unpack: " + Reason);
      }
      if (Got == 0) break;
      Data.append(Buffer, static_cast<std::size_t>(Got));
      // Checked after each buffer, so Data passes the limit by at most one buffer (64 KiB) before
      // the part is refused.
      if (Data.size() > Limits.PartBytes) {
        zip_fclose(Entry);
        TooLarge(Name);
      }
    }
    zip_fclose(Entry);
    return Data;
  }

 private:
  [[noreturn]] void TooLarge(const std::string& Name) const {
    const std::size_t MiB = std::size_t{1} << 20;
    // A limit of whole MiB is named so: 3145728 gives "3 MiB", 1000 gives "1000 bytes".
    const std::string Size = Limits.PartBytes % MiB == 0 ? std::to_string(Limits.PartBytes / MiB) + " MiB"
                                                         : std::to_string(Limits.PartBytes) + " bytes";
    throw PlateReadError(File, 0, 0, Name + ": more than " + Size + " unpacked; a workbook this large is not read");
  }

  // Held by reference, and the packed bytes are not copied either: all of them must outlive the
  // archive.
  const std::string& File;
  const XlsxLimits& Limits;
  zip_t* Zip = nullptr;
};

// Element and attribute names without their namespace prefix ("x:row" is "row").
std::string_view LocalName(const char* Name) {
  const char* Colon = std::strrchr(Name, ':');
  return Colon != nullptr ? Colon + 1 : Name;
}

// The first child element of that local name, or an empty node. An empty node has no children, so
// calls can be nested without a check at each level.
pugi::xml_node Child(pugi::xml_node Node, std::string_view Name) {
  for (pugi::xml_node C = Node.first_child(); C; C = C.next_sibling())
    if (C.type() == pugi::node_element && LocalName(C.name()) == Name) return C;
  return {};
}

template <typename Visit>
void ForChildren(pugi::xml_node Node, std::string_view Name, Visit&& V) {
  for (pugi::xml_node C = Node.first_child(); C; C = C.next_sibling())
    if (C.type() == pugi::node_element && LocalName(C.name()) == Name) V(C);
}

// The character data directly inside an element.
std::string TextOf(pugi::xml_node Node) {
  std::string Text;
  for (pugi::xml_node C = Node.first_child(); C; C = C.next_sibling())
    if (C.type() == pugi::node_pcdata || C.type() == pugi::node_cdata) Text += C.value();
  return Text;
}

// A shared or inline string: its own <t>, or the <t> of each rich-text run (phonetic runs left out).
std::string StringItem(pugi::xml_node Item) {
  std::string Text;
  for (pugi::xml_node C = Item.first_child(); C; C = C.next_sibling()) {
    if (C.type() != pugi::node_element) continue;
    if (LocalName(C.name()) == "t") Text += TextOf(C);
    if (LocalName(C.name()) == "r") Text += TextOf(Child(C, "t"));
  }
  return Text;
}

struct Relationship {
  std::string Type, Target;
};

// "xl/" + "worksheets/sheet1.xml", "/xl/worksheets/sheet1.xml", "xl/" + "../x.xml" as part names.
std::string ResolvePart(const std::string& Folder, const std::string& Target) {
  // A target starting with "/" counts from the archive's root, any other from Folder. "xl/" and
  // "../x.xml" join to "xl/../x.xml"; the ".." takes "xl" off again and "x.xml" is left. A ".." at
  // the root is dropped.
  const std::string Joined = !Target.empty() && Target[0] == '/' ? Target.substr(1) : Folder + Target;
  std::vector<std::string> Segments;
  std::size_t Start = 0;
  for (;;) {
    const std::size_t Slash = Joined.find('/', Start);
    const std::string Segment = Joined.substr(Start, Slash == std::string::npos ? Slash : Slash - Start);
    if (Segment == "..") {
      if (!Segments.empty()) Segments.pop_back();
    } else if (!Segment.empty() && Segment != ".") {
      Segments.push_back(Segment);
    }
    if (Slash == std::string::npos) break;
    Start = Slash + 1;
  }
  std::string Out;
  for (const std::string& Segment : Segments) Out += (Out.empty() ? "" : "/") + Segment;
  return Out;
}

// Relation types are compared by their ending, since the transitional and the strict form of the
// format put different URIs before it.
bool EndsWith(std::string_view Text, std::string_view End) {
  return Text.size() >= End.size() && Text.substr(Text.size() - End.size()) == End;
}

// Reads one workbook for one call. Open fills Folder, BookRels and Sheets, which Read then follows
// from the sheet's name to its relation id, to its part and to its cells. Open and
// ReadSharedStrings append to what is there, so a reader serves a single SheetNames or Read.
class WorkbookReader {
 public:
  WorkbookReader(std::string_view Bytes, const std::string& File, const XlsxLimits& Limits)
      : File(File), Limits(Limits), Zip(Bytes, File, Limits) {}

  // The workbook's part, its relations and its sheets in the workbook's order, each with its relation id.
  void Open() {
    // The usual place, kept when the package's own relations are missing or name no workbook.
    std::string Workbook = "xl/workbook.xml";
    if (const auto Rels = Relationships("_rels/.rels"))
      for (const auto& [Id, Rel] : *Rels)
        if (EndsWith(Rel.Type, "/officeDocument")) Workbook = ResolvePart("", Rel.Target);
    const std::size_t Slash = Workbook.rfind('/');
    // "xl/workbook.xml" gives Folder "xl/" and Base "workbook.xml", so its relations are looked
    // for in "xl/_rels/workbook.xml.rels". Folder is also what the targets of those relations are
    // resolved against.
    Folder = Slash == std::string::npos ? "" : Workbook.substr(0, Slash + 1);
    const std::string Base = Workbook.substr(Folder.size());
    pugi::xml_document Book;
    if (!Parse(Workbook, Book, false))
      throw PlateReadError(File, 0, 0, "not an xlsx workbook (the archive holds no " + Workbook + ")");
    auto Rels = Relationships(Folder + "_rels/" + Base + ".rels");
    if (!Rels) throw PlateReadError(File, 0, 0, "the workbook's relations are missing");
    BookRels = std::move(*Rels);
    ForChildren(Child(Child(Book, "workbook"), "sheets"), "sheet", [&](pugi::xml_node Sheet) {
      std::string Id;
      // Only an id with a namespace prefix, as in "r:id", is the relation's; the prefix itself may
      // differ between writers. A sheet without one keeps an empty id.
      for (pugi::xml_attribute A = Sheet.first_attribute(); A; A = A.next_attribute())
        if (LocalName(A.name()) == "id" && std::strchr(A.name(), ':') != nullptr) Id = A.value();
      Sheets.emplace_back(Sheet.attribute("name").value(), Id);
    });
    if (Sheets.empty()) throw PlateReadError(File, 0, 0, "the workbook has no sheet");
  }

  std::vector<std::string> SheetNames() {
    Open();
    std::vector<std::string> Names;
    // The names of all sheets, charts too: what kind of sheet it is gets checked only in Read.
    for (const auto& S : Sheets) Names.push_back(S.first);
    return Names;
  }

  CellTable Read(const std::string& WantedSheet) {
    Open();
    // Without a wanted name the first sheet is taken, and both searches below are then passed
    // over.
    const std::pair<std::string, std::string>* Chosen = WantedSheet.empty() ? &Sheets.front() : nullptr;
    // Exact names go first over all sheets: of "data" and "Data", a wanted "Data" finds the
    // second. Case is ignored only when no name matches exactly.
    for (const auto& S : Sheets)
      if (!Chosen && S.first == WantedSheet) Chosen = &S;
    for (const auto& S : Sheets)
      if (!Chosen && LowerAscii(S.first) == LowerAscii(WantedSheet)) Chosen = &S;
    if (!Chosen) {
      std::string Names;
      for (const auto& S : Sheets) Names += (Names.empty() ? "'" : ", '") + S.first + "'";
      throw PlateReadError(File, 0, 0, "no sheet " + QuotedCell(WantedSheet) + " in the workbook (its sheets: " + Names + ")");
    }
    const auto Rel = BookRels.find(Chosen->second);
    if (Rel == BookRels.end()) throw PlateReadError(File, 0, 0, "sheet '" + Chosen->first + "' has no part in the workbook");
    if (!EndsWith(Rel->second.Type, "/worksheet"))
      throw PlateReadError(File, 0, 0, "sheet '" + Chosen->first + "' is not a worksheet (a chart?)");

    // Before ReadCells, because cells of type "s" hold only an index into Shared. A workbook
    // without such a relation leaves Shared empty, and a cell that refers to it is then an error.
    for (const auto& [Id, R] : BookRels)
      if (EndsWith(R.Type, "/sharedStrings")) ReadSharedStrings(ResolvePart(Folder, R.Target));

    CellTable Table;
    // Set before the cells are read, as the messages about single cells take the file and sheet
    // from it.
    Table.Origin = {File, Chosen->first, true};
    const std::string SheetPart = ResolvePart(Folder, Rel->second.Target);
    pugi::xml_document Sheet;
    if (!Parse(SheetPart, Sheet, false)) throw PlateReadError(File, 0, 0, SheetPart + ": missing from the workbook");
    ReadCells(Table, Child(Child(Sheet, "worksheet"), "sheetData"));
    return Table;
  }

 private:
  // Parses a part; false when the archive has none (Required: PlateReadError then).
  bool Parse(const std::string& Name, pugi::xml_document& Doc, bool Required) {
    const std::optional<std::string> Data = Zip.Part(Name);
    if (!Data) {
      if (Required) throw PlateReadError(File, 0, 0, Name + ": missing from the workbook");
      return false;
    }
    // load_buffer copies the bytes, so Doc stays valid after Data is gone.
    const pugi::xml_parse_result Result = Doc.load_buffer(Data->data(), Data->size(), pugi::parse_default, pugi::encoding_auto);
    if (!Result)
      throw PlateReadError(File, 0, 0,
                           Name + ": not well-formed XML (" + Result.description() + " at byte " +
                               std::to_string(Result.offset) + ")");
    return true;
  }

  // The relations of a part by their id. Nothing when the relations part is missing, an empty map
  // when it is there but lists none; of two with the same id the later one stays.
  std::optional<std::map<std::string, Relationship>> Relationships(const std::string& Name) {
    pugi::xml_document Doc;
    if (!Parse(Name, Doc, false)) return std::nullopt;
    std::map<std::string, Relationship> Out;
    ForChildren(Child(Doc, "Relationships"), "Relationship", [&](pugi::xml_node R) {
      // An external target lies outside the archive and is no part name to resolve.
      if (std::string_view(R.attribute("TargetMode").value()) == "External") return;
      Out[R.attribute("Id").value()] = {R.attribute("Type").value(), R.attribute("Target").value()};
    });
    return Out;
  }

  void ReadSharedStrings(const std::string& Name) {
    pugi::xml_document Doc;
    Parse(Name, Doc, true);
    // Each item gets an entry, even one with empty text, because cells count items by position
    // from 0.
    ForChildren(Child(Doc, "sst"), "si", [&](pugi::xml_node Item) { Shared.push_back(StringItem(Item)); });
  }

  // A cell with its place, kept apart until all are read, since they need not come in sheet order.
  struct PlacedCell {
    int Row, Column;
    TableCell Cell;
  };

  // "C7" as row 7, column 3; false when it is not a cell reference within XFD1048576.
  static bool ParseReference(std::string_view Ref, int& Row, int& Column) {
    // Letters are digits of base 26 with A as 1: "AB3" gives 1 * 26 + 2 = 28 and row 3. A loop
    // that stops at its bound, or at a lower-case letter or "$", makes the final check fail. Row
    // and Column are changed only on success.
    std::size_t I = 0;
    long long C = 0, R = 0;
    while (I < Ref.size() && Ref[I] >= 'A' && Ref[I] <= 'Z' && C <= MaxSheetColumns) C = C * 26 + (Ref[I++] - 'A' + 1);
    const std::size_t Letters = I;
    while (I < Ref.size() && Ref[I] >= '0' && Ref[I] <= '9' && R <= MaxSheetRows) R = R * 10 + (Ref[I++] - '0');
    if (Letters == 0 || I == Letters || I != Ref.size() || C > MaxSheetColumns || R < 1 || R > MaxSheetRows) return false;
    Row = static_cast<int>(R);
    Column = static_cast<int>(C);
    return true;
  }

  // Works in two passes: first the cells with content are collected wherever the XML puts them,
  // then they are sorted and laid out in rows, with blanks filling the gaps to the left.
  void ReadCells(CellTable& Table, pugi::xml_node SheetData) {
    std::vector<PlacedCell> Cells;
    int Row = 0;
    ForChildren(SheetData, "row", [&](pugi::xml_node RowNode) {
      const pugi::xml_attribute R = RowNode.attribute("r");
      // A row without a number follows the one before it, starting at 1.
      int Number = Row + 1;
      if (R) {
        Number = 0;
        const std::string_view Text = R.value();
        // A character that is no digit, or a number already too large, gives MaxSheetRows + 1, and
        // every later character keeps it there. "12x" so ends at 1048577 and is refused.
        for (char C : Text) Number = C >= '0' && C <= '9' && Number <= MaxSheetRows ? Number * 10 + (C - '0') : MaxSheetRows + 1;
        if (Text.empty() || Number < 1 || Number > MaxSheetRows)
          throw PlateReadError(File, 0, 0, "row number " + QuotedCell(Text) + " outside the sheet (1 to 1048576)");
      }
      Row = Number;
      int Column = 0;
      ForChildren(RowNode, "c", [&](pugi::xml_node C) {
        // A cell without a reference stands right after the previous one in its row. A reference
        // overrides both numbers, the row's too.
        int CellRow = Row, CellColumn = Column + 1;
        if (const pugi::xml_attribute Ref = C.attribute("r"); Ref && !ParseReference(Ref.value(), CellRow, CellColumn))
          throw PlateReadError(File, 0, 0, "cell reference " + QuotedCell(Ref.value()) + " outside the sheet (A1 to XFD1048576)");
        // Only a cell without a reference gets here, as ParseReference has bounded the others.
        if (CellColumn > MaxSheetColumns)
          throw PlateReadError(File, 0, 0, "a cell after column XFD in row " + std::to_string(CellRow));
        // Moved on before blank cells are dropped, so that a blank one still takes up its column.
        Column = CellColumn;
        TableCell Cell;
        Cell.Line = CellRow;
        Cell.Column = CellColumn;
        // Cells that only carry formatting or blanks are dropped before they count towards the
        // limit.
        if (!CellValue(Table.Origin, C, Cell) || TrimControl(Cell.Text).empty()) return;
        if (Cells.size() >= Limits.Cells) TooMany(Table.Origin, Cell);
        Cells.push_back({CellRow, CellColumn, std::move(Cell)});
      });
    });
    // Rows and cells in sheet order; a cell written twice keeps its last value.
    std::stable_sort(Cells.begin(), Cells.end(), [](const PlacedCell& A, const PlacedCell& B) {
      return A.Row != B.Row ? A.Row < B.Row : A.Column < B.Column;
    });
    // Counts the cells as laid out, blanks included. The limit on collected cells is not enough:
    // 1000 rows with a single cell in column XFD would grow to 16384000.
    std::size_t Dense = 0;
    for (std::size_t I = 0; I < Cells.size(); ++I) {
      PlacedCell& P = Cells[I];
      // Of several cells in one place only the last of the run is laid out; the stable sort has
      // left them in document order.
      if (I + 1 < Cells.size() && Cells[I + 1].Row == P.Row && Cells[I + 1].Column == P.Column) continue;
      // Rows without content get no entry, so a gap in the sheet shows only in Index.
      if (Table.Rows.empty() || Table.Rows.back().Index != P.Row) {
        Table.Rows.emplace_back();
        Table.Rows.back().Index = P.Row;
      }
      TableRow& Target = Table.Rows.back();
      // Keeps the cell of column N at Cells[N - 1]: with A and D filled, blanks for columns 2 and
      // 3 go in before D lands at index 3.
      while (static_cast<int>(Target.Cells.size()) < P.Column - 1) {
        if (++Dense > Limits.Cells) TooMany(Table.Origin, P.Cell);
        TableCell Blank;
        Blank.Line = P.Row;
        Blank.Column = static_cast<int>(Target.Cells.size()) + 1;
        Target.Cells.push_back(std::move(Blank));
      }
      if (++Dense > Limits.Cells) TooMany(Table.Origin, P.Cell);
      Target.Cells.push_back(std::move(P.Cell));
    }
  }

  [[noreturn]] void TooMany(const TableOrigin& Origin, const TableCell& Cell) const {
    ThrowAt(Origin, Cell, "more than " + std::to_string(Limits.Cells) + " cells in the sheet");
  }

  // The cell's value into Cell; false when it has none.
  bool CellValue(const TableOrigin& Origin, pugi::xml_node C, TableCell& Cell) const {
    const std::string_view Type = C.attribute("t").value();
    const pugi::xml_node V = Child(C, "v");
    const std::string Value = TextOf(V);
    // Ahead of the check for <v>, because an inline string keeps its text in <is>.
    if (Type == "inlineStr") {
      Cell.Text = StringItem(Child(C, "is"));
      return true;
    }
    // For example a cell with a style alone, or a formula saved without its result.
    if (!V) return false;
    if (Type.empty() || Type == "n") {
      // No type means a number. It is parsed with "." as the decimal separator and written anew in
      // short form, not copied as the file spells it.
      double Number;
      if (!ParseNumber(Value, Number, ".")) ThrowAt(Origin, Cell, "a number cell without a number: " + QuotedCell(Value));
      Cell.Text = ShortestNumberText(Number);
      Cell.Type = CellType::Number;
    } else if (Type == "s") {
      // Fewer than 10 digits keep Index from overflowing, and one bad character leaves Valid false
      // for good. The index counts from 0, so it must stay below Shared.size().
      std::size_t Index = 0;
      const std::string_view Digits = TrimControl(Value);
      bool Valid = !Digits.empty() && Digits.size() < 10;
      for (char D : Digits) {
        Valid = Valid && D >= '0' && D <= '9';
        if (Valid) Index = Index * 10 + static_cast<std::size_t>(D - '0');
      }
      if (!Valid || Index >= Shared.size())
        ThrowAt(Origin, Cell, "shared string " + QuotedCell(Value) + " not among the workbook's " +
                                  std::to_string(Shared.size()));
      Cell.Text = Shared[Index];
    } else if (Type == "str" || Type == "d") {
      // A formula's text result or a date, taken over as written with no conversion.
      Cell.Text = Value;
    } else if (Type == "b") {
      const std::string_view Bit = TrimControl(Value);
      if (Bit != "0" && Bit != "1") ThrowAt(Origin, Cell, "a boolean cell holding " + QuotedCell(Value));
      Cell.Text = Bit == "1" ? "TRUE" : "FALSE";
      Cell.Type = CellType::Boolean;
    } else if (Type == "e") {
      Cell.Text = Value;
      // The error's text, such as "#N/A", is kept as the cell's text; the type tells it from a
      // string that reads the same.
      Cell.Type = CellType::Error;
    } else {
      ThrowAt(Origin, Cell, "a cell of unknown type " + QuotedCell(Type));
    }
    return true;
  }

  // Both refer to the caller's arguments, which must outlive the reader.
  const std::string& File;
  const XlsxLimits& Limits;
  Archive Zip;
  std::string Folder;  // the workbook part's, "xl/"
  std::map<std::string, Relationship> BookRels;
  // Name and relation id of each sheet, in the workbook's order.
  std::vector<std::pair<std::string, std::string>> Sheets;
  std::vector<std::string> Shared;
};

}  // namespace

// The signature of a zip entry, so other zip files pass as well; whether it is a workbook shows
// only when it is opened.
bool LooksLikeXlsx(std::string_view Bytes) { return Bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

CellTable ReadXlsxTable(std::string_view Bytes, const std::string& File, const std::string& Sheet,
                        const XlsxLimits& Limits) {
  return WorkbookReader(Bytes, File, Limits).Read(Sheet);
}

std::vector<std::string> XlsxSheetNames(std::string_view Bytes, const std::string& File, const XlsxLimits& Limits) {
  return WorkbookReader(Bytes, File, Limits).SheetNames();
}

}  // namespace quorvel
