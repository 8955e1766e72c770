// The picture of a plate: its size for each plate, every well's disc coloured on the one scale, the marks of
// kinds, exclusions, flags and missing readings, and the caller's IEEE flags left alone.
#include "canvas/platemap.h"

#include <cfenv>

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include "canvas/picture.h"

namespace quorvel {
namespace {

PlateWell Well(const std::string& Name, WellKind Kind, double Response) {
  PlateWell W;
  W.Well = Name;
  W.Kind = Kind;
  W.HasResponse = true;
  W.Response = Response;
  W.ResponseText = std::to_string(Response);
  return W;
}

// Pixels of Colour within Half pixels of Centre.
int CountNear(const QImage& Image, QPoint Centre, int Half, QRgb Colour) {
  int N = 0;
  for (int Y = Centre.y() - Half; Y <= Centre.y() + Half; ++Y)
    for (int X = Centre.x() - Half; X <= Centre.x() + Half; ++X) N += (Image.pixel(X, Y) & 0xFFFFFF) == (Colour & 0xFFFFFF);
  return N;
}

class PlateMap : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureImageSupport();
    P.Name = "Plate 1";
    P.Wells = {Well("A1", WellKind::Standard, 0.0), Well("A2", WellKind::Standard, 2.0), Well("A3", WellKind::Unknown, 1.0)};
    PlateWell Saturated;
    Saturated.Well = "B1";
    Saturated.ResponseText = "OVRFLW";
    P.Wells.push_back(Saturated);
    PlateWell Excluded = Well("B2", WellKind::Blank, 1.0);
    Excluded.Excluded = true;
    P.Wells.push_back(Excluded);
    P.Wells.push_back(Well("C1", WellKind::Unknown, 1.0));
    PlateWell Predict;
    Predict.Well = "C2";
    Predict.Kind = WellKind::Predict;
    P.Wells.push_back(Predict);
  }
  Plate P;
};

TEST_F(PlateMap, TheShapeFollowsTheWellsOrIsGiven) {
  const QImage Small = DrawPlateMap(P);  // C2 fits the 12-well plate (3 x 4)
  EXPECT_EQ(Small.size(), PlateMapGeometryOf({3, 4}).Size);
  const QImage Ninety = DrawPlateMap(P, {{8, 12}, {}, ""});
  EXPECT_EQ(Ninety.size(), PlateMapGeometryOf({8, 12}).Size);
  P.Wells.push_back(Well("P24", WellKind::Unknown, 1.0));
  const QImage Big = DrawPlateMap(P);
  EXPECT_EQ(Big.size(), PlateMapGeometryOf({16, 24}).Size);
  EXPECT_EQ(Big.format(), QImage::Format_RGB32);
  // Every well's cell inside the picture, the legend right of the last column.
  for (const PlateShape& S : {PlateShape{2, 3}, PlateShape{8, 12}, PlateShape{16, 24}, PlateShape{32, 48}}) {
    const PlateMapGeometry G = PlateMapGeometryOf(S);
    EXPECT_GE(G.Pitch, 14);
    EXPECT_LT(G.Left + S.Columns * G.Pitch + 150, G.Size.width());
    EXPECT_LT(G.Top + S.Rows * G.Pitch, G.Size.height());
  }
}

