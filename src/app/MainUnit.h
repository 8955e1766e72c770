// MainUnit: the main window TMainForm. Its handlers read the controls, call the assay routine of the
// command and show the result; the state of the work in hand is the Workspace it owns.
#pragma once

#include <QWidget>

#include "app/ShowParam.h"
#include "app/qtplatform.h"
#include "app/sheetgrid.h"
#include "assay/workspace.h"
#include "ui_MainUnit.h"

class QKeyEvent;
class QLineEdit;

namespace quorvel {

class TMainForm final : public QWidget {
  Q_OBJECT
 public:
  // Help opens the help document (the desktop's opener in the program).
  explicit TMainForm(HelpOpener& Help, QWidget* Parent = nullptr);

  const Workspace& Work() const { return W; }
  // The picture as last drawn.
  const QImage& Picture() const { return Canvas.Image(); }

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void FormCreate();
  void ApplyViewState();
  PanelInputs ReadPanel() const;
  void ShowCalcRows();

  bool FormCloseQuery();
  void Panel1MouseDown(Qt::KeyboardModifiers Modifiers);
  void Button1MouseDown(Qt::KeyboardModifiers Modifiers);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();
  void ComboBox1Change(int Item);

  // The sheet: keys typed into the grid or its editor (true when consumed), a press on a row number,
  // the editor opened on a cell, the editor's text changed.
  bool StringGrid1KeyPress(QKeyEvent& Key);
  void StringGrid1MouseDown(int Row);
  void StringGrid1GetEditText(const QModelIndex& Cell);
  void StringGrid1SetEditText(const QModelIndex& Cell, QLineEdit& Editor, const QString& Text);
  int CurrentSheetRow() const;

  Ui::TMainForm ui;
  Workspace W;
  BoxMessages Messages{this};
  ImageCanvas Canvas;
  DialogReviewer Reviewer{this};
  HelpOpener& Help;
  SheetModel* Cells = nullptr;
  SheetDelegate* CellEditing = nullptr;
};

}  // namespace quorvel
