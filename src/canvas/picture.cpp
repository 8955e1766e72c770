#include "canvas/picture.h"

#include <stdexcept>

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSaveFile>

#include "canvas/imagecanvas.h"
#include "numeric/fpguard.h"

namespace quorvel {

void EnsureImageSupport() {
  if (QCoreApplication* App = QCoreApplication::instance()) {
    if (!qobject_cast<QGuiApplication*>(App))
      throw std::logic_error("a QCoreApplication without a GUI is running: images cannot draw text");
    return;
  }
  KeepFloatFlags Keep;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt keeps references to the arguments for the application's whole life.
  static int Argc = 1;
  static char Name[] = "quorvel";
  static char* Argv[] = {Name, nullptr};
  // Never deleted: Qt's own globals go away at exit, and an application destroyed after them would crash.
  new QGuiApplication(Argc, Argv);
}

QImage DrawPlatePicture(const Workspace& W, const PanelInputs& Inputs, const PlotOptions& Options) {
  ImageCanvas Picture(PlatePictureWidth, PlatePictureHeight, PictureFont());
  ArithmeticScope Scope;
  try {
    DrawCurve(W, Inputs, Picture, Options);
    CheckArithmetic();
  } catch (const ArithmeticFault&) {
    ClearArithmeticFlags();
    throw;
  }
  return Picture.Image();
}

QByteArray PngBytes(const QImage& Image) {
  KeepFloatFlags Keep;
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  if (!Image.save(&Buffer, "PNG")) return {};
  return Bytes;
}

QByteArray CompactPngBytes(const QImage& Image) {
  KeepFloatFlags Keep;
  // Qt builds an exact colour table while the colours fit in 256, else it quantizes: the pixels are compared.
  const QImage Indexed = Image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  const bool Exact = Indexed.convertToFormat(Image.format()) == Image;
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  // Qt's PNG writer takes the quality 85 as zlib's level 1.
  constexpr int FastestCompression = 85;
  if (!(Exact ? Indexed : Image).save(&Buffer, "PNG", FastestCompression)) return {};
  return Bytes;
}

bool SavePng(const QImage& Image, const std::string& Path) {
  KeepFloatFlags Keep;
  // Written beside the target and renamed, so a failed write never leaves half a file in its place.
  QSaveFile File(QString::fromUtf8(Path.data(), static_cast<qsizetype>(Path.size())));
  if (!File.open(QIODevice::WriteOnly)) return false;
  if (!Image.save(&File, "PNG")) {
    File.cancelWriting();
    return false;
  }
  return File.commit();
}

}  // namespace quorvel
