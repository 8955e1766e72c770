// plate: reading plate files (decoding, the CSV/TSV grammar, the columns and the rows).
#include "plate/plate.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "assay/numtext.h"

namespace quorvel {

namespace {

constexpr std::size_t MaxFileBytes = std::size_t{256} << 20;
// Each well costs some 200 bytes; this keeps a file of tiny rows from taking gigabytes.
constexpr std::size_t MaxWells = 1000000;

std::string ComposeText(const std::string& File, int Line, int Column, const std::string& Message) {
  std::string Out = File;
  if (Line > 0) {
    if (!Out.empty()) Out += ':';
    Out += std::to_string(Line);
    if (Column > 0) {
      Out += ':';
      Out += std::to_string(Column);
    }
  }
  return Out.empty() ? Message : Out + ": " + Message;
}

bool IsLineEnd(char C) { return C == '\n' || C == '\r'; }
bool IsContinuation(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }

struct Position {
  int Line = 1, Column = 1;
};

// Line and character column of byte Offset in the UTF-8 Text (CR LF, LF and CR each end a line).
Position PositionAt(std::string_view Text, std::size_t Offset) {
  Position P;
  std::size_t LineStart = 0;
  for (std::size_t I = 0; I < Offset && I < Text.size(); ++I) {
    if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') continue;
    if (IsLineEnd(Text[I])) {
      ++P.Line;
      LineStart = I + 1;
    }
  }
  for (std::size_t I = LineStart; I < Offset && I < Text.size(); ++I)
    if (!IsContinuation(Text[I])) ++P.Column;
  return P;
}

// Column of byte Offset within its line, scanning back only to the line start.
int ColumnAt(std::string_view Text, std::size_t Offset) {
  std::size_t Start = Offset;
  while (Start > 0 && !IsLineEnd(Text[Start - 1])) --Start;
  int Column = 1;
  for (std::size_t I = Start; I < Offset; ++I)
    if (!IsContinuation(Text[I])) ++Column;
  return Column;
}

// A cell's text for a message: at most 40 characters, control characters shown as '?'.
std::string Quoted(std::string_view Text) {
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

std::string LowerAscii(std::string_view Text) {
  std::string Out(Text);
  for (char& C : Out)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Out;
}

// Offset of the first byte that is not part of valid UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF), or npos.
std::size_t InvalidUtf8At(std::string_view T) {
  const auto Byte = [&](std::size_t I) { return I < T.size() ? static_cast<unsigned char>(T[I]) : 0u; };
  std::size_t I = 0;
  while (I < T.size()) {
    const unsigned B = Byte(I);
    if (B < 0x80) {
      ++I;
      continue;
    }
    unsigned Lo = 0x80, Hi = 0xBF;
    int Length;
    if (B >= 0xC2 && B <= 0xDF) {
      Length = 2;
    } else if (B >= 0xE0 && B <= 0xEF) {
      Length = 3;
      if (B == 0xE0) Lo = 0xA0;
      if (B == 0xED) Hi = 0x9F;
    } else if (B >= 0xF0 && B <= 0xF4) {
      Length = 4;
      if (B == 0xF0) Lo = 0x90;
      if (B == 0xF4) Hi = 0x8F;
    } else {
      return I;
    }
    const unsigned Second = Byte(I + 1);
    if (Second < Lo || Second > Hi) return I;
    for (int K = 2; K < Length; ++K)
      if (Byte(I + K) < 0x80 || Byte(I + K) > 0xBF) return I;
    I += Length;
  }
  return std::string_view::npos;
}

bool StartsWithBom(std::string_view T) { return T.substr(0, 3) == "\xEF\xBB\xBF"; }

[[noreturn]] void ThrowAt(const std::string& File, std::string_view Text, std::size_t Offset,
                          const std::string& Message) {
  const Position P = PositionAt(Text, Offset);
  throw PlateReadError(File, P.Line, P.Column, Message);
}

std::string FromGb18030(std::string_view Bytes, const std::string& File, const char* Message) {
  iconv_t Cd = iconv_open("UTF-8", "GB18030");
  if (Cd == reinterpret_cast<iconv_t>(-1))
    throw PlateReadError(File, 0, 0, std::string("cannot decode GB18030: ") + std::strerror(errno));
  std::string Out(Bytes.size() + Bytes.size() / 2 + 16, '\0');
  // iconv does not write through its input pointer; the cast only meets its C signature.
  char* In = const_cast<char*>(Bytes.data());
  std::size_t InLeft = Bytes.size();
  std::size_t Used = 0;
  while (InLeft > 0) {
    char* OutPtr = Out.data() + Used;
    std::size_t OutLeft = Out.size() - Used;
    const std::size_t Result = iconv(Cd, &In, &InLeft, &OutPtr, &OutLeft);
    const int Error = errno;
    Used = static_cast<std::size_t>(OutPtr - Out.data());
    if (Result != static_cast<std::size_t>(-1)) break;
    if (Error == E2BIG) {
      Out.resize(Out.size() * 2);
      continue;
    }
    iconv_close(Cd);
    Out.resize(Used);
    ThrowAt(File, Out, Used, Message);
  }
  iconv_close(Cd);
  Out.resize(Used);
  if (StartsWithBom(Out)) Out.erase(0, 3);
  return Out;
}

// The physical line starting at P (without its line end) and the offset of the next line.
std::string_view LineAt(std::string_view T, std::size_t P, std::size_t& Next) {
  std::size_t E = P;
  while (E < T.size() && !IsLineEnd(T[E])) ++E;
  Next = E;
  if (Next < T.size()) Next += (T[Next] == '\r' && Next + 1 < T.size() && T[Next + 1] == '\n') ? 2 : 1;
  return T.substr(P, E - P);
}

struct Field {
  std::string Text;
  bool Quoted = false;
  std::size_t Offset = 0;  // of the field's first byte
  int Line = 1;            // the physical line it starts on
};

// RFC 4180 records: fields separated by the delimiter, a field whose first non-blank character is a quote
// runs to the matching quote (doubled quotes inside stand for one; delimiters and line ends are text);
// text after the closing quote is kept as it stands, as spreadsheets do.
class RecordScanner {
 public:
  RecordScanner(std::string_view Text, const std::string& File) : T(Text), File(File) {}

  void Seek(std::size_t Offset, int Line) {
    P = Offset;
    LineNo = Line;
  }
  bool AtEnd() const { return P >= T.size(); }
  // Empty lines hold no record; passing them here keeps a file of mostly line ends fast.
  void SkipEmptyLines() {
    while (P < T.size() && IsLineEnd(T[P])) {
      P += (T[P] == '\r' && P + 1 < T.size() && T[P + 1] == '\n') ? 2 : 1;
      ++LineNo;
    }
  }
  // Whether every field of the last record, extra ones included, was empty or blank.
  bool LastBlank() const { return Blank; }
  int Line() const { return LineNo; }

  // Reads the record at the current position (a line start), at most MaxFields fields; when there are
  // more, Overflow is set to where the first extra one starts and the rest of the record is skipped.
  void Next(char Delimiter, std::size_t MaxFields, std::vector<Field>& Out, std::optional<Field>& Overflow) {
    Out.clear();
    Overflow.reset();
    Blank = true;
    for (;;) {
      Field F = ReadField(Delimiter);
      Blank = Blank && TrimControl(F.Text).empty();
      if (Out.size() < MaxFields) {
        Out.push_back(std::move(F));
      } else if (!Overflow) {
        F.Text.clear();
        Overflow = std::move(F);
      }
      if (P < T.size() && T[P] == Delimiter) {
        ++P;
        continue;
      }
      if (P < T.size()) {
        P += (T[P] == '\r' && P + 1 < T.size() && T[P + 1] == '\n') ? 2 : 1;
        ++LineNo;
      }
      return;
    }
  }

 private:
  Field ReadField(char Delimiter) {
    Field F;
    F.Offset = P;
    F.Line = LineNo;
    std::size_t Q = P;
    while (Q < T.size() && (T[Q] == ' ' || (T[Q] == '\t' && Delimiter != '\t'))) ++Q;
    if (Q < T.size() && T[Q] == '"') {
      F.Quoted = true;
      ReadQuoted(Q + 1, F);
    }
    const std::size_t Start = P;
    while (P < T.size() && T[P] != Delimiter && !IsLineEnd(T[P])) ++P;
    F.Text.append(T.substr(Start, P - Start));
    return F;
  }
  // From just after the opening quote to just past the closing one.
  void ReadQuoted(std::size_t I, Field& F) {
    for (;;) {
      const std::size_t Quote = T.find('"', I);
      if (Quote == std::string_view::npos) throw PlateReadError(File, F.Line, ColumnAt(T, F.Offset), "unterminated quote");
      for (std::size_t K = I; K < Quote; ++K)
        if (IsLineEnd(T[K]) && !(T[K] == '\r' && K + 1 < Quote && T[K + 1] == '\n')) ++LineNo;
      F.Text.append(T.substr(I, Quote - I));
      if (Quote + 1 < T.size() && T[Quote + 1] == '"') {
        F.Text += '"';
        I = Quote + 2;
      } else {
        P = Quote + 1;
        return;
      }
    }
  }

  std::string_view T;
  const std::string& File;
  std::size_t P = 0;
  int LineNo = 1;
  bool Blank = true;
};

enum Column { ColPlate, ColWell, ColKind, ColSample, ColDose, ColResponse, ColDilution, ColExclude, ColumnCount };
constexpr std::array<const char*, ColumnCount> EnglishNames = {"plate", "well",     "kind",     "sample",
                                                               "dose",  "response", "dilution", "exclude"};

int ColumnByName(std::string_view Cell) {
  const std::string Name = LowerAscii(TrimControl(Cell));
  for (int C = 0; C < ColumnCount; ++C)
    if (Name == EnglishNames[C]) return C;
  static const std::pair<const char*, int> Chinese[] = {
      {"板号", ColPlate}, {"孔位", ColWell},     {"类型", ColKind},         {"样品名", ColSample}, {"剂量", ColDose},
      {"浓度", ColDose},  {"反应值", ColResponse}, {"稀释倍数", ColDilution}, {"排除", ColExclude}};
  for (const auto& [Text, C] : Chinese)
    if (Name == Text) return C;
  return -1;
}

bool KindByName(std::string_view Cell, WellKind& Kind) {
  static const std::pair<const char*, WellKind> Names[] = {
      {"std", WellKind::Standard}, {"standard", WellKind::Standard}, {"标准", WellKind::Standard},
      {"unk", WellKind::Unknown},  {"unknown", WellKind::Unknown},   {"样品", WellKind::Unknown},
      {"blank", WellKind::Blank},  {"空白", WellKind::Blank},        {"predict", WellKind::Predict},
      {"预测", WellKind::Predict}};
  const std::string Name = LowerAscii(TrimControl(Cell));
  for (const auto& [Text, K] : Names)
    if (Name == Text) {
      Kind = K;
      return true;
    }
  return false;
}

const char* KindName(WellKind Kind) {
  switch (Kind) {
    case WellKind::Standard: return "standard";
    case WellKind::Unknown: return "unknown";
    case WellKind::Blank: return "blank";
    case WellKind::Predict: return "predict";
  }
  return "well";
}

bool IsBlankCell(const Field& F) { return TrimControl(F.Text).empty(); }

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
  [[noreturn]] void Fail(int Line, std::size_t Offset, const std::string& Message) const {
    throw PlateReadError(File, Line, ColumnAt(T, Offset), Message);
  }
  [[noreturn]] void Fail(const Field& F, const std::string& Message) const { Fail(F.Line, F.Offset, Message); }

  void CountWell(int Line) {
    if (++Wells > MaxWells) throw PlateReadError(File, Line, 0, "more than 1000000 wells");
  }

  double ParseCell(const Field& F) const { return ParseCell(F.Line, F.Offset, F.Text); }
  double ParseCell(int Line, std::size_t Offset, std::string_view Text) const {
    double Value = 0;
    if (!ParseNumber(Text, Value, ".")) Fail(Line, Offset, "not a number: " + Quoted(TrimControl(Text)));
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
      if (Extra != std::string_view::npos) Fail(Line, YOffset + Extra + 1, "more cells than columns");
      const bool HasX = !TrimControl(X).empty(), HasY = !TrimControl(Y).empty();
      if (!HasX && !HasY) continue;
      if (!HasX) Fail(Line, P, "standard without a dose");
      if (!HasY) Fail(Line, YOffset, "standard without a response");
      PlateWell W;
      W.Line = Line;
      W.Plate = Stem;
      W.Kind = WellKind::Standard;
      W.HasDose = W.HasResponse = true;
      W.Dose = ParseCell(Line, P, X);
      W.Response = ParseCell(Line, YOffset, Y);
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
    RecordScanner Scanner(T, File);
    std::vector<Field> Fields;
    std::optional<Field> Overflow;
    // At most 8 distinct columns exist; a longer header cannot be valid under that delimiter.
    constexpr std::size_t HeaderFields = 64;

    // The delimiter is the one that splits the header into known names; failing that, the one that
    // names the most columns tells which name is wrong.
    char Delimiter = 0, BestDelimiter = '\t';
    int BestKnown = -1;
    for (char D : {'\t', ',', ';'}) {
      Scanner.Seek(HeaderOffset, HeaderLine);
      Scanner.Next(D, HeaderFields, Fields, Overflow);
      int Known = 0;
      for (const Field& F : Fields) Known += ColumnByName(F.Text) >= 0;
      if (!Overflow && Known == static_cast<int>(Fields.size())) {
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
      Scanner.Next(BestDelimiter, HeaderFields, Fields, Overflow);
      for (const Field& F : Fields) {
        if (ColumnByName(F.Text) >= 0) continue;
        const std::string_view Name = TrimControl(F.Text);
        Fail(F, Name.empty() ? "empty column name" : "unknown column " + Quoted(Name));
      }
      Fail(*Overflow, "too many columns");
    }
    std::array<int, ColumnCount> Col;
    Col.fill(-1);
    for (std::size_t I = 0; I < Fields.size(); ++I) {
      const int C = ColumnByName(Fields[I].Text);
      if (Col[C] >= 0) Fail(Fields[I], std::string("duplicate column '") + EnglishNames[C] + "'");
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

    const std::size_t Columns = Fields.size();
    PlateCollector Plates(Result.Plates);
    for (Scanner.SkipEmptyLines(); !Scanner.AtEnd(); Scanner.SkipEmptyLines()) {
      const int Line = Scanner.Line();
      Scanner.Next(Delimiter, Columns, Fields, Overflow);
      if (Scanner.LastBlank()) continue;  // blank, or padded by a spreadsheet
      if (Overflow) Fail(*Overflow, "more cells than columns");
      CountWell(Line);
      Plates.Add(ReadRow(Line, Fields, Col));
    }
  }

  PlateWell ReadRow(int Line, const std::vector<Field>& Fields, const std::array<int, ColumnCount>& Col) const {
    const auto Cell = [&](Column C) -> const Field* {
      return Col[C] >= 0 && static_cast<std::size_t>(Col[C]) < Fields.size() ? &Fields[Col[C]] : nullptr;
    };
    // Names keep what was quoted, blanks included; bare cells are trimmed.
    const auto Name = [&](Column C) -> std::string {
      const Field* F = Cell(C);
      if (!F) return {};
      return F->Quoted ? F->Text : std::string(TrimControl(F->Text));
    };
    const auto Present = [&](Column C) { return Cell(C) && !IsBlankCell(*Cell(C)); };
    const auto Number = [&](Column C) { return ParseCell(*Cell(C)); };
    // A missing value is reported at its empty cell, or at the whole line when the row is too short.
    const auto Missing = [&](Column C, WellKind Kind, const char* What) {
      const std::string Message = std::string(KindName(Kind)) + What;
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
      if (!KindByName(Cell(ColKind)->Text, W.Kind))
        Fail(*Cell(ColKind), "unknown kind " + Quoted(TrimControl(Cell(ColKind)->Text)));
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
        Fail(*Cell(ColDilution), "dilution not above 0: " + Quoted(TrimControl(Cell(ColDilution)->Text)));
    }
    W.Excluded = Present(ColExclude);
    if ((W.Kind == WellKind::Standard || W.Kind == WellKind::Predict) && !W.HasDose)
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

PlateReadError::PlateReadError(std::string InFile, int InLine, int InColumn, std::string InMessage)
    : std::runtime_error(ComposeText(InFile, InLine, InColumn, InMessage)),
      File(std::move(InFile)),
      Line(InLine),
      Column(InColumn),
      Message(std::move(InMessage)) {}

std::string PlateReadError::Text() const { return what(); }

bool WellKindByName(std::string_view Name, WellKind& Kind) { return KindByName(Name, Kind); }
const char* WellKindName(WellKind Kind) { return KindName(Kind); }
bool PlateColumnByName(std::string_view Name, PlateColumn& Out) {
  static_assert(static_cast<int>(PlateColumn::Exclude) == ColExclude);
  const int C = ColumnByName(Name);
  if (C >= 0) Out = static_cast<PlateColumn>(C);
  return C >= 0;
}
const char* PlateColumnName(PlateColumn C) { return EnglishNames[static_cast<std::size_t>(C)]; }
std::string QuotedCell(std::string_view Text) { return Quoted(TrimControl(Text)); }

std::string DecodeText(std::string_view Bytes, TextEncoding Encoding, const std::string& File) {
  if (Encoding == TextEncoding::Gb18030) return FromGb18030(Bytes, File, "invalid GB18030");
  const bool Bom = StartsWithBom(Bytes);
  const std::string_view Text = Bom ? Bytes.substr(3) : Bytes;
  const std::size_t Bad = InvalidUtf8At(Text);
  if (Bad == std::string_view::npos) return std::string(Text);
  // A BOM says UTF-8 for certain: a bad byte then is a fault, not another encoding.
  if (Encoding == TextEncoding::Utf8 || Bom) ThrowAt(File, Text, Bad, "invalid UTF-8");
  try {
    return FromGb18030(Bytes, File, "invalid GB18030");
  } catch (const PlateReadError&) {
    ThrowAt(File, Text, Bad, "invalid UTF-8 (not GB18030 either)");
  }
}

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
