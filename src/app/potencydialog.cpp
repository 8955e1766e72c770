/*
 * Runs relative-potency analyses on plate wells or on a typed sheet and shows the report, picture
 * and warnings. SetPlates refills the source list and, for a new file or new potency lines, sets
 * the controls from them; followChoices then enables what the source and model can use. calculate
 * reads the controls through ReadOptions, takes its data from ReadCells or Plates by the chosen
 * source, and passes the outcome to ShowResult or Refuse. ShowResult keeps the report and picture
 * for copyResult and the flags for a later SetPlates. Sheet keys reach editSheetByKey both from
 * the sheet's event filter and from an open cell editor.
 */
#include "app/potencydialog.h"

#include <algorithm>

#include <QCoreApplication>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>

#include "app/appearance.h"
#include "app/qtplatform.h"
#include "app/sheetgrid.h"
#include "assay/numtext.h"
#include "assay/potencytext.h"
#include "canvas/potencypicture.h"
#include "models/texts.h"
#include "plate/platepotency.h"
#include "plate/settings.h"
#include "ui_potencydialog.h"

namespace quorvel {

namespace {

// The source list's items: a plate's index, or one of these.
constexpr int TypedSource = -1;
// Plate items carry an index from 0 up, so a negative number cannot be taken for a plate.
constexpr int AllPlatesSource = -2;

// The model and design lists' items.
constexpr PotencyModel Models[] = {PotencyModel::ParallelLine, PotencyModel::Logistic4, PotencyModel::Logistic5};
// A position in Models or Designs is also the item's index in its list, used in both directions by
// ItemOf and ReadOptions, so the order here must match the form's lists.
constexpr AssayDesign Designs[] = {AssayDesign::CompletelyRandomised, AssayDesign::RandomisedBlocks,
                                   AssayDesign::LatinSquare};
// A value that is not in the array gives N, one past the last item; Logistic5 in Models gives 2.
template <typename T, std::size_t N>
int ItemOf(const T (&Items)[N], T Value) {
  return static_cast<int>(std::find(std::begin(Items), std::end(Items), Value) - std::begin(Items));
}

constexpr int StartPairs = 3;
constexpr int StartWellRows = 24;
constexpr int ColumnWidth = 72;
const QColor Unused(0xE8, 0xE8, 0xE8);

// Only marked for translation here; pasteIntoSheet translates it when it shows the message.
constexpr const char* TooLargePaste = QUORVEL_TRANSLATE_NOOP("PotencyDialog", "粘贴的数据超出数据表的大小 (最多 64 个制剂, 1000 行), 未粘贴.");

QString LineBreaks(const std::string& Text) { return FromUtf8(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// The warnings of one analysed assay: its flags and the reasons its tests' numbers are undefined.
std::string WarningsOf(const PotencyResult& R) {
  // Zero flags must leave the text empty, because callers take an empty result to mean that there
  // is nothing to warn of.
  std::string Text = R.Flags ? PotencyFlagTextChinese(R.Flags) : "";
  for (const PotencyEstimate& E : R.Tests)
    if (!E.Reason.empty()) Text += (Text.empty() ? "" : "; ") + (Tr("PotencyDialog", "供试品 ") + E.Test + ": " + PotencyReasonChinese(E.Reason));
  return Text;
}

// Tab (9), line feed (10) and carriage return (13) count, a space (32) does not. This tells a
// copied block of cells from a plain word.
bool HasControlCharacter(const QString& Text) {
  return std::any_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() < 32; });
}

}  // namespace

// The sheet is shaped and named before the signals are connected. The closing SetPlates call, with
// no file, leaves the typed sheet as the only source and sets the controls to suit it.
PotencyDialog::PotencyDialog(QWidget* Owner, int YTransform)
    : QDialog(Owner), ui(std::make_unique<Ui::PotencyDialog>()) {
  ui->setupUi(this);
  ui->reportText->setFont(SheetFont());
  // A code outside the range takes the nearest end: -1 gives 0.
  ui->transformList->setCurrentIndex(std::clamp(YTransform, 0, 6));
  ui->copyButton->setEnabled(false);

  QTableWidget& sheet = *ui->preparationSheet;
  sheet.setFont(SheetFont());
  sheet.setEditTriggers(QAbstractItemView::AllEditTriggers);
  sheet.setWordWrap(false);
  sheet.horizontalHeader()->setDefaultSectionSize(ColumnWidth);
  sheet.verticalHeader()->setDefaultSectionSize(20);
  sheet.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  sheet.verticalHeader()->setMinimumWidth(QFontMetrics(sheet.font()).horizontalAdvance(QCoreApplication::translate("PotencyDialog", "标示效价")) + 8);
  CellEditing = new SheetDelegate(this);
  CellEditing->EditTextChanged = [this](const QModelIndex& Cell, QLineEdit& Editor, const QString& Text) {
    takeCellText(Cell, Editor, Text);
  };
  // An open cell editor gets the keys instead of the sheet, so the same handler is hooked in here
  // as well as in eventFilter.
  CellEditing->KeyHook = [this](QKeyEvent& Key) { return editSheetByKey(Key); };
  sheet.setItemDelegate(CellEditing);
  sheet.installEventFilter(this);
  ShapeSheet(PotencyFirstWellRow + StartWellRows, 2 * StartPairs);
  PotencyCells names(1);
  // Names stand in the dose columns 0, 2 and 4; the empty strings fall on the response columns.
  for (const char* name : {"S", "", "T1", "", "T2", ""}) names[0].emplace_back(name);
  ShowCells(names);

  connect(ui->calculateButton, &QPushButton::clicked, this, &PotencyDialog::calculate);
  connect(ui->copyButton, &QPushButton::clicked, this, &PotencyDialog::copyResult);
  connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->pasteButton, &QPushButton::clicked, this, &PotencyDialog::pasteIntoSheet);
  connect(ui->addPairButton, &QPushButton::clicked, this, &PotencyDialog::addPreparation);
  connect(ui->sourceList, &QComboBox::currentIndexChanged, this, &PotencyDialog::followChoices);
  connect(ui->modelList, &QComboBox::currentIndexChanged, this, &PotencyDialog::followChoices);
  // Only the user's own choice arrives here, since followChoices blocks the list's signals while
  // it changes the item.
  connect(ui->designList, &QComboBox::currentIndexChanged, this, [this](int Index) { ChosenDesign = Index; });
  ShowResult({}, {}, {}, false);
  SetPlates({}, {}, 0, {});
}

