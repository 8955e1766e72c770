// The main window: its layout, the left panel's commands, the fit button's press settings, help, the
// credits box and the close question.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>

#include "app/helpwindow.h"
#include "formdriver.h"

using namespace quorvel;
using namespace quorvel::testing;

// Drives the real main window through simulated clicks and keys and checks its geometry, captions,
// focus, settings, view changes and message boxes. QtTest runs the private slots as tests, and a
// slot ending in _data fills the table whose rows its namesake then fetches one by one. Each test
// builds its own ShownForm, so no sheet contents, settings or view pass from one row to the next.
// Where a message box may open, a BoxAnswerer is created before the action and its Seen list is
// compared afterwards. ViewState is the thread through the view tests: 0 is the sheet, 1 the
// curve, 2 and 3 the two calculators, 4 the report.
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // QtTest calls this once, before the first test, so the application is set up before a form
  // exists.
  void initTestCase() { PrepareTestApplication(); }
  // Runs after every test and every data row. A modal box left open would block input to the next
  // form, so it is reported against the test that left it.
  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  void windowHasItsCaptionAndFixedClientSize() {
    ShownForm f;
    QCOMPARE(f.Form.windowTitle(), QStringLiteral("Quorvel Calc 回归/拟合计算程序 - v 0.1"));
    QCOMPARE(f.Form.size(), QSize(627, 457));
    // Equal minimum and maximum sizes are what keep the user from resizing the window; the size
    // check above would pass without them.
    QCOMPARE(f.Form.minimumSize(), f.Form.maximumSize());
    QVERIFY(!(f.Form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(f.Form.windowFlags() & Qt::WindowMinimizeButtonHint));
  }

  // Rectangles are x, y, width, height, counted from the parent widget's corner and not from the
  // window's.
  void controlsSitWhereTheLayoutPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("commandPanel") << "commandPanel" << QRect(2, 8, 188, 441);
    // Under the view panel, the strip down to the command panel's edge holds the potency button.
    QTest::newRow("viewPanel") << "viewPanel" << QRect(190, 8, 433, 409);
    // Its edges line up with both panels: 424 + 25 = 449 is the command panel's bottom (8 + 441),
    // and 502 + 121 = 623 is the view panel's right edge (190 + 433).
    QTest::newRow("potencyButton") << "potencyButton" << QRect(502, 424, 121, 25);
    QTest::newRow("modelList") << "modelList" << QRect(8, 24, 169, 21);
    QTest::newRow("generalFormCheck") << "generalFormCheck" << QRect(8, 56, 169, 17);
    QTest::newRow("constTermCheck") << "constTermCheck" << QRect(8, 80, 129, 17);
    QTest::newRow("backgroundCheck") << "backgroundCheck" << QRect(8, 120, 97, 17);
    QTest::newRow("backgroundEdit") << "backgroundEdit" << QRect(104, 120, 73, 21);
    QTest::newRow("xTransformList") << "xTransformList" << QRect(8, 168, 81, 21);
    QTest::newRow("yTransformList") << "yTransformList" << QRect(96, 168, 81, 21);
    // The title boxes end flush with the lists above them: 24 + 65 = 89 = 8 + 81 here, and 112 +
    // 65 = 177 = 96 + 81 for Y.
    QTest::newRow("xTitleEdit") << "xTitleEdit" << QRect(24, 197, 65, 21);
    QTest::newRow("yTitleEdit") << "yTitleEdit" << QRect(112, 197, 65, 21);
    QTest::newRow("fitButton") << "fitButton" << QRect(8, 232, 169, 25);
    QTest::newRow("reportButton") << "reportButton" << QRect(8, 264, 169, 25);
    QTest::newRow("xFromYButton") << "xFromYButton" << QRect(8, 296, 81, 25);
    QTest::newRow("yFromXButton") << "yFromXButton" << QRect(96, 296, 81, 25);
    // The statistics box keeps the calculator buttons' 7-pixel gap; the rows below it move down to make room.
    QTest::newRow("statsCheck") << "statsCheck" << QRect(8, 328, 169, 17);
    // 328 + 17 + 7 = 352, and the next row follows the same way: 352 + 25 + 7 = 384.
    QTest::newRow("copyButton") << "copyButton" << QRect(8, 352, 81, 25);
    QTest::newRow("pasteButton") << "pasteButton" << QRect(96, 352, 81, 25);
    QTest::newRow("quitButton") << "quitButton" << QRect(8, 384, 97, 25);
    QTest::newRow("helpButton") << "helpButton" << QRect(112, 384, 65, 25);
    // viewPanel's client area starts inside its 2-pixel border. The sheet is as wide as its row numbers, its
    // two columns (60 + 100 + 100), its frame (2) and the scroll bar (14), so no strip is left between them.
    QTest::newRow("sheet") << "sheet" << QRect(10, 10, 276, 393);
    // The picture and the report text have the same rectangle, the whole area inside the border:
    // 433 - 2 * 2 = 429 by 409 - 2 * 2 = 405.
    QTest::newRow("picture") << "picture" << QRect(2, 2, 429, 405);
    QTest::newRow("reportText") << "reportText" << QRect(2, 2, 429, 405);
    QTest::newRow("calculatorInput") << "calculatorInput" << QRect(42, 10, 121, 21);
    QTest::newRow("calculateButton") << "calculateButton" << QRect(170, 10, 75, 25);
    QTest::newRow("dilutionLabel") << "dilutionLabel" << QRect(250, 14, 24, 16);
    QTest::newRow("dilutionEdit") << "dilutionEdit" << QRect(276, 10, 42, 21);
    QTest::newRow("clearButton") << "clearButton" << QRect(322, 10, 75, 25);
    // Ends at 42 + 361 = 403, the same bottom line as the sheet (10 + 393), so the lower edge
    // stays put when the view changes.
    QTest::newRow("calculatorList") << "calculatorList" << QRect(10, 42, 417, 361);
  }
  void controlsSitWhereTheLayoutPutsThem() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    ShownForm f;
    QCOMPARE(Control<QWidget>(f.Form, name.toLatin1()).geometry(), geometry);
    // Only this row has a border to check. The positions of the sheet, picture and calculator rest
    // on this inner rectangle, so a change of frame width shows up here first.
    if (name == "viewPanel") QCOMPARE(Control<QFrame>(f.Form, "viewPanel").contentsRect(), QRect(2, 2, 429, 405));
  }

  void captionsAndListsReadAsDesigned() {
    ShownForm f;
    // QAbstractButton is the common base of push buttons and check boxes, so one helper reads the
    // captions of both.
    const auto text = [&f](const char* Name) { return Control<QAbstractButton>(f.Form, Name).text(); };
    // The trailing spaces belong to the caption. QCOMPARE is exact, so trimming them in the form
    // fails the test.
    QCOMPARE(Control<QLabel>(f.Form, "modelLabel").text(), QStringLiteral("回归/拟合模型(&M)     "));
    QCOMPARE(text("generalFormCheck"), QStringLiteral("使用Logistic的一般形式(&G)"));
    QCOMPARE(text("constTermCheck"), QStringLiteral("含有常数项(&T)"));
    QCOMPARE(text("backgroundCheck"), QStringLiteral("扣除本底(&B)"));
    QCOMPARE(Control<QLineEdit>(f.Form, "backgroundEdit").text(), QStringLiteral("请输入本底"));
    QCOMPARE(Control<QLabel>(f.Form, "xTransformLabel").text(), QStringLiteral("&X数据列     "));
    QCOMPARE(Control<QLabel>(f.Form, "yTransformLabel").text(), QStringLiteral("&Y数据列     "));
    QCOMPARE(Control<QLabel>(f.Form, "xTitleLabel").text(), QStringLiteral("名 "));
    QCOMPARE(Control<QLineEdit>(f.Form, "xTitleEdit").text(), QStringLiteral("X 值"));
    QCOMPARE(Control<QLineEdit>(f.Form, "yTitleEdit").text(), QStringLiteral("Y 值"));
    QCOMPARE(text("fitButton"), QStringLiteral("回归/拟合(&R)"));
    QCOMPARE(text("reportButton"), QStringLiteral("回归方程(&F)"));
    QCOMPARE(text("xFromYButton"), QStringLiteral("由Y计算X(&U)"));
    QCOMPARE(text("yFromXButton"), QStringLiteral("由X计算Y(&I)"));
    QCOMPARE(text("copyButton"), QStringLiteral("复制(&C)"));
    QCOMPARE(text("pasteButton"), QStringLiteral("粘贴(&P)"));
    QCOMPARE(text("quitButton"), QStringLiteral("退出(&Q)"));
    QCOMPARE(text("helpButton"), QStringLiteral("帮助(&H)..."));
    QCOMPARE(text("calculateButton"), QStringLiteral("计算(&L)"));
    QCOMPARE(text("clearButton"), QStringLiteral("清除(&Z)"));
    QVERIFY(!Control<QCheckBox>(f.Form, "generalFormCheck").isChecked());
    // Checked from the start although the box is hidden until a model that uses it is chosen, so
    // such a model begins with the constant term on.
    QVERIFY(Control<QCheckBox>(f.Form, "constTermCheck").isChecked());
    QVERIFY(!Control<QCheckBox>(f.Form, "backgroundCheck").isChecked());

    // The order matters as much as the words: the model test below picks entries by index, 0 for
    // the straight line up to 9 for the spline.
    const QStringList models{"直线回归", "二次曲线回归", "三次曲线回归", "Logit-log直线回归", "Logistic曲线拟合1",
                             "Logistic曲线拟合2 (四参数)", "Logistic曲线拟合3 (五参数)", "Hill 曲线拟合", "指数曲线拟合",
                             "三次样条插值"};
    const QStringList transforms{"不转换", "对数(2为底)", "对数(10为底)", "平方", "平方根", "指数", "倒数"};
    const auto items = [](const QComboBox& Box) {
      QStringList all;
      for (int i = 0; i < Box.count(); ++i) all << Box.itemText(i);
      return all;
    };
    QCOMPARE(items(Control<QComboBox>(f.Form, "modelList")), models);
    QCOMPARE(items(Control<QComboBox>(f.Form, "xTransformList")), transforms);
    QCOMPARE(items(Control<QComboBox>(f.Form, "yTransformList")), transforms);
    for (const char* box : {"modelList", "xTransformList", "yTransformList"}) QCOMPARE(Control<QComboBox>(f.Form, box).currentIndex(), 0);
    // Ten rows for ten models, so the opened list shows them all without scrolling.
    QCOMPARE(Control<QComboBox>(f.Form, "modelList").maxVisibleItems(), 10);
  }

  void labelsMoveTheFocusToTheirLists() {
    ShownForm f;
    // A label can't take the focus itself; Qt passes its mnemonic on to the buddy. Without one,
    // Alt+M, Alt+X and Alt+Y would do nothing.
    QCOMPARE(Control<QLabel>(f.Form, "modelLabel").buddy(), &Control<QComboBox>(f.Form, "modelList"));
    QCOMPARE(Control<QLabel>(f.Form, "xTransformLabel").buddy(), &Control<QComboBox>(f.Form, "xTransformList"));
    QCOMPARE(Control<QLabel>(f.Form, "yTransformLabel").buddy(), &Control<QComboBox>(f.Form, "yTransformList"));
    QTest::keyClick(&f.Form, Qt::Key_Y, Qt::AltModifier);
    // Retried while events are processed, because the focus may arrive only after the key call has
    // returned.
    QTRY_VERIFY(Control<QComboBox>(f.Form, "yTransformList").hasFocus());
  }

  void tabOrderOfTheLeftPanel() {
    ShownForm f;
    const QStringList order{"modelList", "generalFormCheck", "constTermCheck", "backgroundCheck", "backgroundEdit", "xTransformList",
                            "yTransformList", "xTitleEdit",     "yTitleEdit",     "fitButton",   "reportButton", "xFromYButton",
                            "yFromXButton",   "copyButton",   "pasteButton",  "quitButton",   "helpButton"};
    QStringList chain;
    QWidget* w = &Control<QWidget>(f.Form, "modelList");
    // The focus chain is a ring, so the walk ends where it began; the body has to run once before
    // the test, or it would stop at once.
    do {
      // The ring also holds panels, labels and the controls of other views. Names outside the
      // expected list are skipped, so only the relative order of the left panel counts.
      if (order.contains(w->objectName()) && !chain.contains(w->objectName())) chain << w->objectName();
      w = w->nextInFocusChain();
    } while (w != &Control<QWidget>(f.Form, "modelList"));
    QCOMPARE(chain, order);
  }

  void sheetHasTheFocusAtStart() {
    ShownForm f;
    QVERIFY(f.Grid().isVisible());
    QVERIFY(f.Grid().Editor());
    // The focus belongs to the open cell editor and not to the grid, so the first key typed after
    // the start goes straight into the first cell.
    QVERIFY(f.Grid().Editor()->hasFocus());
    QCOMPARE(f.Grid().currentIndex().row(), 0);
    QCOMPARE(f.Grid().currentIndex().column(), 0);
  }

  void modelListSetsTheModelAndShowsItsOptions_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("generalForm");
    QTest::addColumn<bool>("constTerm");
    QTest::newRow("直线回归") << 0 << 0 << false << false;
    QTest::newRow("二次曲线回归") << 1 << 2 << false << false;
    // The quadratic and the cubic share model number 2, so CurrentModel alone does not tell them
    // apart.
    QTest::newRow("三次曲线回归") << 2 << 2 << false << false;
    QTest::newRow("Logit-log直线回归") << 3 << 101 << false << false;
    // The only entry that shows both options. The exponential curve shows just the constant term,
    // and the others show neither.
    QTest::newRow("Logistic曲线拟合1") << 4 << 11 << true << true;
    QTest::newRow("四参数") << 5 << 13 << false << false;
    QTest::newRow("五参数") << 6 << 14 << false << false;
    QTest::newRow("Hill") << 7 << 10 << false << false;
    QTest::newRow("指数曲线拟合") << 8 << 5 << false << true;
    QTest::newRow("三次样条插值") << 9 << 100 << false << false;
  }
  void modelListSetsTheModelAndShowsItsOptions() {
    QFETCH(int, item);
    QFETCH(int, model);
    QFETCH(bool, generalForm);
    QFETCH(bool, constTerm);
    ShownForm f;
    QVERIFY(!Control<QCheckBox>(f.Form, "generalFormCheck").isVisible());
    QVERIFY(!Control<QCheckBox>(f.Form, "constTermCheck").isVisible());
    // Entry 4 makes both boxes visible first. Without this step a row expecting false would pass
    // even if the choice never hid anything, and choosing entry 0 would be no change at all.
    f.ChooseModel(4);
    f.ChooseModel(item);
    QCOMPARE(f.W().CurrentModel, model);
    QCOMPARE(Control<QCheckBox>(f.Form, "generalFormCheck").isVisible(), generalForm);
    QCOMPARE(Control<QCheckBox>(f.Form, "constTermCheck").isVisible(), constTerm);
  }

  void pressOnTheFitButtonSetsTheFitSettings_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("lower");
    QTest::addColumn<bool>("review");
    using M = Qt::KeyboardModifiers;
    // M() wraps even a single key, because a value streamed into a row must have exactly the type
    // its column was declared with.
    QTest::newRow("no key") << Qt::LeftButton << M() << 0.05 << 0.05 << false;
    QTest::newRow("Ctrl") << Qt::LeftButton << M(Qt::ControlModifier) << 1.0 << 0.05 << false;
    QTest::newRow("Alt") << Qt::LeftButton << M(Qt::AltModifier) << 0.05 << 1.0 << false;
    QTest::newRow("Shift") << Qt::LeftButton << M(Qt::ShiftModifier) << 0.05 << 0.05 << false;
    QTest::newRow("Ctrl+Alt") << Qt::LeftButton << M(Qt::ControlModifier | Qt::AltModifier) << 1.0 << 1.0 << false;
    // Shift turns Alt's meaning around: the lower margin stays at 0.05 and the review of the
    // initial parameters is switched on instead. Ctrl acts on the upper margin independently of
    // both.
    QTest::newRow("Shift+Alt") << Qt::LeftButton << M(Qt::ShiftModifier | Qt::AltModifier) << 0.05 << 0.05 << true;
    QTest::newRow("Ctrl+Shift+Alt") << Qt::LeftButton << M(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)
                                    << 1.0 << 0.05 << true;
    // The other mouse buttons set the same values as the left one but start no fit, which lets a
    // user prepare the settings for a later fit.
    QTest::newRow("right button, Ctrl") << Qt::RightButton << M(Qt::ControlModifier) << 1.0 << 0.05 << false;
    QTest::newRow("right button, Shift+Alt") << Qt::RightButton << M(Qt::ShiftModifier | Qt::AltModifier) << 0.05
                                             << 0.05 << true;
    QTest::newRow("middle button, Alt") << Qt::MiddleButton << M(Qt::AltModifier) << 0.05 << 1.0 << false;
  }
  void pressOnTheFitButtonSetsTheFitSettings() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(double, upper);
    QFETCH(double, lower);
    QFETCH(bool, review);
    ShownForm f;
    // A sheet too short to fit: a left click reads it, says so, and stays in the sheet.
    f.TypeStandards({{"1", "0.5"}});
    // Has to exist before the click: the message is modal and would otherwise hold up the test
    // until someone answered it.
    BoxAnswerer boxes;
    QTest::mouseClick(&f.Button("fitButton"), button, keys);
    QCOMPARE(f.W().Settings.UpperAsymptoteMargin, upper);
    QCOMPARE(f.W().Settings.LowerAsymptoteMargin, lower);
    QCOMPARE(f.W().Settings.ReviewInitialParams, review);
    QCOMPARE(f.W().ViewState, 0);
    // Only the left button goes on to read the sheet, so only it brings up the message about too
    // little data.
    QCOMPARE(boxes.Seen.size(), button == Qt::LeftButton ? 1 : 0);
  }

  // Qt reports the second press of a quick pair as a double-click event, not as a press, so a
  // handler for presses alone would miss it. The later keys also replace the earlier ones: after
  // Ctrl and then Alt, the upper margin is back at 0.05 and the lower is 1.0.
  void secondPressOfADoubleClickCountsAsAPress() {
    ShownForm f;
    QTest::mousePress(&f.Button("fitButton"), Qt::RightButton, Qt::ControlModifier);
    QTest::mouseRelease(&f.Button("fitButton"), Qt::RightButton, Qt::ControlModifier);
    QTest::mouseDClick(&f.Button("fitButton"), Qt::RightButton, Qt::AltModifier);
    QCOMPARE(f.W().Settings.UpperAsymptoteMargin, 0.05);
    QCOMPARE(f.W().Settings.LowerAsymptoteMargin, 1.0);
  }

  void fitFromTheKeyboardKeepsTheSettingsOfTheLastPress() {
    ShownForm f;
    f.TypeStandards({{"0", "0.1"}, {"1", "0.3"}, {"2", "0.5"}});
    // The right button stores Ctrl's upper margin of 1.0 without leaving the sheet, so the
    // following fit has a setting that differs from the default.
    QTest::mouseClick(&f.Button("fitButton"), Qt::RightButton, Qt::ControlModifier);
    QCOMPARE(f.W().ViewState, 0);
    // Sent to the cell editor, where a user's focus would be. The Alt of the shortcut must not
    // count as an Alt press on the button, which would reset the upper margin to 0.05.
    QTest::keyClick(f.Grid().Editor(), Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(f.W().ViewState, 1);
    QCOMPARE(f.W().Settings.UpperAsymptoteMargin, 1.0);
    // The catalogue holds its own copy of the settings; after the fit it must agree with the
    // window's.
    QCOMPARE(f.W().Catalogue.Settings.UpperAsymptoteMargin, 1.0);
    // Presses while the curve is shown change nothing.
    QTest::mousePress(&f.Button("fitButton"), Qt::RightButton, Qt::AltModifier);
    QTest::mouseRelease(&f.Button("fitButton"), Qt::RightButton, Qt::AltModifier);
    // Had the Alt press counted, the values would now be the other way round: 0.05 above and 1.0
    // below.
    QCOMPARE(f.W().Settings.UpperAsymptoteMargin, 1.0);
    QCOMPARE(f.W().Settings.LowerAsymptoteMargin, 0.05);
  }

  void everyMnemonicOfTheWindowIsItsOwn() {
    ShownForm f;
    QMap<QChar, QString> owner;
    // Takes the character after the first ampersand, so "复制(&C)" claims C. Texts without a
    // mnemonic are passed over, and a clash is reported with both captions.
    const auto take = [&owner](const QString& Text) {
      const qsizetype at = Text.indexOf('&');
      if (at < 0 || at + 1 >= Text.size()) return;
      // Mnemonics ignore case, so the letters are compared in upper case.
      const QChar key = Text.at(at + 1).toUpper();
      QVERIFY2(!owner.contains(key), qPrintable(owner.value(key) + " / " + Text));
      owner.insert(key, Text);
    };
    // findChildren also returns hidden controls, so the buttons of views not on screen take part
    // in the comparison.
    for (const QAbstractButton* b : f.Form.findChildren<QAbstractButton*>()) take(b->text());
    for (const QLabel* l : f.Form.findChildren<QLabel*>()) take(l->text());
    // Guards against an empty pass: if no captions were found, there would be no clashes either.
    QVERIFY(owner.contains('F') && owner.contains('U') && owner.contains('I'));
  }

  void mnemonicsFitConvertAndReport() {
    ShownForm f;
    f.TypeStandards({{"0", "0.1"}, {"1", "0.3"}, {"2", "0.5"}});
    QTest::keyClick(f.Grid().Editor(), Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(f.W().ViewState, 1);
    QTest::keyClick(&f.Form, Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(f.W().ViewState, 2);
    // Entering the calculator puts the focus in its input box, so a value can be typed without the
    // mouse.
    QVERIFY(Control<QLineEdit>(f.Form, "calculatorInput").hasFocus());
    QTest::keyClick(&f.Form, Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(f.W().ViewState, 3);
    QTest::keyClick(&f.Form, Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(f.W().ViewState, 4);
    // Alt+R goes back to the curve, then to the sheet.
    QTest::keyClick(&f.Form, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(f.W().ViewState, 1);
    QTest::keyClick(&f.Form, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(f.W().ViewState, 0);
  }

  // What is typed right after a message box or the help window reaches the control that had the focus.
  void typingAfterAMessageOrTheHelpWindowReachesTheWindow() {
    GuideBesideProgram guide("<html><body><p>Guide</p></body></html>");
    ShownForm f;
    // Filling row 127 is what makes the insertion below fail and bring up its message.
    f.TypeCell(2, 127, "end");
    QLineEdit* editor = f.EditCell(2, 2);
    {
      BoxAnswerer boxes;
      QTest::keyClick(editor, Qt::Key_N, Qt::ControlModifier);  // refused: row 127 would be pushed out
      QCOMPARE(boxes.Seen.size(), 1);
    }
    QTRY_COMPARE(QApplication::activeWindow(), &f.Form);
    // The window becomes active again through later events, so the focus is waited for; keys sent
    // earlier could miss the editor.
    QTRY_COMPARE(QApplication::focusWidget(), f.Grid().Editor());
    // The keys go to whatever has the focus and not to the known editor, since where typing lands
    // is the point of the test.
    QTest::keyClicks(QApplication::focusWidget(), "5");
    QCOMPARE(f.Cell(2, 2), QStringLiteral("5"));

    f.Button("helpButton").click();
    auto* help = f.Form.findChild<HelpWindow*>();
    QVERIFY(help && help->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(help));
    help->close();
    QTRY_COMPARE(QApplication::activeWindow(), &f.Form);
    QTRY_COMPARE(QApplication::focusWidget(), f.Grid().Editor());
    QTest::keyClicks(QApplication::focusWidget(), "7");
    // "57" and not "7": the editor kept its text and cursor while the help window was open, so the
    // new digit is appended.
    QCOMPARE(f.Cell(2, 2), QStringLiteral("57"));
  }

  void helpShowsTheGuideInItsOwnWindowAndFollowsItsLinks() {
    // The 300 filler paragraphs push the "end" anchor far below the visible page, so following the
    // link must move the scroll bar off 0.
    GuideBesideProgram guide(
        "<html><body><h1>Guide</h1><p><a href=\"#end\">to the end</a> <a href=\"second.htm\">second</a> "
        "<a href=\"mailto:lab@localhost\">mail</a></p>" +
        QByteArray("<p>line</p>").repeated(300) + "<h2 id=\"end\">The end</h2><p>last line</p></body></html>");
    guide.Write("second.htm", "<html><body><p>Second page</p></body></html>");
    ShownForm f;
    BoxAnswerer boxes;
    f.Button("helpButton").click();
    auto* window = f.Form.findChild<HelpWindow*>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->windowTitle(), QStringLiteral("帮助"));
    QVERIFY(window->width() >= 600 && window->height() >= 400);
    QTextBrowser& browser = window->Browser();
    QCOMPARE(browser.source(), QUrl::fromLocalFile(guide.Path));
    QVERIFY(browser.toPlainText().startsWith(QStringLiteral("Guide")));
    QCOMPARE(browser.verticalScrollBar()->value(), 0);

    // The first link, reached with Tab and followed with Enter as a reader would.
    QVERIFY(QTest::qWaitForWindowActive(window));
    browser.setFocus();
    // Tab moves the browser to its first link and Return follows it, so the link works without the
    // mouse.
    QTest::keyClick(&browser, Qt::Key_Tab);
    QTest::keyClick(&browser, Qt::Key_Return);
    QTRY_COMPARE(browser.source().fragment(), QStringLiteral("end"));
    QVERIFY(browser.verticalScrollBar()->value() > 0);

    // A link out of the guide goes to the desktop and leaves the page as it is.
    emit browser.anchorClicked(QUrl(QStringLiteral("mailto:lab@localhost")));
    QCOMPARE(f.Help.Opened, QStringList{QStringLiteral("mailto:lab@localhost")});
    QCOMPARE(browser.source().fragment(), QStringLiteral("end"));
    // A relative link is resolved against the guide's folder, which is why second.htm was written
    // beside it.
    emit browser.anchorClicked(QUrl(QStringLiteral("second.htm")));
    QCOMPARE(browser.source().fileName(), QStringLiteral("second.htm"));
    QCOMPARE(browser.toPlainText(), QStringLiteral("Second page"));

    // Asked again, the same window shows the guide from its top.
    f.Button("helpButton").click();
    // The second request must reuse the window; a new one for each click would leave several
    // children of the form.
    QCOMPARE(f.Form.findChildren<HelpWindow*>().size(), 1);
    QCOMPARE(browser.source(), QUrl::fromLocalFile(guide.Path));
    QCOMPARE(browser.verticalScrollBar()->value(), 0);
    QVERIFY(boxes.Seen.isEmpty());
    // Still just the mail link: neither the guide nor its second page was handed to the desktop.
    QCOMPARE(f.Help.Opened.size(), 1);
  }

  void helpShowsTheShippedGuideWithItsSections() {
    // QUORVEL_GUIDE is a string macro supplied by the build. Reading the real guide ties its
    // wording to the captions checked below.
    QFile shipped(QStringLiteral(QUORVEL_GUIDE));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    GuideBesideProgram guide(shipped.readAll());
    ShownForm f;
    BoxAnswerer boxes;
    f.Button("helpButton").click();
    auto* window = f.Form.findChild<HelpWindow*>();
    QVERIFY(window && window->isVisible());
    QTextBrowser& browser = window->Browser();
    QVERIFY(browser.toPlainText().contains(QStringLiteral("使用说明")));
    // The table of contents leads to the section on the statistics and the log axis.
    emit browser.anchorClicked(QUrl(QStringLiteral("#options")));
    QCOMPARE(browser.source().fragment(), QStringLiteral("options"));
    QVERIFY(browser.verticalScrollBar()->value() > 0);
    // Captions are given as the controls carry them, and the ampersand is removed because the
    // guide prints them without it: "显示统计(&S)" is looked up as "显示统计(S)".
    for (const char* words : {"显示统计(&S)", "X轴取对数(&O)", "95%预测区间", "定量下限"})
      QVERIFY2(browser.toPlainText().contains(QString::fromUtf8(words).remove('&')), words);
    QVERIFY(boxes.Seen.isEmpty());
    QVERIFY(f.Help.Opened.isEmpty());
  }

  void helpWithoutTheGuideIsSaidInThreeLines() {
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Help/EIA_Readme.htm");
    // With a guide in place the help window would open and no message would come, so the test is
    // skipped and not failed.
    if (QFileInfo(path).isFile()) QSKIP("a guide lies beside the test program");
    ShownForm f;
    BoxAnswerer boxes;
    f.Button("helpButton").click();
    // The missing file is noticed before a window is created, so no empty help window stays behind
    // the message.
    QVERIFY(!f.Form.findChild<HelpWindow*>());
    QVERIFY(f.Help.Opened.isEmpty());
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("错误"));
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::Critical);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("打开帮助文件时出现错误. \n"
                                                "请检查帮助文件是否存在, HTM文件是否有关联的应用程序, 等等.\n"
                                                "帮助文件应该在该程序文件所在文件夹下的\\Help子文件夹中, "
                                                "名字为EIA_Readme.htm    "));
  }

  void closingAnEmptySheetAsksNothing() {
    ShownForm f;
    // A cell holding only blanks counts as empty, so closing loses nothing worth a question.
    f.TypeCell(1, 3, QStringLiteral("   "));
    BoxAnswerer boxes;
    QVERIFY(f.Form.close());
    QVERIFY(boxes.Seen.isEmpty());
  }

  void closingWithDataAsksAndClosesOnlyOnYes() {
    ShownForm f;
    f.TypeCell(1, 4, QStringLiteral("7"));
    {
      // The inner list names the buttons to press, one for each expected box. The block ends this
      // answerer's life before the second one takes over.
      BoxAnswerer boxes{{QStringLiteral("否(&N)")}};
      f.Button("quitButton").click();
      QCOMPARE(boxes.Seen.size(), 1);
      QCOMPARE(boxes.Seen[0].Title, QStringLiteral("退出"));
      // The typed cell was never saved: the question offers to save first.
      QCOMPARE(boxes.Seen[0].Text, QStringLiteral("数据表中的内容尚未保存.\n您确定您真的要退出Quorvel计算程序吗?"));
      QCOMPARE(boxes.Seen[0].Icon, QMessageBox::Question);
      QCOMPARE(boxes.Seen[0].Buttons,
               (QStringList{QStringLiteral("先保存(&S)"), QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}));
      // Enter alone chooses to save, so a hasty key press does not throw the data away.
      QCOMPARE(boxes.Seen[0].DefaultButton, QStringLiteral("先保存(&S)"));
      QVERIFY(f.Form.isVisible());
    }
    BoxAnswerer boxes{{QStringLiteral("是(&Y)")}};
    QVERIFY(f.Form.close());
    QCOMPARE(boxes.Seen.size(), 1);
    QVERIFY(!f.Form.isVisible());
  }

  void closeQuestionDependsOnTheSheetInEveryView() {
    ShownForm f;
    f.TypeStandards({{"0", "0.1"}, {"1", "0.3"}});
    f.Button("fitButton").click();
    f.Button("reportButton").click();
    // The sheet is hidden behind the report at this point; its contents still decide whether the
    // question is asked. No waiting is needed, as click() runs the handlers before it returns.
    QCOMPARE(f.W().ViewState, 4);
    BoxAnswerer boxes{{QStringLiteral("否(&N)")}};
    QVERIFY(!f.Form.close());
    QCOMPARE(boxes.Seen.size(), 1);
  }

  void creditsNeedCtrlAltShiftOnThePanelsFreeSurface_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("shown");
    using M = Qt::KeyboardModifiers;
    const M all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // (182, 110): the margin right of the controls, free in every view.
    QTest::newRow("free surface") << Qt::LeftButton << all << QPoint(182, 110) << true;
    QTest::newRow("right button") << Qt::RightButton << all << QPoint(182, 110) << true;
    QTest::newRow("Ctrl+Alt only") << Qt::LeftButton << M(Qt::ControlModifier | Qt::AltModifier) << QPoint(182, 110)
                                   << false;
    // The same keys over a child widget must show nothing: only clicks on the panel itself count.
    QTest::newRow("on a label") << Qt::LeftButton << all << QPoint(12, 12) << false;
  }
  void creditsNeedCtrlAltShiftOnThePanelsFreeSurface() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(QPoint, at);
    QFETCH(bool, shown);
    ShownForm f;
    BoxAnswerer boxes;
    QWidget& panel = Control<QWidget>(f.Form, "commandPanel");
    // QTest delivers a click to the widget it is given, whatever lies on top. Looking up the child
    // at the point, and mapping the position into it, sends the click where a real one would land.
    QWidget* target = panel.childAt(at) ? panel.childAt(at) : &panel;
    QTest::mouseClick(target, button, keys, target->mapFrom(&panel, at));
    QCOMPARE(boxes.Seen.size(), shown ? 1 : 0);
    // Without a box, Seen is empty and reading its first entry would be out of range.
    if (!shown) return;
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("About"));
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::NoIcon);
    QCOMPARE(boxes.Seen[0].Buttons, QStringList{QStringLiteral("确定")});
    QVERIFY(!boxes.Seen[0].Text.isEmpty());
  }

  void doubleClickInTheBackgroundBoxSelectsAllOfIt() {
    ShownForm f;
    QLineEdit& edit = Control<QLineEdit>(f.Form, "backgroundEdit");
    // The blanks matter: a line edit's usual double click selects one word, which would leave part
    // of this text out.
    edit.setText(QStringLiteral("0.05 OD 本底"));
    QTest::mouseDClick(&edit, Qt::LeftButton, {}, QPoint(10, edit.height() / 2));
    QCOMPARE(edit.selectedText(), QStringLiteral("0.05 OD 本底"));
  }

  void quitButtonTextIsDrawnLikeTheOthers() {
    ShownForm f;
    // Compared with a neighbouring button and not with a fixed colour, so the check holds under
    // any style or theme.
    QCOMPARE(f.Button("quitButton").palette().color(QPalette::ButtonText),
             f.Button("helpButton").palette().color(QPalette::ButtonText));
  }
};

// Supplies main(), which creates the application and runs the slots. The moc output is included
// after it because a Q_OBJECT class declared in a .cpp file needs its generated code in the same
// file.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
