#include "assay/numtext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace quorvel {

namespace {

std::string& SeparatorStorage() {
  static std::string Separator = ".";
  return Separator;
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Unsigned big integer of 32-bit limbs, least significant first; just enough for exact decimal expansions.
class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint64_t V) {
    for (; V != 0; V >>= 32) Limbs.push_back(static_cast<std::uint32_t>(V));
  }

  void MultiplyBy(std::uint32_t Factor) {
    std::uint64_t Carry = 0;
    for (std::uint32_t& L : Limbs) {
      const std::uint64_t P = std::uint64_t{L} * Factor + Carry;
      L = static_cast<std::uint32_t>(P);
      Carry = P >> 32;
    }
    if (Carry != 0) Limbs.push_back(static_cast<std::uint32_t>(Carry));
  }

  void ShiftLeft(int Bits) {
    if (Limbs.empty()) return;
    Limbs.insert(Limbs.begin(), static_cast<std::size_t>(Bits / 32), 0);
    const int Rest = Bits % 32;
    if (Rest == 0) return;
    std::uint32_t Carry = 0;
    for (std::uint32_t& L : Limbs) {
      const std::uint32_t Out = L >> (32 - Rest);
      L = (L << Rest) | Carry;
      Carry = Out;
    }
    if (Carry != 0) Limbs.push_back(Carry);
  }

  // Decimal digits without leading zeros; "" for zero.
  std::string ToDecimal() const {
    std::vector<std::uint32_t> Work = Limbs;
    std::vector<std::uint32_t> Chunks;  // base 1E9, least significant first
    while (!Work.empty()) {
      std::uint64_t Rem = 0;
      for (std::size_t i = Work.size(); i-- > 0;) {
        const std::uint64_t Cur = (Rem << 32) | Work[i];
        Work[i] = static_cast<std::uint32_t>(Cur / 1000000000u);
        Rem = Cur % 1000000000u;
      }
      Chunks.push_back(static_cast<std::uint32_t>(Rem));
      while (!Work.empty() && Work.back() == 0) Work.pop_back();
    }
    std::string Digits;
    for (std::size_t i = Chunks.size(); i-- > 0;) {
      std::string Chunk = std::to_string(Chunks[i]);
      if (i + 1 != Chunks.size()) Chunk.insert(0, 9 - Chunk.size(), '0');
      Digits += Chunk;
    }
    return Digits;
  }

 private:
  std::vector<std::uint32_t> Limbs;
};

// The exact value of a finite |V| as Digits * 10^Exp10 (Digits without leading zeros, "" for zero).
// A double is M * 2^E exactly; for E < 0 that is M * 5^-E * 10^E.
struct ExactDecimal {
  std::string Digits;
  int Exp10 = 0;
};

ExactDecimal ExpandExactly(double V) {
  int E = 0;
  const double Fraction = std::frexp(std::fabs(V), &E);  // |V| = Fraction * 2^E, 0.5 <= Fraction < 1
  const auto M = static_cast<std::uint64_t>(std::ldexp(Fraction, 53));
  E -= 53;
  BigUnsigned N(M);
  ExactDecimal Result;
  if (E >= 0) {
    N.ShiftLeft(E);
  } else {
    constexpr std::uint32_t FivePow13 = 1220703125;
    int Fives = -E;
    for (; Fives >= 13; Fives -= 13) N.MultiplyBy(FivePow13);
    for (; Fives > 0; --Fives) N.MultiplyBy(5);
    Result.Exp10 = E;
  }
  Result.Digits = N.ToDecimal();
  return Result;
}

// Keeps the first Keep digits (Keep may be <= 0), rounding half away from zero on the exact digits that
// follow. Returns the kept digits ("" for zero); Carried is set when rounding added a leading digit.
std::string RoundDigits(const std::string& Digits, long Keep, bool& Carried) {
  Carried = false;
  if (Keep >= static_cast<long>(Digits.size())) return Digits;
  if (Keep < 0) return "";
  std::string Kept = Digits.substr(0, static_cast<std::size_t>(Keep));
  if (Digits[static_cast<std::size_t>(Keep)] < '5') return Kept;
  std::size_t i = Kept.size();
  while (i > 0 && Kept[i - 1] == '9') Kept[--i] = '0';
  if (i == 0) {
    Kept.insert(0, 1, '1');
    Carried = true;
  } else {
    ++Kept[i - 1];
  }
  return Kept;
}

