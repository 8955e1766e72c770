/*
 * Checks the conversions between text and double in both directions: a strict parser, a
 * control-character trimmer and three formatters (fixed decimals, up to six decimals, fifteen
 * significant digits). Tables of cases feed parametrized fixtures, and separate tests cover what a
 * table can't show, such as the sign of a zero. The parser and the formatters share one decimal
 * separator, which tests change through SeparatorGuard. Tests without a guard rely on the
 * separator being a point. Results are compared exactly, so one wrong last digit fails.
 */
#include "assay/numtext.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "support/separator.h"

namespace quorvel {
namespace {

using testing::SeparatorGuard;

struct ParseCase {
  const char* Text;
  double Expected;
};

class ParseNumberAccepts : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberAccepts, TheGrammarsNumbers) {
  // 42 is the expected value of no case, so a parse that returns true without storing anything
  // fails too, even where 0 is expected.
  double Value = 42;
  ASSERT_TRUE(ParseNumber(GetParam().Text, Value)) << GetParam().Text;
  // Exact on purpose: the parse must give the same double as the compiler's literal. It can't tell
  // -0.0 from 0.0, hence the separate sign test below.
  EXPECT_EQ(Value, GetParam().Expected) << GetParam().Text;
}

// The twenty-digit exponents don't fit a 64-bit integer, so an exponent summed up without a limit
// would overflow. A zero mantissa stays 0 under an exponent that would otherwise overflow, as in
// 0.000e400.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberAccepts,
    ::testing::Values(ParseCase{"1.5", 1.5}, ParseCase{" \t1.5\r\n", 1.5}, ParseCase{"-2", -2.0},
                      ParseCase{"+3", 3.0}, ParseCase{".5", 0.5}, ParseCase{"5.", 5.0}, ParseCase{"007", 7.0},
                      ParseCase{"1e3", 1000.0}, ParseCase{"1E-3", 0.001}, ParseCase{"-1.25e+2", -125.0},
                      ParseCase{"0.1", 0.1}, ParseCase{"1.7976931348623157e308", 1.7976931348623157e308},
                      // Underflow is silent: the value is 0.
                      ParseCase{"1e-400", 0.0}, ParseCase{"1e-99999999999999999999", 0.0},
                      ParseCase{"0e99999999999999999999", 0.0}, ParseCase{"0.000e400", 0.0}));

class ParseNumberRejects : public ::testing::TestWithParam<const char*> {};

TEST_P(ParseNumberRejects, AndLeavesTheValue) {
  double Value = 42;
  EXPECT_FALSE(ParseNumber(GetParam(), Value)) << GetParam();
  // A failed parse must leave the caller's value untouched, also when the text starts with a valid
  // number, as 1.5a does.
  EXPECT_EQ(Value, 42);
}

// Overflow is an error, unlike underflow: 1e309 is refused while 1e-400 reads as 0. The comma in
// 1,500 is no grouping mark. The ideographic space literal is split before the 1 because a hex
// escape would take that digit in.
INSTANTIATE_TEST_SUITE_P(Texts, ParseNumberRejects,
                         ::testing::Values("", "  \t ", ".", "-", "+.", "1,500", "1.2.3", "0x10", "inf", "-inf",
                                           "nan", "INF", "1.5a", "a1.5", "1 5", "1e", "1e+", "e5", "--1", "+-1",
                                           "1e3.5", "1e309", "-1e309", "1e99999999999999999999", "12e30000",
                                           "\xE3\x80\x80" "1",  // ideographic space is not trimmed
                                           "1\xE3\x80\x80"));

TEST(ParseNumber, UnderflowKeepsTheSign) {
  double Value = 1;
  ASSERT_TRUE(ParseNumber("-1e-400", Value));
  EXPECT_EQ(Value, 0.0);
  // -0.0 == 0.0 holds, so only signbit shows that the minus survived.
  EXPECT_TRUE(std::signbit(Value));
}

// A set separator replaces the point instead of joining it, and may occur once: 1,500,000 is not
// read as grouped digits.
TEST(ParseNumber, UsesTheSetSeparatorOnly) {
  SeparatorGuard Comma(",");
  double Value = 0;
  ASSERT_TRUE(ParseNumber("1,5", Value));
  EXPECT_EQ(Value, 1.5);
  EXPECT_FALSE(ParseNumber("1.5", Value));
  EXPECT_FALSE(ParseNumber("1,500,000", Value));
}

