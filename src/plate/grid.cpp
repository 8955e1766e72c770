// grid: well blocks in a table of cells, and their readings.
#include "plate/grid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "assay/numtext.h"
#include "models/texts.h"
#include "plate/csvrecords.h"
#include "plate/plate.h"
#include "plate/settings.h"
#include "plate/textpos.h"
#include "plate/xlsxtable.h"

namespace quorvel {

namespace {

// Turns the bytes of a reader's export into named blocks of well readings. ReadInputBytes loads a
// file, ReadCellTable makes cells of it, and ReadGrid has FindWellBlocks cut the cells into blocks
// before it classifies each well as empty, number or mark. HoldsWellBlocks runs the same search,
// but just to tell an export from a plate file. A fault in the input surfaces as PlateReadError,
// with the place of the cell or line where there is one. Rows and columns are 0-based in the code
// and 1-based in well names and messages.
constexpr std::array<PlateShape, 7> Shapes = {
    PlateShape{2, 3}, PlateShape{3, 4}, PlateShape{4, 6}, PlateShape{6, 8},
    PlateShape{8, 12}, PlateShape{16, 24}, PlateShape{32, 48}};
// 256 × 2^20 = 268,435,456 bytes; an input of exactly this size still passes. ReadInputBytes and
// ReadCellTable refuse more, while HoldsWellBlocks looks at the first part alone.
constexpr std::size_t MaxFileBytes = std::size_t{256} << 20;

bool IsBlank(std::string_view Text) { return TrimControl(Text).empty(); }

// The positive whole number a header cell holds ("7", "07"); 0 when none.
int ColumnNumber(std::string_view Text) {
  Text = TrimControl(Text);
  // Four digits at most keep Value at 9999 or below, so the sum cannot overflow. "0" and "00" come
  // out as 0, which callers take as no number.
  if (Text.empty() || Text.size() > 4) return 0;
  int Value = 0;
  for (char C : Text) {
    if (C < '0' || C > '9') return 0;
    Value = Value * 10 + (C - '0');
  }
  return Value;
}

// 0-based row of row letters ("A", "b", "AF"); -1 when the text is not row letters of a standard plate.
int RowOfLetters(std::string_view Text) {
  Text = TrimControl(Text);
  const auto Letter = [](char C) { return C >= 'a' && C <= 'z' ? C - 'a' : C >= 'A' && C <= 'Z' ? C - 'A' : -1; };
  if (Text.size() == 1) return Letter(Text[0]);
  // The second letter may be A to F: "AA" is 26 and "AF" is 26 + 5 = 31, the last row of the
  // 32-row plate.
  if (Text.size() == 2 && Letter(Text[0]) == 0 && Letter(Text[1]) >= 0 && Letter(Text[1]) < 6)
    return 26 + Letter(Text[1]);
  return -1;
}

// One pass over the rows of a table, taking blocks from top to bottom. It keeps references to the
// table and its rows, so the table must outlive the finder and stay unchanged during the search.
class BlockFinder {
 public:
  explicit BlockFinder(const CellTable& Table) : Table(Table), Rows(Table.Rows) {}

  // Each row goes one of three ways: a comment row is a setting or dropped, a header row consumes
  // its whole block, and any other row waits in Pending until the next block takes it as a label.
  // Rows still waiting at the end become Trailing.
  BlockScan Find() {
    BlockScan Out;
    std::vector<const TableRow*> Pending;
    for (std::size_t I = 0; I < Rows.size();) {
      const TableRow& Row = Rows[I];
      if (IsCommentRow(Row)) {
        std::pair<std::string, std::string> Setting;
        // Out.Blocks being empty is what limits settings to the rows before the first block; later
        // comment rows are skipped without being parsed.
        if (Out.Blocks.empty() && RowSetting(Table, Row, Setting)) Out.Settings.push_back(std::move(Setting));
        ++I;
        continue;
      }
      int Corner = 0, Width = 0;
      if (!HeaderAt(I, Corner, Width)) {
        Pending.push_back(&Row);
        ++I;
        continue;
      }
      WellBlock Block = ReadBlock(I, static_cast<std::size_t>(Corner), Width);
      NameBlock(Block, Pending);
      Pending.clear();
      // Steps over the header and its lettered rows, 1 + 8 for a 96-well block. This holds because
      // ReadBlock has thrown unless each row was the very next entry of Rows.
      I += static_cast<std::size_t>(Block.Shape.Rows) + 1;
      Out.Blocks.push_back(std::move(Block));
    }
    for (const TableRow* Row : Pending) Out.Trailing.push_back(RowLabel(*Row));
    return Out;
  }

