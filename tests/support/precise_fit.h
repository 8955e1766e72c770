// A fit by the precise engine, as the batch tool makes it, for tests that check statistics of real fits.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "assay/engine.h"
#include "support/fitted.h"
#include "support/recorders.h"
#include "models/modeltable.h"
#include "numeric/fpguard.h"

namespace quorvel::testing {

// Fits the (dose, response) points with the model named Key ("4pl", "5pl", "line"...); true when the fit
// succeeded without a message.
inline bool FitPrecise(Workspace& W, std::string_view Key, const std::vector<std::pair<double, double>>& Points,
                       WeightRule Weights = WeightRule::None) {
  const ModelEntry* Model = ModelByKey(Key);
  if (Model == nullptr) return false;
  PanelInputs Inputs;
  Inputs.ModelItem = Model->Item;
  W.CurrentModel = Model->Number;
  SetStandards(W, Points);
  RecordingMessages Messages;
  FitPath Path;
  ClearArithmeticFlags();
  bool Ok = false;
  try {
    Ok = RunFitWith(W, Inputs, Messages, FitEngine::Precise, Weights, Path);
  } catch (const ArithmeticFault&) {
    Ok = false;
  }
  ClearArithmeticFlags();
  return Ok && Messages.Shown.empty();
}

}  // namespace quorvel::testing
