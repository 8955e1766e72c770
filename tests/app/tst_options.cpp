// The two display options of the left panel on the real form: "显示统计(&S)" (the report's statistics section,
// the calculator's interval and flags) and "X轴取对数(&O)" (the picture's log axis), and their keeping
// between runs.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include "assay/calcstats.h"
#include "assay/plot.h"
#include "assay/stats.h"
#include "assay/statstext.h"
#include "canvas/imagecanvas.h"
#include "formdriver.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The straight line through these standards: a = 0.003, b = 0.201, s^2 = 1.7E-4 on 3 degrees of freedom,
// every level recovered within 3 % (range 1..5). Prediction intervals from numpy and scipy.
const std::vector<std::pair<QString, QString>> LineStandards{
    {"1", "0.21"}, {"2", "0.39"}, {"3", "0.62"}, {"4", "0.80"}, {"5", "1.01"}};

QCheckBox& Check(const ShownForm& F, const char* Name) { return Control<QCheckBox>(F.Form, Name); }
QTreeWidget& List(const ShownForm& F) { return Control<QTreeWidget>(F.Form, "calculatorList"); }

QStringList Header(const QTreeWidget& List) {
  QStringList captions;
  for (int c = 0; c < List.columnCount(); ++c) captions << List.headerItem()->text(c);
  return captions;
}

QStringList Row(const QTreeWidget& List, int I) {
  QStringList texts;
  for (int c = 0; c < List.columnCount(); ++c) texts << List.topLevelItem(I)->text(c);
  return texts;
}

// The picture DrawCurve gives for the form's fit, drawn apart from the form.
QImage Expected(const ShownForm& F, bool LogX) {
  ImageCanvas canvas(429, 405, QApplication::font());
  PlotOptions options;
  options.LogX = LogX;
  DrawCurve(F.W(), PanelInputs{}, canvas, options);
  return canvas.Image();
}

}  // namespace

class OptionsTest : public QObject {
  Q_OBJECT

  static void FitLine(ShownForm& F) { QVERIFY(F.FitStandards(LineStandards)); }

 private slots:
  void initTestCase() { PrepareTestApplication(); }
  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  void checkBoxesSitInTheLeftPanelUncheckedAtFirstStart() {
    ShownForm f;
    for (const char* name : {"statsCheck", "logAxisCheck"}) {
      QCheckBox& box = Check(f, name);
      QVERIFY(!box.isChecked());
      QVERIFY(box.isVisible());
      QCOMPARE(box.parentWidget(), &Control<QWidget>(f.Form, "commandPanel"));
      // Nothing else of the panel lies under it.
      for (QWidget* other : box.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != &box) QVERIFY2(!other->geometry().intersects(box.geometry()), qPrintable(other->objectName()));
    }
    QCOMPARE(Check(f, "statsCheck").text(), QStringLiteral("显示统计(&S)"));
    QCOMPARE(Check(f, "logAxisCheck").text(), QStringLiteral("X轴取对数(&O)"));
    QTest::keyClick(&f.Form, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(Check(f, "statsCheck").isChecked());
    QTest::keyClick(&f.Form, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(Check(f, "logAxisCheck").isChecked());
  }

  void tabReachesEachCheckBoxBesideItsNeighbours() {
    ShownForm f;
    const auto after = [&f](const char* Name) {
      QWidget* w = Control<QWidget>(f.Form, Name).nextInFocusChain();
      while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
      return w->objectName();
    };
    QCOMPARE(after("constTermCheck"), QStringLiteral("logAxisCheck"));
    QCOMPARE(after("logAxisCheck"), QStringLiteral("backgroundCheck"));
    QCOMPARE(after("yFromXButton"), QStringLiteral("statsCheck"));
    QCOMPARE(after("statsCheck"), QStringLiteral("copyButton"));
  }

  void checkBoxStatesAreKeptBetweenRuns() {
    ShownForm f;
    Check(f, "statsCheck").click();
    {
      MainWindow next(f.Help);
      QVERIFY(Control<QCheckBox>(next, "statsCheck").isChecked());
      QVERIFY(!Control<QCheckBox>(next, "logAxisCheck").isChecked());
    }
    Check(f, "statsCheck").click();
    Check(f, "logAxisCheck").click();
    MainWindow next(f.Help);
    QVERIFY(!Control<QCheckBox>(next, "statsCheck").isChecked());
    QVERIFY(Control<QCheckBox>(next, "logAxisCheck").isChecked());
  }

  void reportGainsTheStatisticsSectionOnlyWhenChecked() {
    ShownForm f;
    FitLine(f);
    f.Button("reportButton").click();
    const QString plain = Control<QPlainTextEdit>(f.Form, "reportText").toPlainText();
    QVERIFY(plain.startsWith(QStringLiteral("直线回归")));
    f.Button("fitButton").click();  // back to the curve
    Check(f, "statsCheck").click();
    f.Button("reportButton").click();
    const StatOptions options;
    const QString section = FromUtf8(BuildStatsSection(ComputeCurveStats(f.W(), 0, options), options));
    QVERIFY(!section.isEmpty());
    const QString shown = Control<QPlainTextEdit>(f.Form, "reportText").toPlainText();
    // The statistics section as before, then the run's quality: five levels are fewer than the six a run
    // needs, which rejects it even without QCs; a straight line has no model to be compared with.
    const QString before = plain + QString(section).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QVERIFY(shown.startsWith(before));
    const QString quality = shown.mid(before.size());
    QVERIFY(quality.startsWith(QStringLiteral("运行判定\n")));
    QVERIFY(quality.contains(QStringLiteral("\n结论: 拒绝\n  原因: 合格的标准品水平少于 6 个 (5 个中 5 个)\n")));
    QVERIFY(quality.contains(QStringLiteral("\n质控\n没有质控孔\n")));
    QVERIFY(!quality.contains(QStringLiteral("模型比较")));
    QVERIFY(quality.contains(QStringLiteral("\n离群值\n")));
    f.Button("copyButton").click();
    QCOMPARE(QApplication::clipboard()->text(), QString(shown).replace('\n', QStringLiteral("\r\n")));
  }

  void calculatorShowsAndCopiesTheIntervalAndTheFlagsWhenChecked() {
    ShownForm f;
    FitLine(f);
    f.Button("xFromYButton").click();
    QLineEdit& input = Control<QLineEdit>(f.Form, "calculatorInput");
    input.setText(QStringLiteral("0.5 1.5 abc"));
    f.Button("calculateButton").click();
    QCOMPARE(Header(List(f)), (QStringList{"Y值", "X值", "稀释倍数"}));
    f.Button("copyButton").click();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Y值\tX值\t稀释倍数\r\n0.5\t2.472637\t1\r\n1.5\t7.447761\t1\r\nabc\t------\t1\r\n"));

    Check(f, "statsCheck").click();  // the shown list follows at once
    QCOMPARE(Header(List(f)), (QStringList{"Y值", "X值", "95%预测区间", "标记", "稀释倍数"}));
    QCOMPARE(Row(List(f), 0), (QStringList{"0.5", "2.472637", "2.254152 ~ 2.712299", "", "1"}));
    QCOMPARE(Row(List(f), 1), (QStringList{"1.5", "7.447761", "7.088676 ~ 7.825037", "高于定量上限", "1"}));
    QCOMPARE(Row(List(f), 2), (QStringList{"abc", "------", "------", "无结果", "1"}));
    f.Button("copyButton").click();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Y值\tX值\t95%预测区间\t标记\t稀释倍数\r\n0.5\t2.472637\t2.254152 ~ 2.712299\t\t1\r\n"
                            "1.5\t7.447761\t7.088676 ~ 7.825037\t高于定量上限\t1\r\n"
                            "abc\t------\t------\t无结果\t1\r\n"));

    // The Y-from-X direction keeps its two columns.
    f.Button("yFromXButton").click();
    input.setText(QStringLiteral("2"));
    f.Button("calculateButton").click();
    QCOMPARE(Header(List(f)), (QStringList{"X值", "Y值"}));
    f.Button("copyButton").click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("X值\tY值\r\n2\t0.405\r\n"));