// Defined here because the unique_ptr needs the complete Ui::PotencyDialog, which the header only
// declares.
PotencyDialog::~PotencyDialog() = default;

// Each plate item stores its index into Plates, so the plates and the list are always replaced
// together.
void PotencyDialog::SetPlates(const QString& File, std::vector<Plate> FilePlates, std::size_t Shown,
                              const std::string& Problem, const SettingLines& FileSettings, int YTransform) {
  Plates = std::move(FilePlates);
  SettingLines lines;
  // Only potency lines are compared and kept, so a change in the file's other settings does not
  // reset the user's choices.
  for (const auto& setting : FileSettings)
    if (IsPotencyKey(setting.first)) lines.push_back(setting);
  // Must run before ChoicesFile and ChoicesLines are overwritten below. An empty File leaves the
  // controls alone but clears ChoicesFile, so opening the same file again shows its choices
  // afresh.
  if (!File.isEmpty() && (File != ChoicesFile || lines != ChoicesLines)) ShowFileChoices(lines, YTransform);
  ChoicesFile = File;
  ChoicesLines = std::move(lines);
  FileChoice = PotencyOptionsOf(ChoicesLines);
  QComboBox& list = *ui->sourceList;
  // Clearing and filling the list would otherwise run followChoices on a half-built list; it is
  // called once at the end instead.
  const QSignalBlocker quiet(list);
  list.clear();
  const QString name = QFileInfo(File).fileName();
  int assays = 0, chosen = -1;
  for (std::size_t i = 0; i < Plates.size(); ++i) {
    if (!HasTestWells(Plates[i])) continue;
    // The first plate with test wells is the fallback and the shown plate replaces it. With test
    // wells on plates 1 and 2 and Shown 2, chosen goes from item 0 to item 1; with Shown 0 it
    // stays at item 0.
    if (i == Shown || chosen < 0) chosen = list.count();
    list.addItem(QCoreApplication::translate("PotencyDialog", "%1: 板 %2").arg(name, FromUtf8(Plates[i].Name)), static_cast<int>(i));
    ++assays;
  }
  // Combining needs at least two plates with test wells.
  if (assays >= 2) list.addItem(QCoreApplication::translate("PotencyDialog", "%1: 全部板, 合并计算").arg(name), AllPlatesSource);
  list.addItem(QCoreApplication::translate("PotencyDialog", "下表中输入的数据"), TypedSource);
  // The typed sheet was added last, so count() - 1 is its item when no plate qualifies.
  list.setCurrentIndex(chosen >= 0 ? chosen : list.count() - 1);
  const bool unusable = !Problem.empty();
  // A problem only covers the last result's flags: ShownFlags is kept and returns at the next call
  // without a problem.
  ui->flagLabel->setStyleSheet(unusable || ShownWarning ? QStringLiteral("color: #a00000") : QString());
  ui->flagLabel->setText(unusable ? QCoreApplication::translate("PotencyDialog", "打开的板文件现在不能用于计算: ") + FromUtf8(Problem) : ShownFlags);
  followChoices();
}

