// Plate files in the window: open (one plate or a chosen one of several, refused files with their line and
// column, too many standards), save (the bytes), drop, recent files, the title's mark and the questions
// before unsaved work is lost; round trips through the window and through quorvel-fit.
#include <cstring>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include "app/platefiles.h"
#include "formdriver.h"
#include "support/dnase.h"
#include "support/toolplates.h"
#include "tool/run.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The fixed tail of the window title. The tests put the file name before it, then the plate in
// brackets if it was chosen from several, and an asterisk while there are unsaved changes; an
// untouched new form shows the tail alone.
const QString Title = QStringLiteral("Quorvel Calc 回归/拟合计算程序 - v 0.1");

const std::vector<std::pair<QString, QString>> Dnase = DnaseStandardRows<QString>();

// A form whose report can be read.
struct ReportForm : FileForm {
  // Fits first, so the text belongs to the present sheet and settings and not to an earlier fit.
  // It leaves the form in the report view.
  QString Report() {
    Button("fitButton").click();
    Button("reportButton").click();
    return Control<QPlainTextEdit>(Form, "reportText").toPlainText();
  }
};

// Fitted by quorvel-fit with the window's engine: the first plate's parameters, in the window's indexing.
struct ToolFit {
  // High below Low stands for no parameters. SameBits refuses such a range, so a fit that failed
  // cannot pass as equal.
  int Low = 0, High = -1;
  TVector Params;
};

// Runs the tool on one file with the engine set to "window" and a single job. An empty ToolFit
// comes back when there is no plate or the first one was not fitted.
ToolFit ToolParameters(const QString& Path) {
  ToolOptions options;
  options.Inputs = {QFile::encodeName(Path).toStdString()};
  options.Overrides.Engine = "window";
  options.Jobs = 1;
  const std::vector<PlateOutcome> plates = quorvel::testing::FitToolPlates(options);
  if (plates.empty() || !plates[0].Fitted) return {};
  return {plates[0].ParamLow, plates[0].ParamHigh, plates[0].Params};
}

// The same bits, parameter by parameter.
bool SameBits(const ToolFit& Tool, const TVector& Window) {
  // Both vectors must reach index High before memcmp may read them. The window's vector may be
  // longer, as the part past High is not compared.
  if (Tool.High < Tool.Low || static_cast<int>(Window.size()) <= Tool.High ||
      static_cast<int>(Tool.Params.size()) <= Tool.High)
    return false;
  // Both ends count: Low 1 and High 4 give 4 doubles, starting at index 1 in both vectors.
  const std::size_t count = static_cast<std::size_t>(Tool.High - Tool.Low + 1);
  // Stricter than comparing with ==: 0.0 and -0.0 differ here, and no rounding difference is let
  // through.
  return std::memcmp(Tool.Params.data() + Tool.Low, Window.data() + Tool.Low, count * sizeof(double)) == 0;
}

}  // namespace

class PlateFilesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { PrepareTestApplication(); }
  // Also runs after each data row, so a message box or dialog still open is reported against the
  // row that left it.
  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  void buttonsSitBelowTheQuitRowWithTheirOwnAccelerators() {
    FileForm f;
    QCOMPARE(f.Form.size(), QSize(627, 457));
    QCOMPARE(Control<QWidget>(f.Form, "commandPanel").geometry(), QRect(2, 8, 188, 441));
    // The panels meet without a gap, 2 + 188 = 190. The two file buttons end level with the
    // command panel's bottom edge, 416 + 25 = 441.
    QCOMPARE(Control<QWidget>(f.Form, "viewPanel").geometry(), QRect(190, 8, 433, 409));
    QCOMPARE(Control<QToolButton>(f.Form, "openButton").geometry(), QRect(8, 416, 81, 25));
    QCOMPARE(f.Button("saveButton").geometry(), QRect(96, 416, 81, 25));
    QCOMPARE(Control<QToolButton>(f.Form, "openButton").text(), QStringLiteral("打开(&K)..."));
    QCOMPARE(f.Button("saveButton").text(), QStringLiteral("保存(&V)"));
    QSet<QChar> seen;
    for (const QAbstractButton* b : Control<QWidget>(f.Form, "commandPanel").findChildren<QAbstractButton*>()) {
      // The accelerator is the character after the first ampersand, K in "打开(&K)...". It is
      // compared in upper case, and captions without one are skipped. Two buttons sharing a letter
      // would make Alt plus that letter ambiguous.
      const qsizetype at = b->text().indexOf('&');
      if (at < 0 || at + 1 >= b->text().size()) continue;
      const QChar key = b->text().at(at + 1).toUpper();
      QVERIFY2(!seen.contains(key), qPrintable(b->text()));
      seen.insert(key);
    }
    QCOMPARE(f.Form.windowTitle(), Title);
  }

  void openShowsStandardsUnknownsAndSettings() {
    QTemporaryDir dir;
    // The unknown B1 stands between two standards on purpose: standards fill the sheet rows in
    // file order, so A3 goes to row 3. The excluded A2 still takes row 2 and is marked there.
    const QString path = Write(dir, "run.csv",
                               "# model: logistic\n# general: yes\n# const-term: no\n# y-transform: sqrt\n"
                               "# background: 0.04\n# x-title: 浓度\n# y-title: OD\n"
                               "well,kind,dose,response,exclude\n"
                               "A1,std,1,0.1,\nA2,std,2,0.25,x\nB1,unk,,0.3,\nA3,std,4,0.5,\nC1,predict,3,,\n");
    FileForm f;
    // Cells are addressed by column, then row: column 0 is the row number, 1 is X, 2 is Y. Row 5
    // lies below the three standards of the file, so this cell shows later whether opening empties
    // the rest of the sheet.
    f.TypeCell(1, 5, "9");
    BoxAnswerer boxes{{QStringLiteral("是(&Y)")}};
    f.OpenWith(path);
    QCOMPARE(boxes.Seen.size(), 1);  // the typed cell is given up
    QCOMPARE(f.W().ViewState, 0);
    QCOMPARE(f.Cell(1, 1), QStringLiteral("1"));
    QCOMPARE(f.Cell(2, 2), QStringLiteral("0.25"));
    QCOMPARE(f.Cell(1, 3), QStringLiteral("4"));
    QCOMPARE(f.Cell(1, 5), QString());
    QCOMPARE(f.Cell(0, 2), QStringLiteral("2   ×"));
    // A response to be read back goes to the X-from-Y entries and a dose to predict to the
    // Y-from-X entries, both as the text in the file.
    QCOMPARE(f.W().XFromYEntries, std::vector<std::string>{"0.3"});
    QCOMPARE(f.W().YFromXEntries, std::vector<std::string>{"3"});
    // The list stays on the logistic entry, index 4. The general form without its constant shows
    // in CurrentModel, which is 11.
    QCOMPARE(Control<QComboBox>(f.Form, "modelList").currentIndex(), 4);
    QCOMPARE(f.W().CurrentModel, 11);
    QVERIFY(Control<QCheckBox>(f.Form, "generalFormCheck").isChecked());
    QVERIFY(!Control<QCheckBox>(f.Form, "constTermCheck").isChecked());
    QCOMPARE(Control<QComboBox>(f.Form, "yTransformList").currentIndex(), 4);
    QVERIFY(Control<QCheckBox>(f.Form, "backgroundCheck").isChecked());
    QCOMPARE(f.Text("backgroundEdit"), QStringLiteral("0.04"));
    QCOMPARE(f.Text("xTitleEdit"), QStringLiteral("浓度"));
    QCOMPARE(f.Text("yTitleEdit"), QStringLiteral("OD"));
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("run.csv - ") + Title);
    QCOMPARE(f.Files.RecentFiles(), QStringList{QFileInfo(path).absoluteFilePath()});
  }

  // The line through the standards is y = 0.1 x: a response of 0.3 is a dose of 3, 0.5 one of 5.
  void unknownsBringTheirDilutionsAndKeepThemWhenSaved() {
    QTemporaryDir dir;
    const QString path = Write(dir, "diluted.csv",
                               "# model: line\nwell,kind,dose,response,dilution\n"
                               "A1,std,1,0.1,\nA2,std,2,0.2,\nA3,std,4,0.4,\n"
                               "B1,unk,,0.3,10\nB2,unk,,0.5,\nB3,unk,,0.5,2.5\n");
    FileForm f;
    f.OpenWith(path);
    // A blank dilution counts as 1.
    QCOMPARE(f.W().XFromYDilutions, (std::vector<double>{10, 1, 2.5}));
    f.Button("fitButton").click();
    f.Button("xFromYButton").click();
    // The box offers the last unknown's dilution for the next entry.
    QCOMPARE(f.Text("dilutionEdit"), QStringLiteral("2.5"));
    const QTreeWidget& list = Control<QTreeWidget>(f.Form, "calculatorList");
    QCOMPARE(list.topLevelItemCount(), 3);
    // The list shows the dose times the dilution: 3 x 10 = 30, then 5 x 1 = 5, then 5 x 2.5 =
    // 12.5. These rows come from the file's unknowns; nothing has been typed in the calculator
    // yet.
    QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("30"));
    QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("5"));
    QCOMPARE(list.topLevelItem(2)->text(1), QStringLiteral("12.5"));
    QCOMPARE(list.topLevelItem(2)->text(2), QStringLiteral("2.5"));

    Control<QLineEdit>(f.Form, "calculatorInput").setText(QStringLiteral("0.2"));
    f.Button("calculateButton").click();
    QCOMPARE(list.topLevelItem(3)->text(1), QStringLiteral("5"));  // 2 x 2.5
    // The answer must be queued before the key press, because the save dialog asks for its name
    // while the key is being handled.
    f.Dialogs.SaveAnswers << dir.filePath("saved.csv");
    QTest::keyClick(&f.Form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const QString saved = ReadAll(dir.filePath("saved.csv"));
    QVERIFY2(saved.contains(QStringLiteral(",0.3,10,")), qPrintable(saved));
    QVERIFY2(saved.contains(QStringLiteral(",0.5,2.5,")), qPrintable(saved));
    // The entry typed in the calculator is saved as an unknown too, with the dilution that the box
    // offered.
    QVERIFY2(saved.contains(QStringLiteral(",0.2,2.5,")), qPrintable(saved));
  }

  void theShippedSampleOpensAndSavesAsTheGuideShows() {
    QTemporaryDir dir;
    FileForm f;
    f.OpenWith(QStringLiteral(QUORVEL_SAMPLE));
    QCOMPARE(LastUsedRow(f.W().Grid), 16);
    QCOMPARE(f.W().XFromYEntries.size(), std::size_t{8});
    QCOMPARE(Control<QComboBox>(f.Form, "modelList").currentIndex(), 5);
    f.Dialogs.SaveAnswers << dir.filePath("copy.csv");
    // Ctrl+Shift+S asks for a new name. Ctrl+S would write to the file that was opened, which is
    // the sample itself.
    QTest::keyClick(&f.Form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(ReadAll(dir.filePath("copy.csv"))
                .startsWith(QStringLiteral("\uFEFF# model: 4pl\r\n# const-term: yes\r\n# general: no\r\n"
                                           "# x-transform: none\r\n# y-transform: none\r\n# background: none\r\n"
                                           "# x-title: X 值\r\n# y-title: Y 值\r\n"
                                           "plate,well,kind,sample,dose,response,dilution,exclude\r\n"
                                           "DNase-2,A1,std,,0.04882812,0.045,,\r\n")
                                .toUtf8()));
  }

  void severalPlatesAskWhichOne() {
    QTemporaryDir dir;
    const QString path = Write(dir, "three.csv", "plate,dose,response\nA,1,2\nB,3,4\nB,5,6\nC,7,8\n");
    FileForm f;
    f.TypeCell(1, 1, "keep");
    // Two answers for two openings: the first is cancelled at the plate list, so the typed text is
    // still unsaved and the question comes again.
    BoxAnswerer boxes{{QStringLiteral("是(&Y)"), QStringLiteral("是(&Y)")}};  // the typed text is given up
    // -1 cancels the choice; other answers are indexes from 0 into the items, so the 1 given later
    // picks plate B.
    f.Dialogs.PlateAnswers << -1;
    f.OpenWith(path);
    QCOMPARE(f.Dialogs.PlateItems, (QStringList{"A    (1 孔)", "B    (2 孔)", "C    (1 孔)"}));
    QCOMPARE(f.Cell(1, 1), QStringLiteral("keep"));  // cancelled: nothing changed
    f.Dialogs.PlateAnswers << 1;
    f.OpenWith(path);
    QCOMPARE(boxes.Seen.size(), 2);
    QCOMPARE(f.Cell(1, 1), QStringLiteral("3"));
    QCOMPARE(f.Cell(1, 2), QStringLiteral("5"));
    // Just B's two rows are there, and nothing of A or C was added.
    QCOMPARE(LastUsedRow(f.W().Grid), 2);
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("three.csv [B] - ") + Title);
  }

  void refusedFileNamesLineAndColumnAndLeavesTheSheet_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("where");
    QTest::newRow("number") << QByteArray("dose,response\n1,2\n3,x\n") << ":3:3: not a number: 'x'";
    QTest::newRow("column") << QByteArray("dose,respons\n1,2\n") << ":1:6: unknown column 'respons'";
    QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBF" "dose,response\n1,\xFF\n") << ":2:3: invalid UTF-8";
    QTest::newRow("quote") << QByteArray("dose,response\n1,\"2\n") << ":2:3: unterminated quote";
  }
  void refusedFileNamesLineAndColumnAndLeavesTheSheet() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, where);
    QTemporaryDir dir;
    const QString path = Write(dir, "bad.csv", bytes);
    FileForm f;
    f.TypeStandards({{"1", "0.1"}, {"2", "0.2"}});
    // A copy and not a reference, since the form's own sheet is what must turn out unchanged.
    const Sheet before = f.W().Grid;
    BoxAnswerer boxes{{QStringLiteral("是(&Y)")}};
    f.OpenWith(path);
    // The question about unsaved work comes before the file is read, so a refused file still costs
    // the user that answer, but not the sheet.
    QCOMPARE(boxes.Seen.size(), 2);  // the unsaved question, then the refusal
    QCOMPARE(boxes.Seen[1].Title, QStringLiteral("错误"));
    QCOMPARE(boxes.Seen[1].Text, QStringLiteral("不能打开文件:\n") + path + where);
    QVERIFY(f.W().Grid == before);
    // A refused file becomes neither the current file nor a recent one; a later save must not go
    // to it.
    QCOMPARE(f.Files.FilePath(), QString());
    QVERIFY(f.Files.RecentFiles().isEmpty());
  }

  void moreThan127StandardsAreRefusedNotCut() {
    QByteArray text = "plate,dose,response\n";
    // One standard more than the sheet's 127 rows. The plate column is there so that the message
    // can name the plate.
    for (int i = 1; i <= 128; ++i) text += "big," + QByteArray::number(i) + ",0.5\n";
    QTemporaryDir dir;
    const QString path = Write(dir, "big.csv", text);
    FileForm f;
    BoxAnswerer boxes;
    f.OpenWith(path);
    // The form is untouched, so no question about unsaved work comes first and the refusal is the
    // single box.
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("不能打开文件:\n板 big 有 128 个标准孔, 数据表最多只能容纳 127 个. 文件没有打开."));
    QCOMPARE(LastUsedRow(f.W().Grid), 0);
  }

  void saveWritesThePlateFormat() {
    QTemporaryDir dir;
    FileForm f;
    f.TypeStandards({{"1", "0.1"}, {"2", "0.25"}, {"4", "0.5"}});
    // Clicking a row number excludes that standard; it is still saved, with x in the last column.
    f.ClickRowNumber(2);
    f.ChooseModel(7);
    Control<QComboBox>(f.Form, "xTransformList").setCurrentIndex(2);
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("未命名* - ") + Title);
    // The name also becomes the plate's name in each row, since the work has none yet: "bench"
    // gives bench.csv and plate bench.
    f.Dialogs.SaveAnswers << dir.filePath("bench");  // no suffix: .csv added
    f.Button("saveButton").click();
    QCOMPARE(f.Dialogs.SaveSuggested, QDir::homePath() + QStringLiteral("/未命名.csv"));
    QCOMPARE(ReadAll(dir.filePath("bench.csv")),
             QByteArray("\xEF\xBB\xBF"
                        "# model: hill\r\n# const-term: yes\r\n# general: no\r\n# x-transform: log10\r\n"
                        "# y-transform: none\r\n# background: none\r\n# x-title: X 值\r\n# y-title: Y 值\r\n"
                        "plate,well,kind,sample,dose,response,dilution,exclude\r\n"
                        "bench,,std,,1,0.1,,\r\nbench,,std,,2,0.25,,x\r\nbench,,std,,4,0.5,,\r\n"));
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("bench.csv - ") + Title);
    QVERIFY(!QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).contains(QStringLiteral(".bench.csv")));
    // Listing hidden files as well matters here, because a leftover temporary file whose name
    // starts with a dot would not be counted otherwise.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary left
    // Save again goes to the same file without asking; Ctrl+Shift+S asks for a name.
    f.TypeCell(2, 3, "0.55");
    // Sent to the cell editor, where the focus is after typing: the shortcut must work from there,
    // and the 0.55 just typed must be part of the saved file.
    QTest::keyClick(f.Grid().Editor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.Dialogs.SaveCalls, 1);
    QVERIFY(ReadAll(dir.filePath("bench.csv")).contains("bench,,std,,4,0.55,,\r\n"));
    // No answer is queued, so this dialog and the open dialog below are cancelled; just the calls
    // and the suggested name count. The work is saved by now, so opening asks no question first.
    QTest::keyClick(f.Grid().Editor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.Dialogs.SaveCalls, 2);
    QCOMPARE(f.Dialogs.SaveSuggested, dir.filePath("bench.csv"));
    QTest::keyClick(f.Grid().Editor(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.Dialogs.OpenCalls, 1);
  }

  void saveRefusedOrFailedKeepsTheMark_data() {
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // A decimal comma is not a number here, and the message names the cell by column and row, X1.
    // In the other row the cells are fine and writing fails, as the folder for the temporary file
    // does not exist.
    QTest::newRow("bad cell") << "1,5" << "ok.csv" << "错误: 您输入的不是有效的数字格式 (X1), 文件没有保存.";
    QTest::newRow("no folder") << "1" << "missing/x.csv" << "不能保存文件:\ncannot write '%1': cannot create a temporary file: No such file or directory";
  }
  void saveRefusedOrFailedKeepsTheMark() {
    QFETCH(QString, x);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QTemporaryDir dir;
    FileForm f;
    f.TypeStandards({{x, "0.1"}, {"2", "0.2"}});
    f.Dialogs.SaveAnswers << dir.filePath(file);
    BoxAnswerer boxes;
    f.Button("saveButton").click();
    QCOMPARE(boxes.Seen.size(), 1);
    // %1 in the second message stands for the full path. The first has no place marker, and arg
    // leaves its text as it is.
    QCOMPARE(boxes.Seen[0].Text, message.arg(dir.filePath(file)));
    // Neither a partly written file nor a temporary one may be left behind, hidden files included.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("未命名* - ") + Title);
  }

  void typedSavedReopenedAndRefittedGivesTheSameReport() {
    QTemporaryDir dir;
    const QString path = dir.filePath("dnase.csv");
    QString report;
    // Kept outside the block: the first form is gone before the second opens the file, so what the
    // second shows has to come from disk.
    std::vector<CalcRow> rows;
    {
      ReportForm f;
      f.TypeStandards(Dnase);
      // An excluded standard and a model other than the default go into the file. If either were
      // lost on the way, the two reports would differ.
      f.ClickRowNumber(3);
      f.ChooseModel(5);
      report = f.Report();
      QVERIFY(report.contains(QStringLiteral("r")));
      f.Button("xFromYButton").click();
      // Typed key by key and split at the blanks into three entries; each is saved as an unknown
      // and must come back with the same text.
      QTest::keyClicks(&Control<QLineEdit>(f.Form, "calculatorInput"), "0.3 0.95 1.6");
      f.Button("calculateButton").click();
      rows = f.W().CalcRows;
      QCOMPARE(f.Form.windowTitle(), QStringLiteral("未命名* - ") + Title);
      f.Dialogs.SaveAnswers << path;
      QTest::keyClick(&f.Form, Qt::Key_S, Qt::ControlModifier);
      QCOMPARE(f.Form.windowTitle(), QStringLiteral("dnase.csv - ") + Title);
    }
    ReportForm g;
    g.OpenWith(path);
    QCOMPARE(g.W().XFromYEntries, (std::vector<std::string>{"0.3", "0.95", "1.6"}));
    QCOMPARE(g.Report(), report);
    g.Button("xFromYButton").click();
    // Compares the calculator rows whole. The second form has typed nothing: its rows come from
    // the saved unknowns and its own fit.
    QVERIFY(g.W().CalcRows == rows);
    QCOMPARE(g.Form.windowTitle(), QStringLiteral("dnase.csv - ") + Title);  // fitting changes nothing to save
  }

  void gb18030FileKeepsItsChineseNames() {
    // Written by a spreadsheet in GB18030: "# x-title: 浓度", a header 类型,样品名,剂量,反应值, three 标准 rows and
    // one 样品 named 样品一 (bytes by Python's gb18030 codec).
    const QByteArray bytes = QByteArray::fromHex(
        "2320782d7469746c653a20c5a8b6c80ac0e0d0cd2cd1f9c6b7c3fb2cbcc1c1bf2cb7b4d3a6d6b50ab1ead7bc2c2c312c302e310ab1"
        "ead7bc2c2c322c302e320ab1ead7bc2c2c342c302e33350ad1f9c6b72cd1f9c6b7d2bb2c2c302e31350a");
    QTemporaryDir dir;
    const QString path = Write(dir, "excel.csv", bytes);
    FileForm f;
    f.OpenWith(path);
    QCOMPARE(f.Text("xTitleEdit"), QStringLiteral("浓度"));
    QCOMPARE(f.Cell(2, 3), QStringLiteral("0.35"));
    QCOMPARE(f.W().XFromYEntries, std::vector<std::string>{"0.15"});
    f.Dialogs.SaveAnswers << dir.filePath("utf8.csv");
    QTest::keyClick(&f.Form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const QByteArray saved = ReadAll(dir.filePath("utf8.csv"));
    QVERIFY(saved.contains(QStringLiteral("# x-title: 浓度\r\n").toUtf8()));
    // Saved as UTF-8 with the English kind "unk" in place of the Chinese word, but the sample's
    // own name is kept. The plate had no name and takes that of the new file.
    QVERIFY(saved.contains(QStringLiteral("utf8,,unk,样品一,,0.15,,\r\n").toUtf8()));
  }

  void droppedFileOpens_data() {
    QTest::addColumn<QString>("target");
    // Three places with different handling of their own: the sheet's viewport, a line edit, which
    // accepts dropped text by itself, and the bare panel.
    QTest::newRow("sheet") << "sheet";
    QTest::newRow("background box") << "backgroundEdit";
    QTest::newRow("panel") << "commandPanel";
  }
  void droppedFileOpens() {
    QFETCH(QString, target);
    QTemporaryDir dir;
    const QString path = Write(dir, "dropped.tsv", "dose\tresponse\n1\t0.2\n2\t0.4\n");
    const QString picture = Write(dir, "plot.png", "not a plate");
    FileForm f;
    QWidget* at = target == "sheet" ? f.Grid().viewport() : &Control<QWidget>(f.Form, target.toLatin1().constData());
    const QString backgroundBefore = f.Text("backgroundEdit");
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(picture)});
    // A picture must be turned away as it enters, so that the pointer shows it cannot be dropped.
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.Form, &refused);
    QVERIFY(!refused.isAccepted());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // File managers often send the path as text beside the URL. It is added so that the line edit
    // is offered something it would insert.
    mime.setText(path);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(at, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(at, &drop);
    QVERIFY(drop.isAccepted());
    // Waits with QTRY because the file may be opened after the drop event has returned.
    QTRY_COMPARE(f.Cell(2, 2), QStringLiteral("0.4"));
    QCOMPARE(f.Text("backgroundEdit"), backgroundBefore);  // the path was not dropped in as text
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("dropped.tsv - ") + Title);
  }

  void unsavedWorkAsksBeforeQuitOpenAndClear() {
    QTemporaryDir dir;
    FileForm f;
    f.TypeCell(1, 1, "7");
    // Each click gets its own BoxAnswerer with one answer, so the list returned holds just the
    // boxes of that click and none from an earlier step.
    const auto ask = [&](QAbstractButton& button, const QString& answer) {
      BoxAnswerer boxes{{answer}};
      button.click();
      return boxes.Seen;
    };
    const QStringList buttons{QStringLiteral("先保存(&S)"), QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")};
    QList<SeenBox> seen = ask(f.Button("quitButton"), QStringLiteral("否(&N)"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].Title, QStringLiteral("退出"));
    QCOMPARE(seen[0].Text, QStringLiteral("数据表中的内容尚未保存.\n您确定您真的要退出Quorvel计算程序吗?"));
    QCOMPARE(seen[0].Buttons, buttons);
    QCOMPARE(seen[0].DefaultButton, QStringLiteral("先保存(&S)"));
    QCOMPARE(seen[0].Icon, QMessageBox::Question);
    QVERIFY(f.Form.isVisible());

    seen = ask(f.Button("clearButton"), QStringLiteral("否(&N)"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].Title, QStringLiteral("清除"));
    QCOMPARE(seen[0].Text, QStringLiteral("数据表中的内容尚未保存.\n您确定要清除吗?"));
    QCOMPARE(f.Cell(1, 1), QStringLiteral("7"));

    // Y1 is still empty, yet no message appears: the name is asked for before the cells are
    // checked, and the dialog is cancelled as no answer is queued. The empty answer is never used.
    seen = ask(f.Button("saveButton"), QString());  // saving untitled work asks for a name only
    QVERIFY(seen.isEmpty());
    QCOMPARE(f.Dialogs.SaveCalls, 1);  // cancelled
    seen = ask(Control<QToolButton>(f.Form, "openButton"), QStringLiteral("否(&N)"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].Title, QStringLiteral("打开"));
    // Answering no stops before the file dialog is opened.
    QCOMPARE(f.Dialogs.OpenCalls, 0);

    // "先保存" saves, then goes on: the window closes once the file is written, not before.
    f.Dialogs.SaveAnswers << dir.filePath("kept.csv") << dir.filePath("kept.csv");
    seen = ask(f.Button("quitButton"), QStringLiteral("先保存(&S)"));
    // The question, then the refusal. A save that fails must stop the quitting as well, or the
    // work would be lost.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].Text, QStringLiteral("错误: 您输入的不是有效的数字格式 (Y1), 文件没有保存."));
    QVERIFY(f.Form.isVisible());
    f.TypeCell(2, 1, "0.5");
    seen = ask(f.Button("quitButton"), QStringLiteral("先保存(&S)"));
    QCOMPARE(seen.size(), 1);
    QVERIFY(ReadAll(dir.filePath("kept.csv")).contains(",std,,7,0.5,,\r\n"));
    QVERIFY(!f.Form.isVisible());
  }

  void savedWorkKeepsTheOldQuitQuestionAndTheMarkFollowsTheWork() {
    QTemporaryDir dir;
    const QString path = Write(dir, "run.csv", "dose,response\n1,0.1\n2,0.2\n");
    FileForm f;
    f.OpenWith(path);
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("run.csv - ") + Title);
    f.TypeCell(2, 2, "0.3");
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("run.csv* - ") + Title);
    // The mark comes from comparing the work with what was loaded, not from noting that something
    // was typed: putting 0.2 back removes it.
    f.TypeCell(2, 2, "0.2");
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("run.csv - ") + Title);
    // Excluding a row is a change of the work too; the second click takes it back, and the axis
    // title is then tested by itself.
    f.ClickRowNumber(1);
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("run.csv* - ") + Title);
    f.ClickRowNumber(1);
    Control<QLineEdit>(f.Form, "yTitleEdit").setText("OD");
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("run.csv* - ") + Title);
    // The file sets no y-title, so it was loaded with the default; putting the default back makes
    // the work equal to the file again.
    Control<QLineEdit>(f.Form, "yTitleEdit").setText(QStringLiteral("Y 值"));
    {
      BoxAnswerer boxes{{QStringLiteral("否(&N)")}};
      QVERIFY(!f.Form.close());
      QCOMPARE(boxes.Seen.size(), 1);
      QCOMPARE(boxes.Seen[0].Text, QStringLiteral("您确定您真的要退出Quorvel计算程序吗?"));
    }
    // Clearing unchanged work asks nothing; the cleared sheet is then a change of the file.
    BoxAnswerer none;
    f.Button("clearButton").click();
    QVERIFY(none.Seen.isEmpty());
    QCOMPARE(LastUsedRow(f.W().Grid), 0);
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("run.csv* - ") + Title);
  }

  void recentFilesOpenFromTheMenu() {
    QTemporaryDir dir;
    const QString a = QFileInfo(Write(dir, "a.csv", "dose,response\n1,0.1\n2,0.2\n")).absoluteFilePath();
    // The ampersand in the name is deliberate. In a menu a single one marks an accelerator and
    // vanishes from the text, so it has to be doubled.
    const QString b = QFileInfo(Write(dir, "b&c.csv", "dose,response\n5,0.5\n6,0.6\n")).absoluteFilePath();
    FileForm f;
    QVERIFY(f.Files.RecentFiles().isEmpty());
    f.OpenWith(a);
    f.OpenWith(b);
    QCOMPARE(f.Files.RecentFiles(), (QStringList{b, a}));
    QMenu& menu = *Control<QToolButton>(f.Form, "openButton").menu();
    // The menu is filled when it is about to show. Emitting the signal does that without opening
    // the popup, which would wait for input.
    emit menu.aboutToShow();
    QStringList texts;
    for (QAction* action : menu.actions()) texts << action->text();
    // Newest first, numbered from 1; the empty strings are the separators.
    QCOMPARE(texts, (QStringList{"&1 " + QString(b).replace("&", "&&"), "&2 " + a, QString(), QStringLiteral("清除最近文件列表"),
                                 QString(), QStringLiteral("板图(&W)...\tCtrl+M")}));
    // Index 1 is a.csv. Opening it again moves it to the front and adds no second entry.
    menu.actions()[1]->trigger();
    QCOMPARE(f.Cell(1, 1), QStringLiteral("1"));
    QCOMPARE(f.Files.RecentFiles(), (QStringList{a, b}));
    {
      // Declared before the window that refers to it, so it is destroyed after it.
      RecordingOpener help;
      MainWindow second{help};  // a later run sees the same list
      QCOMPARE(second.findChild<PlateFiles*>()->RecentFiles(), (QStringList{a, b}));
    }
    // A file that is gone: the message, and it leaves the list.
    QVERIFY(QFile::remove(b));
    // Filled again because the order has changed: index 1 is now b&c.csv, the file just removed.
    emit menu.aboutToShow();
    BoxAnswerer boxes;
    menu.actions()[1]->trigger();
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("不能打开文件:\n") + b + QStringLiteral(": cannot open: No such file or directory"));
    QCOMPARE(f.Files.RecentFiles(), QStringList{a});
    QCOMPARE(f.Cell(1, 1), QStringLiteral("1"));
    // At most eight, the newest first.
    for (int i = 0; i < 9; ++i) f.OpenWith(Write(dir, QStringLiteral("p%1.csv").arg(i), "dose,response\n1,2\n"));
    QCOMPARE(f.Files.RecentFiles().size(), 8);
    QCOMPARE(f.Files.RecentFiles().first(), dir.filePath("p8.csv"));
    emit menu.aboutToShow();
    // Counted from the end because the number of files varies: the menu closes with the clear
    // entry, a separator and the plate map, so the clear entry is third from last.
    menu.actions().at(menu.actions().size() - 3)->trigger();
    QVERIFY(f.Files.RecentFiles().isEmpty());
  }

  void savedByTheWindowTheToolFitsTheSameBits_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("xTransform");
    QTest::addColumn<QString>("background");
    // The list indexes of the model and the X transform, then the background's text; an empty text
    // leaves the background switched off.
    QTest::newRow("4pl") << 5 << 0 << QString();
    QTest::newRow("logistic general, log10 dose, background") << 4 << 2 << QStringLiteral("0.01");
    QTest::newRow("hill") << 7 << 0 << QString();
    QTest::newRow("5pl") << 6 << 0 << QString();
  }
  void savedByTheWindowTheToolFitsTheSameBits() {
    QFETCH(int, model);
    QFETCH(int, xTransform);
    QFETCH(QString, background);
    QTemporaryDir dir;
    FileForm f;
    f.TypeStandards(Dnase);
    // Excludes one standard, so the tool must read the exclusion from the file and leave out the
    // same point, or the parameters would differ.
    f.ClickRowNumber(16);
    f.ChooseModel(model);
    if (model == 4) Control<QCheckBox>(f.Form, "generalFormCheck").setChecked(true);
    Control<QComboBox>(f.Form, "xTransformList").setCurrentIndex(xTransform);
    if (!background.isEmpty()) {
      Control<QCheckBox>(f.Form, "backgroundCheck").setChecked(true);
      Control<QLineEdit>(f.Form, "backgroundEdit").setText(background);
    }
    f.Button("fitButton").click();
    // The fit has to succeed and show the curve, view 1; otherwise FitParams would not belong to
    // these settings.
    QCOMPARE(f.W().ViewState, 1);
    f.Dialogs.SaveAnswers << dir.filePath("w.csv");
    f.Button("saveButton").click();
    const ToolFit tool = ToolParameters(dir.filePath("w.csv"));
    // Checks the number first, 4 for 4pl, 3 for hill and 5 for the other two, so that a missing or
    // extra parameter is reported as such and not as a difference in bits.
    QCOMPARE(tool.High - tool.Low + 1, model == 5 ? 4 : model == 7 ? 3 : 5);  // B0..B4 for the general logistic with its constant
    QVERIFY(SameBits(tool, f.W().FitParams));
  }

  void fittedByTheToolTheWindowOpensTheSameBits_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("the shipped sample as it is") << QStringLiteral(QUORVEL_SAMPLE) << QByteArray();
    // An empty path means that the file is made in the test, from these settings lines followed by
    // the whole sample.
    QTest::newRow("hill, blank background") << QString() << QByteArray("# model: hill\n# background: blank\n");
    QTest::newRow("logistic with sqrt responses") << QString() << QByteArray("# model: logistic\n# y-transform: sqrt\n# const-term: no\n");
  }
  void fittedByTheToolTheWindowOpensTheSameBits() {
    QFETCH(QString, path);
    QFETCH(QByteArray, settings);
    QTemporaryDir dir;
    if (path.isEmpty()) path = Write(dir, "plate.csv", settings + ReadAll(QStringLiteral(QUORVEL_SAMPLE)));
    const ToolFit tool = ToolParameters(path);
    // Reports a failed fit in the tool here, apart from a difference between the two results
    // below.
    QVERIFY(tool.High >= tool.Low);
    FileForm f;
    f.OpenWith(path);
    f.Button("fitButton").click();
    QCOMPARE(f.W().ViewState, 1);
    // The window was given no settings by hand, so equal bits need both readers to take the same
    // points and settings from the file.
    QVERIFY(SameBits(tool, f.W().FitParams));
  }
};

// Needed for the widgets' QApplication and for running the private slots; a _data slot supplies
// rows to the test of the same name and is not run as a test itself.
QTEST_MAIN(PlateFilesTest)
#include "tst_platefiles.moc"
