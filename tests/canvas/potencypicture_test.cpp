// The potency picture: each preparation's colour on its points and its line, the lines and curves where the
// fit's numbers put them (computed here from numbers made independently of the program), the legend, the
// warning line, and what is drawn when the analysis was refused or there is nothing to place.
#include "canvas/potencypicture.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/picture.h"
#include "numeric/fpguard.h"
#include "plate/platepotency.h"
#include "support/pictures.h"
#include "support/potency_fixture.h"
#include "support/sourcefile.h"

namespace quorvel {
namespace {

using testing::CountOf;

// The preparations of the shipped sample's plate P1 (S, T-A, T-B, eight two-fold doses 0.0625 to 8 in
// duplicate), read through the plate adapter.
std::vector<Preparation> SamplePlate() {
  const PlateFile File = ReadPlateFile(testing::SourceFile("samples/potency.csv"));
  PlatePotencyInput In;
  std::string Problem;
  EXPECT_TRUE(PlatePreparations(File.Plates.at(0), In, Problem)) << Problem;
  return In.Preparations;
}

// Whether a pixel of Colour lies within Reach pixels of (X, Y).
bool ColourNear(const QImage& Image, QRgb Colour, double X, double Y, int Reach = 2) {
  const int Cx = static_cast<int>(std::lround(X)), Cy = static_cast<int>(std::lround(Y));
  for (int Dy = -Reach; Dy <= Reach; ++Dy)
    for (int Dx = -Reach; Dx <= Reach; ++Dx)
      if (Image.valid(Cx + Dx, Cy + Dy) && Image.pixel(Cx + Dx, Cy + Dy) == (Colour | 0xFF000000u)) return true;
  return false;
}

class PotencyPicture : public ::testing::Test {
 protected:
  void SetUp() override { EnsureImageSupport(); }
};

TEST_F(PotencyPicture, ColoursAreDistinctAndTheStandardIsBlack) {
  EXPECT_EQ(PotencyColour(0), 0x000000u);
  for (std::size_t I = 1; I < 7; ++I)
    for (std::size_t J = 0; J < I; ++J) EXPECT_NE(PotencyColour(I), PotencyColour(J));
  EXPECT_EQ(PotencyColour(7), PotencyColour(0));  // round again
}

// The parallel line on the doses 0.5, 1 and 2 (ranks 4..6): each preparation's line has the common slope
// b = 0.6993464210709249 (numpy.linalg.lstsq of fit (3) on those doses, the value of potency_sample_test.cpp)
// and passes through its mean response at its mean ln dose, both computed here from the wells themselves.
TEST_F(PotencyPicture, ParallelLinesPassWhereTheCommonSlopeAndTheMeansPutThem) {
  const std::vector<Preparation> Preps = SamplePlate();
  PotencyOptions O;
  O.Doses = {4, 6};
  const PotencyResult R = AnalysePotency(Preps, O);
  ASSERT_TRUE(R.Ok) << R.Message;
  const QImage Image = DrawPotencyPicture(Preps, R);
  ASSERT_EQ(Image.size(), QSize(PotencyPictureWidth, PotencyPictureHeight));
  const PotencyPictureGeometry G = PotencyPictureGeometryOf(Preps, R);
  ASSERT_TRUE(G.Drawable);
  // The doses 0.0625 .. 8 span the decades 10^-2 .. 10^1; the responses 0.149 .. 2.504 the steps 0 .. 3.
  EXPECT_EQ(G.DecadeLo, -2);
  EXPECT_EQ(G.DecadeHi, 1);
  EXPECT_EQ(G.YLo, 0);
  EXPECT_GE(G.YHi, 2.504);
  const double Slope = 0.6993464210709249;
  for (std::size_t P = 0; P < Preps.size(); ++P) {
    SCOPED_TRACE(Preps[P].Name);
    double SumX = 0, SumY = 0;
    int N = 0;
    for (const PotencyWell& W : Preps[P].Wells)
      if (W.Dose >= 0.5 && W.Dose <= 2) {
        SumX += std::log(W.Dose);
        SumY += W.Response;
        ++N;
      }
    ASSERT_EQ(N, 6);
    for (double Z : {0.55, 0.8, 1.2, 1.5, 1.9}) {
      const double Y = SumY / N + Slope * (std::log(Z) - SumX / N);
      EXPECT_TRUE(ColourNear(Image, PotencyColour(P), G.PixelX(Z), G.PixelY(Y))) << "at dose " << Z;
    }
    // Not drawn beyond the linear part: halfway between the doses 2 and 4 the line's prolongation is empty.
    const double Beyond = std::sqrt(8.0);
    const double YBeyond = SumY / N + Slope * (std::log(Beyond) - SumX / N);
    EXPECT_FALSE(ColourNear(Image, PotencyColour(P), G.PixelX(Beyond), G.PixelY(YBeyond), 1));
  }
}

// The parallel 4PL: the shape and ln R of plate P1 from scipy.optimize.least_squares(method='lm', xtol = ftol
// = gtol = 1e-15) of all 48 wells as one problem, y = D + (A - D) / (1 + (R z / C)^B) with R = 1 for S,
// started at A, B, C, D = 2.6, -1.2, 1.0, 0.08 and ln R = 0 (RSS 0.0670877647584, as in potency_sample_test).
TEST_F(PotencyPicture, ParallelCurvesPassWhereTheJointFitPutsThem) {
  const std::vector<Preparation> Preps = SamplePlate();
  PotencyOptions O;
  O.Model = PotencyModel::Logistic4;
  const PotencyResult R = AnalysePotency(Preps, O);
  ASSERT_TRUE(R.Ok && R.Curve.Converged) << R.Message << R.Curve.Reason;
  const QImage Image = DrawPotencyPicture(Preps, R);
  const PotencyPictureGeometry G = PotencyPictureGeometryOf(Preps, R);
  const double A = 2.6204430331191944, B = -1.1742733106395353, C = 1.0198591889931503, D = 0.07748590541173735;
  const double LnR[] = {0, -0.26609407610173347, 0.24871016435592183};
  for (std::size_t P = 0; P < 3; ++P) {
    SCOPED_TRACE(Preps[P].Name);
    int Found = 0, Tried = 0;
    for (double Z = 0.07; Z < 7.5; Z *= 1.37) {
      const double Y = D + (A - D) / (1 + std::pow(std::exp(LnR[P]) * Z / C, B));
      ++Tried;
      Found += ColourNear(Image, PotencyColour(P), G.PixelX(Z), G.PixelY(Y));
    }
    // Where the three curves cross another's colour may sit on top: nearly every place shows its own.
    EXPECT_GE(Found, Tried - 2) << Found << " of " << Tried;
  }
}

TEST_F(PotencyPicture, EachPreparationsColourAppearsOnItsPoints) {
  const std::vector<Preparation> Preps = SamplePlate();
  const PotencyResult R = AnalysePotency(Preps, PotencyOptions{});
  const QImage Image = DrawPotencyPicture(Preps, R);
  const PotencyPictureGeometry G = PotencyPictureGeometryOf(Preps, R);
  for (std::size_t P = 0; P < Preps.size(); ++P) {
    SCOPED_TRACE(Preps[P].Name);
    // Every well's marker shows its colour within the marker's radius (4 pixels) of its place, unless a
    // preparation drawn later covers that place.
    for (const PotencyWell& W : Preps[P].Wells) {
      const double X = G.PixelX(W.Dose), Y = G.PixelY(W.Response);
      bool Covered = false;
      for (std::size_t Q = P + 1; Q < Preps.size(); ++Q) Covered = Covered || ColourNear(Image, PotencyColour(Q), X, Y, 0);
      EXPECT_TRUE(Covered || ColourNear(Image, PotencyColour(P), X, Y, 4)) << W.Well;
    }
    EXPECT_GT(CountOf(Image, PotencyColour(P) | 0xFF000000u, G.Plot), 100);
  }
  // The last one drawn is never covered: its marker's centre has its colour.
  for (const PotencyWell& W : Preps.back().Wells)
    EXPECT_TRUE(ColourNear(Image, PotencyColour(2), G.PixelX(W.Dose), G.PixelY(W.Response), 0)) << W.Well;
}

TEST_F(PotencyPicture, FlagsStandUnderTheTitleInRed) {
  const std::vector<Preparation> Preps = SamplePlate();
  // All eight doses as one straight line: non-linearity is significant (the curve bends), a flag.
  const PotencyResult Flagged = AnalysePotency(Preps, PotencyOptions{});
  ASSERT_TRUE(Flagged.Ok);
  ASSERT_TRUE(Flagged.Flags & FlagNonLinear);
  const QRect Under(0, 20, PotencyPictureWidth, 20);
  EXPECT_GT(CountOf(DrawPotencyPicture(Preps, Flagged), qRgb(0xA0, 0, 0), Under), 20);
  PotencyOptions Middle;
  Middle.Doses = {4, 6};
  const PotencyResult Clean = AnalysePotency(Preps, Middle);
  ASSERT_EQ(Clean.Flags, 0u);
  EXPECT_EQ(CountOf(DrawPotencyPicture(Preps, Clean), qRgb(0xA0, 0, 0), Under), 0);
}

TEST_F(PotencyPicture, ARefusedAnalysisShowsTheWellsItCanAndItsMessage) {
  using testing::MakePreparation;
  // A standard with a dose of 0 (refused), a test with a response the log cannot take.
  const std::vector<Preparation> Preps{MakePreparation("S", {{0, {0.1}}, {1, {0.5, 0.52}}, {2, {0.9, 0.88}}}),
                                       MakePreparation("T", {{1, {-0.4}}, {2, {0.7, 0.71}}})};
  PotencyOptions O;
  O.Transform = 2;
  const PotencyResult R = AnalysePotency(Preps, O);
  ASSERT_FALSE(R.Ok);
  const QImage Image = DrawPotencyPicture(Preps, R);
  EXPECT_GT(CountOf(Image, qRgb(0xA0, 0, 0), QRect(0, 20, PotencyPictureWidth, 20)), 20);
  const PotencyPictureGeometry G = PotencyPictureGeometryOf(Preps, R);
  ASSERT_TRUE(G.Drawable);
  EXPECT_TRUE(ColourNear(Image, PotencyColour(1), G.PixelX(2), G.PixelY(std::log10(0.7)), 1));
  // Nothing placeable at all: the frame and its words, no fault left behind.
  ClearArithmeticFlags();
  const std::vector<Preparation> Nothing{MakePreparation("S", {{0, {1}}}), MakePreparation("T", {{-1, {1}}})};
  const PotencyResult None = AnalysePotency(Nothing, PotencyOptions{});
  EXPECT_FALSE(PotencyPictureGeometryOf(Nothing, None).Drawable);
  EXPECT_FALSE(DrawPotencyPicture(Nothing, None).isNull());
  EXPECT_FALSE(DrawPotencyPicture({}, None).isNull());
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST_F(PotencyPicture, ASmallerOrLargerSizeIsDrawnAsAsked) {
  const std::vector<Preparation> Preps = SamplePlate();
  const PotencyResult R = AnalysePotency(Preps, PotencyOptions{});
  PotencyPictureOptions O;
  O.Width = 800;
  O.Height = 600;
  O.Title = "板 P1";
  EXPECT_EQ(DrawPotencyPicture(Preps, R, O).size(), QSize(800, 600));
  O.Width = 10;
  O.Height = 10;
  EXPECT_EQ(DrawPotencyPicture(Preps, R, O).size(), QSize(240, 180));
}

}  // namespace
}  // namespace quorvel
