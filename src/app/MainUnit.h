// MainUnit: the main window TMainForm. Its handlers read the controls, call the assay routine of the
// command and show the result; the state of the work in hand is the Workspace it owns.
#pragma once

#include <QWidget>

#include "app/ShowParam.h"
#include "app/helpwindow.h"
#include "app/qtplatform.h"
#include "app/sheetgrid.h"
#include "assay/plot.h"
#include "assay/workspace.h"
#include "ui_MainUnit.h"

class QKeyEvent;
class QLineEdit;

namespace quorvel {

class PlateFiles;

class TMainForm final : public QWidget {
  Q_OBJECT
 public:
  // Help opens the links that lead out of the user guide (the desktop's opener in the program).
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
  // The statistics columns are shown: the X-from-Y list with "显示统计(&S)" checked.
  bool ShowsCalcStats() const;
  PlotOptions PictureOptions() const;

  bool FormCloseQuery();
  // A press on the left panel's free surface (Ctrl+Alt+Shift: the credits box).
  void commandPanelPressed(Qt::KeyboardModifiers Modifiers);
  // The fit button "回归/拟合(&R)": its press (any mouse button) sets the fit settings, its click fits or
  // toggles the view.
  void fitButtonPressed(Qt::KeyboardModifiers Modifiers);
  void fitButtonClicked();
  void xFromYButtonClicked();     // "由Y计算X"
  void yFromXButtonClicked();     // "由X计算Y"
  void copyButtonClicked();       // "复制(&C)"
  void helpButtonClicked();       // "帮助(&H)..."
  void calculateButtonClicked();  // "计算(&L)"
  void reportButtonClicked();     // "回归方程(&R)"
  void clearButtonClicked();      // "清除(&Z)": the sheet or the calculator
  void pasteButtonClicked();      // "粘贴(&P)"
  void modelListChanged(int Item);
  // "显示统计(&S)" and "X轴取对数(&O)": kept between runs; the shown list or picture follows at once.
  void statsCheckToggled(bool Checked);
  void logAxisCheckToggled(bool Checked);

  // The sheet: keys typed into the grid or its editor (true when consumed), a press on a row number,
  // the editor opened on a cell, the editor's text changed.
  bool sheetKeyPressed(QKeyEvent& Key);
  void rowNumberPressed(int Row);
  void cellEditorOpened(const QModelIndex& Cell);
  void cellEditTextChanged(const QModelIndex& Cell, QLineEdit& Editor, const QString& Text);
  int CurrentSheetRow() const;

  Ui::TMainForm ui;
  Workspace W;
  BoxMessages Messages{this};
  ImageCanvas Canvas;
  DialogReviewer Reviewer{this};
  HelpOpener& Help;
  HelpWindow* Guide = nullptr;  // made at the first help request, then reused
  PlateFiles* Files = nullptr;  // open and save, the title, the question before unsaved work is lost
  SheetModel* Cells = nullptr;
  SheetDelegate* CellEditing = nullptr;
};

}  // namespace quorvel
