#include "tool/jsonwriter.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quorvel {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Indentation up to 32 levels, copied whole (a copy of fixed size is no call).
constexpr std::array<char, 64> Blanks64 = [] {
  std::array<char, 64> A{};
  A.fill(' ');
  return A;
}();

// The length of the valid UTF-8 sequence at Text[I], or 0 (Unicode's table of well-formed byte sequences);
// Bad is the position of the first byte that does not fit.
std::size_t Utf8Sequence(std::string_view Text, std::size_t I, std::size_t& Bad) {
  const auto Byte = [&](std::size_t K) { return static_cast<unsigned char>(Text[K]); };
  const unsigned char Lead = Byte(I);
  std::size_t Length = 0;
  // Limits for the second byte alone; later bytes are held to 0x80..0xBF.
  unsigned char Low = 0x80, High = 0xBF;
  // Continuation bytes, C0, C1 and F5..FF match no branch and leave Length 0: none of them can
  // begin a well-formed sequence.
  if (Lead >= 0xC2 && Lead <= 0xDF) Length = 2;
  else if (Lead >= 0xE0 && Lead <= 0xEF) Length = 3;
  else if (Lead >= 0xF0 && Lead <= 0xF4) Length = 4;
  if (Length == 0) {
    Bad = I;
    return 0;
  }
  // The narrowed ranges shut out overlong forms (after E0 and F0), UTF-16 surrogates (after ED)
  // and code points above U+10FFFF (after F4).
  if (Lead == 0xE0) Low = 0xA0;
  if (Lead == 0xED) High = 0x9F;
  if (Lead == 0xF0) Low = 0x90;
  if (Lead == 0xF4) High = 0x8F;
  for (std::size_t K = 1; K < Length; ++K) {
    if (I + K >= Text.size()) {
      // A sequence cut off by the end of the text claims the whole tail, so E2 82 at the end gives
      // one replacement, not two.
      Bad = Text.size();
      return 0;
    }
    const unsigned char C = Byte(I + K);
    if (C < (K == 1 ? Low : 0x80) || C > (K == 1 ? High : 0xBF)) {
      Bad = I + K;
      return 0;
    }
  }
  return Length;
}

}  // namespace

// Whether the eight bytes at P are all printable ASCII other than a quote and a backslash (tested at once).
bool PlainEight(const char* P) {
  constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
  std::uint64_t X;
  std::memcpy(&X, P, sizeof X);
  const auto HasZero = [](std::uint64_t V) { return (V - Ones) & ~V & Highs; };
  const std::uint64_t Control = (X - 0x20 * Ones) & ~X & Highs;  // a byte below 0x20
  return ((X & Highs) | Control | HasZero(X ^ ('"' * Ones)) | HasZero(X ^ ('\\' * Ones))) == 0;
}

// The escaped contents of Value into T (at most six bytes for each of Value's); returns the end.
char* JsonEscapedText(char* T, std::string_view Value) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::size_t Plain = 0;  // start of the bytes not yet copied
  const auto CopyPlain = [&](std::size_t Up) {
    std::memcpy(T, Value.data() + Plain, Up - Plain);
    T += Up - Plain;
  };
  for (std::size_t I = 0; I < Value.size();) {
    if (I + 8 <= Value.size() && PlainEight(Value.data() + I)) {
      I += 8;
      continue;
    }
    const auto C = static_cast<unsigned char>(Value[I]);
    if (C >= 0x20 && C < 0x80 && C != '"' && C != '\\') {
      ++I;
      continue;
    }
    if (C >= 0x80) {
      std::size_t Bad = 0;
      if (const std::size_t Length = Utf8Sequence(Value, I, Bad)) {
        I += Length;
        continue;
      }
      CopyPlain(I);
      std::memcpy(T, Replacement.data(), Replacement.size());
      T += Replacement.size();
      // As nlohmann's replacement does: a byte that broke a sequence may begin the next one.
      I = Bad == I ? I + 1 : Bad;
      Plain = I;
      continue;
    }
    CopyPlain(I);
    *T++ = '\\';
    switch (C) {
      case '"': *T++ = '"'; break;
      case '\\': *T++ = '\\'; break;
      case '\b': *T++ = 'b'; break;
      case '\f': *T++ = 'f'; break;
      case '\n': *T++ = 'n'; break;
      case '\r': *T++ = 'r'; break;
      case '\t': *T++ = 't'; break;
      default:
        *T++ = 'u';
        *T++ = '0';
        *T++ = '0';
        *T++ = Hex[C >> 4];
        *T++ = Hex[C & 15];
    }
    Plain = ++I;
  }
  CopyPlain(Value.size());
  return T;
}

