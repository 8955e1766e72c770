/*
 * Paints a plate as a grid of coloured wells with a legend beside it. DrawPlateMap parses the well
 * names into places, settles the shape, gets pixel positions from PlateMapGeometryOf and finds the
 * range of finite responses among the placed wells. A later pass turns each response into a
 * fraction of that range, then a colour, and lays ring, cross and flag over the disc in that
 * order. Places, the plate's wells and the caller's flags share one index, so none of them may be
 * reordered alone.
 */
#include "canvas/platemap.h"

#include "models/texts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include "canvas/imagecanvas.h"

namespace quorvel {

namespace {

// Viridis at 0, 0.1, ..., 1 (matplotlib's colour map, as published with it).
constexpr std::array<QRgb, 11> Viridis = {0x440154, 0x482475, 0x414487, 0x355F8D, 0x2A788E, 0x21918C,
                                          0x22A884, 0x44BF70, 0x7AD151, 0xBDDF26, 0xFDE725};
constexpr QRgb Vermillion = 0xD55E00;  // Okabe and Ito's colour-blind-safe orange-red
constexpr QRgb Hatch = 0x606060;
constexpr int LegendWidth = 176;

QString Text(const std::string& S) { return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())); }

QFont FontOfSize(int Pixels, bool Bold = false) {
  QFont F = PictureFont();
  F.setPixelSize(Pixels);
  F.setBold(Bold);
  return F;
}

// Half of each value, so that the span of two doubles of opposite sign cannot overflow.
double Fraction(double V, double Low, double High) {
  // From -1.5e308 to 1.5e308 the plain difference is infinite, while the halves give 1.5e308.
  const double Span = High / 2 - Low / 2;
  // Written as a negation so that a NaN span is caught too. Equal ends, as when one well has a
  // number, give the middle of the scale instead of 0 / 0.
  if (!(Span > 0)) return 0.5;
  const double T = (V / 2 - Low / 2) / Span;
  return std::isfinite(T) ? T : 0.5;
}

// The pen starts solid and the kind changes its width, its style or both, so kinds differ without
// colour. Below a pitch of 30 pixels the widths shrink, 3.5 to 2.5 and 2.0 to 1.5, while an
// unknown's ring stays at 1.0.
void DrawRing(QPainter& Painter, QPointF Centre, double Radius, WellKind Kind, int Pitch) {
  QPen Pen(Qt::black);
  Pen.setWidthF(Pitch >= 30 ? 2.0 : 1.5);
  switch (Kind) {
    case WellKind::Standard: Pen.setWidthF(Pitch >= 30 ? 3.5 : 2.5); break;
    case WellKind::Unknown: Pen.setWidthF(1.0); break;
    case WellKind::Blank: Pen.setStyle(Qt::DashLine); break;
    case WellKind::Predict: Pen.setStyle(Qt::DotLine); break;
    case WellKind::Qc: Pen.setStyle(Qt::DashDotLine); break;
    case WellKind::Anchor:
      Pen.setWidthF(Pitch >= 30 ? 3.5 : 2.5);
      Pen.setStyle(Qt::DashLine);
      break;
    case WellKind::Test: Pen.setStyle(Qt::DashDotDotLine); break;
  }
  Painter.setPen(Pen);
  Painter.setBrush(Qt::NoBrush);
  Painter.drawEllipse(Centre, Radius, Radius);
}

void DrawDisc(QPainter& Painter, QPointF Centre, double Radius, const QBrush& Fill) {
  Painter.setPen(Qt::NoPen);
  // White goes down first because a pattern brush paints just its lines; whatever was there before
  // would show between the hatching of DrawMissing.
  Painter.setBrush(Qt::white);
  Painter.drawEllipse(Centre, Radius, Radius);
  Painter.setBrush(Fill);
  Painter.drawEllipse(Centre, Radius, Radius);
}

// A disc without a number: grey hatching inside a grey outline, apart from every colour of the scale.
void DrawMissing(QPainter& Painter, QPointF Centre, double Radius) {
  DrawDisc(Painter, Centre, Radius, QBrush(QColor(Hatch), Qt::BDiagPattern));
  Painter.setPen(QPen(QColor(Hatch), 1.0));
  Painter.setBrush(Qt::NoBrush);
  Painter.drawEllipse(Centre, Radius, Radius);
}

void DrawCross(QPainter& Painter, QPointF Centre, double Half) {
  // Both white strokes are drawn before both black ones. Going diagonal by diagonal instead, the
  // second white stroke would cut the first black one at the centre. The extra width leaves a
  // white edge of one pixel on either side, which keeps the cross visible on dark discs.
  for (const auto& [Width, Colour] : {std::pair{4.0, Qt::white}, std::pair{2.0, Qt::black}}) {
    QPen Pen{QColor(Colour)};
    Pen.setWidthF(Width);
    Pen.setCapStyle(Qt::FlatCap);
    Painter.setPen(Pen);
    Painter.drawLine(QPointF(Centre.x() - Half, Centre.y() - Half), QPointF(Centre.x() + Half, Centre.y() + Half));
    Painter.drawLine(QPointF(Centre.x() - Half, Centre.y() + Half), QPointF(Centre.x() + Half, Centre.y() - Half));
  }
}

