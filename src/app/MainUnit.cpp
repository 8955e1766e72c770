/*
 * Runs the main window: it turns clicks, keys and mouse presses into calls on the assay routines
 * and shows what they leave in the Workspace W. W.ViewState selects the view: 0 the sheet, 1 the
 * curve picture, 2 and 3 the two calculator directions, 4 the report. A handler that switches
 * views sets it and then calls ApplyViewState, which brings the controls into line. ReadPanel
 * gives the routines the inputs as plain values instead of widgets. After a routine changes
 * W.Grid, W.CalcRows or Canvas, the handler must refresh the sheet model, the list or the picture
 * itself.
 */
#include "app/MainUnit.h"

#include <limits>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>

#include "app/appearance.h"
#include "app/platefiles.h"
#include "assay/calcstats.h"
#include "assay/calculator.h"
#include "assay/cliptext.h"
#include "assay/fitcommands.h"
#include "assay/report.h"
#include "assay/sheet.h"
#include "assay/stats.h"
#include "assay/statstext.h"
#include "assay/viewstate.h"
#include "models/modeltable.h"

namespace quorvel {
namespace {

// The picture fills the view panel's client area.
constexpr int PictureWidth = 429;
constexpr int PictureHeight = 405;

constexpr const char* HelpFailure =
    "打开帮助文件时出现错误. \r"
    "请检查帮助文件是否存在, HTM文件是否有关联的应用程序, 等等.\r"
    "帮助文件应该在该程序文件所在文件夹下的\\Help子文件夹中, 名字为EIA_Readme.htm    ";
constexpr const char* QuitQuestion = "您确定您真的要退出Quorvel计算程序吗?";
constexpr const char* Credits =
    "Quorvel Calc 回归/拟合计算程序 v 0.1\r"
    "免疫分析标准曲线的回归与拟合计算: 十种曲线模型, 曲线图, 回归报告和浓度换算.\r"
    "感谢所有提出建议和测试数据的实验室同事.";

// The check boxes' states kept between runs.
constexpr const char* SettingsOrganisation = "Quorvel";
constexpr const char* SettingsApplication = "Quorvel Calc";
constexpr const char* StatsKey = "ShowStatistics";
constexpr const char* LogAxisKey = "LogDoseAxis";

void KeepSetting(const char* Key, bool Value) {
  QSettings settings(QString::fromLatin1(SettingsOrganisation), QString::fromLatin1(SettingsApplication));
  settings.setValue(QString::fromLatin1(Key), Value);
}

// A key that was never stored reads as false, so both check boxes start cleared on a first run.
bool KeptSetting(const char* Key) {
  const QSettings settings(QString::fromLatin1(SettingsOrganisation), QString::fromLatin1(SettingsApplication));
  return settings.value(QString::fromLatin1(Key), false).toBool();
}

// Widths of the calculator list's columns: its own two, or with the interval and the flags.
constexpr int PlainColumnWidths[] = {120, 270};
// ShowCalcRows indexes this by column, so it needs one entry per caption: the two base captions
// plus interval and flags make four.
constexpr int StatsColumnWidths[] = {80, 100, 140, 90};

// The length is passed along, so text with an embedded null character is converted whole instead
// of ending there.
QString Q(const std::string& Utf8) { return QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size())); }

bool IsPress(const QEvent& Event) {
  // The second press of a double-click arrives as MouseButtonDblClick; it is a press all the same.
  return Event.type() == QEvent::MouseButtonPress || Event.type() == QEvent::MouseButtonDblClick;
}

}  // namespace

