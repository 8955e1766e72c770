// workspace: the state of the work in hand, owned by the main window for the whole run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "models/models.h"
#include "models/review.h"
#include "models/texts.h"
#include "numeric/matrices.h"

namespace quorvel {

inline constexpr int SheetRowCount = 128;  // row 0 holds the headings; standards in rows 1..127
inline constexpr int SheetColCount = 3;    // column 0 row number and exclusion mark, 1 X, 2 Y
inline constexpr int SheetLastRow = SheetRowCount - 1;

// The standards sheet as text: Cell(c, r) for column c, row r. Column 0 holds the row numbers (and the
// exclusion mark "×"), row 0 the headings.
class Sheet {
 public:
  Sheet();  // headings and row numbers as at start, every X and Y cell empty
  std::string& Cell(int Col, int Row) { return Cells[Col][Row]; }
  const std::string& Cell(int Col, int Row) const { return Cells[Col][Row]; }
  friend bool operator==(const Sheet&, const Sheet&) = default;

 private:
  std::array<std::array<std::string, SheetRowCount>, SheetColCount> Cells;
};

// The left panel's controls as a command reads them.
struct PanelInputs {
  int ModelItem = 0;                  // model list item index 0..9
  bool GeneralForm = false;           // check box "使用Logistic的一般形式(&G)"
  bool ConstTerm = true;              // check box "含有常数项(&T)"
  bool SubtractBackground = false;    // check box "扣除本底(&B)"
  std::string BackgroundText = Tr("Workspace", "请输入本底");  // the background box
  int XTransform = 0;                 // X transform list item index = transform code
  int YTransform = 0;                 // Y transform list item index
  std::string XTitle = Tr("Workspace", "X 值");        // the X axis title box
  std::string YTitle = Tr("Workspace", "Y 值");        // the Y axis title box
};

struct TSplineNode {
  double X = 0;
  double Y = 0;
  std::int32_t Count = 0;
};

struct TSplineCoeffs {
  double C3 = 0, C2 = 0, C1 = 0, C0 = 0;
};

// One row of the calculator list: the input as typed and its result text.
struct CalcRow {
  std::string Input;
  std::string Result;
  double Dilution = 1;  // X from Y: the factor the concentration was multiplied by
  friend bool operator==(const CalcRow&, const CalcRow&) = default;
};

struct Workspace {
  int ViewState = 0;      // 0 sheet, 1 curve, 2 X from Y, 3 Y from X, 4 report
  int CurrentModel = 0;   // ModelNumber of the model list's item (written by the model list's change handler)
  FitSettings Settings;   // written by the fit button's mouse press in state 0

  Sheet Grid;
  std::string CellTextBeforeEdit;

  // The standards as fitted: elements 1..StdCount.
  TVector StdX, StdY;
  int StdCount = 0;

  // Fit results.
  TVector FitParams;
  TVector ModelOptions;
  double ZeroDoseMean = 0;
  std::vector<TSplineNode> SplineNodes;
  std::vector<TSplineCoeffs> SplineCoeffs;

  // The calculator: stored entries of each direction and the rows the list shows now.
  std::vector<std::string> XFromYEntries, YFromXEntries;
  // The dilution of each X-from-Y entry, by index; an entry beyond its end has none (1).
  std::vector<double> XFromYDilutions;
  std::vector<CalcRow> CalcRows;

  ModelCatalogue Catalogue;
};

}  // namespace quorvel
