// platereader: a plate file's setting lines, its header of column names, and its rows as wells gathered into
// plates; or the window's copied sheet as one plate of standards.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "assay/numtext.h"
#include "plate/csvrecords.h"
#include "plate/plate.h"
#include "plate/settings.h"
#include "plate/textpos.h"

namespace quorvel {

namespace {

constexpr std::size_t MaxFileBytes = std::size_t{256} << 20;
// Each well costs some 200 bytes; this keeps a file of tiny rows from taking gigabytes.
constexpr std::size_t MaxWells = 1000000;

enum Column {
  ColPlate, ColWell, ColKind, ColSample, ColDose, ColResponse, ColDilution, ColExclude,
  ColAssigned, ColBlock, ColRow, ColColumn, ColumnCount
};
constexpr std::array<const char*, ColumnCount> EnglishNames = {
    "plate", "well", "kind", "sample", "dose", "response", "dilution", "exclude", "assigned", "block", "row", "column"};

int ColumnByName(std::string_view Cell) {
  const std::string Name = LowerAscii(TrimControl(Cell));
  for (int C = 0; C < ColumnCount; ++C)
    if (Name == EnglishNames[C]) return C;
  static const std::pair<const char*, int> Chinese[] = {
      {"板号", ColPlate}, {"孔位", ColWell},     {"类型", ColKind},         {"样品名", ColSample}, {"剂量", ColDose},
      {"浓度", ColDose},  {"反应值", ColResponse}, {"稀释倍数", ColDilution}, {"排除", ColExclude},
      {"标示效价", ColAssigned}, {"区组", ColBlock}, {"行", ColRow}, {"列", ColColumn}};
  for (const auto& [Text, C] : Chinese)
    if (Name == Text) return C;
  return -1;
}

bool IsBlankCell(const CsvCell& Cell) { return TrimControl(Cell.Text).empty(); }

// Gathers wells into plates in order of first appearance.
class PlateCollector {
 public:
  explicit PlateCollector(std::vector<Plate>& Plates) : Plates(Plates) {}
  void Add(PlateWell&& W) {
    const auto [It, Inserted] = Index.try_emplace(W.Plate, Plates.size());
    if (Inserted) Plates.push_back(Plate{W.Plate, {}});
    Plates[It->second].Wells.push_back(std::move(W));
  }

 private:
  std::vector<Plate>& Plates;
  std::unordered_map<std::string, std::size_t> Index;
};

class Reader {
 public:
  Reader(std::string_view Text, const std::string& File) : T(Text), File(File) {
    Result.Path = File;
    Stem = std::filesystem::path(File).stem().string();
  }

  PlateFile Read() {
    std::size_t Next = 0;
    if (LineAt(T, 0, Next) == "x\ty") {
      ReadCopiedSheet(Next);
    } else {
      ReadTable();
    }
    return std::move(Result);
  }

 private:
  [[noreturn]] void Fail(int Line, int Column, const std::string& Message) const {
    throw PlateReadError(File, Line, Column, Message);
  }
  [[noreturn]] void Fail(const CsvCell& Cell, const std::string& Message) const {
    Fail(Cell.Line, Cell.Column, Message);
  }

  void CountWell(int Line) {
    if (++Wells > MaxWells) throw PlateReadError(File, Line, 0, "more than 1000000 wells");
  }

  double ParseCell(const CsvCell& Cell) const { return ParseCell(Cell.Line, Cell.Column, Cell.Text); }
  double ParseCell(int Line, int Column, std::string_view Text) const {
    double Value = 0;
    if (!ParseNumber(Text, Value, ".")) Fail(Line, Column, "not a number: " + QuotedCell(Text));
    return Value;
  }

  // The window's copied sheet: "dose<TAB>response" rows of standards.
  void ReadCopiedSheet(std::size_t P) {
    PlateCollector Plates(Result.Plates);
    int Line = 2;
    for (std::size_t Next = P; P < T.size(); P = Next, ++Line) {
      const std::string_view Row = LineAt(T, P, Next);
      const std::size_t Tab = Row.find('\t');
      const std::string_view X = Row.substr(0, Tab);
      const std::string_view Y = Tab == std::string_view::npos ? std::string_view() : Row.substr(Tab + 1);
      const std::size_t YOffset = Tab == std::string_view::npos ? P + Row.size() : P + Tab + 1;
      const std::size_t Extra = Tab == std::string_view::npos ? Tab : Y.find('\t');
      if (Extra != std::string_view::npos) Fail(Line, ColumnAt(T, YOffset + Extra + 1), "more cells than columns");
      const bool HasX = !TrimControl(X).empty(), HasY = !TrimControl(Y).empty();
      if (!HasX && !HasY) continue;
      const int XColumn = ColumnAt(T, P), YColumn = ColumnAt(T, YOffset);
      if (!HasX) Fail(Line, XColumn, "standard without a dose");
      if (!HasY) Fail(Line, YColumn, "standard without a response");
      PlateWell W;
      W.Line = Line;
      W.Plate = Stem;
      W.Kind = WellKind::Standard;
      W.HasDose = W.HasResponse = true;
      W.Dose = ParseCell(Line, XColumn, X);
      W.Response = ParseCell(Line, YColumn, Y);
      W.DoseText = TrimControl(X);
      W.ResponseText = TrimControl(Y);
      CountWell(Line);
      Plates.Add(std::move(W));
    }
  }

