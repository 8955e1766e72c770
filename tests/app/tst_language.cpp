// The interface's two languages on the real forms: the English window (captions, a message, the report and
// its statistics in their columns, the calculator's headings, the run's review and the potency dialog as the
// English guide quotes them), the Chinese one with Qt's own translation and the plate files' errors in Chinese,
// the choice kept between runs and made in the help window.
//
// The expected English texts are the translations in translations/quorvel_en.ts; the Chinese ones are the
// window's own texts and Qt's translators' (qtbase_zh_CN.qm: "Look in:" is 查找范围：).
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextBrowser>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

#include "app/helpwindow.h"
#include "app/potencydialog.h"
#include "app/qttranslation.h"
#include "assay/report.h"
#include "assay/statstext.h"
#include "formdriver.h"
#include "plate/plate.h"
#include "plate/readerror.h"
#include "support/dnase.h"
#include "support/sourcefile.h"

using namespace quorvel;
using namespace quorvel::testing;

Q_DECLARE_METATYPE(quorvel::InterfaceLanguage)

namespace {

void UseLanguage(InterfaceLanguage Language) {
  RemoveTranslators();
  if (!InstallInterfaceLanguage(*QCoreApplication::instance(), Language)) qFatal("a translation is missing");
}

std::vector<std::pair<QString, QString>> DnaseRows() {
  std::vector<std::pair<QString, QString>> rows;
  for (const auto& [x, y] : DnaseStandardTexts) rows.emplace_back(QString::fromUtf8(x), QString::fromUtf8(y));
  return rows;
}

// The report's lines, without the line ends.
QStringList ReportLines(const ShownForm& F) {
  return Control<QPlainTextEdit>(F.Form, "reportText").toPlainText().split('\n');
}

QString LineStarting(const QStringList& Lines, const QString& Start) {
  for (const QString& line : Lines)
    if (line.startsWith(Start)) return line;
  return {};
}

int Cells(const QString& Text) { return TextCells(Text.toStdString()); }

// The English user guide as shipped, its "<" unescaped.
QString EnglishGuide() {
  QFile Shipped(QString::fromLatin1(QUORVEL_GUIDE).replace(QStringLiteral(".htm"), QStringLiteral("_en.htm")));
  if (!Shipped.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(Shipped.readAll()).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
}

// A Chinese character (an ideograph, CJK or full-width punctuation) anywhere in Text.
bool HasChinese(const QString& Text) {
  static const QRegularExpression Chinese(QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
  return Text.contains(Chinese);
}

// The reading error of a plate file whose second well's dose is not a number.
QString PlateError() {
  try {
    ReadPlateText("well,kind,dose,response\nA1,std,1,0.5\nA2,std,x,0.6\n", "bad.csv");
  } catch (const PlateReadError& Error) {
    return QString::fromStdString(Error.Text());
  }
  return {};
}

// A guide in each language beside the test program.
struct GuidesBesideProgram : GuideBesideProgram {
  GuidesBesideProgram() : GuideBesideProgram("<p>使用说明</p>") { Write(QStringLiteral("EIA_Readme_en.htm"), "<p>User guide</p>"); }
};

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { PrepareTestApplication(); }
  void cleanup() {
    RemoveTranslators();
    QVERIFY(!QApplication::activeModalWidget());
  }

  void theEnglishWindowHasEnglishCaptions() {
    UseLanguage(InterfaceLanguage::English);
    ShownForm f;
    QCOMPARE(f.Button("fitButton").text(), QStringLiteral("&Regression / fit"));
    QCOMPARE(f.Button("quitButton").text(), QStringLiteral("&Quit"));
    QCOMPARE(Control<QComboBox>(f.Form, "modelList").itemText(5), QStringLiteral("Logistic 2 (4 parameters)"));
    QCOMPARE(Control<QComboBox>(f.Form, "xTransformList").itemText(2), QStringLiteral("Log10"));
    QCOMPARE(Control<QLineEdit>(f.Form, "backgroundEdit").text(), QStringLiteral("Enter value"));
    QCOMPARE(f.Cell(1, 0), QStringLiteral("X (dose)"));
    QCOMPARE(f.Cell(2, 0), QStringLiteral("Y (response)"));
    QVERIFY2(f.Form.windowTitle().startsWith(QStringLiteral("Quorvel Calc regression/curve fitting - v 0.1")),
             qPrintable(f.Form.windowTitle()));
    // The captions the view state sets.
    f.ChooseModel(5);
    QVERIFY(f.FitStandards(DnaseRows()));
    QCOMPARE(f.Button("fitButton").text(), QStringLiteral("Data ent&ry"));
    f.Button("xFromYButton").click();
    QCOMPARE(f.Button("fitButton").text(), QStringLiteral("Cu&rve"));
    QCOMPARE(Control<QLabel>(f.Form, "calculatorLabel").text(), QStringLiteral("Y  "));
    QTreeWidgetItem& heading = *Control<QTreeWidget>(f.Form, "calculatorList").headerItem();
    QCOMPARE(heading.text(0), QStringLiteral("Y value"));
    QCOMPARE(heading.text(1), QStringLiteral("X value"));
    QCOMPARE(heading.text(heading.columnCount() - 1), QStringLiteral("Dilution"));
  }

  // Every caption of the main window fits its fixed geometry, at the window's fonts, in English as in Chinese:
  // a button's text and margins, a check box or label no wider than it is, an English list's items within the
  // list's text field.
  void theCaptionsFitTheirPlaces_data() {
    QTest::addColumn<InterfaceLanguage>("language");
    QTest::newRow("English") << InterfaceLanguage::English;
    QTest::newRow("Chinese") << InterfaceLanguage::Chinese;
  }
  void theCaptionsFitTheirPlaces() {
    QFETCH(InterfaceLanguage, language);
    UseLanguage(language);
    ShownForm f;
    QStringList cut;
    for (QWidget* w : f.Form.findChildren<QWidget*>()) {
      if (auto* button = qobject_cast<QPushButton*>(w)) {
        // A push button's own minimum width is no caption's: its text and the frame's margins.
        const int text = button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&')));
        if (text + 8 > button->width())
          cut << QStringLiteral("%1 (%2 + 8 > %3)").arg(w->objectName()).arg(text).arg(w->width());
      } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)) {
        if (w->sizeHint().width() > w->width())
          cut << QStringLiteral("%1 (%2 > %3)").arg(w->objectName()).arg(w->sizeHint().width()).arg(w->width());
      } else if (auto* list = qobject_cast<QComboBox*>(w); list && language == InterfaceLanguage::English) {
        // (The Chinese transform lists are the window's as specified: their longest items show in the popup.)
        QStyleOptionComboBox option;
        option.initFrom(list);
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i)
          if (list->fontMetrics().horizontalAdvance(list->itemText(i)) > field.width())
            cut << QStringLiteral("%1: %2").arg(list->objectName(), list->itemText(i));
      }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
  }

