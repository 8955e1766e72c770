// The picture's canvas over a QImage: where each primitive puts its pixels.
#include <cfenv>
#include <functional>

#include <QtTest>

#include "app/qtplatform.h"
#include "assay/plot.h"
#include "formdriver.h"
#include "support/fitted.h"
#include "support/pictures.h"

using namespace quorvel;
using quorvel::testing::CountOf;

namespace {

// Each test draws on a canvas of its own and then reads the image back by exact colour: where a
// colour lies, how many pixels have it, or whether the drawing at ratio 2 agrees with the one at
// ratio 1. The alpha of these values is ff because QImage::pixel returns an opaque colour for an
// RGB32 image. A blended edge pixel equals none of the three, so the counts see pure pixels only.
constexpr QRgb WhiteRgb = 0xffffffff;
constexpr QRgb BlackRgb = 0xff000000;
constexpr QRgb RedRgb = 0xffff0000;

QFont CanvasFont(int PixelSize) {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  // A size in pixels, unlike one in points, doesn't vary with the screen's resolution, so text
  // measures stay comparable with pixel coordinates.
  font.setPixelSize(PixelSize);
  return font;
}

// Bounding box of the pixels of one colour.
QRect Extent(const QImage& Image, QRgb Colour) {
  // Starts as a null rectangle, which the first match replaces and later ones widen. A colour that
  // doesn't occur gives the null rectangle back.
  QRect box;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if (Image.pixel(x, y) == Colour) box |= QRect(x, y, 1, 1);
  return box;
}

// Image with every pixel made a Ratio x Ratio block: the drawing at ratio 1 as a screen of that ratio would
// enlarge it.
QImage Enlarged(const QImage& Image, int Ratio) {
  // The fast transformation repeats pixels; a smooth one would blend neighbours and give colours
  // the drawing never had.
  QImage big = Image.scaled(Image.size() * Ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  big.setDevicePixelRatio(Ratio);
  return big;
}

// Whether every pixel of Fine (at ratio 2) that is not white lies within Margin pixels of Coarse (at ratio
// 1) that are not white: the same drawing, in finer pixels.
bool WithinTheDrawingOf(const QImage& Fine, const QImage& Coarse, int Margin) {
  // The test goes one way only: marks of Fine need a counterpart in Coarse, not the reverse.
  // Callers therefore also check a disc's extent or the amount of red.
  for (int y = 0; y < Fine.height(); ++y)
    for (int x = 0; x < Fine.width(); ++x) {
      if (Fine.pixel(x, y) == WhiteRgb) continue;
      // Halving maps a fine pixel to the coarse one that covers it: (9, 4) gives (4, 2), and
      // Margin 1 searches columns 3 to 5 and rows 1 to 3. Clipping to Coarse keeps pixel() within
      // the image at the borders.
      const QRect near = QRect(x / 2 - Margin, y / 2 - Margin, 2 * Margin + 1, 2 * Margin + 1) & Coarse.rect();
      bool found = false;
      for (int v = near.top(); v <= near.bottom() && !found; ++v)
        for (int u = near.left(); u <= near.right() && !found; ++u) found = Coarse.pixel(u, v) != WhiteRgb;
      if (!found) return false;
    }
  return true;
}

using Drawing = std::function<void(ImageCanvas&)>;

void PaintAll(ImageCanvas& Canvas, Rgb Colour) {
  Canvas.SetPen(PenStyle::Clear, 1, Colour);
  Canvas.SetBrush(Colour);
  // One pixel beyond each side, so that the excluded right and bottom edges fall outside and no
  // border pixel keeps its old colour.
  Canvas.Rectangle(-1, -1, Canvas.Width() + 1, Canvas.Height() + 1);
}

}  // namespace

// Lets a Drawing travel through QVariant, as the test's data table needs. The macro specialises a
// Qt template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Drawing)

class CanvasTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { testing::PrepareTestApplication(); }

