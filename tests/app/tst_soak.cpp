// Soak test of the real window: thousands of seeded random user actions on MainWindow (every button with
// every modifier combination, typed and pasted text, model and transform changes, check boxes, view
// switches, copy and paste, row numbers, the sheet's keys), every modal window answered from a timer (the
// parameter dialog at random), and after each action the controls checked against the view-state table.
//
// QUORVEL_SOAK_SEED and QUORVEL_SOAK_ACTIONS override the seed and the number of actions. A failure names
// the seed and the index of the action; running that seed with QUORVEL_SOAK_ACTIONS = index + 1 replays
// the run up to it.
#include <QCheckBox>
#include <QFrame>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTreeWidget>
#include <QtTest>

#include <cstdint>
#include <functional>
#include <random>

#include "app/paramdialog.h"
#include "assay/viewstate.h"
#include "models/modeltable.h"
#include "formdriver.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

class Random {
 public:
  explicit Random(std::uint64_t Seed) : Engine(Seed) {}
  int Below(int N) { return static_cast<int>(Engine() % static_cast<std::uint64_t>(N)); }
  bool Chance(int Percent) { return Below(100) < Percent; }
  template <class T>
  const T& Pick(const QList<T>& Items) {
    return Items[Below(static_cast<int>(Items.size()))];
  }

 private:
  std::mt19937_64 Engine;
};

std::uint64_t FromEnvironment(const char* Name, std::uint64_t Default) {
  bool ok = false;
  const std::uint64_t value = qEnvironmentVariable(Name).toULongLong(&ok);
  return ok ? value : Default;
}

// Text a user might type: numbers in every form, mistypes, words, the background prompt, wide digits.
QString Token(Random& R) {
  static const QStringList Pool = {
      "0",     "1",    "0.5",   "-0.25", "12.5",  "1e3",  "1E-9", "1e308", "-1e308", "1e-320", "2,5",    "1,500",
      "abc",   "nan",  "inf",   "0x1A",  "",      " ",    "+.5",  "5.",    "0.0001", "1E9",    "3.90625", "请输入本底",
      "１２",  "×",    "0.1o",  "-0",    "1e400", "本底", "  7 ", "1.5e",  ".",      "100000000"};
  if (R.Chance(40)) return Pool[R.Below(static_cast<int>(Pool.size()))];
  static const QList<double> Scales = {1E-9, 1E-3, 1, 1, 1, 10, 100, 1E6};
  const double v = (R.Below(200001) - 50000) / 1000.0 * R.Pick(Scales);
  return QString::number(v, 'g', 1 + R.Below(15));
}

// Typed tokens: blanks between them (a typed tab moves the focus instead).
QString Tokens(Random& R, int Count) {
  static const QStringList Gaps = {" ", "  ", "   "};
  QStringList t;
  for (int i = 0; i < Count; ++i) t << Token(R);
  return t.join(R.Pick(Gaps));
}

// Clipboard text: lines of one, two or three fields, any of the three line breaks.
QString ClipboardText(Random& R) {
  static const QStringList Breaks = {"\r\n", "\n", "\r"};
  const int lines = R.Chance(5) ? 100 + R.Below(400) : R.Below(12);
  QStringList text;
  for (int i = 0; i < lines; ++i) {
    QStringList fields{Token(R)};
    const int more = R.Below(3);
    for (int j = 0; j < more; ++j) fields << Token(R);
    text << fields.join('\t');
  }
  const QString lineBreak = R.Pick(Breaks);
  return text.join(lineBreak) + (R.Chance(50) ? lineBreak : QString());
}

// Standards a laboratory would paste: doses with replicates on a falling or rising curve, four decimals.
QString StandardsText(Random& R) {
  static const QList<QList<double>> DoseSets = {
      {0, 1, 2, 5, 10, 20, 50, 100}, {0.5, 1, 2, 4, 8, 16, 32, 64, 128}, {0, 0.1, 0.3, 1, 3, 10, 30}};
  const QList<double>& doses = R.Pick(DoseSets);
  const int replicates = 1 + R.Below(3);
  const int shape = R.Below(3);
  QStringList lines;
  for (double x : doses)
    for (int k = 0; k < replicates; ++k) {
      const double noise = 1 + (R.Below(41) - 20) / 1000.0;
      const double y = shape == 0   ? 0.05 + 1.95 / (1 + std::pow(x / 12, 1.2))
                       : shape == 1 ? 0.1 + 0.02 * x
                                    : 2.0 * x / (15 + x);
      lines << QString::number(x) + '\t' + QString::number(y * noise, 'f', 4);
    }
  return lines.join("\r\n") + "\r\n";
}