    // Back in X from Y, unchecked: the columns as before.
    f.Button("xFromYButton").click();
    QCOMPARE(List(f).columnCount(), 5);
    Check(f, "statsCheck").click();
    QCOMPARE(Header(List(f)), (QStringList{"Y值", "X值", "稀释倍数"}));
    QCOMPARE(Row(List(f), 0), (QStringList{"0.5", "2.472637", "1"}));
  }

  void splineSaysInWordsThatItsIntervalIsUndefined() {
    ShownForm f;
    Check(f, "statsCheck").click();
    f.ChooseModel(9);
    FitLine(f);
    f.Button("xFromYButton").click();
    Control<QLineEdit>(f.Form, "calculatorInput").setText(QStringLiteral("0.5"));
    f.Button("calculateButton").click();
    QCOMPARE(Row(List(f), 0).value(2), FromUtf8(ReasonTextChinese(StatReason::Spline)));
  }

  void pictureUsesTheLogAxisWhenChecked() {
    ShownForm f;
    FitLine(f);
    const QImage linear = f.Form.Picture();
    QCOMPARE(linear, Expected(f, false));
    Check(f, "logAxisCheck").click();  // redrawn at once
    QCOMPARE(f.Form.Picture(), Expected(f, true));
    QVERIFY(f.Form.Picture() != linear);
    QCOMPARE(Control<QLabel>(f.Form, "picture").pixmap().toImage().convertToFormat(QImage::Format_RGB32),
             f.Form.Picture());
    f.Button("xFromYButton").click();  // a calculator view: the picture follows all the same
    Check(f, "logAxisCheck").click();
    QCOMPARE(f.Form.Picture(), linear);

    // Checked before the fit: the fit draws the log axis; on the sheet a toggle draws nothing.
    f.Button("fitButton").click();
    f.Button("fitButton").click();
    QCOMPARE(f.W().ViewState, 0);
    Check(f, "logAxisCheck").click();
    QCOMPARE(f.Form.Picture(), linear);
    f.Button("fitButton").click();
    QCOMPARE(f.Form.Picture(), Expected(f, true));
  }
};

QTEST_MAIN(OptionsTest)
#include "tst_options.moc"
