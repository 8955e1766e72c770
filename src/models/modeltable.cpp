#include "models/modeltable.h"

#include <cstddef>
#include <string>

namespace quorvel {

namespace {

constexpr std::array<ModelEntry, 10> Table{{
    {0, LineModel, 0, "line", "直线回归", true},
    {1, PolynomialModel, 2, "quadratic", "二次曲线回归", true},
    {2, PolynomialModel, 3, "cubic", "三次曲线回归", true},
    {3, LogitLogModel, 0, "logit-log", "Logit-log直线回归", false},
    {4, LogisticModel, 0, "logistic", "Logistic曲线拟合1", false},
    {5, Logistic4Model, 0, "4pl", "Logistic曲线拟合2 (四参数)", false},
    {6, Logistic5Model, 0, "5pl", "Logistic曲线拟合3 (五参数)", false},
    {7, HillModel, 0, "hill", "Hill 曲线拟合", false},
    {8, RisingExpModel, 0, "exp", "指数曲线拟合", false},
    {9, SplineModel, 0, "spline", "三次样条插值", false},
}};

}  // namespace

std::span<const ModelEntry> ModelTable() { return Table; }

const ModelEntry* ModelByItem(int Item) {
  return Item >= 0 && Item < static_cast<int>(Table.size()) ? &Table[static_cast<std::size_t>(Item)] : nullptr;
}

const ModelEntry* ModelByKey(std::string_view Key) {
  while (!Key.empty() && static_cast<unsigned char>(Key.front()) <= 32) Key.remove_prefix(1);
  while (!Key.empty() && static_cast<unsigned char>(Key.back()) <= 32) Key.remove_suffix(1);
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
  return E ? E->Number : 0;
}

std::string_view ParamLabel(int Model, int Index) {
  static constexpr std::array<std::string_view, 5> Linear{"a", "b", "c", "d", ""};
  static constexpr std::array<std::string_view, 5> Exponential{"Ymin", "A", "k", "", ""};
  static constexpr std::array<std::string_view, 5> Hill{"ymax", "k", "n", "", ""};
  static constexpr std::array<std::string_view, 5> Logistic{"A", "B", "a", "b", "n"};
  static constexpr std::array<std::string_view, 5> Logistic45{"A", "B", "C", "D", "n"};
  if (Index < 0 || Index > 4) return "";
  const auto I = static_cast<std::size_t>(Index);
  switch (Model) {
    case RisingExpModel: return Exponential[I];
    case HillModel: return Hill[I];
    case LogisticModel: return Logistic[I];
    case Logistic4Model:
    case Logistic5Model: return Logistic45[I];
    default: return Linear[I];
  }
}

bool IsNonlinearCatalogueModel(int Model) {
  return Model == RisingExpModel || Model == HillModel || Model == LogisticModel || Model == Logistic4Model ||
         Model == Logistic5Model;
}

}  // namespace quorvel
