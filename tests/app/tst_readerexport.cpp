// Reader exports in the window: the shipped export with its layout opens as the plate file it stands for
// (tests/app/make_reader_samples.py computes that file with Python's decimal module), the questions it asks
// (layout, sheet, reference wavelength) and when settings spare them, refused exports with the cell at fault,
// and a save that never writes over the export.
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

#include "app/platefiles.h"
#include "formdriver.h"
#include "support/sourcefile.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString Title = QStringLiteral("Quorvel Calc 回归/拟合计算程序 - v 0.1");
const QString NotesLead = QStringLiteral(
    "打开 reader-export.csv 时有下列说明 (布局中没有的孔不读入; 读数是读板仪的标记, 如 OVRFLW, 的孔不参加拟合):\n");
// The wells of the export that the sample's layout leaves out: all but A1-A8, B1-B8, C1-C2 and D1-D8.
const QString LeftOut = QStringLiteral(
    "DNase-2 450 nm: 70 readings the layout does not name, left out: A9-A12, B9-B12, C3-C12, D9-D12, E1-E12, "
    "F1-F12, G1-G12, H1-H12");
const QString Subtract = QStringLiteral("扣除 630 nm(&S)");

QString Source(const char* Relative) { return QFileInfo(QString::fromStdString(SourceFile(Relative))).absoluteFilePath(); }

// The shipped export and its layout, copied into a folder of their own (the window remembers layouts per
// folder); Before is put in front of the export, LayoutBefore in front of the layout.
struct ExportFolder {
  explicit ExportFolder(const QByteArray& Before = {}, const QByteArray& LayoutBefore = {}) {
    Export = Write(Dir, "reader-export.csv", Before + ReadAll(Source("samples/reader-export.csv")));
    Layout = Write(Dir, "reader-layout.csv", LayoutBefore + ReadAll(Source("samples/reader-layout.csv")));
  }
  QTemporaryDir Dir;
  QString Export, Layout;
};

// The window's work and panel, as far as a plate file holds them.
struct Work {
  Sheet Grid;
  std::vector<std::string> XFromY, YFromX;
  QStringList Panel;
  bool operator==(const Work&) const = default;
};

Work WorkOf(const FileForm& f) {
  QStringList panel;
  for (const char* list : {"modelList", "xTransformList", "yTransformList"})
    panel << QString::number(Control<QComboBox>(f.Form, list).currentIndex());
  for (const char* check : {"generalFormCheck", "constTermCheck", "backgroundCheck"})
    panel << (Control<QCheckBox>(f.Form, check).isChecked() ? "yes" : "no");
  for (const char* edit : {"backgroundEdit", "xTitleEdit", "yTitleEdit"}) panel << f.Text(edit);
  return {f.W().Grid, f.W().XFromYEntries, f.W().YFromXEntries, panel};
}

}  // namespace

class ReaderExportTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { PrepareTestApplication(); }
  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  void theShippedExportOpensAsItsPlateFile() {
    FileForm plate;
    plate.OpenWith(Source("tests/app/reader-export-plate.csv"));
    QCOMPARE(LastUsedRow(plate.W().Grid), 16);

    ExportFolder folder;
    FileForm f;
    LayoutAnswerer layouts{{folder.Layout, folder.Layout}};
    BoxAnswerer boxes;  // the reference wavelength (subtracted: the default), then the notes
    f.OpenWith(folder.Export);
    QCOMPARE(layouts.Titles, QStringList{QStringLiteral("选择板布局文件 (reader-export.csv)")});
    QCOMPARE(layouts.Folders, QStringList{QFileInfo(folder.Export).absolutePath()});  // the export's folder
    QCOMPARE(boxes.Seen.size(), 2);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("参比波长"));
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("reader-export.csv 中有 2 个波长的读数: 450 nm, 630 nm.\n"
                                                "是否逐孔减去参比波长 630 nm 的读数 (450 nm − 630 nm)?\n"
                                                "不扣除时, 每个波长的读数各作为一块板打开."));
    QStringList buttons = boxes.Seen[0].Buttons;
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("不扣除(&N)"), QStringLiteral("取消"), Subtract}));
    QCOMPARE(boxes.Seen[0].DefaultButton, Subtract);
    QCOMPARE(boxes.Seen[1].Title, QStringLiteral("读板仪导出文件"));
    QCOMPARE(boxes.Seen[1].Text, NotesLead + LeftOut);

    QVERIFY(WorkOf(f) == WorkOf(plate));
    QCOMPARE(f.Text("xTitleEdit"), QStringLiteral("DNase 浓度 (ng/mL)"));  // the layout's settings
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("reader-export.csv (读板仪导出) - ") + Title);
    QCOMPARE(f.Files.FilePath(), QString());
    QCOMPARE(f.Files.ExportPath(), QFileInfo(folder.Export).absoluteFilePath());
    QCOMPARE(f.Files.RecentFiles(), QStringList{QFileInfo(folder.Export).absoluteFilePath()});

    // Saving asks for a plate file, named by the plate, and refuses the export itself.
    const QByteArray exportBytes = ReadAll(folder.Export);
    f.Dialogs.SaveAnswers << folder.Export;
    f.Button("saveButton").click();
    QCOMPARE(f.Dialogs.SaveSuggested, folder.Dir.filePath(QStringLiteral("DNase-2 450 nm.csv")));
    QCOMPARE(boxes.Seen.size(), 3);
    QCOMPARE(boxes.Seen[2].Text, QStringLiteral("不能保存文件:\nreader-export.csv 是打开的读板仪导出文件, "
                                                "保存不会改写它. 请另选一个文件名."));
    QCOMPARE(ReadAll(folder.Export), exportBytes);
    QCOMPARE(f.Files.FilePath(), QString());
    f.Dialogs.SaveAnswers << folder.Dir.filePath("from-export.csv");
    f.Button("saveButton").click();
    plate.Dialogs.SaveAnswers << folder.Dir.filePath("from-plate.csv");
    QVERIFY(plate.Files.SaveAs());
    const QByteArray saved = ReadAll(folder.Dir.filePath("from-export.csv"));
    QVERIFY(saved.startsWith(QStringLiteral("\uFEFF# model: 4pl\r\n").toUtf8()));
    QVERIFY(saved.contains(QStringLiteral("DNase-2 450 nm,D5,unk,S3,,1.600,2,\r\n").toUtf8()));
    QCOMPARE(saved, ReadAll(folder.Dir.filePath("from-plate.csv")));
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("from-export.csv - ") + Title);

    // The next export of the folder proposes the layout chosen for this one.
    f.OpenWith(folder.Export);
    QCOMPARE(layouts.Proposed.last(), QFileInfo(folder.Layout).absoluteFilePath());
    QVERIFY(WorkOf(f) == WorkOf(plate));
  }

  void settingsOfTheExportOrLayoutSpareTheirQuestions_data() {
    QTest::addColumn<QByteArray>("exportBefore");
    QTest::addColumn<QByteArray>("layoutBefore");
    QTest::addColumn<bool>("layoutAsked");
    QTest::addColumn<bool>("referenceAsked");
    QTest::newRow("a bare export") << QByteArray() << QByteArray() << true << true;
    QTest::newRow("the export names its layout") << QByteArray("# layout: reader-layout.csv\r\n") << QByteArray()
                                                 << false << true;
    QTest::newRow("the export names layout and reference")
        << QByteArray("# layout: reader-layout.csv\r\n# reference: 630 nm\r\n") << QByteArray() << false << false;
    QTest::newRow("the layout names the reference") << QByteArray() << QByteArray("# reference: 630 nm\r\n") << true
                                                    << false;
  }
  void settingsOfTheExportOrLayoutSpareTheirQuestions() {
    QFETCH(QByteArray, exportBefore);
    QFETCH(QByteArray, layoutBefore);
    QFETCH(bool, layoutAsked);
    QFETCH(bool, referenceAsked);
    ExportFolder folder(exportBefore, layoutBefore);
    FileForm plate;
    plate.OpenWith(Source("tests/app/reader-export-plate.csv"));
    FileForm f;
    LayoutAnswerer layouts{{folder.Layout}};
    BoxAnswerer boxes;
    f.OpenWith(folder.Export);
    QCOMPARE(layouts.Titles.size(), layoutAsked ? 1 : 0);
    QStringList titles;
    for (const SeenBox& box : boxes.Seen) titles << box.Title;
    QStringList expected{QStringLiteral("读板仪导出文件")};
    if (referenceAsked) expected.prepend(QStringLiteral("参比波长"));
    QCOMPARE(titles, expected);
    QVERIFY(WorkOf(f) == WorkOf(plate));
    // The settings that made the plates are not the plate file's: the reference is subtracted once.
    f.Dialogs.SaveAnswers << folder.Dir.filePath("saved.csv");
    f.Button("saveButton").click();
    const QByteArray saved = ReadAll(folder.Dir.filePath("saved.csv"));
    QVERIFY(!saved.contains("# layout") && !saved.contains("# reference"));
  }

  void everyWavelengthAPlateOrNothingAtAll() {
    ExportFolder folder;
    FileForm f;
    f.TypeStandards({{"1", "0.1"}, {"2", "0.2"}});
    const Sheet typed = f.W().Grid;
    {
      // Cancelled at the layout, at the reference, at the plate: nothing changes.
      LayoutAnswerer layouts{{QString(), folder.Layout, folder.Layout}};
      BoxAnswerer boxes{{QStringLiteral("是(&Y)"), QStringLiteral("是(&Y)"), QStringLiteral("取消"),
                         QStringLiteral("是(&Y)"), QStringLiteral("不扣除(&N)")}};
      f.Dialogs.PlateAnswers << -1;
      for (int i = 0; i < 3; ++i) f.OpenWith(folder.Export);
      QCOMPARE(layouts.Titles.size(), 3);
      QCOMPARE(f.Dialogs.PlateItems, (QStringList{QStringLiteral("DNase-2 450 nm    (26 孔)"),
                                                  QStringLiteral("630 nm    (26 孔)")}));
      QVERIFY(f.W().Grid == typed);
      QCOMPARE(f.Files.ExportPath(), QString());
      QVERIFY(f.Files.RecentFiles().isEmpty());
    }
    // Not subtracted: the 630 nm readings are a plate of their own (the sample's third value of A1 is 0.031).
    LayoutAnswerer layouts{{folder.Layout}};
    BoxAnswerer boxes{{QStringLiteral("是(&Y)"), QStringLiteral("不扣除(&N)")}};
    f.Dialogs.PlateAnswers << 1;
    f.OpenWith(folder.Export);
    QCOMPARE(f.Cell(2, 1), QStringLiteral("0.031"));
    QCOMPARE(f.Cell(2, 16), QStringLiteral("0.031"));  // B8
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("reader-export.csv (读板仪导出) [630 nm] - ") + Title);
    QCOMPARE(boxes.Seen.last().Text,
             NotesLead + LeftOut + QStringLiteral("\n630 nm: 70 readings the layout does not name, left out: A9-A12, "
                                                  "B9-B12, C3-C12, D9-D12, E1-E12, F1-F12, G1-G12, H1-H12"));
  }

  void brokenExportNamesTheCellAndChangesNothing_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("where");
    // Line 15 is row A of the 450 nm block; its third reading starts in column 15 (A,0.076,0.084,0.174).
    QTest::newRow("not a number") << QByteArray("A,0.076,0.084,0.174,") << QByteArray("A,0.076,0.084,0.17.4,")
                                  << QString() << ":15:15: not a number: '0.17.4'";
    QTest::newRow("row out of order") << QByteArray("\r\nC,0.081,") << QByteArray("\r\nD,0.081,") << QString()
                                      << ":17:1: row 'D' where row C was expected";
    // Row B without its last reading: "B" and 11 readings of 5 characters with their commas, 67 characters.
    QTest::newRow("short row") << QByteArray(",0.042,0.047\r\nC") << QByteArray(",0.042\r\nC") << QString()
                               << ":16:68: row B ends after 11 of the plate's 12 columns";
    QTest::newRow("layout of another plate")
        << QByteArray() << QByteArray() << Source("tests/plate/exports/dnase-layout-384.csv")
        << ":14:1: 'DNase-2 450 nm' is a 96-well plate, the layout " +
               Source("tests/plate/exports/dnase-layout-384.csv") + " is for 384 wells";
  }
  void brokenExportNamesTheCellAndChangesNothing() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, layout);
    QFETCH(QString, where);
    ExportFolder folder;
    QByteArray bytes = ReadAll(folder.Export);
    if (!from.isEmpty()) {
      QCOMPARE(bytes.count(from), 1);
      bytes.replace(from, to);
    }
    const QString path = Write(folder.Dir, "reader-export.csv", bytes);
    FileForm f;
    f.TypeStandards({{"1", "0.1"}, {"2", "0.2"}});
    const Sheet before = f.W().Grid;
    LayoutAnswerer layouts{{layout.isEmpty() ? folder.Layout : layout}};
    BoxAnswerer boxes{{QStringLiteral("是(&Y)")}};
    f.OpenWith(path);
    QCOMPARE(boxes.Seen.last().Title, QStringLiteral("错误"));
    QCOMPARE(boxes.Seen.last().Text, QStringLiteral("不能打开文件:\n") + path + where);
    QVERIFY(f.W().Grid == before);
    QCOMPARE(f.Files.ExportPath(), QString());
    QVERIFY(f.Files.RecentFiles().isEmpty());
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("未命名* - ") + Title);
  }

  void aWorkbookOfSeveralSheetsAsksWhichOne() {
    QTemporaryDir dir;
    const QString book = Write(dir, "dnase-96.xlsx", ReadAll(Source("tests/plate/exports/dnase-96.xlsx")));
    const QString layout = Write(dir, "layout.csv", ReadAll(Source("tests/plate/exports/dnase-layout.csv")));
    QStringList sheets, labels;
    QList<QVariant> answers{QStringLiteral("Bad sheet"), QVariant(), QStringLiteral("Readings")};
    OnModal<QInputDialog> choose([&](QInputDialog& dialog) {
      sheets = dialog.comboBoxItems();
      labels << dialog.labelText();
      const QVariant answer = answers.takeFirst();
      if (answer.isNull()) {
        dialog.reject();
        return;
      }
      dialog.setTextValue(answer.toString());
      dialog.accept();
    });
    FileForm f;
    LayoutAnswerer layouts{{layout}};
    BoxAnswerer boxes;
    // The sheet whose D4 holds "0,45": its place in the workbook.
    f.OpenWith(book);
    QCOMPARE(sheets, (QStringList{"Readings", "Bad sheet"}));
    QCOMPARE(labels.last(), QStringLiteral("工作簿 dnase-96.xlsx 中有 2 个工作表, 请选择读数所在的工作表:"));
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("不能打开文件:\n") + book + ":'Bad sheet'!E6: not a number: '0,45'");
    QVERIFY(layouts.Titles.isEmpty());  // refused before the layout was asked for
    f.OpenWith(book);                   // cancelled
    QCOMPARE(LastUsedRow(f.W().Grid), 0);
    f.OpenWith(book);
    QCOMPARE(choose.Count(), 3);
    QCOMPARE(layouts.Titles, QStringList{QStringLiteral("选择板布局文件 (dnase-96.xlsx)")});
    QCOMPARE(LastUsedRow(f.W().Grid), 16);
    QCOMPARE(f.Cell(1, 1), QStringLiteral("0.04882812"));
    QCOMPARE(f.Cell(2, 2), QStringLiteral("0.05"));  // a number cell in its shortest form
    QCOMPARE(f.W().XFromYEntries.size(), std::size_t{8});
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("dnase-96.xlsx (读板仪导出) - ") + Title);
  }

  void aDroppedExportAsksForItsLayout() {
    ExportFolder folder;
    FileForm f;
    LayoutAnswerer layouts{{folder.Layout}};
    BoxAnswerer boxes;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(folder.Export)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.Grid().viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.Grid().viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(LastUsedRow(f.W().Grid), 16);
    QCOMPARE(layouts.Titles.size(), 1);
    QCOMPARE(f.Files.ExportPath(), QFileInfo(folder.Export).absoluteFilePath());
  }
};

QTEST_MAIN(ReaderExportTest)
#include "tst_readerexport.moc"
