/*
 * Keeps the model list in one constant table and answers lookups by list item, key or model
 * number. The lookups return pointers into that table, which stay valid for the whole run, or null
 * when nothing matches. ParamLabel and IsNonlinearCatalogueModel build on ModelByNumber and turn
 * its null into an empty label or false.
 */
#include "models/modeltable.h"

#include <cstddef>
#include <string>

namespace quorvel {

namespace {

// The polynomials' letters: a, b, c, d of a + b x + c x^2 + d x^3.
constexpr std::array<std::string_view, 5> PowerLetters{"a", "b", "c", "d", ""};

// Row position must equal Item, because ModelByItem indexes the array directly. Keys must be lower
// case, because ModelByKey lowers only the caller's text.
constexpr std::array<ModelEntry, 10> Table{{
    {0, LineModel, 0, "line", "直线回归", true, true, PowerLetters},
    {1, PolynomialModel, 2, "quadratic", "二次曲线回归", true, true, PowerLetters},
    {2, PolynomialModel, 3, "cubic", "三次曲线回归", true, true, PowerLetters},
    {3, LogitLogModel, 0, "logit-log", "Logit-log直线回归", false, false, PowerLetters},
    {4, LogisticModel, 0, "logistic", "Logistic曲线拟合1", false, true, {"A", "B", "a", "b", "n"}},
    {5, Logistic4Model, 0, "4pl", "Logistic曲线拟合2 (四参数)", false, true, {"A", "B", "C", "D", ""}},
    {6, Logistic5Model, 0, "5pl", "Logistic曲线拟合3 (五参数)", false, true, {"A", "B", "C", "D", "n"}},
    {7, HillModel, 0, "hill", "Hill 曲线拟合", false, true, {"ymax", "k", "n", "", ""}},
    {8, RisingExpModel, 0, "exp", "指数曲线拟合", false, true, {"Ymin", "A", "k", "", ""}},
    {9, SplineModel, 0, "spline", "三次样条插值", false, false, {}},
}};

}  // namespace

std::span<const ModelEntry> ModelTable() { return Table; }

const ModelEntry* ModelByItem(int Item) {
  return Item >= 0 && Item < static_cast<int>(Table.size()) ? &Table[static_cast<std::size_t>(Item)] : nullptr;
}

const ModelEntry* ModelByKey(std::string_view Key) {
  while (!Key.empty() && static_cast<unsigned char>(Key.front()) <= 32) Key.remove_prefix(1);
  while (!Key.empty() && static_cast<unsigned char>(Key.back()) <= 32) Key.remove_suffix(1);
  // A lone digit is an item, not a model number: "7" finds the Hill entry, whose number is 10.
  if (Key.size() == 1 && Key[0] >= '0' && Key[0] <= '9') return ModelByItem(Key[0] - '0');
  std::string Lower(Key);
  for (char& C : Lower)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  for (const ModelEntry& E : Table)
    if (E.Key == Lower) return &E;
  return nullptr;
}

int ModelForItem(int Item) {
  const ModelEntry* E = ModelByItem(Item);
  // The fallback 0 equals LineModel, so callers cannot tell a bad item from the line by this
  // result.
  return E ? E->Number : 0;
}

const ModelEntry* ModelByNumber(int Model) {
  // The first match wins, so the cubic row is not reached by number; it shares its letters and
  // flags with the quadratic, so the two functions below are unaffected.
  for (const ModelEntry& E : Table)
    if (E.Number == Model) return &E;
  return nullptr;
}

std::string_view ParamLabel(int Model, int Index) {
  const ModelEntry* E = ModelByNumber(Model);
  if (E == nullptr || Index < 0 || Index >= static_cast<int>(E->Letters.size())) return "";
  return E->Letters[static_cast<std::size_t>(Index)];
}

bool IsNonlinearCatalogueModel(int Model) {
  const ModelEntry* E = ModelByNumber(Model);
  // Linear alone is not enough: the spline and the logit-log line are not marked linear either,
  // but lie outside the catalogue.
  return E != nullptr && E->Catalogue && !E->Linear;
}

}  // namespace quorvel
