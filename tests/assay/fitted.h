// Workspaces set up as a fit would leave them, without running one.
#pragma once

#include <utility>
#include <vector>

#include "assay/workspace.h"

namespace quorvel::testing {

// StdX, StdY (elements 1..n) and StdCount.
inline void SetStandards(Workspace& W, const std::vector<std::pair<double, double>>& Standards) {
  W.StdX.assign(1, 0.0);
  W.StdY.assign(1, 0.0);
  for (const auto& [X, Y] : Standards) {
    W.StdX.push_back(X);
    W.StdY.push_back(Y);
  }
  W.StdCount = static_cast<int>(Standards.size());
}

// CurrentModel, FitParams and ModelOptions (padded to elements 0..4); the catalogue models are chosen.
inline void SetFit(Workspace& W, int Model, TVector Params, TVector Options = {}) {
  W.CurrentModel = Model;
  W.FitParams = std::move(Params);
  Options.resize(5, 0.0);
  W.ModelOptions = std::move(Options);
  if (Model < 100) W.Catalogue.ChooseModel(Model, W.ModelOptions);
}

}  // namespace quorvel::testing