 private:
  // Neighbours in Rows need not be neighbours in the source, so the Index values are compared as
  // well: a gap between them ends a block or a paragraph.
  bool Follows(std::size_t I) const { return I + 1 < Rows.size() && Rows[I + 1].Index == Rows[I].Index + 1; }

  // Whether row I is a header: 1, 2, 3, ... from a cell after the first, and row A below its first cell.
  bool HeaderAt(std::size_t I, int& Corner, int& Width) const {
    const TableRow& Row = Rows[I];
    // K is the cell that would hold column 1. It starts at 1 because the corner lies to its left,
    // and stops while two more cells remain for 2 and 3.
    for (std::size_t K = 1; K + 2 < Row.Cells.size(); ++K) {
      if (ColumnNumber(Row.Cells[K].Text) != 1) continue;
      // N counts the run upwards: for cells "", "1", "2", "3", "4" it ends at 4, giving Corner 0
      // and Width 4.
      int N = 1;
      while (K + N < Row.Cells.size() && ColumnNumber(Row.Cells[K + N].Text) == N + 1) ++N;
      // Fewer than three numbers, or no row A directly below the corner, means ordinary text that
      // happens to hold a 1; the search then goes on with later cells of the same row.
      if (N < 3 || !Follows(I) || RowOfLetters(CellTable::CellText(Rows[I + 1], K - 1)) != 0) continue;
      Corner = static_cast<int>(K - 1);
      Width = N;
      return true;
    }
    return false;
  }

  // Cells before the block's first column and after its last must be blank.
  void CheckBeside(const TableRow& Row, std::size_t Corner, std::size_t Width) const {
    for (std::size_t K = 0; K < Row.Cells.size(); ++K) {
      // The block owns the cells from Corner to Corner + Width, letter included: 0 to 12 for a
      // 12-column block in the first column. Two blocks side by side are therefore an error, not
      // two plates.
      if (K >= Corner && K <= Corner + Width) continue;
      const TableCell& Cell = Row.Cells[K];
      if (IsBlank(Cell.Text)) continue;
      ThrowAt(Table.Origin, Cell,
              Args(K < Corner ? Tr("PlateFile", "a cell left of the well block: %1")
                              : Tr("PlateFile", "a cell right of the well block: %1"),
                   {QuotedCell(Cell.Text)}));
    }
  }

