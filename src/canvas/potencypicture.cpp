/*
 * Draws the dose-response picture of a potency analysis: wells and fitted lines over a logarithmic
 * dose axis, with titles, a warning line and a legend. SeriesOf turns the preparations into points
 * in data units and has FittedLine add the fit, GeometryOf derives the axes from all those points,
 * and DrawPotencyPicture maps them to pixels through PixelX and PixelY. PotencyPictureGeometryOf
 * takes the same first two steps without painting, so equal arguments give the geometry of the
 * drawn picture. The series keep the order of the preparations, standard first, and that index
 * also selects colour, marker and test result.
 */
#include "canvas/potencypicture.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include "assay/numtext.h"
#include "assay/plot.h"
#include "assay/potencytext.h"
#include "assay/sheet.h"
#include "canvas/imagecanvas.h"
#include "models/modeltable.h"
#include "models/models.h"
#include "models/texts.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

// Okabe and Ito's palette without its yellow, which is lost on white; black for the standard.
constexpr std::array<QRgb, 7> Palette = {0x000000, 0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7, 0xE69F00, 0x56B4E9};
constexpr QRgb GridGrey = 0xC0C0C0;
constexpr QRgb WarningRed = 0xA00000;
constexpr int MarkerRadius = 4;
constexpr int LegendRow = 17;
// Points along each sigmoid curve: at 400 pixels across, chords this short stay within a pixel of it.
constexpr int CurveSamples = 256;
constexpr double FineGridDecadeWidth = 20;  // below this many pixels a decade gets no lines at 2 and 5

// Z is the dose after DoseFactor but before any logarithm, Y the response after the transform.
struct Point {
  double Z = 0, Y = 0;
};

// What is drawn of one preparation, in data units (dose in the analysis's units, response as analysed).
struct Series {
  std::string Label;
  std::vector<Point> Used, LeftOut;  // wells in and outside the linear part
  std::vector<Point> Line;           // two ends of a straight line, or the samples of a curve; may be empty
};

QString Text(const std::string& S) { return FromUtf8(S); }

QFont FontOf(bool Bold) {
  QFont F = PictureFont();
  F.setBold(Bold);
  return F;
}

std::string ResponseTitle(int Transform) {
  return Transform > 0 && Transform <= 6 ? Tr("PotencyPicture", "反应值 (") + PotencyTransformChinese(Transform) + ")" : Tr("PotencyPicture", "反应值");
}

// The dose factor of a preparation: its assigned potency when the doses are dilutions.
double DoseFactor(const Preparation& P, const PotencyOptions& O) {
  // A dilution of 0.5 of a preparation assigned 200 is drawn at dose 100. An assigned potency that
  // is zero, negative or not finite falls back to a factor of 1.
  return O.DosesAreDilutions && P.Assigned > 0 && std::isfinite(P.Assigned) ? P.Assigned : 1.0;
}

// Groups are matched by exact dose, so Dose must be the well's own value, before DoseFactor. A
// well counts as inside when there is no valid result or no group for it, and is then drawn
// filled.
bool InLinearPart(const PotencyResult& R, std::size_t Prep, double Dose) {
  if (!R.Ok || Prep >= R.Preparations.size()) return true;
  for (const DoseGroup& G : R.Preparations[Prep].Groups)
    if (G.Dose == Dose) return G.Used;
  return true;
}

// The lowest and highest dose (analysis units) of a preparation's groups, those of the linear part only or all.
bool DoseSpan(const PotencyResult& R, std::size_t Prep, double Factor, bool LinearOnly, double& Lo, double& Hi) {
  // If no group qualifies, Lo stays above Hi and the final test returns false. That test also
  // demands a positive Lo, because the callers take logarithms of both ends.
  Lo = HUGE_VAL;
  Hi = -HUGE_VAL;
  for (const DoseGroup& G : R.Preparations[Prep].Groups) {
    if (LinearOnly && !G.Used) continue;
    Lo = std::min(Lo, G.Dose * Factor);
    Hi = std::max(Hi, G.Dose * Factor);
  }
  return Lo > 0 && Hi >= Lo && std::isfinite(Hi);
}

