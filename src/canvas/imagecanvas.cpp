#include "canvas/imagecanvas.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

namespace quorvel {
namespace {

// Pixel positions far outside the picture only need to stay outside it; this keeps them within what the
// raster engine handles.
int Clamp(int V) { return std::clamp(V, -1'000'000, 1'000'000); }

QColor ToColor(Rgb C) { return QColor(C.R, C.G, C.B); }

}  // namespace

QString FromUtf8(std::string_view Text) { return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())); }

QFont PictureFont() {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(12);
  return font;
}

ImageCanvas::ImageCanvas(int Width, int Height, const QFont& Font)
    : Picture(Width, Height, QImage::Format_RGB32), Font(Font) {
  Picture.setDevicePixelRatio(1);
  Picture.fill(Qt::white);
}

void ImageCanvas::SetPen(PenStyle NewStyle, int NewWidth, Rgb Colour) {
  Style = NewStyle;
  PenWidth = std::max(NewWidth, 1);
  PenColour = ToColor(Colour);
}

void ImageCanvas::SetBrush(Rgb Colour) { BrushColour = ToColor(Colour); }

void ImageCanvas::SetBold(bool Bold) { Font.setBold(Bold); }

void ImageCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  const QRect area(QPoint(Clamp(X1), Clamp(Y1)), QPoint(Clamp(X2) - 1, Clamp(Y2) - 1));
  if (area.isEmpty()) return;
  KeepFloatFlags keep;
  QPainter p(&Picture);
  p.fillRect(area, BrushColour);
  if (Style == PenStyle::Clear) return;
  p.setPen(QPen(PenColour, PenWidth, Style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine));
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
    p.setPen(QPen(PenColour, PenWidth));
  }
  p.setBrush(BrushColour);
  p.drawEllipse(area.adjusted(0, 0, -1, -1));
}

void ImageCanvas::MoveTo(int X, int Y) { Position = QPoint(Clamp(X), Clamp(Y)); }

void ImageCanvas::LineTo(int X, int Y) {
  const QPoint from = Position;
  Position = QPoint(Clamp(X), Clamp(Y));
  if (Style == PenStyle::Clear) return;
  KeepFloatFlags keep;
  QPainter p(&Picture);
  QPen pen(PenColour, PenWidth, Style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
  if (PenWidth > 1) {
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(from, Position);
    return;
  }
  // A thin line leaves out its last pixel, so consecutive segments meet without drawing a point twice.
  const bool endInside = Picture.rect().contains(Position);
  const QRgb end = endInside ? Picture.pixel(Position) : 0;
  p.setPen(pen);
  p.drawLine(from, Position);
  p.end();
  if (endInside) Picture.setPixel(Position, end);
}

void ImageCanvas::TextOut(int X, int Y, const std::string& Text) {
  KeepFloatFlags keep;
  const QString text = FromUtf8(Text);
  const QFontMetrics metrics(Font, &Picture);
  const QPoint corner(Clamp(X), Clamp(Y));
  QPainter p(&Picture);
  p.setFont(Font);
  p.fillRect(QRect(corner, QSize(metrics.horizontalAdvance(text), metrics.height())), Qt::white);
  p.setPen(Qt::black);
  p.drawText(corner + QPoint(0, metrics.ascent()), text);
}

int ImageCanvas::TextWidth(const std::string& Text) {
  KeepFloatFlags keep;
  return QFontMetrics(Font, &Picture).horizontalAdvance(FromUtf8(Text));
}

void ImageCanvas::TextOutVertical(int X, int Y, const std::string& Text) {
  KeepFloatFlags keep;
  const QString text = FromUtf8(Text);
  const QFontMetrics metrics(Font, &Picture);
  QPainter p(&Picture);
  p.setClipRect(QRect(Clamp(X), 0, 25, Picture.height()));
  p.translate(Clamp(X), Clamp(Y));
  p.rotate(-90);  // the text's top edge runs up the column X
  p.setFont(Font);
  p.fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
  p.setPen(Qt::black);
  p.drawText(QPoint(0, metrics.ascent()), text);
}

}  // namespace quorvel