TEST_F(PlateMap, ResponsesOnOneScaleFromTheLowestToTheHighest) {
  const QImage Image = DrawPlateMap(P, {{8, 12}, {}, ""});
  const PlateMapGeometry G = PlateMapGeometryOf({8, 12});
  // Viridis at 0, 0.5 and 1, as matplotlib publishes it: #440154, #21918C, #FDE725.
  EXPECT_EQ(Image.pixel(G.Centre(0, 0)) & 0xFFFFFF, 0x440154u);
  EXPECT_EQ(Image.pixel(G.Centre(0, 1)) & 0xFFFFFF, 0xFDE725u);
  EXPECT_EQ(Image.pixel(G.Centre(0, 2)) & 0xFFFFFF, 0x21918Cu);
  EXPECT_EQ(Image.pixel(G.Centre(2, 0)) & 0xFFFFFF, 0x21918Cu);
  // An empty place of the plate stays white at its centre.
  EXPECT_EQ(Image.pixel(G.Centre(7, 11)) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PlateMap, MissingReadingsExclusionsAndFlagsAreMarked) {
  std::vector<bool> Flagged(P.Wells.size(), false);
  Flagged[5] = true;  // C1
  const QImage Image = DrawPlateMap(P, {{8, 12}, Flagged, ""});
  const PlateMapGeometry G = PlateMapGeometryOf({8, 12});
  const int Half = G.Pitch / 4;
  // B1's hatching: grey lines on white, and no colour of the scale.
  EXPECT_GT(CountNear(Image, G.Centre(1, 0), Half, 0x606060), 5);
  EXPECT_GT(CountNear(Image, G.Centre(1, 0), Half, 0xFFFFFF), 5);
  // B2 crossed out through its centre.
  EXPECT_EQ(Image.pixel(G.Centre(1, 1)) & 0xFFFFFF, 0x000000u);
  // C1's corner mark in the top right of its cell; C2 (a dose to predict, nothing read) plain white inside.
  const QPoint Corner(G.Left + G.Pitch - 5, G.Top + 2 * G.Pitch + 5);
  EXPECT_EQ(Image.pixel(Corner) & 0xFFFFFF, 0xD55E00u);
  const int Inside = G.Pitch / 5;
  EXPECT_EQ(CountNear(Image, G.Centre(2, 1), Inside, 0xFFFFFF), (2 * Inside + 1) * (2 * Inside + 1));
  // A standard's ring is thicker than an unknown's: count the near-black pixels around each disc.
  const auto Dark = [&](QPoint C) {
    int N = 0;
    for (int Y = C.y() - G.Pitch / 2; Y < C.y() + G.Pitch / 2; ++Y)
      for (int X = C.x() - G.Pitch / 2; X < C.x() + G.Pitch / 2; ++X) N += qGray(Image.pixel(X, Y)) < 60;
    return N;
  };
  EXPECT_GT(Dark(G.Centre(0, 1)), Dark(G.Centre(0, 2)) * 2);
}

TEST_F(PlateMap, TheLegendExplainsTheRingsOfTheKindsOnThePlate) {
  // The legend's key rows: 20 pixels apart below the 160-pixel scale that starts 24 below the grid's top;
  // each row's sample disc is grey (#D8D8D8) at its centre, the exclusion key crossed out in black.
  const PlateMapGeometry G = PlateMapGeometryOf({8, 12});
  const auto KeyCentre = [&](int Row) { return QPoint(G.Left + 12 * G.Pitch + 20 + 9, G.Top + 24 + 160 + 16 + Row * 20 + 10); };
  const QImage Plain = DrawPlateMap(P, {{8, 12}, {}, ""});
  EXPECT_EQ(Plain.pixel(KeyCentre(5)) & 0xFFFFFF, 0x000000u);  // 排除 after 预测
  P.Wells.push_back(Well("D1", WellKind::Qc, 1.0));
  P.Wells.push_back(Well("D2", WellKind::Test, 1.0));
  const QImage Kinds = DrawPlateMap(P, {{8, 12}, {}, ""});
  EXPECT_EQ(Kinds.pixel(KeyCentre(5)) & 0xFFFFFF, 0xD8D8D8u);  // 质控
  EXPECT_EQ(Kinds.pixel(KeyCentre(6)) & 0xFFFFFF, 0xD8D8D8u);  // 供试品 (no anchor on the plate)
  EXPECT_EQ(Kinds.pixel(KeyCentre(7)) & 0xFFFFFF, 0x000000u);  // 排除
  EXPECT_LT(KeyCentre(9).y() + 10, G.Size.height());            // the last key inside the picture
}

TEST_F(PlateMap, AsPngAndWithoutTouchingTheCallersFlags) {
  P.Wells.push_back(Well("D1", WellKind::Unknown, 1e308));
  P.Wells.push_back(Well("D2", WellKind::Unknown, -1e308));
  P.Wells.push_back(Well("S1", WellKind::Unknown, 1.0));  // no place on a plate: counted, not drawn
  std::feclearexcept(FE_ALL_EXCEPT);
  const QImage Image = DrawPlateMap(P);
  EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0);
  QByteArray Png = PngBytes(Image);
  ASSERT_FALSE(Png.isEmpty());
  QBuffer Buffer(&Png);
  QImageReader Reader(&Buffer, "PNG");
  EXPECT_EQ(Reader.read().size(), Image.size());
}

TEST(PlateMapColours, TheScaleRunsThroughViridis) {
  EXPECT_EQ(PlateMapColour(0) & 0xFFFFFF, 0x440154u);
  EXPECT_EQ(PlateMapColour(0.1) & 0xFFFFFF, 0x482475u);
  EXPECT_EQ(PlateMapColour(1) & 0xFFFFFF, 0xFDE725u);
  EXPECT_EQ(PlateMapColour(-3) & 0xFFFFFF, 0x440154u);
  EXPECT_EQ(PlateMapColour(7) & 0xFFFFFF, 0xFDE725u);
  EXPECT_EQ(PlateMapColour(std::nan("")) & 0xFFFFFF, 0x21918Cu);
  // Halfway between #440154 and #482475: (0x44+0x48)/2 = 0x46, (0x01+0x24)/2 = 18.5 -> 19, (0x54+0x75)/2 = 100.5 -> 101.
  EXPECT_EQ(PlateMapColour(0.05) & 0xFFFFFF, static_cast<QRgb>((0x46 << 16) | (19 << 8) | 101));
}

}  // namespace
}  // namespace quorvel