// std::to_chars writes the correctly rounded digits, ties to even; the text wants ties away from zero. A tie
// at D decimals is |V| * 10^D = k + 1/2, i.e. 2 |V| 10^D = m 5^D 2^(e + D + 1) odd for |V| = m 2^e with m
// odd: exactly when e = -(D + 1). Its exact D + 1 decimals end in 5; dropping the 5 and adding one unit in
// the last place rounds it away from zero. Faster than the exact expansion by two orders of magnitude.
constexpr int FastFixedDecimals = 40;

// The digits of A >= 0 at D decimals rounded half away from zero, "iii.ddd" (a point, none for D = 0),
// written from Begin, which has a byte free before it for a carry; returns the first digit, End past the last.
const char* RoundedFixed(double A, int D, char* Begin, char*& End) {
  // A = M 2^E from its bits (normal or subnormal): only E + trailing zeros of M matters for the tie.
  const auto Bits = std::bit_cast<std::uint64_t>(A);
  const int Biased = static_cast<int>(Bits >> 52);
  const std::uint64_t M = (Bits & ((std::uint64_t{1} << 52) - 1)) | (Biased != 0 ? std::uint64_t{1} << 52 : 0);
  const int E = (Biased != 0 ? Biased : 1) - 1075;
  if (E <= 0 && D <= 22) {
    // Exactly in 128 bits: A 10^D = M 10^D 2^E with M 10^D < 2^53 10^22 < 2^127; the bits shifted out decide
    // the rounding, half away from zero.
    static constexpr std::array<std::uint64_t, 20> Pow10 = [] {
      std::array<std::uint64_t, 20> P{};
      P[0] = 1;
      for (std::size_t K = 1; K < P.size(); ++K) P[K] = P[K - 1] * 10;
      return P;
    }();
    unsigned __int128 Scaled = M;
    if (D < 20) {
      Scaled *= Pow10[static_cast<std::size_t>(D)];
    } else {
      Scaled *= Pow10[19];
      for (int K = 19; K < D; ++K) Scaled *= 10;
    }
    const int Shift = -E;
    unsigned __int128 Q = 0;
    if (Shift < 128) {
      Q = Scaled >> Shift;
      if (Shift > 0 && ((Scaled >> (Shift - 1)) & 1) != 0) ++Q;  // the first bit out is a half or more
    }
    char Reversed[48];
    int Count = 0;
    // 128-bit divisions are library calls: the digits below 10^19 in 64 bits.
    std::uint64_t Low = 0;
    if (Q >> 64 == 0) {
      Low = static_cast<std::uint64_t>(Q);
      Q = 0;
    } else {
      constexpr std::uint64_t TenPow19 = 10000000000000000000u;
      Low = static_cast<std::uint64_t>(Q % TenPow19);
      Q /= TenPow19;
    }
    // Two digits a division (the common case: values of a few significant digits to four decimals).
    static constexpr char Pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    while (Low >= 100 || (Q != 0 && Count < 17)) {
      const std::uint64_t Two = Low % 100;
      Low /= 100;
      Reversed[Count++] = Pairs[2 * Two + 1];
      Reversed[Count++] = Pairs[2 * Two];
    }
    do {
      Reversed[Count++] = static_cast<char>('0' + Low % 10);
      Low /= 10;
    } while (Low != 0 || (Q != 0 && Count < 19));
    for (; Q != 0; Q /= 10) Reversed[Count++] = static_cast<char>('0' + static_cast<int>(Q % 10));
    while (Count < D + 1) Reversed[Count++] = '0';
    char* Out = Begin;
    for (int K = Count - 1; K >= 0; --K) {
      if (K == D - 1) *Out++ = '.';
      *Out++ = Reversed[K];
    }
    End = Out;
    return Begin;
  }
  const bool Tie = M != 0 && E + std::countr_zero(M) == -(D + 1);
  // 309 integer digits at most, the point and the decimals.
  End = std::to_chars(Begin, Begin + 320 + FastFixedDecimals + 2, A, std::chars_format::fixed, Tie ? D + 1 : D).ptr;
  if (!Tie) return Begin;
  --End;  // the 5
  if (End > Begin && End[-1] == '.') --End;
  char* I = End;
  while (I > Begin && (I[-1] == '9' || I[-1] == '.')) {
    if (I[-1] == '9') I[-1] = '0';
    --I;
  }
  if (I > Begin) {
    ++I[-1];
    return Begin;
  }
  Begin[-1] = '1';
  return Begin - 1;
}

std::size_t CharacterCount(const std::string& Text) {
  std::size_t Count = 0;
  for (unsigned char C : Text)
    if ((C & 0xC0) != 0x80) ++Count;
  return Count;
}

