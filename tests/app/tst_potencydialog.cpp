// The relative-potency dialog on the real forms: reached from the main window by its accelerator and left with
// Esc, its results from the open sample plate, from typed and from pasted preparations against AnalysePotency's
// and against numbers computed independently (numpy, scipy), refusals and warnings, the copy of the report and
// the picture, and the main window around it unchanged.
#include <cmath>
#include <string>
#include <vector>

#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QtTest>

#include "app/platefiles.h"
#include "app/potencydialog.h"
#include "assay/potencytext.h"
#include "canvas/potencypicture.h"
#include "formdriver.h"
#include "plate/platepotency.h"
#include "support/sourcefile.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const std::string SamplePath = SourceFile("samples/potency.csv");
const std::string BlocksPath = SourceFile("samples/potency-blocks.csv");

// Answers the window's file dialogs: the sample, its first plate.
QTableWidget& SheetOf(const QWidget& Dialog) { return Control<QTableWidget>(Dialog, "preparationSheet"); }
QComboBox& List(const QWidget& Dialog, const char* Name) { return Control<QComboBox>(Dialog, Name); }
QPushButton& ButtonOf(const QWidget& Dialog, const char* Name) { return Control<QPushButton>(Dialog, Name); }
QString FlagText(const QWidget& Dialog) { return Control<QLabel>(Dialog, "flagLabel").text(); }

// Types Text into a cell of the dialog's sheet through its editor, as a user does.
void TypeCell(QTableWidget& Grid, int Row, int Column, const QString& Text) {
  // Making the cell current may already open its editor, so edit() is called only when no editor
  // is there. indexWidget returns the editor open on a cell, and a missing one ends the run
  // instead of typing into nothing. TypeCell itself does not close the editor afterwards; the
  // paste test relies on it still having the focus.
  Grid.setCurrentCell(Row, Column);
  if (!Grid.indexWidget(Grid.currentIndex())) Grid.edit(Grid.currentIndex());
  auto* editor = qobject_cast<QLineEdit*>(Grid.indexWidget(Grid.currentIndex()));
  if (!editor) qFatal("no editor at %d, %d", Row, Column);
  TypeOver(*editor, Text);
}

// The line of the report that starts with Label inside test Test's block.
QString LineOf(const std::string& Report, const std::string& Test, const std::string& Label) {
  // The line end after the name makes the whole name match, so T-A is not found in a longer name
  // that begins with it. The label is searched with a line end in front, so it counts only at the
  // start of a line. The search runs from the heading to the end of the report and takes the first
  // hit; a missing heading or label gives an empty string.
  const std::size_t Block = Report.find("供试品 " + Test + "\r\n");
  if (Block == std::string::npos) return {};
  std::size_t At = Report.find("\r\n" + Label, Block);
  if (At == std::string::npos) return {};
  At += 2;
  // On a last line without a line end the inner find gives npos, and substr then cuts at the end
  // of the report.
  return QString::fromStdString(Report.substr(At, Report.find("\r\n", At) - At));
}

// The number after the label in such a line.
double NumberIn(const QString& Line, const std::string& Label) {
  // The label is measured as a QString because its UTF-8 bytes would be too many: 估计效价 is 4
  // characters but 12 bytes. Of "估计效价   396.213  (380.093 ~ 413.016)" the rest after the label is
  // trimmed and cut at the first blank, leaving 396.213. Text that is no number gives 0, which
  // fails the relative comparisons of the tests.
  return Line.mid(QString::fromStdString(Label).size()).trimmed().section(' ', 0, 0).toDouble();
}

// The sample's plates as read, and plate P1's preparations through the plate adapter.
std::vector<Plate> SamplePlates() { return ReadPlateFile(SamplePath).Plates; }
// Reads the sample file again on each call, so the expected values never come from a dialog's own
// copy. A plate the adapter refuses ends the run with the adapter's message.
std::vector<Preparation> PlateP1() {
  PlatePotencyInput In;
  std::string Problem;
  if (!PlatePreparations(SamplePlates().at(0), In, Problem)) qFatal("%s", Problem.c_str());
  return In.Preparations;
}

// S and T-A of plate P1 at 0.5, 1 and 2 (samples/potency.csv), as typed: dose, response of each.
struct TypedWell {
  // The values stay text so that the same characters can be typed into the sheet, joined into a
  // clipboard block, or converted with stod for the expected result.
  const char *Dose, *S, *T;
};
// The logs of 0.5, 1 and 2 average zero and the doses are balanced, so each intercept is simply
// the mean response: 7.949 / 6 = 1.32483 for S and 6.997 / 6 = 1.16617 for T-A. M is their
// difference over the slope, -0.158667 / 0.699346 = -0.226878, and with 500 assumed the potency is
// 500 * exp(M), about 398.5.
constexpr TypedWell Typed[] = {{"2", "1.807", "1.658"}, {"2", "1.876", "1.636"}, {"1", "1.255", "1.221"},
                               {"1", "1.296", "1.098"}, {"0.5", "0.871", "0.691"}, {"0.5", "0.844", "0.693"}};