TMainForm::TMainForm(HelpOpener& Help, QWidget* Parent)
    : QWidget(Parent), Canvas(PictureWidth, PictureHeight, QApplication::font()), Help(Help) {
  ui.setupUi(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(627, 457);
  // Both centres are subtracted to get the top left corner: on a free area of 1920 x 1040 at the
  // origin, (959, 519) - (313, 228) puts the window at (646, 291).
  if (const QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());
  W.Catalogue.Reviewer = &Reviewer;
  FormCreate();
}

void TMainForm::FormCreate() {
  W.ViewState = 0;

  Cells = new SheetModel(W.Grid, this);
  CellEditing = new SheetDelegate(this);
  CellEditing->EditorOpened = [this](const QModelIndex& Cell) { cellEditorOpened(Cell); };
  CellEditing->EditTextChanged = [this](const QModelIndex& Cell, QLineEdit& Editor, const QString& Text) {
    cellEditTextChanged(Cell, Editor, Text);
  };
  CellEditing->KeyHook = [this](QKeyEvent& Key) { return sheetKeyPressed(Key); };
  ui.sheet->setFont(SheetFont());
  ui.sheet->setModel(Cells);
  ui.sheet->setItemDelegate(CellEditing);
  ui.sheet->installEventFilter(this);
  // A header view receives its mouse presses on its viewport; a filter on the header itself would
  // miss the presses on row numbers.
  ui.sheet->verticalHeader()->viewport()->installEventFilter(this);

  ui.reportText->setFont(SheetFont());
  // Qt's default limit of 32,767 characters would silently cut a pasted line of thousands of values.
  ui.calculatorInput->setMaxLength(std::numeric_limits<int>::max());
  ui.calculatorList->setColumnWidth(0, PlainColumnWidths[0]);
  ui.calculatorList->setColumnWidth(1, PlainColumnWidths[1]);
  ui.picture->setPixmap(QPixmap::fromImage(Canvas.Image()));
  // Both boxes stay hidden until modelListChanged shows them for the list items that use them.
  ui.generalFormCheck->hide();
  ui.constTermCheck->hide();

  QPalette quit = ui.quitButton->palette();
  quit.setColor(QPalette::ButtonText, quit.color(QPalette::Highlight));
  ui.quitButton->setPalette(quit);
  // Alt+R belongs to the fit button; a second owner would make Qt ignore it. The caption keeps its R.
  ui.reportButton->setShortcut(QKeySequence());

  ui.commandPanel->installEventFilter(this);
  ui.fitButton->installEventFilter(this);
  ui.backgroundEdit->installEventFilter(this);

  // Restored before the toggled signals are connected, so that loading a setting neither writes it
  // back nor starts a redraw.
  ui.statsCheck->setChecked(KeptSetting(StatsKey));
  ui.logAxisCheck->setChecked(KeptSetting(LogAxisKey));

  connect(ui.modelList, &QComboBox::currentIndexChanged, this, &TMainForm::modelListChanged);
  connect(ui.statsCheck, &QCheckBox::toggled, this, &TMainForm::statsCheckToggled);
  connect(ui.logAxisCheck, &QCheckBox::toggled, this, &TMainForm::logAxisCheckToggled);
  connect(ui.fitButton, &QPushButton::clicked, this, &TMainForm::fitButtonClicked);
  connect(ui.xFromYButton, &QPushButton::clicked, this, &TMainForm::xFromYButtonClicked);
  connect(ui.yFromXButton, &QPushButton::clicked, this, &TMainForm::yFromXButtonClicked);
  connect(ui.copyButton, &QPushButton::clicked, this, &TMainForm::copyButtonClicked);
  connect(ui.helpButton, &QPushButton::clicked, this, &TMainForm::helpButtonClicked);
  connect(ui.quitButton, &QPushButton::clicked, this, &QWidget::close);
  connect(ui.calculateButton, &QPushButton::clicked, this, &TMainForm::calculateButtonClicked);
  connect(ui.reportButton, &QPushButton::clicked, this, &TMainForm::reportButtonClicked);
  connect(ui.clearButton, &QPushButton::clicked, this, &TMainForm::clearButtonClicked);
  connect(ui.pasteButton, &QPushButton::clicked, this, &TMainForm::pasteButtonClicked);
  // Made after the connections above, so that its handlers of the same buttons run after the form's.
  Files = new PlateFiles(*this, *ui.commandPanel, W, Messages, [this] { return ReadPanel(); }, [this] {
    // PlateFiles gets this callback to bring the window back to the sheet. The model hears of the
    // changed grid first; view 0 is applied before the focus is set, because a hidden sheet could
    // not take it yet.
    Cells->SheetChanged();
    W.ViewState = 0;
    ApplyViewState();
    ui.sheet->setCurrentIndex(Cells->index(0, 0));
    ui.sheet->setFocus();
  });

  ApplyViewState();
  ui.sheet->setCurrentIndex(Cells->index(0, 0));
  ui.sheet->setFocus();
}

// Takes the inputs as they stand, whether or not a control is visible or enabled. The background
// is passed on as raw text; nothing is parsed or checked here.
PanelInputs TMainForm::ReadPanel() const {
  PanelInputs in;
  in.ModelItem = ui.modelList->currentIndex();
  in.GeneralForm = ui.generalFormCheck->isChecked();
  in.ConstTerm = ui.constTermCheck->isChecked();
  in.SubtractBackground = ui.backgroundCheck->isChecked();
  in.BackgroundText = ui.backgroundEdit->text().toStdString();
  in.XTransform = ui.xTransformList->currentIndex();
  in.YTransform = ui.yTransformList->currentIndex();
  in.XTitle = ui.xTitleEdit->text().toStdString();
  in.YTitle = ui.yTitleEdit->text().toStdString();
  return in;
}

// ViewControlsFor decides from the state and the model what each control should look like; this
// method only carries that out. Call it after each change of W.ViewState, or the controls go on
// showing the previous view.
void TMainForm::ApplyViewState() {
  const ViewControls v = ViewControlsFor(W.ViewState, W.CurrentModel);
  ui.sheet->setVisible(v.SheetVisible);
  ui.picture->setVisible(v.PictureVisible);
  ui.reportText->setVisible(v.ReportTextVisible);
  for (QWidget* c : std::initializer_list<QWidget*>{ui.calculatorLabel, ui.calculatorInput, ui.calculateButton,
                                                    ui.calculatorList})
    c->setVisible(v.CalculatorVisible);
  for (QWidget* c : std::initializer_list<QWidget*>{ui.modelList, ui.xTransformList, ui.yTransformList,
                                                    ui.generalFormCheck, ui.constTermCheck, ui.backgroundCheck,
                                                    ui.xTitleEdit, ui.yTitleEdit, ui.backgroundEdit})
    c->setEnabled(v.PanelInputsEnabled);
  ui.xFromYButton->setVisible(v.XFromYButtonVisible);
  ui.xFromYButton->setEnabled(v.XFromYButtonEnabled);
  ui.yFromXButton->setVisible(v.YFromXButtonVisible);
  ui.yFromXButton->setEnabled(v.YFromXButtonEnabled);
  ui.calculateButton->setDefault(v.CalculateButtonDefault);
  ui.reportButton->setVisible(v.ReportButtonVisible);
  ui.reportButton->setEnabled(v.ReportButtonEnabled);
  ui.clearButton->setVisible(v.ClearButtonVisible);
  ui.pasteButton->setEnabled(v.PasteButtonEnabled);
  ui.fitButton->setText(Q(v.FitButtonCaption));
  // Views that leave the captions alone stop here, which keeps the calculator's rows and the typed
  // input. The others start over with new headings, rebuilt rows and an empty input line.
  if (!v.ChangesCalculatorCaptions) return;
  ui.calculatorLabel->setText(Q(v.CalculatorLabelCaption));
  ui.calculatorList->setHeaderLabels({Q(v.Column0Caption), Q(v.Column1Caption)});
  // The order matters: ShowCalcRows reads W.CalcRows, which is rebuilt here, and takes its first
  // two captions from the header set just above.
  RebuildCalculator(W, ReadPanel());
  ShowCalcRows();
  ui.calculatorInput->clear();
  ui.calculatorInput->setFocus();
}

// Refills the list from W.CalcRows, with two columns or, when the statistics are shown, four. Call
// it after every change to those rows; the list does not follow them by itself.
void TMainForm::ShowCalcRows() {
  QTreeWidget& list = *ui.calculatorList;
  list.clear();
  const bool stats = ShowsCalcStats();
  // Must run parallel to W.CalcRows: columns[i] is read below for each row i without a range
  // check.
  const std::vector<CalcStatColumns> columns =
      stats ? CalculatorStatsRows(W, ReadPanel()) : std::vector<CalcStatColumns>{};
  const QTreeWidgetItem& header = *list.headerItem();
  // Only the first two captions are taken over. With the statistics switched on twice in a row the
  // list therefore gets 2 + 2 captions again and does not grow to six.
  QStringList captions{header.text(0), header.text(1)};
  if (stats) captions << QString::fromUtf8(PredictionIntervalCaption) << QString::fromUtf8(FlagsCaption);
  // Setting the labels alone can add columns but not remove them, so going from four back to two
  // needs the explicit count.
  list.setColumnCount(static_cast<int>(captions.size()));
  list.setHeaderLabels(captions);
  for (int c = 0; c < list.columnCount(); ++c)
    list.setColumnWidth(c, stats ? StatsColumnWidths[c] : PlainColumnWidths[c]);

  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(W.CalcRows.size()));
  for (std::size_t i = 0; i < W.CalcRows.size(); ++i) {
    QStringList texts{Q(W.CalcRows[i].Input), Q(W.CalcRows[i].Result)};
    if (stats) texts << Q(columns[i].Interval) << Q(columns[i].Flags);
    rows.append(new QTreeWidgetItem(texts));
  }
  // The items were made without a parent; the list takes ownership of them here.
  list.addTopLevelItems(rows);
  list.scrollToBottom();
}

