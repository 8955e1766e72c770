/*
 * Joins the main window's controls to one Workspace, W, which holds the sheet, the fit and the
 * calculator's entries. W.ViewState picks what is on show: 0 the sheet, 1 the curve, 2 X from Y, 3
 * Y from X, 4 the report; once it has changed, ShowViewState brings the controls into line.
 * Calculations read the panel afresh through ReadPanel. Code here that edits W.Grid writes to it
 * directly and then tells Cells, the table model. The workChanged signal carries changes of the
 * work to the title and the plate view. FitConverged, set by the last fit, feeds the later quality
 * reviews.
 */
#include "app/mainwindow.h"

#include <limits>

#include <QCoreApplication>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include "app/appearance.h"
#include "app/datapaths.h"
#include "app/qttranslation.h"
#include "app/focusreturn.h"
#include "app/platefiles.h"
#include "app/potencydialog.h"
#include "app/plateview.h"
#include "assay/calcstats.h"
#include "assay/calctable.h"
#include "assay/calculator.h"
#include "assay/cliptext.h"
#include "assay/fitcommands.h"
#include "assay/numtext.h"
#include "assay/quality.h"
#include "assay/report.h"
#include "assay/sheet.h"
#include "assay/stats.h"
#include "assay/statstext.h"
#include "assay/viewstate.h"
#include "canvas/picture.h"
#include "models/modeltable.h"
#include "models/texts.h"
#include "plate/plateacceptance.h"
#include "ui_mainwindow.h"

namespace quorvel {
namespace {

// Only marked for translation here; the lookup happens when the text is shown, through Tr with the
// same context, "MainWindow". A different context there would not find the translation.
constexpr const char* HelpFailure = QUORVEL_TRANSLATE_NOOP("MainWindow",
    "打开帮助文件时出现错误. \r"
    "请检查帮助文件是否存在, HTM文件是否有关联的应用程序, 等等.\r"
    "帮助文件应该在该程序文件所在文件夹下的\\Help子文件夹中, 名字为EIA_Readme.htm    ");
constexpr const char* Credits = QUORVEL_TRANSLATE_NOOP("MainWindow",
    "Quorvel Calc 回归/拟合计算程序 v 0.1\r"
    "免疫分析标准曲线的回归与拟合计算: 十种曲线模型, 曲线图, 回归报告和浓度换算.\r"
    "感谢所有提出建议和测试数据的实验室同事.");

// The check boxes' states kept between runs.
void KeepSetting(const char* Key, bool Value) { KeptSettings().setValue(QString::fromLatin1(Key), Value); }
// False when the key has never been stored, so both boxes start unchecked on a first run.
bool KeptSetting(const char* Key) { return KeptSettings().value(QString::fromLatin1(Key), false).toBool(); }

// Widths of the calculator list's columns by their number: Y from X (dose, response); X from Y (response,
// dose, dilution); X from Y with the interval and the flags before the dilution.
constexpr int TwoColumnWidths[] = {120, 270};
constexpr int DilutionColumnWidths[] = {120, 200, 70};
constexpr int StatsColumnWidths[] = {50, 74, 146, 80, 60};
// ShowCalculatorRows reads one width per column from the returned array, so a table may have five
// columns at most; a wider one needs its own array here.
const int* ColumnWidths(int Count) {
  return Count == 2 ? TwoColumnWidths : Count == 3 ? DilutionColumnWidths : StatsColumnWidths;
}

constexpr const char* BadDilution = QUORVEL_TRANSLATE_NOOP("MainWindow", "错误: 稀释倍数必须是大于0的数字.");

// The messages of a command, shown and counted.
class CountedMessages final : public MessageSink {
 public:
  // Passes each message on to Shown and counts errors and notices. Questions are not counted:
  // fitOrGoBack takes a count above zero as a fit that did not converge, and a question says
  // nothing about that.
  explicit CountedMessages(MessageSink& Shown) : Shown(Shown) {}
  int Count = 0;
  void ShowError(const std::string& Text) override {
    ++Count;
    Shown.ShowError(Text);
  }
  void ShowInfo(const std::string& Caption, const std::string& Text) override {
    ++Count;
    Shown.ShowInfo(Caption, Text);
  }
  bool AskYesNo(const std::string& Caption, const std::string& Text) override { return Shown.AskYesNo(Caption, Text); }