// numpy.linalg.lstsq of one intercept per preparation and one slope in ln dose on these twelve wells:
// intercepts 1.32483333 (S) and 1.16616667 (T-A), slope 0.69934642, M = -0.22687849953346081.
constexpr double TypedM = -0.22687849953346081;

// The same data as TypeSample enters, built without the dialog. Names, assumed potencies and well
// order must agree with the sheet, because the tests compare whole reports.
std::vector<Preparation> TypedPreparations() {
  std::vector<Preparation> Out{{"S", 1000, {}}, {"T1", 500, {}}};
  int Row = 1;
  for (const TypedWell& W : Typed) {
    // Wells are numbered from the first data row, so sheet row 2 is #1, and both preparations use
    // the same number for the same row.
    const std::string Name = "#" + std::to_string(Row++);
    Out[0].Wells.push_back({Name, std::stod(W.Dose), std::stod(W.S), "", "", ""});
    Out[1].Wells.push_back({Name, std::stod(W.Dose), std::stod(W.T), "", "", ""});
  }
  return Out;
}

// Each preparation takes two columns, dose then response: S in 0 and 1, T1 in 2 and 3. Row 0 holds
// the names and keeps its defaults here, row 1 holds the assumed potency in the dose column, and
// the wells start at row 2.
void TypeSample(QTableWidget& Grid) {
  TypeCell(Grid, 1, 0, QStringLiteral("1000"));
  TypeCell(Grid, 1, 2, QStringLiteral("500"));
  int Row = 2;
  for (const TypedWell& W : Typed) {
    TypeCell(Grid, Row, 0, QString::fromLatin1(W.Dose));
    TypeCell(Grid, Row, 1, QString::fromLatin1(W.S));
    TypeCell(Grid, Row, 2, QString::fromLatin1(W.Dose));
    TypeCell(Grid, Row, 3, QString::fromLatin1(W.T));
    ++Row;
  }
}

// The main window with the sample's plate P1 opened through its file commands.
struct SampleForm : ShownForm {
  // Must stand before Opened: members are initialised in the order of declaration, and the
  // initialiser of Opened already uses Dialogs. Form belongs to the base and exists before both.
  FakeDialogs Dialogs;
  bool Opened = [this] {
    PlateFiles& files = *Form.findChild<PlateFiles*>();
    files.SetDialogs(Dialogs);
    // Both answers are queued before Open() asks: the path first, then index 0 for plate P1, as
    // the file holds more than one plate.
    Dialogs.OpenAnswers << QString::fromStdString(SamplePath);
    Dialogs.PlateAnswers << 0;
    return files.Open();
  }();
};

// A dialog of its own, shown (not modal).
struct ShownDialog {
  // The second argument is the transform chosen at the start, an index of transformList;
  // choicesFollowTheSourceAndTheModel checks this with 2.
  PotencyDialog Dialog{nullptr, 0};
  ShownDialog() {
    Dialog.show();
    if (!QTest::qWaitForWindowExposed(&Dialog)) qFatal("the dialog was not shown");
  }
};

}  // namespace

class PotencyDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    PrepareTestApplication();
    if (SamplePath.empty()) qFatal("samples/potency.csv not found");
  }
  // Runs after each test and each data row. A modal window left open would block the input of the
  // tests that follow.
  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  void theButtonSitsInTheFreeStripUnderTheViewWithAnAcceleratorOfItsOwn() {
    ShownForm f;
    // The fixed size gives the absolute rectangle below its meaning: the button ends at 502 + 121
    // = 623 of 627 across and at 424 + 25 = 449 of 457 down.
    QCOMPARE(f.Form.size(), QSize(627, 457));
    QPushButton& button = f.Button("potencyButton");
    QCOMPARE(button.text(), QStringLiteral("相对效价(&E)..."));
    QCOMPARE(button.geometry(), QRect(502, 424, 121, 25));
    QVERIFY(button.isVisible());
    const QRect panel = Control<QWidget>(f.Form, "viewPanel").geometry();
    QVERIFY(!button.geometry().intersects(panel));
    QVERIFY(!button.geometry().intersects(Control<QWidget>(f.Form, "commandPanel").geometry()));
    // Every accelerator of the window's captions is its own, but R (fit and report, the report's left without a
    // shortcut): a second owner of a letter makes Qt cycle the focus instead of pressing.
    QMap<QChar, QString> seen;
    // Widgets that are neither buttons nor labels leave the text empty and are skipped below, as
    // are captions without an accelerator.
    for (QWidget* w : f.Form.findChildren<QWidget*>()) {
      QString text;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
      if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      const qsizetype at = text.indexOf('&');
      if (at < 0 || at + 1 >= text.size()) continue;
      // Upper case, because Alt+e and Alt+E are the same shortcut.
      const QChar key = text.at(at + 1).toUpper();
      QVERIFY2(!seen.contains(key) || key == 'R', qPrintable(seen.value(key) + " / " + text));
      seen.insert(key, text);
    }
    // Shows that the scan really met captions; with none found, the loop would pass without
    // checking a thing.
    QVERIFY(seen.contains('P') && seen.value('P') == QStringLiteral("粘贴(&P)"));
  }

  void itsAcceleratorOpensItEscapeClosesItAndTheWindowHasTheFocusAgain() {
    ShownForm f;
    // A copy, so that a change to the window's sheet while the dialog is open shows up in the
    // comparison at the end.
    const Sheet before = f.W().Grid;
    QString title;
    // The handler is set up before the key is pressed, as it has to act while the dialog is open
    // and is also what closes it.
    OnModal<PotencyDialog> opened([&](PotencyDialog& Dialog) {
      title = Dialog.windowTitle();
      // Until the dialog is active the application's focus widget is not yet one of its own, and
      // Esc would go elsewhere.
      QTRY_VERIFY(Dialog.isActiveWindow());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QTest::keyClick(&f.Form, Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(opened.Count(), 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(title, QStringLiteral("相对效价"));
    // Nothing else holds the activation; the offscreen platform does not always hand it back by itself, so
    // the window is activated as the desktop would, and has its own focus again.
    QVERIFY(!QApplication::activeWindow() || QApplication::activeWindow() == &f.Form);
    f.Form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.Form));
    // Where it was before: in the sheet, whose cell editor opens with the focus.
    QWidget* const focus = QApplication::focusWidget();
    // Either the table itself or its cell editor may hold the focus. With no focus widget at all
    // both tests are false and the check fails.
    QVERIFY(focus == &f.Grid() || f.Grid().isAncestorOf(focus));
    QCOMPARE(f.W().ViewState, 0);
    QVERIFY(f.W().Grid == before);
    // Opened again, the dialog keeps what was typed into its sheet.
    OnModal<PotencyDialog> typing([&](PotencyDialog& Dialog) {
      // Replaces the default name of the first test preparation. The dialog is then rejected, so
      // the check after reopening shows that Esc or cancel does not throw typed data away.
      TypeCell(SheetOf(Dialog), 0, 2, QStringLiteral("Lot 7"));
      Dialog.reject();
    });
    f.Button("potencyButton").click();
    QTRY_COMPARE(typing.Count(), 1);
    OnModal<PotencyDialog> again([&](PotencyDialog& Dialog) {
      // The variable is used again here, now to carry the cell's text out of the handler.
      title = SheetOf(Dialog).item(0, 2)->text();
      Dialog.reject();
    });
    f.Button("potencyButton").click();
    QTRY_COMPARE(again.Count(), 1);
    QCOMPARE(title, QStringLiteral("Lot 7"));
  }

  void theOpenSamplePlateGivesAnalysePotencysPotencyLine() {
    SampleForm f;
    QVERIFY(f.Opened);
    QCOMPARE(f.Cell(1, 1), QStringLiteral("8"));  // the standards in the window's sheet, the tests kept aside
    std::string report;
    QString source, flags;
    OnModal<PotencyDialog> calculate([&](PotencyDialog& Dialog) {
      source = List(Dialog, "sourceList").currentText();
      // The three doses from the fourth to the sixth. The resulting ln R agrees with TypedM to
      // about fifteen digits, so this test and the typed one expect the same potency.
      Control<QSpinBox>(Dialog, "firstDoseSpin").setValue(4);
      Control<QSpinBox>(Dialog, "lastDoseSpin").setValue(6);
      ButtonOf(Dialog, "calculateButton").click();
      report = Dialog.ReportText();
      flags = FlagText(Dialog);
      // The report separates lines with CR LF, while QPlainTextEdit returns plain LF, so the
      // report is converted before comparing.
      QCOMPARE(Control<QPlainTextEdit>(Dialog, "reportText").toPlainText(),
               QString::fromStdString(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
      Dialog.reject();
    });
    f.Button("potencyButton").click();
    QTRY_COMPARE(calculate.Count(), 1);
    QCOMPARE(source, QStringLiteral("potency.csv: 板 P1"));
    PotencyOptions options;
    options.Doses = {4, 6};
    const PotencyResult expected = AnalysePotency(PlateP1(), options);
    QVERIFY(expected.Ok);
    // A report from a plate carries the plate's name as its first line, which BuildPotencyReport
    // does not write. Typed data has no such heading, so the typed test compares without one.
    QCOMPARE(QString::fromStdString(report), QString::fromStdString("板 P1\r\n" + BuildPotencyReport(expected)));
    const QString line = LineOf(report, "T-A", "估计效价 ");
    QCOMPARE(line, LineOf(BuildPotencyReport(expected), "T-A", "估计效价 "));
    // numpy on the file's wells: ln R = -0.22687849953346093 (tests/assay/potency_sample_test.cpp), 500 IU/ml assumed.
    QVERIFY(std::fabs(NumberIn(line, "估计效价") / (500 * std::exp(-0.22687849953346093)) - 1) < 5e-6);
    QCOMPARE(flags, QStringLiteral("本次测定没有标记"));
  }

  void typedPreparationsGiveAnalysePotencysPotencyLine() {
    ShownDialog d;
    QCOMPARE(List(d.Dialog, "sourceList").currentText(), QStringLiteral("下表中输入的数据"));
    // The default names are checked first because TypeSample does not type any and
    // TypedPreparations expects exactly S and T1.
    QCOMPARE(SheetOf(d.Dialog).item(0, 0)->text(), QStringLiteral("S"));
    QCOMPARE(SheetOf(d.Dialog).item(0, 2)->text(), QStringLiteral("T1"));
    TypeSample(SheetOf(d.Dialog));
    ButtonOf(d.Dialog, "calculateButton").click();
    // Default options must match the dialog's untouched choices, or the two reports would differ.
    const PotencyResult expected = AnalysePotency(TypedPreparations(), PotencyOptions{});
    QVERIFY(expected.Ok);
    QCOMPARE(QString::fromStdString(d.Dialog.ReportText()), QString::fromStdString(BuildPotencyReport(expected)));
    const QString line = LineOf(d.Dialog.ReportText(), "T1", "估计效价 ");
    QVERIFY(!line.isEmpty());
    QVERIFY(std::fabs(NumberIn(line, "估计效价") / (500 * std::exp(TypedM)) - 1) < 5e-6);
    QVERIFY(!d.Dialog.Picture().isNull());
    QCOMPARE(d.Dialog.Picture().size(), QSize(PotencyPictureWidth, PotencyPictureHeight));
  }

  void aPastedBlockFillsTheSheetAndBecomesTheSource() {
    ShownDialog d;
    // Starts on the second plate, so that the paste has a source to switch away from. The list
    // shows the file name without its folder.
    d.Dialog.SetPlates(QStringLiteral("/lab/potency.csv"), SamplePlates(), 1, {});
    QCOMPARE(List(d.Dialog, "sourceList").currentText(), QStringLiteral("potency.csv: 板 P2"));
    // While a plate is the source the sheet cannot be edited, yet the paste button still works and
    // makes the sheet the source again.
    QVERIFY(!SheetOf(d.Dialog).isEnabled());
    // The empty fields keep the columns in step: a name or an assumed potency fills only the dose
    // column of its pair.
    std::string block = "S\t\tT1\t\r\n1000\t\t500\t\r\n";
    // The first operand is made a std::string because two char pointers cannot be added.
    for (const TypedWell& W : Typed) block += std::string(W.Dose) + "\t" + W.S + "\t" + W.Dose + "\t" + W.T + "\r\n";
    QGuiApplication::clipboard()->setText(QString::fromStdString(block));
    SheetOf(d.Dialog).setCurrentCell(0, 0);
    ButtonOf(d.Dialog, "pasteButton").click();
    QCOMPARE(List(d.Dialog, "sourceList").currentText(), QStringLiteral("下表中输入的数据"));
    QVERIFY(SheetOf(d.Dialog).isEnabled());
    // The last pasted cell: six wells from row 2 end at row 7, and column 3 is the response of T1.
    QCOMPARE(SheetOf(d.Dialog).item(7, 3)->text(), QStringLiteral("0.693"));
    ButtonOf(d.Dialog, "calculateButton").click();
    QCOMPARE(QString::fromStdString(d.Dialog.ReportText()),
             QString::fromStdString(BuildPotencyReport(AnalysePotency(TypedPreparations(), PotencyOptions{}))));
    // Ctrl+V in a cell's editor pastes a block into the cells too: here one more test at the third pair.
    QGuiApplication::clipboard()->setText(QStringLiteral("T2\n\n1\t0.9"));
    // Typing nothing serves only to open the editor at the target cell and give it the focus for
    // Ctrl+V. From row 0, column 4 the block puts T2 there, leaves the potency row blank and puts
    // dose 1 and response 0.9 in row 2, columns 4 and 5.
    TypeCell(SheetOf(d.Dialog), 0, 4, QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(SheetOf(d.Dialog).item(0, 4)->text(), QStringLiteral("T2"));
    QCOMPARE(SheetOf(d.Dialog).item(2, 5)->text(), QStringLiteral("0.9"));
  }

  void refusalsShowTheirMessageAndNoNumber_data() {
    QTest::addColumn<QStringList>("cells");  // row, column, text
    QTest::addColumn<QString>("message");
    // S has dose 1 with response 0.5, and T1 has dose 1 with its response cell left empty. The
    // message counts rows from the first well, so sheet row 2 is reported as row 1.
    QTest::newRow("dose without response") << QStringList{"2", "0", "1", "2", "1", "0.5", "2", "2", "1"}
                                           << "制剂 T1 第 1 行: 有剂量而没有反应值";
    // Only the first dose of S is zero and the rest is complete, so the refusal must name well #1
    // of S.
    QTest::newRow("dose of zero") << QStringList{"2", "0", "0", "2", "1", "0.5", "2", "2", "1", "2", "3", "0.6",
                                                 "3", "0", "2", "3", "1", "0.9", "3", "2", "2", "3", "3", "0.8"}
                                  << "制剂 S 的孔 #1: 剂量必须是大于0的数";
    // With all wells at dose 1 no slope can be determined. The empty message means that the
    // wording is left open and only some text is required.
    QTest::newRow("one dose everywhere") << QStringList{"2", "0", "1", "2", "1", "0.5", "2", "2", "1", "2", "3", "0.6",
                                                        "3", "0", "1", "3", "1", "0.52", "3", "2", "1", "3", "3", "0.61"}
                                         << "";
  }
  void refusalsShowTheirMessageAndNoNumber() {
    QFETCH(QStringList, cells);
    QFETCH(QString, message);
    ShownDialog d;
    for (qsizetype i = 0; i + 2 < cells.size(); i += 3)
      TypeCell(SheetOf(d.Dialog), cells[i].toInt(), cells[i + 1].toInt(), cells[i + 2]);
    // Must exist before the click, since the refusal opens a message box that has to be answered.
    BoxAnswerer boxes;
    ButtonOf(d.Dialog, "calculateButton").click();
    QTRY_COMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("错误"));
    if (!message.isEmpty()) QCOMPARE(boxes.Seen[0].Text, message);
    QVERIFY(!boxes.Seen[0].Text.isEmpty());
    const QString report = QString::fromStdString(d.Dialog.ReportText());
    // The refusal is written to the report as well as shown in the box, so a report left on screen
    // cannot pass for a result.
    QVERIFY(report.contains(boxes.Seen[0].Text));
    QVERIFY(!report.contains(QStringLiteral("估计效价")));
    QCOMPARE(FlagText(d.Dialog), QStringLiteral("未能计算"));
  }

  void warningsStandAboveTheReport() {
    ShownDialog d;
    d.Dialog.SetPlates(QStringLiteral("potency.csv"), SamplePlates(), 0, {});
    ButtonOf(d.Dialog, "calculateButton").click();  // all eight doses on one straight line
    const PotencyResult expected = AnalysePotency(PlateP1(), PotencyOptions{});
    // Makes sure the data really raises a flag; otherwise the label comparison below would prove
    // little.
    QVERIFY(expected.Flags & FlagNonLinear);
    QCOMPARE(FlagText(d.Dialog), QString::fromStdString("标记: " + PotencyFlagTextChinese(expected.Flags)));
    QVERIFY(QString::fromStdString(d.Dialog.ReportText()).contains(QStringLiteral("偏离直线显著")));
  }

  void copyPutsTheReportAndThePictureOnTheClipboard() {
    ShownDialog d;
    // Nothing has been calculated yet, so there is nothing to copy.
    QVERIFY(!ButtonOf(d.Dialog, "copyButton").isEnabled());
    d.Dialog.SetPlates(QStringLiteral("potency.csv"), SamplePlates(), 0, {});
    List(d.Dialog, "modelList").setCurrentIndex(1);
    ButtonOf(d.Dialog, "calculateButton").click();
    // Removes what an earlier test left, so the wait for an image below can only be met by this
    // copy.
    QGuiApplication::clipboard()->clear();
    QVERIFY(ButtonOf(d.Dialog, "copyButton").isEnabled());
    QTest::keyClick(&d.Dialog, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(QGuiApplication::clipboard()->mimeData() && QGuiApplication::clipboard()->mimeData()->hasImage());
    const QMimeData& clip = *QGuiApplication::clipboard()->mimeData();
    QVERIFY(clip.hasText());
    QCOMPARE(clip.text(), QString::fromStdString(d.Dialog.ReportText()));
    QVERIFY(clip.text().contains(QStringLiteral("平行曲线 (四参数Logistic)\r\n")));
    // The clipboard may return the image in another pixel format, and images in different formats
    // do not compare equal even when they look the same.
    const QImage image = qvariant_cast<QImage>(clip.imageData()).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image, d.Dialog.Picture());
    // The picture is drawn again from the file without the dialog. Model index 1 corresponds to
    // Logistic4, and the title has to be the plate's heading, as it is part of the pixels.
    QCOMPARE(image, DrawPotencyPicture(PlateP1(), AnalysePotency(PlateP1(), [] {
                                         PotencyOptions o;
                                         o.Model = PotencyModel::Logistic4;
                                         return o;
                                       }()),
                                       [] {
                                         PotencyPictureOptions o;
                                         o.Title = "板 P1";
                                         return o;
                                       }()));
  }

  void allPlatesCombinedGiveTheHandComputedWeightedPotency() {
    ShownDialog d;
    d.Dialog.SetPlates(QStringLiteral("potency.csv"), SamplePlates(), 0, {});
    QComboBox& source = List(d.Dialog, "sourceList");
    // The typed data, plates P1 and P2, and all plates combined.
    QCOMPARE(source.count(), 4);
    // A missing entry gives -1, which clears the selection and is caught by the next check.
    source.setCurrentIndex(source.findText(QStringLiteral("potency.csv: 全部板, 合并计算")));
    QVERIFY(source.currentIndex() >= 0);
    List(d.Dialog, "modelList").setCurrentIndex(1);
    ButtonOf(d.Dialog, "calculateButton").click();
    const std::string report = d.Dialog.ReportText();
    // rfind with position 0 tests only the start of the string, so P1's section has to come first.
    QVERIFY(report.rfind("板 P1\r\n", 0) == 0);
    QVERIFY(report.find("\r\n板 P2\r\n") != std::string::npos);
    const std::size_t combined = report.find("合并计算: 供试品 T-A\r\n");
    QVERIFY(combined != std::string::npos);
    // T-A's weighted combination of the two plates' 4PL estimates, weights by hand from scipy's fits
    // (potency_sample_test.cpp): 396.21257558467084 IU/ml.
    const std::size_t weighted = report.find("加权合并\r\n", combined);
    // The same label also occurs in the single plates' sections, so the search starts at the
    // heading of the weighted combination, itself looked for after the combined heading. If a
    // heading is missing the npos carries through and is caught before substr uses it.
    const std::size_t at = report.find("  估计效价", weighted);
    QVERIFY(weighted != std::string::npos && at != std::string::npos);
    const QString line = QString::fromStdString(report.substr(at, report.find("\r\n", at) - at));
    // The indent must go first, because NumberIn drops as many characters as the label has. With
    // two leading blanks it would cut inside the label and read 0.
    QVERIFY2(std::fabs(NumberIn(line.trimmed(), "估计效价") / 396.21257558467084 - 1) < 5e-6, qPrintable(line));
  }

  void choicesFollowTheSourceAndTheModel() {
    ShownDialog d;
    QWidget& design = List(d.Dialog, "designList");
    QVERIFY(!design.isEnabled());  // typed preparations: completely randomised only
    d.Dialog.SetPlates(QStringLiteral("potency.csv"), SamplePlates(), 0, {});
    QVERIFY(design.isEnabled());
    // A design other than the first is chosen before the model changes, so the check for index 0
    // below shows a real reset and not just the starting value.
    List(d.Dialog, "designList").setCurrentIndex(2);
    List(d.Dialog, "modelList").setCurrentIndex(2);
    QVERIFY(!design.isEnabled());
    QCOMPARE(List(d.Dialog, "designList").currentIndex(), 0);
    QVERIFY(!Control<QSpinBox>(d.Dialog, "firstDoseSpin").isEnabled());
    // Going back to the first model has to enable both the design and the dose limits again.
    List(d.Dialog, "modelList").setCurrentIndex(0);
    QVERIFY(design.isEnabled());
    QVERIFY(Control<QSpinBox>(d.Dialog, "lastDoseSpin").isEnabled());
    // The window's Y transform is the dialog's first choice.
    PotencyDialog logs(nullptr, 2);
    QCOMPARE(List(logs, "transformList").currentIndex(), 2);
  }

  // The user guide's worked example quotes the dialog: its lines are the dialog's, character for character.
  void theGuidesWorkedExampleIsWhatTheDialogShows() {
    QFile shipped(QStringLiteral(QUORVEL_GUIDE));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // The guide is HTML, so a less-than sign is escaped in it; it is turned back so that quoted
    // text can be compared with the report as plain characters.
    const QString guide = QString::fromUtf8(shipped.readAll()).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    QVERIFY(guide.contains(QStringLiteral("<h2 id=\"potency\">")));
    // The guide gives the caption as the user sees it, without the ampersand that marks the
    // accelerator in the button's text.
    QVERIFY(guide.contains(QStringLiteral("相对效价(E)...")));
    ShownDialog d;
    d.Dialog.SetPlates(QStringLiteral("potency.csv"), SamplePlates(), 0, {});
    Control<QSpinBox>(d.Dialog, "firstDoseSpin").setValue(4);
    Control<QSpinBox>(d.Dialog, "lastDoseSpin").setValue(6);
    ButtonOf(d.Dialog, "calculateButton").click();
    const QString report = QString::fromStdString(d.Dialog.ReportText());
    // Each line is looked for in both texts, spacing included, so a change of the report's layout
    // or numbers fails here until the guide is brought in line. The limits fit the potency of
    // about 398.5: 365.456 / 398.5 is 91.71 %.
    for (const char* quoted : {"偏离平行       2       0.00042       0.00021      0.103     0.9033",
                               "g                             0.00371",
                               "估计效价的95%可信限           365.456 ~ 433.817",
                               "可信限相对于估计效价(%)       91.71 ~ 108.86"}) {
      QVERIFY2(guide.contains(QString::fromUtf8(quoted)), quoted);
      QVERIFY2(report.contains(QString::fromUtf8(quoted)), quoted);
    }
    // The combined source is found by its item data, -2, instead of its caption. Its 396.213 is
    // the rounded form of the 396.21257558 expected in the test of the combined plates.
    List(d.Dialog, "sourceList").setCurrentIndex(List(d.Dialog, "sourceList").findData(-2));
    List(d.Dialog, "modelList").setCurrentIndex(1);
    ButtonOf(d.Dialog, "calculateButton").click();
    const QString combined = QString::fromStdString(d.Dialog.ReportText());
    for (const char* quoted : {"  估计效价                    396.213  (380.093 ~ 413.016)",
                               "  t (自由度 84)               1.98861"}) {
      QVERIFY2(guide.contains(QString::fromUtf8(quoted)), quoted);
      QVERIFY2(combined.contains(QString::fromUtf8(quoted)), quoted);
    }
  }

  // samples/potency-blocks.csv chooses its design in a "# design: blocks" line: the dialog opens on it as a
  // randomised-blocks assay, whose numbers are the pharmacopoeia's contrasts computed by hand in python
  // (tests/tool/potency_test.cpp): blocks SS 2.80555 on 3 df, F 5.557, P 0.0091, T1's potency 44.82747489700058.
  // The user's change stays for that file; another file's lines choose again.
  void theFilesSettingLinesAreTheFirstChoicesForItsPlates() {
    FileForm f;
    f.OpenWith(QString::fromStdString(BlocksPath));
    QString design, report, note;
    bool noteShown = false;
    OnModal<PotencyDialog> first([&](PotencyDialog& Dialog) {
      QCOMPARE(List(Dialog, "sourceList").currentText(), QStringLiteral("potency-blocks.csv: 板 B1"));
      design = List(Dialog, "designList").currentText();
      QVERIFY(List(Dialog, "designList").isEnabled());
      note = Control<QLabel>(Dialog, "fileChoiceLabel").text();
      noteShown = Control<QLabel>(Dialog, "fileChoiceLabel").isVisible();
      ButtonOf(Dialog, "calculateButton").click();
      report = QString::fromStdString(Dialog.ReportText());
      List(Dialog, "designList").setCurrentIndex(0);  // the user's own choice
      Dialog.reject();
    });
    f.Button("potencyButton").click();
    QTRY_COMPARE(first.Count(), 1);
    QCOMPARE(design, QStringLiteral("随机区组设计 (区组列)"));
    QVERIFY2(report.contains(QStringLiteral("区组间         3       2.80555       0.93518      5.557     0.0091")),
             qPrintable(report));
    const std::string text = report.toStdString();
    QVERIFY(std::fabs(NumberIn(LineOf(text, "T1", "估计效价 "), "估计效价") / 44.82747489700058 - 1) < 5e-6);
    QVERIFY(noteShown);
    QCOMPARE(note, QStringLiteral("文件中的设置行给出了以上的初始选择:\n# design: blocks"));

    int kept = -1;
    OnModal<PotencyDialog> again([&](PotencyDialog& Dialog) {
      kept = List(Dialog, "designList").currentIndex();
      Dialog.reject();
    });
    f.Button("potencyButton").click();
    QTRY_COMPARE(again.Count(), 1);
    QCOMPARE(kept, 0);

    QTemporaryDir dir;
    const QString curves = dir.filePath(QStringLiteral("curves.csv"));
    QFile file(curves);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# potency-model: 5pl\n" + QByteArray::fromStdString(SourceBytes("samples/potency.csv")));
    file.close();
    f.Dialogs.PlateAnswers << 0;
    f.OpenWith(curves);
    int model = -1;
    OnModal<PotencyDialog> other([&](PotencyDialog& Dialog) {
      model = List(Dialog, "modelList").currentIndex();
      QVERIFY(!List(Dialog, "designList").isEnabled());
      Dialog.reject();
    });
    f.Button("potencyButton").click();
    QTRY_COMPARE(other.Count(), 1);
    QCOMPARE(model, 2);
  }

  // The doses and the margins of the lines: the doses per preparation go with the file's doses for all, and a
  // change of those is the user's choice for every preparation (as --doses replaces the file's line); margins
  // the setting refuses are refused with the setting's reason.
  void theFilesDosesAndMarginsAreTheDialogsUntilChanged() {
    ShownDialog d;
    // The curve fit's model line is no choice of the potency's.
    const SettingLines lines{{"model", "4pl"}, {"doses", "2-4; T-A=3-"}, {"equivalence", "slope=0.8,1.25"}};
    d.Dialog.SetPlates(QStringLiteral("potency.csv"), SamplePlates(), 0, {}, lines);
    QCOMPARE(Control<QSpinBox>(d.Dialog, "firstDoseSpin").value(), 2);
    QCOMPARE(Control<QSpinBox>(d.Dialog, "lastDoseSpin").value(), 4);
    QCOMPARE(Control<QLineEdit>(d.Dialog, "equivalenceEdit").text(), QStringLiteral("slope=0.8,1.25"));
    ButtonOf(d.Dialog, "calculateButton").click();
    PotencyOptions options;
    options.Doses = {2, 4};
    options.DosesOf["T-A"] = {3, 0};
    options.Margins.Slope = {0.8, 1.25};
    QCOMPARE(QString::fromStdString(d.Dialog.ReportText()),
             QString::fromStdString("板 P1\r\n" + BuildPotencyReport(AnalysePotency(PlateP1(), options))));
    QVERIFY(d.Dialog.ReportText().find("等效") != std::string::npos);

    Control<QSpinBox>(d.Dialog, "lastDoseSpin").setValue(5);
    ButtonOf(d.Dialog, "calculateButton").click();
    options.Doses = {2, 5};
    options.DosesOf.clear();
    QCOMPARE(QString::fromStdString(d.Dialog.ReportText()),
             QString::fromStdString("板 P1\r\n" + BuildPotencyReport(AnalysePotency(PlateP1(), options))));

    TypeOver(Control<QLineEdit>(d.Dialog, "equivalenceEdit"), QStringLiteral("1.25,0.8"));
    BoxAnswerer boxes;
    ButtonOf(d.Dialog, "calculateButton").click();
    QTRY_COMPARE(boxes.Seen.size(), 1);
    // The setting's own reason (English here: the test installs no translation).
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("等效界限: equivalence must be LOW,HIGH with 0 < LOW < HIGH (e.g. "
                                                "0.8,1.25) for every ratio, or slope=, range= or asymmetry=LOW,HIGH "
                                                "for one, separated by ';', not '1.25,0.8'"));
    QCOMPARE(FlagText(d.Dialog), QStringLiteral("未能计算"));
  }

  // The blocks assay as a reader's export with its layout (tests/plate/exports: the same wells, the assigned
  // potencies, blocks and the design line in the layout): its plate is the dialog's as the plate file's is,
  // as a randomised-blocks assay, with the plate file's report (the same wells analysed the same way).
  void anExportsPlateWithItsLayoutIsAnAssayToo() {
    QTemporaryDir dir;
    const auto Copy = [&](const char* Name) {
      return Write(dir, QString::fromLatin1(Name),
                   ReadAll(QString::fromStdString(SourceFile(std::string("tests/plate/exports/") + Name))));
    };
    const QString exported = Copy("potency-blocks-export.csv"), layout = Copy("potency-blocks-layout.csv");
    FileForm f;
    {
      LayoutAnswerer layouts{{layout}};
      BoxAnswerer boxes;  // the readings the layout does not name
      f.OpenWith(exported);
      QTRY_COMPARE(boxes.Seen.size(), 1);
    }
    QString source;
    int design = -1;
    std::string report;
    OnModal<PotencyDialog> calculate([&](PotencyDialog& Dialog) {
      source = List(Dialog, "sourceList").currentText();
      design = List(Dialog, "designList").currentIndex();
      ButtonOf(Dialog, "calculateButton").click();
      report = Dialog.ReportText();
      Dialog.reject();
    });
    f.Button("potencyButton").click();
    QTRY_COMPARE(calculate.Count(), 1);
    QCOMPARE(source, QStringLiteral("potency-blocks-export.csv: 板 B1"));
    QCOMPARE(design, 1);
    PotencyOptions blocks;
    blocks.Design = AssayDesign::RandomisedBlocks;
    const PlateAssay expected = AnalysePlate(ReadPlateFile(BlocksPath).Plates.at(0), blocks);
    QVERIFY(expected.Result.Ok);
    QCOMPARE(QString::fromStdString(report), QString::fromStdString(PlateAssayReport(expected)));
  }

  void aSheetCellTheWindowCannotReadKeepsTheFilesPlatesOut() {
    SampleForm f;
    QVERIFY(f.Opened);
    // The arguments are column, then row, the reverse of the dialog's TypeCell above: this is X17,
    // the cell named in the message.
    f.TypeCell(1, 17, QStringLiteral("abc"));
    QString flags;
    QStringList sources;
    OnModal<PotencyDialog> look([&](PotencyDialog& Dialog) {
      flags = FlagText(Dialog);
      for (int i = 0; i < List(Dialog, "sourceList").count(); ++i) sources << List(Dialog, "sourceList").itemText(i);
      Dialog.reject();
    });
    f.Button("potencyButton").click();
    QTRY_COMPARE(look.Count(), 1);
    QCOMPARE(flags, QStringLiteral("打开的板文件现在不能用于计算: 错误: 您输入的不是有效的数字格式 (X17)."));
    // With the sheet unreadable no plate of the file is offered, nor their combination; only typed
    // data can still be calculated.
    QCOMPARE(sources, QStringList{QStringLiteral("下表中输入的数据")});
  }
};

// Provides main with a QApplication and runs the slots. The moc include after it is needed because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(PotencyDialogTest)
#include "tst_potencydialog.moc"
