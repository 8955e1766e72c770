// pictures: what the picture tests look at: the pixels of one colour, and text drawn in the picture's font.
#pragma once

#include <QImage>
#include <QRect>

#include "canvas/imagecanvas.h"

namespace quorvel::testing {

// Pixels of Colour in Area (inside the image), or in the whole image.
inline int CountOf(const QImage& Image, QRgb Colour, QRect Area) {
  int N = 0;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X) N += Image.pixel(X, Y) == Colour;
  return N;
}
inline int CountOf(const QImage& Image, QRgb Colour) { return CountOf(Image, Colour, Image.rect()); }

// Text in the picture's font, plain and bold, as the tick labels and titles are drawn.
inline QImage TextImage() {
  ImageCanvas Canvas(160, 40, PictureFont());
  Canvas.TextOut(4, 4, "X 值 0.125");
  Canvas.SetBold(true);
  Canvas.TextOut(4, 20, "剂量 (ng/ml)");
  return Canvas.Image();
}

}  // namespace quorvel::testing