// The fitted line or curve of preparation Prep in data units; empty when the result has none for it.
std::vector<Point> FittedLine(const Preparation& P, const PotencyResult& R, std::size_t Prep) {
  std::vector<Point> Out;
  if (!R.Ok || Prep >= R.Preparations.size()) return Out;
  const double Factor = DoseFactor(P, R.Options);
  double Lo = 0, Hi = 0;
  if (R.Options.Model == PotencyModel::ParallelLine) {
    const LineAnalysis& L = R.Line;
    if (Prep >= L.Intercepts.size() || !std::isfinite(L.Intercepts[Prep]) || !std::isfinite(L.Slope)) return Out;
    // Just the groups used in the fit bound the line, so it does not run on over doses that were
    // left out.
    if (!DoseSpan(R, Prep, Factor, true, Lo, Hi)) return Out;
    // Two ends are enough, since the response is linear in ln(dose) and the dose axis is
    // logarithmic. With intercept 2 and slope 3 the line passes through 2 at dose 1 and 5 at dose
    // e.
    for (double Z : {Lo, Hi}) Out.push_back({Z, L.Intercepts[Prep] + L.Slope * std::log(Z)});
    return Out;
  }
  const CurveAnalysis& C = R.Curve;
  const std::size_t Params = R.Options.Model == PotencyModel::Logistic5 ? 5 : 4;
  if (!C.Converged || C.Shape.size() != Params) return Out;
  TVector B(Params);
  for (std::size_t J = 0; J < Params; ++J) B[J] = C.Shape[J].Estimate;
  const double Inflection = B[2];
  // Tests holds no entry for the standard, so preparation 2 reads Tests[1]. The standard's log
  // ratio is 0, and a missing entry becomes NaN, which the next check turns into an empty line.
  const double LnR = Prep == 0 ? 0.0 : Prep - 1 < R.Tests.size() ? R.Tests[Prep - 1].M : PotencyNaN;
  // Unlike the straight line, the curve spans all dose groups, used or not.
  if (!std::isfinite(LnR) || !(Inflection > 0) || !DoseSpan(R, Prep, Factor, false, Lo, Hi)) return Out;
  // The catalogue's curve, at doses in units of C (it takes doses below 1E-7 for zero).
  B[2] = 1;
  const ModelCatalogue Catalogue;
  const CurveModel& Model = *Catalogue.Module(Params == 5 ? Logistic5Model : Logistic4Model);
  for (int I = 0; I < CurveSamples; ++I) {
    // Equal steps in ln(dose) space the samples evenly along the axis; the first falls on Lo and
    // the last on Hi.
    const double Z = std::exp(std::log(Lo) + (std::log(Hi) - std::log(Lo)) * I / (CurveSamples - 1));
    Point Sample{Z, PotencyNaN};
    // Multiplying by exp(LnR) turns the dose into the equivalent dose of the standard, and
    // dividing by Inflection matches B[2] being 1. With an inflection of 50 and a ratio of 2, dose
    // 25 is evaluated at 25 * 2 / 50 = 1, the inflection. A sample that fails is dropped and the
    // polyline joins its neighbours.
    if (RunGuarded([&] { Sample.Y = Model.Value(B, Z * std::exp(LnR) / Inflection); }) && std::isfinite(Sample.Y))
      Out.push_back(Sample);
  }
  return Out;
}

// A preparation gets its Series even if none of its wells can be drawn; skipping one would shift
// the colours and markers of those after it.
std::vector<Series> SeriesOf(const std::vector<Preparation>& Preparations, const PotencyResult& R) {
  std::vector<Series> Out;
  for (std::size_t P = 0; P < Preparations.size(); ++P) {
    const Preparation& Prep = Preparations[P];
    Series S;
    S.Label = P == 0 ? Prep.Name + Tr("PotencyPicture", " (标准品)") : Prep.Name;
    const double Factor = DoseFactor(Prep, R.Options);
    for (const PotencyWell& W : Prep.Wells) {
      Point Pt{W.Dose * Factor, W.Response};
      const bool Placed = RunGuarded([&] { return ApplyTransform(Pt.Y, R.Options.Transform); });
      // Doses at or below zero have no place on a logarithmic axis. They are dropped, like wells
      // whose transform fails or gives no finite value, before they can reach the axis ranges.
      if (!Placed || !(Pt.Z > 0) || !std::isfinite(Pt.Z) || !std::isfinite(Pt.Y)) continue;
      (InLinearPart(R, P, W.Dose) ? S.Used : S.LeftOut).push_back(Pt);
    }
    S.Line = FittedLine(Prep, R, P);
    Out.push_back(std::move(S));
  }
  return Out;
}

