// The potency dialog's sheet: column pairs as preparations (names, assigned potencies, wells), what is
// refused and how it is named, the window's decimal separator, and pasting blocks of tab-separated text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assay/potencysheet.h"
#include "support/separator.h"

namespace quorvel {
namespace {

// Rows of tab-separated cells, the way a user sees the sheet.
PotencyCells Sheet(const std::vector<std::string>& Rows) {
  PotencyCells Cells;
  for (const std::string& Row : Rows) {
    auto& Out = Cells.emplace_back();
    std::size_t Start = 0;
    for (std::size_t Tab; (Tab = Row.find('\t', Start)) != std::string::npos; Start = Tab + 1)
      Out.push_back(Row.substr(Start, Tab - Start));
    Out.push_back(Row.substr(Start));
  }
  return Cells;
}

TEST(PotencySheetPreparations, PairsBecomePreparationsTheEmptyOnesAreLeftOut) {
  const PotencyCells Cells = Sheet({"S\t\tT1\t\tT2\t",
                                    "1000\t\t 500 \t\t\t",
                                    "1\t0.5\t1\t0.4\t\t",
                                    "\t\t\t\t\t",
                                    "2\t0.9\t2\t0.7\t\t",
                                    "4\t1.3"});
  std::vector<Preparation> Preps;
  std::string Problem;
  ASSERT_TRUE(PotencySheetPreparations(Cells, Preps, Problem)) << Problem;
  ASSERT_EQ(Preps.size(), 2u);  // T2 has a name and no well
  EXPECT_EQ(Preps[0].Name, "S");
  EXPECT_EQ(Preps[0].Assigned, 1000);
  EXPECT_EQ(Preps[1].Name, "T1");
  EXPECT_EQ(Preps[1].Assigned, 500);
  ASSERT_EQ(Preps[0].Wells.size(), 3u);
  EXPECT_EQ(Preps[0].Wells[1].Well, "#3");  // the row's number, the empty row counted
  EXPECT_EQ(Preps[0].Wells[1].Dose, 2);
  EXPECT_EQ(Preps[0].Wells[1].Response, 0.9);
  EXPECT_EQ(Preps[0].Wells[2].Dose, 4);
  ASSERT_EQ(Preps[1].Wells.size(), 2u);
  EXPECT_EQ(Preps[1].Wells[1].Response, 0.7);
}

TEST(PotencySheetPreparations, AnEmptyAssignedCellLeavesThePotencyUndefined) {
  std::vector<Preparation> Preps;
  std::string Problem;
  ASSERT_TRUE(PotencySheetPreparations(Sheet({"S\t\tT", "\t\t", "1\t2\t1\t3"}), Preps, Problem)) << Problem;
  EXPECT_TRUE(std::isnan(Preps[0].Assigned));
  EXPECT_TRUE(std::isnan(Preps[1].Assigned));
}

TEST(PotencySheetPreparations, RefusalsNameTheCell) {
  struct Case {
    std::vector<std::string> Rows;
    const char* Problem;
  } Cases[] = {
      {{"S\t\tT\t", "\t\t\t", "1\t0.5\t1\t", "2\t0.9\t2\t0.8"}, "制剂 T 第 1 行: 有剂量而没有反应值"},
      {{"S\t\tT\t", "\t\t\t", "1\t0.5\t1\t0.4", "\t0.9"}, "制剂 S 第 2 行: 有反应值而没有剂量"},
      {{"S\t", "", "1\t0.5", "1,5\t0.9"}, "制剂 S 第 2 行: 剂量不是有效的数字格式: 1,5"},
      {{"S\t", "", "1\t0.5x"}, "制剂 S 第 1 行: 反应值不是有效的数字格式: 0.5x"},
      {{"S\t\tT\t", "1000\t\tabout 500\t", "1\t0.5\t1\t0.4"}, "制剂 T 的标示效价不是有效的数字格式: about 500"},
      {{"S\t\t\t", "\t\t\t", "1\t0.5\t1\t0.4"}, "第 2 对列 有数据, 但没有制剂名称"},
      {{"\t\tT\t", "\t\t\t", "1\t0.5\t1\t0.4"}, "标准品 有数据, 但没有制剂名称"},
      {{"S\tS2", "", "1\t0.5"}, "标准品: 名称和标示效价写在每对列的第一列 (剂量列)"},
      {{"S\t\tT\t", "\t\t1\t2", "1\t0.5\t1\t0.4"}, "第 2 对列: 名称和标示效价写在每对列的第一列 (剂量列)"},
      {{"S\t\tT1\t\tT2\t"}, "标准品 (第一对列) 没有数据"},  // the default names alone
      {{}, "标准品 (第一对列) 没有数据"},
      {{"S\t\tT1\t", "", "1\t0.5"}, "没有供试品的数据 (从第二对列起, 每个供试品一对列)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Problem);
    std::vector<Preparation> Preps;
    std::string Problem;
    EXPECT_FALSE(PotencySheetPreparations(Sheet(C.Rows), Preps, Problem));
    EXPECT_EQ(Problem, C.Problem);
  }
}

TEST(PotencySheetPreparations, NumbersUseTheWindowsDecimalSeparator) {
  testing::SeparatorGuard Comma(",");
  std::vector<Preparation> Preps;
  std::string Problem;
  ASSERT_TRUE(PotencySheetPreparations(Sheet({"S\t\tT\t", "1000,5\t\t\t", "0,5\t1,25\t0,5\t1E-1"}), Preps, Problem))
      << Problem;
  EXPECT_EQ(Preps[0].Assigned, 1000.5);
  EXPECT_EQ(Preps[0].Wells[0].Dose, 0.5);
  EXPECT_EQ(Preps[0].Wells[0].Response, 1.25);
  EXPECT_EQ(Preps[1].Wells[0].Response, 0.1);
}

// The shipped sample's standard and T-A (plate P1, samples/potency.csv) typed as two column pairs give T-A's
// ln R as numpy gave it from the file: the parallel line on the doses 0.5..2 (potency_sample_test.cpp).
TEST(PotencySheetPreparations, TheSamplesPreparationsTypedGiveTheIndependentlyComputedPotency) {
  const double Doses[] = {8, 4, 2, 1, 0.5, 0.25, 0.125, 0.0625};
  const char* S[] = {"2.504", "2.377", "2.177", "2.303", "1.807", "1.876", "1.255", "1.296",
                     "0.871", "0.844", "0.506", "0.487", "0.268", "0.273", "0.172", "0.163"};
  const char* T[] = {"2.312", "2.329", "2.092", "1.999", "1.658", "1.636", "1.221", "1.098",
                     "0.691", "0.693", "0.398", "0.394", "0.235", "0.235", "0.149", "0.151"};
  std::vector<std::string> Rows{"S\t\tT-A\t", "1000\t\t500\t"};
  for (int I = 0; I < 16; ++I) {
    char Dose[16];
    std::snprintf(Dose, sizeof Dose, "%g", Doses[I / 2]);
    Rows.push_back(std::string(Dose) + "\t" + S[I] + "\t" + Dose + "\t" + T[I]);
  }
  std::vector<Preparation> Preps;
  std::string Problem;
  ASSERT_TRUE(PotencySheetPreparations(Sheet(Rows), Preps, Problem)) << Problem;
  PotencyOptions O;
  O.Doses = {4, 6};
  const PotencyResult R = AnalysePotency(Preps, O);
  ASSERT_TRUE(R.Ok) << R.Message;
  // numpy.linalg.lstsq of fit (3) (one intercept per preparation, one slope) on these two preparations' wells at
  // 0.5, 1 and 2: b = 0.69934642, intercepts 1.32483333 and 1.16616667, M = (1.16616667 - 1.32483333) / b.
  EXPECT_NEAR(R.Tests[0].M, -0.22687849953346081, 1e-12);
  EXPECT_NEAR(R.Tests[0].Potency, 500 * std::exp(-0.22687849953346081), 1e-9);
}

TEST(PasteIntoPotencySheet, BlocksLandAtTheCellAndGrowTheSheet) {
  PotencyCells Cells = Sheet({"S\t\tT\t", "", "1\t2"});
  ASSERT_TRUE(PasteIntoPotencySheet(Cells, 2, 2, "1\t0.4\r\n2\t0.8\r\n4\t1.1\r\n"));
  EXPECT_EQ(Cells.size(), 5u);  // the final line break makes no empty row
  EXPECT_EQ(Cells[2], (std::vector<std::string>{"1", "2", "1", "0.4"}));
  EXPECT_EQ(Cells[4], (std::vector<std::string>{"", "", "4", "1.1"}));
  // LF lines, a wider line: the sheet widens; the names row overwritten where the paste reaches.
  ASSERT_TRUE(PasteIntoPotencySheet(Cells, 0, 4, "T2\t\tT3\n500"));
  EXPECT_EQ(Cells[0], (std::vector<std::string>{"S", "", "T", "", "T2", "", "T3"}));
  EXPECT_EQ(PotencySheetWidth(Cells), 7);
  EXPECT_EQ(Cells[1][4], "500");
}

TEST(PasteIntoPotencySheet, APasteBeyondTheLargestSheetChangesNothing) {
  PotencyCells Cells = Sheet({"S\t\tT\t"});
  const PotencyCells Before = Cells;
  EXPECT_FALSE(PasteIntoPotencySheet(Cells, 0, PotencySheetMaxColumns - 1, "a\tb"));
  std::string Tall;
  for (int I = 0; I < PotencySheetMaxRows; ++I) Tall += "1\t2\n";
  EXPECT_FALSE(PasteIntoPotencySheet(Cells, 1, 0, Tall));
  EXPECT_FALSE(PasteIntoPotencySheet(Cells, -1, 0, "1"));
  EXPECT_EQ(Cells, Before);
  // A line of a million tabs stops being read at the limit.
  EXPECT_FALSE(PasteIntoPotencySheet(Cells, 0, 0, std::string(1'000'000, '\t')));
  EXPECT_EQ(Cells, Before);
  EXPECT_TRUE(PasteIntoPotencySheet(Cells, 0, PotencySheetMaxColumns - 2, "a\tb"));
}

}  // namespace
}  // namespace quorvel
