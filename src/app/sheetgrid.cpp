/*
 * Shows a sheet as an editable table whose texts are read from the sheet each time the view asks.
 * The model shifts view positions to sheet cells and adds the marks of flagged rows. The
 * delegate's line edits hand typed text to a callback and write nothing themselves, so whoever
 * changes the sheet must then call CellChanged or SheetChanged for the view to follow. The grid
 * opens the editor when it is shown or focused.
 */
#include "app/sheetgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

#include "assay/numtext.h"
#include "canvas/imagecanvas.h"

namespace quorvel {

namespace {

// The tint of a flagged row: a pale amber, apart from the selection's blue and the exclusion's plain cross.
const QColor FlaggedRowColour(255, 224, 178);

}  // namespace

int SheetModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : SheetLastRow; }

// One less than the sheet has, because its column 0 is the row-number header. A valid parent gives
// 0: cells of a table have no children.
int SheetModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : SheetColCount - 1; }

QVariant SheetModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid()) return {};
  if (Role == Qt::BackgroundRole || Role == Qt::ToolTipRole) {
    // This test also guards the Marks.at below, which would throw for a row without an entry.
    if (!RowMarked(SheetRow(Index))) return {};
    return Role == Qt::BackgroundRole ? QVariant(FlaggedRowColour) : QVariant(Marks.at(SheetRow(Index)).Tip);
  }
  if (Role != Qt::DisplayRole && Role != Qt::EditRole) return {};
  return FromUtf8(Grid.Cell(SheetCol(Index), SheetRow(Index)));
}

QVariant SheetModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  const bool Marked = Orientation == Qt::Vertical && RowMarked(Section + 1);
  if (Role == Qt::BackgroundRole && Marked) return FlaggedRowColour;
  if (Role == Qt::ToolTipRole && Marked) return Marks.at(Section + 1).Tip;
  if (Role != Qt::DisplayRole) return {};
  if (Orientation == Qt::Horizontal) return FromUtf8(Grid.Cell(Section + 1, 0));
  const QString Number = FromUtf8(Grid.Cell(0, Section + 1));
  if (!Marked) return Number;
  // The mark follows the number, in the blanks before the exclusion mark: "7 !", "7 ! ×", "12 !×".
  const QString Digits = QString::number(Section + 1);
  // Up to two blanks make room for the blank and the mark put in, so what follows keeps its place:
  // "12  ×" becomes "12 !×". With fewer blanks the text grows instead.
  QString Rest = Number.mid(Digits.size());
  int Blanks = 0;
  while (Blanks < 2 && Blanks < Rest.size() && Rest[Blanks] == QLatin1Char(' ')) ++Blanks;
  return Digits + QStringLiteral(" ") + QString::fromLatin1(FlagMark) + Rest.mid(Blanks);
}

void SheetModel::SetRowMarks(std::map<int, RowMark> NewMarks) {
  // With nothing to show and nothing to clear, the views are spared a full refresh.
  if (NewMarks.empty() && Marks.empty()) return;
  Marks = std::move(NewMarks);
  SheetChanged();
}

// The stored texts are trimmed, so the cells are trimmed before comparing. An edit hides the mark
// but leaves its entry in Marks: typing the old texts back shows it again, until SetRowMarks
// replaces the map.
bool SheetModel::RowMarked(int Row) const {
  const auto Mark = Marks.find(Row);
  return Mark != Marks.end() && TrimControl(Grid.Cell(1, Row)) == Mark->second.X &&
         TrimControl(Grid.Cell(2, Row)) == Mark->second.Y;
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Takes sheet numbers, column first, while index() wants the row first and counts from 0: sheet
// column 2, row 5 is index(4, 1).
void SheetModel::CellChanged(int Col, int Row) {
  const QModelIndex cell = index(Row - 1, Col - 1);
  emit dataChanged(cell, cell);
}

void SheetModel::SheetChanged() {
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  // dataChanged does not cover headers, so the row numbers with their marks are announced
  // separately.
  emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

QWidget* SheetDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& Index) const {
  auto* editor = new QLineEdit(Parent);
  editor->setFrame(false);
  // textEdited fires for the user's typing but not for setText, so a refresh from the model does
  // not come back as an edit. The persistent index follows its cell if the model moves it, and
  // with the editor as context the connection ends when the editor is destroyed.
  connect(editor, &QLineEdit::textEdited, editor, [this, editor, cell = QPersistentModelIndex(Index)](const QString& T) {
    if (EditTextChanged && cell.isValid()) EditTextChanged(cell, *editor, T);
  });
  return editor;
}

void SheetDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const {
  auto* editor = static_cast<QLineEdit*>(Editor);
  const QString text = Index.data(Qt::EditRole).toString();
  // Refreshing after each keystroke must not move the cursor.
  if (editor->text() != text) editor->setText(text);
  if (EditorOpened) EditorOpened(Index);
}

// The sheet is written on every change of the editor's text, never when the editor closes.
void SheetDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

bool SheetDelegate::eventFilter(QObject* Object, QEvent* Event) {
  // Qt offers a key as ShortcutOverride before it tries shortcuts; accepting it there makes the
  // key arrive as a KeyPress instead. KeyHook can therefore run twice for one key stroke and has
  // to allow for both event types.
  if ((Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride) && KeyHook &&
      KeyHook(static_cast<QKeyEvent&>(*Event))) {
    Event->accept();
    return true;
  }
  return QStyledItemDelegate::eventFilter(Object, Event);
}

SheetGrid::SheetGrid(QWidget* Parent) : QTableView(Parent) {
  setEditTriggers(QAbstractItemView::AllEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // Tab and Shift+Tab leave the sheet for the window's next control; the arrows and Enter move in it.
  setTabKeyNavigation(false);
  // More rows than fit, always: the bar is there from the start, so the width of the columns is known.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    // Without this the style's own minimum could force the rows above the 18 pixels set below.
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  horizontalHeader()->setDefaultSectionSize(100);
  horizontalHeader()->setFixedHeight(18);
  verticalHeader()->setDefaultSectionSize(18);
  verticalHeader()->setFixedWidth(60);
}

int SheetGrid::WidthForColumns() const {
  int columns = 0;
  // At the default size two columns add 200 to the row numbers' 60, so the result is 260 plus both
  // frame edges and the scroll bar.
  for (int c = 0; c < horizontalHeader()->count(); ++c) columns += horizontalHeader()->sectionSize(c);
  return 2 * frameWidth() + verticalHeader()->width() + columns +
         style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
}

QLineEdit* SheetGrid::Editor() const { return qobject_cast<QLineEdit*>(indexWidget(currentIndex())); }

void SheetGrid::OpenEditor() {
  // Showing and focusing both lead here, in either order; the state check makes the second call do
  // nothing while the editor is open.
  if (isVisible() && currentIndex().isValid() && state() != QAbstractItemView::EditingState) edit(currentIndex());
}

void SheetGrid::focusInEvent(QFocusEvent* Event) {
  QTableView::focusInEvent(Event);
  OpenEditor();
}

void SheetGrid::showEvent(QShowEvent* Event) {
  QTableView::showEvent(Event);
  OpenEditor();
}

}  // namespace quorvel
