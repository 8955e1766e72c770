/*
 * Pins down the calculator in both directions on workspaces whose fit is mostly set by hand, so
 * expected strings can be worked out from the parameters. W.ViewState picks the direction: 2 turns
 * a response into doses, 3 turns a dose into a response. Calculate answers one text, while
 * CalculateLine splits a line, stores its tokens and fills W.CalcRows, which RebuildCalculator
 * computes again from the stored entries. A value that cannot be computed is shown as NoResult,
 * and several cases also check that no arithmetic fault stays raised.
 */
#include "assay/calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assay/spline.h"
#include "numeric/fpguard.h"
#include "support/fitted.h"

namespace quorvel {
namespace {

using testing::SetFit;
using testing::SetStandards;

constexpr int Log10Transform = 2;
constexpr int SquareTransform = 3;

// Calculate takes its direction from W.ViewState, so a test that forgot to switch the view fails
// here instead of comparing a number of the wrong direction.
std::string XFor(const Workspace& W, const std::string& Response, const PanelInputs& Inputs = {}) {
  EXPECT_EQ(W.ViewState, 2);
  return Calculate(W, Inputs, Response).Result;
}

std::string YFor(const Workspace& W, const std::string& Dose, const PanelInputs& Inputs = {}) {
  EXPECT_EQ(W.ViewState, 3);
  return Calculate(W, Inputs, Dose).Result;
}

TEST(FirstSeparatorPos, OneBasedPositionOfTheFirstCharacterUpToCode32) {
  EXPECT_EQ(FirstSeparatorPos("12 3"), 3);
  EXPECT_EQ(FirstSeparatorPos("\t1"), 1);
  // The length is given because a plain literal would end at the embedded NUL, which counts as a
  // separator too.
  EXPECT_EQ(FirstSeparatorPos(std::string("ab\0c", 4)), 3);
  EXPECT_EQ(FirstSeparatorPos("1.5\r\n"), 4);
  EXPECT_EQ(FirstSeparatorPos("abc"), -1);
  EXPECT_EQ(FirstSeparatorPos(""), -1);
  EXPECT_EQ(FirstSeparatorPos("请\xE3\x80\x80"), -1);  // UTF-8 bytes, the ideographic space included
}

class StraightLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // y = 0.1 + 0.02 x, so y = 0.5 gives (0.5 - 0.1) / 0.02 = 20.
    SetFit(W, 0, {0.1, 0.02});
    W.ViewState = 2;
  }
  Workspace W;
};

TEST_F(StraightLine, DoseForAResponseAndThroughTheLogTransform) {
  EXPECT_EQ(XFor(W, "0.5"), "20");
  PanelInputs Log10;
  Log10.XTransform = Log10Transform;
  EXPECT_EQ(XFor(W, "0.14", Log10), "100");  // x1 = 2 undone
}

TEST_F(StraightLine, ResponseForADoseWithTheBackgroundAddedBack) {
  W.ViewState = 3;
  EXPECT_EQ(YFor(W, "20"), "0.5");
  PanelInputs Background;
  Background.SubtractBackground = true;
  Background.BackgroundText = " 0.1 ";
  // 0.1 + 0.02 x 20 = 0.5 is the corrected response, and the background makes it 0.6. The way back
  // takes 0.1 off before solving. Blanks around the background text are accepted.
  EXPECT_EQ(YFor(W, "20", Background), "0.6");
  W.ViewState = 2;
  EXPECT_EQ(XFor(W, "0.6", Background), "20");
}

TEST_F(StraightLine, BackgroundThatIsNotANumberGivesDashesForEveryValue) {
  PanelInputs Inputs;
  Inputs.SubtractBackground = true;
  Inputs.BackgroundText = "0.1o";
  EXPECT_EQ(XFor(W, "0.5", Inputs), NoResult);
  W.ViewState = 3;
  EXPECT_EQ(YFor(W, "20", Inputs), NoResult);
  Inputs.SubtractBackground = false;
  EXPECT_EQ(YFor(W, "20", Inputs), "0.5");
}