bool TMainForm::ShowsCalcStats() const { return W.ViewState == 2 && ui.statsCheck->isChecked(); }

PlotOptions TMainForm::PictureOptions() const {
  PlotOptions options;
  options.LogX = ui.logAxisCheck->isChecked();
  return options;
}

// Sees events before the watched widget does. Returning true withholds the event from the widget;
// falling through to the base class lets the widget handle it as usual.
bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (IsPress(*Event)) {
    const auto& mouse = static_cast<const QMouseEvent&>(*Event);
    if (Watched == ui.fitButton) {
      // The press is noted but not consumed, so the button still produces its click. The modifiers
      // are therefore recorded before fitButtonClicked runs.
      fitButtonPressed(mouse.modifiers());
    } else if (Watched == ui.commandPanel) {
      // Only the panel's free surface: a press on one of its controls reaches here by propagation.
      if (!ui.commandPanel->childAt(mouse.position().toPoint())) commandPanelPressed(mouse.modifiers());
    } else if (Watched == ui.sheet->verticalHeader()->viewport()) {
      // Sections count from 0 and sheet rows from 1, so section 4 is row 5. A press below the last
      // row gives -1 and changes nothing, but it is consumed like the others, which keeps the
      // header from selecting a row.
      const int section = ui.sheet->verticalHeader()->logicalIndexAt(mouse.position().toPoint());
      if (section >= 0) rowNumberPressed(section + 1);
      return true;
    } else if (Watched == ui.backgroundEdit && Event->type() == QEvent::MouseButtonDblClick) {
      ui.backgroundEdit->selectAll();
      // Consumed, since the edit's own handling of a double-click would select a single word in
      // place of the whole text.
      return true;
    }
  } else if (Watched == ui.sheet &&
             (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)) {
    // One keystroke can come through here twice. Accepting the ShortcutOverride makes Qt deliver
    // the key as an ordinary KeyPress instead of firing a shortcut, and the KeyPress then does the
    // work.
    if (sheetKeyPressed(static_cast<QKeyEvent&>(*Event))) {
      Event->accept();
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TMainForm::keyPressEvent(QKeyEvent* Event) {
  // calculateButton is the default button of the calculator views; a focused button takes Enter itself.
  const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  if (enter && (W.ViewState == 2 || W.ViewState == 3)) {
    ui.calculateButton->click();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TMainForm::closeEvent(QCloseEvent* Event) {
  if (FormCloseQuery()) {
    Event->accept();
  } else {
    Event->ignore();
  }
}

// Unsaved work is left to the question of PlateFiles. Otherwise an empty sheet closes at once, and
// a sheet with any used row asks for confirmation. The quit button and the title bar both arrive
// here through closeEvent.
bool TMainForm::FormCloseQuery() {
  if (Files->Unsaved()) return Files->MayLeave(PlateFiles::Leaving::Quit);
  return LastUsedRow(W.Grid) == 0 || Messages.AskYesNo("退出", QuitQuestion);
}

void TMainForm::commandPanelPressed(Qt::KeyboardModifiers Modifiers) {
  // All three keys must be held together; Ctrl+Alt alone does nothing.
  if (Modifiers.testFlags(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
    Messages.ShowInfo("About", Credits);
}

void TMainForm::fitButtonPressed(Qt::KeyboardModifiers Modifiers) {
  FitButtonPressed(W, Modifiers.testFlag(Qt::ControlModifier), Modifiers.testFlag(Qt::AltModifier),
                   Modifiers.testFlag(Qt::ShiftModifier));
}

// The picture is copied from Canvas even when the fit is refused, so the label always matches what
// Canvas holds. FitButtonClicked may change W.ViewState, hence the check for view 0 after the view
// is applied.
void TMainForm::fitButtonClicked() {
  const bool Rebuild = FitButtonClicked(W, ReadPanel(), Messages, Canvas, PictureOptions());
  ui.picture->setPixmap(QPixmap::fromImage(Canvas.Image()));
  if (!Rebuild) return;  // a refused sheet: the view stays as it is, and so does the focus
  ApplyViewState();
  if (W.ViewState == 0) ui.sheet->setFocus();
}

void TMainForm::xFromYButtonClicked() {
  W.ViewState = 2;
  ApplyViewState();
}

void TMainForm::yFromXButtonClicked() {
  W.ViewState = 3;
  ApplyViewState();
}

void TMainForm::copyButtonClicked() {
  QClipboard& clipboard = *QGuiApplication::clipboard();
  switch (W.ViewState) {
    case 0:
      clipboard.setText(Q(SheetCopyText(W.Grid)));
      break;
    case 1:
      clipboard.setImage(Canvas.Image());
      break;
    case 2:
    case 3: {
      const QTreeWidgetItem& header = *ui.calculatorList->headerItem();
      const std::string caption0 = header.text(0).toStdString(), caption1 = header.text(1).toStdString();
      // The same test that decides the list's columns decides the copied ones, so the clipboard
      // follows what is on screen.
      clipboard.setText(Q(ShowsCalcStats() ? CalculatorStatsCopyText(caption0, caption1, W.CalcRows,
                                                                     CalculatorStatsRows(W, ReadPanel()))
                                           : CalculatorCopyText(caption0, caption1, W.CalcRows)));
      break;
    }
    case 4:
      // reportButtonClicked put the text into the box with bare line feeds, so it passes through
      // WithCrLf on its way to the clipboard.
      clipboard.setText(Q(WithCrLf(ui.reportText->toPlainText().toStdString())));
      break;
    default:
      break;
  }
}

void TMainForm::helpButtonClicked() {
  const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Help/EIA_Readme.htm");
  if (!QFileInfo(path).isFile()) {
    Messages.ShowError(HelpFailure);
    return;
  }
  // The window is a child of the form, which deletes it; closing it only hides it, so the pointer
  // stays good for the next request.
  if (!Guide) Guide = new HelpWindow(Help, this);
  if (!Guide->ShowDocument(path)) Messages.ShowError(HelpFailure);
}

void TMainForm::calculateButtonClicked() {
  CalculateLine(W, ReadPanel(), ui.calculatorInput->text().toStdString());
  ShowCalcRows();
  ui.calculatorInput->clear();
  ui.calculatorInput->setFocus();
}

void TMainForm::reportButtonClicked() {
  std::string report = BuildReport(W);
  if (ui.statsCheck->isChecked()) {
    // One options object serves both the calculation and the text, so the section describes the
    // settings its figures were computed with.
    const StatOptions options;
    report += BuildStatsSection(ComputeCurveStats(W, ReadPanel().XTransform, options), options);
  }
  ui.reportText->setPlainText(Q(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  W.ViewState = 4;
  ApplyViewState();
}

void TMainForm::clearButtonClicked() {
  if (W.ViewState == 0) {
    // Asked before anything is touched: a refusal leaves grid, selection and focus as they were.
    if (!Files->MayLeave(PlateFiles::Leaving::Clear)) return;
    ClearSheet(W.Grid);
    Cells->SheetChanged();
    ui.sheet->setCurrentIndex(Cells->index(0, 0));
    ui.sheet->setFocus();
  } else {
    ClearCalculator(W);
    ShowCalcRows();
    ui.calculatorInput->setFocus();
  }
}

void TMainForm::pasteButtonClicked() {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  // The clipboard may be empty or hold only an image; the button then does nothing.
  if (!clip || !clip->hasText()) return;
  const std::string text = clip->text().toStdString();
  if (W.ViewState == 0) {
    PasteIntoSheet(W.Grid, CurrentSheetRow(), text, Messages);
    Cells->SheetChanged();
  } else {
    // Taken for every state other than 0; ApplyViewState governs through PasteButtonEnabled in
    // which of them the button can be used.
    PasteIntoCalculator(W, ReadPanel(), text);
    ShowCalcRows();
  }
}

// Items count from 0: item 4 shows both boxes, item 8 only the constant term. A box that gets
// hidden keeps its check mark, and ReadPanel still reports it.
void TMainForm::modelListChanged(int Item) {
  W.CurrentModel = ModelForItem(Item);
  ui.generalFormCheck->setVisible(Item == 4);
  ui.constTermCheck->setVisible(Item == 4 || Item == 8);
}

void TMainForm::statsCheckToggled(bool Checked) {
  KeepSetting(StatsKey, Checked);
  // Only the list of state 2 has statistics columns. A report already on screen is not rebuilt;
  // the box is read again when the next one is made.
  if (W.ViewState == 2) ShowCalcRows();
}

void TMainForm::logAxisCheckToggled(bool Checked) {
  KeepSetting(LogAxisKey, Checked);
  // States 1 to 4 hold a fit, and the picture is that fit's.
  if (W.ViewState == 0) return;
  // Done even while the picture is hidden, so that going back to it or reading Picture() gives the
  // chosen axis.
  RedrawCurve(W, ReadPanel(), Messages, Canvas, PictureOptions());
  ui.picture->setPixmap(QPixmap::fromImage(Canvas.Image()));
}

// Serves both the grid, through eventFilter, and an open cell editor, through KeyHook. True means
// the key is used up and must not reach the widget.
bool TMainForm::sheetKeyPressed(QKeyEvent& Key) {
  const Qt::KeyboardModifiers mods = Key.modifiers();
  // Ctrl together with Alt is excluded because Windows reports AltGr that way, and AltGr types
  // characters on many keyboards.
  const bool ctrl = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier);
  const bool enter = (Key.key() == Qt::Key_Return || Key.key() == Qt::Key_Enter) && !mods.testFlag(Qt::ControlModifier);
  const bool insert = ctrl && Key.key() == Qt::Key_N;
  const bool remove = ctrl && Key.key() == Qt::Key_Y;
  if (!enter && !insert && !remove) return false;
  // Claimed before any shortcut sees it: Ctrl+Y would otherwise be the line editor's Redo.
  if (Key.type() == QEvent::ShortcutOverride) return true;

  const QModelIndex current = ui.sheet->currentIndex();
  if (!current.isValid()) return true;
  const int col = SheetModel::SheetCol(current);
  const int row = SheetModel::SheetRow(current);
  if (enter) {
    // On the last row Enter is still consumed but the selection stays put.
    if (row < SheetLastRow) ui.sheet->setCurrentIndex(current.siblingAtRow(current.row() + 1));
  } else if (insert) {
    // A false result means there is nothing to redraw, so the model is told only on success.
    if (InsertCell(W.Grid, col, row, Messages)) Cells->SheetChanged();
  } else {
    DeleteCell(W.Grid, col, row);
    Cells->SheetChanged();
  }
  return true;
}

void TMainForm::rowNumberPressed(int Row) {
  ToggleExclusion(W.Grid, Row);
  Cells->SheetChanged();
}

// Stores the text that cellEditTextChanged falls back on; without it a refused first paste would
// restore text from another cell.
void TMainForm::cellEditorOpened(const QModelIndex& Cell) {
  W.CellTextBeforeEdit = W.Grid.Cell(SheetModel::SheetCol(Cell), SheetModel::SheetRow(Cell));
}

// Writes every accepted change straight into the grid, without waiting for the editor to close. If
// a cell holds 12 and a 3 is typed, 123 becomes both the cell's text and the new fallback; pasting
// a text with a tab then brings back 123, not 12.
void TMainForm::cellEditTextChanged(const QModelIndex& Cell, QLineEdit& Editor, const QString& Text) {
  const int col = SheetModel::SheetCol(Cell);
  const int row = SheetModel::SheetRow(Cell);
  std::string text = Text.toStdString();
  // Line breaks and tabs arrive by pasting into the editor: the cell returns to its last accepted text.
  if (HasControlCharacter(text)) {
    W.Grid.Cell(col, row) = W.CellTextBeforeEdit;
    Editor.setText(Q(W.CellTextBeforeEdit));
  } else {
    W.Grid.Cell(col, row) = text;
    W.CellTextBeforeEdit = std::move(text);
  }
  Cells->CellChanged(col, row);
}

int TMainForm::CurrentSheetRow() const {
  const QModelIndex current = ui.sheet->currentIndex();
  // Without a current cell, pasting starts at the first row.
  return current.isValid() ? SheetModel::SheetRow(current) : 1;
}

}  // namespace quorvel
