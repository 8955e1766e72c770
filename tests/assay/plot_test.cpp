#include "assay/plot.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/fpguard.h"
#include "support/fitted.h"
#include "support/recorders.h"

namespace quorvel {
namespace {

using testing::RecordingCanvas;
using Kind = RecordingCanvas::Kind;

struct AxisCase {
  const char* Name;
  double VMin, VMax;
  double Step, Lo, Hi;
  int Intervals;
};

class ComputeAxisGives : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ComputeAxisGives, RoundDecimalSteps) {
  const AxisCase& C = GetParam();
  const Axis A = ComputeAxis(C.VMin, C.VMax);
  EXPECT_DOUBLE_EQ(A.Step, C.Step);
  EXPECT_NEAR(A.Lo, C.Lo, 1e-12 * std::fmax(1, std::fabs(C.Lo)));
  EXPECT_NEAR(A.Hi, C.Hi, 1e-12 * std::fmax(1, std::fabs(C.Hi)));
  EXPECT_EQ(A.Intervals, C.Intervals);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ComputeAxisGives,
    ::testing::Values(
        // One decade step of 100 becomes five steps of 20.
        AxisCase{"ZeroToHundred", 0, 100, 20, 0, 100, 5},
        AxisCase{"HalfToEight", 0.5, 8, 1, 0, 8, 8},
        // Two steps of 1 (0..2) become steps of 0.5, ending at the first multiple above 1.35.
        AxisCase{"FiveHundredthsToOnePointThirtyFive", 0.05, 1.35, 0.5, 0, 1.5, 3},
        AxisCase{"NegativeResponses", -0.3, 2.2, 1, -1, 3, 4},
        // 10^3 <= 1000 exactly, although ln 1000 / ln 10 is 2.9999999999999996.
        AxisCase{"ZeroToThousand", 0, 1000, 200, 0, 1000, 5},
        AxisCase{"TenthToTwoTenths", 0.1, 0.2, 0.02, 0.1, 0.2, 5},
        // Within 1E-8 an end counts as reached; beyond it does not.
        AxisCase{"MaxJustAboveAStep", 0, 100 + 5e-9, 20, 0, 100, 5},
        AxisCase{"MaxBeyondTheTolerance", 0, 100 + 2e-8, 50, 0, 150, 3},
        AxisCase{"MinJustBelowAStep", -5e-9, 100, 20, 0, 100, 5},
        // Far from 0 compared with the range: computed directly, not by a billion steps.
        AxisCase{"BillionToBillionAndOne", 1e9, 1e9 + 1, 0.2, 1e9, 1e9 + 1, 5},
        AxisCase{"MinusBillion", -1e9 - 1, -1e9, 0.2, -1e9 - 1, -1e9, 5}),
    [](const ::testing::TestParamInfo<AxisCase>& Info) { return Info.param.Name; });

// The axis algorithm as written, stepping one s at a time, with k the largest integer with 10^k <= range.
Axis SteppedAxis(double VMin, double VMax) {
  const double Range = VMax - VMin;
  int K = static_cast<int>(std::floor(std::log10(Range)));
  while (std::pow(10.0, K + 1) <= Range) ++K;
  while (std::pow(10.0, K) > Range) --K;
  double S = std::pow(10.0, K);
  double Hi = S;
  do Hi += S; while (!(Hi > VMax));
  double Lo = Hi;
  do Lo -= S; while (!(Lo < VMin || std::fabs(Lo - VMin) < 1e-8));
  Hi = Lo;
  do Hi += S; while (!(Hi > VMax || std::fabs(Hi - VMax) < 1e-8));
  const double N = std::round((Hi - Lo) / S);
  if (N == 1) S /= 5;
  if (N == 2 || N == 3) S /= 2;
  Hi = Lo;
  do Hi += S; while (!(Hi > VMax || std::fabs(Hi - VMax) < 1e-8));
  Lo = Hi;
  do Lo -= S; while (!(Lo < VMin || std::fabs(Lo - VMin) < 1e-8));
  return {S, Lo, Hi, static_cast<int>(std::round((Hi - Lo) / S))};
}

TEST(ComputeAxis, AgreesWithTheSteppedAlgorithmOnRandomRanges) {
  std::mt19937 Random(20240611);
  std::uniform_real_distribution<double> Unit(0, 1);
  for (int Trial = 0; Trial < 3000; ++Trial) {
    const double Scale = std::pow(10.0, std::floor(Unit(Random) * 8) - 4);
    double A = std::round((Unit(Random) * 40 - 20) * 100) / 100 * Scale;
    double B = std::round((Unit(Random) * 40 - 20) * 100) / 100 * Scale;
    if (A == B) continue;
    if (A > B) std::swap(A, B);
    const Axis Direct = ComputeAxis(A, B);
    const Axis Stepped = SteppedAxis(A, B);
    ASSERT_EQ(Direct.Step, Stepped.Step) << A << " .. " << B;
    ASSERT_EQ(Direct.Intervals, Stepped.Intervals) << A << " .. " << B;
    // The same multiples, apart from the rounding that stepping accumulates.
    const double Rounding = 1e-9 * std::fmax(Stepped.Step, std::fabs(Stepped.Lo) + std::fabs(Stepped.Hi));
    ASSERT_NEAR(Direct.Lo, Stepped.Lo, Rounding) << A << " .. " << B;
    ASSERT_NEAR(Direct.Hi, Stepped.Hi, Rounding) << A << " .. " << B;
  }
}

TEST(ComputeAxis, FaultsWithoutARange) {
  EXPECT_THROW(ComputeAxis(5, 5), ArithmeticFault);
  EXPECT_THROW(ComputeAxis(-1e308, 1e308), ArithmeticFault);  // the range overflows
  EXPECT_THROW(ComputeAxis(0, NAN), ArithmeticFault);
  ClearArithmeticFlags();
}

// A workspace as a fit leaves it: standards and a fitted curve.
void Fitted(Workspace& W, int Model, TVector Options, TVector Params, const std::vector<double>& X,
            const std::vector<double>& Y) {
  testing::SetFit(W, Model, std::move(Params), std::move(Options));
  testing::SetStandards(W, X, Y);
}

// What and where, without the pen: "Rectangle 38 20 294 276", "TextOut 154 291 X 值".
std::string Describe(const RecordingCanvas::Op& O) {
  static const char* const Names[] = {"Rectangle", "Ellipse", "MoveTo", "LineTo", "TextOut", "TextOutVertical"};
  std::string D = Names[static_cast<int>(O.What)];
  for (int V : {O.X1, O.Y1}) D += " " + std::to_string(V);
  if (O.What == Kind::Rectangle || O.What == Kind::Ellipse)
    for (int V : {O.X2, O.Y2}) D += " " + std::to_string(V);
  if (!O.Text.empty()) D += " " + O.Text;
  return D;
}

std::vector<std::string> Describe(const std::vector<RecordingCanvas::Op>& Ops) {
  std::vector<std::string> D;
  for (const auto& O : Ops) D.push_back(Describe(O));
  return D;
}

std::string Shape(Kind What, int X1, int Y1, int X2 = 0, int Y2 = 0) {
  RecordingCanvas::Op O;
  O.What = What;
  O.X1 = X1;
  O.Y1 = Y1;
  O.X2 = X2;
  O.Y2 = Y2;
  return Describe(O);
}

std::string Text(Kind What, int X, int Y, const char* T) {
  RecordingCanvas::Op O;
  O.What = What;
  O.X1 = X;
  O.Y1 = Y;
  O.Text = T;
  return Describe(O);
}

// The curve's calls: those made with the pen of width 2.
std::vector<RecordingCanvas::Op> CurveOps(const RecordingCanvas& Picture) {
  std::vector<RecordingCanvas::Op> Curve;
  for (const auto& O : Picture.Ops)
    if (O.PenWidth == 2) Curve.push_back(O);
  return Curve;
}

// A canvas of 314 x 309 pixels with Y labels at most 18 pixels wide gives the frame left 38, right 294,
// top 20, bottom 276: 256 pixels each way, so that the mappings below are exact in binary.
class DrawCurveTest : public ::testing::Test {
 protected:
  RecordingCanvas Picture{314, 309};
  Workspace W;
  PanelInputs Inputs;
};

TEST_F(DrawCurveTest, DrawsFrameTicksTitlesAndDiscsWhereTheAlgorithmPutsThem) {
  // X axis 0..100 by 20, Y axis 1..3 by 0.5 (labels "1", "1.5", ... at most 18 pixels wide).
  Fitted(W, 0, {0, 0, 0, 0, 0}, {1, 1.0 / 64}, {0, 50, 100}, {1, 2, 3});
  DrawCurve(W, Inputs, Picture);

  const std::vector<std::string> Expected{
      Shape(Kind::Rectangle, -1, -1, 315, 310),
      // X title "X 值" (24 pixels) at ((294 - 38 - 24) div 2 + 38, 276 + 15).
      Text(Kind::TextOut, 154, 291, "X 值"),
      // Y title turned: ybase = 276 - (276 - 20 - 24) div 2 = 160.
      Text(Kind::TextOutVertical, 1, 159, "Y 值"),
      Shape(Kind::Rectangle, 38, 20, 294, 276),
      // X ticks at trunc(256 / 100 * 20 * i + 38): 38, 89.2, 140.4, 191.6, 242.8, 294.
      Text(Kind::TextOut, 34, 276, "0"), Shape(Kind::MoveTo, 38, 21),
      Text(Kind::TextOut, 85, 276, "20"), Shape(Kind::MoveTo, 89, 21), Shape(Kind::LineTo, 89, 275),
      Text(Kind::TextOut, 136, 276, "40"), Shape(Kind::MoveTo, 140, 21), Shape(Kind::LineTo, 140, 275),
      Text(Kind::TextOut, 187, 276, "60"), Shape(Kind::MoveTo, 191, 21), Shape(Kind::LineTo, 191, 275),
      Text(Kind::TextOut, 238, 276, "80"), Shape(Kind::MoveTo, 242, 21), Shape(Kind::LineTo, 242, 275),
      Text(Kind::TextOut, 290, 276, "100"), Shape(Kind::MoveTo, 294, 21),
      // Y ticks at 276 - 256 / 2 * 0.5 * i, labels right-aligned 4 pixels left of the frame.
      Text(Kind::TextOut, 28, 270, "1"), Shape(Kind::MoveTo, 39, 276),
      Text(Kind::TextOut, 16, 206, "1.5"), Shape(Kind::MoveTo, 39, 212), Shape(Kind::LineTo, 293, 212),
      Text(Kind::TextOut, 28, 142, "2"), Shape(Kind::MoveTo, 39, 148), Shape(Kind::LineTo, 293, 148),
      Text(Kind::TextOut, 16, 78, "2.5"), Shape(Kind::MoveTo, 39, 84), Shape(Kind::LineTo, 293, 84),
      Text(Kind::TextOut, 28, 14, "3"), Shape(Kind::MoveTo, 39, 20),
      // Standards (0, 1), (50, 2), (100, 3) at pixels (38, 276), (166, 148), (294, 20).
      Shape(Kind::Ellipse, 32, 270, 44, 282), Shape(Kind::Ellipse, 160, 142, 172, 154),
      Shape(Kind::Ellipse, 288, 14, 300, 26)};
  ASSERT_GE(Picture.Ops.size(), Expected.size());
  const std::vector<RecordingCanvas::Op> Drawn(Picture.Ops.begin(),
                                               Picture.Ops.begin() + static_cast<std::ptrdiff_t>(Expected.size()));
  EXPECT_EQ(Describe(Drawn), Expected);

  const RecordingCanvas::Op& Clear = Picture.Ops[0];
  EXPECT_TRUE(Clear.Pen == PenStyle::Solid && Clear.PenColour == Black && Clear.Brush == White);
  EXPECT_TRUE(Picture.Ops[1].Bold && Picture.Ops[2].Bold);
  for (std::size_t i = 4; i < Expected.size() - 3; ++i) {
    EXPECT_EQ(Picture.Ops[i].Pen, PenStyle::Dot) << i;
    EXPECT_FALSE(Picture.Ops[i].Bold) << i;
  }
  for (std::size_t i = Expected.size() - 3; i < Expected.size(); ++i) {
    EXPECT_TRUE(Picture.Ops[i].Pen == PenStyle::Solid && Picture.Ops[i].PenColour == Red &&
                Picture.Ops[i].Brush == Red);
  }

  // The curve y = 1 + x / 64 at every column c = 38 + k: x = 100 k / 256, pixel 276 - 128 (y - 1) =
  // 276 - 25 k / 32, truncated.
  const std::vector<RecordingCanvas::Op> Curve = CurveOps(Picture);
  ASSERT_EQ(Curve.size(), 257u);
  for (int K = 0; K <= 256; ++K) {
    const auto& O = Curve[static_cast<std::size_t>(K)];
    EXPECT_EQ(O.What, K == 0 ? Kind::MoveTo : Kind::LineTo);
    EXPECT_EQ(O.X1, 38 + K);
    EXPECT_EQ(O.Y1, (276 * 32 - 25 * K) / 32) << K;
    EXPECT_EQ(O.Pen, PenStyle::Solid);
    EXPECT_EQ(O.PenColour, Red);
  }
}

TEST_F(DrawCurveTest, HidesTheCurveOutsideTheFrameAndDrawsTheReenteringSegmentFromOutside) {
  // X axis 0..70 by 10 (standards 0..64), Y axis 1..3. The parabola y = 1 + x / 4 - x^2 / 256 rises above
  // the frame and falls below it: at column c = 38 + k, x = 70 k / 256 and the pixel is
  // 276 - 128 (y - 1) = (9043968 - 286720 k + 1225 k^2) / 32768, truncated toward zero.
  Fitted(W, 2, {2, 0, 0, 0, 0}, {1, 0.25, -1.0 / 256}, {0, 32, 64}, {1, 2, 3});
  DrawCurve(W, Inputs, Picture);
  const std::vector<RecordingCanvas::Op> Curve = CurveOps(Picture);
  ASSERT_EQ(Curve.size(), 257u);
  int Reentries = 0;
  for (int K = 0; K <= 256; ++K) {
    const std::int64_t Numerator = 9043968 - std::int64_t{286720} * K + std::int64_t{1225} * K * K;
    const int Py = static_cast<int>(Numerator / 32768);
    const auto& O = Curve[static_cast<std::size_t>(K)];
    EXPECT_EQ(O.X1, 38 + K);
    EXPECT_EQ(O.Y1, Py) << K;
    if (K == 0) continue;
    const bool Outside = Py < 20 || Py > 276;
    EXPECT_EQ(O.Pen, Outside ? PenStyle::Clear : PenStyle::Solid) << K;
    // The segment back into the frame starts at the previous, outside point: no move in between.
    const int Previous = Curve[static_cast<std::size_t>(K) - 1].Y1;
    if (!Outside && Previous < 20) {
      ++Reentries;
      EXPECT_EQ(O.What, Kind::LineTo);
    }
  }
  EXPECT_EQ(Reentries, 1);
  EXPECT_LT(Curve[100].Y1, 20);   // above the frame in the middle
  EXPECT_GT(Curve[256].Y1, 276);  // below it at the end
}

TEST_F(DrawCurveTest, StopsTheCurveAtTheFirstColumnItCannotCompute) {
  // Five-parameter curve D + (A - D) / (1 + x / C)^n with C = -10, n = 0.5: from x = 10 on the base is
  // not positive, its power falls back to 0 and the division faults. Columns x = 70 k / 256 < 10 are
  // drawn: k = 0..36.
  Fitted(W, 14, {0, 0, 0, 0, 0}, {2, 1, -10, 1, 0.5}, {0, 32, 64}, {1, 2, 3});
  DrawCurve(W, Inputs, Picture);
  const std::vector<RecordingCanvas::Op> Curve = CurveOps(Picture);
  ASSERT_EQ(Curve.size(), 37u);
  EXPECT_EQ(Curve.back().X1, 38 + 36);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST_F(DrawCurveTest, ClampsPixelsBeyondTheIntegerRange) {
  // y = 1E300 x: every point far above the frame, drawn with the clear pen, none lost to an overflow.
  Fitted(W, 0, {0, 0, 0, 0, 0}, {0, 1e300}, {0, 32, 64}, {1, 2, 3});
  DrawCurve(W, Inputs, Picture);
  const std::vector<RecordingCanvas::Op> Curve = CurveOps(Picture);
  ASSERT_EQ(Curve.size(), 257u);
  EXPECT_EQ(Curve[0].Y1, 276 + 128);  // y = 0 at x = 0
  for (std::size_t K = 1; K < Curve.size(); ++K) {
    EXPECT_EQ(Curve[K].Pen, PenStyle::Clear);
    EXPECT_LT(Curve[K].Y1, -1000000);
  }
}

TEST_F(DrawCurveTest, FaultsAfterClearingWhenAllXAreEqual) {
  Fitted(W, 0, {0, 0, 0, 0, 0}, {1, 1}, {5, 5, 5}, {1, 2, 3});
  EXPECT_THROW(DrawCurve(W, Inputs, Picture), ArithmeticFault);
  ASSERT_EQ(Picture.Ops.size(), 1u);
  EXPECT_EQ(Describe(Picture.Ops[0]), "Rectangle -1 -1 315 310");
  ClearArithmeticFlags();
}

TEST_F(DrawCurveTest, DrawsAxesFarFromZeroWithoutLongLoops) {
  Fitted(W, 0, {0, 0, 0, 0, 0}, {1, 0}, {1e9, 1e9 + 0.5, 1e9 + 1}, {1, 2, 3});
  DrawCurve(W, Inputs, Picture);
  const auto Labels = Picture.OfKind(Kind::TextOut);
  // Titles, six X labels 1000000000, 1000000000.2, ..., 1000000001 and five Y labels.
  ASSERT_EQ(Labels.size(), 1u + 6u + 5u);
  EXPECT_EQ(Labels[1].Text, "1000000000");
  EXPECT_EQ(Labels[2].Text, "1000000000.2");
  EXPECT_EQ(Labels[6].Text, "1000000001");
}

struct DecadeCase {
  const char* Name;
  double MinPositive, Max;
  int Lo, Hi;
};

class ComputeDecadesGives : public ::testing::TestWithParam<DecadeCase> {};

TEST_P(ComputeDecadesGives, PowersOfTenAroundTheRange) {
  const DecadeCase& C = GetParam();
  const DecadeRange D = ComputeDecades(C.MinPositive, C.Max);
  EXPECT_EQ(D.Lo, C.Lo);
  EXPECT_EQ(D.Hi, C.Hi);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ComputeDecadesGives,
    ::testing::Values(DecadeCase{"FourDecades", 0.05, 50, -2, 2}, DecadeCase{"OneDecadeBetweenPowers", 1, 10, 0, 1},
                      DecadeCase{"OneValueOnAPower", 1000, 1000, 3, 4},
                      DecadeCase{"OneValueBetweenPowers", 0.003, 0.003, -3, -2},
                      DecadeCase{"JustAroundAPower", 999.9999, 1000.1, 2, 4},
                      DecadeCase{"ThirteenDecades", 3e-7, 2e5, -7, 6}),
    [](const ::testing::TestParamInfo<DecadeCase>& Info) { return Info.param.Name; });

TEST(ComputeDecades, FaultsWithoutAPositiveRange) {
  EXPECT_THROW(ComputeDecades(0, 1), ArithmeticFault);
  EXPECT_THROW(ComputeDecades(-1, 5), ArithmeticFault);
  EXPECT_THROW(ComputeDecades(5, 1), ArithmeticFault);
  EXPECT_THROW(ComputeDecades(1, INFINITY), ArithmeticFault);
  EXPECT_THROW(ComputeDecades(1, 1.7e308), ArithmeticFault);  // 10^309 is beyond the double range
  ClearArithmeticFlags();
}

TEST(DecadeLabel, CompactWithinSixDecimalsElsePowerNotation) {
  const std::vector<std::pair<std::pair<int, int>, std::string>> Cases{
      {{1, -2}, "0.01"}, {{2, -1}, "0.2"},      {{5, 0}, "5"},       {{1, 3}, "1000"},  {{5, 6}, "5000000"},
      {{1, -6}, "0.000001"}, {{5, -7}, "5E-7"}, {{1, 7}, "1E7"},     {{2, -30}, "2E-30"}};
  for (const auto& [Tick, Label] : Cases) EXPECT_EQ(DecadeLabel(Tick.first, Tick.second), Label) << Label;
}

// The X tick calls of a picture: from the frame rectangle to the first Y label.
std::vector<std::string> XTickOps(const RecordingCanvas& Picture, int Left) {
  std::vector<std::string> Ops;
  bool InTicks = false;
  for (const auto& O : Picture.Ops) {
    if (O.What == Kind::Rectangle && O.X1 == Left) {
      InTicks = true;
      continue;
    }
    if (!InTicks) continue;
    if (O.What == Kind::MoveTo && O.X1 == Left + 1) break;  // the first Y grid line
    Ops.push_back(Describe(O));
  }
  if (!Ops.empty()) Ops.pop_back();  // the first Y label, drawn before its grid line
  return Ops;
}

TEST_F(DrawCurveTest, LogAxisOverFourDecadesHasGridAtOneTwoFiveAndLabelsAtThePowers) {
  // X 0.05 .. 50: decades 10^-2 .. 10^2 over 256 pixels, 64 per decade; M 10^K at
  // trunc(38 + 64 (K + 2 + log10 M)): log10 2 = 0.30103 gives 19.27, log10 5 = 0.69897 gives 44.73. The
  // lowest Y label ends at 38 - 4 = 34, level with the X labels: "0.01" starts 6 pixels right of it, at 40.
  Fitted(W, 0, {0, 0, 0, 0, 0}, {1, 0}, {0.05, 1, 50}, {1, 2, 3});
  DrawCurve(W, Inputs, Picture, PlotOptions{true});
  const std::vector<std::string> Expected{
      Text(Kind::TextOut, 40, 276, "0.01"), Shape(Kind::MoveTo, 38, 21),
      Shape(Kind::MoveTo, 57, 21), Shape(Kind::LineTo, 57, 275),
      Shape(Kind::MoveTo, 82, 21), Shape(Kind::LineTo, 82, 275),
      Text(Kind::TextOut, 98, 276, "0.1"), Shape(Kind::MoveTo, 102, 21), Shape(Kind::LineTo, 102, 275),
      Shape(Kind::MoveTo, 121, 21), Shape(Kind::LineTo, 121, 275),
      Shape(Kind::MoveTo, 146, 21), Shape(Kind::LineTo, 146, 275),
      Text(Kind::TextOut, 162, 276, "1"), Shape(Kind::MoveTo, 166, 21), Shape(Kind::LineTo, 166, 275),
      Shape(Kind::MoveTo, 185, 21), Shape(Kind::LineTo, 185, 275),
      Shape(Kind::MoveTo, 210, 21), Shape(Kind::LineTo, 210, 275),
      Text(Kind::TextOut, 226, 276, "10"), Shape(Kind::MoveTo, 230, 21), Shape(Kind::LineTo, 230, 275),
      Shape(Kind::MoveTo, 249, 21), Shape(Kind::LineTo, 249, 275),
      Shape(Kind::MoveTo, 274, 21), Shape(Kind::LineTo, 274, 275),
      Text(Kind::TextOut, 290, 276, "100"), Shape(Kind::MoveTo, 294, 21)};
  EXPECT_EQ(XTickOps(Picture, 38), Expected);
  // Standards at log positions: 0.05 at 38 + 64 * 0.69897 = 82.7, 1 at 166, 50 at 166 + 64 * 1.69897 = 274.7.
  const auto Discs = Picture.OfKind(Kind::Ellipse);
  ASSERT_EQ(Discs.size(), 3u);
  EXPECT_EQ(Discs[0].X1, 82 - 6);
  EXPECT_EQ(Discs[1].X1, 166 - 6);
  EXPECT_EQ(Discs[2].X1, 274 - 6);
}

TEST_F(DrawCurveTest, LogAxisWithinOneDecadeLabelsOneTwoAndFive) {
  // X 1 .. 10: one decade over 256 pixels; 2 at 38 + 256 * 0.30103 = 115.06, 5 at 38 + 256 * 0.69897 = 216.94.
  Fitted(W, 0, {0, 0, 0, 0, 0}, {1, 0}, {1, 3, 10}, {1, 2, 3});
  DrawCurve(W, Inputs, Picture, PlotOptions{true});
  const std::vector<std::string> Expected{
      Text(Kind::TextOut, 40, 276, "1"), Shape(Kind::MoveTo, 38, 21),
      Text(Kind::TextOut, 111, 276, "2"), Shape(Kind::MoveTo, 115, 21), Shape(Kind::LineTo, 115, 275),
      Text(Kind::TextOut, 212, 276, "5"), Shape(Kind::MoveTo, 216, 21), Shape(Kind::LineTo, 216, 275),
      Text(Kind::TextOut, 290, 276, "10"), Shape(Kind::MoveTo, 294, 21)};
  EXPECT_EQ(XTickOps(Picture, 38), Expected);
}

TEST_F(DrawCurveTest, LogAxisSamplesTheCurveEvenlyInLogDose) {
  // Four-parameter logistic y = 0.1 + 1.9 / (1 + x) (A 2, B 1, C 1, D 0.1) on X 0.01 .. 100, Y axis 0..2:
  // column 38 + k samples x = 10^(k / 64 - 2) and draws pixel trunc(276 - 128 y).
  auto F = [](double X) { return 0.1 + 1.9 / (1 + X); };
  Fitted(W, 13, {0, 0, 0, 0, 0}, {2, 1, 1, 0.1}, {0.01, 1, 100}, {F(0.01), F(1), F(100)});
  DrawCurve(W, Inputs, Picture, PlotOptions{true});
  const std::vector<RecordingCanvas::Op> Curve = CurveOps(Picture);
  ASSERT_EQ(Curve.size(), 257u);
  for (std::size_t K = 0; K < Curve.size(); ++K) {
    EXPECT_EQ(Curve[K].X1, 38 + static_cast<int>(K));
    if (K > 0) {
      EXPECT_GE(Curve[K].Y1, Curve[K - 1].Y1) << K;  // a falling curve, drawn downwards
    }
  }
  // Exact pixels 22.41, 27.45, 42.11, 85.05, 141.6, 187.36, 241.09, 246.23, 260.79 (worked in 40 digits).
  const std::vector<std::pair<int, int>> Pixels{{0, 22},   {32, 27},   {64, 42},   {100, 85}, {128, 141},
                                                {150, 187}, {192, 241}, {200, 246}, {256, 260}};
  for (const auto& [K, Py] : Pixels) EXPECT_EQ(Curve[static_cast<std::size_t>(K)].Y1, Py) << K;
}

TEST_F(DrawCurveTest, LogAxisStopsTheCurveWhereItCannotBeComputed) {
  // The five-parameter curve of the linear case fails from x = 10 on: on 10^-2 .. 10^2 that is column
  // 38 + 192, so columns k = 0..191 are drawn.
  Fitted(W, 14, {0, 0, 0, 0, 0}, {2, 1, -10, 1, 0.5}, {0.01, 1, 100}, {1, 2, 3});
  DrawCurve(W, Inputs, Picture, PlotOptions{true});
  EXPECT_EQ(CurveOps(Picture).size(), 192u);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

struct ZeroDoseCase {
  const char* Name;
  int XTransform;
  const char* Note;
};

class LogAxisZeroDoses : public DrawCurveTest, public ::testing::WithParamInterface<ZeroDoseCase> {};

TEST_P(LogAxisZeroDoses, AreHollowDiscsOnTheLeftFrameWithANoteUnderTheXTitle) {
  // X 0, 0, 1, 10 and Y 2, 2, 1.5, 1: decade 1..10, Y axis 1..2 by 0.2. The note takes a line of 18
  // pixels off the frame: bottom 309 - 33 - 18 = 258, so y = 2 is at pixel 20, 1.5 at 139 and 1 at 258.
  Inputs.XTransform = GetParam().XTransform;
  Fitted(W, 0, {0, 0, 0, 0, 0}, {2.5, -0.1}, {0, 0, 1, 10}, {2, 2, 1.5, 1});
  DrawCurve(W, Inputs, Picture, PlotOptions{true});

  const std::string Note = GetParam().Note;
  const auto Texts = Picture.OfKind(Kind::TextOut);
  ASSERT_GE(Texts.size(), 2u);
  EXPECT_EQ(Describe(Texts[0]), Text(Kind::TextOut, 154, 273, "X 值"));
  const int NoteWidth = RecordingCanvas::WidthOf(Note);
  EXPECT_EQ(Describe(Texts[1]), Text(Kind::TextOut, (256 - NoteWidth) / 2 + 38, 291, Note.c_str()));
  EXPECT_FALSE(Texts[1].Bold);
  EXPECT_EQ(Describe(Picture.OfKind(Kind::Rectangle)[1]), Shape(Kind::Rectangle, 38, 20, 294, 258));

  const auto Discs = Picture.OfKind(Kind::Ellipse);
  const std::vector<std::string> Expected{
      Shape(Kind::Ellipse, 32, 14, 44, 26), Shape(Kind::Ellipse, 32, 14, 44, 26),  // hollow, on the frame
      Shape(Kind::Ellipse, 32, 133, 44, 145), Shape(Kind::Ellipse, 288, 252, 300, 264)};
  EXPECT_EQ(Describe(Discs), Expected);
  for (std::size_t i = 0; i < Discs.size(); ++i) {
    EXPECT_EQ(Discs[i].Pen, PenStyle::Solid);
    EXPECT_EQ(Discs[i].PenColour, Red);
    EXPECT_EQ(Discs[i].Brush, i < 2 ? White : Red) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Notes, LogAxisZeroDoses,
                         ::testing::Values(ZeroDoseCase{"Dose", 0, "剂量≤0的标准点画在左边框上 (空心圆)"},
                                           ZeroDoseCase{"TransformedX", 2, "X≤0的标准点画在左边框上 (空心圆)"}),
                         [](const ::testing::TestParamInfo<ZeroDoseCase>& Info) { return Info.param.Name; });

TEST_F(DrawCurveTest, LogAxisWithoutAPositiveXDrawsTheLinearPicture) {
  Fitted(W, 0, {0, 0, 0, 0, 0}, {3, 1}, {-2, -1, 0}, {1, 2, 3});
  DrawCurve(W, Inputs, Picture);
  RecordingCanvas Log{314, 309};
  DrawCurve(W, Inputs, Log, PlotOptions{true});
  EXPECT_EQ(Describe(Log.Ops), Describe(Picture.Ops));
  ASSERT_EQ(Log.Ops.size(), Picture.Ops.size());
  for (std::size_t i = 0; i < Log.Ops.size(); ++i) {
    EXPECT_TRUE(Log.Ops[i].Pen == Picture.Ops[i].Pen && Log.Ops[i].Brush == Picture.Ops[i].Brush &&
                Log.Ops[i].Bold == Picture.Ops[i].Bold)
        << i;
  }
}

}  // namespace
}  // namespace quorvel