 private:
  MessageSink& Shown;
};

// The quality review of the window's fit: the work's wells (the opened plate's kept ones among them), the
// options its setting lines give, the other model fitted as the window fits (only when Compare).
struct WindowReview {
  // When Work.Problem is set, the review was never run and Review holds only its defaults; Usable
  // has to be asked before its results are read.
  WindowQuality Work;
  QualityOptions Options;
  QualityReview Review;
  bool Usable() const { return Work.Problem.empty() && Review.Problem.empty(); }
};

// Collects the wells first, because the options come from the setting lines found with them, then
// overrides the two options the window decides itself. Converged is the caller's knowledge of the
// last fit; it is handed to the review as it stands.
WindowReview ReviewWindowFit(const Workspace& W, const PanelInputs& Panel, const PlateKeep& Keep, bool Converged,
                             bool Compare) {
  WindowReview R;
  R.Work = WindowQualityInputs(W, Panel, Keep);
  R.Options = QualityOptionsOf(R.Work.Settings);
  R.Options.CompareModels = Compare;
  R.Options.ExcludeOutliers = false;  // the window shows the flags; leaving wells out is the user's click
  if (R.Work.Problem.empty()) R.Review = ReviewRun(W, Converged, R.Work.Inputs, R.Options, SilentFit(Panel));
  return R;
}

bool IsPress(const QEvent& Event) {
  // The second press of a double-click arrives as MouseButtonDblClick; it is a press all the same.
  return Event.type() == QEvent::MouseButtonPress || Event.type() == QEvent::MouseButtonDblClick;
}

}  // namespace

// Canvas takes the application's font as it is at this moment, so PrepareApplication has to run
// before the window is built, as main does; otherwise the picture would be drawn in another font
// than the controls.
MainWindow::MainWindow(HelpOpener& Help, QWidget* Parent)
    : QWidget(Parent),
      ui(std::make_unique<Ui::MainWindow>()),
      Canvas(PlatePictureWidth, PlatePictureHeight, QApplication::font()),
      Help(Help) {
  ui->setupUi(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(627, 457);
  // Centres the window in the area left free by task bars. With an area of 1920 by 1040 at the
  // origin, its centre is (959, 519) and the window's own is (313, 228), so the window goes to
  // (646, 291).
  if (const QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());
  W.Catalogue.Reviewer = &Reviewer;
  W.ViewState = 0;
  // The order matters: SetUpControls creates Cells, which ConnectControls connects, and restores
  // the check boxes while nothing listens. Were they connected already, showStatistics would run
  // and reach for Files, which ConnectControls creates last among the helpers.
  SetUpControls();
  ConnectControls();
  ShowViewState();
  ui->sheet->setCurrentIndex(Cells->index(0, 0));
  ui->sheet->setFocus();
  // Not kept in a member: it makes itself a child of this window and is deleted with it.
  new FocusReturn(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::SetUpControls() {
  Cells = new SheetModel(W.Grid, this);
  CellEditing = new SheetDelegate(this);
  // An editor's life in two hooks: opening it stores the cell's text as the one to fall back to,
  // and each change of its text then goes through takeCellText into W.Grid. The edit is thus in
  // the workspace before the editor closes.
  CellEditing->EditorOpened = [this](const QModelIndex& Cell) { rememberCellText(Cell); };
  CellEditing->EditTextChanged = [this](const QModelIndex& Cell, QLineEdit& Editor, const QString& Text) {
    takeCellText(Cell, Editor, Text);
  };
  // The same handler serves the keys typed in a cell's editor and, through eventFilter, those sent
  // to the sheet itself.
  CellEditing->KeyHook = [this](QKeyEvent& Key) { return editSheetByKey(Key); };
  ui->sheet->setFont(SheetFont());
  ui->sheet->setModel(Cells);
  ui->sheet->setItemDelegate(CellEditing);
  ui->sheet->installEventFilter(this);
  // A header is a scroll area, and its mouse events arrive at its viewport; a filter on the header
  // itself would not see the presses.
  ui->sheet->verticalHeader()->viewport()->installEventFilter(this);
  // No strip between the Y column and the scroll bar.
  ui->sheet->resize(ui->sheet->WidthForColumns(), ui->sheet->height());

  ui->reportText->setFont(SheetFont());
  // Qt's default limit of 32,767 characters would silently cut a pasted line of thousands of values.
  ui->calculatorInput->setMaxLength(std::numeric_limits<int>::max());
  ui->calculatorList->setColumnWidth(0, TwoColumnWidths[0]);
  ui->calculatorList->setColumnWidth(1, TwoColumnWidths[1]);
  ui->picture->setPixmap(QPixmap::fromImage(Canvas.Image()));
  // The view is taller than the picture: the strip below it is the picture's white.
  QPalette white = ui->picture->palette();
  white.setColor(QPalette::Window, Qt::white);
  ui->picture->setPalette(white);
  ui->picture->setAutoFillBackground(true);
  // Hidden by hand, as chooseModel, which shows them for the models that use them, runs only when
  // the model changes.
  ui->generalFormCheck->hide();
  ui->constTermCheck->hide();

  // The open button's menu: the recent files, filled when it opens.
  RecentFiles = new QMenu(ui->openButton);
  RecentFiles->setObjectName(QStringLiteral("recentMenu"));
  ui->openButton->setMenu(RecentFiles);

  ui->commandPanel->installEventFilter(this);
  ui->fitButton->installEventFilter(this);
  ui->backgroundEdit->installEventFilter(this);

  ui->statsCheck->setChecked(KeptSetting(StatsSettingKey));
  ui->logAxisCheck->setChecked(KeptSetting(LogAxisSettingKey));
}

void MainWindow::ConnectControls() {
  // Connected before the workChanged connection of the same list below. Qt calls slots in the
  // order of their connection, so W.CurrentModel is already the new model when the listeners of
  // workChanged run.
  connect(ui->modelList, &QComboBox::currentIndexChanged, this, &MainWindow::chooseModel);
  connect(ui->statsCheck, &QCheckBox::toggled, this, &MainWindow::showStatistics);
  connect(ui->logAxisCheck, &QCheckBox::toggled, this, &MainWindow::useLogDoseAxis);
  connect(ui->fitButton, &QPushButton::clicked, this, &MainWindow::fitOrGoBack);
  connect(ui->xFromYButton, &QPushButton::clicked, this, &MainWindow::showXFromYCalculator);
  connect(ui->yFromXButton, &QPushButton::clicked, this, &MainWindow::showYFromXCalculator);
  connect(ui->copyButton, &QPushButton::clicked, this, &MainWindow::copyView);
  connect(ui->helpButton, &QPushButton::clicked, this, &MainWindow::showHelp);
  connect(ui->quitButton, &QPushButton::clicked, this, &QWidget::close);
  connect(ui->calculateButton, &QPushButton::clicked, this, &MainWindow::calculateEntry);
  connect(ui->reportButton, &QPushButton::clicked, this, &MainWindow::showReport);
  connect(ui->clearButton, &QPushButton::clicked, this, &MainWindow::clearSheetOrCalculator);
  connect(ui->pasteButton, &QPushButton::clicked, this, &MainWindow::pasteClipboard);
  connect(ui->potencyButton, &QPushButton::clicked, this, &MainWindow::showPotency);

  // The work a plate file holds: the sheet's cells and marks, the panel's inputs (the calculator's entries
  // are told by their handlers).
  connect(Cells, &QAbstractItemModel::dataChanged, this, &MainWindow::workChanged);
  connect(Cells, &QAbstractItemModel::headerDataChanged, this, &MainWindow::workChanged);
  for (QComboBox* list : {ui->modelList, ui->xTransformList, ui->yTransformList})
    connect(list, &QComboBox::currentIndexChanged, this, &MainWindow::workChanged);
  for (QCheckBox* check : {ui->generalFormCheck, ui->constTermCheck, ui->backgroundCheck})
    connect(check, &QCheckBox::toggled, this, &MainWindow::workChanged);
  for (QLineEdit* edit : {ui->backgroundEdit, ui->xTitleEdit, ui->yTitleEdit})
    connect(edit, &QLineEdit::textChanged, this, &MainWindow::workChanged);

  // PlateFiles gets functions instead of values: the first reads the panel as it is at the time of
  // the call, the second puts an opened plate's inputs back into the window.
  Files = new PlateFiles(*this, W, Messages, [this] { return ReadPanel(); },
                         [this](const PanelInputs& Inputs) { ShowOpenedPlate(Inputs); });
  connect(this, &MainWindow::workChanged, Files, &PlateFiles::RefreshTitle);
  connect(ui->openButton, &QToolButton::clicked, Files, &PlateFiles::Open);
  connect(ui->saveButton, &QPushButton::clicked, Files, &PlateFiles::Save);
  // Runs at each opening of the menu. The plate view's entry is added after the recent files, so
  // it stands last, below the separator.
  connect(RecentFiles, &QMenu::aboutToShow, Files, [this] {
    Files->FillRecentMenu(*RecentFiles);
    RecentFiles->addSeparator();
    connect(RecentFiles->addAction(QCoreApplication::translate("MainWindow", "板图(&W)...\tCtrl+M")), &QAction::triggered, this,
            &MainWindow::showPlateView);
  });
  // K and V on the buttons: the panel's other accelerators already hold O and S.
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this), &QShortcut::activated, Files, &PlateFiles::Open);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, Files, &PlateFiles::Save);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this), &QShortcut::activated, Files,
          &PlateFiles::SaveAs);
  // This is what makes Ctrl+M work. The menu entry only displays the keys, as text after its tab,
  // and does not exist before the menu is first opened.
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this), &QShortcut::activated, this,
          &MainWindow::showPlateView);
}