// The frame's inside for a picture of this size: room for the title and the flag line above, the tick
// labels and the Y title on the left, the tick labels and the X title below.
QRect PlotArea(const PotencyPictureOptions& O) {
  // These minimums must equal those of the image in DrawPotencyPicture. At 240 by 180 the plot
  // runs from (64, 50) to (224, 138).
  const int Width = std::max(O.Width, 240), Height = std::max(O.Height, 180);
  return QRect(QPoint(64, 50), QPoint(Width - 16, Height - 42));
}

PotencyPictureGeometry GeometryOf(const std::vector<Series>& All, const PotencyPictureOptions& O) {
  PotencyPictureGeometry G;
  G.Plot = PlotArea(O);
  double ZLo = HUGE_VAL, ZHi = -HUGE_VAL, YLo = HUGE_VAL, YHi = -HUGE_VAL;
  const auto Take = [&](const std::vector<Point>& Points) {
    for (const Point& P : Points) {
      ZLo = std::min(ZLo, P.Z);
      ZHi = std::max(ZHi, P.Z);
      YLo = std::min(YLo, P.Y);
      YHi = std::max(YHi, P.Y);
    }
  };
  for (const Series& S : All) {
    Take(S.Used);
    Take(S.LeftOut);
    Take(S.Line);
  }
  // Without a single point the ranges keep their infinite starting values and no axis can be
  // computed.
  if (!(ZLo <= ZHi)) return G;
  if (YHi - YLo <= std::fabs(YHi) * 1e-12) {  // one response: a band around it
    // Responses all equal to 100 get an axis range of 90 to 110; all equal to 0, where ten percent
    // would be nothing, -0.5 to 0.5.
    const double Half = std::max(std::fabs(YHi) * 0.1, 0.5);
    YLo -= Half;
    YHi += Half;
  }
  // The guard's result decides whether axes and data are drawn at all.
  G.Drawable = RunGuarded([&] {
    const DecadeRange D = ComputeDecades(ZLo, ZHi);
    const Axis Y = ComputeAxis(YLo, YHi);
    G.DecadeLo = D.Lo;
    G.DecadeHi = D.Hi;
    G.YLo = Y.Lo;
    G.YHi = Y.Hi;
  });
  return G;
}

// A pixel coordinate held far inside the int range.
double Held(double V) { return std::isfinite(V) ? std::clamp(V, -1e6, 1e6) : -1e6; }

// Five shapes against seven colours: the pair first repeats at index 35. An unfilled marker has a
// white body, so a line beneath does not show through it.
void DrawMarker(QPainter& Painter, QPointF At, std::size_t Index, QRgb Colour, bool Filled) {
  Painter.setPen(QPen(QColor(Colour), 1));
  Painter.setBrush(Filled ? QBrush(QColor(Colour)) : QBrush(Qt::white));
  const double R = MarkerRadius;
  switch (Index % 5) {
    case 0: Painter.drawEllipse(At, R, R); break;
    case 1: Painter.drawRect(QRectF(At.x() - R, At.y() - R, 2 * R, 2 * R)); break;
    case 2: Painter.drawPolygon(QPolygonF({At + QPointF(0, -R - 1), At + QPointF(R + 1, R), At + QPointF(-R - 1, R)})); break;
    case 3: Painter.drawPolygon(QPolygonF({At + QPointF(0, -R - 1), At + QPointF(R + 1, 0), At + QPointF(0, R + 1),
                                           At + QPointF(-R - 1, 0)}));
      break;
    default:
      Painter.drawPolygon(QPolygonF({At + QPointF(0, R + 1), At + QPointF(R + 1, -R), At + QPointF(-R - 1, -R)}));
      break;
  }
}

QPen LinePen(QRgb Colour) {
  QPen Pen{QColor(Colour)};
  // Flat caps end the line at its last dose instead of a pixel beyond, and round joins avoid
  // spikes where the samples bend.
  Pen.setWidth(2);
  Pen.setCapStyle(Qt::FlatCap);
  Pen.setJoinStyle(Qt::RoundJoin);
  return Pen;
}