void DrawFlag(QPainter& Painter, QPointF TopRight, double Size) {
  QPolygonF Corner;
  Corner << TopRight << QPointF(TopRight.x() - Size, TopRight.y()) << QPointF(TopRight.x(), TopRight.y() + Size);
  QPen Pen(Qt::black);
  Pen.setWidthF(1.0);
  Painter.setPen(Pen);
  Painter.setBrush(QColor(Vermillion));
  Painter.drawPolygon(Corner);
}

QString NumberText(double V) { return QString::number(V, 'g', 4); }

}  // namespace

PlateMapGeometry PlateMapGeometryOf(const PlateShape& Shape) {
  PlateMapGeometry G;
  const int Columns = std::max(Shape.Columns, 1), Rows = std::max(Shape.Rows, 1);
  // Integer division shares 528 pixels among the columns: 12 columns give 44 and 24 give 22, while
  // 48 would give 11 and are held at 14. The minimum of one column above prevents a division by
  // zero.
  G.Pitch = std::clamp(528 / Columns, 14, 56);
  G.Left = 34;
  G.Top = 52;
  // The scale, then up to ten marks (the three kinds of potency and QC plates only when present).
  const int LegendHeight = 28 + 160 + 16 + 10 * 20;
  // The taller of grid and legend sets the height. For 8 rows of 12 the grid needs 52 + 352 + 34 =
  // 438 and the legend 52 + 404 = 456, so the picture is 758 by 456. The 34 below the grid hold
  // the line about unplaced wells.
  G.Size = QSize(G.Left + Columns * G.Pitch + 20 + LegendWidth, std::max(G.Top + Rows * G.Pitch + 34, G.Top + LegendHeight));
  return G;
}

QRgb PlateMapColour(double T) {
  if (!(T >= 0)) T = std::isnan(T) ? 0.5 : 0;
  T = std::min(T, 1.0);
  const double Scaled = T * 10;
  // Held at 9 so that T = 1 gives I = 9 and F = 1, the last colour, without reading past the
  // table. T = 0.25 gives I = 2 and F = 0.5, halfway between the third and fourth entries.
  const int I = std::min(static_cast<int>(Scaled), 9);
  const double F = Scaled - I;
  const QRgb A = Viridis[static_cast<std::size_t>(I)], B = Viridis[static_cast<std::size_t>(I) + 1];
  const auto Mix = [F](int X, int Y) { return static_cast<int>(std::lround(X + (Y - X) * F)); };
  return qRgb(Mix(qRed(A), qRed(B)), Mix(qGreen(A), qGreen(B)), Mix(qBlue(A), qBlue(B)));
}