  void anEnglishMessage() {
    UseLanguage(InterfaceLanguage::English);
    ShownForm f;
    BoxAnswerer boxes;
    f.TypeStandards({{"1", "2"}});
    f.Button("fitButton").click();
    QTRY_COMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("Error"));
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("A fit needs at least two pairs of data."));
    QCOMPARE(boxes.Seen[0].Buttons, QStringList{QStringLiteral("OK")});
  }

  // The background box's English prompt is no number, like the Chinese one: nothing is said or subtracted.
  void theEnglishBackgroundPromptIsNoNumber() {
    UseLanguage(InterfaceLanguage::English);
    ShownForm f;
    BoxAnswerer boxes;
    Control<QCheckBox>(f.Form, "backgroundCheck").setChecked(true);
    f.ChooseModel(5);
    QVERIFY(f.FitStandards(DnaseRows()));
    QVERIFY(boxes.Seen.isEmpty());
    QCOMPARE(f.W().StdY[1], 0.045);  // the first DNase standard's response, as typed
  }

  // The report's labels and the statistics section in English, each column where the Chinese has it: a
  // labelled value takes 24 cells of label and 15 of number; the levels' heading ends its recovery column at
  // cell 60, where the rows' recovery numbers end.
  void theEnglishReportAndStatisticsLineUp() {
    UseLanguage(InterfaceLanguage::English);
    ShownForm f;
    Control<QCheckBox>(f.Form, "statsCheck").setChecked(true);
    f.ChooseModel(5);
    QVERIFY(f.FitStandards(DnaseRows()));
    f.Button("reportButton").click();
    const QStringList lines = ReportLines(f);
    QCOMPARE(lines.first(), QStringLiteral("Four-parameter logistic"));
    QVERIFY(lines.contains(QStringLiteral("Equation: y = (A - D) / [1 + (x/C)^B] + D")));
    QVERIFY(lines.contains(QStringLiteral("           X  Y-response      Y-mean CV(%)    Y-fitted  Y-residual")));
    QVERIFY(lines.contains(QStringLiteral("Points  16")));
    QVERIFY(lines.contains(QStringLiteral("Statistics")));
    const QStringList statistics = lines.mid(static_cast<int>(lines.indexOf(QStringLiteral("Statistics"))));
    for (const char* label : {"Points n ", "Parameters p ", "Degrees of freedom n-p ", "Residual sum of squares ",
                              "Residual SD s ", "Condition number ", "LLOQ ", "ULOQ "}) {
      const QString line = LineStarting(statistics, QString::fromLatin1(label));
      QVERIFY2(!line.isEmpty(), label);
      QCOMPARE(Cells(line), 39);
    }
    QCOMPARE(LineStarting(statistics, QStringLiteral("Points n ")).right(15), QStringLiteral("16").rightJustified(15));
    const QString heading = LineStarting(lines, QStringLiteral("       Conc. Wells"));
    QVERIFY(heading.endsWith(QStringLiteral("  Verdict")));
    QCOMPARE(Cells(heading.left(heading.indexOf(QStringLiteral("  Verdict")))), 60);
    const QString lowest = LineStarting(lines, QStringLiteral("      0.0488     2"));
    QVERIFY2(lowest.endsWith(QStringLiteral("  accepted*")), qPrintable(lowest));
    QCOMPARE(Cells(lowest.left(lowest.indexOf(QStringLiteral("  accepted")))), 60);
    // No Chinese character is left in the whole report.
    for (const QString& line : lines) QVERIFY2(!HasChinese(line), qPrintable(line));
  }

  // The run's review of a plate with QCs (the quality sections after the statistics) speaks English too, as the
  // English guide's worked example quotes it.
  void theEnglishRunReviewHasNoChineseLeft() {
    UseLanguage(InterfaceLanguage::English);
    FileForm f;
    f.OpenWith(QString::fromStdString(SourceFile("samples/qc-run.csv")));
    Control<QCheckBox>(f.Form, "statsCheck").setChecked(true);
    f.Button("fitButton").click();
    QCOMPARE(f.W().ViewState, 1);
    f.Button("reportButton").click();
    const QStringList lines = ReportLines(f);
    if (qEnvironmentVariableIsSet("QUORVEL_SHOW_REPORT")) qInfo().noquote() << lines.join('\n');
    QVERIFY(lines.contains(QStringLiteral("Run acceptance")));
    QVERIFY(lines.contains(QStringLiteral("Verdict: accepted")));
    const QString qcs = QStringLiteral("5 of 6 QC wells accepted; LQC 2/2, MQC 1/2, HQC 2/2: passed");
    QVERIFY(lines.contains(qcs));
    QVERIFY(EnglishGuide().contains(qcs));
    for (const QString& line : lines) QVERIFY2(!HasChinese(line), qPrintable(line));
  }

  // The potency dialog in English on the blocks sample: the analysis of variance with the pharmacopoeias' names
  // in its columns, as the English guide quotes it (the guide's lines are the tool's output, the same analysis),
  // the flags' line, and no Chinese left in the report.
  void theEnglishPotencyDialogMatchesTheEnglishGuide() {
    UseLanguage(InterfaceLanguage::English);
    FileForm f;
    f.OpenWith(QString::fromStdString(SourceFile("samples/potency-blocks.csv")));
    QString report, flags, design, note;
    OnModal<PotencyDialog> calculate([&](PotencyDialog& Dialog) {
      design = Control<QComboBox>(Dialog, "designList").currentText();  // the file's "# design: blocks"
      note = Control<QLabel>(Dialog, "fileChoiceLabel").text();
      Control<QPushButton>(Dialog, "calculateButton").click();
      report = QString::fromStdString(Dialog.ReportText());
      flags = Control<QLabel>(Dialog, "flagLabel").text();
      Dialog.reject();
    });
    f.Button("potencyButton").click();
    QTRY_COMPARE(calculate.Count(), 1);
    QCOMPARE(flags, QStringLiteral("No flags in this assay"));
    QCOMPARE(design, QStringLiteral("Randomised blocks (block column)"));
    QCOMPARE(note, QStringLiteral("The choices above start from the file's setting lines:\n# design: blocks"));
    const QString guide = EnglishGuide();
    for (const char* quoted : {"Source              df    Sum of sq.   Mean square          F          P",
                               "Preparations         1       2.58727       2.58727     15.374     0.0014",
                               "Non-parallelism      1       0.00391       0.00391      0.023     0.8809",
                               "Blocks               3       2.80555       0.93518      5.557     0.0091",
                               "Residual error      15       2.52440       0.16829",
                               "Total               23     286.07298"}) {
      QVERIFY2(guide.contains(QString::fromLatin1(quoted)), quoted);
      QVERIFY2(report.contains(QString::fromLatin1(quoted)), quoted);
    }
    QVERIFY2(report.contains(QStringLiteral("Non-parallelism (n.s. wanted)     P = 0.8809  passed")), qPrintable(report));
    QVERIFY2(!HasChinese(report), qPrintable(report));
  }

  void theChineseInterfaceHasQtsTextsAndChinesePlateErrors() {
    UseLanguage(InterfaceLanguage::Chinese);
    QStringList files;
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>())
      files << QFileInfo(translator->filePath()).fileName();
    files.sort();
    QCOMPARE(files, (QStringList{"qtbase_zh_CN.qm", "quorvel_zh_CN.qm"}));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    QCOMPARE(PlateError(), QStringLiteral("bad.csv:3:8: 不是数字: 'x'"));
    ShownForm f;
    QCOMPARE(f.Button("fitButton").text(), QStringLiteral("回归/拟合(&R)"));
    QCOMPARE(f.Cell(1, 0), QStringLiteral("X (浓度/剂量)"));

    UseLanguage(InterfaceLanguage::English);
    QCOMPARE(PlateError(), QStringLiteral("bad.csv:3:8: not a number: 'x'"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
  }

  // The choice is kept in the settings: a later start reads it, whatever the system's language; without one,
  // the system's language decides.
  void theChosenLanguageIsKeptBetweenRuns() {
    ForgetSettings();
    QCOMPARE(ChosenInterfaceLanguage(QLocale(QStringLiteral("en_US"))), InterfaceLanguage::English);
    QCOMPARE(ChosenInterfaceLanguage(QLocale(QStringLiteral("zh_CN"))), InterfaceLanguage::Chinese);
    ChooseInterfaceLanguage(InterfaceLanguage::English);
    QCOMPARE(KeptSettings().value(QStringLiteral("Language")).toString(), QStringLiteral("en"));
    QCOMPARE(ChosenInterfaceLanguage(QLocale(QStringLiteral("zh_CN"))), InterfaceLanguage::English);
    ChooseInterfaceLanguage(InterfaceLanguage::Chinese);
    QCOMPARE(ChosenInterfaceLanguage(QLocale(QStringLiteral("en_US"))), InterfaceLanguage::Chinese);
    KeptSettings().setValue(QStringLiteral("Language"), QStringLiteral("fr"));
    QCOMPARE(ChosenInterfaceLanguage(QLocale(QStringLiteral("en_GB"))), InterfaceLanguage::English);
    ForgetSettings();
  }

  // In the help window the user picks the other language by keyboard: it is kept, the window says when it
  // takes effect, and the guide in that language is shown at once.
  void theHelpWindowChangesTheLanguage() {
    UseLanguage(InterfaceLanguage::Chinese);
    GuidesBesideProgram guides;
    ShownForm f;
    f.Button("helpButton").click();
    auto* window = f.Form.findChild<HelpWindow*>();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("帮助"));
    QCOMPARE(window->Browser().source().fileName(), QStringLiteral("EIA_Readme.htm"));
    auto& list = Control<QComboBox>(*window, "languageList");
    QCOMPARE(list.currentText(), QStringLiteral("中文"));
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(list.hasFocus());
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.currentText(), QStringLiteral("English"));
    QCOMPARE(KeptSettings().value(QStringLiteral("Language")).toString(), QStringLiteral("en"));
    QVERIFY(!Control<QLabel>(*window, "languageNote").text().isEmpty());
    QCOMPARE(window->Browser().source().fileName(), QStringLiteral("EIA_Readme_en.htm"));
    QVERIFY(window->Browser().toPlainText().contains(QStringLiteral("User guide")));
    // Back to the language in use: nothing left to say.
    QTest::keyClick(&list, Qt::Key_Up);
    QVERIFY(Control<QLabel>(*window, "languageNote").text().isEmpty());
    QCOMPARE(KeptSettings().value(QStringLiteral("Language")).toString(), QStringLiteral("zh"));
    window->close();
    ForgetSettings();
  }

  // The English window opens the English guide.
  void theEnglishWindowShowsTheEnglishGuide() {
    UseLanguage(InterfaceLanguage::English);
    GuidesBesideProgram guides;
    ShownForm f;
    f.Button("helpButton").click();
    auto* window = f.Form.findChild<HelpWindow*>();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Help"));
    QCOMPARE(window->Browser().source().fileName(), QStringLiteral("EIA_Readme_en.htm"));
    QCOMPARE(Control<QComboBox>(*window, "languageList").currentText(), QStringLiteral("English"));
    window->close();
  }
};

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
