// mainwindow: the program's main window. Its handlers read the controls, call the assay routine of the
// command and show the result; the state of the work in hand is the Workspace it owns.
#pragma once

#include <memory>

#include <QWidget>

#include "app/helpwindow.h"
#include "app/paramdialog.h"
#include "app/qtplatform.h"
#include "app/sheetgrid.h"
#include "assay/calcstats.h"
#include "assay/calctable.h"
#include "assay/plot.h"
#include "assay/workspace.h"

class QKeyEvent;
class QLineEdit;
class QMenu;

namespace Ui {
class MainWindow;
}

namespace quorvel {

class PlateFiles;
class PotencyDialog;
class PlateView;

class MainWindow final : public QWidget {
  Q_OBJECT
 public:
  // Help opens the links that lead out of the user guide (the desktop's opener in the program).
  explicit MainWindow(HelpOpener& Help, QWidget* Parent = nullptr);
  ~MainWindow() override;

  const Workspace& Work() const { return W; }
  // The picture as last drawn.
  const QImage& Picture() const { return Canvas.Image(); }

 signals:
  // The work that a plate file holds changed: the sheet, the left panel or the calculator's entries.
  void workChanged();

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // The picture follows the pixel ratio of the window's screen.
  void followPixelRatio();
  bool ScreenWatched = false;
  void SetUpControls();
  void ConnectControls();
  void ShowViewState();
  PanelInputs ReadPanel() const;
  void ShowPanel(const PanelInputs& Inputs);
  // A plate just opened into W: its panel, and the sheet from its top.
  void ShowOpenedPlate(const PanelInputs& Inputs);
  void ShowCalculatorRows();
  // The calculator's list as it is shown and copied.
  CalcTable ShownCalculatorTable() const;
  // The dilution box in the X-from-Y state (1 in the other); false, said and the box focused when it holds
  // no number above 0.
  bool ReadDilution(double& Dilution);
  // The statistics columns are shown: the X-from-Y list with "显示统计(&S)" checked.
  bool ShowsCalculatorStats() const;
  PlotOptions PictureOptions() const;
  // With "显示统计(&S)" checked and a fit that is the sheet's: the rows its outlier tests flagged marked in the
  // sheet; otherwise no marks.
  void MarkFlaggedRows();
  // The calculator's statistics columns, with the outlier flags of the opened plate's wells.
  std::vector<CalcStatColumns> CalculatorStatsColumns() const;
  bool MayClose();
  int CurrentSheetRow() const;

  // A press on the left panel's free surface: with Ctrl+Alt+Shift, the credits.
  void showCreditsOnPanelPress(Qt::KeyboardModifiers Modifiers);
  // The fit button "回归/拟合(&R)": its press (any mouse button) chooses the fit settings, its click fits or
  // goes back a view.
  void chooseFitSettings(Qt::KeyboardModifiers Modifiers);
  void fitOrGoBack();
  void showXFromYCalculator();    // "由Y计算X"
  void showYFromXCalculator();    // "由X计算Y"
  void copyView();                // "复制(&C)"
  void showHelp();                // "帮助(&H)..."
  void showPlateView();           // "板图(&W)..." in the open button's menu, Ctrl+M
  void calculateEntry();          // "计算(&L)"
  void showReport();              // "回归方程(&F)"
  void clearSheetOrCalculator();  // "清除(&Z)"
  void pasteClipboard();          // "粘贴(&P)"
  void showPotency();             // "相对效价(&E)..."
  void chooseModel(int Item);
  // "显示统计(&S)" and "X轴取对数(&O)": kept between runs; the shown list or picture follows at once.
  void showStatistics(bool Checked);
  void useLogDoseAxis(bool Checked);

  // The sheet: keys typed into the grid or its editor (true when consumed: Enter moves down, Ctrl+N inserts
  // a cell, Ctrl+Y deletes one, Ctrl+E toggles the current row's exclusion, Tab and Shift+Tab leave the sheet,
  // Left and Right at the edge of the cell's text move to the other column),
  // a press on a row number, the editor opened on a cell, its text changed.
  bool editSheetByKey(QKeyEvent& Key);
  // Gives the focus to the next (previous) control of the window's tab order outside the sheet.
  void LeaveSheet(bool Forward);
  // The arrow key of Step (1 right, -1 left) moves to the neighbouring column: the cell's text is all
  // selected, or the cursor stands at that end of it with nothing selected, and there is such a column.
  bool AtEditorEdge(int Step) const;
  void toggleRowExclusion(int Row);
  void rememberCellText(const QModelIndex& Cell);
  void takeCellText(const QModelIndex& Cell, QLineEdit& Editor, const QString& Text);

  std::unique_ptr<Ui::MainWindow> ui;
  Workspace W;
  BoxMessages Messages{this};
  ImageCanvas Canvas;
  DialogReviewer Reviewer{this};
  HelpOpener& Help;
  HelpWindow* Guide = nullptr;  // made at the first help request, then reused
  PotencyDialog* Potency = nullptr;  // made when first opened, then reused: its typed sheet stays
  PlateFiles* Files = nullptr;  // open and save, the title, the question before unsaved work is lost
  QMenu* RecentFiles = nullptr;  // the open button's menu
  PlateView* PlateMap = nullptr;  // made when first asked for, then reused
  SheetModel* Cells = nullptr;
  SheetDelegate* CellEditing = nullptr;
  bool FitConverged = false;  // the last fit ended without a message
};

}  // namespace quorvel