QImage DrawPlateMap(const Plate& P, const PlateMapOptions& Options) {
  KeepFloatFlags Keep;
  // Each well's place; the plate's shape from the places unless given.
  std::vector<std::pair<int, int>> Places(P.Wells.size(), {-1, -1});
  int MaxRow = 0, MaxColumn = 0;
  for (std::size_t I = 0; I < P.Wells.size(); ++I) {
    int R, C;
    if (!ParseWellName(P.Wells[I].Well, R, C)) continue;
    Places[I] = {R, C};
    MaxRow = std::max(MaxRow, R);
    MaxColumn = std::max(MaxColumn, C);
  }
  PlateShape Shape = Options.Shape;
  // A shape with either side at zero or below counts as not given and is worked out from the
  // highest row and column found.
  if (Shape.Rows <= 0 || Shape.Columns <= 0) PlateShapeHolding(MaxRow, MaxColumn, Shape);
  const PlateMapGeometry G = PlateMapGeometryOf(Shape);
  int Unplaced = 0;
  double Low = 0, High = 0;
  bool AnyResponse = false;
  for (std::size_t I = 0; I < P.Wells.size(); ++I) {
    auto& [R, C] = Places[I];
    // A negative row is the one mark for "no place" that the drawing pass tests. Wells that parsed
    // but lie outside a shape given by the caller get it here too, which keeps them off the grid
    // and out of the colour range.
    if (R < 0 || R >= Shape.Rows || C >= Shape.Columns) {
      R = -1;
      ++Unplaced;
      continue;
    }
    const PlateWell& W = P.Wells[I];
    if (!W.HasResponse || !std::isfinite(W.Response)) continue;
    // The first number sets both ends; otherwise the initial 0 would stretch the range. Excluded
    // wells count towards it as well.
    Low = AnyResponse ? std::min(Low, W.Response) : W.Response;
    High = AnyResponse ? std::max(High, W.Response) : W.Response;
    AnyResponse = true;
  }

  QImage Image(G.Size, QImage::Format_RGB32);
  Image.setDevicePixelRatio(1);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setRenderHint(QPainter::TextAntialiasing);

  // Title, the plate's outline, row letters and column numbers.
  Painter.setPen(Qt::black);
  Painter.setFont(FontOfSize(14, true));
  Painter.drawText(QRect(8, 6, G.Size.width() - 16, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   Text(Options.Title.empty() ? P.Name : Options.Title));
  const QRectF Plate(G.Left - 4, G.Top - 4, Shape.Columns * G.Pitch + 8, Shape.Rows * G.Pitch + 8);
  Painter.setPen(QPen(QColor(0xA0A0A0), 1.0));
  Painter.setBrush(QColor(0xF4F4F4));
  Painter.drawRoundedRect(Plate, 6, 6);
  const int LabelPixels = std::clamp(G.Pitch - 4, 8, 12);
  Painter.setFont(FontOfSize(LabelPixels));
  Painter.setPen(Qt::black);
  for (int C = 0; C < Shape.Columns; ++C)
    Painter.drawText(QRect(G.Left + C * G.Pitch - 4, G.Top - 22, G.Pitch + 8, 16), Qt::AlignCenter, QString::number(C + 1));
  for (int R = 0; R < Shape.Rows; ++R)
    Painter.drawText(QRect(4, G.Top + R * G.Pitch, G.Left - 10, G.Pitch), Qt::AlignRight | Qt::AlignVCenter,
                     Text(RowLetters(R)));

  // Empty places first, then the plate's wells over them.
  const double Disc = G.Pitch * 0.34, Ring = G.Pitch * 0.42;
  Painter.setPen(QPen(QColor(0xC8C8C8), 1.0));
  Painter.setBrush(Qt::white);
  for (int R = 0; R < Shape.Rows; ++R)
    for (int C = 0; C < Shape.Columns; ++C) Painter.drawEllipse(QPointF(G.Centre(R, C)), Disc, Disc);
  for (std::size_t I = 0; I < P.Wells.size(); ++I) {
    const auto [R, C] = Places[I];
    if (R < 0) continue;
    const PlateWell& W = P.Wells[I];
    const QPointF Centre(G.Centre(R, C));
    // A finite number gets its colour. Without one, a dose to predict stays plain white as long as
    // its response text is empty; everything else is hatched as a missing reading.
    if (W.HasResponse && std::isfinite(W.Response)) DrawDisc(Painter, Centre, Disc, QColor(PlateMapColour(Fraction(W.Response, Low, High))));
    else if (W.Kind != WellKind::Predict || !W.ResponseText.empty()) DrawMissing(Painter, Centre, Disc);
    else DrawDisc(Painter, Centre, Disc, Qt::white);
    DrawRing(Painter, Centre, Ring, W.Kind, G.Pitch);
    if (W.Excluded) DrawCross(Painter, Centre, Ring * 0.8);
    // The index is tested first because Flagged may be shorter than the list of wells.
    if (I < Options.Flagged.size() && Options.Flagged[I])
      DrawFlag(Painter, QPointF(G.Left + (C + 1) * G.Pitch - 1, G.Top + R * G.Pitch + 1), G.Pitch * 0.32);
  }
  if (Unplaced > 0) {
    Painter.setPen(Qt::black);
    Painter.setFont(FontOfSize(12));
    Painter.drawText(QRect(8, static_cast<int>(Plate.bottom()) + 6, G.Size.width() - 16, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     Text(Tr("PlateMap", "%1 孔没有板上的孔位, 未画出")).arg(Unplaced));
  }

  // The legend: the scale, then the marks.
  const int X = G.Left + Shape.Columns * G.Pitch + 20, BarTop = G.Top + 24, BarHeight = 160;
  Painter.setPen(Qt::black);
  Painter.setFont(FontOfSize(12, true));
  Painter.drawText(QRect(X, G.Top - 4, LegendWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, Text(Tr("PlateMap", "反应值")));
  // Without antialiasing the one-pixel lines of the bar abut sharply instead of blending with
  // their neighbours.
  Painter.setRenderHint(QPainter::Antialiasing, false);
  for (int Y = 0; Y < BarHeight; ++Y) {
    // Row 0 gives 1 and row 159 gives 0, so the highest response is at the top. Without any number
    // the bar is plain grey.
    Painter.setPen(AnyResponse ? QColor(PlateMapColour(1.0 - static_cast<double>(Y) / (BarHeight - 1))) : QColor(0xE0E0E0));
    Painter.drawLine(X, BarTop + Y, X + 15, BarTop + Y);
  }
  Painter.setPen(Qt::black);
  Painter.setBrush(Qt::NoBrush);
  // The outline runs from X - 1 to X + 16 and from BarTop - 1 to BarTop + 160, just around the
  // coloured pixels.
  Painter.drawRect(X - 1, BarTop - 1, 17, BarHeight + 1);
  Painter.setRenderHint(QPainter::Antialiasing, true);
  Painter.setFont(FontOfSize(12));
  const auto Tick = [&](int Y, const QString& Label) {
    Painter.drawLine(X + 16, Y, X + 20, Y);
    Painter.drawText(QRect(X + 24, Y - 9, LegendWidth - 24, 18), Qt::AlignLeft | Qt::AlignVCenter, Label);
  };
  if (AnyResponse) {
    Tick(BarTop, NumberText(High));
    // Left out when the responses are all equal, as both ends then show the same number. Halving
    // before adding avoids overflow, as in Fraction.
    if (High > Low) Tick(BarTop + BarHeight / 2, NumberText(Low / 2 + High / 2));
    Tick(BarTop + BarHeight - 1, NumberText(Low));
  } else {
    Tick(BarTop + BarHeight / 2, Text(Tr("PlateMap", "无数值")));
  }

  enum class Mark { NoReading, Ring, Excluded, Flagged };
  // Kind matters just for Mark::Ring. Label stays source text until Tr looks it up as the row is
  // drawn.
  struct KeyItem {
    const char* Label;
    Mark Shows;
    WellKind Kind;
  };
  std::vector<KeyItem> Keys = {{QUORVEL_TRANSLATE_NOOP("PlateMap", "无读数"), Mark::NoReading, WellKind::Unknown}, {QUORVEL_TRANSLATE_NOOP("PlateMap", "标准"), Mark::Ring, WellKind::Standard},
                               {QUORVEL_TRANSLATE_NOOP("PlateMap", "样品"), Mark::Ring, WellKind::Unknown},        {QUORVEL_TRANSLATE_NOOP("PlateMap", "空白"), Mark::Ring, WellKind::Blank},
                               {QUORVEL_TRANSLATE_NOOP("PlateMap", "预测"), Mark::Ring, WellKind::Predict}};
  // Rings of the other kinds are explained when the plate has them.
  for (const KeyItem& Other : {KeyItem{QUORVEL_TRANSLATE_NOOP("PlateMap", "质控"), Mark::Ring, WellKind::Qc}, KeyItem{QUORVEL_TRANSLATE_NOOP("PlateMap", "锚点"), Mark::Ring, WellKind::Anchor},
                               KeyItem{QUORVEL_TRANSLATE_NOOP("PlateMap", "供试品"), Mark::Ring, WellKind::Test}})
    if (std::any_of(P.Wells.begin(), P.Wells.end(), [&](const PlateWell& W) { return W.Kind == Other.Kind; }))
      Keys.push_back(Other);
  // With five fixed rows, up to three optional ones and these two, the list reaches ten, the
  // number PlateMapGeometryOf reserves height for. Another key needs more height there, or it may
  // run off the picture.
  Keys.push_back({QUORVEL_TRANSLATE_NOOP("PlateMap", "排除"), Mark::Excluded, WellKind::Unknown});
  Keys.push_back({QUORVEL_TRANSLATE_NOOP("PlateMap", "标记"), Mark::Flagged, WellKind::Unknown});
  // The key's discs at the size of a 96-well plate's, whatever the plate.
  const double KeyDisc = 7, KeyRing = 8.6;
  int Y = BarTop + BarHeight + 16;
  for (const KeyItem& K : Keys) {
    const QPointF Centre(X + 9, Y + 10);
    switch (K.Shows) {
      case Mark::NoReading: DrawMissing(Painter, Centre, KeyDisc); break;
      case Mark::Ring:
        DrawDisc(Painter, Centre, KeyDisc, QColor(0xD8D8D8));
        // The pitch of 44 selects the wide pens, whatever the pitch of the plate shown.
        DrawRing(Painter, Centre, KeyRing, K.Kind, 44);
        break;
      case Mark::Excluded:
        DrawDisc(Painter, Centre, KeyDisc, QColor(0xD8D8D8));
        DrawCross(Painter, Centre, KeyRing * 0.8);
        break;
      case Mark::Flagged: DrawFlag(Painter, QPointF(X + 18, Y + 1), 9); break;
    }
    Painter.setPen(Qt::black);
    Painter.drawText(QRect(X + 24, Y, LegendWidth - 24, 20), Qt::AlignLeft | Qt::AlignVCenter, Text(Tr("PlateMap", K.Label)));
    Y += 20;
  }
  Painter.end();
  return Image;
}

}  // namespace quorvel