// Takes a copy of the inputs, so a calculation works on one consistent set. List positions are
// passed as indices, -1 when nothing is selected, and texts as UTF-8.
PanelInputs MainWindow::ReadPanel() const {
  PanelInputs in;
  in.ModelItem = ui->modelList->currentIndex();
  in.GeneralForm = ui->generalFormCheck->isChecked();
  in.ConstTerm = ui->constTermCheck->isChecked();
  in.SubtractBackground = ui->backgroundCheck->isChecked();
  in.BackgroundText = ui->backgroundEdit->text().toStdString();
  in.XTransform = ui->xTransformList->currentIndex();
  in.YTransform = ui->yTransformList->currentIndex();
  in.XTitle = ui->xTitleEdit->text().toStdString();
  in.YTitle = ui->yTitleEdit->text().toStdString();
  return in;
}

// The reverse of ReadPanel; an input added to one belongs in the other too. The setters emit
// signals as they go: a changed model runs chooseModel, and workChanged can go out while the panel
// still mixes old and new inputs.
void MainWindow::ShowPanel(const PanelInputs& In) {
  ui->modelList->setCurrentIndex(In.ModelItem);
  ui->generalFormCheck->setChecked(In.GeneralForm);
  ui->constTermCheck->setChecked(In.ConstTerm);
  ui->backgroundCheck->setChecked(In.SubtractBackground);
  ui->backgroundEdit->setText(FromUtf8(In.BackgroundText));
  ui->xTransformList->setCurrentIndex(In.XTransform);
  ui->yTransformList->setCurrentIndex(In.YTransform);
  ui->xTitleEdit->setText(FromUtf8(In.XTitle));
  ui->yTitleEdit->setText(FromUtf8(In.YTitle));
}

