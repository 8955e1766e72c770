// The views after a fit on the real form: the state table, the picture, the report, the calculator and
// their clipboard texts, and the nonlinear fits with the initial-parameter dialog.
#include <cmath>
#include <functional>

#include <QtTest>

#include "formdriver.h"
#include "support/pictures.h"
#include "support/view_states.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

using Standards = std::vector<std::pair<QString, QString>>;

// Standards on the curve f at the doses given, responses written with 15 significant digits.
Standards OnCurve(std::initializer_list<double> Doses, const std::function<double(double)>& F) {
  // Fifteen digits hide binary rounding: Line(1) is 0.30000000000000004 as a double but is typed
  // as 0.3, which is also how a user would enter it.
  Standards rows;
  for (double x : Doses) rows.emplace_back(QString::number(x, 'g', 15), QString::number(F(x), 'g', 15));
  return rows;
}

double Line(double X) { return 0.1 + 0.2 * X; }
// The curve falls as the dose rises, so the smallest dose gives the highest response. With B equal
// to 1 no power is needed; at X = 10 the result is 1.05, halfway between A and D.
double FourParameter(double X) { return 0.1 + (2.0 - 0.1) / (1 + X / 10); }  // A 2, B 1, C 10, D 0.1

// Both edges of Area are included, since QRect::bottom() and right() name the last row and column.
// Pure red has a qGray of 87 and so counts as dark too; the areas passed in therefore have to keep
// clear of the red curve. Area must lie inside the picture.
int DarkPixels(const QImage& Picture, QRect Area) {
  int n = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) n += qGray(Picture.pixel(x, y)) < 100;
  return n;
}

// The tolerance is relative, so an Expected of 0 would accept only an exact 0. A NaN in Actual
// gives false, because comparisons with NaN fail.
bool Close(double Actual, double Expected, double Rel) { return std::fabs(Actual - Expected) <= Rel * std::fabs(Expected); }

// J counts from 1, matching the object names paramEdit1, paramEdit2 and so on. An edit and its
// label share the same J.
QLineEdit& DialogEdit(QWidget& Dialog, int J) { return Control<QLineEdit>(Dialog, QStringLiteral("paramEdit%1").arg(J).toLatin1()); }
QString DialogLabel(QWidget& Dialog, int J) { return Control<QLabel>(Dialog, QStringLiteral("paramLabel%1").arg(J).toLatin1()).text(); }

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Each test builds its own ShownForm, so no form state passes from one to the next;
// the clipboard is shared, and tests that read it first fill it themselves.
class ViewsTest : public QObject {
  Q_OBJECT

  // A shown form with the straight line 0.1 + 0.2 x fitted from five typed standards.
  static void FitLine(ShownForm& F) { QVERIFY(F.FitStandards(OnCurve({0, 1, 2, 3, 4}, Line))); }
  // Brings a new form to the given view state. State 0 is the form as opened and state 1 is what
  // the fit alone leads to, so neither needs a further click. A QVERIFY that fails inside FitLine
  // normally returns only from FitLine; the failure is recorded but the caller carries on.
  static void GoTo(ShownForm& F, int State) {
    if (State == 0) return;
    FitLine(F);
    if (State == 2) F.Button("xFromYButton").click();
    if (State == 3) F.Button("yFromXButton").click();
    if (State == 4) F.Button("reportButton").click();
  }