  WellBlock ReadBlock(std::size_t I, std::size_t Corner, int Width) const {
    const TableRow& Header = Rows[I];
    WellBlock Block;
    // The width alone fixes the shape, and so how many rows must follow: 8 columns demand rows A
    // to F. A run such as 1 to 5 is reported at its last number.
    if (!PlateShapeOfWidth(Width, Block.Shape))
      ThrowAt(Table.Origin, Header.Cells[Corner + static_cast<std::size_t>(Width)],
              Args(Tr("PlateFile", "column numbers 1 to %1: no plate is that wide (plates have 3, 4, 6, 8, 12, 24 or 48 columns)"),
                   {std::to_string(Width)}));
    Block.Corner = Header.Cells[Corner];
    CheckBeside(Header, Corner, static_cast<std::size_t>(Width));
    const std::size_t N = static_cast<std::size_t>(Width);
    Block.Cells.reserve(static_cast<std::size_t>(Block.Shape.Wells()));
    for (int R = 0; R < Block.Shape.Rows; ++R) {
      // Row R is expected at entry I + R + 1, so Previous is the header for R = 0 and the row
      // before otherwise.
      const std::size_t Previous = I + static_cast<std::size_t>(R);
      // Any valid row letter counts as present here, so that a wrong letter is reported below as
      // out of order and just a gap, a blank or other text as a missing row.
      const bool Present = Follows(Previous) && RowOfLetters(CellTable::CellText(Rows[Previous + 1], Corner)) >= 0;
      if (!Present) MissingRow(Rows[Previous], Corner, Block.Shape, R);
      const TableRow& Row = Rows[Previous + 1];
      const TableCell& Letter = Row.Cells[Corner];
      if (RowOfLetters(Letter.Text) != R)
        ThrowAt(Table.Origin, Letter,
                Args(Tr("PlateFile", "row %1 where row %2 was expected"), {QuotedCell(Letter.Text), RowLetters(R)}));
      // A text line must hold the letter and all N readings, even if blank: with Corner 0 and 12
      // columns that is 13 fields, and a line of 10 is reported as ending after 9. A sheet is
      // exempt, since its rows may stop at the last stored cell.
      if (!Table.Origin.FromSheet && static_cast<std::size_t>(Row.Fields) < Corner + 1 + N)
        ThrowAt(Table.Origin, Row.EndLine, Row.EndColumn,
                Args(Tr("PlateFile", "row %1 ends after %2 of the plate's %3 columns"),
                     {RowLetters(R), std::to_string(Row.Fields - static_cast<int>(Corner) - 1), std::to_string(Width)}));
      CheckBeside(Row, Corner, N);
      for (std::size_t K = 1; K <= N; ++K) {
        TableCell Cell = Corner + K < Row.Cells.size() ? Row.Cells[Corner + K] : TableCell{};
        if (Cell.Line == 0) {
          // Past the last stored cell: a blank cell of a sheet, or blank cells ending a text's line.
          Cell.Line = Row.Index;
          Cell.Column = static_cast<int>(Corner + K) + 1;
          if (!Table.Origin.FromSheet) {
            Cell.Line = Row.EndLine;
            Cell.Column = Row.EndColumn;
          }
        }
        Block.Cells.push_back(std::move(Cell));
      }
    }
    // A row with the next letter and readings is a row too many; the letter alone may be a label.
    const std::size_t Last = I + static_cast<std::size_t>(Block.Shape.Rows);
    bool Readings = false;
    if (Follows(Last))
      for (std::size_t K = Corner + 1; K < Rows[Last + 1].Cells.size(); ++K) Readings = Readings || !IsBlank(Rows[Last + 1].Cells[K].Text);
    // The row index after the last one equals Shape.Rows: on a 96-well plate that is 8, the letter
    // I.
    if (Readings && RowOfLetters(CellTable::CellText(Rows[Last + 1], Corner)) == Block.Shape.Rows)
      ThrowAt(Table.Origin, Rows[Last + 1].Cells[Corner],
              Args(Tr("PlateFile", "row %1 beyond a %2 plate's rows A to %3"),
                   {RowLetters(Block.Shape.Rows), ShapeName(Block.Shape), RowLetters(Block.Shape.Rows - 1)}));
    return Block;
  }

  [[noreturn]] void MissingRow(const TableRow& Previous, std::size_t Corner, const PlateShape& Shape, int R) const {
    // Where the row would start: the line after the previous row, under the row letters.
    const int Line = Table.Origin.FromSheet ? Previous.Index + 1 : Previous.EndLine + 1;
    const int Column = Table.Origin.FromSheet ? static_cast<int>(Corner) + 1 : Previous.Cells[Corner].Column;
    ThrowAt(Table.Origin, Line, Column,
            Args(Tr("PlateFile", "row %1 missing: a %2 plate has rows A to %3"),
                 {RowLetters(R), ShapeName(Shape), RowLetters(Shape.Rows - 1)}));
  }

  // Every waiting row becomes a label, but the name is built from the last paragraph alone. With
  // rows at Index 1, 2, 4 and 5, First moves from 3 to 2 and stops, as 2 + 1 is not 4, so rows 4
  // and 5 make the name.
  static void NameBlock(WellBlock& Block, const std::vector<const TableRow*>& Pending) {
    std::size_t First = Pending.size();
    if (First > 0) --First;
    while (First > 0 && Pending[First - 1]->Index + 1 == Pending[First]->Index) --First;
    for (std::size_t K = 0; K < Pending.size(); ++K) {
      Block.Labels.push_back(RowLabel(*Pending[K]));
      if (K < First) continue;
      if (!Block.Name.empty()) Block.Name += ' ';
      Block.Name += Block.Labels.back().Text;
    }
  }