std::string PadLeft(std::string Text, int Width) {
  const std::size_t Count = CharacterCount(Text);
  if (Width > 0 && Count < static_cast<std::size_t>(Width))
    Text.insert(0, static_cast<std::size_t>(Width) - Count, ' ');
  return Text;
}

bool EndsWith(const std::string& Text, const std::string& Tail) {
  return Text.size() >= Tail.size() && Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0;
}

}  // namespace

void SetDecimalSeparator(std::string Separator) {
  SeparatorStorage() = Separator.empty() ? std::string(".") : std::move(Separator);
}

const std::string& DecimalSeparator() { return SeparatorStorage(); }

std::string_view TrimControl(std::string_view Text) {
  while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= 32) Text.remove_prefix(1);
  while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= 32) Text.remove_suffix(1);
  return Text;
}

bool ParseNumber(std::string_view Text, double& Value) { return ParseNumber(Text, Value, DecimalSeparator()); }

bool ParseNumber(std::string_view Text, double& Value, std::string_view Separator) {
  Text = TrimControl(Text);
  std::size_t Pos = 0;
  auto TakeDigits = [&] {
    const std::size_t Start = Pos;
    while (Pos < Text.size() && IsDigit(Text[Pos])) ++Pos;
    return Text.substr(Start, Pos - Start);
  };

  bool Negative = false;
  if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-')) Negative = Text[Pos++] == '-';
  const std::string_view IntDigits = TakeDigits();
  std::string_view FracDigits;
  bool Point = false;
  if (Text.substr(Pos, Separator.size()) == Separator) {
    Point = true;
    Pos += Separator.size();
    FracDigits = TakeDigits();
  }
  if (IntDigits.empty() && FracDigits.empty()) return false;
  bool NegativeExp = false;
  std::string_view ExpDigits;
  if (Pos < Text.size() && (Text[Pos] == 'e' || Text[Pos] == 'E')) {
    ++Pos;
    if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-')) NegativeExp = Text[Pos++] == '-';
    ExpDigits = TakeDigits();
    if (ExpDigits.empty()) return false;
  }
  if (Pos != Text.size()) return false;

  // The same number in the one form std::from_chars reads, independent of any locale: the text itself when
  // it already is that form (no plus sign, digits before a point, digits after it), else a copy in that form.
  // (On the stack: a cell's number is short; a long one takes the heap.)
  const bool AsWritten =
      Text.front() != '+' && !IntDigits.empty() && (!Point || (Separator == "." && !FracDigits.empty()));
  char Short[128];
  std::string Long;
  const char* Begin = Text.data();
  const char* Finish = Text.data() + Text.size();
  if (!AsWritten) {
    char* Plain = Short;
    if (Text.size() + 4 > sizeof Short) {
      Long.resize(Text.size() + 4);
      Plain = Long.data();
    }
    char* P = Plain;
    const auto Put = [&P](std::string_view Part) {
      std::memcpy(P, Part.data(), Part.size());
      P += Part.size();
    };
    if (Negative) *P++ = '-';
    Put(IntDigits.empty() ? std::string_view("0") : IntDigits);
    if (!FracDigits.empty()) {
      *P++ = '.';
      Put(FracDigits);
    }
    if (!ExpDigits.empty()) {
      Put(NegativeExp ? "e-" : "e");
      Put(ExpDigits);
    }
    Begin = Plain;
    Finish = P;
  }
  double Parsed = 0;
  const auto [End, Error] = std::from_chars(Begin, Finish, Parsed);
  if (End != Finish) return false;
  if (Error == std::errc::result_out_of_range) {
    // Out of range is an overflow when the number is at least 1, else an underflow, which is silent (0).
    // Decimal position of the leading significant digit, saturated so that huge exponents cannot wrap.
    long Lead = 0;
    const std::size_t FirstInt = IntDigits.find_first_not_of('0');
    if (FirstInt != std::string_view::npos) {
      Lead = static_cast<long>(IntDigits.size() - FirstInt);
    } else {
      const std::size_t FirstFrac = FracDigits.find_first_not_of('0');
      if (FirstFrac == std::string_view::npos) return false;  // zero never leaves the range
      Lead = -static_cast<long>(FirstFrac);
    }
    long Exp = 0;
    for (char C : ExpDigits) Exp = std::min(Exp * 10 + (C - '0'), 1000000000L);
    Lead += NegativeExp ? -Exp : Exp;
    if (Lead > 0) return false;
    Parsed = Negative ? -0.0 : 0.0;
  } else if (Error != std::errc()) {
    return false;
  }
  Value = Parsed;
  return true;
}

