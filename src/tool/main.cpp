// quorvel-fit: the standard curves of many plates from files, without the window.
#include <iostream>
#include <string>

#include <QFileInfo>
#include <QTranslator>
#include <QtGlobal>

#include "canvas/picture.h"
#include "canvas/platemap.h"
#include "canvas/potencypicture.h"
#include "language/datadir.h"
#include "language/language.h"
#include "models/texts.h"
#include "tool/options.h"
#include "tool/potencyrun.h"
#include "tool/run.h"

// ParseCommandLine answers -1 to go on. Its 0 (help) and 2 (usage error) are exit statuses,
// returned once both texts are out.
int main(int Argc, char** Argv) {
  quorvel::ToolOptions Options;
  std::string Out, Err;
  const int Status = quorvel::ParseCommandLine(Argc, Argv, Options, Out, Err);
  std::cout << Out;
  std::cerr << Err;
  if (Status >= 0) return Status;
  // The translation of --lang, from the program's own data (no QCoreApplication: the pictures may need a
  // QGuiApplication later).
  QTranslator Translation;
  if (const auto Language = quorvel::LanguageFromCode(QString::fromStdString(Options.Language))) {
    // The folder of the running program, links resolved. canonicalPath is empty when
    // /proc/self/exe does not exist, and then the folder comes from Argv[0].
    QString Programs = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (Programs.isEmpty()) Programs = QFileInfo(QString::fromLocal8Bit(Argv[0])).absolutePath();
    if (!quorvel::LoadProgramTranslation(Translation, *Language,
                                         quorvel::FindDataDir(QStringLiteral("translations"), Programs))) {
      std::cerr << "quorvel-fit: the translation for --lang " << Options.Language << " is not installed\n";
      return 2;
    }
    // Translation is declared in main's scope and not in this block, so the pointer handed over
    // here stays valid through both runs below.
    quorvel::TranslateCoreTextsWith(&Translation);
  }
  quorvel::PictureMaker Pictures;
  quorvel::PotencyPictureMaker PotencyPictures;
  // Both makers stay empty functions unless pictures are asked for: a --plot folder, or xlsx
  // together with --xlsx-pictures. With csv, --xlsx-pictures alone sets up nothing.
  if (!Options.PlotDir.empty() || (Options.Format == quorvel::OutputFormat::Xlsx && Options.XlsxPictures)) {
    // Qt's own notes about the platform (no runtime folder, no display) are not for the tool's readers.
    qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext&, const QString& Message) {
      if (Type == QtCriticalMsg || Type == QtFatalMsg) std::cerr << "quorvel-fit: " << Message.toStdString() << "\n";
    });
    // The message handler goes in first, so what Qt says while image support starts is already
    // filtered.
    quorvel::EnsureImageSupport();
    Pictures = [](const quorvel::Workspace& W, const quorvel::PanelInputs& Inputs, bool LogX) {
      const QByteArray Png = quorvel::CompactPngBytes(quorvel::DrawPlatePicture(W, Inputs, quorvel::PlotOptions{LogX}));
      // The size is passed along because PNG data holds zero bytes; a string made from the pointer
      // alone would end at the first one.
      return std::string(Png.constData(), static_cast<std::size_t>(Png.size()));
    };
    PotencyPictures = [](const quorvel::PlateAssay& Assay) {
      quorvel::PotencyPictureOptions Look;
      Look.Title = quorvel::Tr("Plate", "板 ") + Assay.Plate;
      const QByteArray Png =
          quorvel::CompactPngBytes(quorvel::DrawPotencyPicture(Assay.Input.Preparations, Assay.Result, Look));
      return std::string(Png.constData(), static_cast<std::size_t>(Png.size()));
    };
  }
  if (Options.Potency) return quorvel::RunPotencyTool(Options, std::cin, std::cout, std::cerr, &PotencyPictures);
  quorvel::PlateMapMaker PlateMaps;
  // Plate maps follow the curve pictures: an empty Pictures leaves PlateMaps empty too. The
  // potency run has returned by now and gets none.
  if (Pictures)
    PlateMaps = [](const quorvel::Plate& P, const quorvel::PlateShape& Shape, const std::vector<bool>& Flagged) {
      quorvel::PlateMapOptions MapOptions;
      MapOptions.Shape = Shape;
      MapOptions.Flagged = Flagged;
      const QByteArray Png = quorvel::CompactPngBytes(quorvel::DrawPlateMap(P, MapOptions));
      return std::string(Png.constData(), static_cast<std::size_t>(Png.size()));
    };
  return quorvel::RunTool(Options, std::cin, std::cout, std::cerr, &Pictures, &PlateMaps);
}