// Only ChosenDesign is set for the design, not its list. Changing the model may run followChoices
// with the old design, but SetPlates runs it again at the end.
void PotencyDialog::ShowFileChoices(const SettingLines& Lines, int YTransform) {
  const PotencyOptions choice = PotencyOptionsOf(Lines);
  ui->modelList->setCurrentIndex(ItemOf(Models, choice.Model));
  ChosenDesign = ItemOf(Designs, choice.Design);
  ui->firstDoseSpin->setValue(choice.Doses.First);
  ui->lastDoseSpin->setValue(choice.Doses.Last);
  if (YTransform >= 0) ui->transformList->setCurrentIndex(std::clamp(YTransform, 0, TransformCount - 1));
  // The margins as the file writes them: its last equivalence line holds them all.
  QString margins;
  for (const auto& [key, value] : Lines)
    if (key == "equivalence") margins = FromUtf8(std::string(TrimControl(value)));
  // "none", in any mix of capitals, is shown as an empty field.
  if (margins.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0) margins.clear();
  ui->equivalenceEdit->setText(margins);
  QStringList shown;
  for (const auto& [key, value] : Lines) shown << FromUtf8("# " + key + ": " + std::string(TrimControl(value)));
  if (!shown.isEmpty())
    shown.prepend(QCoreApplication::translate("PotencyDialog", "文件中的设置行给出了以上的初始选择:"));
  ui->fileChoiceLabel->setText(shown.join(QLatin1Char('\n')));
}

// Item 0 of the model list is the parallel-line model, the only one that uses the design and the
// linear part's doses.
void PotencyDialog::followChoices() {
  const bool typed = ui->sourceList->currentData().toInt() == TypedSource;
  const bool line = ui->modelList->currentIndex() == 0;
  // Blocks, rows and columns come only with a plate's wells; the curves are fitted completely randomised.
  // The user's design comes back where one can be chosen again.
  const bool designs = !typed && line;
  {
    // Without the blocker, showing item 0 would store 0 in ChosenDesign and lose the user's
    // design. With design 1 chosen, a logistic model shows 0, and going back to parallel lines
    // shows 1 again.
    const int chosen = ChosenDesign;
    const QSignalBlocker quiet(ui->designList);
    ui->designList->setCurrentIndex(designs ? chosen : 0);
  }
  ui->designList->setEnabled(designs);
  ui->fileChoiceLabel->setVisible(!typed && !ui->fileChoiceLabel->text().isEmpty());
  // The sheet is read only when it is the source; pasting or adding a preparation makes it the source.
  ui->preparationSheet->setEnabled(typed);
  ui->firstDoseSpin->setEnabled(line);
  ui->lastDoseSpin->setEnabled(line);
}

