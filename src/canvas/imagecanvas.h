// imagecanvas: the picture's canvas over a QImage, the font the picture is drawn in, the guard that keeps
// Qt's arithmetic out of the running command's IEEE flags, and the core's UTF-8 text as Qt's (the window uses
// these too). Needs a QGuiApplication (see picture.h).
#pragma once

#include <cfenv>
#include <string>
#include <string_view>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

#include "assay/platform.h"

namespace quorvel {

// Keeps the IEEE flags of the running command as they were while Qt code runs (painting, a nested event
// loop): Qt's own arithmetic must neither raise a fault in the command nor hide one.
class KeepFloatFlags {
 public:
  KeepFloatFlags() { std::fegetexceptflag(&Saved, FE_ALL_EXCEPT); }
  ~KeepFloatFlags() { std::fesetexceptflag(&Saved, FE_ALL_EXCEPT); }
  KeepFloatFlags(const KeepFloatFlags&) = delete;
  KeepFloatFlags& operator=(const KeepFloatFlags&) = delete;

 private:
  std::fexcept_t Saved;
};

// The core's UTF-8 text as a QString (QString::toStdString goes the other way).
QString FromUtf8(std::string_view Text);

// "Noto Sans CJK SC" at 12 pixels: the window's font (its controls and its picture). Without an explicit
// Simplified Chinese family, Chinese text under LANG=C.UTF-8 comes from the Japanese variant of the CJK
// family.
QFont PictureFont();

// The canvas over an RGB32 image, without antialiasing of shapes. Pen, brush and font settings persist
// between drawings. Text is black on an opaque white box; a line of width 1 leaves out its last pixel
// (wider lines have round ends). One canvas is used by one thread at a time; separate canvases may be
// drawn on concurrently.
//
// Coordinates are the picture's own pixels. With a pixel ratio above 1 (a scaled screen) the image has that
// many device pixels to each of them and carries the ratio: the same drawing in finer pixels, each of its
// pixels a block of device pixels, text laid out as at ratio 1 and drawn in the finer pixels.
class ImageCanvas final : public Canvas {
 public:
  ImageCanvas(int Width, int Height, const QFont& Font, double PixelRatio = 1);
  const QImage& Image() const { return Picture; }
  double PixelRatio() const { return Ratio; }
  // A fresh white image of the same size in the picture's pixels for the ratio, when it differs.
  void SetPixelRatio(double PixelRatio);

  int Width() const override { return PictureWidth; }
  int Height() const override { return PictureHeight; }
  void SetPen(PenStyle Style, int PenWidth, Rgb Colour) override;
  void SetBrush(Rgb Colour) override;
  void SetBold(bool Bold) override;
  void Rectangle(int X1, int Y1, int X2, int Y2) override;
  void Ellipse(int X1, int Y1, int X2, int Y2) override;
  void MoveTo(int X, int Y) override;
  void LineTo(int X, int Y) override;
  void TextOut(int X, int Y, const std::string& Text) override;
  int TextWidth(const std::string& Text) override;
  void TextOutVertical(int X, int Y, const std::string& Text) override;

 private:
  // A painter on the picture; beyond ratio 1 it strokes pens of odd width half a pixel down and right, so a
  // stroke covers the device pixels of the picture's pixels it covers at ratio 1.
  void BeginStroke(QPainter& P, int Width) const;
  QPen StrokePen(int Width) const;
  // The device pixels of the picture's pixel At.
  QRect DeviceBlock(QPoint At) const;

  int PictureWidth, PictureHeight;
  double Ratio = 1;
  QImage Picture;
  QImage Measure;  // text is measured at ratio 1, so the layout is the same at every ratio
  PenStyle Style = PenStyle::Solid;
  int PenWidth = 1;
  QColor PenColour = Qt::black;
  QColor BrushColour = Qt::white;
  QFont Font;
  QPoint Position;
};

}  // namespace quorvel