QtMessageHandler TestHandler = nullptr;
// The offscreen platform warns about size hints for every message box: thousands of lines of noise.
void QuietHandler(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
  if (!Text.contains(QStringLiteral("propagateSizeHints"))) TestHandler(Type, Context, Text);
}

// Types Text as key presses; characters beyond ASCII (Chinese, wide digits) arrive as an input method
// commits them, as key events with text.
void TypeText(QWidget* Target, const QString& Text) {
  for (const QChar c : Text) {
    if (c.unicode() < 128) {
      QTest::keyClick(Target, c.toLatin1());
    } else {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(Target, &press);
      QApplication::sendEvent(Target, &release);
    }
  }
}

// Answers every modal window from a timer, never from inside the call that opened it: message boxes by
// a button ("否(&N)" to the quit question, "是(&Y)" to the clear question, else the default), the parameter
// dialog at random (accept the values, type a value and accept, continue, Esc). Anything else is recorded as
// unexpected and closed.
class ModalAnswerer {
 public:
  explicit ModalAnswerer(Random& R) : R(R) {
    QObject::connect(&Poll, &QTimer::timeout, [this] { Tick(); });
    Poll.start(5);
  }
  QStringList Captions, Unexpected;
  int Dialogs = 0, Boxes = 0;

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || Busy.contains(modal)) return;
    Busy.insert(modal);
    // A separate single-shot timer: the answer may open another modal box, which this poll must reach.
    QTimer::singleShot(0, modal, [this, window = QPointer<QWidget>(modal)] {
      if (window && window->isVisible()) Answer(*window);
      Busy.remove(window.data());
    });
  }

  void Answer(QWidget& Window) {
    if (auto* box = qobject_cast<QMessageBox*>(&Window)) {
      ++Boxes;
      Captions << box->windowTitle();
      QAbstractButton* press = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
      // The clear question: clearing is what the action asked for.
      const QString wanted = box->windowTitle() == QStringLiteral("清除") ? QStringLiteral("是(&Y)") : QStringLiteral("否(&N)");
      for (QAbstractButton* button : box->buttons())
        if (button->text() == wanted) press = button;
      if (press) press->click();
    } else if (auto* dialog = qobject_cast<ParamDialog*>(&Window)) {
      AnswerDialog(*dialog);
    } else {
      Unexpected << Window.metaObject()->className();
      Window.close();
    }
  }

  void AnswerDialog(ParamDialog& Dialog) {
    // Counted on the dialog itself: a later dialog may be allocated where an earlier one was.
    const int attempt = Dialog.property("soakAttempts").toInt();
    Dialog.setProperty("soakAttempts", attempt + 1);
    if (attempt == 0) ++Dialogs;
    QPushButton& modify = Control<QPushButton>(Dialog, "modifyButton");
    QPushButton& keep = Control<QPushButton>(Dialog, "continueButton");
    const int choice = attempt >= 4 ? 5 : R.Below(10);
    if (choice < 4) {
      modify.click();
    } else if (choice < 6) {
      keep.click();
    } else if (choice == 6) {
      QTest::keyClick(&Dialog, Qt::Key_Escape);
    } else {
      QLineEdit& edit = Control<QLineEdit>(Dialog, QStringLiteral("paramEdit%1").arg(1 + R.Below(5)).toLatin1());
      if (edit.isEnabled()) {
        edit.selectAll();
        TypeText(&edit, Token(R));
      }
      modify.click();  // a text that is no number opens the dialog's error box first
    }
  }

  Random& R;
  QTimer Poll;
  QSet<QWidget*> Busy;
};

}  // namespace

class SoakTest : public QObject {
  Q_OBJECT

  struct Action {
    QString Name;
    bool EditsSheet;
    std::function<void()> Run;
    int Weight = 1;
  };

  ShownForm* F = nullptr;
  Random* R = nullptr;

  const Workspace& W() const { return F->W(); }
  template <class T>
  T& Find(const char* Name) const {
    return Control<T>(F->Form, Name);
  }
  bool Shown(const char* Name) const { return Find<QWidget>(Name).isVisible(); }

