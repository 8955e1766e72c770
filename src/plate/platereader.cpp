// platereader: a plate file's setting lines, its header of column names, and its rows as wells, read well by
// well (platescan.h); whole files gathered into plates; the window's copied sheet as one plate of standards.
#include <filesystem>
#include <functional>

#include "assay/numtext.h"
#include "models/texts.h"
#include "plate/grid.h"
#include "plate/platescan.h"
#include "plate/settings.h"

namespace quorvel {

namespace {

// A row (a record: one line, or more with quoted line breaks) this long is a fault, most likely a quote that
// is never closed; the reader's buffer holds one row at most.
constexpr std::size_t MaxRecordBytes = std::size_t{64} << 20;
constexpr const char* LongRecord = QUORVEL_TRANSLATE_NOOP("PlateFile", "a row longer than 64 MiB (a quote that is never closed?)");

// The column names, English first.
struct ColumnNames {
  PlateColumn Column;
  const char* English;
  std::array<const char*, 2> Chinese;  // nullptr where there is no second name
};
constexpr ColumnNames ColumnTable[] = {
    {PlateColumn::Plate, "plate", {"板号", nullptr}},       {PlateColumn::Well, "well", {"孔位", nullptr}},
    {PlateColumn::Kind, "kind", {"类型", nullptr}},         {PlateColumn::Sample, "sample", {"样品名", nullptr}},
    {PlateColumn::Dose, "dose", {"剂量", "浓度"}},          {PlateColumn::Response, "response", {"反应值", nullptr}},
    {PlateColumn::Dilution, "dilution", {"稀释倍数", nullptr}}, {PlateColumn::Exclude, "exclude", {"排除", nullptr}},
    {PlateColumn::Assigned, "assigned", {"标示效价", nullptr}}, {PlateColumn::Block, "block", {"区组", nullptr}},
    {PlateColumn::Row, "row", {"行", nullptr}},             {PlateColumn::Column, "column", {"列", nullptr}}};

const ColumnNames* ColumnByName(std::string_view Cell) {
  const std::string Name = LowerAscii(TrimControl(Cell));
  for (const ColumnNames& Entry : ColumnTable) {
    if (Name == Entry.English) return &Entry;
    for (const char* Chinese : Entry.Chinese)
      if (Chinese != nullptr && Name == Chinese) return &Entry;
  }
  return nullptr;
}

std::size_t Index(PlateColumn C) { return static_cast<std::size_t>(C); }

bool IsBlankCell(const CsvCell& Cell) { return TrimControl(Cell.Text).empty(); }

// Blank, or a row of empty cells as spreadsheets pad it.
bool IsBlankLine(std::string_view Line) {
  for (char C : Line)
    if (static_cast<unsigned char>(C) > 32 && C != ',' && C != ';') return false;
  return true;
}

bool IsCommentLine(std::string_view Line) {
  const std::string_view Text = TrimControl(Line);
  return !Text.empty() && Text.front() == '#';
}

std::string DelimiterName(char D) { return D == '\t' ? Tr("PlateFile", "a tab") : std::string("'") + D + "'"; }

int CharacterColumn(std::string_view Text, std::size_t Offset) {
  int Column = 1;
  for (std::size_t I = 0; I < Offset && I < Text.size(); ++I) Column += !IsContinuation(Text[I]);
  return Column;
}

}  // namespace

PlateScanner::PlateScanner(TextInput& InText, const std::string& Name)
    : In(InText), File(Name), Stem(std::filesystem::path(Name).stem().string()), Scanner({}, Name) {
  Col.fill(-1);
}

void PlateScanner::Fail(int Line, int Column, const std::string& Message) const {
  throw PlateReadError(File, Line, Column, Message);
}

void PlateScanner::Fail(const CsvCell& Cell, const std::string& Message) const { Fail(Cell.Line, Cell.Column, Message); }

bool PlateScanner::Refill(std::size_t Keep) {
  Buffer.erase(0, Keep);
  const std::size_t Before = Buffer.size();
  while (!Final && Buffer.size() == Before) Final = !In.More(Buffer);
  return Buffer.size() > Before;
}

// The line at Start, whole (with its line end, or the input's end, in the buffer); Start moves when the
// buffer is refilled. Next: where the following line starts.
std::string_view PlateScanner::WholeLine(std::size_t& Start, std::size_t& Next) {
  for (;;) {
    std::size_t End = Buffer.find_first_of("\r\n", Start);
    if (End == std::string::npos) End = Buffer.size();
    // A CR at the buffer's end may be the first half of a CR LF.
    if (Final || End + 1 < Buffer.size()) {
      Next = End + LineEndLength(Buffer, End);
      return std::string_view(Buffer).substr(Start, End - Start);
    }
    if (Buffer.size() - Start > MaxRecordBytes) Fail(AtLine, 0, Tr("PlateFile", LongRecord));
    Refill(Start);
    Start = 0;
  }
}

void PlateScanner::Start() {
  Refill(0);
  std::size_t P = 0;
  bool Commented = false;
  for (AtLine = 1;; ++AtLine) {
    if (P >= Buffer.size()) {
      if (!Final) {
        Refill(P);
        P = 0;
      }
      if (P >= Buffer.size()) {
        if (!Commented) Fail(0, 0, Tr("PlateFile", "empty file"));
        Fail(0, 0, Tr("PlateFile", "no header line (only setting and comment lines)"));
      }
    }
    std::size_t Next = 0;
    const std::string_view Text = WholeLine(P, Next);
    if (AtLine == 1 && Text == "x\ty") {
      Copied = true;
      At = Next;
      AtLine = 2;
      return;
    }
    if (IsBlankLine(Text)) {
      P = Next;
      continue;
    }
    if (!IsCommentLine(Text)) {
      ReadHeader(P);
      return;
    }
    Commented = true;
    SettingText Setting;
    if (ParseSettingLine(Text, Setting)) {
      FileSettings.emplace_back(std::move(Setting.Key), std::move(Setting.Value));
      Places.push_back({AtLine, CharacterColumn(Text, Setting.KeyAt), CharacterColumn(Text, Setting.ValueAt)});
    }
    P = Next;
  }
}

void PlateScanner::ReadHeader(std::size_t Offset) {
  // At most 12 distinct columns exist; a longer header cannot be valid under that delimiter.
  constexpr std::size_t HeaderCells = 64;
  // The delimiter is the one that splits the header into known names; failing that, the one that
  // names the most columns tells which name is wrong.
  char Found = 0, BestDelimiter = '\t';
  for (bool Whole = false; !Whole;) {
    Whole = true;
    Found = 0;
    int BestKnown = -1;
    for (char D : {'\t', ',', ';'}) {
      Scanner.Reset(Buffer, Final, Offset, AtLine);
      if (!Scanner.Next(D, HeaderCells, Cells, Overflow)) {
        if (Buffer.size() - Offset > MaxRecordBytes) Fail(AtLine, 0, Tr("PlateFile", LongRecord));
        Refill(Offset);
        Offset = 0;
        Whole = false;
        break;
      }
      int Known = 0;
      for (const CsvCell& Cell : Cells) Known += ColumnByName(Cell.Text) != nullptr;
      if (!Overflow && Known == static_cast<int>(Cells.size())) {
        Found = D;
        break;
      }
      if (Known > BestKnown) {
        BestKnown = Known;
        BestDelimiter = D;
      }
    }
  }
  if (!Found) {
    Scanner.Reset(Buffer, true, Offset, AtLine);
    Scanner.Next(BestDelimiter, HeaderCells, Cells, Overflow);
    for (const CsvCell& Cell : Cells) {
      if (ColumnByName(Cell.Text) != nullptr) continue;
      const std::string_view Name = TrimControl(Cell.Text);
      Fail(Cell, Name.empty() ? Tr("PlateFile", "empty column name") : Args(Tr("PlateFile", "unknown column %1"), {QuotedCell(Name)}));
    }
    Fail(*Overflow, Tr("PlateFile", "too many columns"));
  }
  Delimiter = Found;
  for (std::size_t I = 0; I < Cells.size(); ++I) {
    const ColumnNames* Entry = ColumnByName(Cells[I].Text);
    int& Cell = Col[Index(Entry->Column)];
    if (Cell >= 0) Fail(Cells[I], Args(Tr("PlateFile", "duplicate column '%1'"), {Entry->English}));
    Cell = static_cast<int>(I);
  }
  if (Col[Index(PlateColumn::Response)] < 0) Fail(AtLine, 0, Tr("PlateFile", "no response column"));
  Columns = Cells.size();
  // Spreadsheets pad every line to the table's width, settings lines too.
  if (Delimiter != '\t')
    for (auto& Setting : FileSettings) {
      std::string& Value = Setting.second;
      while (!Value.empty() && (Value.back() == Delimiter || static_cast<unsigned char>(Value.back()) <= 32))
        Value.pop_back();
    }
}

bool PlateScanner::Next(PlateWell& Out) {
  if (Copied) return NextCopied(Out);
  if (!NextRecord()) return false;
  ReadRow(RowLine, Out);
  return true;
}

bool PlateScanner::NextRecord() {
  for (;;) {
    Scanner.SkipEmptyLines();
    const std::size_t Start = Scanner.Offset();
    const int Line = Scanner.Line();
    if (Scanner.AtEnd() && Final) return false;
    if (Scanner.AtEnd() || !Scanner.Next(Delimiter, Columns, Cells, Overflow)) {
      // The record goes on past the buffer: read on from its start.
      if (Buffer.size() - Start > MaxRecordBytes) {
        CsvScanner Whole(std::string_view(Buffer).substr(Start), File);
        Whole.Seek(0, Line);
        Whole.Next(Delimiter, Columns, Cells, Overflow);  // throws at a quote that is never closed
        Fail(Line, 0, Tr("PlateFile", LongRecord));
      }
      Refill(Start);
      Scanner.Reset(Buffer, Final, 0, Line);
      continue;
    }
    if (Scanner.LastBlank()) continue;  // blank, or padded by a spreadsheet
    RowLine = Line;
    if (Overflow) Fail(*Overflow, Tr("PlateFile", "more cells than columns"));
    if (Cells.size() < Columns) CheckDelimiters();
    return true;
  }
}

// A row with fewer cells than the header that another delimiter splits into more: refused where that
// delimiter first stands. (A short row is read otherwise, its missing cells empty, as some programs write
// rows without their empty cells at the end.)
void PlateScanner::CheckDelimiters() const {
  for (char D : {'\t', ',', ';'}) {
    if (D == Delimiter) continue;
    std::size_t Count = 0;
    const CsvCell* First = nullptr;
    std::size_t FirstAt = 0;
    for (const CsvCell& Cell : Cells) {
      if (Cell.Quoted) continue;
      for (std::size_t K = Cell.Text.find(D); K != std::string::npos; K = Cell.Text.find(D, K + 1)) {
        if (Count++ == 0) {
          First = &Cell;
          FirstAt = K;
        }
      }
    }
    if (Count + 1 > Cells.size())
      Fail(First->Line, First->Column + CharacterColumn(First->Text, FirstAt) - 1,
           Args(Tr("PlateFile", "mixed delimiters: %1 in this row, %2 in the header"), {DelimiterName(D), DelimiterName(Delimiter)}));
  }
}

// A value the row needs is in a column past the row's end.
void PlateScanner::ShortRow(PlateColumn Needed) const {
  Fail(Scanner.EndLine(), Scanner.EndColumn(),
       Args(Cells.size() == 1 ? Tr("PlateFile", "short row: %1 cell, the header has %2 (no '%3' cell)")
                              : Tr("PlateFile", "short row: %1 cells, the header has %2 (no '%3' cell)"),
            {std::to_string(Cells.size()), std::to_string(Columns), PlateColumnName(Needed)}));
}

double PlateScanner::ParseCell(int Line, int Column, std::string_view Text) const {
  double Value = 0;
  if (!ParseNumber(Text, Value, ".")) Fail(Line, Column, Args(Tr("PlateFile", "not a number: %1"), {QuotedCell(Text)}));
  return Value;
}

void PlateScanner::ReadRow(int Line, PlateWell& W) {
  const auto Cell = [&](PlateColumn C) -> const CsvCell* {
    const int I = Col[Index(C)];
    return I >= 0 && static_cast<std::size_t>(I) < Cells.size() ? &Cells[static_cast<std::size_t>(I)] : nullptr;
  };
  // Names keep what was quoted, blanks included; bare cells are trimmed. Assigned over the well's old texts,
  // whose storage a scan that reuses its well keeps.
  const auto Name = [&](PlateColumn C, std::string& To) {
    const CsvCell* F = Cell(C);
    if (!F) {
      To.clear();
      return;
    }
    To.assign(F->Quoted ? std::string_view(F->Text) : TrimControl(F->Text));
  };
  const auto Present = [&](PlateColumn C) { return Cell(C) && !IsBlankCell(*Cell(C)); };
  const auto Number = [&](PlateColumn C) { return ParseCell(Cell(C)->Line, Cell(C)->Column, Cell(C)->Text); };
  // A missing value is reported at its empty cell, past the end of a row too short to have it, or at the whole
  // line when the file has no such column.
  const auto Missing = [&](PlateColumn C, WellKind Kind, const char* What) {
    const std::string Message = Args(Tr("PlateFile", What), {WellKindWord(Kind)});
    if (Cell(C)) Fail(*Cell(C), Message);
    if (Col[Index(C)] >= 0) ShortRow(C);
    Fail(Line, 0, Message);
  };

  W.Line = Line;
  Name(PlateColumn::Plate, W.Plate);
  if (W.Plate.empty()) W.Plate = Stem;
  Name(PlateColumn::Well, W.Well);
  Name(PlateColumn::Sample, W.Sample);
  W.Kind = WellKind::Unknown;
  W.HasDose = W.HasResponse = W.HasAssigned = false;
  W.Dose = W.Response = W.Assigned = 0;
  W.DoseText.clear();
  W.ResponseText.clear();
  W.AssignedText.clear();
  W.Dilution = 1;
  if (Present(PlateColumn::Kind)) {
    if (!WellKindByName(Cell(PlateColumn::Kind)->Text, W.Kind))
      Fail(*Cell(PlateColumn::Kind), Args(Tr("PlateFile", "unknown kind %1"), {QuotedCell(Cell(PlateColumn::Kind)->Text)}));
  } else {
    W.Kind = Present(PlateColumn::Dose) ? WellKind::Standard : WellKind::Unknown;
  }
  if (Present(PlateColumn::Dose)) {
    W.HasDose = true;
    W.Dose = Number(PlateColumn::Dose);
    W.DoseText = TrimControl(Cell(PlateColumn::Dose)->Text);
  }
  if (Present(PlateColumn::Response)) {
    W.HasResponse = true;
    W.Response = Number(PlateColumn::Response);
    W.ResponseText = TrimControl(Cell(PlateColumn::Response)->Text);
  }
  if (Present(PlateColumn::Dilution)) {
    W.Dilution = Number(PlateColumn::Dilution);
    if (!(W.Dilution > 0))
      Fail(*Cell(PlateColumn::Dilution),
           Args(Tr("PlateFile", "dilution not above 0: %1"), {QuotedCell(Cell(PlateColumn::Dilution)->Text)}));
  }
  W.Excluded = Present(PlateColumn::Exclude);
  if (Present(PlateColumn::Assigned)) {
    W.HasAssigned = true;
    W.Assigned = Number(PlateColumn::Assigned);
    W.AssignedText = TrimControl(Cell(PlateColumn::Assigned)->Text);
    if (!(W.Assigned > 0))
      Fail(*Cell(PlateColumn::Assigned),
           Args(Tr("PlateFile", "assigned potency not above 0: %1"), {QuotedCell(Cell(PlateColumn::Assigned)->Text)}));
  }
  Name(PlateColumn::Block, W.Block);
  Name(PlateColumn::Row, W.RowName);
  Name(PlateColumn::Column, W.ColumnName);
  if (W.Kind != WellKind::Unknown && W.Kind != WellKind::Blank && !W.HasDose)
    Missing(PlateColumn::Dose, W.Kind, QUORVEL_TRANSLATE_NOOP("PlateFile", "%1 without a dose"));
  if (W.Kind != WellKind::Predict && !W.HasResponse) Missing(PlateColumn::Response, W.Kind, QUORVEL_TRANSLATE_NOOP("PlateFile", "%1 without a response"));
}

// The window's copied sheet: "dose<TAB>response" rows of standards.
bool PlateScanner::NextCopied(PlateWell& Out) {
  for (;; ++AtLine) {
    if (At >= Buffer.size()) {
      if (Final) return false;
      Refill(At);
      At = 0;
      if (At >= Buffer.size()) return false;
    }
    std::size_t Next = 0;
    const std::string_view Row = WholeLine(At, Next);
    const std::size_t P = At;
    At = Next;
    const std::size_t Tab = Row.find('\t');
    const std::string_view X = Row.substr(0, Tab);
    const std::string_view Y = Tab == std::string_view::npos ? std::string_view() : Row.substr(Tab + 1);
    const std::size_t YOffset = Tab == std::string_view::npos ? P + Row.size() : P + Tab + 1;
    const std::size_t Extra = Tab == std::string_view::npos ? Tab : Y.find('\t');
    if (Extra != std::string_view::npos)
      Fail(AtLine, ColumnAt(Buffer, YOffset + Extra + 1), "more cells than columns");
    const bool HasX = !TrimControl(X).empty(), HasY = !TrimControl(Y).empty();
    if (!HasX && !HasY) continue;
    const int XColumn = ColumnAt(Buffer, P), YColumn = ColumnAt(Buffer, YOffset);
    if (!HasX) Fail(AtLine, XColumn, Args(Tr("PlateFile", "%1 without a dose"), {"standard"}));
    if (!HasY) Fail(AtLine, YColumn, Args(Tr("PlateFile", "%1 without a response"), {"standard"}));
    PlateWell W;
    W.Line = RowLine = AtLine;
    W.Plate = Stem;
    W.Kind = WellKind::Standard;
    W.HasDose = W.HasResponse = true;
    W.Dose = ParseCell(AtLine, XColumn, X);
    W.Response = ParseCell(AtLine, YColumn, Y);
    W.DoseText = TrimControl(X);
    W.ResponseText = TrimControl(Y);
    Cells.assign(2, CsvCell{});
    Cells[0].Line = Cells[1].Line = AtLine;
    Cells[0].Column = XColumn;
    Cells[1].Column = YColumn;
    Out = std::move(W);
    ++AtLine;
    return true;
  }
}

TextPosition PlateScanner::PlaceOf(PlateColumn Column) const {
  int I = Col[Index(Column)];
  if (Copied) I = Column == PlateColumn::Dose ? 0 : Column == PlateColumn::Response ? 1 : -1;
  if (I < 0 || static_cast<std::size_t>(I) >= Cells.size()) return {RowLine, 0};
  return {Cells[static_cast<std::size_t>(I)].Line, Cells[static_cast<std::size_t>(I)].Column};
}

void PlateWellCheck::Add(const PlateWell& W, TextPosition Place, const std::string& File) {
  if (++Count > MaxPlateWells)
    throw PlateReadError(File, W.Line, 0,
                         Args(Tr("PlateFile", "plate %1 has more than %2 wells (the most one plate may have)"),
                              {QuotedCell(W.Plate), std::to_string(MaxPlateWells)}));
  if (TrimControl(W.Well).empty()) return;
  int Row = 0, Column = 0;
  std::string Key = ParseWellName(W.Well, Row, Column) ? WellNameAt(Row, Column) : W.Well;
  const auto [It, New] = Lines.try_emplace(std::move(Key), W.Line);
  if (!New)
    throw PlateReadError(File, Place.Line, Place.Column,
                         Args(Tr("PlateFile", "well %1 of plate %2 again (first on line %3)"),
                              {QuotedCell(W.Well), QuotedCell(W.Plate), std::to_string(It->second)}));
}

PlateFile CollectPlates(TextInput& In, const std::function<void(const PlateScanner&, const PlateWell&)>& Each) {
  PlateFile F;
  F.Path = In.Name();
  WithGb18030Fallback(In, [&] {
    PlateScanner Scanner(In, In.Name());
    Scanner.Start();
    F.Settings = Scanner.Settings();
    F.SettingPlaces = Scanner.SettingPlaces();
    F.Plates.clear();
    // Plates in order of first appearance; the rows of one need not follow each other.
    std::unordered_map<std::string, std::size_t> Found;
    std::vector<PlateWellCheck> Checks;
    for (PlateWell W; Scanner.Next(W);) {
      const auto [It, New] = Found.try_emplace(W.Plate, F.Plates.size());
      if (New) {
        F.Plates.push_back(Plate{W.Plate, {}});
        Checks.emplace_back();
      }
      Checks[It->second].Add(W, Scanner.PlaceOf(PlateColumn::Well), In.Name());
      if (Each) Each(Scanner, W);
      F.Plates[It->second].Wells.push_back(std::move(W));
    }
  });
  return F;
}

std::string QuotedCell(std::string_view Cell) {
  const std::string_view Text = TrimControl(Cell);
  std::string Out = "'";
  int Characters = 0;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (!IsContinuation(Text[I]) && ++Characters > 40) {
      Out += "...";
      break;
    }
    Out += static_cast<unsigned char>(Text[I]) < 32 ? '?' : Text[I];
  }
  return Out + "'";
}

bool PlateColumnByName(std::string_view Name, PlateColumn& Out) {
  const ColumnNames* Entry = ColumnByName(Name);
  if (Entry != nullptr) Out = Entry->Column;
  return Entry != nullptr;
}

const char* PlateColumnName(PlateColumn C) {
  for (const ColumnNames& Entry : ColumnTable)
    if (Entry.Column == C) return Entry.English;
  return "";
}

PlateFile ReadPlateText(std::string_view Bytes, const std::string& Name, TextEncoding Encoding) {
  TextInput In(ByteInput::OfBytes(Bytes), Encoding, {}, Name);
  return CollectPlates(In);
}

PlateFile ReadPlateFile(const std::string& Path, TextEncoding Encoding) {
  TextInput In(ByteInput::OfFile(Path), Encoding, {}, Path);
  return CollectPlates(In);
}

}  // namespace quorvel
