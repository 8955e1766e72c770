/*
 * Checks the controls computed for view states 0 to 4 against a table of expected ones.
 */
#include "assay/viewstate.h"

#include <gtest/gtest.h>

#include "models/modeltable.h"
#include "support/view_states.h"

namespace quorvel {
namespace {

using testing::ExpectedViews;

TEST(ViewControlsFor, FollowTheStateTable) {
  for (int State = 0; State <= 4; ++State) {
    // The state itself is the index, so the table needs an entry for each state, in order.
    const ViewControls& Expected = ExpectedViews[static_cast<std::size_t>(State)];
    EXPECT_TRUE(ViewControlsFor(State, LineModel) == Expected) << "state " << State;
    EXPECT_FALSE(ViewControlsFor(State, SplineModel).ReportButtonEnabled) << "never with the spline";
  }
}

}  // namespace
}  // namespace quorvel