void AppendJsonEscaped(std::string& Out, std::string_view Value) {
  // In pieces of a bounded buffer: a piece ends before a UTF-8 sequence, never inside one.
  constexpr std::size_t Piece = 4096;
  char Text[6 * Piece];
  while (!Value.empty()) {
    std::size_t Take = std::min(Piece, Value.size());
    if (Take < Value.size()) {
      std::size_t Back = Take;
      while (Back > 0 && Take - Back < 4 && (static_cast<unsigned char>(Value[Back]) & 0xC0) == 0x80) --Back;
      if (Back > 0) Take = Back;
    }
    Out.append(Text, JsonEscapedText(Text, Value.substr(0, Take)));
    Value.remove_prefix(Take);
  }
}

// The text of AppendJsonNumber into T (at most 32 bytes); returns its end.
char* JsonNumberText(char* T, double Value) {
  const auto Copy = [&T](const char* From, int Count) {
    std::memcpy(T, From, static_cast<std::size_t>(Count));
    T += Count;
  };
  const auto Fill = [&T](char C, int Count) {
    std::memset(T, C, static_cast<std::size_t>(Count));
    T += Count;
  };
  if (!std::isfinite(Value)) {
    Copy("null", 4);
    return T;
  }
  if (Value == 0) {
    if (std::signbit(Value)) *T++ = '-';
    Copy("0.0", 3);
    return T;
  }
  if (Value < 0) *T++ = '-';
  const double A = std::fabs(Value);
  // A whole number below 1E15 is its own shortest digits, written plainly with ".0".
  if (A < 1E15 && A == std::floor(A)) {
    T = std::to_chars(T, T + 16, static_cast<std::int64_t>(A)).ptr;
    Copy(".0", 2);
    return T;
  }
  // The shortest digits as "d.ddde+XX" (no point for one digit), then laid out again from the first digit,
  // the fraction's digits and the decimal exponent of the first.
  char Scientific[32];
  const char* End = std::to_chars(Scientific, Scientific + sizeof Scientific, A, std::chars_format::scientific).ptr;
  const char* E = End[-4] == 'e' ? End - 4 : End - 5;  // two or three exponent digits
  const char* Fraction = Scientific + 2;
  const int K = E == Scientific + 1 ? 1 : static_cast<int>(E - Fraction) + 1;  // all digits
  int Exponent = 0;
  for (const char* I = E + 2; I < End; ++I) Exponent = 10 * Exponent + (*I - '0');
  if (E[1] == '-') Exponent = -Exponent;
  // nlohmann's rule: n is where the point goes; plain notation for -4 < n <= 15, else d.ddde+XX.
  const int N = Exponent + 1;
  if (K <= N && N <= 15) {
    *T++ = Scientific[0];
    Copy(Fraction, K - 1);
    Fill('0', N - K);
    Copy(".0", 2);
  } else if (0 < N && N <= 15) {
    *T++ = Scientific[0];
    Copy(Fraction, N - 1);
    *T++ = '.';
    Copy(Fraction + N - 1, K - N);
  } else if (-4 < N && N <= 0) {
    Copy("0.", 2);
    Fill('0', -N);
    *T++ = Scientific[0];
    Copy(Fraction, K - 1);
  } else {
    *T++ = Scientific[0];
    if (K > 1) {
      *T++ = '.';
      Copy(Fraction, K - 1);
    }
    const int Shown = N - 1;
    Copy(Shown < 0 ? "e-" : "e+", 2);
    const int Magnitude = std::abs(Shown);
    if (Magnitude >= 100) *T++ = static_cast<char>('0' + Magnitude / 100);
    *T++ = static_cast<char>('0' + Magnitude / 10 % 10);
    *T++ = static_cast<char>('0' + Magnitude % 10);
  }
  return T;
}

void AppendJsonNumber(std::string& Out, double Value) {
  char Text[48];
  Out.append(Text, JsonNumberText(Text, Value));
}

void JsonWriter::Flush() {
  Out.append(Buffer, Used);
  Used = 0;
}

void JsonWriter::Put(std::string_view Text) {
  if (Text.size() > Capacity) {
    Flush();
    Out.append(Text);
    return;
  }
  char* At = Room(Text.size());
  std::memcpy(At, Text.data(), Text.size());
  Used += Text.size();
}

