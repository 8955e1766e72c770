#include "assay/plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "assay/curve.h"
#include "assay/numtext.h"
#include "models/texts.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

constexpr double Tolerance = 1e-8;
// More walking than this from the estimated multiple (or more intervals) means a range that no picture
// can show.
constexpr int MaxSteps = 1000;

// The largest integer k with 10^k <= V, decided on V's exact decimal expansion (every double has at most
// 767 significant digits), not on ln V / ln 10, which gives 2.9999999999999996 for 1000.
int DecadeExponent(double V) {
  char Text[1024];
  const auto Written = std::to_chars(Text, Text + sizeof Text, V, std::chars_format::scientific, 766);
  const char* Exponent = std::find(Text, Written.ptr, 'e') + 1;
  if (*Exponent == '+') ++Exponent;
  int K = 0;
  std::from_chars(Exponent, Written.ptr, K);
  return K;
}

// 10^K correctly rounded.
double PowerOfTen(int K) {
  const std::string Text = "1e" + std::to_string(K);
  double V = 0;
  std::from_chars(Text.data(), Text.data() + Text.size(), V);
  return V;
}

// The first of Base + i Step (i = 1, 2, ...) for which Done holds, as the loop stepping from Base finds
// it, but from an estimate of i, so that values far from 0 compared with their range (1E9 .. 1E9 + 1) need
// no long walk. Done is false up to some i and true from there on.
template <class F>
double FirstMultiple(double Base, double Step, double Target, F Done) {
  const double Estimate = std::floor(Target / Step - Base / Step);
  std::int64_t I = Estimate >= 1 ? static_cast<std::int64_t>(std::min(Estimate, 0x1p62)) : 1;
  auto At = [&](std::int64_t J) { return Base + static_cast<double>(J) * Step; };
  for (int Steps = 0; I > 1 && Done(At(I - 1)); ++Steps) {
    if (Steps == MaxSteps) throw ArithmeticFault();
    --I;
  }
  for (int Steps = 0; !Done(At(I)); ++Steps) {
    if (Steps == MaxSteps) throw ArithmeticFault();
    ++I;
  }
  return At(I);
}

// Pixel coordinates of values far outside the axes are clamped well inside the int range, so that the
// canvas arithmetic on them (px - 6, a line to them) cannot overflow either.
int ToPixel(double V) {
  constexpr double Limit = 0x1p30;
  if (!(V > -Limit)) return -static_cast<int>(Limit);
  if (V > Limit) return static_cast<int>(Limit);
  return static_cast<int>(V);  // truncation toward zero
}

// M * 10^K correctly rounded.
double TickValue(int M, int K) {
  const std::string Text = std::to_string(M) + "e" + std::to_string(K);
  double V = 0;
  std::from_chars(Text.data(), Text.data() + Text.size(), V);
  return V;
}

// The line under the X title that the note about standards on the frame takes from the frame's height:
// a 12-pixel font's line is 18 pixels high.
constexpr int NoteLineHeight = 18;
// Below this many pixels per decade the lines at 2 and 5 times a power would run together.
constexpr double FineGridDecadeWidth = 20;
// Space kept between neighbouring tick labels.
constexpr int LabelGap = 6;

}  // namespace

Axis ComputeAxis(double VMin, double VMax) {
  const double Range = VMax - VMin;
  if (!(Range > 0) || !std::isfinite(Range)) throw ArithmeticFault();
  double S = PowerOfTen(DecadeExponent(Range));
  auto AtOrAboveMax = [&](double V) { return V > VMax || std::fabs(V - VMax) < Tolerance; };
  auto AtOrBelowMin = [&](double V) { return V < VMin || std::fabs(V - VMin) < Tolerance; };

  double Hi = FirstMultiple(S, S, VMax, [&](double V) { return V > VMax; });
  double Lo = FirstMultiple(Hi, -S, VMin, AtOrBelowMin);
  Hi = FirstMultiple(Lo, S, VMax, AtOrAboveMax);
  // A range of one, two or three decade steps gets five, four or six finer steps.
  const double Steps = std::round((Hi - Lo) / S);
  if (Steps == 1) {
    S = S / 5;
  } else if (Steps == 2 || Steps == 3) {
    S = S / 2;
  }
  Hi = FirstMultiple(Lo, S, VMax, AtOrAboveMax);
  Lo = FirstMultiple(Hi, -S, VMin, AtOrBelowMin);
  CheckArithmetic();  // an axis end beyond the double range
  const double Intervals = std::round((Hi - Lo) / S);
  if (!(Intervals >= 1 && Intervals <= MaxSteps)) throw ArithmeticFault();
  return {S, Lo, Hi, static_cast<int>(Intervals)};
}

