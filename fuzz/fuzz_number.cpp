// The number parser and the number formats, on any text, with each decimal separator a locale may give.
//
// Invariants: the parser accepts exactly the grammar (checked against a second, plain reading of it and
// strtod in the C locale), gives the correctly rounded value, rejects overflow and leaves the value alone
// when it rejects; every format of an accepted value reads back as that value (exactly, when the text
// had at most 15 significant digits) and carries a sign exactly when the value is below 0.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "assay/numtext.h"
#include "require.h"

using namespace quorvel;

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

struct Reading {
  bool Matches = false;
  std::string Plain;  // the same number as strtod reads it in the C locale
  int SignificantDigits = 0;
};

// Blanks and control characters trimmed, then [sign] digits [sep [digits]] | [sign] sep digits, then
// [eE [sign] digits].
Reading ReadGrammar(std::string_view T, std::string_view Sep) {
  while (!T.empty() && static_cast<unsigned char>(T.front()) <= 32) T.remove_prefix(1);
  while (!T.empty() && static_cast<unsigned char>(T.back()) <= 32) T.remove_suffix(1);
  Reading R;
  std::size_t P = 0;
  if (P < T.size() && (T[P] == '+' || T[P] == '-')) R.Plain += T[P++];
  std::string Mantissa;
  bool Separator = false;
  for (; P < T.size(); ++P) {
    if (IsDigit(T[P])) {
      Mantissa += T[P];
      R.Plain += T[P];
    } else if (!Separator && T.substr(P, Sep.size()) == Sep) {
      Separator = true;
      R.Plain += '.';
      P += Sep.size() - 1;
    } else {
      break;
    }
  }
  if (Mantissa.empty()) return R;
  if (P < T.size() && (T[P] == 'e' || T[P] == 'E')) {
    R.Plain += 'e';
    ++P;
    if (P < T.size() && (T[P] == '+' || T[P] == '-')) R.Plain += T[P++];
    const std::size_t Start = P;
    while (P < T.size() && IsDigit(T[P])) R.Plain += T[P++];
    if (P == Start) return R;
  }
  if (P != T.size()) return R;
  R.Matches = true;
  const std::size_t First = Mantissa.find_first_not_of('0');
  if (First != std::string::npos)
    R.SignificantDigits = static_cast<int>(Mantissa.find_last_not_of('0') - First + 1);
  return R;
}

bool SameBits(double A, double B) { return std::memcmp(&A, &B, sizeof A) == 0; }

// Text printed with Decimals decimals reads back within half a unit of its last place (and the rounding
// of the reading itself). The compact form writes a value that rounds to zero as "0".
void CheckReadsBack(const std::string& Text, double V, int Decimals) {
  double Back = 0;
  FUZZ_REQUIRE(ParseNumber(Text, Back));
  FUZZ_REQUIRE(std::fabs(Back - V) <= 0.5 * std::pow(10.0, -Decimals) * (1 + 1E-9) + std::fabs(V) * DBL_EPSILON);
  const std::string_view Trimmed = TrimControl(Text);
  FUZZ_REQUIRE(!Trimmed.empty() && (Trimmed.front() == '-') == (V < 0 && Trimmed != "0"));
}

void CheckSeparator(std::string_view Text, const char* Separator) {
  SetDecimalSeparator(Separator);
  const Reading Expected = ReadGrammar(Text, Separator);

  constexpr double Untouched = -7.25E-77;
  double V = Untouched;
  const bool Accepted = ParseNumber(Text, V);
  if (!Accepted) FUZZ_REQUIRE(SameBits(V, Untouched));
  if (!Expected.Matches) {
    FUZZ_REQUIRE(!Accepted);
    return;
  }
  errno = 0;
  const double Oracle = std::strtod(Expected.Plain.c_str(), nullptr);
  if (std::isinf(Oracle)) {
    FUZZ_REQUIRE(!Accepted);
    return;
  }
  FUZZ_REQUIRE(Accepted);
  // An underflow may read as 0 instead of the subnormal value.
  FUZZ_REQUIRE(V == Oracle || (std::fabs(Oracle) < DBL_MIN && V == 0));

  // The dialog's form reads back to a value printed the same way; with at most 15 significant digits in
  // the text that value is the one typed. Only the top of the range, 1.797693134862315E308 and above,
  // rounds up to a 15-digit text beyond the largest double, which reads as an overflow.
  const std::string General = FormatGeneral15(V);
  double Back = 0;
  if (ParseNumber(General, Back)) {
    FUZZ_REQUIRE(FormatGeneral15(Back) == General);
    if (Expected.SignificantDigits <= 15 && std::fabs(V) >= DBL_MIN) FUZZ_REQUIRE(Back == V);
  } else {
    FUZZ_REQUIRE(std::fabs(V) >= 1.797693134862315E308);
  }

  CheckReadsBack(FormatCompact(V), V, 6);
  CheckReadsBack(FormatFixed(V, 12, 4), V, 4);
  CheckReadsBack(FormatFixed(V, 15, 5), V, 5);
  FUZZ_REQUIRE(FormatFixed(V, 12, 0).size() >= 12);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  for (const char* Separator : {".", ",", "\u066B"}) CheckSeparator(Text, Separator);
  return 0;
}
