// A reviewer that records every dialog it is asked to show and answers with prepared edits.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "models/review.h"

namespace quorvel::testing {

class RecordingReviewer : public ParamReviewer {
 public:
  struct Call {
    int Count;
    std::array<std::string, 5> Labels;
    std::array<double, 5> Values;  // as shown
  };

  std::vector<Call> Calls;
  // Answers to the next dialogs, in order: a value set replaces the shown values ("修改"), nullopt keeps
  // them ("继续"). Dialogs beyond the prepared answers keep the values.
  std::deque<std::optional<std::array<double, 5>>> Answers;
  // Runs inside the dialog, for tests of what the dialog's event loop leaves behind.
  std::function<void()> DuringDialog;

  void ShowParamDialog(int Count, const std::array<std::string, 5>& Labels, std::array<double, 5>& Values) override {
    Calls.push_back({Count, Labels, Values});
    if (DuringDialog) DuringDialog();
    if (Answers.empty()) return;
    const auto Answer = Answers.front();
    Answers.pop_front();
    if (Answer) Values = *Answer;
  }
};

}  // namespace quorvel::testing