TEST(ParseNumber, AcceptsAMultibyteSeparator) {
  SeparatorGuard ArabicDecimal("\xD9\xAB");  // U+066B
  double Value = 0;
  // -1.25 times 10 gives -12.5. The literal is split because \xAB would otherwise absorb the
  // digits 25.
  ASSERT_TRUE(ParseNumber("-1\xD9\xAB" "25e1", Value));
  EXPECT_EQ(Value, -12.5);
  EXPECT_FALSE(ParseNumber("1\xD9", Value));  // half a separator
}

TEST(TrimControl, RemovesOnlyCharactersUpTo32) {
  EXPECT_EQ(TrimControl("\x01 \t a b\r\n\x1f"), "a b");
  // The bytes of the ideographic space are above 32 only when taken as unsigned; compared as
  // signed char they would be negative and get trimmed.
  EXPECT_EQ(TrimControl(" \xE3\x80\x80x "), "\xE3\x80\x80x");
  EXPECT_EQ(TrimControl("\r\n"), "");
}

struct FixedCase {
  double V;
  // W is the least width, filled with spaces on the left; longer text is never cut, as 123.25 in
  // width 3 shows. D is the number of decimals.
  int W, D;
  const char* Expected;
};

class FormatFixedWrites : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedWrites, TheRoundedText) {
  const FixedCase& C = GetParam();
  EXPECT_EQ(FormatFixed(C.V, C.W, C.D), C.Expected) << C.V;
}

// 0.03125 at four decimals is 312.5 units, so it becomes 0.0313, where rounding half to even would
// give 0.0312. 0.49999999999999994 guards against adding 0.5 and truncating: that sum rounds to 1
// in double. NaN and infinities become six dashes, padded like numbers.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatFixedWrites,
    ::testing::Values(
        // The double of 2.675 is 2.67499999999999982236431605997495353221893310546875.
        FixedCase{2.675, 0, 2, "2.67"},
        // Exact binary ties round away from zero.
        FixedCase{0.03125, 0, 4, "0.0313"}, FixedCase{3.90625, 0, 4, "3.9063"},
        FixedCase{-0.03125, 0, 4, "-0.0313"}, FixedCase{0.5, 0, 0, "1"}, FixedCase{2.5, 0, 0, "3"},
        FixedCase{-2.5, 0, 0, "-3"}, FixedCase{0.49999999999999994, 0, 0, "0"},
        // Carries through every digit.
        FixedCase{9.9999, 0, 2, "10.00"}, FixedCase{-0.999, 0, 2, "-1.00"},
        // The sign follows the value: negative zero has none, a tiny negative value keeps it.
        FixedCase{-0.0, 0, 4, "0.0000"}, FixedCase{-0.00001, 0, 4, "-0.0000"},
        FixedCase{-0.00004999, 0, 4, "-0.0000"},
        FixedCase{-0.00005, 0, 4, "-0.0001"}, FixedCase{0.0, 0, 0, "0"}, FixedCase{5e-324, 0, 4, "0.0000"},
        // Padding counts characters.
        FixedCase{3.14159, 10, 3, "     3.142"}, FixedCase{-12.5, 6, 1, " -12.5"}, FixedCase{123.25, 3, 2, "123.25"},
        FixedCase{1234567.89, 0, 2, "1234567.89"}, FixedCase{1e15, 0, 1, "1000000000000000.0"},
        // Many decimals, near 2^53 and above it: Python's decimal module rounding the exact binary values
        // half up.
        FixedCase{0.1, 0, 20, "0.10000000000000000555"}, FixedCase{1.0 / 3.0, 0, 22, "0.3333333333333333148296"},
        FixedCase{123456789012345.67, 0, 3, "123456789012345.672"},
        FixedCase{9007199254740991.0, 0, 2, "9007199254740991.00"},
        FixedCase{4503599627370495.5, 0, 0, "4503599627370496"}, FixedCase{1e-300, 0, 4, "0.0000"},
        FixedCase{0.000123456789, 0, 15, "0.000123456789000"}, FixedCase{2.5e-05, 0, 5, "0.00003"},
        FixedCase{1.0000000000000002, 0, 16, "1.0000000000000002"},
        FixedCase{6.02214076e+23, 0, 1, "602214075999999987023872.0"},
        FixedCase{1.8446744073709552e+19, 0, 1, "18446744073709551616.0"},
        FixedCase{3.402823669209385e+38, 0, 0, "340282366920938463463374607431768211456"},
        FixedCase{std::numeric_limits<double>::quiet_NaN(), 8, 4, "  ------"},
        FixedCase{std::numeric_limits<double>::infinity(), 0, 4, "------"},
        FixedCase{-std::numeric_limits<double>::infinity(), 3, 4, "------"}));

