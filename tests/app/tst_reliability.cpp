// Faults the soak test found on the real form, one case each.
#include <QtTest>

#include "formdriver.h"

using namespace quorvel;
using namespace quorvel::testing;

class ReliabilityTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { PrepareTestApplication(); }
  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  // An auto-default button gives up being the default when it loses the focus, and calculateButton hands the
  // focus to calculatorInput after every calculation: clicked once, it was no longer the calculator's default.
  void calculateButtonStaysTheDefaultAfterAClick() {
    ShownForm f;
    f.TypeStandards({{"0", "0.1"}, {"1", "0.3"}, {"2", "0.5"}});
    f.Button("fitButton").click();
    QTest::mouseClick(&f.Button("xFromYButton"), Qt::LeftButton);
    QLineEdit& input = Control<QLineEdit>(f.Form, "calculatorInput");
    QTest::keyClicks(&input, "0.2");
    QTest::mouseClick(&f.Button("calculateButton"), Qt::LeftButton);
    QCOMPARE(f.W().CalcRows.size(), 1u);
    QVERIFY(f.Button("calculateButton").isDefault());
    // In the other direction too, and Enter on the focused button still calculates.
    QTest::mouseClick(&f.Button("yFromXButton"), Qt::LeftButton);
    QTest::keyClicks(&input, "1");
    f.Button("calculateButton").setFocus();
    QTest::keyClick(&f.Button("calculateButton"), Qt::Key_Return);
    QVERIFY(f.Button("calculateButton").isDefault());
    QCOMPARE(f.W().CalcRows.size(), 1u);
    QCOMPARE(f.W().CalcRows.back().Result, std::string("0.3"));
  }
};

QTEST_MAIN(ReliabilityTest)
#include "tst_reliability.moc"
