// The run's quality in the window, on the real form: the sample plate with anchors, QCs and unknowns opened,
// fitted with "显示统计(&S)" checked; the report's verdict, QC and outlier lines, the model comparison, the
// flagged sheet row and the calculator's flags; nothing of it unchecked. What the numbers are is checked on the
// same plate in plate/plateacceptance_test; here, that the window shows them where they belong.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "assay/quality.h"
#include "models/modeltable.h"
#include "formdriver.h"
#include "plate/plateacceptance.h"
#include "support/dnase.h"
#include "support/sourcefile.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// A form with the fake file dialogs, the sample plate opened.
struct SampleForm : ShownForm {
  FakeDialogs Dialogs;
  SampleForm() {
    Form.findChild<PlateFiles*>()->SetDialogs(Dialogs);
    Dialogs.OpenAnswers << QString::fromStdString(SourceFile("samples/qc-run.csv"));
    Control<QToolButton>(Form, "openButton").click();
  }
  QCheckBox& Stats() const { return Control<QCheckBox>(Form, "statsCheck"); }
  QString Report() const {
    Button("reportButton").click();
    return Control<QPlainTextEdit>(Form, "reportText").toPlainText();
  }
  // The row header as the sheet shows it, and whether it is tinted.
  QString RowHeader(int Row) const { return Grid().model()->headerData(Row - 1, Qt::Vertical).toString(); }
  bool RowTinted(int Row) const {
    return Grid().model()->headerData(Row - 1, Qt::Vertical, Qt::BackgroundRole).isValid() &&
           Grid().model()->index(Row - 1, 1).data(Qt::BackgroundRole).isValid();
  }
  QStringList CalculatorFlags() const {
    QStringList flags;
    const QTreeWidget& list = Control<QTreeWidget>(Form, "calculatorList");
    for (int i = 0; i < list.topLevelItemCount(); ++i) flags << list.topLevelItem(i)->text(3);
    return flags;
  }
};

QStringList Lines(const QString& Text) { return Text.split(QLatin1Char('\n')); }

bool HasLineStarting(const QString& Text, const QString& Start) {
  for (const QString& line : Lines(Text))
    if (line.startsWith(Start)) return true;
  return false;
}

}  // namespace

class QualityTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { PrepareTestApplication(); }
  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  void anchorsAreSheetRowsQcsStayInTheFile() {
    SampleForm f;
    QCOMPARE(LastUsedRow(f.W().Grid), 20);  // 16 standards and 4 anchors, in file order
    QCOMPARE(f.Cell(1, 1), QStringLiteral("0.390625"));
    QCOMPARE(f.Cell(1, 20), QStringLiteral("800"));
    QCOMPARE(f.W().XFromYEntries.size(), std::size_t{10});
  }

  void theReportGivesTheVerdictTheQcsTheComparisonAndTheFlaggedWells() {
    SampleForm f;
    f.Stats().click();
    QVERIFY(f.FitStandards({}));
    const QString report = f.Report();
    QVERIFY(report.startsWith(QStringLiteral("四参数Logistic曲线拟合")));
    // The statistics know the anchors: back-calculated, not judged, and the range is the standards'.
    QVERIFY(report.contains(QStringLiteral("不判定 (锚点, 参与拟合)")));
    QVERIFY(HasLineStarting(report, QStringLiteral("定量下限 LLOQ")));
    QVERIFY(report.contains(QStringLiteral("* 最低和最高的判定水平 (非零, 不是锚点)")));

    QVERIFY(report.contains(QStringLiteral("\n运行判定\n")));
    QVERIFY(report.contains(QStringLiteral("\n结论: 接受\n")));
    QVERIFY(report.contains(QStringLiteral("\n8 个判定水平中 8 个合格: 通过\n")));
    QVERIFY(report.contains(QStringLiteral("\n6 个质控孔中 5 个合格; LQC 2/2, MQC 1/2, HQC 2/2: 通过\n")));
    // One line per QC well, the failing one with its reason.
    QVERIFY(HasLineStarting(report, QStringLiteral("LQC         C1")));
    bool failing = false;
    for (const QString& line : Lines(report))
      if (line.startsWith(QStringLiteral("MQC         C4"))) failing = line.endsWith(QStringLiteral("不合格 (回收率超出范围)"));
    QVERIFY(failing);

    // The fitted 4PL against the 5PL, fitted as the window fits.
    QVERIFY(report.contains(QStringLiteral("\n模型比较\n")));
    QVERIFY(HasLineStarting(report, QStringLiteral("4pl         20   4")));
    QVERIFY(HasLineStarting(report, QStringLiteral("5pl         20   5")));
    QVERIFY(HasLineStarting(report, QStringLiteral("F 检验 (4pl 对 5pl, 额外平方和): F = ")));

    // The flagged wells with their tests.
    QVERIFY(report.contains(QStringLiteral("\n离群值\n")));
    QVERIFY(HasLineStarting(report, QStringLiteral("A8                  学生化残差")));
    QVERIFY(HasLineStarting(report, QStringLiteral("D8      S3          Grubbs")));
    QVERIFY(report.endsWith(QString(66, QLatin1Char('=')) + QLatin1Char('\n')));

    // The copy is the report with CR LF.
    f.Button("copyButton").click();
    QCOMPARE(QApplication::clipboard()->text(), QString(report).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
  }

  void theFlaggedStandardIsMarkedInTheSheetUntilItIsEdited() {
    SampleForm f;
    f.Stats().click();
    QVERIFY(f.FitStandards({}));
    f.Button("fitButton").click();  // back to the sheet
    QCOMPARE(f.W().ViewState, 0);
    QCOMPARE(f.RowHeader(8), QStringLiteral("8 !"));
    QVERIFY(f.RowTinted(8));
    QCOMPARE(f.Grid().model()->headerData(7, Qt::Vertical, Qt::ToolTipRole).toString(), QStringLiteral("离群值"));
    QCOMPARE(f.RowHeader(7), QStringLiteral("7"));
    QVERIFY(!f.RowTinted(7));
    // Left out with a click on its number: both marks, apart.
    f.ClickRowNumber(8);
    QCOMPARE(f.RowHeader(8), QStringLiteral("8 ! ×"));
    QVERIFY(IsExcluded(f.W().Grid, 8));
    // Refitted without it: nothing flagged any more.
    QVERIFY(f.FitStandards({}));
    f.Button("fitButton").click();
    QCOMPARE(f.RowHeader(8), QStringLiteral("8   ×"));
    f.ClickRowNumber(8);
    QVERIFY(f.FitStandards({}));
    f.Button("fitButton").click();
    QCOMPARE(f.RowHeader(8), QStringLiteral("8 !"));
    // An edited row is not the row that was flagged.
    f.TypeCell(2, 8, QStringLiteral("0.81"));
    QCOMPARE(f.RowHeader(8), QStringLiteral("8"));
    QVERIFY(!f.RowTinted(8));
  }

  void theCalculatorFlagsTheOddReplicate() {
    SampleForm f;
    f.Stats().click();
    QVERIFY(f.FitStandards({}));
    f.Button("xFromYButton").click();
    const QStringList flags = f.CalculatorFlags();
    QCOMPARE(flags.size(), 10);
    QCOMPARE(flags[7], QStringLiteral("重复孔离群值"));  // D8, the odd one of S3's four wells
    for (int i : {0, 1, 4, 5, 6}) QCOMPARE(flags[i], QString());
    QVERIFY(flags[8].contains(QStringLiteral("高于定量上限")));  // S4 above 200
    f.Button("copyButton").click();
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("\t重复孔离群值\t1\r\n")));
  }

  void uncheckedNothingOfItShows() {
    SampleForm f;
    QVERIFY(f.FitStandards({}));
    const QString report = f.Report();
    QVERIFY(!report.contains(QStringLiteral("统计分析")));
    QVERIFY(!report.contains(QStringLiteral("运行判定")));
    f.Button("fitButton").click();
    f.Button("fitButton").click();
    QCOMPARE(f.RowHeader(8), QStringLiteral("8"));
    // Checked on the sheet after the fit: the mark comes; unchecked, it goes.
    f.Stats().click();
    QCOMPARE(f.RowHeader(8), QStringLiteral("8 !"));
    f.Stats().click();
    QCOMPARE(f.RowHeader(8), QStringLiteral("8"));
  }

  void typedStandardsHaveNoVerdictAndA4plIsCompared() {
    ShownForm f;
    Control<QCheckBox>(f.Form, "statsCheck").click();
    f.ChooseModel(ModelByKey("4pl")->Item);
    QVERIFY(f.FitStandards(DnaseStandardRows<QString>()));
    f.Button("reportButton").click();
    const QString report = Control<QPlainTextEdit>(f.Form, "reportText").toPlainText();
    QVERIFY(report.contains(QStringLiteral("\n结论: 不作判定 (没有质控孔; 接受一个运行需要质控)\n")));
    QVERIFY(report.contains(QStringLiteral("\n质控\n没有质控孔\n")));
    QVERIFY(report.contains(QStringLiteral("\n模型比较\n")));
    QVERIFY(report.contains(QStringLiteral("\n被标记的孔\n")));
  }
};

QTEST_MAIN(QualityTest)
#include "tst_quality.moc"
