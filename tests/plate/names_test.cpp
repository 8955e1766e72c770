/*
 * Checks that models and transforms convert between name and code both ways, with the code also
 * accepted as digits. Each list's order is the numbering itself, so moving a name changes its
 * code. Unknown names give -1, and codes out of range give an empty name.
 */
#include <gtest/gtest.h>

#include <string>

#include "plate/plate.h"

namespace quorvel {
namespace {

TEST(Names, ModelsInTheWindowsOrder) {
  const char* Names[] = {"line", "quadratic", "cubic", "logit-log", "logistic", "4pl", "5pl", "hill", "exp", "spline"};
  for (int I = 0; I < 10; ++I) {
    EXPECT_EQ(ModelItemByName(Names[I]), I);
    EXPECT_STREQ(ModelItemName(I), Names[I]);
    EXPECT_EQ(ModelItemByName(std::to_string(I)), I);
  }
  EXPECT_EQ(ModelItemByName(" 4PL "), 5);
  EXPECT_EQ(ModelItemByName("Logit-Log"), 3);
  // Digits must match a code exactly: "01" and "5.0" are refused although they equal 1 and 5.
  for (const char* Bad : {"", "10", "-1", "4p", "line2", "01", "5.0"}) EXPECT_EQ(ModelItemByName(Bad), -1) << Bad;
  EXPECT_STREQ(ModelItemName(-1), "");
  EXPECT_STREQ(ModelItemName(10), "");
}

TEST(Names, TransformsByCode) {
  const char* Names[] = {"none", "log2", "log10", "square", "sqrt", "exp", "reciprocal"};
  for (int I = 0; I < 7; ++I) {
    EXPECT_EQ(TransformByName(Names[I]), I);
    EXPECT_STREQ(TransformName(I), Names[I]);
    EXPECT_EQ(TransformByName(std::to_string(I)), I);
  }
  EXPECT_EQ(TransformByName("LOG10"), 2);
  for (const char* Bad : {"", "7", "log", "ln", "sqr"}) EXPECT_EQ(TransformByName(Bad), -1) << Bad;
  EXPECT_STREQ(TransformName(7), "");
}

}  // namespace
}  // namespace quorvel
