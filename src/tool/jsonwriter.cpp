/*
 * Turns values into JSON text appended to the caller's string. Each value a writer emits first
 * passes through BeforeValue, which puts down the separator and indentation its place calls for.
 * That choice rests on two pieces of shared state: a stack with one flag per open container, and a
 * mark that Key leaves so that the value after it stays on the same line. The caller keeps the
 * order of calls: a key before each member's value in an object, and one matching end for each
 * begin.
 */
#include "tool/jsonwriter.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quorvel {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

void Indent(std::string& Out, int Depth) { Out.append(static_cast<std::size_t>(2 * Depth), ' '); }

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

void AppendJsonEscaped(std::string& Out, std::string_view Value) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::size_t Plain = 0;  // start of the bytes not yet copied
  for (std::size_t I = 0; I < Value.size();) {
    const auto C = static_cast<unsigned char>(Value[I]);
    if (C >= 0x20 && C < 0x80 && C != '"' && C != '\\') {
      ++I;
      continue;
    }
    if (C >= 0x80) {
      std::size_t Bad = 0;
      // A valid sequence just stays in the pending run and is copied unchanged with it later.
      if (const std::size_t Length = Utf8Sequence(Value, I, Bad)) {
        I += Length;
        continue;
      }
      Out.append(Value.substr(Plain, I - Plain));
      Out.append(Replacement);
      // As nlohmann's replacement does: a byte that broke a sequence may begin the next one.
      I = Bad == I ? I + 1 : Bad;
      Plain = I;
      continue;
    }
    Out.append(Value.substr(Plain, I - Plain));
    switch (C) {
      case '"': Out += "\\\""; break;
      case '\\': Out += "\\\\"; break;
      case '\b': Out += "\\b"; break;
      case '\f': Out += "\\f"; break;
      case '\n': Out += "\\n"; break;
      case '\r': Out += "\\r"; break;
      case '\t': Out += "\\t"; break;
      default:
        Out += "\\u00";
        Out += Hex[C >> 4];
        Out += Hex[C & 15];
    }
    Plain = ++I;
  }
  Out.append(Value.substr(Plain));
}

void AppendJsonNumber(std::string& Out, double Value) {
  if (!std::isfinite(Value)) {
    Out += "null";
    return;
  }
  // Negative zero also compares equal to 0, so its sign has to come from signbit.
  if (Value == 0) {
    Out += std::signbit(Value) ? "-0.0" : "0.0";
    return;
  }
  // The shortest digits as "-d.ddde+XX", then laid out again: the digits without the point, and the decimal
  // exponent of the first.
  char Scientific[32];
  // The shortest form has at most 17 digits; with sign, point and a three-digit exponent that is
  // 24 characters, so the buffer cannot run out.
  const char* End = std::to_chars(Scientific, Scientific + sizeof Scientific, Value, std::chars_format::scientific).ptr;
  char Text[48];
  char* T = Text;
  const char* I = Scientific;
  if (*I == '-') *T++ = *I++;
  char Digits[20];
  int K = 0;
  for (; *I != 'e'; ++I)
    if (*I != '.') Digits[K++] = *I;
  const bool Negative = I[1] == '-';
  int Exponent = 0;
  for (I += 2; I < End; ++I) Exponent = 10 * Exponent + (*I - '0');
  if (Negative) Exponent = -Exponent;
  const auto Copy = [&T](const char* From, int Count) {
    for (int C = 0; C < Count; ++C) *T++ = From[C];
  };
  const auto Fill = [&T](char C, int Count) {
    for (int N = 0; N < Count; ++N) *T++ = C;
  };
  // nlohmann's rule: n is where the point goes; plain notation for -4 < n <= 15, else d.ddde+XX.
  const int N = Exponent + 1;
  // Whole numbers: 1500 has digits 15 and N = 4, giving 15, two zeros and ".0". 1E15 has N = 16
  // and goes to the exponent form.
  if (K <= N && N <= 15) {
    Copy(Digits, K);
    Fill('0', N - K);
    Copy(".0", 2);
  } else if (0 < N && N <= 15) {
    // Here K > N, so at least one digit follows the point: 12.5 has digits 125 and N = 2.
    Copy(Digits, N);
    *T++ = '.';
    Copy(Digits + N, K - N);
  } else if (-4 < N && N <= 0) {
    // 0.00012 has digits 12 and N = -3, hence three zeros after the point; 0.00001 has N = -4 and
    // becomes 1e-05.
    Copy("0.", 2);
    Fill('0', -N);
    Copy(Digits, K);
  } else {
    *T++ = Digits[0];
    if (K > 1) {
      *T++ = '.';
      Copy(Digits + 1, K - 1);
    }
    const int Shown = N - 1;
    Copy(Shown < 0 ? "e-" : "e+", 2);
    const int Magnitude = std::abs(Shown);
    // The exponent has at least two digits, with a third only from 100 up.
    if (Magnitude >= 100) *T++ = static_cast<char>('0' + Magnitude / 100);
    *T++ = static_cast<char>('0' + Magnitude / 10 % 10);
    *T++ = static_cast<char>('0' + Magnitude % 10);
  }
  Out.append(Text, static_cast<std::size_t>(T - Text));
}

void JsonWriter::BeforeValue() {
  if (AfterKey) {
    AfterKey = false;
    return;
  }
  // A value outside any container gets neither line break nor indentation.
  if (Empty.empty()) return;
  // The flag tells a container's first entry, which needs no comma, from later ones; clearing it
  // also makes Close put the bracket on a line of its own.
  Out += Empty.back() ? "\n" : ",\n";
  Empty.back() = false;
  Indent(Out, Depth);
}

void JsonWriter::Open(char Bracket) {
  // Must come before the push: the separator belongs to the enclosing container, not to the new
  // one.
  BeforeValue();
  Out += Bracket;
  Empty.push_back(true);
  ++Depth;
}

void JsonWriter::Close(char Bracket) {
  // Lowered before indenting, so that the bracket lines up with the line that opened the
  // container. One must be open here, since back() and pop_back() need a non-empty stack.
  --Depth;
  if (!Empty.back()) {
    Out += '\n';
    Indent(Out, Depth);
  }
  Empty.pop_back();
  Out += Bracket;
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
  // The comma and indentation go ahead of the name; the mark set below then keeps the value's own
  // BeforeValue from writing them again.
  BeforeValue();
  Out += '"';
  Out.append(Name);
  Out += "\": ";
  AfterKey = true;
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  Out += "null";
  return *this;
}

JsonWriter& JsonWriter::Bool(bool Value) {
  BeforeValue();
  Out += Value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t Value) {
  BeforeValue();
  char Buffer[24];
  const auto Written = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Out.append(Buffer, Written.ptr);
  return *this;
}

JsonWriter& JsonWriter::Number(double Value) {
  BeforeValue();
  AppendJsonNumber(Out, Value);
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view Value) {
  BeforeValue();
  Out += '"';
  AppendJsonEscaped(Out, Value);
  Out += '"';
  return *this;
}

JsonWriter& JsonWriter::TextOrNull(std::string_view Value) { return Value.empty() ? Null() : String(Value); }

}  // namespace quorvel
