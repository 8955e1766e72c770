// qtplatform: the core's platform interfaces implemented with Qt (the picture, the message boxes) and
// the opener of the help document.
#pragma once

#include <cfenv>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include "assay/platform.h"

class QWidget;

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

// The canvas over an RGB32 image, without antialiasing of shapes. Pen, brush and font settings persist
// between drawings. Text is black on an opaque white box; a line of width 1 leaves out its last pixel
// (wider lines have round ends).
class ImageCanvas final : public Canvas {
 public:
  ImageCanvas(int Width, int Height, const QFont& Font);
  const QImage& Image() const { return Picture; }

  int Width() const override { return Picture.width(); }
  int Height() const override { return Picture.height(); }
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
  QImage Picture;
  PenStyle Style = PenStyle::Solid;
  int PenWidth = 1;
  QColor PenColour = Qt::black;
  QColor BrushColour = Qt::white;
  QFont Font;
  QPoint Position;
};

// Modal message boxes owned by a window: plain text, Chinese button texts, a "\r" shown as a line break.
class BoxMessages final : public MessageSink {
 public:
  explicit BoxMessages(QWidget* Owner) : Owner(Owner) {}
  void ShowError(const std::string& Text) override;
  void ShowInfo(const std::string& Caption, const std::string& Text) override;
  bool AskYesNo(const std::string& Caption, const std::string& Text) override;

 private:
  QWidget* Owner;
};

// Opens a document with the desktop's associated program; false when that was refused.
class HelpOpener {
 public:
  virtual ~HelpOpener() = default;
  virtual bool Open(const QString& Path) = 0;
};

class DesktopHelpOpener final : public HelpOpener {
 public:
  bool Open(const QString& Path) override;
};

}  // namespace quorvel
