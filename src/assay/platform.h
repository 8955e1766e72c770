// platform: the small interfaces through which the core shows things. Implemented with Qt in app/ and by
// recorders in the tests. The core decides what is shown; app/ decides how.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

struct Rgb {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Red{255, 0, 0};

enum class PenStyle { Solid, Dot, Clear };

// A raster canvas with pixel coordinates (0, 0 top left). Rectangles and ellipses exclude their right and
// bottom edge; a line excludes its last pixel; text is drawn on an opaque white background with its
// top-left corner at the given point.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetPen(PenStyle Style, int PenWidth, Rgb Colour) = 0;
  virtual void SetBrush(Rgb Colour) = 0;
  virtual void SetBold(bool Bold) = 0;
  // Outline in the pen, filled with the brush.
  virtual void Rectangle(int X1, int Y1, int X2, int Y2) = 0;
  virtual void Ellipse(int X1, int Y1, int X2, int Y2) = 0;
  virtual void MoveTo(int X, int Y) = 0;
  virtual void LineTo(int X, int Y) = 0;
  virtual void TextOut(int X, int Y, const std::string& Text) = 0;
  virtual int TextWidth(const std::string& Text) = 0;
  // Text turned 90 degrees counter-clockwise (reading bottom to top): the unturned text's top-left corner
  // lands at (X, Y) and its top edge runs up the column X; only the columns X .. X + 24 are drawn.
  virtual void TextOutVertical(int X, int Y, const std::string& Text) = 0;
};

// Modal message boxes.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Caption "错误", error icon, OK.
  virtual void ShowError(const std::string& Text) = 0;
  // The given caption, OK only, no icon ("Info", "About").
  virtual void ShowInfo(const std::string& Caption, const std::string& Text) = 0;
  // The given caption, Yes and No (Yes the default), information icon; true on Yes.
  virtual bool AskYesNo(const std::string& Caption, const std::string& Text) = 0;
};

}  // namespace quorvel