void AppendFixed(std::string& Out, double V, int W, int D) {
  if (!std::isfinite(V) || std::max(D, 0) > FastFixedDecimals) {
    Out += FormatFixed(V, W, D);
    return;
  }
  D = std::max(D, 0);
  // Padding, sign, digits with the separator for the point, appended in place.
  char Buffer[1 + 320 + FastFixedDecimals + 2];
  char* End = nullptr;
  const char* First = RoundedFixed(std::fabs(V), D, Buffer + 1, End);
  const char* Point = std::find(First, static_cast<const char*>(End), '.');
  const std::string& Separator = DecimalSeparator();
  const std::size_t Count = static_cast<std::size_t>(End - First) + (V < 0 ? 1 : 0) +
                            (Point != End ? CharacterCount(Separator) - 1 : 0);
  if (W > 0 && Count < static_cast<std::size_t>(W)) Out.append(static_cast<std::size_t>(W) - Count, ' ');
  if (V < 0) Out += '-';
  Out.append(First, Point);
  if (Point != End) (Out += Separator).append(Point + 1, static_cast<const char*>(End));
}

std::string FormatFixed(double V, int W, int D) {
  if (!std::isfinite(V)) return PadLeft("------", W);
  D = std::max(D, 0);
  if (D <= FastFixedDecimals) {
    std::string Text;
    AppendFixed(Text, V, W, D);
    return Text;
  }
  const ExactDecimal Exact = ExpandExactly(V);
  // |V| * 10^D rounded to an integer: keep the digits down to the units of that product.
  bool Carried = false;
  std::string Digits =
      RoundDigits(Exact.Digits, static_cast<long>(Exact.Digits.size()) + Exact.Exp10 + D, Carried);
  if (Exact.Exp10 + D > 0) Digits.append(static_cast<std::size_t>(Exact.Exp10 + D), '0');
  if (Digits.size() < static_cast<std::size_t>(D) + 1) Digits.insert(0, D + 1 - Digits.size(), '0');
  // The sign follows the value, not the printed digits: -0.00001 reads "-0.0000" (-0.0 is not below 0).
  std::string Text = V < 0 ? "-" : "";
  Text.append(Digits, 0, Digits.size() - D);
  if (D > 0) (Text += DecimalSeparator()).append(Digits, Digits.size() - D, std::string::npos);
  return PadLeft(std::move(Text), W);
}

std::string FormatCompact(double V) {
  std::string Text = FormatFixed(V, 0, 6);
  if (!std::isfinite(V)) return Text;
  while (!Text.empty() && Text.back() == '0') Text.pop_back();
  if (EndsWith(Text, DecimalSeparator())) Text.resize(Text.size() - DecimalSeparator().size());
  if (Text == "-0") Text.erase(0, 1);
  return Text;
}

std::string FormatGeneral15(double V) {
  if (std::isnan(V)) return "NAN";
  if (std::isinf(V)) return V < 0 ? "-INF" : "INF";
  if (V == 0) return "0";
  constexpr int Precision = 15;
  const ExactDecimal Exact = ExpandExactly(V);
  // |V| = 0.d1 d2 d3 ... * 10^Exponent, decided after rounding to 15 significant digits.
  int Exponent = static_cast<int>(Exact.Digits.size()) + Exact.Exp10;
  bool Carried = false;
  std::string Digits = RoundDigits(Exact.Digits, Precision, Carried);
  if (Carried) {
    ++Exponent;
    Digits.pop_back();
  }
  while (Digits.size() > 1 && Digits.back() == '0') Digits.pop_back();

  std::string Text = V < 0 ? "-" : "";
  const int Count = static_cast<int>(Digits.size());
  if (Exponent > Precision || Exponent < -4) {
    Text += Digits[0];
    if (Count > 1) (Text += DecimalSeparator()).append(Digits, 1, std::string::npos);
    (Text += 'E') += std::to_string(Exponent - 1);
  } else if (Exponent <= 0) {
    (Text += '0') += DecimalSeparator();
    Text.append(static_cast<std::size_t>(-Exponent), '0');
    Text += Digits;
  } else if (Exponent >= Count) {
    Text += Digits;
    Text.append(static_cast<std::size_t>(Exponent - Count), '0');
  } else {
    Text.append(Digits, 0, static_cast<std::size_t>(Exponent));
    (Text += DecimalSeparator()).append(Digits, static_cast<std::size_t>(Exponent), std::string::npos);
  }
  return Text;
}

}  // namespace quorvel
