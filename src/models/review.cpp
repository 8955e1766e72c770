#include "models/review.h"

#include "numeric/fpguard.h"

namespace quorvel {

namespace {

// Shows Count values; positions beyond Count get empty labels and throw-away values.
void Review(ParamReviewer* Reviewer, int Count, const std::array<std::string, 5>& Labels,
            const std::array<double*, 5>& Params) {
  if (Reviewer == nullptr) return;
  std::array<double, 5> Values{};
  for (int j = 0; j < Count; ++j) Values[j] = *Params[j];
  // A fault pending from the prefit ends the fit before the dialog; the dialog's event loop may leave
  // flags of its own, which belong to no computation.
  CheckArithmetic();
  Reviewer->ShowParamDialog(Count, Labels, Values);
  ClearArithmeticFlags();
  for (int j = 0; j < Count; ++j) *Params[j] = Values[j];
}

}  // namespace

void EditParams1(ParamReviewer* Reviewer, const std::string& L1, double& P1) {
  Review(Reviewer, 1, {L1, "", "", "", ""}, {&P1, nullptr, nullptr, nullptr, nullptr});
}

void EditParams2(ParamReviewer* Reviewer, const std::string& L1, const std::string& L2, double& P1, double& P2) {
  Review(Reviewer, 2, {L1, L2, "", "", ""}, {&P1, &P2, nullptr, nullptr, nullptr});
}

void EditParams3(ParamReviewer* Reviewer, const std::string& L1, const std::string& L2, const std::string& L3,
                 double& P1, double& P2, double& P3) {
  Review(Reviewer, 3, {L1, L2, L3, "", ""}, {&P1, &P2, &P3, nullptr, nullptr});
}

void EditParams4(ParamReviewer* Reviewer, const std::string& L1, const std::string& L2, const std::string& L3,
                 const std::string& L4, double& P1, double& P2, double& P3, double& P4) {
  Review(Reviewer, 4, {L1, L2, L3, L4, ""}, {&P1, &P2, &P3, &P4, nullptr});
}

void EditParams5(ParamReviewer* Reviewer, const std::string& L1, const std::string& L2, const std::string& L3,
                 const std::string& L4, const std::string& L5, double& P1, double& P2, double& P3, double& P4,
                 double& P5) {
  Review(Reviewer, 5, {L1, L2, L3, L4, L5}, {&P1, &P2, &P3, &P4, &P5});
}

}  // namespace quorvel