  const CellTable& Table;
  const std::vector<TableRow>& Rows;
};

// The name of a reader's mark, in lower case, and what it says.
const char* MarkReason(std::string_view Text) {
  // Entries must be lower case and without surrounding blanks, because the cell's text is brought
  // to that form and compared whole.
  static const char* const Above[] = {"ovrflw", "overflow", "over", "sat", "saturated", "*", "high", "hi"};
  static const char* const Below[] = {"under", "underflow", "low", "lo"};
  const std::string Name = LowerAscii(TrimControl(Text));
  for (const char* A : Above)
    if (Name == A) return "above the reader's range";
  for (const char* B : Below)
    if (Name == B) return "below the reader's range";
  return "no number";
}

// The order of the tests decides the state: blank, spreadsheet error, number, bound, then text.
// What reaches the end with a digit in it is an error, so a mistyped reading like "0,45" stops the
// import instead of passing as a mark.
WellReading ReadingOf(const TableOrigin& Origin, const TableCell& Cell) {
  WellReading R;
  R.Line = Cell.Line;
  R.Column = Cell.Column;
  const std::string_view Text = TrimControl(Cell.Text);
  R.Text = Text;
  if (Text.empty()) return R;
  if (Cell.Type == CellType::Error) {
    R.State = ReadingState::Mark;
    R.Reason = "the spreadsheet's error value";
    return R;
  }
  if (Cell.Type != CellType::Boolean && ParseNumber(Text, R.Value, ".")) {
    R.State = ReadingState::Number;
    return R;
  }
  double Bound;
  // Bound is parsed to prove that a number follows the sign and is then dropped; the reading keeps
  // its text and a reason, but no value.
  if ((Text.front() == '>' || Text.front() == '<') && ParseNumber(Text.substr(1), Bound, ".")) {
    R.State = ReadingState::Mark;
    R.Reason = Text.front() == '>' ? "above the reader's range" : "below the reader's range";
    return R;
  }
  // Starting from true for a Boolean cell makes it an error even when its text has no digit: TRUE
  // is neither a reading nor a reader's mark.
  bool Digits = Cell.Type == CellType::Boolean;
  for (char C : Text) Digits = Digits || (C >= '0' && C <= '9');
  if (Digits) ThrowAt(Origin, Cell, Args(Tr("PlateFile", "not a number: %1"), {QuotedCell(Text)}));
  R.State = ReadingState::Mark;
  R.Reason = MarkReason(Text);
  return R;
}

// Names made unique in order: a name met before gets " (2)", " (3)", ...
void MakeNamesUnique(std::vector<ReadingBlock>& Blocks) {
  std::set<std::string> Used;
  for (ReadingBlock& Block : Blocks) {
    std::string Name = Block.Name;
    // Each try starts again from the block's own name, and insert both tests and reserves it.
    // Names "A", "A (2)", "A" become "A", "A (2)", "A (3)", because the third finds "A (2)" taken.
    for (int K = 2; !Used.insert(Name).second; ++K) Name = Block.Name + " (" + std::to_string(K) + ")";
    Block.Name = Name;
  }
}

}  // namespace

// No two standard shapes share a width, so the first match is the only one. Shape is left
// untouched on failure.
bool PlateShapeOfWidth(int Columns, PlateShape& Shape) {
  for (const PlateShape& S : Shapes)
    if (S.Columns == Columns) {
      Shape = S;
      return true;
    }
  return false;
}

bool PlateShapeHolding(int Row, int Column, PlateShape& Shape) {
  // Shapes is sorted from small to large, which makes the first fit the smallest: row 1, column 6
  // fails on 4 × 6 and gets 6 × 8. A new shape must keep that order.
  for (const PlateShape& S : Shapes)
    if (Row >= 0 && Column >= 0 && Row < S.Rows && Column < S.Columns) {
      Shape = S;
      return true;
    }
  return false;
}

std::string ShapeName(const PlateShape& Shape) { return std::to_string(Shape.Wells()) + "-well"; }

std::string RowLetters(int Row) {
  // Beyond row 51 a leading A would no longer be right, so such rows give "?". Row 27 gives "AB":
  // the A, then 27 % 26 = 1.
  if (Row < 0 || Row >= 52) return "?";
  std::string Letters;
  if (Row >= 26) Letters.push_back('A');
  Letters.push_back(static_cast<char>('A' + Row % 26));
  return Letters;
}

std::string WellNameAt(int Row, int Column) { return RowLetters(Row) + std::to_string(Column + 1); }

// Splits the name after its leading letters: "b07" gives "b" and "07", so row 1 and column 6. Row
// and Column are written on success alone.
bool ParseWellName(std::string_view Name, int& Row, int& Column) {
  Name = TrimControl(Name);
  std::size_t Digits = 0;
  while (Digits < Name.size() && std::isalpha(static_cast<unsigned char>(Name[Digits]))) ++Digits;
  // Needed although ColumnNumber checks digits too: that function trims its text, so "B 7" would
  // otherwise pass as B7.
  for (char C : Name.substr(Digits))
    if (C < '0' || C > '9') return false;
  const int R = RowOfLetters(Name.substr(0, Digits));
  const int C = ColumnNumber(Name.substr(Digits));
  // The limits are those of the largest plate, 32 × 48. Whether the well exists on a smaller plate
  // is left to the caller.
  if (Digits == 0 || R < 0 || C < 1 || C > 48 || R >= 32) return false;
  Row = R;
  Column = C - 1;
  return true;
}

BlockScan FindWellBlocks(const CellTable& Table) { return BlockFinder(Table).Find(); }

// Builds each block's name in steps: label text, then a telling corner, then the file's stem if
// both gave nothing, and last a number against duplicates.
GridFile ReadGrid(const CellTable& Table) {
  GridFile Grid;
  Grid.Path = Table.Origin.File;
  Grid.Origin = Table.Origin;
  BlockScan Scan = FindWellBlocks(Table);
  if (Scan.Blocks.empty())
    throw PlateReadError(Table.Origin.File, 0, 0,
                         Tr("PlateFile", "no well block (a line of column numbers 1, 2, 3, ... and below it lines starting with "
                                         "the row letters A, B, C, ...)"));
  Grid.Settings = std::move(Scan.Settings);
  for (const WellBlock& Block : Scan.Blocks) {
    ReadingBlock R;
    R.Name = Block.Name;
    for (const TableCell& Label : Block.Labels) R.Labels.push_back(Label.Text);
    // The corner names the block when it says something ("450", "OD"); "<>" and the like say nothing.
    const std::string_view Corner = TrimControl(Block.Corner.Text);
    bool Speaks = false;
    // Bytes from 0x80 up belong to non-ASCII characters in UTF-8, so a corner in Chinese, say,
    // counts as speaking. The cast matters because isalnum is undefined for negative char values.
    for (char C : Corner) Speaks = Speaks || static_cast<unsigned char>(C) >= 0x80 || std::isalnum(static_cast<unsigned char>(C));
    if (Speaks) {
      if (!R.Name.empty()) R.Name += ' ';
      R.Name += Corner;
      R.Labels.emplace_back(Corner);
    }
    R.Shape = Block.Shape;
    R.Line = Block.Corner.Line;
    R.Column = Block.Corner.Column;
    for (const TableCell& Cell : Block.Cells) R.Wells.push_back(ReadingOf(Table.Origin, Cell));
    Grid.Blocks.push_back(std::move(R));
  }
  // Unnamed blocks take the file's name, numbered by their place when there are several.
  const std::string Stem = std::filesystem::path(Table.Origin.File).stem().string();
  int Unnamed = 0;
  // Counted before any name is filled in, since the count decides the form. If blocks 1 and 3 of
  // run.csv are unnamed they become "run 1" and "run 3"; a single unnamed one is just "run".
  for (const ReadingBlock& Block : Grid.Blocks) Unnamed += Block.Name.empty();
  for (std::size_t I = 0; I < Grid.Blocks.size(); ++I)
    if (Grid.Blocks[I].Name.empty()) Grid.Blocks[I].Name = Unnamed > 1 ? Stem + " " + std::to_string(I + 1) : Stem;
  // Must come after the stems are filled in, as a stem can equal another block's label.
  MakeNamesUnique(Grid.Blocks);
  return Grid;
}

CellTable ReadCellTable(std::string_view Bytes, const std::string& Name, const TableOptions& Options) {
  if (Bytes.size() > MaxFileBytes) throw PlateReadError(Name, 0, 0, Tr("PlateFile", "file larger than 256 MiB"));
  // Workbooks must be picked out before decoding, because the decoder refuses a zip archive as no
  // text.
  if (LooksLikeXlsx(Bytes)) return ReadXlsxTable(Bytes, Name, Options.Sheet);
  const std::string Text = DecodeText(Bytes, Options.Encoding, Name);
  return ScanTextTable(Text, GuessTableDelimiter(Text), Name);
}

std::string ReadInputBytes(const std::string& Path) {
  const auto Failure = [&](const char* What) {
    const int Error = errno;  // before translating, which may change it
    return PlateReadError(Path, 0, 0, Tr("PlateFile", What) + ": " + std::strerror(Error));
  };
  // Non-blocking, so that a FIFO named as a layout cannot hang the program before it is refused.
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) throw Failure(QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot open"));
  // Closes the descriptor on every way out, whether by return or by throw.
  struct Closer {
    int Fd;
    ~Closer() { ::close(Fd); }
  } Close{Fd};
  struct stat Info {};
  // Asks the open descriptor rather than the path, so the type checked is that of the very file
  // read below.
  if (::fstat(Fd, &Info) != 0) throw Failure(QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot read"));
  if (S_ISDIR(Info.st_mode)) throw PlateReadError(Path, 0, 0, Tr("PlateFile", "is a folder"));
  if (!S_ISREG(Info.st_mode)) throw PlateReadError(Path, 0, 0, Tr("PlateFile", "not a regular file"));
  std::string Bytes;
  char Buffer[1 << 16];
  for (;;) {
    const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
    // A signal interrupted the read before any byte arrived; nothing is lost, so it is tried
    // again.
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) throw Failure(QUORVEL_TRANSLATE_NOOP("PlateFile", "cannot read"));
    if (Got == 0) return Bytes;
    Bytes.append(Buffer, static_cast<std::size_t>(Got));
    // Checked after each piece rather than from the size fstat gave, so a file that grows while
    // being read is stopped too, at most one 64 KiB buffer past the limit.
    if (Bytes.size() > MaxFileBytes) throw PlateReadError(Path, 0, 0, Tr("PlateFile", "file larger than 256 MiB"));
  }
}

namespace {

// Whether the first line that is neither blank nor a comment is a plate file's header: cells that all name
// plate columns under one of the delimiters (a reader's export starts with anything but that).
bool StartsAsPlateFile(std::string_view Text, const std::string& Name) {
  std::size_t At = 0;
  // Leaves At on the first line that is neither blank nor a comment, or at the end of the text
  // when there is none.
  for (std::size_t Next = 0; At < Text.size(); At = Next) {
    const std::string_view Line = LineAt(Text, At, Next);
    const std::string_view Trimmed = TrimControl(Line);
    if (!Trimmed.empty() && Trimmed.front() != '#') break;
  }
  if (At >= Text.size()) return false;
  std::size_t Next = 0;
  const std::string_view Line = LineAt(Text, At, Next);
  std::vector<CsvCell> Cells;
  std::optional<CsvCell> Overflow;
  for (const char D : {'\t', ',', ';'}) {
    CsvScanner Scanner(Line, Name);
    try {
      Scanner.Next(D, 64, Cells, Overflow);
    } catch (const PlateReadError&) {
      return false;
    }
    // At least two cells are required, as a line read with the wrong delimiter may come out as one
    // cell.
    bool All = Cells.size() >= 2 && !Overflow;
    PlateColumn Column;
    for (const CsvCell& Cell : Cells) All = All && PlateColumnByName(Cell.Text, Column);
    if (All) return true;
  }
  return false;
}

}  // namespace

bool HoldsWellBlocks(std::string_view Bytes, const std::string& Name, TextEncoding Encoding) {
  if (LooksLikeXlsx(Bytes)) return true;
  // Outside the try blocks on purpose of the contract: a decoding error reaches the caller, while
  // table and block errors below become an answer.
  const std::string Text = DecodeText(Bytes.substr(0, MaxFileBytes), Encoding, Name);
  // A plate file's header first: its rows need no search for well blocks (they never form one).
  if (StartsAsPlateFile(Text, Name)) return false;
  CellTable Table;
  try {
    Table = ScanTextTable(Text, GuessTableDelimiter(Text), Name);
  } catch (const PlateReadError&) {
    return false;  // not even a table of cells: the plate reader says why
  }
  // Kept apart from the scan above because the same exception means the opposite here: no there,
  // yes here.
  try {
    return !FindWellBlocks(Table).Blocks.empty();
  } catch (const PlateReadError&) {
    return true;  // a well block's header was found; its fault is the grid reader's to report
  }
}

}  // namespace quorvel
