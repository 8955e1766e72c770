#include "assay/plot.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assay/recorders.h"
#include "numeric/fpguard.h"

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
  W.CurrentModel = Model;
  W.ModelOptions = std::move(Options);
  W.FitParams = std::move(Params);
  W.Catalogue.ChooseModel(Model, W.ModelOptions);
  W.StdCount = static_cast<int>(X.size());
  AllocVector(W.StdX, W.StdCount);
  AllocVector(W.StdY, W.StdCount);
  for (int i = 1; i <= W.StdCount; ++i) {
    W.StdX[i] = X[static_cast<std::size_t>(i - 1)];
    W.StdY[i] = Y[static_cast<std::size_t>(i - 1)];
  }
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

}  // namespace
}  // namespace quorvel
