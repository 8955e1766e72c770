// sheetgrid: the standards sheet as a Qt view over the workspace's Sheet, which stays the source of truth.
// The headings row and the row-number column are the view's headers; the X and Y columns are its two
// columns. The cell editor is kept open on the current cell and reports every change of its text.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "assay/workspace.h"

class QLineEdit;
class QKeyEvent;

namespace quorvel {

// Read-only adapter: Cell(c, r) of the sheet appears at model row r - 1, column c - 1; row 0 and column 0
// are the header texts. Writers change the Sheet and then tell the model.
class SheetModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  SheetModel(Sheet& Grid, QObject* Parent) : QAbstractTableModel(Parent), Grid(Grid) {}

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

  // The sheet changed at one cell, or anywhere (cells and marks).
  void CellChanged(int Col, int Row);
  void SheetChanged();

  // Rows the last fit's outlier tests flagged, by sheet row: the row's X and Y texts (trimmed) at that fit and
  // what to say about it. A marked row gets FlagMark after its number (before the exclusion mark) and a
  // tinted background; the mark shows
  // while the row holds those texts, so an edit or a shifted column drops it by itself.
  struct RowMark {
    std::string X, Y;
    QString Tip;
  };
  static constexpr const char* FlagMark = "!";
  void SetRowMarks(std::map<int, RowMark> Marks);
  bool RowMarked(int Row) const;

  static int SheetCol(const QModelIndex& Index) { return Index.column() + 1; }
  static int SheetRow(const QModelIndex& Index) { return Index.row() + 1; }

 private:
  Sheet& Grid;
  std::map<int, RowMark> Marks;
};

// The cell editor: a frameless line edit. Its text changes go to EditTextChanged instead of setModelData;
// opening it or refreshing it from the model reports the cell's text to EditorOpened; keys reach KeyHook
// before the delegate's own handling (true: consumed).
class SheetDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  std::function<void(const QModelIndex&)> EditorOpened;
  std::function<void(const QModelIndex&, QLineEdit&, const QString&)> EditTextChanged;
  std::function<bool(QKeyEvent&)> KeyHook;

  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
  void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override;
};

// The grid: fixed headers (row numbers 60 pixels wide, columns 100 pixels, rows 18 pixels) and an editor
// that opens whenever the grid is shown or gets the focus.
class SheetGrid final : public QTableView {
  Q_OBJECT
 public:
  explicit SheetGrid(QWidget* Parent = nullptr);
  // The width that holds the row numbers, the columns and the scroll bar exactly (with a model set).
  int WidthForColumns() const;
  // The cell editor of the current cell, or null when none is open.
  QLineEdit* Editor() const;
  void OpenEditor();

 protected:
  void focusInEvent(QFocusEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
};

}  // namespace quorvel
