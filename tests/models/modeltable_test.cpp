/*
 * Checks the table that ties a model's text key, its position in the model list and its model
 * number together, along with the parameter labels. Lookups go from a key, an item or a number to
 * an entry; items 1 and 2 share number 2, so a number does not always identify one item. Unknown
 * input yields a null entry, number 0 or an empty label instead of a fault. The tests share no
 * state and may run in any order.
 */
#include "models/modeltable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace quorvel {
namespace {

TEST(ModelTable, NamesItemsAndNumbersAgree) {
  struct Case {
    const char* Key;
    int Item, Number;
  };
  // Keys match regardless of case and of blanks around them. A key of digits is a list item, not a
  // model number: "7" finds item 7, whose number is 10.
  for (const Case& C : {Case{"line", 0, 0}, Case{" QUADRATIC\t", 1, 2}, Case{"cubic", 2, 2}, Case{"Logit-Log", 3, 101},
                        Case{"logistic", 4, 11}, Case{"4pl", 5, 13}, Case{"5PL", 6, 14}, Case{"hill", 7, 10},
                        Case{"exp", 8, 5}, Case{"spline", 9, 100}, Case{"7", 7, 10}}) {
    const ModelEntry* E = ModelByKey(C.Key);
    ASSERT_NE(E, nullptr) << C.Key;
    EXPECT_EQ(E->Item, C.Item) << C.Key;
    EXPECT_EQ(E->Number, C.Number) << C.Key;
    EXPECT_EQ(ModelForItem(C.Item), C.Number);
  }
  // "10" is the Hill model's number, yet it fails as a key because items end at 9. Blanks inside a
  // key, shortened names and longer words do not match either.
  for (const char* Bad : {"", "10", "-1", "4 pl", "logit", "quadratics"}) EXPECT_EQ(ModelByKey(Bad), nullptr) << Bad;
  EXPECT_EQ(ModelByItem(10), nullptr);
  // 0 is also the line's number, so this result alone does not tell an unknown item from item 0.
  EXPECT_EQ(ModelForItem(-1), 0);
}

TEST(ModelForItem, MapsTheModelListOntoModelNumbers) {
  const std::vector<int> Expected{0, 2, 2, 101, 11, 13, 14, 10, 5, 100};
  for (int Item = 0; Item < 10; ++Item) EXPECT_EQ(ModelForItem(Item), Expected[static_cast<std::size_t>(Item)]);
}

TEST(ModelTable, ParameterLettersAreTheReports) {
  EXPECT_EQ(ParamLabel(Logistic4Model, 2), "C");
  EXPECT_EQ(ParamLabel(Logistic5Model, 4), "n");
  EXPECT_EQ(ParamLabel(HillModel, 0), "ymax");
  EXPECT_EQ(ParamLabel(RisingExpModel, 2), "k");
  EXPECT_EQ(ParamLabel(LogisticModel, 2), "a");
  EXPECT_EQ(ParamLabel(PolynomialModel, 3), "d");
  EXPECT_EQ(ParamLabel(Logistic4Model, 5), "");
  EXPECT_EQ(ParamLabel(Logistic4Model, 4), "");  // the four-parameter curve has no n
  EXPECT_EQ(ParamLabel(LogitLogModel, 1), "b");
  EXPECT_EQ(ParamLabel(SplineModel, 0), "");
  EXPECT_EQ(ParamLabel(7, 0), "");
}

// The catalogue fits 0, 2, 5, 10, 11, 13 and 14; of these only the line and the polynomial need no
// minimizer.
TEST(ModelTable, NonlinearCatalogueModelsAreTheFiveMinimized) {
  for (int Model : {5, 10, 11, 13, 14}) EXPECT_TRUE(IsNonlinearCatalogueModel(Model)) << Model;
  for (int Model : {0, 2, 100, 101, 7, -1}) EXPECT_FALSE(IsNonlinearCatalogueModel(Model)) << Model;
  ASSERT_NE(ModelByNumber(2), nullptr);
  // Quadratic and cubic both carry number 2; the lookup gives the quadratic entry.
  EXPECT_EQ(ModelByNumber(2)->Key, "quadratic");
  EXPECT_EQ(ModelByNumber(7), nullptr);
}

}  // namespace
}  // namespace quorvel