// Only the margins can be refused; Problem is written in that case alone.
bool PotencyDialog::ReadOptions(PotencyOptions& Options, std::string& Problem) const {
  Options = PotencyOptions{};
  // A list without a current item has index -1, which the clamp turns into the first entry.
  Options.Model = Models[std::clamp(ui->modelList->currentIndex(), 0, 2)];
  Options.Design = Designs[std::clamp(ui->designList->currentIndex(), 0, 2)];
  Options.Transform = ui->transformList->currentIndex();
  Options.Doses = {ui->firstDoseSpin->value(), ui->lastDoseSpin->value()};
  // The file's doses per preparation go with its doses for all, as one setting line.
  if (ui->sourceList->currentData().toInt() != TypedSource && Options.Doses.First == FileChoice.Doses.First &&
      Options.Doses.Last == FileChoice.Doses.Last)
    Options.DosesOf = FileChoice.DosesOf;
  // The box holds a percentage and the options a fraction: 95 becomes 0.95.
  Options.Level = ui->levelSpin->value() / 100;
  const std::string margins = ui->equivalenceEdit->text().toStdString();
  // The field goes through the same kind of setting call as a named key and value; a non-empty
  // answer is the reason for refusing it.
  const std::string why = ApplyPotencySetting(Options, "equivalence", margins);
  if (!why.empty()) Problem = Tr("PotencyDialog", "等效界限: ") + why;
  return why.empty();
}

// Gives a full rectangle of the sheet's size. A cell that was never filled has no item and reads
// as an empty string.
PotencyCells PotencyDialog::ReadCells() const {
  const QTableWidget& sheet = *ui->preparationSheet;
  PotencyCells cells(static_cast<std::size_t>(sheet.rowCount()));
  for (int r = 0; r < sheet.rowCount(); ++r)
    for (int c = 0; c < sheet.columnCount(); ++c) {
      const QTableWidgetItem* item = sheet.item(r, c);
      cells[static_cast<std::size_t>(r)].push_back(item ? item->text().toStdString() : std::string());
    }
  return cells;
}

void PotencyDialog::ShowCells(const PotencyCells& Cells) {
  const int width = PotencySheetWidth(Cells);
  // An odd width is rounded up so that each preparation has both columns: 5 becomes 6. Sheet cells
  // outside Cells keep their text.
  ShapeSheet(static_cast<int>(Cells.size()), width + width % 2);
  QTableWidget& sheet = *ui->preparationSheet;
  for (std::size_t r = 0; r < Cells.size(); ++r)
    for (std::size_t c = 0; c < Cells[r].size(); ++c) {
      const int row = static_cast<int>(r), column = static_cast<int>(c);
      QTableWidgetItem* item = sheet.item(row, column);
      if (!item) sheet.setItem(row, column, item = new QTableWidgetItem);
      item->setText(FromUtf8(Cells[r][c]));
    }
}