TEST(FormatFixed, WritesLargeValuesInPlainDigits) {
  // The exact value of the double nearest to 1E300.
  EXPECT_EQ(FormatFixed(1e300, 0, 0),
            "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043"
            "7044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689532349"
            "70799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160");
  // Beyond the range of 64-bit integers, yet exactly representable, so the digits after 15 are
  // true zeros.
  EXPECT_EQ(FormatFixed(-1.5e20, 0, 1), "-150000000000000000000.0");
}

TEST(FormatFixed, WritesTheSetSeparator) {
  SeparatorGuard Comma(",");
  EXPECT_EQ(FormatFixed(1.5, 0, 2), "1,50");
  // Set while the first guard is still alive, so the later separator must win.
  SeparatorGuard ArabicDecimal("\xD9\xAB");
  EXPECT_EQ(FormatFixed(1.5, 6, 2), "  1\xD9\xAB" "50");  // five characters, one of two bytes
}

// Shared by the FormatCompact and FormatGeneral15 tables.
struct TextCase {
  double V;
  const char* Expected;
};

class FormatCompactWrites : public ::testing::TestWithParam<TextCase> {};

TEST_P(FormatCompactWrites, SixDecimalsWithoutTrailingZeros) {
  EXPECT_EQ(FormatCompact(GetParam().V), GetParam().Expected) << GetParam().V;
}

// A value that rounds to zero loses its minus here, whereas FormatFixed keeps it: -4e-7 gives 0.
// Only zeros after the separator are dropped, so 100 stays whole.
INSTANTIATE_TEST_SUITE_P(Values, FormatCompactWrites,
                         ::testing::Values(TextCase{2.5, "2.5"}, TextCase{3, "3"}, TextCase{100, "100"},
                                           TextCase{1.0 / 3.0, "0.333333"}, TextCase{2.0 / 3.0, "0.666667"},
                                           TextCase{-4e-7, "0"}, TextCase{1e-7, "0"}, TextCase{1e-6, "0.000001"},
                                           TextCase{-1.5, "-1.5"}, TextCase{0, "0"}, TextCase{-0.0, "0"},
                                           TextCase{5e-7, "0"} /* its double lies below the tie */, TextCase{1e20, "100000000000000000000"},
                                           TextCase{std::numeric_limits<double>::quiet_NaN(), "------"}));

TEST(FormatCompact, DropsTheSetSeparatorWithTheZeros) {
  SeparatorGuard Comma(",");
  EXPECT_EQ(FormatCompact(2.5), "2,5");
  EXPECT_EQ(FormatCompact(40), "40");
}

class FormatGeneral15Writes : public ::testing::TestWithParam<TextCase> {};

TEST_P(FormatGeneral15Writes, FifteenSignificantDigits) {
  EXPECT_EQ(FormatGeneral15(GetParam().V), GetParam().Expected) << GetParam().V;
}

// Plain digits run from 0.00001 up to below 1E15; outside that range an exponent is written,
// without plus sign or padding. The rounding comes first: 9999999999999999 has sixteen digits,
// rounds up at fifteen and carries into 1E16.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatGeneral15Writes,
    ::testing::Values(TextCase{1234567.89, "1234567.89"}, TextCase{1e-20, "1E-20"}, TextCase{1.5e20, "1.5E20"},
                      TextCase{-1.5e20, "-1.5E20"}, TextCase{0, "0"}, TextCase{-0.0, "0"}, TextCase{0.1, "0.1"},
                      TextCase{-2.5, "-2.5"}, TextCase{1.0 / 3.0, "0.333333333333333"},
                      TextCase{2.0 / 3.0, "0.666666666666667"}, TextCase{1e-5, "0.00001"},
                      TextCase{9.9999e-6, "9.9999E-6"}, TextCase{999999999999999.0, "999999999999999"},
                      TextCase{1e15, "1E15"}, TextCase{9999999999999999.0, "1E16"},
                      TextCase{123456789012345678.0, "1.23456789012346E17"}, TextCase{0.00012345, "0.00012345"}));

}  // namespace
}  // namespace quorvel
