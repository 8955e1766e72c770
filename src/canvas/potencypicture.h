// potencypicture: the picture of a relative-potency assay, for the window's potency dialog and the batch
// tool's PNGs. Each preparation's wells as points (filled when in the linear part of the parallel line,
// hollow when left out of it) and its fitted parallel line or curve, on a log-dose axis, one colour and one
// marker shape per preparation, with a legend in the corner the data leave free. The colours are Okabe and
// Ito's, which stay apart under every common colour-vision deficiency; the shapes tell the preparations
// apart in grey too. The assay's flags, or the reason it could not be analysed, stand under the title.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>
#include <QRgb>

#include "assay/potency.h"

namespace quorvel {

inline constexpr int PotencyPictureWidth = 480;
inline constexpr int PotencyPictureHeight = 360;

struct PotencyPictureOptions {
  int Width = PotencyPictureWidth, Height = PotencyPictureHeight;  // at least 240 x 180 is drawn
  std::string Title;  // before the model's name in the title line (e.g. the plate); "" for the model alone
};

// The colour of preparation Index (0 the standard: black; then blue, vermillion, bluish green, reddish
// purple, orange, sky blue, and round again).
QRgb PotencyColour(std::size_t Index);

// Where the plot sits and what its axes span. The X axis is log10 of the dose in the units of the analysis
// (a dose times its preparation's assigned potency when the doses are dilutions), from one power of ten to
// another; the Y axis the response as analysed (after the transform), on round steps.
struct PotencyPictureGeometry {
  bool Drawable = false;  // some well has a positive dose and a response the transform takes
  QRect Plot;             // inside the frame: X from Plot.left() to Plot.right(), Y from Plot.bottom() up
  int DecadeLo = 0, DecadeHi = 1;
  double YLo = 0, YHi = 1;
  double PixelX(double Dose) const;  // Dose > 0
  double PixelY(double Response) const;
};

// The geometry DrawPotencyPicture uses for these preparations and this result (the result's options say
// the transform and whether doses are dilutions).
PotencyPictureGeometry PotencyPictureGeometryOf(const std::vector<Preparation>& Preparations,
                                                const PotencyResult& Result, const PotencyPictureOptions& Options = {});

// The picture (RGB32, not antialiased, so every drawn pixel has its preparation's exact colour) of the
// wells of Preparations and the lines or curves of Result, which AnalysePotency made from them. A refused
// analysis (Result.Ok false) draws the wells it can with its message; wells whose dose or response cannot
// be placed are left out. Needs a QGuiApplication (EnsureImageSupport in picture.h); leaves the caller's
// IEEE flags as they were; never throws ArithmeticFault. Its PNG form: PngBytes (picture.h).
QImage DrawPotencyPicture(const std::vector<Preparation>& Preparations, const PotencyResult& Result,
                          const PotencyPictureOptions& Options = {});

}  // namespace quorvel
