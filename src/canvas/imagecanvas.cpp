/*
 * Draws lines, shapes and text into an in-memory picture. Callers use logical pixels, which the
 * picture's device pixel ratio scales to real ones. Pen, brush, bold and the current position are
 * stored between calls, and each drawing call opens its own painter and applies what it needs of
 * them. Text is measured against a separate image at ratio 1, so the measured sizes do not follow
 * the picture's ratio.
 */
#include "canvas/imagecanvas.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>

namespace quorvel {
namespace {

// Pixel positions far outside the picture only need to stay outside it; this keeps them within what the
// raster engine handles.
int Clamp(int V) { return std::clamp(V, -1'000'000, 1'000'000); }

QColor ToColor(Rgb C) { return QColor(C.R, C.G, C.B); }

// Zero, negative values, values above 16 and NaN, which fails both comparisons, fall back to 1.
double ValidRatio(double Ratio) { return Ratio > 0 && Ratio <= 16 ? Ratio : 1; }

QImage WhiteImage(int Width, int Height, double Ratio) {
  // Rounded up so the last logical column is fully covered: 101 wide at ratio 1.25 is 126.25,
  // hence 127 device pixels.
  QImage Image(static_cast<int>(std::ceil(Width * Ratio)), static_cast<int>(std::ceil(Height * Ratio)),
               QImage::Format_RGB32);
  Image.setDevicePixelRatio(Ratio);
  // A new QImage holds uninitialised pixels, so it has to be filled before anything is drawn.
  Image.fill(Qt::white);
  return Image;
}

}  // namespace

QString FromUtf8(std::string_view Text) { return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())); }

QFont PictureFont() {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  // Sized in pixels, not points, so the text size does not depend on the screen's resolution.
  font.setPixelSize(12);
  return font;
}

ImageCanvas::ImageCanvas(int Width, int Height, const QFont& Font, double PixelRatio)
    : PictureWidth(Width),
      PictureHeight(Height),
      Ratio(ValidRatio(PixelRatio)),
      Picture(WhiteImage(Width, Height, Ratio)),
      Measure(1, 1, QImage::Format_RGB32),
      Font(Font) {
  Measure.setDevicePixelRatio(1);
}

void ImageCanvas::SetPixelRatio(double PixelRatio) {
  const double New = ValidRatio(PixelRatio);
  if (New == Ratio) return;
  KeepFloatFlags keep;
  Ratio = New;
  // The new picture is blank: whatever was drawn is lost and the caller must draw again. An
  // unchanged ratio returns earlier and keeps the picture.
  Picture = WhiteImage(PictureWidth, PictureHeight, Ratio);
}

void ImageCanvas::BeginStroke(QPainter& P, int Width) const {
  // Moves odd strokes to pixel centres: a line of width 1 at x = 3 then covers 3 to 4 instead of
  // 2.5 to 3.5.
  if (Ratio != 1 && Width % 2 == 1) P.translate(0.5, 0.5);
}

QPen ImageCanvas::StrokePen(int Width) const {
  QPen pen(PenColour, Width, Style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
  // Beyond ratio 1 the outline is an area: square corners, and dots without caps as long as at ratio 1.
  if (Ratio != 1) {
    pen.setJoinStyle(Qt::MiterJoin);
    if (Style == PenStyle::Dot) pen.setCapStyle(Qt::FlatCap);
  }
  return pen;
}

void ImageCanvas::SetPen(PenStyle NewStyle, int NewWidth, Rgb Colour) {
  Style = NewStyle;
  // Qt treats width 0 as a cosmetic pen, one device pixel at any scale, so the width is kept at 1
  // or more.
  PenWidth = std::max(NewWidth, 1);
  PenColour = ToColor(Colour);
}

void ImageCanvas::SetBrush(Rgb Colour) { BrushColour = ToColor(Colour); }

void ImageCanvas::SetBold(bool Bold) { Font.setBold(Bold); }

void ImageCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  // X2 and Y2 are exclusive: corners 0 and 10 cover pixels 0 to 9. Equal or reversed corners give
  // an empty area and draw nothing.
  const QRect area(QPoint(Clamp(X1), Clamp(Y1)), QPoint(Clamp(X2) - 1, Clamp(Y2) - 1));
  if (area.isEmpty()) return;
  // Declared before the painter, so it is destroyed after it and spans the painter's whole life.
  KeepFloatFlags keep;
  QPainter p(&Picture);
  p.fillRect(area, BrushColour);
  // A Clear pen drops only the outline; the fill is already done.
  if (Style == PenStyle::Clear) return;
  BeginStroke(p, PenWidth);
  p.setPen(StrokePen(PenWidth));
  p.setBrush(Qt::NoBrush);
  // A one-pixel outline of QRect(x, y, w, h) covers w + 1 columns.
  p.drawRect(area.adjusted(0, 0, -1, -1));
}

void ImageCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  const QRect area(QPoint(Clamp(X1), Clamp(Y1)), QPoint(Clamp(X2) - 1, Clamp(Y2) - 1));
  if (area.isEmpty()) return;
  KeepFloatFlags keep;
  QPainter p(&Picture);
  if (Style == PenStyle::Clear) {
    p.setPen(Qt::NoPen);
  } else {
    BeginStroke(p, PenWidth);
    QPen pen(PenColour, PenWidth);
    if (Ratio != 1) pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
  }
  p.setBrush(BrushColour);
  p.drawEllipse(area.adjusted(0, 0, -1, -1));
}

void ImageCanvas::MoveTo(int X, int Y) { Position = QPoint(Clamp(X), Clamp(Y)); }

void ImageCanvas::LineTo(int X, int Y) {
  const QPoint from = Position;
  // The position moves even with a Clear pen, so the next line starts from here.
  Position = QPoint(Clamp(X), Clamp(Y));
  if (Style == PenStyle::Clear) return;
  KeepFloatFlags keep;
  QPainter p(&Picture);
  QPen pen = StrokePen(PenWidth);
  if (PenWidth > 1) {
    // Round caps close the gaps where thick segments meet at an angle.
    pen.setCapStyle(Qt::RoundCap);
    BeginStroke(p, PenWidth);
    p.setPen(pen);
    p.drawLine(from, Position);
    return;
  }
  // A thin line leaves out its last pixel, so consecutive segments meet without drawing a point twice.
  const QRect end = DeviceBlock(Position).intersected(Picture.rect());
  const QImage before = Picture.copy(end);
  if (Ratio != 1 && Style == PenStyle::Dot) {
    // Flat dots start where the line starts, as at ratio 1: centred across the line only.
    p.translate(from.y() == Position.y() ? 0.0 : 0.5, from.x() == Position.x() ? 0.0 : 0.5);
  } else {
    BeginStroke(p, PenWidth);
  }
  p.setPen(pen);
  p.drawLine(from, Position);
  // The painter is finished before setPixel writes to the same image.
  p.end();
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) Picture.setPixel(end.x() + x, end.y() + y, before.pixel(x, y));
}

QRect ImageCanvas::DeviceBlock(QPoint At) const {
  // Rounds outwards to every device pixel the logical one touches: at ratio 1.5, x = 3 gives
  // floor(4.5) = 4 to ceil(6) - 1 = 5. At ratio 1 it is the pixel itself.
  return QRect(QPoint(static_cast<int>(std::floor(At.x() * Ratio)), static_cast<int>(std::floor(At.y() * Ratio))),
               QPoint(static_cast<int>(std::ceil((At.x() + 1) * Ratio)) - 1,
                      static_cast<int>(std::ceil((At.y() + 1) * Ratio)) - 1));
}

void ImageCanvas::TextOut(int X, int Y, const std::string& Text) {
  KeepFloatFlags keep;
  const QString text = FromUtf8(Text);
  const QFontMetrics metrics(Font, &Measure);
  const QPoint corner(Clamp(X), Clamp(Y));
  QPainter p(&Picture);
  p.setFont(Font);
  p.fillRect(QRect(corner, QSize(metrics.horizontalAdvance(text), metrics.height())), Qt::white);
  p.setPen(Qt::black);
  // Y is the top of the text but drawText expects the baseline, hence the ascent.
  p.drawText(corner + QPoint(0, metrics.ascent()), text);
}

int ImageCanvas::TextWidth(const std::string& Text) {
  KeepFloatFlags keep;
  return QFontMetrics(Font, &Measure).horizontalAdvance(FromUtf8(Text));
}

void ImageCanvas::TextOutVertical(int X, int Y, const std::string& Text) {
  KeepFloatFlags keep;
  const QString text = FromUtf8(Text);
  const QFontMetrics metrics(Font, &Measure);
  QPainter p(&Picture);
  // Set before the rotation, so the strip is 25 wide in upright picture coordinates.
  p.setClipRect(QRect(Clamp(X), 0, 25, Picture.height()));
  p.translate(Clamp(X), Clamp(Y));
  p.rotate(-90);  // the text's top edge runs up the column X
  p.setFont(Font);
  // In the turned axes the text's width runs up from Y and its height runs right from X.
  p.fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
  p.setPen(Qt::black);
  p.drawText(QPoint(0, metrics.ascent()), text);
}

}  // namespace quorvel