// W must already hold the opened plate, as its dilutions are read here. The row marks go first
// because they describe the fit of the sheet that was there before.
void MainWindow::ShowOpenedPlate(const PanelInputs& Inputs) {
  Cells->SetRowMarks({});
  ShowPanel(Inputs);
  // The next entry takes the dilution of the plate's last unknown, as if its entries had been typed.
  ui->dilutionEdit->setText(FromUtf8(DilutionText(W.XFromYDilutions.empty() ? 1 : W.XFromYDilutions.back())));
  // W.Grid was replaced without the model's knowledge; this makes the table show the new cells.
  Cells->SheetChanged();
  W.ViewState = 0;
  ShowViewState();
  ui->sheet->setCurrentIndex(Cells->index(0, 0));
  ui->sheet->setFocus();
}

// Expects W.ViewState and W.CurrentModel to be set already and derives the state of the controls
// from them, so a handler changes the state first and calls this afterwards.
void MainWindow::ShowViewState() {
  const ViewControls v = ViewControlsFor(W.ViewState, W.CurrentModel);
  ui->sheet->setVisible(v.SheetVisible);
  ui->picture->setVisible(v.PictureVisible);
  ui->reportText->setVisible(v.ReportTextVisible);
  for (QWidget* c : std::initializer_list<QWidget*>{ui->calculatorLabel, ui->calculatorInput, ui->calculateButton,
                                                    ui->calculatorList})
    c->setVisible(v.CalculatorVisible);
  // Only X from Y takes a dilution; in state 3 ReadDilution leaves the factor at its caller's 1.
  ui->dilutionLabel->setVisible(v.CalculatorVisible && W.ViewState == 2);
  ui->dilutionEdit->setVisible(v.CalculatorVisible && W.ViewState == 2);
  for (QWidget* c : std::initializer_list<QWidget*>{ui->modelList, ui->xTransformList, ui->yTransformList,
                                                    ui->generalFormCheck, ui->constTermCheck, ui->backgroundCheck,
                                                    ui->xTitleEdit, ui->yTitleEdit, ui->backgroundEdit})
    c->setEnabled(v.PanelInputsEnabled);
  ui->xFromYButton->setVisible(v.XFromYButtonVisible);
  ui->xFromYButton->setEnabled(v.XFromYButtonEnabled);
  ui->yFromXButton->setVisible(v.YFromXButtonVisible);
  ui->yFromXButton->setEnabled(v.YFromXButtonEnabled);
  ui->calculateButton->setDefault(v.CalculateButtonDefault);
  ui->reportButton->setVisible(v.ReportButtonVisible);
  ui->reportButton->setEnabled(v.ReportButtonEnabled);
  ui->clearButton->setVisible(v.ClearButtonVisible);
  ui->pasteButton->setEnabled(v.PasteButtonEnabled);
  ui->fitButton->setText(FromUtf8(v.FitButtonCaption));
  // The other views end here. For a calculator view the entries are worked out again with the
  // present panel before they are listed, since the list shows what W holds; the input field then
  // gets the focus for the next entry.
  if (!v.ChangesCalculatorCaptions) return;
  ui->calculatorLabel->setText(FromUtf8(v.CalculatorLabelCaption));
  RebuildCalculator(W, ReadPanel());
  ShowCalculatorRows();
  ui->calculatorInput->clear();
  ui->calculatorInput->setFocus();
}

// Builds the whole list anew from the table, whose captions decide the number of columns. The
// count has to be set before the widths, which apply only to columns that exist.
void MainWindow::ShowCalculatorRows() {
  QTreeWidget& list = *ui->calculatorList;
  list.clear();
  const CalcTable table = ShownCalculatorTable();
  QStringList captions;
  for (const std::string& caption : table.Captions) captions << FromUtf8(caption);
  list.setColumnCount(static_cast<int>(captions.size()));
  list.setHeaderLabels(captions);
  const int* widths = ColumnWidths(list.columnCount());
  for (int c = 0; c < list.columnCount(); ++c) list.setColumnWidth(c, widths[c]);

  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(table.Rows.size()));
  for (const std::vector<std::string>& row : table.Rows) {
    QStringList texts;
    for (const std::string& text : row) texts << FromUtf8(text);
    rows.append(new QTreeWidgetItem(texts));
  }
  // The list takes ownership of the items, and clear() at the next call deletes them. Scrolling
  // down brings the newest entry into view.
  list.addTopLevelItems(rows);
  list.scrollToBottom();
}

// Used both for the list and for copying, so the copied text has the columns on show. A null
// pointer in place of the columns stands for a table without statistics.
CalcTable MainWindow::ShownCalculatorTable() const {
  const ViewControls v = ViewControlsFor(W.ViewState, W.CurrentModel);
  if (!ShowsCalculatorStats()) return CalculatorTable(W, v.Column0Caption, v.Column1Caption, nullptr);
  const std::vector<CalcStatColumns> columns = CalculatorStatsColumns();
  return CalculatorTable(W, v.Column0Caption, v.Column1Caption, &columns);
}

bool MainWindow::ShowsCalculatorStats() const { return W.ViewState == 2 && ui->statsCheck->isChecked(); }

