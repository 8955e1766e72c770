// The initial-parameter dialog: its layout, what it shows, and what it gives back.
#include <array>
#include <string>

#include <QtTest>

#include "app/paramdialog.h"
#include "formdriver.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

using Labels = std::array<std::string, 5>;
using Values = std::array<double, 5>;

// J counts from 1 to 5, matching the object names paramEdit1 to paramEdit5, while the Values and
// Labels arrays count from 0; row J belongs to values[J - 1].
QLineEdit& EditOf(QWidget& Dialog, int J) { return Control<QLineEdit>(Dialog, QStringLiteral("paramEdit%1").arg(J).toLatin1()); }
QLabel& LabelOf(QWidget& Dialog, int J) { return Control<QLabel>(Dialog, QStringLiteral("paramLabel%1").arg(J).toLatin1()); }
// Button 1 "修改(&M)", button 2 "继续(&C)".
QPushButton& ButtonOf(QWidget& Dialog, int J) {
  return Control<QPushButton>(Dialog, J == 1 ? "modifyButton" : "continueButton");
}

}  // namespace

class ParamDialogTest : public QObject {
  Q_OBJECT
  QWidget Owner;
  // Declared after Owner because it takes Owner's address: members are built in declaration order
  // and destroyed in reverse, so the parent widget outlives the reviewer.
  DialogReviewer Reviewer{&Owner};

 private slots:
  void initTestCase() {
    PrepareTestApplication();
    Owner.show();
  }
  // Runs after each test function and data row, so a dialog left open fails the test that left it
  // and not a later one.
  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  void dialogHasItsCaptionSizeAndButtons() {
    ParamDialog form(&Owner);
    QCOMPARE(form.windowTitle(), QStringLiteral("回归参数初值修改"));
    QCOMPARE(form.size(), QSize(385, 172));
    QCOMPARE(Control<QGroupBox>(form, "paramGroup").title(), QStringLiteral("参数"));
    QCOMPARE(ButtonOf(form, 1).text(), QStringLiteral("修改(&M)"));
    QVERIFY(ButtonOf(form, 1).isDefault());
    QCOMPARE(ButtonOf(form, 2).text(), QStringLiteral("继续(&C)"));
    QCOMPARE(ButtonOf(form, 1).geometry(), QRect(256, 136, 57, 25));
    QCOMPARE(ButtonOf(form, 2).geometry(), QRect(320, 136, 57, 25));
    // The columns are 120 pixels apart, an edit of 105 plus a gap of 15: 8, 128, 248. The second
    // row holds just two edits, and each label starts 16 pixels above its edit.
    const std::array<QPoint, 5> edits{QPoint(8, 32), QPoint(128, 32), QPoint(248, 32), QPoint(8, 80), QPoint(128, 80)};
    for (int j = 1; j <= 5; ++j) {
      QCOMPARE(EditOf(form, j).geometry().topLeft(), edits[j - 1]);
      QCOMPARE(EditOf(form, j).width(), 105);
      QCOMPARE(LabelOf(form, j).geometry().topLeft(), edits[j - 1] - QPoint(0, 16));
    }
  }

  void oneValueShowsOneEnabledRowAndLeavesTheOthersAsDesigned() {
    Values values{2.5, 0, 0, 0, 0};
    // The callback has to be in place before ShowParamDialog is called, since that call returns
    // after the dialog has closed. Everything about the open dialog is therefore checked inside
    // the lambda, and the results after the call.
    OnModal<ParamDialog> check([](ParamDialog& Dialog) {
      QCOMPARE(LabelOf(Dialog, 1).text(), QStringLiteral("&Ymax 的值   "));
      QCOMPARE(EditOf(Dialog, 1).text(), QStringLiteral("2.5"));
      QVERIFY(EditOf(Dialog, 1).isEnabled());
      QVERIFY(EditOf(Dialog, 1).hasFocus());
      QCOMPARE(EditOf(Dialog, 1).selectedText(), QStringLiteral("2.5"));
      for (int j = 2; j <= 5; ++j) {
        QCOMPARE(EditOf(Dialog, j).text(), QStringLiteral("---"));
        QVERIFY(!EditOf(Dialog, j).isEnabled());
        QCOMPARE(LabelOf(Dialog, j).text(), QStringLiteral("参数&%1   ").arg(j));
        QVERIFY(!LabelOf(Dialog, j).isEnabled());
      }
      // The old text is selected, so typing 3 replaces 2.5 and does not extend it. Return then
      // presses the default button, 修改, which writes 3.0 into values[0].
      QTest::keyClicks(&EditOf(Dialog, 1), "3");
      QTest::keyClick(&EditOf(Dialog, 1), Qt::Key_Return);
    });
    // Labels{...} leaves the other four strings empty. They must not reach the form: with a count
    // of 1, rows 2 to 5 keep their designed captions.
    Reviewer.ShowParamDialog(1, Labels{"&Ymax 的值   "}, values);
    QCOMPARE(check.Count(), 1);
    QCOMPARE(values[0], 3.0);
  }

  void numbersShowInTheFifteenDigitForm() {
    // 1234567.89 must keep all its digits and 1E-20 must neither become 0 nor gain a padded
    // exponent. The third value is past the count of 2, so its row shows dashes and not 0.
    Values values{1234567.89, 1E-20, 0, 0, 0};
    OnModal<ParamDialog> check([](ParamDialog& Dialog) {
      QCOMPARE(EditOf(Dialog, 1).text(), QStringLiteral("1234567.89"));
      QCOMPARE(EditOf(Dialog, 2).text(), QStringLiteral("1E-20"));
      QCOMPARE(EditOf(Dialog, 3).text(), QStringLiteral("---"));
      ButtonOf(Dialog, 2).click();
    });
    Reviewer.ShowParamDialog(2, Labels{"&A 的值   ", "&D 的值   "}, values);
    QCOMPARE(check.Count(), 1);
  }

