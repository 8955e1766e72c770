// modeltable: the models by name. The model numbers (ModelNumber), the window's model list (items 0..9),
// the names files and the batch tool use, the parameter letters of the report and the statistics, and
// which models are solved directly by linear least squares. The catalogue's models (LineModel ..
// Logistic5Model) are fitted by ModelCatalogue; SplineModel and LogitLogModel by the window's own routines.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace quorvel {

inline constexpr int LineModel = 0;
inline constexpr int PolynomialModel = 2;
inline constexpr int RisingExpModel = 5;
inline constexpr int HillModel = 10;
inline constexpr int LogisticModel = 11;
inline constexpr int Logistic4Model = 13;
inline constexpr int Logistic5Model = 14;
inline constexpr int SplineModel = 100;
inline constexpr int LogitLogModel = 101;

// One item of the window's model list.
struct ModelEntry {
  int Item;                 // the list's item, 0..9
  int Number;               // its ModelNumber
  int Degree;               // the polynomial's degree for PolynomialModel (2 or 3), else 0
  std::string_view Key;     // "line", "quadratic", "cubic", "logit-log", "logistic", "4pl", "5pl", "hill", "exp", "spline"
  std::string_view Caption; // the list's text ("Logistic曲线拟合2 (四参数)")
  bool Linear;              // solved directly (line, polynomials); the nonlinear ones need a minimizer
  bool Catalogue;           // fitted by ModelCatalogue (not the spline, not the logit-log line)
  // The letter of each of FitParams[0..4] as the report writes it ("A", "ymax", "k"); "" where the model
  // has no such parameter (every one for the spline).
  std::array<std::string_view, 5> Letters;
};

// The ten items in list order.
std::span<const ModelEntry> ModelTable();
// The entry of a list item, or null outside 0..9.
const ModelEntry* ModelByItem(int Item);
// The entry named Key (trimmed of blanks and control characters, any case) or by its item's single digit; null
// when none.
const ModelEntry* ModelByKey(std::string_view Key);
// ModelNumber of the list's item (0 outside 0..9).
int ModelForItem(int Item);

// The entry of a ModelNumber (the quadratic's for PolynomialModel), or null.
const ModelEntry* ModelByNumber(int Model);

// The letter of parameter FitParams[Index] of Model from its entry's Letters; "" where the model has none.
std::string_view ParamLabel(int Model, int Index);

// The models the catalogue refines with its minimizer (exponential, Hill, logistic, 4PL, 5PL).
bool IsNonlinearCatalogueModel(int Model);

}  // namespace quorvel