// Each entry starts with the flags of the whole plate; UnknownEntries[k] then names the entry that
// also gets UnknownFlags[k]. With plate flags 4 and a flag 1 for entry 2, entry 2 ends with 5 and
// the others with 4. Without a usable review the statistics come without flags.
std::vector<CalcStatColumns> MainWindow::CalculatorStatsColumns() const {
  const PanelInputs panel = ReadPanel();
  const WindowReview shown = ReviewWindowFit(W, panel, Files->Kept(), FitConverged, false);
  if (!shown.Usable()) return CalculatorStatsRows(W, panel);
  std::vector<unsigned> flags(W.CalcRows.size(), shown.Review.PlateFlags);
  for (std::size_t k = 0; k < shown.Work.UnknownEntries.size(); ++k) {
    const auto entry = static_cast<std::size_t>(shown.Work.UnknownEntries[k]);
    // Skips an entry outside the list; a negative one would have become a huge index by the cast
    // and is skipped as well.
    if (entry < flags.size()) flags[entry] |= shown.Review.UnknownFlags[k];
  }
  return CalculatorStatsRows(W, panel, shown.Review.Stats, flags);
}

// Reads the flags of a fresh review and replaces the marks as a whole. With the statistics off or
// the review not usable the map stays empty, which takes away the marks of an earlier fit.
void MainWindow::MarkFlaggedRows() {
  std::map<int, SheetModel::RowMark> marks;
  if (ui->statsCheck->isChecked()) {
    const WindowReview shown = ReviewWindowFit(W, ReadPanel(), Files->Kept(), FitConverged, false);
    for (std::size_t i = 0; shown.Usable() && i < shown.Review.StandardFlags.size(); ++i) {
      const unsigned flags = shown.Review.StandardFlags[i];
      if (flags == 0) continue;
      const int row = shown.Work.StandardRows[i];
      // StandardFlags and StandardRows run in parallel: position i in one belongs to position i in
      // the other. The mark carries the trimmed texts of columns 1 and 2 as they are now, next to
      // the flags in words.
      marks[row] = {std::string(TrimControl(W.Grid.Cell(1, row))), std::string(TrimControl(W.Grid.Cell(2, row))),
                    FromUtf8(FlagTextChinese(flags))};
    }
  }
  Cells->SetRowMarks(std::move(marks));
}

PlotOptions MainWindow::PictureOptions() const {
  PlotOptions options;
  options.LogX = ui->logAxisCheck->isChecked();
  return options;
}

