// The review entry points: what reaches the dialog, what comes back, and the arithmetic flags around it.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "models/review.h"
#include "numeric/fpguard.h"
#include "recording_reviewer.h"

namespace quorvel {
namespace {

using testing::RecordingReviewer;

// The ampersands and trailing blanks belong to the strings: the arity test compares labels
// exactly, so they must reach the dialog unchanged.
const std::array<std::string, 5> Labels = {"&A 的值   ", "&B 的值   ", "&C 的值   ", "&D 的值   ", "&n 的值"};

// Calls EditParams<Count> on P[0..Count-1] with the first Count labels.
void EditParamsOf(int Count, ParamReviewer* R, std::array<double, 5>& P) {
  const auto& L = Labels;
  switch (Count) {
    case 1: EditParams1(R, L[0], P[0]); break;
    case 2: EditParams2(R, L[0], L[1], P[0], P[1]); break;
    case 3: EditParams3(R, L[0], L[1], L[2], P[0], P[1], P[2]); break;
    case 4: EditParams4(R, L[0], L[1], L[2], L[3], P[0], P[1], P[2], P[3]); break;
    // Stands for five: the suite passes only counts 1 to 5.
    default: EditParams5(R, L[0], L[1], L[2], L[3], L[4], P[0], P[1], P[2], P[3], P[4]); break;
  }
}

// EditParams1 throws when a fault is already pending, so each arity test clears the flags that
// earlier arithmetic may have left.
class EditParamsArity : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ClearArithmeticFlags(); }
};

TEST_P(EditParamsArity, ShowsItsLabelsAndValuesAndTakesBackOnlyItsOwnEdits) {
  const int Count = GetParam();
  RecordingReviewer Reviewer;
  // All five slots get an answer whatever the count, so an edit copied back too far would show.
  // With Count 3, P must end as -1, -2, -3, 4.5, 5.5.
  Reviewer.Answers.push_back(std::array<double, 5>{-1, -2, -3, -4, -5});
  std::array<double, 5> P = {1.5, 2.5, 3.5, 4.5, 5.5};

  EditParamsOf(Count, &Reviewer, P);

  ASSERT_EQ(Reviewer.Calls.size(), 1u);
  EXPECT_EQ(Reviewer.Calls[0].Count, Count);
  const std::array<double, 5> Before = {1.5, 2.5, 3.5, 4.5, 5.5};
  for (int j = 0; j < 5; ++j) {
    SCOPED_TRACE(j);
    if (j < Count) {
      EXPECT_EQ(Reviewer.Calls[0].Labels[j], Labels[j]);
      EXPECT_EQ(Reviewer.Calls[0].Values[j], Before[j]);
      EXPECT_EQ(P[j], -(j + 1));
    } else {
      // Unused label slots arrive as empty strings; what their value slots hold is left unchecked.
      EXPECT_EQ(Reviewer.Calls[0].Labels[j], "");
      EXPECT_EQ(P[j], Before[j]);  // beyond Count the dialog's values are thrown away
    }
  }
}

TEST_P(EditParamsArity, ContinuingKeepsTheValues) {
  RecordingReviewer Reviewer;
  Reviewer.Answers.push_back(std::nullopt);
  std::array<double, 5> P = {1.5, 2.5, 3.5, 4.5, 5.5};
  EditParamsOf(GetParam(), &Reviewer, P);
  EXPECT_EQ(Reviewer.Calls.size(), 1u);
  EXPECT_EQ(P, (std::array<double, 5>{1.5, 2.5, 3.5, 4.5, 5.5}));
}

TEST_P(EditParamsArity, WithoutReviewerLeavesTheValues) {
  std::array<double, 5> P = {1.5, 2.5, 3.5, 4.5, 5.5};
  EditParamsOf(GetParam(), nullptr, P);
  EXPECT_EQ(P, (std::array<double, 5>{1.5, 2.5, 3.5, 4.5, 5.5}));
}

// The upper end of Range is exclusive, so the counts are 1 to 5.
INSTANTIATE_TEST_SUITE_P(Counts, EditParamsArity, ::testing::Range(1, 6));

TEST(EditParams, PendingFaultEndsBeforeTheDialog) {
  ClearArithmeticFlags();
  volatile double Zero = 0.0;
  // The volatile divisor makes the division happen at run time, which sets the divide-by-zero
  // flag.
  volatile double Infinite = 1.0 / Zero;
  (void)Infinite;
  RecordingReviewer Reviewer;
  double P = 1;
  EXPECT_THROW(EditParams1(&Reviewer, "&Ymax 的值   ", P), ArithmeticFault);
  // An empty list proves that the throw came before the reviewer was called.
  EXPECT_TRUE(Reviewer.Calls.empty());
  ClearArithmeticFlags();
}

TEST(EditParams, FlagsLeftByTheDialogAreCleared) {
  ClearArithmeticFlags();
  RecordingReviewer Reviewer;
  // The 0/0 sets the invalid flag while ShowParamDialog is still running, after EditParams1 has
  // already passed its check for pending faults.
  Reviewer.DuringDialog = [] {
    volatile double Zero = 0.0;
    volatile double Invalid = Zero / Zero;
    (void)Invalid;
  };
  double P = 1;
  EditParams1(&Reviewer, "&Ymax 的值   ", P);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

}  // namespace
}  // namespace quorvel