  void pictureIsAWhiteRgb32ImageOfTheGivenSize() {
    ImageCanvas canvas(429, 405, CanvasFont(12));
    QCOMPARE(canvas.Image().size(), QSize(429, 405));
    QCOMPARE(canvas.Image().format(), QImage::Format_RGB32);
    QCOMPARE(Extent(canvas.Image(), WhiteRgb), QRect(0, 0, 429, 405));
  }

  void rectangleExcludesItsRightAndBottomEdge() {
    ImageCanvas canvas(20, 20, CanvasFont(12));
    canvas.SetPen(PenStyle::Solid, 1, Black);
    canvas.SetBrush(Red);
    canvas.Rectangle(2, 3, 8, 9);
    const QImage& image = canvas.Image();
    // Corners 2, 3 and 8, 9 cover columns 2 to 7 and rows 3 to 8. The outline takes one pixel on
    // each side, which leaves 4 x 4 = 16 red ones. A QRect made of two points includes both.
    QCOMPARE(Extent(image, BlackRgb), QRect(QPoint(2, 3), QPoint(7, 8)));
    QCOMPARE(Extent(image, RedRgb), QRect(QPoint(3, 4), QPoint(6, 7)));
    QCOMPARE(CountOf(image, RedRgb, QRect(QPoint(3, 4), QPoint(6, 7))), 16);
  }

  void rectangleBeyondThePictureLeavesItsOutlineOutside() {
    ImageCanvas canvas(30, 20, CanvasFont(12));
    canvas.SetPen(PenStyle::Solid, 1, Black);
    canvas.SetBrush(Red);
    // The outline falls on column and row -1 and on column 30 and row 20, all just outside, so the
    // whole picture is fill.
    canvas.Rectangle(-1, -1, 31, 21);
    QCOMPARE(CountOf(canvas.Image(), RedRgb), 30 * 20);
  }

  void discOfRadiusSixStaysInsideItsTwelvePixelSquare() {
    ImageCanvas canvas(40, 40, CanvasFont(12));
    canvas.SetPen(PenStyle::Solid, 1, Red);
    canvas.SetBrush(Red);
    canvas.Ellipse(20 - 6, 20 - 6, 20 + 6, 20 + 6);
    // 20 - 6 = 14 is the first column and 20 + 6 = 26 is excluded, so 14 to 25 makes twelve.
    QCOMPARE(Extent(canvas.Image(), RedRgb), QRect(14, 14, 12, 12));
    QCOMPARE(canvas.Image().pixel(20, 20), RedRgb);
    QCOMPARE(canvas.Image().pixel(14, 14), WhiteRgb);  // a disc, not a square
  }