  static Qt::KeyboardModifiers Modifiers(int Bits) {
    Qt::KeyboardModifiers keys;
    if (Bits & 1) keys |= Qt::ControlModifier;
    if (Bits & 2) keys |= Qt::AltModifier;
    if (Bits & 4) keys |= Qt::ShiftModifier;
    return keys;
  }

  int SomeRow() const { return R->Chance(80) ? 1 + R->Below(20) : 1 + R->Below(SheetLastRow); }

  // The actions a user can take in the current state; each says whether it may change the sheet.
  QList<Action> Possible() {
    QList<Action> actions;
    const int state = W().ViewState;
    // The buttons in the order of their original numbering, so a seed replays the same actions.
    static const char* const Buttons[] = {"fitButton",   "xFromYButton", "yFromXButton",    "copyButton",
                                          "helpButton",  "quitButton",   "calculateButton", "reportButton",
                                          "clearButton", "pasteButton"};
    for (int n = 1; n <= 10; ++n) {
      const QByteArray name = Buttons[n - 1];
      if (!Shown(name.constData())) continue;
      const int bits = R->Below(8);
      Qt::MouseButton mouse = Qt::LeftButton;
      if (n == 1 && R->Chance(20)) mouse = R->Chance(70) ? Qt::RightButton : Qt::MiddleButton;
      const bool twice = n == 1 && R->Chance(5);
      const bool editsSheet = state == 0 && (n == 9 || n == 10);
      actions << Action{QStringLiteral("%1 %2 button, modifiers %3%4").arg(name).arg(int(mouse)).arg(bits).arg(twice ? ", double-click" : ""),
                        editsSheet, [this, name, mouse, bits, twice] { Click(name, mouse, Modifiers(bits), twice); },
                        n == 1 && state != 0 ? 3 : 1};
    }
    if (state == 0) {
      actions << Action{"fit button", false, [this] { Click("fitButton", Qt::LeftButton, Modifiers(R->Below(8)), false); }};
      const int col = 1 + R->Below(2), row = SomeRow();
      const QString text = Tokens(*R, 1 + R->Below(2));
      actions << Action{QStringLiteral("type \"%1\" into cell %2,%3").arg(text).arg(col).arg(row), true,
                        [this, col, row, text] { TypeCell(col, row, text); }};
      const QString pasted = Token(*R) + (R->Chance(50) ? "\n" : "\t") + Token(*R);
      actions << Action{QStringLiteral("paste \"%1\" into the editor of cell %2,%3").arg(QString(pasted).replace('\t', "\\t").replace('\n', "\\n")).arg(col).arg(row),
                        true, [this, col, row, pasted] { PasteIntoEditor(col, row, pasted); }};
      const QString plate = StandardsText(*R);
      actions << Action{"clear the sheet and paste a plate's standards at row 1", true, [this, plate] {
                          Find<QPushButton>("clearButton").click();
                          Paste(1, plate);
                        }};
      const int model = R->Below(10), keys = R->Below(8);
      actions << Action{QStringLiteral("a plate's standards fitted with model item %1, modifiers %2").arg(model).arg(keys), true,
                        [this, plate, model, keys] {
                          Find<QPushButton>("clearButton").click();
                          Paste(1, plate);
                          Find<QComboBox>("modelList").setCurrentIndex(model);
                          Click("fitButton", Qt::LeftButton, Modifiers(keys), false);
                        },
                        4};
      const QString clip = R->Chance(40) ? StandardsText(*R) : ClipboardText(*R);
      actions << Action{QStringLiteral("paste %1 characters at row %2").arg(clip.size()).arg(row), true,
                        [this, row, clip] { Paste(row, clip); }};
      const int key = R->Below(3);
      actions << Action{QStringLiteral("%1 in cell %2,%3").arg(QStringList{"Ctrl+N", "Ctrl+Y", "Enter"}[key]).arg(col).arg(row),
                        true, [this, col, row, key] { SheetKey(col, row, key); }};
      const bool dbl = R->Chance(20);
      const Qt::MouseButton mouse = R->Chance(80) ? Qt::LeftButton : Qt::RightButton;
      actions << Action{QStringLiteral("click row number %1%2").arg(row).arg(dbl ? " twice" : ""), true,
                        [this, row, dbl, mouse] {
                          F->ClickRowNumber(row, mouse, Modifiers(R->Below(8)));
                          if (dbl) F->ClickRowNumber(row, mouse);
                        }};
      const int combo = 1 + R->Below(3);
      const QByteArray comboName = QList<QByteArray>{"modelList", "xTransformList", "yTransformList"}[combo - 1];
      const int item = R->Below(Find<QComboBox>(comboName.constData()).count());
      actions << Action{QStringLiteral("%1 item %2").arg(comboName).arg(item), false,
                        [this, comboName, item] { Find<QComboBox>(comboName.constData()).setCurrentIndex(item); }};
      const QByteArray check =
          QList<QByteArray>{"generalFormCheck", "constTermCheck", "backgroundCheck"}[R->Below(3)];
      if (Shown(check.constData()))
        actions << Action{QString("click ") + check, false, [this, check] {
                            QCheckBox& box = Find<QCheckBox>(check.constData());
                            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
                          }};
      const QString background = R->Chance(20) ? QStringLiteral("请输入本底") : Token(*R);
      actions << Action{QStringLiteral("type \"%1\" into backgroundEdit").arg(background), false, [this, background] {
                          QLineEdit& edit = Find<QLineEdit>("backgroundEdit");
                          edit.selectAll();
                          QTest::keyClick(&edit, Qt::Key_Delete);
                          TypeText(&edit, background);
                        }};
    }
    // Text pasted into a box may hold tabs and line breaks.
    const QByteArray box = state == 0 ? "backgroundEdit" : "calculatorInput";
    if (Shown(box.constData()) && Find<QWidget>(box.constData()).isEnabled()) {
      const QString pasted = Token(*R) + QStringList{"\t", "\n", "\r\n", " "}[R->Below(4)] + Token(*R);
      actions << Action{QStringLiteral("paste \"%1\" into %2").arg(QString(pasted).replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r"), box),
                        false, [this, box, pasted] { Find<QLineEdit>(box.constData()).insert(pasted); }};
    }
    if (state == 2 || state == 3) {
      const QString line = Tokens(*R, 1 + R->Below(4));
      const bool windowEnter = R->Chance(30);
      actions << Action{QStringLiteral("type \"%1\" into calculatorInput and press Enter").arg(line), false, [this, line, windowEnter] {
                          QLineEdit& edit = Find<QLineEdit>("calculatorInput");
                          TypeText(&edit, line);
                          QTest::keyClick(windowEnter ? static_cast<QWidget*>(&F->Form) : &edit, Qt::Key_Return);
                        }};
    }
    if (state == 4) {
      const QString text = Tokens(*R, 2);
      actions << Action{QStringLiteral("type \"%1\" into the report").arg(text), false,
                        [this, text] { TypeText(&Find<QPlainTextEdit>("reportText"), text); }};
    }
    const QString clip = ClipboardText(*R);
    actions << Action{QStringLiteral("put %1 characters on the clipboard").arg(clip.size()), false,
                      [clip] { QApplication::clipboard()->setText(clip); }};
    actions << Action{"Ctrl+Alt+Shift click on the panel", false, [this] {
                        QTest::mouseClick(&Find<QFrame>("commandPanel"), Qt::LeftButton,
                                          Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, QPoint(100, 110));
                      }};
    return actions;
  }

  void Click(const QByteArray& Name, Qt::MouseButton Mouse, Qt::KeyboardModifiers Keys, bool Twice) {
    QPushButton& button = Find<QPushButton>(Name.constData());
    if (Twice) {
      QTest::mouseDClick(&button, Mouse, Keys);
    } else {
      QTest::mouseClick(&button, Mouse, Keys);
    }
  }

  // Clicks the cell, as a user does to edit it; its editor then opens.
  QLineEdit* EditCell(int Col, int Row) const {
    SheetGrid& grid = F->Grid();
    const QModelIndex cell = grid.model()->index(Row - 1, Col - 1);
    grid.scrollTo(cell);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
    return grid.Editor();
  }

  void TypeCell(int Col, int Row, const QString& Text) {
    QLineEdit* editor = EditCell(Col, Row);
    if (!editor) {
      Problems << "no cell editor";
      return;
    }
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    TypeText(editor, Text);
    if (FromUtf8(W().Grid.Cell(Col, Row)) != Text) Problems << "the typed text did not reach the sheet";
  }

  void PasteIntoEditor(int Col, int Row, const QString& Text) {
    const std::string before = W().Grid.Cell(Col, Row);
    QLineEdit* editor = EditCell(Col, Row);
    if (!editor) {
      Problems << "no cell editor";
      return;
    }
    editor->insert(Text);
    // A line break or tab pasted into the editor is undone: the cell keeps its last accepted text.
    if (HasControlCharacter(W().Grid.Cell(Col, Row))) Problems << "a control character reached the sheet";
    if (W().Grid.Cell(Col, Row) != before && Text.contains(QRegularExpression("[\\t\\n]")))
      Problems << "pasting a line break into the editor changed the cell";
  }

  void Paste(int Row, const QString& Text) {
    EditCell(1 + R->Below(2), Row);
    if (F->Grid().currentIndex().row() != Row - 1) Problems << "the clicked cell is not the current cell";
    QApplication::clipboard()->setText(Text);
    Find<QPushButton>("pasteButton").click();
  }

  void SheetKey(int Col, int Row, int Key) {
    QLineEdit* editor = EditCell(Col, Row);
    if (!editor) {
      Problems << "no cell editor";
      return;
    }
    if (Key == 0) QTest::keyClick(editor, Qt::Key_N, Qt::ControlModifier);
    if (Key == 1) QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
    if (Key == 2) QTest::keyClick(editor, Qt::Key_Return);
  }

  // The controls against the view-state table and the state they show.
  void CheckControls() {
    const ViewControls v = ViewControlsFor(W().ViewState, W().CurrentModel);
    const auto expect = [this](const QString& What, bool Actual, bool Expected) {
      if (Actual != Expected) Problems << QStringLiteral("%1 is %2").arg(What).arg(Actual);
    };
    const auto enabled = [this](const char* Name) { return Find<QWidget>(Name).isEnabled(); };
    expect("sheet shown", Shown("sheet"), v.SheetVisible);
    expect("picture shown", Shown("picture"), v.PictureVisible);
    expect("reportText shown", Shown("reportText"), v.ReportTextVisible);
    for (const char* name : {"calculatorLabel", "calculatorInput", "calculateButton", "calculatorList"}) expect(QString(name) + " shown", Shown(name), v.CalculatorVisible);
    for (const char* name : {"modelList", "xTransformList", "yTransformList", "generalFormCheck", "constTermCheck", "backgroundCheck", "xTitleEdit", "yTitleEdit", "backgroundEdit"})
      expect(QString(name) + " enabled", enabled(name), v.PanelInputsEnabled);
    // A hidden button's enabled flag is not seen: the model list changes it only when the state changes.
    expect("xFromYButton shown", Shown("xFromYButton"), v.XFromYButtonVisible);
    if (v.XFromYButtonVisible) expect("xFromYButton enabled", enabled("xFromYButton"), v.XFromYButtonEnabled);
    expect("yFromXButton shown", Shown("yFromXButton"), v.YFromXButtonVisible);
    if (v.YFromXButtonVisible) expect("yFromXButton enabled", enabled("yFromXButton"), v.YFromXButtonEnabled);
    expect("calculateButton default", Find<QPushButton>("calculateButton").isDefault(), v.CalculateButtonDefault);
    expect("reportButton shown", Shown("reportButton"), v.ReportButtonVisible);
    if (v.ReportButtonVisible) expect("reportButton enabled", enabled("reportButton"), v.ReportButtonEnabled);
    expect("clearButton shown", Shown("clearButton"), v.ClearButtonVisible);
    expect("pasteButton enabled", enabled("pasteButton"), v.PasteButtonEnabled);
    if (Find<QPushButton>("fitButton").text() != FromUtf8(v.FitButtonCaption)) Problems << "fitButton caption " + Find<QPushButton>("fitButton").text();

    const int item = Find<QComboBox>("modelList").currentIndex();
    if (W().CurrentModel != ModelForItem(item)) Problems << "CurrentModel is not the model list's item";
    expect("generalFormCheck shown", Shown("generalFormCheck"), item == 4);
    expect("constTermCheck shown", Shown("constTermCheck"), item == 4 || item == 8);

    if (v.ChangesCalculatorCaptions) {
      const QTreeWidget& list = Find<QTreeWidget>("calculatorList");
      if (Find<QLabel>("calculatorLabel").text() != FromUtf8(v.CalculatorLabelCaption) || list.headerItem()->text(0) != FromUtf8(v.Column0Caption) ||
          list.headerItem()->text(1) != FromUtf8(v.Column1Caption))
        Problems << "calculator captions";
      bool same = list.topLevelItemCount() == static_cast<int>(W().CalcRows.size());
      for (int i = 0; same && i < list.topLevelItemCount(); ++i)
        same = list.topLevelItem(i)->text(0) == FromUtf8(W().CalcRows[i].Input) && list.topLevelItem(i)->text(1) == FromUtf8(W().CalcRows[i].Result);
      if (!same) Problems << "the list does not show the calculator's rows";
    }
    if (W().ViewState == 0) {
      const QModelIndex current = F->Grid().currentIndex();
      const QLineEdit* editor = F->Grid().Editor();
      if (current.isValid() && editor && editor->text() != FromUtf8(W().Grid.Cell(current.column() + 1, current.row() + 1)))
        Problems << "the cell editor shows a stale text";
    }
  }

  QStringList Problems;

 private slots:
  void initTestCase() {
    PrepareTestApplication();
    TestHandler = qInstallMessageHandler(QuietHandler);
  }

  void randomUserActionsKeepTheWindowConsistent() {
    const std::uint64_t seed = FromEnvironment("QUORVEL_SOAK_SEED", 20240611);
    const int count = static_cast<int>(FromEnvironment("QUORVEL_SOAK_ACTIONS", 5000));
    qInfo("seed %llu, %d actions", static_cast<unsigned long long>(seed), count);
    Random random(seed);
    R = &random;
    ShownForm form;
    F = &form;
    ModalAnswerer answers(random);
    const QStringList captions = {"错误", "Info", "About", "退出", "清除"};
    QStringList recent;
    int fits = 0;
    QList<int> inState(5);

    for (int index = 0; index < count; ++index) {
      const QList<Action> actions = Possible();
      int total = 0;
      for (const Action& a : actions) total += a.Weight;
      int pick = R->Below(total);
      qsizetype chosen = 0;
      while (pick >= actions[chosen].Weight) pick -= actions[chosen++].Weight;
      const Action& action = actions[chosen];
      recent << QStringLiteral("#%1 %2").arg(index).arg(action.Name);
      if (recent.size() > 8) recent.removeFirst();
      const Sheet before = W().Grid;
      const int stateBefore = W().ViewState;
      Problems.clear();
      // The offscreen platform does not always give the activation back when a modal box closes; a user
      // works in the active window, with its focus.
      if (QApplication::activeWindow() != &form.Form) {
        form.Form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form.Form)) QFAIL("the main window does not become active");
      }

      action.Run();
      QCoreApplication::processEvents();
      if (stateBefore == 0 && W().ViewState == 1) ++fits;
      ++inState[W().ViewState];

      // Closing the window with standards in the sheet asks first (answered No); an empty sheet closes.
      if (!form.Form.isVisible()) {
        if (LastUsedRow(W().Grid) != 0) Problems << "the window closed with standards in the sheet";
        form.Form.show();
        if (!QTest::qWaitForWindowActive(&form.Form)) Problems << "the window did not come back";
      }
      if (QApplication::activeModalWidget()) Problems << "a modal window is still open";
      if (!action.EditsSheet && !(W().Grid == before)) Problems << "the sheet changed";
      for (const QString& caption : answers.Captions)
        if (!captions.contains(caption)) Problems << "a message box captioned " + caption;
      answers.Captions.clear();
      if (!answers.Unexpected.isEmpty()) Problems << "unexpected modal windows: " + answers.Unexpected.join(", ");
      CheckControls();
      if (!Problems.isEmpty())
        QFAIL(qPrintable(QStringLiteral("seed %1, action #%2 (%3): %4\nlast actions:\n%5")
                             .arg(seed)
                             .arg(index)
                             .arg(action.Name, Problems.join("; "), recent.join('\n'))));
    }
    qInfo("%d actions, %d fits drawn, %d parameter dialogs, %d message boxes; actions ending in states 0..4: %d %d %d %d %d",
          count, fits, answers.Dialogs, answers.Boxes, inState[0], inState[1], inState[2], inState[3], inState[4]);
  }
};

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