void DrawAxes(QPainter& Painter, const PotencyPictureGeometry& G) {
  const QRect& Plot = G.Plot;
  const QFontMetrics Metrics(PictureFont());
  QPen Grid{QColor(GridGrey)};
  Grid.setStyle(Qt::DotLine);
  // DecadeHi must lie above DecadeLo, or this divides by zero. A plot 400 pixels wide has 100
  // pixels a decade over 4 decades and gets the lines at 2 and 5; over 25 decades it has 16 and
  // does not.
  const double DecadeWidth = Plot.width() / static_cast<double>(G.DecadeHi - G.DecadeLo);
  const bool Fine = DecadeWidth >= FineGridDecadeWidth;
  const bool LabelFine = G.DecadeHi - G.DecadeLo < 2;
  for (int K = G.DecadeLo; K <= G.DecadeHi; ++K)
    for (int M : {1, 2, 5}) {
      // In the top decade 2 and 5 would lie beyond the axis. From decade 0 to 2 the fine lines are
      // at 1, 2, 5, 10, 20, 50 and 100.
      if ((M != 1 && !Fine) || (K == G.DecadeHi && M != 1)) continue;
      const int X = static_cast<int>(std::lround(Held(G.PixelX(std::pow(10.0, K) * M))));
      Painter.setPen(Grid);
      // Grid lines that would fall on the plot's edges are skipped, but their ticks and labels are
      // still drawn.
      if (X > Plot.left() && X < Plot.right()) Painter.drawLine(X, Plot.top(), X, Plot.bottom());
      Painter.setPen(Qt::black);
      Painter.drawLine(X, Plot.bottom() + 1, X, Plot.bottom() + (M == 1 ? 5 : 3));
      if (M == 1 || LabelFine) {
        const QString Label = Text(DecadeLabel(M, K));
        const int W = Metrics.horizontalAdvance(Label);
        Painter.drawText(X - W / 2, Plot.bottom() + 6 + Metrics.ascent(), Label);
      }
    }
  // GeometryOf keeps just the ends of the response axis, so the axis is computed again from them
  // for its step and number of intervals.
  const Axis Y = [&] {
    Axis A;
    RunGuarded([&] { A = ComputeAxis(G.YLo, G.YHi); });
    return A;
  }();
  for (int I = 0; I <= Y.Intervals; ++I) {
    const double V = Y.Lo + I * Y.Step;
    const int Py = static_cast<int>(std::lround(Held(G.PixelY(V))));
    Painter.setPen(Grid);
    if (Py > Plot.top() && Py < Plot.bottom()) Painter.drawLine(Plot.left(), Py, Plot.right(), Py);
    Painter.setPen(Qt::black);
    Painter.drawLine(Plot.left() - 4, Py, Plot.left() - 1, Py);
    // Rounding can leave a tiny remainder where the tick is zero: -0.3 + 3 * 0.1 gives about
    // 5.6e-17. Anything that small against the step is labelled 0.
    const QString Label = Text(FormatCompact(std::fabs(V) < Y.Step * 1e-9 ? 0.0 : V));
    Painter.drawText(Plot.left() - 6 - Metrics.horizontalAdvance(Label), Py - Metrics.height() / 2 + Metrics.ascent(),
                     Label);
  }
  Painter.setPen(Qt::black);
  Painter.setBrush(Qt::NoBrush);
  // QPainter strokes a rectangle's right and bottom edges one pixel past the QRect, so moving just
  // the left and top edges puts the frame one pixel outside Plot on all four sides.
  Painter.drawRect(Plot.adjusted(-1, -1, 0, 0));
}

// The corner of the plot where the legend covers the fewest drawn points.
QRect LegendPlace(const QRect& Plot, QSize Size, const std::vector<QPointF>& Drawn) {
  const int Gap = 6;
  const QRect Corners[] = {
      QRect(QPoint(Plot.left() + Gap, Plot.top() + Gap), Size),
      QRect(QPoint(Plot.right() - Gap - Size.width(), Plot.top() + Gap), Size),
      QRect(QPoint(Plot.right() - Gap - Size.width(), Plot.bottom() - Gap - Size.height()), Size),
      QRect(QPoint(Plot.left() + Gap, Plot.bottom() - Gap - Size.height()), Size),
  };
  QRect Best = Corners[0];
  long BestCount = -1;
  for (const QRect& C : Corners) {
    // Widened by the marker radius, so that a marker whose centre lies just outside but whose body
    // reaches in is counted.
    const QRectF Around = QRectF(C).adjusted(-MarkerRadius, -MarkerRadius, MarkerRadius, MarkerRadius);
    const long Count = std::count_if(Drawn.begin(), Drawn.end(), [&](const QPointF& P) { return Around.contains(P); });
    // On equal counts the earlier corner stays, in the order top left, top right, bottom right,
    // bottom left.
    if (BestCount < 0 || Count < BestCount) {
      Best = C;
      BestCount = Count;
    }
  }
  return Best;
}

}  // namespace