  void thinLineLeavesOutItsLastPixel_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("pixels");
    QTest::newRow("horizontal") << QPoint(2, 5) << QPoint(10, 5) << 8;
    // Drawn upwards: rows 12 down to 4 are nine pixels, and row 3, the end, stays white. What is
    // left out depends on the direction, not on which end is lower.
    QTest::newRow("vertical") << QPoint(4, 12) << QPoint(4, 3) << 9;
    QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(5, 5) << 5;
    QTest::newRow("one point") << QPoint(7, 7) << QPoint(7, 7) << 0;
  }
  void thinLineLeavesOutItsLastPixel() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, pixels);
    ImageCanvas canvas(20, 20, CanvasFont(12));
    canvas.SetPen(PenStyle::Solid, 1, Black);
    canvas.MoveTo(from.x(), from.y());
    canvas.LineTo(to.x(), to.y());
    QCOMPARE(CountOf(canvas.Image(), BlackRgb), pixels);
    QCOMPARE(canvas.Image().pixel(to), WhiteRgb);
    // For the single point the start is also the end, which the line above requires to be white.
    if (pixels > 0) QCOMPARE(canvas.Image().pixel(from), BlackRgb);
  }

  void joinedSegmentsDrawEveryPixelButTheLast() {
    ImageCanvas canvas(20, 20, CanvasFont(12));
    canvas.SetPen(PenStyle::Solid, 1, Black);
    canvas.MoveTo(1, 1);
    canvas.LineTo(6, 1);
    canvas.LineTo(6, 6);
    // Five pixels, (1, 1) to (5, 1), and five more, (6, 1) to (6, 5). The corner is left out by
    // the first segment and drawn as the start of the second, so a chain has no gaps.
    QCOMPARE(CountOf(canvas.Image(), BlackRgb), 10);
    QCOMPARE(canvas.Image().pixel(6, 1), BlackRgb);
    QCOMPARE(canvas.Image().pixel(6, 6), WhiteRgb);
  }

  void dottedLineHasGapsAndClearPenDrawsNothing() {
    ImageCanvas canvas(40, 10, CanvasFont(12));
    canvas.SetPen(PenStyle::Dot, 1, Black);
    canvas.MoveTo(0, 2);
    canvas.LineTo(30, 2);
    const int dots = CountOf(canvas.Image(), BlackRgb, QRect(0, 2, 30, 1));
    // Loose bounds: the length of dots and gaps is left open, but 30 would be a solid line.
    QVERIFY(dots > 5);
    QVERIFY(dots < 30);
    canvas.SetPen(PenStyle::Clear, 1, Black);
    canvas.MoveTo(0, 6);
    canvas.LineTo(30, 6);
    QCOMPARE(CountOf(canvas.Image(), BlackRgb, QRect(0, 6, 30, 1)), 0);
  }

  void farAwayCoordinatesAreHarmless() {
    ImageCanvas canvas(20, 20, CanvasFont(12));
    canvas.SetPen(PenStyle::Solid, 2, Red);
    canvas.SetBrush(Red);
    // The line starts far below the picture and comes back into it, so its visible part must
    // survive whatever is done with the huge coordinate.
    canvas.MoveTo(10, 2'000'000'000);
    canvas.LineTo(10, 10);
    // A disc twelve wide, far to the left. Were its coordinates to wrap around or be clamped to
    // the border, red could show up in the five left columns.
    canvas.Ellipse(-2'000'000'000, 5, -1'999'999'988, 17);
    QVERIFY(CountOf(canvas.Image(), RedRgb, QRect(0, 0, 20, 20)) > 0);  // the re-entering segment
    QCOMPARE(CountOf(canvas.Image(), RedRgb, QRect(0, 0, 5, 20)), 0);
  }

  void textIsBlackOnAnOpaqueWhiteBox() {
    ImageCanvas canvas(120, 40, CanvasFont(12));
    // On the white of a new canvas the text's own box couldn't be told from the background.
    PaintAll(canvas, Red);
    const std::string text = "X 值 0.5";
    const int width = canvas.TextWidth(text);
    QVERIFY(width > 20);
    canvas.TextOut(10, 8, text);
    const QImage& image = canvas.Image();
    const int height = QFontMetrics(CanvasFont(12)).height();
    QCOMPARE(CountOf(image, RedRgb, QRect(10, 8, width, height)), 0);
    QVERIFY(CountOf(image, BlackRgb, QRect(10, 8, width, height)) > 0);
    // The neighbours to the left, above and to the right keep their red: the box starts exactly at
    // the given point and is as wide as TextWidth says.
    QCOMPARE(image.pixel(9, 8), RedRgb);
    QCOMPARE(image.pixel(10, 7), RedRgb);
    QCOMPARE(image.pixel(10 + width, 8), RedRgb);
  }

  void boldTextIsWiderThanNormal() {
    ImageCanvas canvas(200, 40, CanvasFont(12));
    const std::string text = "Concentration";
    const int normal = canvas.TextWidth(text);
    canvas.SetBold(true);
    QVERIFY(canvas.TextWidth(text) > normal);
  }

  void verticalTextReadsUpwardsFromItsCornerInsideTwentyFiveColumns() {
    ImageCanvas canvas(100, 200, CanvasFont(40));  // taller than the 25-column strip
    PaintAll(canvas, Red);
    const std::string title = "Y 值";
    const int width = canvas.TextWidth(title);
    canvas.TextOutVertical(1, 150, title);
    const QImage& image = canvas.Image();
    // The text's length runs up from row 149, so its measured width becomes the strip's height;
    // columns 1 to 25 are its fixed breadth.
    const QRect strip(QPoint(1, 150 - width), QPoint(25, 149));
    QCOMPARE(CountOf(image, RedRgb, strip), 0);
    QVERIFY(CountOf(image, BlackRgb, strip) > 0);
    // Columns 26 to 99 are 74 full columns; the taller font must not spill into them.
    QCOMPARE(CountOf(image, RedRgb, QRect(QPoint(26, 0), QPoint(99, 199))), 74 * 200);
    QCOMPARE(CountOf(image, RedRgb, QRect(0, 0, 1, 200)), 200);
    QCOMPARE(CountOf(image, RedRgb, QRect(QPoint(1, 150), QPoint(25, 199))), 25 * 50);
  }

  void pictureAtRatioTwoHasTheSameSizeInFinerPixels() {
    ImageCanvas canvas(429, 405, CanvasFont(12), 2);
    QCOMPARE(canvas.Width(), 429);
    QCOMPARE(canvas.Height(), 405);
    QCOMPARE(canvas.Image().size(), QSize(858, 810));
    QCOMPARE(canvas.Image().devicePixelRatio(), 2.0);
    QCOMPARE(canvas.Image().format(), QImage::Format_RGB32);
    QCOMPARE(CountOf(canvas.Image(), WhiteRgb), 858 * 810);
    // Changing the ratio resizes the image while the canvas keeps its logical size.
    canvas.SetPixelRatio(1);
    QCOMPARE(canvas.Image().size(), QSize(429, 405));
    QCOMPARE(canvas.Image().devicePixelRatio(), 1.0);
  }

  // Rectangles and the axis-parallel lines of frame, ticks and grid: each pixel at ratio 1 becomes exactly
  // its 2 x 2 block.
  void straightShapesAtRatioTwoAreTheBlocksOfRatioOne_data() {
    QTest::addColumn<Drawing>("draw");
    QTest::newRow("framed rectangle") << Drawing([](ImageCanvas& C) {
      C.SetPen(PenStyle::Solid, 1, Black);
      C.SetBrush(Red);
      C.Rectangle(2, 3, 15, 12);
    });
    QTest::newRow("solid lines leaving out their last pixel") << Drawing([](ImageCanvas& C) {
      C.SetPen(PenStyle::Solid, 1, Black);
      C.MoveTo(1, 1);
      C.LineTo(16, 1);
      C.LineTo(16, 14);
      C.MoveTo(3, 17);
      C.LineTo(3, 4);
    });
    QTest::newRow("dotted grid lines") << Drawing([](ImageCanvas& C) {
      C.SetPen(PenStyle::Dot, 1, Black);
      C.MoveTo(0, 5);
      C.LineTo(19, 5);
      C.MoveTo(7, 1);
      C.LineTo(7, 18);
    });
    QTest::newRow("clear pen") << Drawing([](ImageCanvas& C) {
      C.SetPen(PenStyle::Clear, 1, Black);
      C.SetBrush(Red);
      C.Rectangle(4, 4, 9, 9);
      C.MoveTo(0, 0);
      C.LineTo(19, 0);
    });
  }
  void straightShapesAtRatioTwoAreTheBlocksOfRatioOne() {
    QFETCH(Drawing, draw);
    ImageCanvas one(20, 20, CanvasFont(12));
    ImageCanvas two(20, 20, CanvasFont(12), 2);
    draw(one);
    draw(two);
    // Something must have been drawn on the 400 pixels, or two blank pictures would pass as equal.
    QVERIFY(CountOf(one.Image(), WhiteRgb) < 400);
    // Exact equality also covers the ends and the dots: the pixel left out must be a whole 2 x 2
    // block, and dots and gaps must double in length.
    QCOMPARE(two.Image(), Enlarged(one.Image(), 2));
  }

  // Discs, the curve's wide line and text keep their place and size and gain the finer pixels.
  void roundShapesAndTextAtRatioTwoAreFinerNotEnlarged() {
    ImageCanvas one(60, 40, CanvasFont(12));
    ImageCanvas two(60, 40, CanvasFont(12), 2);
    for (ImageCanvas* c : {&one, &two}) {
      c->SetPen(PenStyle::Solid, 1, Red);
      c->SetBrush(Red);
      c->Ellipse(4, 4, 16, 16);
      c->SetPen(PenStyle::Solid, 2, Red);
      c->MoveTo(20, 30);
      c->LineTo(55, 5);
      c->TextOut(20, 22, "0.5 值");
    }
    QCOMPARE(two.TextWidth("0.5 值"), one.TextWidth("0.5 值"));
    // Logical 4 to 15 become 8 to 31, 24 pixels. The copy stops at 36, before the red line that
    // starts near 40.
    QCOMPARE(Extent(two.Image().copy(0, 0, 36, 36), RedRgb), QRect(8, 8, 24, 24));  // the disc alone
    QCOMPARE(two.Image().pixel(20, 20), RedRgb);
    QCOMPARE(two.Image().pixel(8, 8), WhiteRgb);
    QVERIFY(WithinTheDrawingOf(two.Image(), one.Image(), 1));
    // A mere enlargement would pass the check above, so it is ruled out here.
    QVERIFY(two.Image() != Enlarged(one.Image(), 2));
  }

  void curveAtRatioTwoIsTheSameDrawingInFinerPixels() {
    Workspace w;
    // The points lie exactly on y = 0.1 + 0.2x, for example 0.1 + 0.2 * 8 = 1.7, matching the two
    // values passed to SetFit.
    testing::SetStandards(w, {{0, 0.1}, {1, 0.3}, {2, 0.5}, {4, 0.9}, {8, 1.7}});
    testing::SetFit(w, 0, {0.1, 0.2});
    for (const bool logAxis : {false, true}) {
      ImageCanvas one(429, 405, PictureFont());
      ImageCanvas two(429, 405, PictureFont(), 2);
      DrawCurve(w, PanelInputs{}, one, PlotOptions{logAxis});
      DrawCurve(w, PanelInputs{}, two, PlotOptions{logAxis});
      QVERIFY(WithinTheDrawingOf(two.Image(), one.Image(), 1));
      // As much red in four times the pixels: discs and curve, not a thinner or thicker copy.
      const double red = CountOf(two.Image(), RedRgb) / (4.0 * CountOf(one.Image(), RedRgb));
      // 1 would be exactly four fine pixels for each coarse one; the tolerance is for round edges,
      // which fall differently on the finer grid.
      QVERIFY2(red > 0.85 && red < 1.15, qPrintable(QString::number(red)));
    }
  }

  void drawingKeepsTheCommandsArithmeticFlags() {
    ImageCanvas canvas(50, 50, CanvasFont(12));
    std::feclearexcept(FE_ALL_EXCEPT);
    canvas.TextOutVertical(1, 40, "Y");
    canvas.LineTo(40, 40);
    // FE_INEXACT is not asked for, as ordinary rounding raises it.
    QCOMPARE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0);
    // The other direction: a flag raised before drawing must still be there afterwards.
    std::feraiseexcept(FE_DIVBYZERO);
    canvas.TextOut(1, 1, "X");
    QVERIFY(std::fetestexcept(FE_DIVBYZERO));
    std::feclearexcept(FE_ALL_EXCEPT);
  }
};

// Supplies main with the application object that initTestCase casts to QApplication. The moc file
// is included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(CanvasTest)
#include "tst_canvas.moc"