void PotencyDialog::ShapeSheet(int Rows, int Columns) {
  QTableWidget& sheet = *ui->preparationSheet;
  // Taking the larger size means that a small paste never cuts off rows or columns already filled.
  const int rows = std::max(Rows, sheet.rowCount()), columns = std::max(Columns, sheet.columnCount());
  sheet.setRowCount(rows);
  sheet.setColumnCount(columns);
  QStringList across, down{QCoreApplication::translate("PotencyDialog", "名称"), QCoreApplication::translate("PotencyDialog", "标示效价")};
  // Even columns hold doses and odd ones responses.
  for (int c = 0; c < columns; ++c) across << (c % 2 ? QCoreApplication::translate("PotencyDialog", "反应值") : QCoreApplication::translate("PotencyDialog", "剂量"));
  for (int r = PotencyFirstWellRow; r < rows; ++r) down << QString::number(r - PotencyFirstWellRow + 1);
  sheet.setHorizontalHeaderLabels(across);
  sheet.setVerticalHeaderLabels(down);
  // A name and an assigned potency belong to the pair: its response column has no cell for them.
  for (int r : {PotencyNameRow, PotencyAssignedRow})
    for (int c = 1; c < columns; c += 2) {
      // Runs again at each reshaping so that new columns are covered too. Without the editable
      // flag the cell takes no typing, and the Delete key in eventFilter skips it.
      QTableWidgetItem* item = sheet.item(r, c);
      if (!item) sheet.setItem(r, c, item = new QTableWidgetItem);
      item->setFlags(Qt::ItemIsEnabled);
      item->setBackground(Unused);
    }
}

void PotencyDialog::addPreparation() {
  // Done first because it enables the sheet through followChoices; a disabled sheet could not take
  // the focus below.
  ui->sourceList->setCurrentIndex(ui->sourceList->findData(TypedSource));
  QTableWidget& sheet = *ui->preparationSheet;
  // Pair 0 is the standard, so the new pair's index is also the test's number: 6 columns give pair
  // 3, named T3, with its doses in column 6.
  const int pair = sheet.columnCount() / 2;
  if (sheet.columnCount() + 2 > PotencySheetMaxColumns) return;
  ShapeSheet(sheet.rowCount(), sheet.columnCount() + 2);
  auto* name = new QTableWidgetItem(QStringLiteral("T%1").arg(pair));
  sheet.setItem(PotencyNameRow, 2 * pair, name);
  sheet.setCurrentCell(PotencyFirstWellRow, 2 * pair);
  sheet.setFocus();
}

void PotencyDialog::pasteIntoSheet() {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  if (!clip || !clip->hasText()) return;
  QTableWidget& sheet = *ui->preparationSheet;
  // The paste works on a copy, so a refused one leaves the sheet as it was.
  PotencyCells cells = ReadCells();
  // Without a current cell both are -1, and the block then starts at the top left.
  const int row = std::max(sheet.currentRow(), 0), column = std::max(sheet.currentColumn(), 0);
  if (!PasteIntoPotencySheet(cells, row, column, clip->text().toStdString())) {
    BoxMessages(this).ShowError(Tr("PotencyDialog", TooLargePaste));
    return;
  }
  ShowCells(cells);
  // What was pasted is what the user means to analyse.
  ui->sourceList->setCurrentIndex(ui->sourceList->findData(TypedSource));
  // An editor open on the current cell still holds the text from before the paste, so it is given
  // the new one.
  if (QLineEdit* editor = qobject_cast<QLineEdit*>(sheet.indexWidget(sheet.currentIndex())))
    editor->setText(sheet.currentItem() ? sheet.currentItem()->text() : QString());
}

// Returns true when the key is dealt with here. Qt first sends ShortcutOverride and, once that is
// accepted, the KeyPress; acting on the first as well would paste or move twice.
bool PotencyDialog::editSheetByKey(QKeyEvent& Key) {
  QTableWidget& sheet = *ui->preparationSheet;
  const bool paste = Key.matches(QKeySequence::Paste);
  const bool enter = (Key.key() == Qt::Key_Return || Key.key() == Qt::Key_Enter) && Key.modifiers() == Qt::NoModifier;
  if (paste) {
    // A block (tabs or lines) goes into the cells; a plain word into the cell's editor as usual.
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    // A single value copied with its line end, such as "5\n", counts as a block too.
    if (!clip || !HasControlCharacter(clip->text())) return false;
    if (Key.type() == QEvent::ShortcutOverride) return true;
    pasteIntoSheet();
    return true;
  }
  if (!enter) return false;
  if (Key.type() == QEvent::ShortcutOverride) return true;
  // In the last row the cell stays, but the key is still used up, so Enter does not press the
  // dialog's default button.
  if (sheet.currentRow() + 1 < sheet.rowCount()) sheet.setCurrentCell(sheet.currentRow() + 1, sheet.currentColumn());
  return true;
}