// Index 7 gets the standard's black again, but DrawMarker gives it a triangle where the standard
// has a circle.
QRgb PotencyColour(std::size_t Index) { return Palette[Index % Palette.size()]; }

double PotencyPictureGeometry::PixelX(double Dose) const {
  // Linear in log10 of the dose: with decades 0 to 2 and a plot from 64 to 464, dose 10 gives T =
  // 0.5 and pixel 264. Dose must be positive for a finite result.
  const double T = (std::log10(Dose) - DecadeLo) / (DecadeHi - DecadeLo);
  return Plot.left() + T * (Plot.right() - Plot.left());
}

double PotencyPictureGeometry::PixelY(double Response) const {
  const double T = (Response - YLo) / (YHi - YLo);
  // Subtracted from the bottom because pixel rows count downwards; YLo lands on the bottom edge
  // and YHi on the top one.
  return Plot.bottom() - T * (Plot.bottom() - Plot.top());
}

PotencyPictureGeometry PotencyPictureGeometryOf(const std::vector<Preparation>& Preparations,
                                                const PotencyResult& Result, const PotencyPictureOptions& Options) {
  KeepFloatFlags Keep;
  return GeometryOf(SeriesOf(Preparations, Result), Options);
}

QImage DrawPotencyPicture(const std::vector<Preparation>& Preparations, const PotencyResult& Result,
                          const PotencyPictureOptions& Options) {
  // Declared first and so destroyed last: flags raised while the painter shuts down are undone as
  // well.
  KeepFloatFlags Keep;
  const std::vector<Series> All = SeriesOf(Preparations, Result);
  const PotencyPictureGeometry G = GeometryOf(All, Options);
  QImage Image(std::max(Options.Width, 240), std::max(Options.Height, 180), QImage::Format_RGB32);
  Image.setDevicePixelRatio(1);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setRenderHint(QPainter::TextAntialiasing, true);
  const QRect& Plot = G.Plot;

  // The title and, under it, the flags or the refusal.
  const std::string Model = PotencyModelChinese(Result.Options.Model);
  Painter.setFont(FontOf(true));
  Painter.setPen(Qt::black);
  const QFontMetrics Bold(FontOf(true));
  const QString Title = Text(Options.Title.empty() ? Tr("PotencyPicture", "相对效价: ") + Model : Options.Title + "  " + Model);
  Painter.drawText(8, 4 + Bold.ascent(), Bold.elidedText(Title, Qt::ElideRight, Image.width() - 16));
  Painter.setFont(FontOf(false));
  const QFontMetrics Metrics(PictureFont());
  std::string Warning;
  // A refusal takes precedence over flags, which are shown just for a result that is Ok.
  if (!Result.Ok) Warning = Tr("PotencyPicture", "未能计算: ") + Result.Message;
  else if (Result.Flags) Warning = Tr("PotencyPicture", "标记: ") + PotencyFlagTextChinese(Result.Flags);
  if (!Warning.empty()) {
    Painter.setPen(QColor(WarningRed));
    Painter.drawText(8, 22 + Metrics.ascent(), Metrics.elidedText(Text(Warning), Qt::ElideRight, Image.width() - 16));
  }

  // The axis titles.
  Painter.setPen(Qt::black);
  const QString XTitle = Text(Result.Options.DosesAreDilutions ? Tr("PotencyPicture", "剂量 x 标示效价 (对数坐标)") : Tr("PotencyPicture", "剂量 (对数坐标)"));
  Painter.drawText(Plot.center().x() - Metrics.horizontalAdvance(XTitle) / 2, Image.height() - 6 - Metrics.descent(),
                   XTitle);
  const QString YTitle = Text(ResponseTitle(Result.Options.Transform));
  Painter.save();
  // After the turn by -90 degrees text runs upwards, so its start goes half its length below the
  // plot's centre. The saved state keeps later drawing unrotated.
  Painter.translate(4, Plot.center().y() + Metrics.horizontalAdvance(YTitle) / 2);
  Painter.rotate(-90);
  Painter.drawText(0, Metrics.ascent(), YTitle);
  Painter.restore();

  // Title and warning are already painted, so a picture without data still tells why the analysis
  // was refused.
  if (!G.Drawable) {
    Painter.drawRect(Plot.adjusted(-1, -1, 0, 0));
    const QString None = Text(Tr("PotencyPicture", "没有可画的数据"));
    Painter.drawText(Plot.center().x() - Metrics.horizontalAdvance(None) / 2, Plot.center().y(), None);
    return Image;
  }
  DrawAxes(Painter, G);

  const auto At = [&](const Point& P) { return QPointF(Held(G.PixelX(P.Z)), Held(G.PixelY(P.Y))); };
  std::vector<QPointF> Drawn;
  Painter.save();
  // The clip applies to the lines alone and is lifted before the markers, which stay whole at the
  // plot's edge.
  Painter.setClipRect(Plot);
  for (std::size_t I = 0; I < All.size(); ++I) {
    if (All[I].Line.size() < 2) continue;
    QPolygonF Line;
    for (const Point& P : All[I].Line) Line << At(P);
    Painter.setPen(LinePen(PotencyColour(I)));
    Painter.drawPolyline(Line);
    // The legend avoids the lines too: a point every few pixels along each piece.
    for (qsizetype K = 1; K < Line.size(); ++K) {
      const QPointF Step = Line[K] - Line[K - 1];
      // A piece 30 pixels long is marked by 10 points, 3 pixels apart. At least one piece avoids a
      // division by zero, and the cap of 1000 bounds the work for points held far outside the
      // plot.
      const int Pieces = static_cast<int>(std::clamp(std::hypot(Step.x(), Step.y()) / 3, 1.0, 1000.0));
      for (int J = 0; J < Pieces; ++J) Drawn.push_back(Line[K - 1] + Step * (static_cast<double>(J) / Pieces));
    }
    Drawn.push_back(Line.back());
  }
  Painter.restore();
  // Markers come after all lines and so lie over them; within a preparation the filled ones are
  // painted over the hollow ones.
  for (std::size_t I = 0; I < All.size(); ++I) {
    for (const Point& P : All[I].LeftOut) {
      DrawMarker(Painter, At(P), I, PotencyColour(I), false);
      Drawn.push_back(At(P));
    }
    for (const Point& P : All[I].Used) {
      DrawMarker(Painter, At(P), I, PotencyColour(I), true);
      Drawn.push_back(At(P));
    }
  }

  // The legend: each preparation's marker on a piece of its line, and its name.
  int TextWidth = 0;
  for (const Series& S : All) TextWidth = std::max(TextWidth, Metrics.horizontalAdvance(Text(S.Label)));
  // The 40 are the 34 pixels before the name and 6 after it. Three preparations make a box 3 * 17
  // + 6 = 57 pixels high.
  const QSize Size(TextWidth + 40, static_cast<int>(All.size()) * LegendRow + 6);
  // Drawn must be complete by now: the box is opaque and hides whatever lies beneath it.
  const QRect Legend = LegendPlace(Plot, Size, Drawn);
  Painter.setPen(QColor(GridGrey));
  Painter.setBrush(Qt::white);
  Painter.drawRect(Legend.adjusted(0, 0, -1, -1));
  for (std::size_t I = 0; I < All.size(); ++I) {
    const int Y = Legend.top() + 3 + static_cast<int>(I) * LegendRow + LegendRow / 2;
    const QPointF Marker(Legend.left() + 16, Y);
    // The piece of line appears under the same condition as the fitted line itself, so a
    // preparation without a fit shows just its marker.
    if (All[I].Line.size() >= 2) {
      Painter.setPen(LinePen(PotencyColour(I)));
      Painter.drawLine(QPointF(Legend.left() + 5, Y), QPointF(Legend.left() + 28, Y));
    }
    DrawMarker(Painter, Marker, I, PotencyColour(I), true);
    Painter.setPen(Qt::black);
    Painter.drawText(Legend.left() + 34, Y - Metrics.height() / 2 + Metrics.ascent(), Text(All[I].Label));
  }
  return Image;
}

}  // namespace quorvel
