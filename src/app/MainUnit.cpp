#include "app/MainUnit.h"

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

#include "app/appearance.h"
#include "assay/calculator.h"
#include "assay/cliptext.h"
#include "assay/fitrun.h"
#include "assay/report.h"
#include "assay/sheet.h"

namespace quorvel {
namespace {

// Image1 fills Panel2's client area.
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
  setFixedSize(627, 425);
  if (const QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());
  W.Catalogue.Reviewer = &Reviewer;
  FormCreate();
}

void TMainForm::FormCreate() {
  W.ViewState = 0;

  Cells = new SheetModel(W.Grid, this);
  CellEditing = new SheetDelegate(this);
  CellEditing->EditorOpened = [this](const QModelIndex& Cell) { StringGrid1GetEditText(Cell); };
  CellEditing->EditTextChanged = [this](const QModelIndex& Cell, QLineEdit& Editor, const QString& Text) {
    StringGrid1SetEditText(Cell, Editor, Text);
  };
  CellEditing->KeyHook = [this](QKeyEvent& Key) { return StringGrid1KeyPress(Key); };
  ui.StringGrid1->setFont(SheetFont());
  ui.StringGrid1->setModel(Cells);
  ui.StringGrid1->setItemDelegate(CellEditing);
  ui.StringGrid1->installEventFilter(this);
  ui.StringGrid1->verticalHeader()->viewport()->installEventFilter(this);

  ui.Memo1->setFont(SheetFont());
  ui.ListView1->setColumnWidth(0, 120);
  ui.ListView1->setColumnWidth(1, 270);
  ui.Image1->setPixmap(QPixmap::fromImage(Canvas.Image()));
  ui.CheckBox1->hide();
  ui.CheckBox2->hide();

  QPalette quit = ui.Button6->palette();
  quit.setColor(QPalette::ButtonText, quit.color(QPalette::Highlight));
  ui.Button6->setPalette(quit);
  // Alt+R belongs to the fit button; a second owner would make Qt ignore it. The caption keeps its R.
  ui.Button8->setShortcut(QKeySequence());

  ui.Panel1->installEventFilter(this);
  ui.Button1->installEventFilter(this);
  ui.Edit4->installEventFilter(this);

  connect(ui.ComboBox1, &QComboBox::currentIndexChanged, this, &TMainForm::ComboBox1Change);
  connect(ui.Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
  connect(ui.Button2, &QPushButton::clicked, this, &TMainForm::Button2Click);
  connect(ui.Button3, &QPushButton::clicked, this, &TMainForm::Button3Click);
  connect(ui.Button4, &QPushButton::clicked, this, &TMainForm::Button4Click);
  connect(ui.Button5, &QPushButton::clicked, this, &TMainForm::Button5Click);
  connect(ui.Button6, &QPushButton::clicked, this, &QWidget::close);
  connect(ui.Button7, &QPushButton::clicked, this, &TMainForm::Button7Click);
  connect(ui.Button8, &QPushButton::clicked, this, &TMainForm::Button8Click);
  connect(ui.Button9, &QPushButton::clicked, this, &TMainForm::Button9Click);
  connect(ui.Button10, &QPushButton::clicked, this, &TMainForm::Button10Click);

  ApplyViewState();
  ui.StringGrid1->setCurrentIndex(Cells->index(0, 0));
  ui.StringGrid1->setFocus();
}

PanelInputs TMainForm::ReadPanel() const {
  PanelInputs in;
  in.ModelItem = ui.ComboBox1->currentIndex();
  in.GeneralForm = ui.CheckBox1->isChecked();
  in.ConstTerm = ui.CheckBox2->isChecked();
  in.SubtractBackground = ui.CheckBox3->isChecked();
  in.BackgroundText = ui.Edit4->text().toStdString();
  in.XTransform = ui.ComboBox2->currentIndex();
  in.YTransform = ui.ComboBox3->currentIndex();
  in.XTitle = ui.Edit2->text().toStdString();
  in.YTitle = ui.Edit3->text().toStdString();
  return in;
}

void TMainForm::ApplyViewState() {
  const ViewControls v = ViewControlsFor(W.ViewState, W.CurrentModel);
  ui.StringGrid1->setVisible(v.GridVisible);
  ui.Image1->setVisible(v.ImageVisible);
  ui.Memo1->setVisible(v.MemoVisible);
  for (QWidget* c : std::initializer_list<QWidget*>{ui.Label4, ui.Edit1, ui.Button7, ui.ListView1})
    c->setVisible(v.CalculatorVisible);
  for (QWidget* c : std::initializer_list<QWidget*>{ui.ComboBox1, ui.ComboBox2, ui.ComboBox3, ui.CheckBox1,
                                                    ui.CheckBox2, ui.CheckBox3, ui.Edit2, ui.Edit3, ui.Edit4})
    c->setEnabled(v.PanelInputsEnabled);
  ui.Button2->setVisible(v.Button2Visible);
  ui.Button2->setEnabled(v.Button2Enabled);
  ui.Button3->setVisible(v.Button3Visible);
  ui.Button3->setEnabled(v.Button3Enabled);
  ui.Button7->setDefault(v.Button7Default);
  ui.Button8->setVisible(v.Button8Visible);
  ui.Button8->setEnabled(v.Button8Enabled);
  ui.Button9->setVisible(v.Button9Visible);
  ui.Button10->setEnabled(v.Button10Enabled);
  ui.Button1->setText(Q(v.Button1Caption));
  if (!v.ChangesCalculatorCaptions) return;
  ui.Label4->setText(Q(v.Label4Caption));
  ui.ListView1->setHeaderLabels({Q(v.Column0Caption), Q(v.Column1Caption)});
  RebuildCalculator(W, ReadPanel());
  ShowCalcRows();
  ui.Edit1->clear();
  ui.Edit1->setFocus();
}

void TMainForm::ShowCalcRows() {
  ui.ListView1->clear();
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(W.CalcRows.size()));
  for (const CalcRow& row : W.CalcRows) rows.append(new QTreeWidgetItem({Q(row.Input), Q(row.Result)}));
  ui.ListView1->addTopLevelItems(rows);
  ui.ListView1->scrollToBottom();
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (IsPress(*Event)) {
    const auto& mouse = static_cast<const QMouseEvent&>(*Event);
    if (Watched == ui.Button1) {
      Button1MouseDown(mouse.modifiers());
    } else if (Watched == ui.Panel1) {
      // Only the panel's free surface: a press on one of its controls reaches here by propagation.
      if (!ui.Panel1->childAt(mouse.position().toPoint())) Panel1MouseDown(mouse.modifiers());
    } else if (Watched == ui.StringGrid1->verticalHeader()->viewport()) {
      const int section = ui.StringGrid1->verticalHeader()->logicalIndexAt(mouse.position().toPoint());
      if (section >= 0) StringGrid1MouseDown(section + 1);
      return true;
    } else if (Watched == ui.Edit4 && Event->type() == QEvent::MouseButtonDblClick) {
      ui.Edit4->selectAll();  // Edit4DblClick
      return true;
    }
  } else if (Watched == ui.StringGrid1 &&
             (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)) {
    if (StringGrid1KeyPress(static_cast<QKeyEvent&>(*Event))) {
      Event->accept();
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TMainForm::keyPressEvent(QKeyEvent* Event) {
  // Button7 is the default button of the calculator views; a focused button takes Enter itself.
  const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  if (enter && (W.ViewState == 2 || W.ViewState == 3)) {
    ui.Button7->click();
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

bool TMainForm::FormCloseQuery() { return LastUsedRow(W.Grid) == 0 || Messages.AskYesNo("退出", QuitQuestion); }

void TMainForm::Panel1MouseDown(Qt::KeyboardModifiers Modifiers) {
  if (Modifiers.testFlags(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
    Messages.ShowInfo("About", Credits);
}

void TMainForm::Button1MouseDown(Qt::KeyboardModifiers Modifiers) {
  FitButtonPressed(W, Modifiers.testFlag(Qt::ControlModifier), Modifiers.testFlag(Qt::AltModifier),
                   Modifiers.testFlag(Qt::ShiftModifier));
}

void TMainForm::Button1Click() {
  const bool Rebuild = FitButtonClicked(W, ReadPanel(), Messages, Canvas);
  ui.Image1->setPixmap(QPixmap::fromImage(Canvas.Image()));
  if (!Rebuild) return;  // a refused sheet: the view stays as it is, and so does the focus
  ApplyViewState();
  if (W.ViewState == 0) ui.StringGrid1->setFocus();
}

void TMainForm::Button2Click() {
  W.ViewState = 2;
  ApplyViewState();
}

void TMainForm::Button3Click() {
  W.ViewState = 3;
  ApplyViewState();
}

void TMainForm::Button4Click() {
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
      const QTreeWidgetItem& header = *ui.ListView1->headerItem();
      clipboard.setText(
          Q(CalculatorCopyText(header.text(0).toStdString(), header.text(1).toStdString(), W.CalcRows)));
      break;
    }
    case 4:
      clipboard.setText(Q(WithCrLf(ui.Memo1->toPlainText().toStdString())));
      break;
    default:
      break;
  }
}

void TMainForm::Button5Click() {
  const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Help/EIA_Readme.htm");
  // The desktop's opener reports success before it knows whether the file exists.
  if (QFileInfo(path).isFile() && Help.Open(path)) return;
  Messages.ShowError(HelpFailure);
}

void TMainForm::Button7Click() {
  CalculateLine(W, ReadPanel(), ui.Edit1->text().toStdString());
  ShowCalcRows();
  ui.Edit1->clear();
  ui.Edit1->setFocus();
}

void TMainForm::Button8Click() {
  ui.Memo1->setPlainText(Q(BuildReport(W)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  W.ViewState = 4;
  ApplyViewState();
}

void TMainForm::Button9Click() {
  if (W.ViewState == 0) {
    ClearSheet(W.Grid);
    Cells->SheetChanged();
    ui.StringGrid1->setCurrentIndex(Cells->index(0, 0));
    ui.StringGrid1->setFocus();
  } else {
    ClearCalculator(W);
    ShowCalcRows();
    ui.Edit1->setFocus();
  }
}

void TMainForm::Button10Click() {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  if (!clip || !clip->hasText()) return;
  const std::string text = clip->text().toStdString();
  if (W.ViewState == 0) {
    PasteIntoSheet(W.Grid, CurrentSheetRow(), text, Messages);
    Cells->SheetChanged();
  } else {
    PasteIntoCalculator(W, ReadPanel(), text);
    ShowCalcRows();
  }
}

void TMainForm::ComboBox1Change(int Item) {
  W.CurrentModel = ModelForItem(Item);
  ui.CheckBox1->setVisible(Item == 4);
  ui.CheckBox2->setVisible(Item == 4 || Item == 8);
}

bool TMainForm::StringGrid1KeyPress(QKeyEvent& Key) {
  const Qt::KeyboardModifiers mods = Key.modifiers();
  const bool ctrl = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier);
  const bool enter = (Key.key() == Qt::Key_Return || Key.key() == Qt::Key_Enter) && !mods.testFlag(Qt::ControlModifier);
  const bool insert = ctrl && Key.key() == Qt::Key_N;
  const bool remove = ctrl && Key.key() == Qt::Key_Y;
  if (!enter && !insert && !remove) return false;
  // Claimed before any shortcut sees it: Ctrl+Y would otherwise be the line editor's Redo.
  if (Key.type() == QEvent::ShortcutOverride) return true;

  const QModelIndex current = ui.StringGrid1->currentIndex();
  if (!current.isValid()) return true;
  const int col = SheetModel::SheetCol(current);
  const int row = SheetModel::SheetRow(current);
  if (enter) {
    if (row < SheetLastRow) ui.StringGrid1->setCurrentIndex(current.siblingAtRow(current.row() + 1));
  } else if (insert) {
    if (InsertCell(W.Grid, col, row, Messages)) Cells->SheetChanged();
  } else {
    DeleteCell(W.Grid, col, row);
    Cells->SheetChanged();
  }
  return true;
}

void TMainForm::StringGrid1MouseDown(int Row) {
  ToggleExclusion(W.Grid, Row);
  Cells->SheetChanged();
}

void TMainForm::StringGrid1GetEditText(const QModelIndex& Cell) {
  W.CellTextBeforeEdit = W.Grid.Cell(SheetModel::SheetCol(Cell), SheetModel::SheetRow(Cell));
}

void TMainForm::StringGrid1SetEditText(const QModelIndex& Cell, QLineEdit& Editor, const QString& Text) {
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
  const QModelIndex current = ui.StringGrid1->currentIndex();
  return current.isValid() ? SheetModel::SheetRow(current) : 1;
}

}  // namespace quorvel