void PotencyDialog::takeCellText(const QModelIndex& Cell, QLineEdit& Editor, const QString& Text) {
  QString text = Text;
  if (HasControlCharacter(text)) {
    // The characters are dropped, not replaced by spaces: "1\t2" becomes "12".
    text.removeIf([](QChar C) { return C.unicode() < 32; });
    Editor.setText(text);
  }
  QTableWidget& sheet = *ui->preparationSheet;
  QTableWidgetItem* item = sheet.item(Cell.row(), Cell.column());
  if (!item) sheet.setItem(Cell.row(), Cell.column(), item = new QTableWidgetItem);
  // The item follows the editor's text as it changes, so ReadCells sees an entry whose editor is
  // still open.
  item->setText(text);
}

bool PotencyDialog::eventFilter(QObject* Watched, QEvent* Event) {
  QTableWidget& sheet = *ui->preparationSheet;
  if (Watched == &sheet && (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)) {
    auto& key = static_cast<QKeyEvent&>(*Event);
    if (editSheetByKey(key)) {
      // Accepting a ShortcutOverride makes Qt deliver the key as a KeyPress instead of running a
      // shortcut.
      Event->accept();
      return true;
    }
    // Delete empties the selected cells (the editor, when open, takes the key itself).
    if (Event->type() == QEvent::KeyPress && (key.key() == Qt::Key_Delete || key.key() == Qt::Key_Backspace)) {
      // The greyed cells for name and potency are not editable and are passed over.
      for (QTableWidgetItem* item : sheet.selectedItems())
        if (item->flags() & Qt::ItemIsEditable) item->setText({});
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void PotencyDialog::ShowResult(const std::string& Text, const QImage& Picture, const QString& Flags, bool Warning) {
  Report = Text;
  Image = Picture;
  // The view gets plain line feeds, while Report keeps CR LF for the clipboard.
  ui->reportText->setPlainText(LineBreaks(Text));
  if (Image.isNull()) {
    // A white picture of the usual size takes the place of a missing one.
    QImage blank(PotencyPictureWidth, PotencyPictureHeight, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ui->picture->setPixmap(QPixmap::fromImage(blank));
  } else {
    ui->picture->setPixmap(QPixmap::fromImage(Image));
  }
  ShownFlags = Flags;
  ShownWarning = Warning;
  ui->flagLabel->setStyleSheet(Warning ? QStringLiteral("color: #a00000") : QString());
  ui->flagLabel->setText(Flags);
  ui->copyButton->setEnabled(!Text.empty());
}

// Replaces the last result with a report built from the message alone, so old numbers do not stay
// beside a refusal.
void PotencyDialog::Refuse(const std::string& Message) {
  PotencyResult refused;
  refused.Message = Message;
  ShowResult(BuildPotencyReport(refused), {}, QCoreApplication::translate("PotencyDialog", "未能计算"), true);
  BoxMessages(this).ShowError(Message);
}

void PotencyDialog::calculate() {
  PotencyOptions options;
  std::string problem;
  if (!ReadOptions(options, problem)) return Refuse(problem);
  const int source = ui->sourceList->currentData().toInt();
  if (source == TypedSource) {
    std::vector<Preparation> preps;
    if (!PotencySheetPreparations(ReadCells(), preps, problem)) return Refuse(problem);
    const PotencyResult result = AnalysePotency(preps, options);
    PotencyPictureOptions look;
    look.Title = Tr("PotencyDialog", "输入的数据");
    // Drawn before Ok is tested, so a failed analysis also shows its picture.
    const QImage picture = DrawPotencyPicture(preps, result, look);
    if (!result.Ok) {
      ShowResult(BuildPotencyReport(result), picture, QCoreApplication::translate("PotencyDialog", "未能计算"), true);
      BoxMessages(this).ShowError(result.Message);
      return;
    }
    const std::string warnings = WarningsOf(result);
    ShowResult(BuildPotencyReport(result), picture,
               FromUtf8(warnings.empty() ? Tr("PotencyDialog", "本次测定没有标记") : Tr("PotencyDialog", "标记: ") + warnings), !warnings.empty());
    return;
  }

  std::vector<PlateAssay> assays;
  // A source of 2 takes plate 2 alone; AllPlatesSource equals no index and takes the plates with
  // test wells.
  for (std::size_t i = 0; i < Plates.size(); ++i)
    if (static_cast<int>(i) == source || (source == AllPlatesSource && HasTestWells(Plates[i])))
      assays.push_back(AnalysePlate(Plates[i], options));
  if (assays.empty()) return;
  std::string text, warnings, refusals;
  for (const PlateAssay& a : assays) {
    text += (text.empty() ? "" : "\r\n") + PlateAssayReport(a);
    // Problem goes before the analysis's own message. A refused plate keeps its report in the text
    // but adds nothing to the warnings.
    const std::string why = !a.Problem.empty() ? a.Problem : a.Result.Ok ? "" : a.Result.Message;
    if (!why.empty()) {
      // The carriage return becomes a line break in the message box and a space in the flag label.
      if (!refusals.empty()) refusals += '\r';
      refusals += Tr("PotencyDialog", "板 ") + a.Plate + ": " + why;
      continue;
    }
    const std::string own = WarningsOf(a.Result);
    if (!own.empty()) warnings += (warnings.empty() ? "" : "; ") + (assays.size() > 1 ? Tr("PotencyDialog", "板 ") + a.Plate + ": " : "") + own;
  }
  if (source == AllPlatesSource)
    for (const TestCombination& c : CombinePlateAssays(assays, options.Level))
      text += "\r\n" + BuildCombinationReport(c.Test, c.Combined, options.Level);
  // The picture of the first plate that could be read as an assay.
  QImage picture;
  // Only Problem is tested, so a plate whose analysis failed can still supply the picture.
  for (const PlateAssay& a : assays)
    if (a.Problem.empty()) {
      PotencyPictureOptions look;
      look.Title = Tr("Plate", "板 ") + a.Plate;  // as the report names the plate
      picture = DrawPotencyPicture(a.Input.Preparations, a.Result, look);
      break;
    }
  QString flags = FromUtf8(warnings.empty() ? "" : Tr("PotencyDialog", "标记: ") + warnings);
  // Refusals stand first and the other plates' flags follow on a new line.
  if (!refusals.empty()) flags = FromUtf8(Tr("PotencyDialog", "未能计算: ") + refusals).replace(QLatin1Char('\r'), QLatin1Char(' ')) +
                                 (flags.isEmpty() ? QString() : QStringLiteral("\n") + flags);
  if (flags.isEmpty()) flags = QCoreApplication::translate("PotencyDialog", "本次测定没有标记");
  ShowResult(text, picture, flags, !warnings.empty() || !refusals.empty());
  // The box is modal, so it comes last, with the results already standing behind it.
  if (!refusals.empty()) BoxMessages(this).ShowError(refusals);
}

void PotencyDialog::copyResult() {
  if (Report.empty()) return;
  auto* both = new QMimeData;
  both->setText(FromUtf8(Report));
  // Text and picture go in one clipboard entry, and the program pasted into takes the form it can
  // use. The clipboard then owns the object.
  if (!Image.isNull()) both->setImageData(Image);
  QGuiApplication::clipboard()->setMimeData(both);
}

}  // namespace quorvel