DecadeRange ComputeDecades(double MinPositive, double Max) {
  if (!(MinPositive > 0) || !(Max >= MinPositive) || !std::isfinite(Max)) throw ArithmeticFault();
  const int Lo = DecadeExponent(MinPositive);
  int Hi = DecadeExponent(Max);
  if (PowerOfTen(Hi) < Max) ++Hi;
  if (Hi == Lo) ++Hi;
  if (Hi > std::numeric_limits<double>::max_exponent10) throw ArithmeticFault();  // 10^Hi is not a double
  return {Lo, Hi};
}

std::string DecadeLabel(int M, int K) {
  if (K >= -6 && K <= 6) return FormatCompact(TickValue(M, K));
  return std::to_string(M) + "E" + std::to_string(K);
}

void DrawCurve(const Workspace& W, const PanelInputs& Inputs, Canvas& Picture, const PlotOptions& Options) {
  Picture.SetPen(PenStyle::Solid, 1, Black);
  Picture.SetBrush(White);
  Picture.Rectangle(-1, -1, Picture.Width() + 1, Picture.Height() + 1);

  if (W.StdCount < 1) throw ArithmeticFault();
  // The log axis needs a positive X; without one the picture is the linear one.
  double MinPositive = HUGE_VAL;
  bool OnFrame = false;  // a standard at X <= 0, drawn on the left frame of a log axis
  if (Options.LogX) {
    for (int i = 1; i <= W.StdCount; ++i) {
      if (W.StdX[i] > 0) {
        MinPositive = std::min(MinPositive, W.StdX[i]);
      } else {
        OnFrame = true;
      }
    }
  }
  const bool Log = Options.LogX && MinPositive < HUGE_VAL;
  OnFrame = OnFrame && Log;
  Axis X;
  DecadeRange D;
  if (Log) {
    D = ComputeDecades(MinPositive, VectorMax(W.StdX, 1, W.StdCount));
  } else {
    X = ComputeAxis(VectorMin(W.StdX, 1, W.StdCount), VectorMax(W.StdX, 1, W.StdCount));
  }
  const Axis Y = ComputeAxis(VectorMin(W.StdY, 1, W.StdCount), VectorMax(W.StdY, 1, W.StdCount));

  // Tick labels are measured in the normal font, as every drawing leaves it.
  Picture.SetBold(false);
  int Widest = 0;
  for (int i = 0; i <= Y.Intervals; ++i)
    Widest = std::max(Widest, Picture.TextWidth(FormatCompact(i * Y.Step + Y.Lo)));
  const int Left = Widest + 20;
  const int Right = Picture.Width() - 20;
  const int Top = 20;
  const int Bottom = Picture.Height() - 33 - (OnFrame ? NoteLineHeight : 0);

  Picture.SetBold(true);
  const int XTitleWidth = Picture.TextWidth(Inputs.XTitle);
  Picture.TextOut((Right - Left - XTitleWidth) / 2 + Left, Bottom + 15, Inputs.XTitle);
  // The Y title reads from bottom to top in the strip x = 1..25, centred on the frame's height.
  const int YTitleWidth = Picture.TextWidth(Inputs.YTitle);
  Picture.TextOutVertical(1, Bottom - (Bottom - Top - YTitleWidth) / 2 - 1, Inputs.YTitle);
  if (OnFrame) {
    Picture.SetBold(false);
    const std::string Note = Inputs.XTransform == 0 ? Tr("Picture", "剂量≤0的标准点画在左边框上 (空心圆)")
                                                    : Tr("Picture", "X≤0的标准点画在左边框上 (空心圆)");
    Picture.TextOut((Right - Left - Picture.TextWidth(Note)) / 2 + Left, Bottom + 33, Note);
  }

  Picture.Rectangle(Left, Top, Right, Bottom);

  Picture.SetPen(PenStyle::Dot, 1, Black);
  Picture.SetBold(false);
  const double Decades = D.Hi - D.Lo;
  // Pixel column of the log position L (log10 of X).
  auto LogPixelX = [&](double L) { return (L - D.Lo) / Decades * (Right - Left) + Left; };
  if (Log) {
    const double DecadeWidth = (Right - Left) / Decades;
    // Powers are labelled every Stride decades, so that neighbouring labels keep apart.
    int WidestPower = 0;
    for (int K = D.Lo; K <= D.Hi; ++K) WidestPower = std::max(WidestPower, Picture.TextWidth(DecadeLabel(1, K)));
    // The lowest Y label ends at Left - 4, level with the X labels: the first X label starts LabelGap further
    // right, and the spacing of the labels leaves room for that shift.
    const int FirstLabelX = Left - 4 + LabelGap;
    int Stride = 1;
    while (Stride < D.Hi - D.Lo && Stride * DecadeWidth < WidestPower + 2 * LabelGap) ++Stride;
    // Within a single decade 2 and 5 are labelled too, when their labels fit between the others.
    int WidestFine = 0;
    for (int M : {2, 5}) WidestFine = std::max(WidestFine, Picture.TextWidth(DecadeLabel(M, D.Lo)));
    const bool LabelFine = D.Hi - D.Lo < 2 &&
                           std::log10(2.0) * DecadeWidth >= std::max(WidestPower, WidestFine) + 2 * LabelGap;
    const bool FineGrid = DecadeWidth >= FineGridDecadeWidth;
    for (int K = D.Lo; K <= D.Hi; ++K) {
      for (int M : {1, 2, 5}) {
        if (M != 1 && (K == D.Hi || !FineGrid)) continue;
        const int Px = ToPixel(LogPixelX(K + std::log10(static_cast<double>(M))));
        if (M == 1 ? (K - D.Lo) % Stride == 0 : LabelFine) {
          const std::string Label = DecadeLabel(M, K);
          // The last label stays inside the picture.
          const int X = std::min(Px - 4, Picture.Width() - Picture.TextWidth(Label));
          Picture.TextOut(std::max(X, FirstLabelX), Bottom, Label);
        }
        Picture.MoveTo(Px, Top + 1);
        if (Px != Left && Px != Right) Picture.LineTo(Px, Bottom - 1);
      }
    }
  } else {
    for (int i = 0; i <= X.Intervals; ++i) {
      const int Px = ToPixel((Right - Left) / (X.Hi - X.Lo) * X.Step * i + Left);
      Picture.TextOut(Px - 4, Bottom, FormatCompact(i * X.Step + X.Lo));
      Picture.MoveTo(Px, Top + 1);
      if (i != 0 && i != X.Intervals) Picture.LineTo(Px, Bottom - 1);
    }
  }
  for (int i = 0; i <= Y.Intervals; ++i) {
    const int Py = ToPixel(Bottom - (Bottom - Top) / (Y.Hi - Y.Lo) * Y.Step * i);
    const std::string Label = FormatCompact(i * Y.Step + Y.Lo);
    Picture.TextOut(Left - Picture.TextWidth(Label) - 4, Py - 6, Label);
    Picture.MoveTo(Left + 1, Py);
    if (i != 0 && i != Y.Intervals) Picture.LineTo(Right - 1, Py);
  }

  auto PixelX = [&](double V) {
    if (Log) return V > 0 ? LogPixelX(std::log10(V)) : Left;
    return (V - X.Lo) / (X.Hi - X.Lo) * (Right - Left) + Left;
  };
  auto PixelY = [&](double V) { return Bottom - (V - Y.Lo) / (Y.Hi - Y.Lo) * (Bottom - Top); };

  Picture.SetPen(PenStyle::Solid, 1, Red);
  // The hollow discs first, so that none hides a filled one.
  if (OnFrame) {
    Picture.SetBrush(White);
    for (int i = 1; i <= W.StdCount; ++i) {
      if (W.StdX[i] > 0) continue;
      const int Py = ToPixel(PixelY(W.StdY[i]));
      Picture.Ellipse(Left - 6, Py - 6, Left + 6, Py + 6);
    }
  }
  Picture.SetBrush(Red);
  for (int i = 1; i <= W.StdCount; ++i) {
    if (OnFrame && !(W.StdX[i] > 0)) continue;
    const int Px = ToPixel(PixelX(W.StdX[i]));
    const int Py = ToPixel(PixelY(W.StdY[i]));
    Picture.Ellipse(Px - 6, Py - 6, Px + 6, Py + 6);
  }
  CheckArithmetic();

  // One point per pixel column (evenly spaced in log X on a log axis); the curve stops at the first column
  // it cannot compute. Segments ending outside the frame are drawn with a clear pen, so a segment
  // re-entering it starts at the outside point.
  for (int C = Left; C <= Right; ++C) {
    const double Xc = Log ? std::pow(10.0, D.Lo + static_cast<double>(C - Left) / (Right - Left) * Decades)
                          : X.Lo + static_cast<double>(C - Left) / (Right - Left) * (X.Hi - X.Lo);
    double Yc = 0;
    if (!EvaluateCurve(W, Yc, Xc)) break;
    const double Py = PixelY(Yc);
    if (!std::isfinite(Py)) {  // beyond the double range: a fault like a failed evaluation
      ClearArithmeticFlags();
      break;
    }
    const int P = ToPixel(Py);
    Picture.SetPen(P < Top || P > Bottom ? PenStyle::Clear : PenStyle::Solid, 2, Red);
    if (C == Left) {
      Picture.MoveTo(C, P);
    } else {
      Picture.LineTo(C, P);
    }
  }
}

}  // namespace quorvel
