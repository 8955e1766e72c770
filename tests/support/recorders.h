// Recording implementations of the platform interfaces, for tests that check what the core draws and says.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "assay/platform.h"

namespace quorvel::testing {

// Every drawing call in order, each with the pen, brush and font style in force when it was made.
// Text is 6 pixels per ASCII character and 12 per other character, so widths are easy to work out.
class RecordingCanvas : public Canvas {
 public:
  enum class Kind { Rectangle, Ellipse, MoveTo, LineTo, TextOut, TextOutVertical };
  struct Op {
    Kind What;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // MoveTo, LineTo, TextOut and TextOutVertical use X1, Y1 only
    std::string Text;
    PenStyle Pen = PenStyle::Solid;
    int PenWidth = 1;
    Rgb PenColour;
    Rgb Brush;
    bool Bold = false;
  };

  explicit RecordingCanvas(int Width = 429, int Height = 405) : W(Width), H(Height) {}

  std::vector<Op> Ops;

  // The recorded calls of one kind, in order.
  std::vector<Op> OfKind(Kind What) const {
    std::vector<Op> Found;
    for (const Op& O : Ops)
      if (O.What == What) Found.push_back(O);
    return Found;
  }

  static int WidthOf(const std::string& Text) {
    int Pixels = 0;
    for (unsigned char C : Text) {
      if (C < 0x80) Pixels += 6;
      else if (C >= 0xC0) Pixels += 12;  // the lead byte of a multibyte character
    }
    return Pixels;
  }

  int Width() const override { return W; }
  int Height() const override { return H; }
  void SetPen(PenStyle Style, int PenWidth, Rgb Colour) override {
    Pen = Style;
    Thickness = PenWidth;
    PenColour = Colour;
  }
  void SetBrush(Rgb Colour) override { Brush = Colour; }
  void SetBold(bool IsBold) override { Bold = IsBold; }
  void Rectangle(int X1, int Y1, int X2, int Y2) override { Record(Kind::Rectangle, X1, Y1, X2, Y2); }
  void Ellipse(int X1, int Y1, int X2, int Y2) override { Record(Kind::Ellipse, X1, Y1, X2, Y2); }
  void MoveTo(int X, int Y) override { Record(Kind::MoveTo, X, Y); }
  void LineTo(int X, int Y) override { Record(Kind::LineTo, X, Y); }
  void TextOut(int X, int Y, const std::string& Text) override { Record(Kind::TextOut, X, Y, 0, 0, Text); }
  int TextWidth(const std::string& Text) override { return WidthOf(Text); }
  void TextOutVertical(int X, int Y, const std::string& Text) override {
    Record(Kind::TextOutVertical, X, Y, 0, 0, Text);
  }

 private:
  void Record(Kind What, int X1, int Y1, int X2 = 0, int Y2 = 0, std::string Text = {}) {
    Ops.push_back({What, X1, Y1, X2, Y2, std::move(Text), Pen, Thickness, PenColour, Brush, Bold});
  }

  int W, H;
  PenStyle Pen = PenStyle::Solid;
  int Thickness = 1;
  Rgb PenColour = Black;
  Rgb Brush = White;
  bool Bold = false;
};

// Every message box in order; questions are answered with Answer.
class RecordingMessages : public MessageSink {
 public:
  enum class Kind { Error, Info, Question };
  struct Message {
    Kind What;
    std::string Caption;
    std::string Text;
  };

  std::vector<Message> Shown;
  bool Answer = true;

  void ShowError(const std::string& Text) override { Shown.push_back({Kind::Error, "错误", Text}); }
  void ShowInfo(const std::string& Caption, const std::string& Text) override {
    Shown.push_back({Kind::Info, Caption, Text});
  }
  bool AskYesNo(const std::string& Caption, const std::string& Text) override {
    Shown.push_back({Kind::Question, Caption, Text});
    return Answer;
  }
};

}  // namespace quorvel::testing