  // Blank, or a row of empty cells as spreadsheets pad it.
  static bool IsBlankLine(std::string_view Line) {
    for (char C : Line)
      if (static_cast<unsigned char>(C) > 32 && C != ',' && C != ';') return false;
    return true;
  }

  // Settings and comments up to the header; returns the header's offset and sets HeaderLine.
  std::size_t ReadSettings(int& HeaderLine) {
    std::size_t P = 0, Next = 0;
    for (int Line = 1; P < T.size(); P = Next, ++Line) {
      const std::string_view Text = LineAt(T, P, Next);
      if (IsBlankLine(Text)) continue;
      if (Text.front() != '#') {
        HeaderLine = Line;
        return P;
      }
      const std::string_view Body = Text.substr(1);
      const std::size_t Colon = Body.find(':');
      if (Colon == std::string_view::npos) continue;
      const std::string_view Key = TrimControl(Body.substr(0, Colon));
      bool IsKey = !Key.empty();
      for (char C : Key) IsKey = IsKey && static_cast<unsigned char>(C) > 32;
      if (!IsKey) continue;  // a comment that happens to hold a colon
      Result.Settings.emplace_back(LowerAscii(Key), std::string(TrimControl(Body.substr(Colon + 1))));
    }
    throw PlateReadError(File, 0, 0, "no header line");
  }

  void ReadTable() {
    int HeaderLine = 0;
    const std::size_t HeaderOffset = ReadSettings(HeaderLine);
    CsvScanner Scanner(T, File);
    std::vector<CsvCell> Cells;
    std::optional<CsvCell> Overflow;
    // At most 8 distinct columns exist; a longer header cannot be valid under that delimiter.
    constexpr std::size_t HeaderCells = 64;

    // The delimiter is the one that splits the header into known names; failing that, the one that
    // names the most columns tells which name is wrong.
    char Delimiter = 0, BestDelimiter = '\t';
    int BestKnown = -1;
    for (char D : {'\t', ',', ';'}) {
      Scanner.Seek(HeaderOffset, HeaderLine);
      Scanner.Next(D, HeaderCells, Cells, Overflow);
      int Known = 0;
      for (const CsvCell& Cell : Cells) Known += ColumnByName(Cell.Text) >= 0;
      if (!Overflow && Known == static_cast<int>(Cells.size())) {
        Delimiter = D;
        break;
      }
      if (Known > BestKnown) {
        BestKnown = Known;
        BestDelimiter = D;
      }
    }
    if (!Delimiter) {
      Scanner.Seek(HeaderOffset, HeaderLine);
      Scanner.Next(BestDelimiter, HeaderCells, Cells, Overflow);
      for (const CsvCell& Cell : Cells) {
        if (ColumnByName(Cell.Text) >= 0) continue;
        const std::string_view Name = TrimControl(Cell.Text);
        Fail(Cell, Name.empty() ? "empty column name" : "unknown column " + QuotedCell(Name));
      }
      Fail(*Overflow, "too many columns");
    }
    std::array<int, ColumnCount> Col;
    Col.fill(-1);
    for (std::size_t I = 0; I < Cells.size(); ++I) {
      const int C = ColumnByName(Cells[I].Text);
      if (Col[C] >= 0) Fail(Cells[I], std::string("duplicate column '") + EnglishNames[C] + "'");
      Col[C] = static_cast<int>(I);
    }
    if (Col[ColResponse] < 0) throw PlateReadError(File, HeaderLine, 0, "no response column");
    // Spreadsheets pad every line to the table's width, settings lines too.
    if (Delimiter != '\t')
      for (auto& Setting : Result.Settings) {
        std::string& Value = Setting.second;
        while (!Value.empty() && (Value.back() == Delimiter || static_cast<unsigned char>(Value.back()) <= 32))
          Value.pop_back();
      }

    const std::size_t Columns = Cells.size();
    PlateCollector Plates(Result.Plates);
    for (Scanner.SkipEmptyLines(); !Scanner.AtEnd(); Scanner.SkipEmptyLines()) {
      const int Line = Scanner.Line();
      Scanner.Next(Delimiter, Columns, Cells, Overflow);
      if (Scanner.LastBlank()) continue;  // blank, or padded by a spreadsheet
      if (Overflow) Fail(*Overflow, "more cells than columns");
      CountWell(Line);
      Plates.Add(ReadRow(Line, Cells, Col));
    }
  }

