// The plate view "板图": reached by Ctrl+M and the open button's menu, closed by Esc with the focus back in the
// main window; the open plate drawn on its grid, the well under the pointer (or clicked, or reached with the
// arrow keys) described; the picture follows the sheet and the fit, and marks the wells the fit flags.
// Expected flags: the DNase standards fitted by scipy's curve_fit with the four-parameter logistic
// (A 0.0312, B 1.073, C 4.028, D 2.484) accept every level (lowest 77.9 %, edge limit 25 %), so the range is
// 0.0488 to 12.5; S4 (2.05, 2.07) reads 17.3 and lies above it, S1 to S3 lie inside with CVs below 3 %.
// With A3, A4 read as 0.190 and 0.186 instead, scipy's fit (A 0.0547) leaves the lowest level (mean 0.0475,
// below A) without a back-calculated dose and gives the second a recovery of 153.0 % (CV 1.5 %).
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QtTest>

#include "app/plateview.h"
#include "canvas/platemap.h"
#include "formdriver.h"
#include "support/sourcefile.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString SamplePlate = QString::fromStdString(SourceFile("tests/app/reader-export-plate.csv"));

PlateView& OpenView(FileForm& f) {
  // The window active again once the boxes of an open have closed, as a user finds it.
  f.Form.activateWindow();
  if (!QTest::qWaitForWindowActive(&f.Form)) qFatal("the main window did not become active");
  QTest::keyClick(&f.Form, Qt::Key_M, Qt::ControlModifier);
  auto* view = f.Form.findChild<PlateView*>();
  if (!view) qFatal("no plate view");
  return *view;
}

QString WellText(const PlateView& View) { return Control<QLabel>(View, "wellText").text(); }
QString Note(const PlateView& View) { return Control<QLabel>(View, "plateNote").text(); }
QLabel& Map(const PlateView& View) { return Control<QLabel>(View, "plateMap"); }

QPoint CentreOf(const PlateView& View, const char* Well) {
  int row = 0, column = 0;
  if (!ParseWellName(Well, row, column)) qFatal("no well %s", Well);
  return PlateMapGeometryOf(View.ShownShape()).Centre(row, column);
}

void PointAt(const PlateView& View, const char* Well) {
  const QPoint at = CentreOf(View, Well);
  QMouseEvent move(QEvent::MouseMove, at, Map(View).mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&Map(View), &move);
}

// The wells flagged, with their reasons.
QStringList Flagged(const PlateView& View) {
  QStringList out;
  const std::vector<WellFlag>& flags = View.ShownFlags();
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i].Flagged) out << FromUtf8(View.ShownPlate().Wells[i].Well) + ": " + FromUtf8(flags[i].Reason);
  return out;
}

QRgb PixelAt(const PlateView& View, QPoint At) { return View.Picture().pixel(At) & 0xFFFFFF; }

}  // namespace

class PlateViewTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { PrepareTestApplication(); }
  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  void opensByKeyOrMenuAndEscGivesTheFocusBack() {
    FileForm f;
    f.OpenWith(SamplePlate);
    QVERIFY(f.Form.isAncestorOf(QApplication::focusWidget()));
    PlateView& view = OpenView(f);
    QVERIFY(view.isVisible());
    QVERIFY(!view.isModal());
    QCOMPARE(view.windowTitle(), QStringLiteral("板图"));
    QTRY_VERIFY(view.isActiveWindow());
    QVERIFY(QApplication::focusWidget() == &Map(view));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!view.isVisible());
    QTRY_VERIFY(f.Form.isActiveWindow());
    QVERIFY(f.Form.isAncestorOf(QApplication::focusWidget()));

    // The open button's menu holds it after the recent files; the same window comes back.
    QMenu& menu = *Control<QToolButton>(f.Form, "openButton").menu();
    emit menu.aboutToShow();
    QAction* action = menu.actions().last();
    QCOMPARE(action->text(), QStringLiteral("板图(&W)...\tCtrl+M"));
    action->trigger();
    QVERIFY(view.isVisible());
    QCOMPARE(f.Form.findChildren<PlateView*>().size(), 1);
    view.close();
    QTRY_VERIFY(f.Form.isActiveWindow());
  }

  void showsTheOpenExportAndDescribesItsWells() {
    QTemporaryDir dir;
    const QString exported = Write(dir, "reader-export.csv", ReadAll(QString::fromStdString(SourceFile("samples/reader-export.csv"))));
    const QString layout = Write(dir, "reader-layout.csv", ReadAll(QString::fromStdString(SourceFile("samples/reader-layout.csv"))));
    FileForm f;
    {
      LayoutAnswerer layouts{{layout}};
      BoxAnswerer boxes;
      f.OpenWith(exported);
      QCOMPARE(LastUsedRow(f.W().Grid), 16);
    }
    PlateView& view = OpenView(f);
    QCOMPARE(view.ShownShape(), (PlateShape{8, 12}));
    QCOMPARE(view.ShownPlate().Wells.size(), std::size_t{26});
    QCOMPARE(view.Picture().size(), PlateMapGeometryOf({8, 12}).Size);
    QCOMPARE(Map(view).pixmap().size(), view.Picture().size());
    // The scale runs from the lowest response, blank C1 (0.081 - 0.041), to the highest, D8 (2.111 - 0.041).
    QCOMPARE(PixelAt(view, CentreOf(view, "C1")), PlateMapColour(0) & 0xFFFFFF);
    QCOMPARE(PixelAt(view, CentreOf(view, "D8")), PlateMapColour(1) & 0xFFFFFF);
    QCOMPARE(PixelAt(view, CentreOf(view, "E1")), 0xFFFFFFu);  // read, but not in the layout
    QCOMPARE(Note(view), QStringLiteral("拟合以后, 板图在不合格的标准品和结果有标记的样品上加标记."));

    QVERIFY(WellText(view).startsWith(QStringLiteral("指向或单击一个孔")));
    PointAt(view, "B7");
    QCOMPARE(WellText(view), QStringLiteral("B7    类型 标准    样品名 —    剂量 12.5    反应值 1.932"));
    QTest::mouseClick(&Map(view), Qt::LeftButton, {}, CentreOf(view, "D5"));
    QCOMPARE(WellText(view), QStringLiteral("D5    类型 样品    样品名 S3    剂量 —    反应值 1.600\n稀释倍数 2"));
    QTest::keyClick(&Map(view), Qt::Key_Right);
    QCOMPARE(WellText(view), QStringLiteral("D6    类型 样品    样品名 S3    剂量 —    反应值 1.620\n稀释倍数 2"));
    QTest::keyClick(&Map(view), Qt::Key_Up);
    QCOMPARE(WellText(view), QStringLiteral("C6    空: 板上这个孔位没有孔."));
    // Leaving the picture shows the chosen well again.
    PointAt(view, "C1");
    QCOMPARE(WellText(view), QStringLiteral("C1    类型 空白    样品名 —    剂量 —    反应值 0.040"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&Map(view), &leave);
    QVERIFY(WellText(view).startsWith(QStringLiteral("C6")));
    view.close();
  }

  void followsTheFitAndTheSheet() {
    FileForm f;
    f.OpenWith(SamplePlate);
    PlateView& view = OpenView(f);
    QCOMPARE(view.ShownShape(), (PlateShape{8, 12}));  // a plate file's wells up to D8: a 96-well plate
    QVERIFY(Flagged(view).isEmpty());
    f.Button("fitButton").click();
    QCOMPARE(f.W().ViewState, 1);
    QCOMPARE(Flagged(view), (QStringList{QStringLiteral("D7: 高于定量上限"), QStringLiteral("D8: 高于定量上限")}));
    QCOMPARE(Note(view), QStringLiteral("按当前的拟合, 2 个孔带标记 (右上角的橙红色三角)."));
    // The corner mark in the top right of D7's cell.
    const PlateMapGeometry g = PlateMapGeometryOf({8, 12});
    QCOMPARE(PixelAt(view, QPoint(g.Left + 7 * g.Pitch - 5, g.Top + 3 * g.Pitch + 5)), 0xD55E00u);
    PointAt(view, "D7");
    QCOMPARE(WellText(view), QStringLiteral("D7    类型 样品    样品名 S4    剂量 —    反应值 2.050\n标记: 高于定量上限"));

    // Back to the sheet: no fit in force, no flags; an excluded row is crossed out at once.
    f.Button("fitButton").click();
    QCOMPARE(f.W().ViewState, 0);
    QVERIFY(Flagged(view).isEmpty());
    QVERIFY(!view.ShownPlate().Wells[0].Excluded);
    f.ClickRowNumber(1);
    QCOMPARE(view.ShownPlate().Wells[0].Well, std::string("A1"));
    QVERIFY(view.ShownPlate().Wells[0].Excluded);
    QCOMPARE(PixelAt(view, CentreOf(view, "A1")), 0x000000u);
    PointAt(view, "A1");
    QCOMPARE(WellText(view), QStringLiteral("A1    类型 标准    样品名 —    剂量 0.04882812    反应值 0.045\n已排除"));
    view.close();
  }

  void standardsOutsideTheirLevelsLimitsAreFlagged() {
    QByteArray text = ReadAll(SamplePlate);
    text.replace(",A3,std,,0.1953125,0.137,", ",A3,std,,0.1953125,0.190,");
    text.replace(",A4,std,,0.1953125,0.123,", ",A4,std,,0.1953125,0.186,");
    QTemporaryDir dir;
    FileForm f;
    f.OpenWith(Write(dir, "off.csv", text));
    PlateView& view = OpenView(f);
    f.Button("fitButton").click();
    const QStringList flagged = Flagged(view);
    QCOMPARE(flagged.size(), 6);
    QVERIFY2(flagged[0].startsWith(QStringLiteral("A1: 回算浓度无定义")), qPrintable(flagged[0]));
    QVERIFY2(flagged[1].startsWith(QStringLiteral("A2: 回算浓度无定义")), qPrintable(flagged[1]));
    QCOMPARE(flagged[2], QStringLiteral("A3: 回收率超出范围, 回收率 153.0%, CV 1.5%"));
    QCOMPARE(flagged[3], QStringLiteral("A4: 回收率超出范围, 回收率 153.0%, CV 1.5%"));
    QCOMPARE(flagged.mid(4), (QStringList{QStringLiteral("D7: 高于定量上限"), QStringLiteral("D8: 高于定量上限")}));
    view.close();
  }

  // With the statistics shown the view marks what the run's review flags, as quorvel-fit's plate picture does
  // on samples/qc-run.csv (tests/tool/review_test.cpp, from review_expected.py's independent review): A8 a curve
  // outlier (studentized residual 6.07 > 3.62), C4 a QC at 69.99 % of its nominal, D8 Grubbs' outlier of S3
  // (G 1.497 > 1.481), D9 and D10 (S4 at 407.8) above the standards' range up to 200, the anchors at 800 not
  // judged. Without them, the fit's own flags: a QC is none of theirs.
  void withTheStatisticsTheRunsReviewMarksTheWells() {
    FileForm f;
    f.OpenWith(QString::fromStdString(SourceFile("samples/qc-run.csv")));
    PlateView& view = OpenView(f);
    Control<QCheckBox>(f.Form, "statsCheck").setChecked(true);
    QCOMPARE(Note(view), QStringLiteral("拟合以后, 板图按运行判定在不合格的标准品和质控、离群值和结果有标记的样品上加标记."));
    f.Button("fitButton").click();
    QCOMPARE(f.W().ViewState, 1);
    QCOMPARE(Flagged(view), (QStringList{QStringLiteral("A8: 离群值"),
                                         QStringLiteral("C4: 质控不合格: 回收率超出范围, 回收率 69.99%"),
                                         QStringLiteral("D8: 重复孔离群值"), QStringLiteral("D9: 高于定量上限"),
                                         QStringLiteral("D10: 高于定量上限")}));
    QCOMPARE(Note(view), QStringLiteral("按当前的拟合和运行判定, 5 个孔带标记 (右上角的橙红色三角)."));
    Control<QCheckBox>(f.Form, "statsCheck").setChecked(false);
    QVERIFY(!Flagged(view).join(' ').contains(QStringLiteral("C4:")));
    QVERIFY(Note(view).startsWith(QStringLiteral("按当前的拟合, ")));
    view.close();
  }

  void typedWorkHasNoPlacesOnThePlate() {
    FileForm f;
    f.TypeStandards({{"1", "0.1"}, {"2", "0.2"}});
    PlateView& view = OpenView(f);
    QCOMPARE(view.ShownPlate().Wells.size(), std::size_t{2});
    QCOMPARE(Note(view), QStringLiteral("数据表中键入的孔没有孔位, 不能画在板上. 打开板文件或读板仪导出文件, 板图就显示每个孔."));
    // A cell that is no number keeps the last picture.
    f.TypeCell(2, 2, "x");
    QCOMPARE(view.ShownPlate().Wells.size(), std::size_t{2});
    QCOMPARE(Note(view), QStringLiteral("数据表中有不是数字的格子, 板图没有更新."));
    view.close();
  }
};

QTEST_MAIN(PlateViewTest)
#include "tst_plateview.moc"