 private slots:
  void initTestCase() { PrepareTestApplication(); }
  // Runs after each test and each data row, so a dialog left open is reported against the test
  // that opened it.
  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  void eachViewStateShowsItsControls_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("0 sheet") << 0;
    QTest::newRow("1 curve") << 1;
    QTest::newRow("2 X from Y") << 2;
    QTest::newRow("3 Y from X") << 3;
    QTest::newRow("4 report") << 4;
  }
  void eachViewStateShowsItsControls() {
    QFETCH(int, state);
    // The state number is the index into the table, so the rows of ExpectedViews must stand in
    // state order.
    const ViewControls& expected = ExpectedViews[static_cast<std::size_t>(state)];
    ShownForm f;
    GoTo(f, state);
    QCOMPARE(f.W().ViewState, state);
    // isVisible() is true only when the parents are visible as well, so these checks need a form
    // that is really on screen.
    const auto shown = [&f](const char* Name) { return Control<QWidget>(f.Form, Name).isVisible(); };
    const auto enabled = [&f](const char* Name) { return Control<QWidget>(f.Form, Name).isEnabled(); };
    QCOMPARE(shown("sheet"), expected.SheetVisible);
    QCOMPARE(shown("picture"), expected.PictureVisible);
    QCOMPARE(shown("reportText"), expected.ReportTextVisible);
    for (const char* name : {"calculatorLabel", "calculatorInput", "calculateButton", "calculatorList"})
      QCOMPARE(shown(name), expected.CalculatorVisible);
    for (const char* name : {"modelList", "xTransformList", "yTransformList", "generalFormCheck", "constTermCheck",
                             "backgroundCheck", "xTitleEdit", "yTitleEdit", "backgroundEdit"})
      QCOMPARE(enabled(name), expected.PanelInputsEnabled);
    QCOMPARE(shown("xFromYButton"), expected.XFromYButtonVisible);
    QCOMPARE(enabled("xFromYButton"), expected.XFromYButtonEnabled);
    QCOMPARE(shown("yFromXButton"), expected.YFromXButtonVisible);
    QCOMPARE(enabled("yFromXButton"), expected.YFromXButtonEnabled);
    QCOMPARE(f.Button("calculateButton").isDefault(), expected.CalculateButtonDefault);
    QCOMPARE(shown("reportButton"), expected.ReportButtonVisible);
    QCOMPARE(enabled("reportButton"), expected.ReportButtonEnabled);
    QCOMPARE(shown("clearButton"), expected.ClearButtonVisible);
    QCOMPARE(enabled("pasteButton"), expected.PasteButtonEnabled);
    QCOMPARE(f.Button("fitButton").text(), FromUtf8(expected.FitButtonCaption));
    // The captions are compared only for states whose table row says they set them. The calculator
    // input must then also hold the focus, so that typing can start at once.
    if (expected.ChangesCalculatorCaptions) {
      const QTreeWidgetItem& header = *Control<QTreeWidget>(f.Form, "calculatorList").headerItem();
      QCOMPARE(Control<QLabel>(f.Form, "calculatorLabel").text(), FromUtf8(expected.CalculatorLabelCaption));
      QCOMPARE(header.text(0), FromUtf8(expected.Column0Caption));
      QCOMPARE(header.text(1), FromUtf8(expected.Column1Caption));
      QVERIFY(Control<QLineEdit>(f.Form, "calculatorInput").hasFocus());
    }
  }

  void buttonsMoveBetweenTheViews() {
    ShownForm f;
    FitLine(f);
    // From state 1 this path makes each of the twelve possible moves among states 1 to 4 once,
    // then leaves for the sheet. The fit button has two meanings here: from states 2, 3 and 4 it
    // returns to the curve, and from the curve it goes back to the sheet.
    const QList<QPair<const char*, int>> path{{"xFromYButton", 2}, {"yFromXButton", 3}, {"reportButton", 4}, {"xFromYButton", 2},
                                              {"reportButton", 4}, {"yFromXButton", 3}, {"fitButton", 1}, {"reportButton", 4},
                                              {"fitButton", 1}, {"yFromXButton", 3}, {"xFromYButton", 2}, {"fitButton", 1},
                                              {"fitButton", 0}};
    for (const auto& [button, state] : path) {
      f.Button(button).click();
      QCOMPARE(f.W().ViewState, state);
    }
    // Returning to the sheet must leave a cell editor open and focused, so the user can go on
    // typing. The pointer is checked before it is used.
    QVERIFY(f.Grid().Editor());
    QVERIFY(f.Grid().Editor()->hasFocus());
  }

  void splineHasNoReportInAnyView() {
    ShownForm f;
    f.ChooseModel(9);
    f.TypeStandards({{"1", "0.2"}, {"2", "0.5"}, {"4", "0.7"}});
    f.Button("fitButton").click();
    for (const char* button : {"fitButton", "xFromYButton", "yFromXButton"}) {
      // The curve view was already reached by the click above the loop. A second click on the fit
      // button would go back to the sheet, so this pass only confirms the state.
      if (QString(button) == "fitButton") {
        QCOMPARE(f.W().ViewState, 1);
      } else {
        f.Button(button).click();
      }
      // The button stays in place but is disabled, so both properties are checked.
      QVERIFY(f.Button("reportButton").isVisible());
      QVERIFY(!f.Button("reportButton").isEnabled());
    }
  }

  void linesAndPolynomialsFitAndDrawTheirCurve_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<Standards>("standards");
    // Coefficients run from the constant term upwards: 1 + 2x + 0.5x² is listed as 1, 2, 0.5.
    QTest::addColumn<QList<double>>("coefficients");
    QTest::newRow("直线回归") << 0 << OnCurve({0, 1, 2, 3, 4}, Line) << QList<double>{0.1, 0.2};
    QTest::newRow("二次曲线回归") << 1 << OnCurve({0, 1, 2, 3, 4, 5}, [](double x) { return 1 + 2 * x + 0.5 * x * x; })
                            << QList<double>{1, 2, 0.5};
    QTest::newRow("三次曲线回归") << 2
                            << OnCurve({0, 1, 2, 3, 4, 5, 6},
                                       [](double x) { return 1 - x + 0.5 * x * x + 0.1 * x * x * x; })
                            << QList<double>{1, -1, 0.5, 0.1};
  }
  void linesAndPolynomialsFitAndDrawTheirCurve() {
    QFETCH(int, item);
    QFETCH(Standards, standards);
    QFETCH(QList<double>, coefficients);
    ShownForm f;
    f.ChooseModel(item);
    f.TypeStandards(standards);
    // Must exist before the click: a message box runs its own event loop inside the click handler,
    // and the click would not return until the box was answered.
    BoxAnswerer boxes;
    QTest::mouseClick(&f.Button("fitButton"), Qt::LeftButton);
    QVERIFY(boxes.Seen.isEmpty());
    QCOMPARE(f.W().ViewState, 1);
    // Comparing the sizes first keeps the indexing in the loop below within FitParams.
    QCOMPARE(static_cast<int>(f.W().FitParams.size()), coefficients.size());
    for (int k = 0; k < coefficients.size(); ++k)
      QVERIFY2(std::fabs(f.W().FitParams[k] - coefficients[k]) < 1E-9, qPrintable(QString::number(k)));

    const QImage& picture = f.Form.Picture();
    QCOMPARE(picture.size(), QSize(429, 405));
    // Discs and curve inside the frame, titles along the bottom and up the left edge.
    QVERIFY(CountOf(picture, qRgb(255, 0, 0), QRect(30, 20, 380, 353)) > 600);
    // This strip takes columns 30 to 409, the same as the frame area above, and ends at row 404,
    // the last row of a picture 405 high.
    QVERIFY(DarkPixels(picture, QRect(QPoint(30, 387), QPoint(409, 404))) > 10);
    // Columns 1 to 25 lie left of the frame area, which starts at 30, so the red curve cannot add
    // to the count.
    QVERIFY(DarkPixels(picture, QRect(QPoint(1, 20), QPoint(25, 372))) > 10);
    // QImage equality also depends on the pixel format, and a pixmap may come back in another one,
    // hence the conversion.
    QCOMPARE(Control<QLabel>(f.Form, "picture").pixmap().toImage().convertToFormat(QImage::Format_RGB32), picture);
  }

  void fitReportCopiedIsExactlyTheReportText() {
    ShownForm f;
    FitLine(f);
    f.Button("reportButton").click();
    f.Button("copyButton").click();
    const QString copied = QApplication::clipboard()->text();
    const QString doubleLine = QString(66, '=') + "\r\n";
    const QString dashLine = QString(66, '-') + "\r\n";
    QVERIFY(copied.startsWith("直线回归\r\n\r\n" + doubleLine + "方程: y = a + b*x\r\n" + dashLine +
                              "a    =        0.10000\r\nb    =        0.20000\r\nr^2  =        1.00000\r\n" +
                              doubleLine + "\r\n\r\n\r\n" + doubleLine));
    // The row of the last standard: dose 4, its response 0.1 + 0.2 * 4 = 0.9, and the same 0.9
    // again because the points lie exactly on the line.
    QVERIFY(copied.contains("\r\n      4.0000      0.9000                        0.9000     "));
    QVERIFY(copied.endsWith(doubleLine + "数据个数  5\r\n残差平方和  0.00000\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    QCOMPARE(copied.count("\n"), copied.count("\r\n"));
    // QPlainTextEdit gives its lines back with a bare line feed, while the clipboard text uses
    // carriage return and line feed.
    QCOMPARE(copied, Control<QPlainTextEdit>(f.Form, "reportText").toPlainText().replace("\n", "\r\n"));

    // The user's edits are copied too.
    QPlainTextEdit& memo = Control<QPlainTextEdit>(f.Form, "reportText");
    // With the cursor at the start, the typed words and the Return make one new first line, and
    // the rest must follow unchanged.
    memo.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&memo, "Plate 7");
    QTest::keyClick(&memo, Qt::Key_Return);
    f.Button("copyButton").click();
    QCOMPARE(QApplication::clipboard()->text(), "Plate 7\r\n" + copied);
  }

  void calculatorConvertsKeepsAndCopiesItsEntries() {
    ShownForm f;
    FitLine(f);
    f.Button("xFromYButton").click();
    QLineEdit& input = Control<QLineEdit>(f.Form, "calculatorInput");
    // Repeated separators must not produce empty entries: three rows come out. By the fitted line,
    // 0.5 gives (0.5 - 0.1) / 0.2 = 2 and 0.7 gives 3; abc keeps its row, with dashes as the
    // result.
    QTest::keyClicks(&input, "0.5  \t0.7 abc");
    QTest::keyClick(&input, Qt::Key_Return);
    QCOMPARE(input.text(), QString());
    QVERIFY(input.hasFocus());
    f.Button("copyButton").click();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Y值\tX值\t稀释倍数\r\n0.5\t2\t1\r\n0.7\t3\t1\r\nabc\t------\t1\r\n"));

    f.Button("yFromXButton").click();
    // Each direction has its own entries, so the list starts empty here although three were
    // computed the other way.
    QCOMPARE(Control<QTreeWidget>(f.Form, "calculatorList").topLevelItemCount(), 0);
    QTest::keyClicks(&input, "2");
    f.Button("calculateButton").click();
    f.Button("copyButton").click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("X值\tY值\r\n2\t0.5\r\n"));

    f.Button("xFromYButton").click();  // entries replayed
    // The count of 3 shows that the unreadable abc was stored along with the two numbers.
    QCOMPARE(Control<QTreeWidget>(f.Form, "calculatorList").topLevelItemCount(), 3);
    f.Button("clearButton").click();
    QCOMPARE(Control<QTreeWidget>(f.Form, "calculatorList").topLevelItemCount(), 0);
    QVERIFY(f.W().XFromYEntries.empty());
    // Clearing touched only the direction in view; the single entry of the other direction must
    // still be there.
    f.Button("yFromXButton").click();
    QCOMPARE(Control<QTreeWidget>(f.Form, "calculatorList").topLevelItemCount(), 1);
  }

  // The line fitted by FitLine is y = 0.1 + 0.2 x: a response of 0.5 is a dose of 2, 0.7 one of 3.
  void dilutionMultipliesTheConcentrationsEnteredWithIt() {
    ShownForm f;
    FitLine(f);
    QLineEdit& dilution = Control<QLineEdit>(f.Form, "dilutionEdit");
    QVERIFY(!dilution.isVisible());
    f.Button("xFromYButton").click();
    QVERIFY(dilution.isVisible());
    QCOMPARE(dilution.text(), QStringLiteral("1"));
    QLineEdit& input = Control<QLineEdit>(f.Form, "calculatorInput");
    QTest::keyClicks(&input, "0.5");
    QTest::keyClick(&input, Qt::Key_Return);
    // Changing the dilution must not alter rows already computed. The first 0.5 stays at 2 with
    // dilution 1, while the new values give 2 * 10 = 20 and 3 * 10 = 30.
    dilution.setText(QStringLiteral("10"));
    QTest::keyClicks(&input, "0.5 0.7");
    QTest::keyClick(&input, Qt::Key_Return);
    QTreeWidget& list = Control<QTreeWidget>(f.Form, "calculatorList");
    QCOMPARE(list.headerItem()->text(2), QStringLiteral("稀释倍数"));
    f.Button("copyButton").click();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Y值\tX值\t稀释倍数\r\n0.5\t2\t1\r\n0.5\t20\t10\r\n0.7\t30\t10\r\n"));

    // Each entry keeps its own dilution through a visit to the other direction.
    f.Button("yFromXButton").click();
    QVERIFY(!dilution.isVisible());
    QCOMPARE(list.columnCount(), 2);
    QTest::keyClicks(&input, "2");
    QTest::keyClick(&input, Qt::Key_Return);
    QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("0.5"));  // responses are not diluted
    f.Button("xFromYButton").click();
    // The rows are computed again with the dilution stored in each entry: the first shows 2, not
    // 20, although 10 was the last dilution typed.
    QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("2"));
    QCOMPARE(list.topLevelItem(2)->text(1), QStringLiteral("30"));

    // A dilution that is not a number above 0 is refused before anything is stored.
    dilution.setText(QStringLiteral("0"));
    QTest::keyClicks(&input, "0.5");
    BoxAnswerer boxes;
    QTest::keyClick(&input, Qt::Key_Return);
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("错误"));
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("错误: 稀释倍数必须是大于0的数字."));
    // After the refusal the list and the stored entries still number three, and the typed 0.5
    // stays in the input, so the user need only correct the dilution.
    QCOMPARE(list.topLevelItemCount(), 3);
    QCOMPARE(f.W().XFromYEntries.size(), std::size_t{3});
    QCOMPARE(input.text(), QStringLiteral("0.5"));
    // The focus may move only after the message box has closed and further events have run, so the
    // check is repeated for a while instead of made once.
    QTRY_VERIFY(dilution.hasFocus());
  }

  void enterComputesUnlessAnotherButtonHasTheFocus() {
    ShownForm f;
    FitLine(f);
    f.Button("xFromYButton").click();
    QLineEdit& input = Control<QLineEdit>(f.Form, "calculatorInput");
    QTest::keyClicks(&input, "0.3");
    QTest::keyClick(&input, Qt::Key_Return);
    QTreeWidget& list = Control<QTreeWidget>(f.Form, "calculatorList");
    QCOMPARE(list.topLevelItemCount(), 1);
    QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("1"));
    input.setText(QStringLiteral("0.5"));
    // The list is not a button, so Return reaches the default button and computes the waiting 0.5.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(list.topLevelItemCount(), 2);
    QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("2"));
    // A focused button takes Return in place of the default one: the list ends up empty instead of
    // gaining a row.
    f.Button("clearButton").setFocus();
    QTest::keyClick(&f.Button("clearButton"), Qt::Key_Return);
    QCOMPARE(list.topLevelItemCount(), 0);
  }

  void pastedColumnAddsOneRowAndEntryPerNumber() {
    ShownForm f;
    FitLine(f);
    f.Button("xFromYButton").click();
    QStringList lines;
    // QString::number writes six significant digits by default, so the values read 0.1, 0.2 up to
    // 1.2 without rounding tails.
    for (int i = 1; i <= 12; ++i) lines << QString::number(0.1 * i);
    // The line break after the last number, as spreadsheets write it, must not add a thirteenth
    // row.
    QApplication::clipboard()->setText(lines.join("\r\n") + "\r\n");
    Control<QLineEdit>(f.Form, "calculatorInput").setText(QStringLiteral("kept"));
    f.Button("pasteButton").click();
    QCOMPARE(Control<QTreeWidget>(f.Form, "calculatorList").topLevelItemCount(), 12);
    QCOMPARE(f.W().XFromYEntries.size(), std::size_t{12});
    // Pasting with the button bypasses the input line, whose text has to survive.
    QCOMPARE(Control<QLineEdit>(f.Form, "calculatorInput").text(), QStringLiteral("kept"));
    // Index 4 is the fifth number, 0.5, and its dose is 2.
    QCOMPARE(Control<QTreeWidget>(f.Form, "calculatorList").topLevelItem(4)->text(1), QStringLiteral("2"));
  }

  void pastedLineOfFiveThousandValuesIsComputedWhole() {
    ShownForm f;
    f.TypeStandards({{"0", "0.1"}, {"10", "0.3"}, {"20", "0.5"}});  // y = 0.1 + 0.02 x
    f.Button("fitButton").click();
    f.Button("xFromYButton").click();
    // Response k of the line is 0.1 + 0.00002 k, six decimals each, 45,000 characters in all; its dose is
    // k / 1000.
    QStringList responses, doses;
    for (int k = 1; k <= 5000; ++k) {
      // Working in whole millionths avoids rounding: k = 1 gives 100020 and so 0.100020, k = 5000
      // gives 0.200000.
      responses << QStringLiteral("0.%1").arg(100000 + 20 * k, 6, 10, QLatin1Char('0'));
      // The expected dose is built from integers and then loses its trailing zeros: k = 1500 gives
      // 1.500 and then 1.5, while k = 1000 gives 1.000, then 1. with a bare point, and finally 1.
      QString dose = QStringLiteral("%1.%2").arg(k / 1000).arg(k % 1000, 3, 10, QLatin1Char('0'));
      while (dose.endsWith('0')) dose.chop(1);
      if (dose.endsWith('.')) dose.chop(1);
      doses << dose;
    }
    QLineEdit& input = Control<QLineEdit>(f.Form, "calculatorInput");
    QApplication::clipboard()->setText(responses.join(' '));
    input.setFocus();
    input.paste();
    // 5000 values of 8 characters with 4999 spaces between them make 44,999. That is more than the
    // 32,767 a QLineEdit holds by default, so a shorter text here means the input's limit cut the
    // paste.
    QCOMPARE(input.text().size(), qsizetype{45000 - 1});
    f.Button("calculateButton").click();
    QCOMPARE(f.W().XFromYEntries.size(), std::size_t{5000});
    const QTreeWidget& list = Control<QTreeWidget>(f.Form, "calculatorList");
    QCOMPARE(list.topLevelItemCount(), 5000);
    for (int i = 0; i < 5000; ++i) {
      // The first column repeats the response as typed, trailing zeros included, while the dose
      // beside it is shown without them.
      QCOMPARE(list.topLevelItem(i)->text(0), responses[i]);
      QCOMPARE(list.topLevelItem(i)->text(1), doses[i]);
    }
  }

  void pictureCopiedInTheCurveViewIsTheDrawnImage() {
    ShownForm f;
    FitLine(f);
    f.Button("copyButton").click();
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), f.Form.Picture());
  }

  void everyOtherModelFitsFromTypedStandardsToADrawnCurve_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<Standards>("standards");
    QTest::newRow("Logit-log直线回归") << 3 << Standards{{"0", "2.0"}, {"0", "2.2"}, {"1", "1.6"}, {"10", "1.0"},
                                                      {"100", "0.4"}};
    // The curve rises from near 0.1 towards 2 and passes its midpoint, 1.05, at dose 5.
    QTest::newRow("Logistic曲线拟合1")
        << 4 << OnCurve({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, [](double x) { return 0.1 + 1.9 / (1 + std::exp(5 - x)); });
    QTest::newRow("Logistic曲线拟合2 (四参数)") << 5 << OnCurve({1, 2, 5, 10, 20, 50, 100}, FourParameter);
    // The power 0.7 on the whole bracket makes the curve asymmetric; a power of 1 would give
    // FourParameter again.
    QTest::newRow("Logistic曲线拟合3 (五参数)")
        << 6 << OnCurve({1, 2, 5, 10, 20, 50, 100}, [](double x) { return 0.1 + 1.9 / std::pow(1 + x / 10, 0.7); });
    // The response is half its maximum, 1, at dose 5.
    QTest::newRow("Hill 曲线拟合") << 7 << OnCurve({1, 2, 5, 10, 20, 50}, [](double x) {
      return 2 * std::pow(x, 1.5) / (std::pow(5, 1.5) + std::pow(x, 1.5));
    });
    // Starts at 0.1 for dose 0 and levels off towards 2.1.
    QTest::newRow("指数曲线拟合") << 8 << OnCurve({0, 1, 2, 4, 6, 8, 10}, [](double x) {
      return 0.1 + 2 * (1 - std::exp(-0.3 * x));
    });
    QTest::newRow("三次样条插值") << 9 << Standards{{"0", "0.05"}, {"1", "0.3"}, {"2", "0.8"}, {"4", "1.2"}};
  }
  void everyOtherModelFitsFromTypedStandardsToADrawnCurve() {
    QFETCH(int, item);
    QFETCH(Standards, standards);
    ShownForm f;
    f.ChooseModel(item);
    f.TypeStandards(standards);
    BoxAnswerer boxes;
    f.Button("fitButton").click();
    QCOMPARE(boxes.Seen.size(), 0);
    QCOMPARE(f.W().ViewState, 1);
    // These rows check that the fit ends without a message and that a curve is drawn; the fitted
    // parameters are not compared.
    QVERIFY(CountOf(f.Form.Picture(), qRgb(255, 0, 0), QRect(30, 20, 380, 353)) > 400);
  }

  void failedFitIsSaidAndTheCurveShownAnyway() {
    ShownForm f;
    f.ChooseModel(4);  // a logistic through two doses only: its prefit cannot place the curve
    f.TypeStandards({{"0", "0.1"}, {"0", "0.12"}, {"100", "1.9"}, {"100", "2.0"}});
    BoxAnswerer boxes;
    f.Button("fitButton").click();
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("Info"));
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("程序计算时没有敛到预定的范围"));
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::NoIcon);
    // A fit that does not converge still moves on to the curve, unlike the refusals and
    // calculation errors tested below, which leave the form at the sheet.
    QCOMPARE(f.W().ViewState, 1);
    QVERIFY(Control<QLabel>(f.Form, "picture").isVisible());
  }

  void molarDosesAreRefusedBeforeTheFourParameterFit() {
    ShownForm f;
    f.ChooseModel(5);
    f.TypeStandards({{"1E-10", "1.9"}, {"1E-9", "1.5"}, {"1E-8", "0.8"}, {"1E-7", "0.2"}});
    BoxAnswerer boxes;
    f.Button("fitButton").click();
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("错误"));
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::Critical);
    // The message is an error, not a notice, and no curve view follows: the form stays at the
    // sheet.
    QCOMPARE(f.W().ViewState, 0);
  }

  void shiftAltFitShowsBothDialogsOfTheFourParameterCurve() {
    ShownForm f;
    f.ChooseModel(5);
    f.TypeStandards(OnCurve({1, 2, 5, 10, 20, 50, 100}, FourParameter));
    // As the curve falls, dose 1 gives the highest response, about 1.8273, and dose 100 the
    // lowest, about 0.2727. Five percent of their difference is about 0.0777, so the first dialog
    // should propose about 1.905 and 0.195.
    const double ymax = FourParameter(1);
    const double ymin = FourParameter(100);
    QStringList labels;
    double b = 0, c = 0;
    // Set up before the click, because the dialogs are modal and the click does not return until
    // both are closed. The callback runs for each dialog in turn.
    OnModal<ParamDialog> dialogs([&](ParamDialog& Dialog) {
      for (int j = 1; j <= 5; ++j)
        if (DialogEdit(Dialog, j).isEnabled()) labels << DialogLabel(Dialog, j);
      // The third edit tells the dialogs apart: the first enables only the two asymptotes, the
      // second all four parameters. D therefore moves from edit 2 to edit 4.
      if (!DialogEdit(Dialog, 3).isEnabled()) {
        // The asymptotes lie 5 % of the response range beyond the responses; the exact ones are typed.
        QVERIFY(Close(DialogEdit(Dialog, 1).text().toDouble(), ymax + 0.05 * (ymax - ymin), 1E-12));
        QVERIFY(Close(DialogEdit(Dialog, 2).text().toDouble(), ymin - 0.05 * (ymax - ymin), 1E-12));
        DialogEdit(Dialog, 1).setText(QStringLiteral("2"));
        DialogEdit(Dialog, 2).setText(QStringLiteral("0.1"));
        Control<QPushButton>(Dialog, "modifyButton").click();
      } else {
        QCOMPARE(DialogEdit(Dialog, 1).text(), QStringLiteral("2"));
        QCOMPARE(DialogEdit(Dialog, 4).text(), QStringLiteral("0.1"));
        b = DialogEdit(Dialog, 2).text().toDouble();
        c = DialogEdit(Dialog, 3).text().toDouble();
        Control<QPushButton>(Dialog, "continueButton").click();
      }
    });
    BoxAnswerer boxes;
    QTest::mouseClick(&f.Button("fitButton"), Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier);
    QCOMPARE(dialogs.Count(), 2);
    // Two labels from the first dialog followed by four from the second.
    QCOMPARE(labels, (QStringList{"&A 的值   ", "&D 的值   ", "&A 的值   ", "&B 的值   ", "&C 的值   ", "&D 的值   "}));
    // With A and D exact, (A - y) / (y - D) equals x / 10 at each standard, so the estimates can
    // already be B = 1 and C = 10 before the final fit.
    QVERIFY2(Close(b, 1, 1E-9) && Close(c, 10, 1E-9), qPrintable(QStringLiteral("B %1 C %2").arg(b).arg(c)));
    QVERIFY(boxes.Seen.isEmpty());
    QCOMPARE(f.W().ViewState, 1);
    const TVector& p = f.W().FitParams;
    QVERIFY(Close(p[0], 2, 1E-6) && Close(p[1], 1, 1E-6) && Close(p[2], 10, 1E-6) && Close(p[3], 0.1, 1E-5));
  }

  void asymptotesTypedInsideTheResponsesEndTheFitWithTheGenericMessage() {
    ShownForm f;
    f.ChooseModel(5);
    f.TypeStandards(OnCurve({1, 2, 5, 10, 20, 50, 100}, FourParameter));
    OnModal<ParamDialog> dialogs([](ParamDialog& Dialog) {
      // The responses at doses 50 and 100, about 0.417 and 0.273, lie below 0.5, so y - D is
      // negative for them and has no logarithm.
      DialogEdit(Dialog, 2).setText(QStringLiteral("0.5"));  // above the lowest response
      Control<QPushButton>(Dialog, "modifyButton").click();
    });
    BoxAnswerer boxes;
    QTest::mouseClick(&f.Button("fitButton"), Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier);
    // The fit stops after the asymptotes: no second dialog opens, one message appears and the
    // sheet stays in view.
    QCOMPARE(dialogs.Count(), 1);
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("回归计算时出现运算错误, 可能您的数据不适合此回归模型. "));
    QCOMPARE(f.W().ViewState, 0);
  }

  void continueKeepsTheComputedEstimates() {
    ShownForm f;
    f.ChooseModel(7);
    // A Hill curve with exponent 1, so the expected parameters are 2, 5 and 1.
    f.TypeStandards(OnCurve({1, 2, 5, 10, 20, 50}, [](double x) { return 2 * x / (5 + x); }));
    QStringList first;
    OnModal<ParamDialog> dialogs([&first](ParamDialog& Dialog) {
      if (first.isEmpty()) first << DialogLabel(Dialog, 1) << DialogEdit(Dialog, 1).text();
      // A value far from 2 is typed but the dialog is left with continue, not modify. Had it been
      // taken, it would have replaced the estimate of about 2; the fit must still arrive at the
      // true parameters.
      DialogEdit(Dialog, 1).setText(QStringLiteral("1E6"));
      Control<QPushButton>(Dialog, "continueButton").click();
    });
    QTest::mouseClick(&f.Button("fitButton"), Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier);
    QCOMPARE(dialogs.Count(), 2);
    QCOMPARE(first[0], QStringLiteral("&Ymax 的值   "));
    QCOMPARE(f.W().ViewState, 1);
    const TVector& p = f.W().FitParams;
    QVERIFY(Close(p[0], 2, 1E-5) && Close(p[1], 5, 1E-5) && Close(p[2], 1, 1E-5));
  }

  void ordinaryFitShowsNoDialog() {
    ShownForm f;
    f.ChooseModel(5);
    f.TypeStandards(OnCurve({1, 2, 5, 10, 20, 50, 100}, FourParameter));
    // No dialog is expected. If one did open, rejecting it would let the click return, and the
    // count below would report it.
    OnModal<ParamDialog> dialogs([](ParamDialog& Dialog) { Dialog.reject(); });
    // Alt alone must act like a plain click; the dialogs in the tests above came with Shift and
    // Alt together.
    QTest::mouseClick(&f.Button("fitButton"), Qt::LeftButton, Qt::AltModifier);
    QCOMPARE(dialogs.Count(), 0);
    QCOMPARE(f.W().ViewState, 1);
  }
};

// Supplies main() with a QApplication, which the widgets need. The moc output has to be included
// after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(ViewsTest)
#include "tst_views.moc"
