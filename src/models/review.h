// review: the initial-parameter review that the nonlinear prefits may ask for, and the fit-button
// settings that shape their estimates.
#pragma once

#include <array>
#include <string>

namespace quorvel {

// Written by the fit button's mouse-press handler, read by the nonlinear prefits.
struct FitSettings {
  double UpperAsymptoteMargin = 0.05;
  double LowerAsymptoteMargin = 0.05;
  bool ReviewInitialParams = false;
};

// Shows Count (1..5) labelled values for review. When the user confirms, Values[0..4] receive what the
// dialog accepted (only the first Count matter); otherwise they are left unchanged.
class ParamReviewer {
 public:
  virtual ~ParamReviewer() = default;
  virtual void ShowParamDialog(int Count, const std::array<std::string, 5>& Labels,
                               std::array<double, 5>& Values) = 0;
};

// The prefits' entry points. With no reviewer the values stay as they are. Each checks for a pending
// arithmetic fault before the dialog and clears the flags after it.
void EditParams1(ParamReviewer* Reviewer, const std::string& L1, double& P1);
void EditParams2(ParamReviewer* Reviewer, const std::string& L1, const std::string& L2, double& P1, double& P2);
void EditParams3(ParamReviewer* Reviewer, const std::string& L1, const std::string& L2, const std::string& L3,
                 double& P1, double& P2, double& P3);
void EditParams4(ParamReviewer* Reviewer, const std::string& L1, const std::string& L2, const std::string& L3,
                 const std::string& L4, double& P1, double& P2, double& P3, double& P4);
void EditParams5(ParamReviewer* Reviewer, const std::string& L1, const std::string& L2, const std::string& L3,
                 const std::string& L4, const std::string& L5, double& P1, double& P2, double& P3, double& P4,
                 double& P5);

}  // namespace quorvel