TEST_F(StraightLine, BadHugeAndTinyInputsGiveDashesOrNumbersWithoutFaults) {
  PanelInputs Square;
  Square.YTransform = SquareTransform;
  struct Case {
    std::string Input;
    PanelInputs Inputs;
    std::string Result;
  };
  // Hexadecimal and nan are refused although C's strtod would read both. 1e-320 is a denormal
  // double yet a valid input: next to 0.1 it vanishes, leaving (0 - 0.1) / 0.02 = -5.
  for (const Case& C : std::vector<Case>{{"abc", {}, NoResult},
                                         {"1,5", {}, NoResult},
                                         {"1e400", {}, NoResult},
                                         {"0x10", {}, NoResult},
                                         {"nan", {}, NoResult},
                                         {"1e308", Square, NoResult},  // the square overflows
                                         {"1e-320", {}, "-5"},
                                         {"\t0.5 ", {}, "20"}}) {
    EXPECT_EQ(XFor(W, C.Input, C.Inputs), C.Result) << C.Input;
    EXPECT_FALSE(ArithmeticFaultRaised()) << C.Input;
  }
  const std::string Huge = XFor(W, "1e300");  // about 5E301, written in plain digits
  EXPECT_EQ(Huge.size(), 302u);
  EXPECT_EQ(Huge.find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(StraightLine, LineOfTokensStoresAndComputesEachInOrder) {
  CalculateLine(W, {}, "0.5  0.7\t\t0.9\r\n");
  ASSERT_EQ(W.XFromYEntries, (std::vector<std::string>{"0.5", "0.7", "0.9"}));
  EXPECT_TRUE(W.YFromXEntries.empty());
  EXPECT_EQ(W.CalcRows, (std::vector<CalcRow>{{"0.5", "20"}, {"0.7", "30"}, {"0.9", "40"}}));
}

TEST_F(StraightLine, LettersAreStoredAndShownAgainWhenTheViewIsRebuilt) {
  CalculateLine(W, {}, "abc 0.5");
  EXPECT_EQ(W.CalcRows, (std::vector<CalcRow>{{"abc", NoResult}, {"0.5", "20"}}));
  W.ViewState = 3;
  // The X from Y entries stay stored but do not belong to this view, so it has no rows.
  RebuildCalculator(W, {});
  EXPECT_TRUE(W.CalcRows.empty());
  W.ViewState = 2;
  W.FitParams = {0.1, 0.04};  // a new fit: the stored entries are computed against it
  RebuildCalculator(W, {});
  EXPECT_EQ(W.CalcRows, (std::vector<CalcRow>{{"abc", NoResult}, {"0.5", "10"}}));
}

TEST_F(StraightLine, ClearingEmptiesOnlyTheCurrentDirection) {
  CalculateLine(W, {}, "0.5");
  W.ViewState = 3;
  CalculateLine(W, {}, "20");
  // Clearing goes by the view state, so the dose 20 goes while the response 0.5 of the other view
  // stays.
  ClearCalculator(W);
  EXPECT_TRUE(W.CalcRows.empty());
  EXPECT_TRUE(W.YFromXEntries.empty());
  EXPECT_EQ(W.XFromYEntries, std::vector<std::string>{"0.5"});
}

TEST_F(StraightLine, ThousandsOfTokensGiveThousandsOfRows) {
  std::string Line;
  // Token 0 is x and token 1 is 0.5, so the first two rows show one failure and one value,
  // whichever separator follows the token.
  for (int I = 0; I < 5000; ++I) Line += (I % 3 == 0 ? "x " : "0.5\t");
  CalculateLine(W, {}, Line);
  EXPECT_EQ(W.XFromYEntries.size(), 5000u);
  ASSERT_EQ(W.CalcRows.size(), 5000u);
  EXPECT_EQ(W.CalcRows[0].Result, NoResult);
  EXPECT_EQ(W.CalcRows[1].Result, "20");
}

TEST_F(StraightLine, DilutionMultipliesTheDoseAndIsKeptWithEachEntry) {
  // (0.5 - 0.1) / 0.02 = 20 and (0.7 - 0.1) / 0.02 = 30, times 10 and 2.5.
  EXPECT_EQ(Calculate(W, {}, "0.5", 10), (CalcRow{"0.5", "200", 10}));
  CalculateLine(W, {}, "0.5 0.7", 2.5);
  CalculateLine(W, {}, "abc");
  EXPECT_EQ(W.XFromYDilutions, (std::vector<double>{2.5, 2.5, 1}));
  const std::vector<CalcRow> Shown{{"0.5", "50", 2.5}, {"0.7", "75", 2.5}, {"abc", NoResult, 1}};
  EXPECT_EQ(W.CalcRows, Shown);
  RebuildCalculator(W, {});  // entering the view again: each entry with its own dilution
  EXPECT_EQ(W.CalcRows, Shown);
  ClearCalculator(W);
  EXPECT_TRUE(W.XFromYDilutions.empty());
}

TEST_F(StraightLine, DilutionIsForConcentrationsOnly) {
  W.ViewState = 3;
  CalculateLine(W, {}, "20", 10);
  // The 10 is dropped: the response stays 0.5, the row carries 1, and no dilution is stored.
  EXPECT_EQ(W.CalcRows, (std::vector<CalcRow>{{"20", "0.5", 1}}));
  EXPECT_TRUE(W.XFromYDilutions.empty());
}

TEST_F(StraightLine, DilutedDoseBeyondTheDoubleRangeShowsDashesWithoutAFault) {
  // 1e300 gives about 5E301; times 1E10 that is beyond 1.8E308.
  EXPECT_EQ(Calculate(W, {}, "1e300", 1E10).Result, NoResult);
  EXPECT_FALSE(ArithmeticFaultRaised());
  EXPECT_EQ(Calculate(W, {}, "0.5", 1E-300).Result, "0");  // 2E-299 at six decimals
}

TEST_F(StraightLine, EntriesStoredWithoutDilutionsCountOnce) {
  // Two entries face an empty dilution list. A rebuild takes 1 for each, and the next line must
  // fill the list up to the entries before adding its 2, or that 2 would land on 0.5.
  W.XFromYEntries = {"0.5", "0.7"};  // as an older list holds them
  RebuildCalculator(W, {});
  EXPECT_EQ(W.CalcRows, (std::vector<CalcRow>{{"0.5", "20", 1}, {"0.7", "30", 1}}));
  CalculateLine(W, {}, "0.9", 2);
  EXPECT_EQ(W.XFromYDilutions, (std::vector<double>{1, 1, 2}));
}

TEST(ParseDilution, EmptyIsOneElseANumberAboveZero) {
  const std::vector<std::pair<const char*, double>> Good{{"", 1}, {" \t", 1}, {"10", 10}, {" 2.5 ", 2.5}, {"1e3", 1000}};
  for (const auto& [Text, Value] : Good) {
    double D = -1;
    EXPECT_TRUE(ParseDilution(Text, D)) << Text;
    EXPECT_EQ(D, Value) << Text;
  }
  for (const char* Bad : {"0", "-2", "abc", "1:10", "1e400", "2,5"}) {
    // The 7 shows that a refused text leaves the caller's value alone.
    double D = 7;
    EXPECT_FALSE(ParseDilution(Bad, D)) << Bad;
    EXPECT_EQ(D, 7) << Bad;
  }
}

TEST(Calculate, QuadraticShowsTwoRootsOneDoubleRootOrTheLinearValueTwice) {
  Workspace W;
  W.ViewState = 2;
  SetFit(W, 2, {2.5, -3, 1}, {2});  // y = 2.5 - 3x + x^2
  // x^2 - 3x + 2 = 0 has the discriminant 9 - 8 = 1, and the root with the plus sign, (3 + 1) / 2
  // = 2, comes first. For 0.25 the discriminant is 0, for 0 it is 9 - 10 = -1.
  EXPECT_EQ(XFor(W, "0.5"), "2,  1");
  EXPECT_EQ(XFor(W, "0.25"), "1.5");  // the vertex: one double root
  EXPECT_EQ(XFor(W, "0"), NoResult);
  // A zero square term would put a division by 0 into the quadratic formula, so the linear
  // solution 0.4 / 0.02 stands for both roots.
  SetFit(W, 2, {0.1, 0.02, 0}, {2});
  EXPECT_EQ(XFor(W, "0.5"), "20,  20");
}

// y = 0.0002 x - 5E-9 x^2 fits x = 0, 2000, ..., 10000 with y = 0, .38, .72, 1.02, 1.28, 1.5 exactly. As written
// the standard at 4000 read "3600,  3600" and, with the doses in thousands, "4,  36".
TEST(Calculate, QuadraticAnswersTheSameStandardInAnyUnitOfDose) {
  Workspace W;
  W.ViewState = 2;
  // The square term of -5E-9 must not pass for zero, which would leave the linear value 0.72 /
  // 0.0002 = 3600. The root with the plus sign is (-2E-4 + 1.6E-4) / -1E-8 = 4000.
  SetFit(W, 2, {0, 0.0002, -5E-9}, {2});
  EXPECT_EQ(XFor(W, "0.72"), "4000,  36000");
  SetFit(W, 2, {0, 0.2, -0.005}, {2});
  EXPECT_EQ(XFor(W, "0.72"), "4,  36");
}

TEST(Calculate, DilutionMultipliesEveryRoot) {
  Workspace W;
  W.ViewState = 2;
  SetFit(W, 2, {2.5, -3, 1}, {2});  // y = 2.5 - 3x + x^2: roots 2 and 1 for y = 0.5
  EXPECT_EQ(Calculate(W, {}, "0.5", 3).Result, "6,  3");
}

// Unlike the quadratic's, these roots are sorted. A double root appears once, and the complex pair
// of x^2 + 1 is left out.
TEST(Calculate, CubicShowsItsRootsInAscendingOrder) {
  Workspace W;
  W.ViewState = 2;
  SetFit(W, 2, {-5, 11, -6, 1}, {3});  // (x-1)(x-2)(x-3) + 1
  EXPECT_EQ(XFor(W, "1"), "1,  2,  3");
  SetFit(W, 2, {-3, 7, -5, 1}, {3});  // (x-1)^2 (x-3)
  EXPECT_EQ(XFor(W, "0"), "1,  3");
  SetFit(W, 2, {-5, 1, -5, 1}, {3});  // (x-5)(x^2+1)
  EXPECT_EQ(XFor(W, "0"), "5");
}

TEST(Calculate, OneUndefinedRootLeavesTheOthersStanding) {
  Workspace W;
  W.ViewState = 2;
  SetFit(W, 2, {800, -402, 1}, {2});  // (x-400)(x-2): 10^400 overflows, 10^2 does not
  PanelInputs Log10;
  Log10.XTransform = Log10Transform;
  EXPECT_EQ(XFor(W, "0", Log10), "------,  100");
}

TEST(Calculate, LogitLogGoesThroughTheLogitAndTheDecimalLogarithm) {
  Workspace W;
  const double A = std::log(2.5), B = std::log(0.125);  // the worked line through (0, ln 2.5), (1, ln 0.3125)
  SetFit(W, 101, {A, B, 0, 0});
  // With p = y / 2.1 the logit is ln(p / (1 - p)). For 1.5 that is ln(1.5 / 0.6) = ln 2.5 = A, so
  // log10 x = 0 and x = 1. For 0.5 it is ln(0.5 / 1.6) = A + B, so x = 10.
  W.ZeroDoseMean = 2.1;
  W.ViewState = 2;
  EXPECT_EQ(XFor(W, "1.5"), "1");
  EXPECT_EQ(XFor(W, "0.5"), "10");
  EXPECT_EQ(XFor(W, "2.1"), NoResult);  // p = 1
  EXPECT_EQ(XFor(W, "2.5"), NoResult);  // p > 1
  EXPECT_EQ(XFor(W, "-1"), NoResult);   // p < 0
  W.ViewState = 3;
  EXPECT_EQ(YFor(W, "10"), "0.5");
  EXPECT_EQ(YFor(W, "1"), "1.5");
  EXPECT_EQ(YFor(W, "0"), NoResult);  // log10 0 = -RealMax: the line overflows
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST(Calculate, SaturatedHillResponseShowsDashes) {
  Workspace W;
  W.ViewState = 2;
  SetFit(W, 10, {2, 3, 2});
  EXPECT_EQ(XFor(W, "1"), "3");
  EXPECT_EQ(XFor(W, "0"), "0");
  EXPECT_EQ(XFor(W, "2.5"), NoResult);
}

TEST(Calculate, FourParameterLogisticBeyondItsAsymptotesShowsDashes) {
  Workspace W;
  W.ViewState = 2;
  SetFit(W, 13, {2, 1.5, 10, 0.1});
  // The inverse takes a root of (A - D) / (y - D) - 1, which must not be negative: 1.9 / 2.4 - 1
  // is below 0, and so is 1.9 / -0.05 - 1 for the next response.
  EXPECT_EQ(XFor(W, "2.5"), NoResult);
  EXPECT_EQ(XFor(W, "0.05"), NoResult);
  W.ViewState = 3;
  EXPECT_EQ(YFor(W, "10"), "1.05");  // halfway between the asymptotes at x = C
}

// Hill B0 / (1 + (B1 / x)^B2) and the logistics D + (A - D) / (1 + (x / C)^B)^E take a power of the dose:
// below dose 0 its base is negative and the curve has no value, whatever GuardedPower falls back to (0, which
// showed the asymptote). Dose 0 keeps the curve's limit there.
struct PowerOfDoseCase {
  // Becomes part of the test's name through the lambda below, so it must be unique and free of
  // spaces.
  const char* Name;
  int Model;
  TVector Params;
  const char* Dose;
  const char* Response;
};

class ResponseAtDose : public ::testing::TestWithParam<PowerOfDoseCase> {};

TEST_P(ResponseAtDose, IsUndefinedWhereThePowerOfTheDoseIs) {
  const PowerOfDoseCase& C = GetParam();
  Workspace W;
  W.ViewState = 3;
  SetFit(W, C.Model, C.Params);
  EXPECT_EQ(YFor(W, C.Dose), C.Response);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

// A whole exponent is refused as well, though the formula alone would give a number: (3 / -6)^1 =
// -0.5 makes 2 / (1 - 0.5) = 4, and (-10 / 10)^2 = 1 makes 1.05. A Hill dose of -1e-9 is close
// enough to 0 to take the limit instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseAtDose,
    ::testing::Values(
        // 2 / (1 + (3/3)^2) = 1; at 0 the limit 0.
        PowerOfDoseCase{"HillAtItsMidpoint", 10, {2, 3, 2}, "3", "1"},
        PowerOfDoseCase{"HillAtZero", 10, {2, 3, 2}, "0", "0"},
        PowerOfDoseCase{"HillWithinItsZeroBand", 10, {2, 3, 2}, "-1e-9", "0"},
        PowerOfDoseCase{"HillNegative", 10, {2, 3, 2}, "-3", NoResult},
        PowerOfDoseCase{"HillNegativeWholeExponent", 10, {2, 3, 1}, "-6", NoResult},
        // 0.1 + 1.9 / (1 + 1) = 1.05; at 0 the limit A = 2.
        PowerOfDoseCase{"FourParameterAtC", 13, {2, 1.5, 10, 0.1}, "10", "1.05"},
        PowerOfDoseCase{"FourParameterAtZero", 13, {2, 1.5, 10, 0.1}, "0", "2"},
        PowerOfDoseCase{"FourParameterNegative", 13, {2, 1.5, 10, 0.1}, "-10", NoResult},
        PowerOfDoseCase{"FourParameterNegativeWholeSlope", 13, {2, 2, 10, 0.1}, "-10", NoResult},
        // 0.1 + 1.9 / 2^0.5 = 1.443503 (1.4435028842544403).
        PowerOfDoseCase{"FiveParameterAtC", 14, {2, 1.5, 10, 0.1, 0.5}, "10", "1.443503"},
        PowerOfDoseCase{"FiveParameterNegative", 14, {2, 1.5, 10, 0.1, 0.5}, "-0.001", NoResult}),
    [](const ::testing::TestParamInfo<PowerOfDoseCase>& Info) { return Info.param.Name; });

// A response needs an interval between standards that holds it, so 1.7 and 0.05, outside 0.1 to
// 1.6, find none. The other direction has no such limit: a dose of 0.5 lies below the first
// standard at 1 and still gets a value.
TEST(Calculate, SplineResponsesOutsideEveryIntervalShowDashes) {
  Workspace W;
  SetStandards(W, {{1, 0.1}, {2, 0.2}, {4, 0.45}, {8, 0.9}, {16, 1.6}});
  BuildSpline(W);
  SetFit(W, 100, {});
  W.ViewState = 2;
  EXPECT_EQ(XFor(W, "0.3"), "2.840433");
  for (const char* Outside : {"1.7", "0.05", "-1e300", "1e300"}) EXPECT_EQ(XFor(W, Outside), NoResult) << Outside;
  W.ViewState = 3;
  EXPECT_EQ(YFor(W, "0.5"), "0.051758");  // 0.0517578125, the first cubic extrapolated
}

}  // namespace
}  // namespace quorvel