  PlateWell ReadRow(int Line, const std::vector<CsvCell>& Cells, const std::array<int, ColumnCount>& Col) const {
    const auto Cell = [&](Column C) -> const CsvCell* {
      return Col[C] >= 0 && static_cast<std::size_t>(Col[C]) < Cells.size() ? &Cells[Col[C]] : nullptr;
    };
    // Names keep what was quoted, blanks included; bare cells are trimmed.
    const auto Name = [&](Column C) -> std::string {
      const CsvCell* F = Cell(C);
      if (!F) return {};
      return F->Quoted ? F->Text : std::string(TrimControl(F->Text));
    };
    const auto Present = [&](Column C) { return Cell(C) && !IsBlankCell(*Cell(C)); };
    const auto Number = [&](Column C) { return ParseCell(*Cell(C)); };
    // A missing value is reported at its empty cell, or at the whole line when the row is too short.
    const auto Missing = [&](Column C, WellKind Kind, const char* What) {
      const std::string Message = std::string(WellKindWord(Kind)) + What;
      if (Cell(C)) Fail(*Cell(C), Message);
      throw PlateReadError(File, Line, 0, Message);
    };

    PlateWell W;
    W.Line = Line;
    W.Plate = Name(ColPlate);
    if (W.Plate.empty()) W.Plate = Stem;
    W.Well = Name(ColWell);
    W.Sample = Name(ColSample);
    if (Present(ColKind)) {
      if (!WellKindByName(Cell(ColKind)->Text, W.Kind))
        Fail(*Cell(ColKind), "unknown kind " + QuotedCell(Cell(ColKind)->Text));
    } else {
      W.Kind = Present(ColDose) ? WellKind::Standard : WellKind::Unknown;
    }
    if (Present(ColDose)) {
      W.HasDose = true;
      W.Dose = Number(ColDose);
      W.DoseText = TrimControl(Cell(ColDose)->Text);
    }
    if (Present(ColResponse)) {
      W.HasResponse = true;
      W.Response = Number(ColResponse);
      W.ResponseText = TrimControl(Cell(ColResponse)->Text);
    }
    if (Present(ColDilution)) {
      W.Dilution = Number(ColDilution);
      if (!(W.Dilution > 0))
        Fail(*Cell(ColDilution), "dilution not above 0: " + QuotedCell(Cell(ColDilution)->Text));
    }
    W.Excluded = Present(ColExclude);
    if (Present(ColAssigned)) {
      W.HasAssigned = true;
      W.Assigned = Number(ColAssigned);
      W.AssignedText = TrimControl(Cell(ColAssigned)->Text);
      if (!(W.Assigned > 0))
        Fail(*Cell(ColAssigned), "assigned potency not above 0: " + QuotedCell(Cell(ColAssigned)->Text));
    }
    W.Block = Name(ColBlock);
    W.RowName = Name(ColRow);
    W.ColumnName = Name(ColColumn);
    if (W.Kind != WellKind::Unknown && W.Kind != WellKind::Blank && !W.HasDose)
      Missing(ColDose, W.Kind, " without a dose");
    if (W.Kind != WellKind::Predict && !W.HasResponse) Missing(ColResponse, W.Kind, " without a response");
    return W;
  }

  std::string_view T;
  const std::string& File;
  std::string Stem;
  PlateFile Result;
  std::size_t Wells = 0;
};

}  // namespace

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
  static_assert(static_cast<int>(PlateColumn::Column) == ColColumn);
  const int C = ColumnByName(Name);
  if (C >= 0) Out = static_cast<PlateColumn>(C);
  return C >= 0;
}

const char* PlateColumnName(PlateColumn C) { return EnglishNames[static_cast<std::size_t>(C)]; }

PlateFile ReadPlateText(std::string_view Bytes, const std::string& Name, TextEncoding Encoding) {
  if (Bytes.size() > MaxFileBytes) throw PlateReadError(Name, 0, 0, "file larger than 256 MiB");
  const std::string Text = DecodeText(Bytes, Encoding, Name);
  return Reader(Text, Name).Read();
}

PlateFile ReadPlateFile(const std::string& Path, TextEncoding Encoding) {
  const auto Failure = [&](const char* What) {
    return PlateReadError(Path, 0, 0, std::string(What) + ": " + std::strerror(errno));
  };
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) throw Failure("cannot open");
  struct stat Info {};
  if (::fstat(Fd, &Info) != 0) {
    const PlateReadError Error = Failure("cannot read");
    ::close(Fd);
    throw Error;
  }
  if (S_ISDIR(Info.st_mode)) {
    ::close(Fd);
    throw PlateReadError(Path, 0, 0, "is a folder");
  }
  std::string Bytes;
  char Buffer[1 << 16];
  for (;;) {
    const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) {
      const PlateReadError Error = Failure("cannot read");
      ::close(Fd);
      throw Error;
    }
    if (Got == 0) break;
    Bytes.append(Buffer, static_cast<std::size_t>(Got));
    if (Bytes.size() > MaxFileBytes) {
      ::close(Fd);
      throw PlateReadError(Path, 0, 0, "file larger than 256 MiB");
    }
  }
  ::close(Fd);
  return ReadPlateText(Bytes, Path, Encoding);
}

}  // namespace quorvel