  void textThatIsNotANumberIsRefusedAndTheDialogStaysOpen() {
    Values values{1, 2, 0, 0, 0};
    // Declared before the callback that refers to it, so it is still there whenever the callback
    // runs.
    BoxAnswerer boxes;
    OnModal<ParamDialog> check([&boxes](ParamDialog& Dialog) {
      EditOf(Dialog, 1).setText(QStringLiteral("5"));
      EditOf(Dialog, 2).setText(QStringLiteral("abc"));
      QTest::mouseClick(&ButtonOf(Dialog, 1), Qt::LeftButton);
      // The message box has been shown and answered by the time mouseClick returns, so it can be
      // counted here. The valid 5 in the first row does not close the dialog while the second row
      // is refused.
      QCOMPARE(boxes.Seen.size(), 1);
      QVERIFY(Dialog.isVisible());
      QCOMPARE(EditOf(Dialog, 2).text(), QStringLiteral("abc"));
      // Blanks around a number are accepted.
      EditOf(Dialog, 2).setText(QStringLiteral("  -4.5E1 "));
      QTest::mouseClick(&ButtonOf(Dialog, 1), Qt::LeftButton);
    });
    Reviewer.ShowParamDialog(2, Labels{"&A 的值   ", "&D 的值   "}, values);
    QCOMPARE(check.Count(), 1);
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("错误"));
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("你所输入的不是数字格式, 请重新检查输入"));
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::Critical);
    QCOMPARE(boxes.Seen[0].Buttons, QStringList{QStringLiteral("确定")});
    // Both values come from the second press: 5 was still in its edit, and "  -4.5E1 " reads as
    // -45.
    QCOMPARE(values[0], 5.0);
    QCOMPARE(values[1], -45.0);
  }

  void continueEscapeAndTheCloseBoxKeepTheEstimates_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("继续(&C)") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
  }
  void continueEscapeAndTheCloseBoxKeepTheEstimates() {
    QFETCH(int, way);
    Values values{0.03, 1.57, 7, 8, 9};
    BoxAnswerer boxes;
    OnModal<ParamDialog> change([way](ParamDialog& Dialog) {
      // Text that 修改 would refuse, beside a number it would take: no message box may appear and 99
      // may not be stored, which shows that these three ways out do not read the edits.
      EditOf(Dialog, 1).setText(QStringLiteral("abc"));
      EditOf(Dialog, 2).setText(QStringLiteral("99"));
      if (way == 0) QTest::mouseClick(&ButtonOf(Dialog, 2), Qt::LeftButton);
      if (way == 1) QTest::keyClick(&EditOf(Dialog, 2), Qt::Key_Escape);
      if (way == 2) Dialog.close();
    });
    Reviewer.ShowParamDialog(2, Labels{"&A 的值   ", "&B 的值   "}, values);
    QCOMPARE(change.Count(), 1);
    QVERIFY(boxes.Seen.isEmpty());
    // Compares all five, so the entries past the count of 2 (7, 8, 9) must be untouched as well.
    QCOMPARE(values, (Values{0.03, 1.57, 7, 8, 9}));
  }

  void mnemonicOfTheContinueButtonRejects() {
    Values values{4, 0, 0, 0, 0};
    OnModal<ParamDialog> change([](ParamDialog& Dialog) {
      EditOf(Dialog, 1).setText(QStringLiteral("6"));
      // The key goes to the edit that has just been changed, so the shortcut has to reach the
      // button from there; the typed 6 is dropped and 4 stays.
      QTest::keyClick(&EditOf(Dialog, 1), Qt::Key_C, Qt::AltModifier);
    });
    Reviewer.ShowParamDialog(1, Labels{"&K 的值   "}, values);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(values[0], 4.0);
  }

  void fiveValuesAreAllShownAndTakenOver() {
    Values values{1, 2, 3, 4, 5};
    OnModal<ParamDialog> change([](ParamDialog& Dialog) {
      for (int j = 1; j <= 5; ++j) {
        QVERIFY(EditOf(Dialog, j).isEnabled());
        QCOMPARE(EditOf(Dialog, j).text(), QString::number(j));
        // Each row gets a different number, so values taken over in the wrong order would show:
        // row j must end as 10 * j in values[j - 1].
        EditOf(Dialog, j).setText(QString::number(10 * j));
      }
      // The caption appears exactly as the caller passed it, here without the trailing blanks the
      // other labels carry.
      QCOMPARE(LabelOf(Dialog, 5).text(), QStringLiteral("&n 的值"));
      ButtonOf(Dialog, 1).click();
    });
    Reviewer.ShowParamDialog(5, Labels{"&A 的值   ", "&B 的值   ", "a 的值   ", "b 的值   ", "&n 的值"}, values);
    QCOMPARE(values, (Values{10, 20, 30, 40, 50}));
  }
};

// QTEST_MAIN creates the QApplication the widgets need. The moc output is included below it
// because the Q_OBJECT class is defined in this .cpp and has no header for moc to process.
QTEST_MAIN(ParamDialogTest)
#include "tst_paramdialog.moc"
