// The picture library without widgets: its own GUI application, text drawn from worker threads, the
// plate picture and its PNG form.
#include "canvas/picture.h"

#include <cfenv>
#include <thread>
#include <vector>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/imagecanvas.h"
#include "numeric/fpguard.h"
#include "support/pictures.h"
#include "support/fitted.h"

namespace quorvel {
namespace {

// Whether the program started without a platform choice (read before any test can set it).
const bool PlatformWasUnset = !qEnvironmentVariableIsSet("QT_QPA_PLATFORM");

using testing::CountOf;
using testing::TextImage;

// A fitted straight line y = 0.1 + 0.2 x through standards at 0, 1, 2, 4 and 8.
void FitLine(Workspace& W) {
  testing::SetStandards(W, {{0, 0.1}, {1, 0.3}, {2, 0.5}, {4, 0.9}, {8, 1.7}});
  testing::SetFit(W, 0, {0.1, 0.2});
}

class Picture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureImageSupport();
    FitLine(W);
  }
  Workspace W;
};

TEST_F(Picture, ImageSupportIsOneGuiApplicationOnTheOffscreenPlatformWhenNoneWasChosen) {
  QCoreApplication* First = QCoreApplication::instance();
  ASSERT_NE(qobject_cast<QGuiApplication*>(First), nullptr);
  EnsureImageSupport();
  EXPECT_EQ(QCoreApplication::instance(), First);
  if (PlatformWasUnset) {
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "offscreen");
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  }
}

TEST_F(Picture, TextRendersTheSameFromWorkerThreads) {
  const QImage OnMain = TextImage();
  EXPECT_GT(CountOf(OnMain, qRgb(0, 0, 0)), 50);  // the font was found: glyphs, not an empty box
  std::vector<QImage> Drawn(3);
  std::vector<std::thread> Workers;
  for (QImage& Image : Drawn) Workers.emplace_back([&Image] { Image = TextImage(); });
  for (std::thread& T : Workers) T.join();
  for (const QImage& Image : Drawn) EXPECT_EQ(Image, OnMain);
}

TEST_F(Picture, PlatePictureIsTheWindowSizedDrawingAndTheSameOnAnyThread) {
  const PanelInputs Inputs;
  const QImage Linear = DrawPlatePicture(W, Inputs);
  EXPECT_EQ(Linear.size(), QSize(429, 405));
  EXPECT_EQ(Linear.format(), QImage::Format_RGB32);
  EXPECT_GT(CountOf(Linear, qRgb(255, 0, 0)), 300);  // discs and curve

  ImageCanvas Direct(429, 405, PictureFont());
  DrawCurve(W, Inputs, Direct);
  EXPECT_EQ(Linear, Direct.Image());

  QImage FromWorker;
  std::thread([&] { FromWorker = DrawPlatePicture(W, Inputs); }).join();
  EXPECT_EQ(FromWorker, Linear);

  const QImage Log = DrawPlatePicture(W, Inputs, PlotOptions{true});
  EXPECT_EQ(Log.size(), QSize(429, 405));
  EXPECT_NE(Log, Linear);
}

TEST_F(Picture, PlatePictureFaultsWithCleanFlagsAndIgnoresEarlierOnes) {
  std::feraiseexcept(FE_DIVBYZERO);  // left over from something else: not this drawing's fault
  EXPECT_NO_THROW(DrawPlatePicture(W, PanelInputs{}));
  testing::SetStandards(W, {{3, 1}, {3, 2}});  // no X range
  EXPECT_THROW(DrawPlatePicture(W, PanelInputs{}), ArithmeticFault);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST_F(Picture, PngBytesAndFilesDecodeToTheSameImage) {
  const QImage Image = DrawPlatePicture(W, PanelInputs{});
  const QByteArray Bytes = PngBytes(Image);
  ASSERT_TRUE(Bytes.startsWith("\x89PNG\r\n\x1a\n"));
  EXPECT_EQ(QImage::fromData(Bytes, "PNG").convertToFormat(QImage::Format_RGB32), Image);

  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const std::string Path = Dir.filePath(QStringLiteral("曲线.png")).toStdString();
  ASSERT_TRUE(SavePng(Image, Path));
  EXPECT_EQ(QImage(QString::fromStdString(Path), "PNG").convertToFormat(QImage::Format_RGB32), Image);
  EXPECT_FALSE(SavePng(Image, Dir.filePath(QStringLiteral("missing/curve.png")).toStdString()));
  EXPECT_FALSE(QDir(Dir.filePath(QStringLiteral("missing"))).exists());
}

TEST_F(Picture, CompactPngBytesKeepEveryPixel) {
  // The picture (few colours: written indexed) and an image of more than 256 colours (written as it is).
  QImage Many(64, 64, QImage::Format_RGB32);
  for (int Y = 0; Y < 64; ++Y)
    for (int X = 0; X < 64; ++X) Many.setPixel(X, Y, qRgb(4 * X, 4 * Y, (X * Y) % 256));
  for (const QImage& Image : {DrawPlatePicture(W, PanelInputs{}), Many}) {
    const QByteArray Bytes = CompactPngBytes(Image);
    ASSERT_TRUE(Bytes.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(QImage::fromData(Bytes, "PNG").convertToFormat(QImage::Format_RGB32), Image);
  }
}

}  // namespace
}  // namespace quorvel