void JsonWriter::BeforeValue() {
  if (AfterKey) {
    AfterKey = false;
    return;
  }
  if (Empty.empty()) return;
  const std::size_t Blanks = static_cast<std::size_t>(2 * Depth);
  if (Blanks + 2 > Capacity) {  // deeper than any text the tool writes
    Put(Empty.back() ? "\n" : ",\n");
    Flush();
    Out.append(Blanks, ' ');
  } else {
    char* At = Room(Blanks <= Blanks64.size() ? Blanks64.size() + 2 : Blanks + 2);
    if (!Empty.back()) *At++ = ',';
    *At++ = '\n';
    if (Blanks <= Blanks64.size()) std::memcpy(At, Blanks64.data(), Blanks64.size());
    else std::memset(At, ' ', Blanks);
    Used = static_cast<std::size_t>(At + Blanks - Buffer);
  }
  Empty.back() = 0;
}

void JsonWriter::Open(char Bracket) {
  BeforeValue();
  *Room(1) = Bracket;
  ++Used;
  Empty.push_back(1);
  ++Depth;
}

void JsonWriter::Close(char Bracket) {
  --Depth;
  if (!Empty.back()) {
    const std::size_t Blanks = static_cast<std::size_t>(2 * Depth);
    if (Blanks + 1 > Capacity) {
      Put("\n");
      Flush();
      Out.append(Blanks, ' ');
    } else {
      char* At = Room(Blanks <= Blanks64.size() ? Blanks64.size() + 1 : Blanks + 1);
      *At++ = '\n';
      if (Blanks <= Blanks64.size()) std::memcpy(At, Blanks64.data(), Blanks64.size());
      else std::memset(At, ' ', Blanks);
      Used += Blanks + 1;
    }
  }
  Empty.pop_back();
  *Room(1) = Bracket;
  ++Used;
  if (Empty.empty()) Flush();
}

JsonWriter& JsonWriter::BeginObject() {
  Open('{');
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Open('[');
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view Name) {
  BeforeValue();
  if (Name.size() + 4 > Capacity) {
    Put("\"");
    Put(Name);
    Put("\": ");
  } else {
    char* At = Room(Name.size() + 4);
    *At++ = '"';
    std::memcpy(At, Name.data(), Name.size());
    At += Name.size();
    *At++ = '"';
    *At++ = ':';
    *At++ = ' ';
    Used = static_cast<std::size_t>(At - Buffer);
  }
  AfterKey = true;
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  Put("null");
  return *this;
}

JsonWriter& JsonWriter::Bool(bool Value) {
  BeforeValue();
  Put(Value ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t Value) {
  BeforeValue();
  char* At = Room(24);
  Used = static_cast<std::size_t>(std::to_chars(At, At + 24, Value).ptr - Buffer);
  return *this;
}

std::uint64_t JsonWriter::NextWriter() {
  thread_local std::uint64_t Writers = 0;
  return ++Writers;
}

JsonWriter::KnownNumber& JsonWriter::KnownEntry(std::uint64_t Bits) {
  thread_local std::vector<KnownNumber> Known(KnownNumbers);
  // Fibonacci hashing of the bits: one entry per slot, a newer number replaces an older one.
  return Known[static_cast<std::size_t>((Bits * 0x9E3779B97F4A7C15u) >> 53)];
}

JsonWriter& JsonWriter::Number(double Value) {
  BeforeValue();
  char* At = Room(48);
  const auto Bits = std::bit_cast<std::uint64_t>(Value);
  if (!std::isfinite(Value)) {
    Used = static_cast<std::size_t>(JsonNumberText(At, Value) - Buffer);
    return *this;
  }
  KnownNumber& Entry = KnownEntry(Bits);
  if (Entry.Bits != Bits || Entry.Writer != Id) {
    const char* End = JsonNumberText(Entry.Text, Value);
    Entry.Length = static_cast<unsigned char>(End - Entry.Text);
    Entry.Bits = Bits;
    Entry.Writer = Id;
  }
  std::memcpy(At, Entry.Text, sizeof Entry.Text);  // all of it: a copy of fixed size
  Used += Entry.Length;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view Value) {
  BeforeValue();
  // Escaping writes at most six bytes for one (\u00XX); a longer text goes straight to Out.
  if (6 * Value.size() + 2 <= Capacity) {
    char* At = Room(6 * Value.size() + 2);
    *At++ = '"';
    At = JsonEscapedText(At, Value);
    *At++ = '"';
    Used = static_cast<std::size_t>(At - Buffer);
  } else {
    Put("\"");
    Flush();
    AppendJsonEscaped(Out, Value);
    Put("\"");
  }
  return *this;
}

JsonWriter& JsonWriter::TextOrNull(std::string_view Value) { return Value.empty() ? Null() : String(Value); }

}  // namespace quorvel