// Returning true keeps an event from its control. The press on the fit button is only noted and
// passes on, so that the button still clicks; the press on the row header is consumed, so that the
// header does not select the row as well.
bool MainWindow::eventFilter(QObject* Watched, QEvent* Event) {
  if (IsPress(*Event)) {
    // The cast holds because IsPress lets through only the two mouse event types.
    const auto& mouse = static_cast<const QMouseEvent&>(*Event);
    if (Watched == ui->fitButton) {
      chooseFitSettings(mouse.modifiers());
    } else if (Watched == ui->commandPanel) {
      // Only the panel's free surface: a press on one of its controls reaches here by propagation.
      if (!ui->commandPanel->childAt(mouse.position().toPoint())) showCreditsOnPanelPress(mouse.modifiers());
    } else if (Watched == ui->sheet->verticalHeader()->viewport()) {
      // Sections count from 0 and sheet rows from 1: a press on the third header gives section 2
      // and toggles row 3. Below the last row the section is -1 and nothing is toggled.
      const int section = ui->sheet->verticalHeader()->logicalIndexAt(mouse.position().toPoint());
      if (section >= 0) toggleRowExclusion(section + 1);
      return true;
    } else if (Watched == ui->backgroundEdit && Event->type() == QEvent::MouseButtonDblClick) {
      ui->backgroundEdit->selectAll();
      return true;
    }
  } else if (Watched == ui->sheet &&
             (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)) {
    // A key can come here twice. Qt first asks with ShortcutOverride, and accepting it makes the
    // key arrive as an ordinary KeyPress; editSheetByKey claims it the first time and acts only
    // the second.
    if (editSheetByKey(static_cast<QKeyEvent&>(*Event))) {
      Event->accept();
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void MainWindow::keyPressEvent(QKeyEvent* Event) {
  // calculateButton is the default button of the calculator views; a focused button takes Enter itself.
  const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  // The window is a plain QWidget, and only a QDialog passes Enter to its default button by
  // itself.
  if (enter && (W.ViewState == 2 || W.ViewState == 3)) {
    ui->calculateButton->click();
    return;
  }
  QWidget::keyPressEvent(Event);
}

// The native window, whose screenChanged is needed, does not exist in the constructor.
// ScreenWatched keeps later shows from connecting again. The ratio is also checked at once, since
// the first screen may differ from what Canvas was set up for.
void MainWindow::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (ScreenWatched || !windowHandle()) return;
  ScreenWatched = true;
  connect(windowHandle(), &QWindow::screenChanged, this, &MainWindow::followPixelRatio);
  followPixelRatio();
}

void MainWindow::followPixelRatio() {
  if (Canvas.PixelRatio() == devicePixelRatioF()) return;
  Canvas.SetPixelRatio(devicePixelRatioF());
  // Moved to a screen of another scale: the fit's picture again, in that screen's pixels.
  if (W.ViewState != 0) RedrawCurve(W, ReadPanel(), Messages, Canvas, PictureOptions());
  ui->picture->setPixmap(QPixmap::fromImage(Canvas.Image()));
}

void MainWindow::closeEvent(QCloseEvent* Event) {
  if (MayClose()) {
    Event->accept();
  } else {
    Event->ignore();
  }
}

// Unsaved work is left to PlateFiles and its own question. Otherwise an empty sheet, whose last
// used row is 0, closes without asking, and one with cells in use asks once.
bool MainWindow::MayClose() {
  if (Files->Unsaved()) return Files->MayLeave(PlateFiles::Leaving::Quit);
  return LastUsedRow(W.Grid) == 0 || Messages.AskYesNo(Tr("MainWindow", "退出"), Tr("PlateFiles", QuitQuestion));
}

void MainWindow::showCreditsOnPanelPress(Qt::KeyboardModifiers Modifiers) {
  // testFlags wants all three keys held down together; Ctrl and Shift alone do nothing.
  if (Modifiers.testFlags(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
    Messages.ShowInfo("About", Tr("MainWindow", Credits));
}

// Runs on the press, before the button's click reaches fitOrGoBack, so the choice made with the
// keys is in W when the fit starts.
void MainWindow::chooseFitSettings(Qt::KeyboardModifiers Modifiers) {
  FitButtonPressed(W, Modifiers.testFlag(Qt::ControlModifier), Modifiers.testFlag(Qt::AltModifier),
                   Modifiers.testFlag(Qt::ShiftModifier));
}

// One button, two directions: from the sheet it fits, from the other views it goes back. The
// direction is read first because FitButtonClicked changes W.ViewState.
void MainWindow::fitOrGoBack() {
  const bool fitting = W.ViewState == 0;
  // Only a fit draws: going back to the curve shows the picture as it is.
  if (fitting) Canvas.SetPixelRatio(devicePixelRatioF());
  CountedMessages counted(Messages);
  const bool Rebuild = FitButtonClicked(W, ReadPanel(), counted, Canvas, PictureOptions());
  ui->picture->setPixmap(QPixmap::fromImage(Canvas.Image()));
  if (!Rebuild) return;  // a refused sheet: the view stays as it is, and so does the focus
  if (fitting) {
    // Set before MarkFlaggedRows, which hands it to the review. One warning makes the count 1 and
    // FitConverged false; a fit without messages gives true. Going back leaves the last fit's
    // value alone.
    FitConverged = counted.Count == 0;  // any message: the fit failed or did not converge
    MarkFlaggedRows();
  }
  ShowViewState();
  if (W.ViewState == 0) ui->sheet->setFocus();
  // Last, because the plate view reads FitConverged through the function it was given. The pointer
  // is null until the view is first opened.
  if (PlateMap) PlateMap->Refresh();
}

void MainWindow::showXFromYCalculator() {
  W.ViewState = 2;
  ShowViewState();
}

void MainWindow::showYFromXCalculator() {
  W.ViewState = 3;
  ShowViewState();
}

void MainWindow::copyView() {
  QClipboard& clipboard = *QGuiApplication::clipboard();
  switch (W.ViewState) {
    case 0:
      clipboard.setText(FromUtf8(SheetCopyText(W.Grid)));
      break;
    case 1:
      clipboard.setImage(Canvas.Image());
      break;
    case 2:
    case 3:
      clipboard.setText(FromUtf8(CalcTableText(ShownCalculatorTable())));
      break;
    case 4:
      // The text box holds plain \n line ends, as showReport converted them; the clipboard gets
      // \r\n back.
      clipboard.setText(FromUtf8(WithCrLf(ui->reportText->toPlainText().toStdString())));
      break;
    default:
      break;
  }
}

void MainWindow::showHelp() {
  const QString path = GuidePath(InterfaceLanguageInUse());
  // Also catches the empty path that GuidePath returns when there is no guide folder.
  if (!QFileInfo(path).isFile()) {
    Messages.ShowError(Tr("MainWindow", HelpFailure));
    return;
  }
  // Created at the first request and reused later. As a child window it also counts as owned for
  // FocusReturn, which brings the main window back when the guide closes.
  if (!Guide) Guide = new HelpWindow(Help, this);
  if (!Guide->ShowDocument(path)) Messages.ShowError(Tr("MainWindow", HelpFailure));
}

void MainWindow::showPlateView() {
  // The view and its two connections are made once; later calls only open it, so one change never
  // refreshes it twice. The functions it gets read the panel and the fit's state at the time of
  // each call.
  if (!PlateMap) {
    PlateMap = new PlateView(*this, W, *Files, [this] { return ReadPanel(); },
                             [this] { return ShownFit{ui->statsCheck->isChecked(), FitConverged}; });
    connect(this, &MainWindow::workChanged, PlateMap, &PlateView::Refresh);
    connect(Files, &PlateFiles::plateChanged, PlateMap, &PlateView::Refresh);
  }
  PlateMap->Open();
}

void MainWindow::calculateEntry() {
  double dilution = 1;
  // An unreadable dilution ends here, before anything is calculated, and the typed entry stays in
  // its field.
  if (!ReadDilution(dilution)) return;
  CalculateLine(W, ReadPanel(), ui->calculatorInput->text().toStdString(), dilution);
  ShowCalculatorRows();
  ui->calculatorInput->clear();
  ui->calculatorInput->setFocus();
  // The entries belong to the work a plate file holds, and no control announces them, so the
  // handler does.
  emit workChanged();
}

void MainWindow::showReport() {
  std::string report = BuildReport(W);
  if (ui->statsCheck->isChecked()) {
    const PanelInputs panel = ReadPanel();
    // The only review that compares with the other model: it costs a further fit, which the marks
    // and the calculator do without.
    const WindowReview shown = ReviewWindowFit(W, panel, Files->Kept(), FitConverged, true);
    if (shown.Usable()) {
      report += BuildStatsSection(shown.Review.Stats, shown.Review.Options) +
                BuildQualitySections(shown.Review, shown.Options);
    } else {
      // Without a usable review the statistics are still computed, with default options. The
      // quality part then depends on where it stopped: a problem with the wells is reported by
      // itself, as no review was run, while a problem within the review goes through the review's
      // own sections.
      const StatOptions options;
      report += BuildStatsSection(ComputeCurveStats(W, panel.XTransform, options), options);
      report += shown.Work.Problem.empty() ? BuildQualitySections(shown.Review, shown.Options)
                                           : BuildQualityProblemSection(shown.Work.Problem);
    }
  }
  ui->reportText->setPlainText(FromUtf8(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  W.ViewState = 4;
  ShowViewState();
}

// In the sheet view PlateFiles may first refuse, and nothing is cleared then. In the other views
// only the calculator's entries go; the sheet and the fit stay.
void MainWindow::clearSheetOrCalculator() {
  if (W.ViewState == 0) {
    if (!Files->MayLeave(PlateFiles::Leaving::Clear)) return;
    ClearSheet(W.Grid);
    Cells->SheetChanged();
    ui->sheet->setCurrentIndex(Cells->index(0, 0));
    ui->sheet->setFocus();
  } else {
    ClearCalculator(W);
    ShowCalculatorRows();
    ui->calculatorInput->setFocus();
    emit workChanged();
  }
}

// Text goes into the sheet from the current row on, or else into the calculator, where a single
// dilution is passed for the whole text. A clipboard without text changes nothing.
void MainWindow::pasteClipboard() {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  if (!clip || !clip->hasText()) return;
  const std::string text = clip->text().toStdString();
  if (W.ViewState == 0) {
    PasteIntoSheet(W.Grid, CurrentSheetRow(), text, Messages);
    Cells->SheetChanged();
  } else {
    double dilution = 1;
    if (!ReadDilution(dilution)) return;
    PasteIntoCalculator(W, ReadPanel(), text, dilution);
    ShowCalculatorRows();
    emit workChanged();
  }
}

void MainWindow::showPotency() {
  std::vector<Plate> plates;
  std::size_t shown = 0;
  std::string problem;
  // After a failure the list is emptied, so the dialog gets the problem's text and no half-read
  // plates.
  if (!Files->FilePlates(plates, shown, problem)) plates.clear();
  // The dialog is kept between calls, so SetPlates hands it the present file, plates and transform
  // each time.
  if (!Potency) Potency = new PotencyDialog(this, ui->yTransformList->currentIndex());
  Potency->SetPlates(Files->SourcePath(), std::move(plates), shown, problem, Files->Kept().OtherSettings,
                     ui->yTransformList->currentIndex());
  KeepFloatFlags keep;
  Potency->exec();
}

void MainWindow::chooseModel(int Item) {
  W.CurrentModel = ModelForItem(Item);
  // Hiding a box leaves its check as it was, and ReadPanel still reports it; code that uses these
  // two inputs has to look at the model too.
  ui->generalFormCheck->setVisible(W.CurrentModel == LogisticModel);
  ui->constTermCheck->setVisible(W.CurrentModel == LogisticModel || W.CurrentModel == RisingExpModel);
}

void MainWindow::showStatistics(bool Checked) {
  KeepSetting(StatsSettingKey, Checked);
  MarkFlaggedRows();
  if (PlateMap) PlateMap->Refresh();
  // Only the X from Y list has statistics columns, so the other views need no new list.
  if (W.ViewState == 2) ShowCalculatorRows();
}

void MainWindow::useLogDoseAxis(bool Checked) {
  KeepSetting(LogAxisSettingKey, Checked);
  // States 1 to 4 hold a fit, and the picture is that fit's.
  if (W.ViewState == 0) return;
  Canvas.SetPixelRatio(devicePixelRatioF());
  RedrawCurve(W, ReadPanel(), Messages, Canvas, PictureOptions());
  ui->picture->setPixmap(QPixmap::fromImage(Canvas.Image()));
}

// Returns true for a key it claims, whether or not the key then changes anything; with false the
// key goes its normal way.
bool MainWindow::editSheetByKey(QKeyEvent& Key) {
  const Qt::KeyboardModifiers mods = Key.modifiers();
  // Alt is ruled out because Windows reports AltGr as Ctrl+Alt, and characters typed with it must
  // still reach the cell.
  const bool ctrl = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier);
  const bool enter = (Key.key() == Qt::Key_Return || Key.key() == Qt::Key_Enter) && !mods.testFlag(Qt::ControlModifier);
  const bool insert = ctrl && Key.key() == Qt::Key_N;
  const bool remove = ctrl && Key.key() == Qt::Key_Y;
  const bool exclude = ctrl && Key.key() == Qt::Key_E;
  const bool tab = (Key.key() == Qt::Key_Tab || Key.key() == Qt::Key_Backtab) &&
                   !mods.testAnyFlags(Qt::ControlModifier | Qt::AltModifier);
  const int step = Key.key() == Qt::Key_Right ? 1 : Key.key() == Qt::Key_Left ? -1 : 0;
  const bool across = step != 0 &&
                      !mods.testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier) &&
                      AtEditorEdge(step);
  if (!enter && !insert && !remove && !exclude && !tab && !across) return false;
  // Claimed before any shortcut sees it: Ctrl+Y would otherwise be the line editor's Redo, Ctrl+E its move to
  // the end of the line.
  if (Key.type() == QEvent::ShortcutOverride) return true;
  if (tab) {
    // Shift+Tab usually arrives as Backtab, but Tab with the Shift flag is taken as backward too.
    LeaveSheet(Key.key() == Qt::Key_Tab && !mods.testFlag(Qt::ShiftModifier));
    return true;
  }

  const QModelIndex current = ui->sheet->currentIndex();
  if (!current.isValid()) return true;
  const int col = SheetModel::SheetCol(current);
  const int row = SheetModel::SheetRow(current);
  if (enter) {
    // On the last row Enter stays where it is.
    if (row < SheetLastRow) ui->sheet->setCurrentIndex(current.siblingAtRow(current.row() + 1));
  } else if (across) {
    ui->sheet->setCurrentIndex(current.siblingAtColumn(current.column() + step));
  } else if (insert) {
    // InsertCell can refuse, with a message of its own; the table is refreshed only when the grid
    // has changed.
    if (InsertCell(W.Grid, col, row, Messages)) Cells->SheetChanged();
  } else if (exclude) {
    toggleRowExclusion(row);
  } else {
    DeleteCell(W.Grid, col, row);
    Cells->SheetChanged();
  }
  return true;
}

// Tells whether an arrow key has no more way to go inside the editor. In "12.5" Right leaves the
// cell with the cursor at 4 and moves within the text at 2; Left leaves at 0. A fully selected
// text lets both out, a partly selected one neither. Without an editor or a neighbouring column
// the answer is false.
bool MainWindow::AtEditorEdge(int Step) const {
  const QModelIndex current = ui->sheet->currentIndex();
  const QLineEdit* editor = ui->sheet->Editor();
  if (!editor || !current.isValid() || !current.siblingAtColumn(current.column() + Step).isValid()) return false;
  const QString& text = editor->text();
  if (editor->hasSelectedText()) return editor->selectedText().size() == text.size();
  return editor->cursorPosition() == (Step > 0 ? text.size() : 0);
}

void MainWindow::LeaveSheet(bool Forward) {
  // The window's tab order from the sheet on, past the sheet's own parts (its cell editor among them).
  QWidget* next = ui->sheet;
  do {
    next = Forward ? next->nextInFocusChain() : next->previousInFocusChain();
    const bool takesTab = next->focusPolicy() & Qt::TabFocus;
    // The focus chain is a ring, so the loop ends at the sheet again when no other control
    // qualifies, and the focus stays. The sheet's children are skipped, or Tab would land back in
    // the cell's editor.
    if (takesTab && next->isVisibleTo(this) && next->isEnabled() && !ui->sheet->isAncestorOf(next)) {
      next->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  } while (next != ui->sheet);
}

// Row counts from 1. Both the row header and Ctrl+E end here, so the two behave alike.
void MainWindow::toggleRowExclusion(int Row) {
  ToggleExclusion(W.Grid, Row);
  Cells->SheetChanged();
}

void MainWindow::rememberCellText(const QModelIndex& Cell) {
  W.CellTextBeforeEdit = W.Grid.Cell(SheetModel::SheetCol(Cell), SheetModel::SheetRow(Cell));
}

// Runs for each change of the text, not only at the end of editing. Typing 3 after "12" stores
// "123" and makes it the text to return to; a paste with a line break then brings back "123", not
// "12".
void MainWindow::takeCellText(const QModelIndex& Cell, QLineEdit& Editor, const QString& Text) {
  const int col = SheetModel::SheetCol(Cell);
  const int row = SheetModel::SheetRow(Cell);
  std::string text = Text.toStdString();
  // Line breaks and tabs arrive by pasting into the editor: the cell returns to its last accepted text.
  if (HasControlCharacter(text)) {
    W.Grid.Cell(col, row) = W.CellTextBeforeEdit;
    Editor.setText(FromUtf8(W.CellTextBeforeEdit));
  } else {
    // The copy into the grid comes first, as the move on the next line gives the string away.
    W.Grid.Cell(col, row) = text;
    W.CellTextBeforeEdit = std::move(text);
  }
  Cells->CellChanged(col, row);
}

// Outside X from Y there is no dilution field, so Dilution keeps the value the caller gave it. On
// a bad text the field gets the focus with its content selected, ready to be overtyped, and the
// caller has to stop.
bool MainWindow::ReadDilution(double& Dilution) {
  if (W.ViewState != 2) return true;
  if (ParseDilution(ui->dilutionEdit->text().toStdString(), Dilution)) return true;
  Messages.ShowError(Tr("MainWindow", BadDilution));
  ui->dilutionEdit->setFocus();
  ui->dilutionEdit->selectAll();
  return false;
}

// Row 1 when no cell is current, so a paste still has a place to begin.
int MainWindow::CurrentSheetRow() const {
  const QModelIndex current = ui->sheet->currentIndex();
  return current.isValid() ? SheetModel::SheetRow(current) : 1;
}

}  // namespace quorvel
