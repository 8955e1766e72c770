// The standards sheet on the real form: typing, the keys, the exclusion marks, reading it for a fit,
// and its clipboard text.
#include <QtTest>

#include "assay/fitcommands.h"
#include "formdriver.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// One line of test input. Number is the sheet's own row number, counted from 1, and X and Y are
// the raw text to type, so mistypes and blanks can be given as easily as numbers.
struct Row {
  int Number;
  QString X, Y;
};
using Rows = QList<Row>;

// Sheet column 1 is X and column 2 is Y; column 0 is the row number with its mark. Rows not named
// in Table are not touched, which is how the tests leave gaps.
void TypeRows(const ShownForm& F, const Rows& Table) {
  for (const Row& r : Table) {
    F.TypeCell(1, r.Number, r.X);
    F.TypeCell(2, r.Number, r.Y);
  }
}

// The real sequence of a double-click: press, release, double-click (the second press), release.
void DoubleClick(QWidget& Target, QPoint At, Qt::MouseButton Button) {
  const QPointF local(At);
  const QPointF global(Target.mapToGlobal(At));
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    // The buttons still held after the event: a release reports none, while the press and the
    // double-click report the button itself.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
    QMouseEvent event(type, local, global, Button, held, Qt::NoModifier);
    QApplication::sendEvent(&Target, &event);
  }
}

}  // namespace

// Declaring Row also makes QList<Row> known to the meta-type system, which addColumn<Rows> and
// QFETCH(Rows, ...) depend on. The macro specializes a global template, so it has to stand outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Row)

class SheetTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { PrepareTestApplication(); }
  // Runs after each test function and each data row, so a box left open fails the case that opened
  // it and not a later one.
  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  void sheetHasItsHeadingsRowNumbersAndSizes() {
    ShownForm f;
    const QAbstractItemModel& model = *f.Grid().model();
    // The model counts from 0 and holds only X and Y: sheet row 1 is model row 0, row 127 is
    // section 126, and the row numbers are the vertical header, not a column.
    QCOMPARE(model.rowCount(), 127);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("X (浓度/剂量)"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Y (反应值)"));
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    QCOMPARE(model.headerData(126, Qt::Vertical).toString(), QStringLiteral("127"));
    QCOMPARE(f.Grid().verticalHeader()->width(), 60);
    QCOMPARE(f.Grid().columnWidth(0), 100);
    QCOMPARE(f.Grid().columnWidth(1), 100);
    QCOMPARE(f.Grid().rowHeight(0), 18);
    QCOMPARE(f.Grid().horizontalHeader()->height(), 18);
  }

  void typedTextReachesTheSheetAtOnce() {
    ShownForm f;
    QLineEdit* editor = f.EditCell(2, 3);
    QVERIFY(editor);
    QTest::keyClicks(editor, "0.25");
    QCOMPARE(f.Cell(2, 3), QStringLiteral("0.25"));
    // CellTextBeforeEdit follows the typing as well: it holds 0.25 while the editor is still open,
    // not the empty text the cell had when the editor opened.
    QCOMPARE(f.W().CellTextBeforeEdit, std::string("0.25"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(f.Cell(2, 3), QStringLiteral("0.2"));
  }

  // The marked rows are clicked after typing, the two transforms are item indexes of their lists,
  // and an empty background leaves its check box off.
  void readingTheSheetSaysTheFirstProblemFromTheTop_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<int>("xTransform");
    QTest::addColumn<int>("yTransform");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("message");
    const QList<int> none;
    // Row 3 is in use, so the empty row 2 above it is a gap and not the end of the data, and its X
    // is what gets reported.
    QTest::newRow("row 2 left empty") << Rows{{1, "1", "0.1"}, {3, "3", "0.3"}} << none << 0 << 0 << QString()
                                      << "错误: 您输入的不是有效的数字格式 (X2)";
    QTest::newRow("only row 1") << Rows{{1, "1", "0.1"}} << none << 0 << 0 << QString()
                                << "必须有两对以上数据才能进行回归计算.";
    // Five good rows less four marked ones leave a single pair, so the count is taken after the
    // exclusions.
    QTest::newRow("rows 2 to 5 marked") << Rows{{1, "1", "1"}, {2, "2", "2"}, {3, "3", "3"}, {4, "4", "4"}, {5, "5", "5"}}
                                        << QList<int>{2, 3, 4, 5} << 0 << 0 << QString()
                                        << "必须有两对以上数据才能进行回归计算.";
    // The Y text begins with the letter l, not the digit 1.
    QTest::newRow("letters as Y in row 3") << Rows{{1, "1", "1"}, {2, "2", "2"}, {3, "3", "l.5"}} << none << 0 << 0
                                           << QString() << "错误: 您输入的不是有效的数字格式 (Y3)";
    // Two cells are wrong here. Rows are read one after the other, X and then Y, so Y2 is named
    // before X3; reading the whole X column first would name X3.
    QTest::newRow("Y before a later X") << Rows{{1, "1", "1"}, {2, "2", "--2"}, {3, "x", "3"}} << none << 0 << 0
                                        << QString() << "错误: 您输入的不是有效的数字格式 (Y2)";
    // Item 2 of the X list is log10. The text 0 is a valid number, so the message is the one for
    // the transform and not the one for the number format.
    QTest::newRow("log10 of X = 0 in row 4")
        << Rows{{1, "1", "1"}, {2, "10", "2"}, {3, "100", "3"}, {4, "0", "4"}} << none << 2 << 0 << QString()
        << "错误: 不能进行函数转换 (X4)";
    // The background comes off before the transform: 0.5 - 0.1 = 0.4 has a square root, 0.05 - 0.1
    // = -0.05 has none, so Y2 is named although both typed values are positive.
    QTest::newRow("square root below the background")
        << Rows{{1, "1", "0.5"}, {2, "2", "0.05"}} << none << 0 << 4 << "0.1" << "错误: 不能进行函数转换 (Y2)";
  }
  void readingTheSheetSaysTheFirstProblemFromTheTop() {
    QFETCH(Rows, rows);
    QFETCH(QList<int>, marked);
    QFETCH(int, xTransform);
    QFETCH(int, yTransform);
    QFETCH(QString, background);
    QFETCH(QString, message);
    ShownForm f;
    TypeRows(f, rows);
    for (int row : marked) f.ClickRowNumber(row);
    Control<QComboBox>(f.Form, "xTransformList").setCurrentIndex(xTransform);
    Control<QComboBox>(f.Form, "yTransformList").setCurrentIndex(yTransform);
    if (!background.isEmpty()) {
      Control<QCheckBox>(f.Form, "backgroundCheck").setChecked(true);
      Control<QLineEdit>(f.Form, "backgroundEdit").setText(background);
    }
    // Created before the click, because the box opens and has to be answered while the click is
    // still being handled.
    BoxAnswerer boxes;
    QTest::mouseClick(&f.Button("fitButton"), Qt::LeftButton);
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Text, message);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("错误"));
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::Critical);
    // A refused sheet changes nothing in the view: state 0 is the sheet view, with the fit caption
    // on the button and the grid still showing.
    QCOMPARE(f.W().ViewState, 0);
    QCOMPARE(f.Button("fitButton").text(), QStringLiteral("回归/拟合(&R)"));
    QVERIFY(f.Grid().isVisible());
  }

  void failedFitGivesTheSheetTheFocusButARefusedSheetLeavesItWhereItWas() {
    ShownForm f;
    f.ChooseModel(2);  // the cubic's powers of 1E150 overflow inside the fit
    // Each X is a valid number and its square, about 1E300, still fits a double, but 1E150 cubed
    // is 1E450, beyond the limit of about 1.8E308. Reading the sheet therefore succeeds and the
    // failure comes from the fit.
    f.TypeStandards({{"1E150", "1"}, {"2E150", "2"}, {"3E150", "3"}, {"4E150", "5"}});
    QLineEdit& background = Control<QLineEdit>(f.Form, "backgroundEdit");
    background.setFocus();
    {
      BoxAnswerer boxes;
      f.Button("fitButton").click();
      QCOMPARE(boxes.Seen.size(), 1);
      QCOMPARE(boxes.Seen[0].Text, QString::fromUtf8(GenericFitError));
    }
    QCOMPARE(f.W().ViewState, 0);
    // The focus may arrive only once events are processed after the box closes, so this polls. An
    // open cell editor is a child of the grid and counts as the grid having the focus.
    QTRY_VERIFY(f.Form.focusWidget() == &f.Grid() || f.Grid().isAncestorOf(f.Form.focusWidget()));

    // Row 4 is emptied completely and drops out of the data, while row 3 keeps its Y without an X.
    // The fit is now refused while the sheet is read, before any calculation.
    f.TypeCell(1, 3, "");
    f.TypeCell(1, 4, "");
    f.TypeCell(2, 4, "");
    background.setFocus();
    {
      BoxAnswerer boxes;
      f.Button("fitButton").click();
      QCOMPARE(boxes.Seen.size(), 1);  // row 3 has no X: the sheet is refused
    }
    QCOMPARE(f.Form.focusWidget(), &background);
  }

  void markedRowIsLeftOutOfTheFit() {
    ShownForm f;
    // Row 2 stays empty, which would be refused as X2 if it were not marked: a marked row is not
    // read at all.
    TypeRows(f, {{1, "1", "0.1"}, {3, "3", "0.3"}});
    f.ClickRowNumber(2);
    BoxAnswerer boxes;
    f.Button("fitButton").click();
    QVERIFY(boxes.Seen.isEmpty());
    QCOMPARE(f.W().ViewState, 1);
    QCOMPARE(f.W().StdCount, 2);
    // The arrays count from 1 and are packed: sheet row 3 becomes standard 2, with no slot kept
    // for the marked row.
    QCOMPARE(f.W().StdX[1], 1.0);
    QCOMPARE(f.W().StdX[2], 3.0);
  }

  // With the box checked and backgroundEdit untouched, the field's own prompt counts as no
  // background, so Y1 stays 0.5 and no error box opens. Other text that is no number is refused,
  // as the next case shows.
  void backgroundPromptLeftAsItIsSubtractsNothing() {
    ShownForm f;
    TypeRows(f, {{1, "1", "0.5"}, {2, "2", "0.7"}});
    Control<QCheckBox>(f.Form, "backgroundCheck").setChecked(true);
    BoxAnswerer boxes;
    f.Button("fitButton").click();
    QVERIFY(boxes.Seen.isEmpty());
    QCOMPARE(f.W().StdY[1], 0.5);
  }

  void mistypedBackgroundIsRefused() {
    ShownForm f;
    TypeRows(f, {{1, "1", "0.5"}, {2, "2", "0.7"}});
    Control<QCheckBox>(f.Form, "backgroundCheck").setChecked(true);
    // The last character is the letter o, so the text only looks like 0.1.
    Control<QLineEdit>(f.Form, "backgroundEdit").setText(QStringLiteral("0.1o"));
    BoxAnswerer boxes;
    f.Button("fitButton").click();
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("错误"));
    QVERIFY(boxes.Seen[0].Text.contains(QStringLiteral("本底")));
    QCOMPARE(f.W().ViewState, 0);
  }

  // The number is padded to three characters, then come a blank and the mark, so the marks line
  // up: 7 has three blanks before it, 12 has two and 100 has one.
  void clickOnARowNumberTogglesItsMark_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("marked");
    QTest::newRow("7") << 7 << "7   ×";
    QTest::newRow("12") << 12 << "12  ×";
    QTest::newRow("100") << 100 << "100 ×";
  }
  void clickOnARowNumberTogglesItsMark() {
    QFETCH(int, row);
    QFETCH(QString, marked);
    ShownForm f;
    const QAbstractItemModel& model = *f.Grid().model();
    f.ClickRowNumber(row);
    QCOMPARE(model.headerData(row - 1, Qt::Vertical).toString(), marked);
    QCOMPARE(f.Cell(0, row), marked);
    // The right button with Ctrl held toggles just like a plain left click, here taking the mark
    // off again.
    f.ClickRowNumber(row, Qt::RightButton, Qt::ControlModifier);
    QCOMPARE(model.headerData(row - 1, Qt::Vertical).toString(), QString::number(row));
  }

  // Each of the two presses toggles the mark, so a double-click ends where it began: an unmarked
  // row stays unmarked and a marked one stays marked. Handling only the first press would flip it.
  void doubleClickOnARowNumberIsTwoPresses() {
    ShownForm f;
    QHeaderView& header = *f.Grid().verticalHeader();
    // Section 2 is sheet row 3. The point is the middle of the header cell, which is 60 wide and
    // 18 high.
    const QPoint at(30, header.sectionViewportPosition(2) + 9);
    DoubleClick(*header.viewport(), at, Qt::LeftButton);
    QCOMPARE(f.Cell(0, 3), QStringLiteral("3"));
    f.ClickRowNumber(3);
    DoubleClick(*header.viewport(), at, Qt::RightButton);
    QCOMPARE(f.Cell(0, 3), QStringLiteral("3   ×"));
  }

  void enterMovesDownInTheSameColumn() {
    ShownForm f;
    QLineEdit* editor = f.EditCell(1, 3);
    QTest::keyClicks(editor, "5");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(f.Cell(1, 3), QStringLiteral("5"));
    // Model row 3 is sheet row 4, one below the edited cell. Its editor is already open with the
    // focus, so a column can be typed without the mouse.
    QCOMPARE(f.Grid().currentIndex(), f.Grid().model()->index(3, 0));
    QVERIFY(f.Grid().Editor());
    QVERIFY(f.Grid().Editor()->hasFocus());
    // Key_Enter is the keypad's key and has to act like Key_Return; it moves on from sheet row 4
    // to row 5.
    QTest::keyClick(f.Grid().Editor(), Qt::Key_Enter);
    QCOMPARE(f.Grid().currentIndex().row(), 4);
    editor = f.EditCell(2, 127);
    QTest::keyClick(editor, Qt::Key_Return);
    // Row 127 is the last, so Enter stays there: no new row appears and the selection does not
    // wrap to the top.
    QCOMPARE(f.Grid().currentIndex(), f.Grid().model()->index(126, 1));
    QCOMPARE(f.Cell(2, 127), QString());
  }

  // The sheet sits between the save button and the clear button in the window's tab order.
  void tabAndShiftTabLeaveTheSheetWithTheTypedText() {
    ShownForm f;
    QTest::keyClicks(f.EditCell(1, 3), "4");
    QTest::keyClick(f.Grid().Editor(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &f.Button("clearButton"));
    QCOMPARE(f.Cell(1, 3), QStringLiteral("4"));
    QCOMPARE(f.Grid().currentIndex(), f.Grid().model()->index(2, 0));  // the cell stays current

    QTest::keyClicks(f.EditCell(2, 3), "0.5");
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
    QTest::keyClick(f.Grid().Editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), &f.Button("saveButton"));
    QCOMPARE(f.Cell(2, 3), QStringLiteral("0.5"));
    // And back in: the editor of the current cell takes the keys again.
    QTest::keyClick(&f.Button("saveButton"), Qt::Key_Tab);
    QVERIFY(f.Grid().hasFocus() || f.Grid().isAncestorOf(QApplication::focusWidget()));
  }

  // With Tab leaving the sheet, the arrows move between X and Y: at the end of the text they would move past.
  void leftAndRightAtTheEdgeOfTheTextMoveBetweenTheColumns() {
    ShownForm f;
    // Asks the grid anew at each call, since the current cell changes between the checks.
    const auto at = [&f] { return f.Grid().currentIndex(); };
    const QAbstractItemModel& model = *f.Grid().model();
    QTest::keyClicks(f.EditCell(1, 3), "45");
    QTest::keyClick(f.Grid().Editor(), Qt::Key_Left);  // inside the text: the cursor moves
    QCOMPARE(at(), model.index(2, 0));
    // The Left before it put the cursor between 4 and 5, so this Right only returns it to the end
    // of the text; the next one finds it at the edge and changes the column.
    QTest::keyClick(f.Grid().Editor(), Qt::Key_Right);
    QTest::keyClick(f.Grid().Editor(), Qt::Key_Right);  // at its end: the next column
    QCOMPARE(at(), model.index(2, 1));
    QTest::keyClicks(f.Grid().Editor(), "0.5");
    QTest::keyClick(f.Grid().Editor(), Qt::Key_Right);  // no column further right
    QCOMPARE(at(), model.index(2, 1));
    QTest::keyClick(f.Grid().Editor(), Qt::Key_Home);
    QTest::keyClick(f.Grid().Editor(), Qt::Key_Left);
    QCOMPARE(at(), model.index(2, 0));
    QCOMPARE(f.Cell(1, 3), QStringLiteral("45"));
    QCOMPARE(f.Cell(2, 3), QStringLiteral("0.5"));
    f.Grid().Editor()->selectAll();  // as a cell opens: the whole text selected
    // A line edit would normally use this key just to drop the selection. In the sheet it moves on
    // at once, so a freshly opened cell needs one key press and not two.
    QTest::keyClick(f.Grid().Editor(), Qt::Key_Right);
    QCOMPARE(at(), model.index(2, 1));
    QTest::keyClick(f.Grid().Editor(), Qt::Key_Left, Qt::ShiftModifier);  // selecting stays in the cell
    QCOMPARE(at(), model.index(2, 1));
  }

  void ctrlETogglesTheCurrentRowsMark() {
    ShownForm f;
    const QAbstractItemModel& model = *f.Grid().model();
    TypeRows(f, {{1, "0", "0.1"}, {2, "1", "0.3"}, {3, "2", "0.5"}, {4, "3", "9"}});
    QLineEdit* editor = f.EditCell(2, 4);
    QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(model.headerData(3, Qt::Vertical).toString(), QStringLiteral("4   ×"));
    QCOMPARE(f.Grid().Editor()->text(), QStringLiteral("9"));  // not the editor's move to the line's end
    f.Button("fitButton").click();
    QCOMPARE(f.W().StdCount, 3);  // the marked row is left out
    // The same button leads back from the drawn fit to the sheet, which has to be showing before a
    // cell can be edited again.
    f.Button("fitButton").click();
    QTest::keyClick(f.EditCell(1, 4), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(model.headerData(3, Qt::Vertical).toString(), QStringLiteral("4"));
  }

  void ctrlNInsertsAnEmptyCellInTheCurrentColumnOnly() {
    ShownForm f;
    TypeRows(f, {{1, "1", "a"}, {2, "2", "b"}, {3, "3", "c"}, {4, "4", "d"}});
    // Only Y moves, from row 3 down: c goes to row 4 and d to row 5. X keeps its place, so the
    // pairs from row 3 on are matched differently afterwards.
    QTest::keyClick(f.EditCell(2, 3), Qt::Key_N, Qt::ControlModifier);
    const QStringList y{f.Cell(2, 1), f.Cell(2, 2), f.Cell(2, 3), f.Cell(2, 4), f.Cell(2, 5)};
    QCOMPARE(y, (QStringList{"a", "b", "", "c", "d"}));
    const QStringList x{f.Cell(1, 1), f.Cell(1, 2), f.Cell(1, 3), f.Cell(1, 4), f.Cell(1, 5)};
    QCOMPARE(x, (QStringList{"1", "2", "3", "4", ""}));
    // The open editor has to be refreshed too; if it kept the old c, it would no longer agree with
    // its cell.
    QCOMPARE(f.Grid().Editor()->text(), QString());
  }

  void ctrlNIsRefusedWhenRow127WouldBePushedOut() {
    ShownForm f;
    // Y127 is filled, so inserting at Y3 would push its text to a row 128 that does not exist. The
    // whole sheet is compared with a copy to show that nothing moved before the refusal.
    TypeRows(f, {{3, "3", "c"}, {127, "z", "last"}});
    const Sheet before = f.W().Grid;
    BoxAnswerer boxes;
    QTest::keyClick(f.EditCell(2, 3), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("错误"));
    QCOMPARE(boxes.Seen[0].Icon, QMessageBox::Critical);
    QVERIFY(f.W().Grid == before);
  }

  void ctrlYDeletesTheCurrentCellAndIsNotRedo() {
    ShownForm f;
    TypeRows(f, {{1, "1", "a"}, {2, "2", "b"}, {3, "3", "c"}, {127, "", "end"}});
    QLineEdit* editor = f.EditCell(2, 2);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Y is a line edit's usual redo key, and the undo just before invites one. The sheet has
    // to take the key first: b goes, c moves up to row 2, and the text of row 127 moves to 126,
    // leaving 127 empty.
    QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
    const QStringList y{f.Cell(2, 1), f.Cell(2, 2), f.Cell(2, 3), f.Cell(2, 126), f.Cell(2, 127)};
    QCOMPARE(y, (QStringList{"a", "c", "", "end", ""}));
    QCOMPARE(f.Cell(1, 2), QStringLiteral("2"));
    QCOMPARE(f.Grid().Editor()->text(), QStringLiteral("c"));
  }

  // The cell already holds 7 and the typed text is added to it, so kept is 7 followed by typed.
  // The paste is undone as a whole: of 2, tab, 3 not even the 2 stays.
  void controlCharactersPastedIntoTheEditorAreUndone_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("two lines, nothing typed") << QString() << "2\r\n3" << "7";
    QTest::newRow("tab after typing") << "1.5" << "2\t3" << "71.5";
    QTest::newRow("a lone line feed") << "9" << "\n" << "79";
  }
  void controlCharactersPastedIntoTheEditorAreUndone() {
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    ShownForm f;
    f.TypeCell(1, 2, QStringLiteral("7"));
    // Going to another cell and back opens the editor afresh on the 7, so that is the text the
    // first case has to return to.
    f.EditCell(1, 3);
    QLineEdit* editor = f.EditCell(1, 2);
    QCOMPARE(editor->text(), QStringLiteral("7"));
    // Drops the selection and puts the cursor at the end; with the text selected, typing would
    // replace the 7.
    editor->end(false);
    QTest::keyClicks(editor, typed);
    QApplication::clipboard()->setText(pasted);
    QTest::keySequence(editor, QKeySequence::Paste);
    QCOMPARE(f.Cell(1, 2), kept);
    QCOMPARE(editor->text(), kept);
  }

  void clearingKeepsTheMarksAndReturnsToTheFirstCell() {
    ShownForm f;
    TypeRows(f, {{1, "1", "0.1"}, {5, "5", "0.5"}});
    f.ClickRowNumber(5);
    f.EditCell(2, 5);
    BoxAnswerer unsaved{{QStringLiteral("是(&Y)")}};  // the typed rows were never saved: clear them anyway
    f.Button("clearButton").click();
    // LastUsedRow looks at the cell texts only: it is 0 although row 5 still carries its mark.
    QCOMPARE(LastUsedRow(f.W().Grid), 0);
    QCOMPARE(f.Cell(0, 5), QStringLiteral("5   ×"));
    QCOMPARE(f.Grid().currentIndex(), f.Grid().model()->index(0, 0));
    QVERIFY(f.Grid().Editor());
    QCOMPARE(f.Grid().Editor()->text(), QString());
  }

  void copyingTheSheetGivesTabSeparatedLines() {
    ShownForm f;
    TypeRows(f, {{1, "1", "0.1"}, {2, "2", "0.2"}, {4, " 4 ", "0,4"}});
    f.ClickRowNumber(2);
    f.Button("copyButton").click();
    // Row 3 is empty but lies above the last used row, so it gives a line with just the tab. The
    // marked row 2 is copied like the others, without its mark, and blanks and the comma in row 4
    // stay as typed.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("x\ty\r\n1\t0.1\r\n2\t0.2\r\n\t\r\n 4 \t0,4\r\n"));
  }

  void copyingAnEmptySheetGivesTheHeadingLineOnly() {
    ShownForm f;
    f.Button("copyButton").click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("x\ty\r\n"));
  }

  void pastedLinesMoveTheRowsBelowDownWithTheirMarks() {
    ShownForm f;
    Rows ten;
    for (int r = 1; r <= 10; ++r) ten.append({r, QString::number(r), QString::number(r * 0.1)});
    TypeRows(f, ten);
    f.ClickRowNumber(6);
    // Three lines, since the final line break does not start a fourth. The third field e is
    // dropped, and the line with only f leaves its Y empty.
    QApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\td\te\r\nf\r\n"));
    f.EditCell(1, 5);
    f.Button("pasteButton").click();
    QCOMPARE((QStringList{f.Cell(1, 5), f.Cell(2, 5), f.Cell(1, 6), f.Cell(2, 6), f.Cell(1, 7), f.Cell(2, 7)}),
             (QStringList{"a", "b", "c", "d", "f", ""}));
    // Three inserted lines move old rows 5 to 10 down to 8 to 13. The mark travels with its row
    // from 6 to 9, and the new row 6 is unmarked.
    for (int r = 5; r <= 10; ++r) QCOMPARE(f.Cell(1, r + 3), QString::number(r));
    QCOMPARE(f.Cell(0, 9), QStringLiteral("9   ×"));
    QCOMPARE(f.Cell(0, 6), QStringLiteral("6"));
    QCOMPARE(f.Grid().currentIndex().row(), 4);
    QCOMPARE(f.Grid().Editor()->text(), QStringLiteral("a"));
  }

  void pasteThatWouldLoseDataIsRefused() {
    ShownForm f;
    TypeRows(f, {{125, "125", "1"}});
    const Sheet before = f.W().Grid;
    QStringList lines;
    // Ten lines pasted at row 120 would move row 125 to 135, beyond row 127. The paste is refused
    // as a whole and not cut short.
    for (int i = 0; i < 10; ++i) lines << QStringLiteral("%1\t%2").arg(i).arg(i);
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
    f.EditCell(1, 120);
    BoxAnswerer boxes;
    f.Button("pasteButton").click();
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Title, QStringLiteral("错误"));
    QVERIFY(f.W().Grid == before);
  }

  void sheetCopiedAndPastedBackAtRowOneIsReadWithItsHeading() {
    ShownForm f;
    TypeRows(f, {{1, "1", "0.1"}, {2, "2", "0.2"}});
    f.Button("copyButton").click();
    f.EditCell(1, 1);
    f.Button("pasteButton").click();
    // The copy is three lines: the heading and two rows. Pasted at row 1 they fill rows 1 to 3 and
    // push the original rows to 4 and 5. The heading is treated as ordinary cell text, so the fit
    // stops at X1.
    QCOMPARE(f.Cell(1, 1), QStringLiteral("x"));
    QCOMPARE(f.Cell(1, 4), QStringLiteral("1"));
    QCOMPARE(f.Cell(1, 5), QStringLiteral("2"));
    BoxAnswerer boxes;
    f.Button("fitButton").click();
    QCOMPARE(boxes.Seen.size(), 1);
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("错误: 您输入的不是有效的数字格式 (X1)"));
  }
};

// Supplies main with a QApplication and runs the private slots. Because the Q_OBJECT class is
// defined in a source file, the generated moc file has to be included after it.
QTEST_MAIN(SheetTest)
#include "tst_sheet.moc"
