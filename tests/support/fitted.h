// Workspaces set up as a fit would leave them, without running one.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "assay/workspace.h"
#include "models/modeltable.h"

namespace quorvel::testing {

// StdX, StdY (elements 1..n, element 0 zero) and StdCount, as ReadSheet leaves them.
inline void SetStandards(Workspace& W, const std::vector<double>& X, const std::vector<double>& Y) {
  const int N = static_cast<int>(X.size());
  AllocVector(W.StdX, N);
  AllocVector(W.StdY, N);
  for (int i = 1; i <= N; ++i) {
    W.StdX[i] = X[static_cast<std::size_t>(i - 1)];
    W.StdY[i] = Y[static_cast<std::size_t>(i - 1)];
  }
  W.StdCount = N;
}

// The same from (x, y) pairs.
inline void SetStandards(Workspace& W, const std::vector<std::pair<double, double>>& Standards) {
  std::vector<double> X, Y;
  for (const auto& [Xi, Yi] : Standards) {
    X.push_back(Xi);
    Y.push_back(Yi);
  }
  SetStandards(W, X, Y);
}

// CurrentModel, FitParams and ModelOptions (padded to elements 0..4); the catalogue models are chosen.
inline void SetFit(Workspace& W, int Model, TVector Params, TVector Options = {}) {
  W.CurrentModel = Model;
  W.FitParams = std::move(Params);
  Options.resize(5, 0.0);
  W.ModelOptions = std::move(Options);
  if (Model != SplineModel && Model != LogitLogModel) W.Catalogue.ChooseModel(Model, W.ModelOptions);
}

}  // namespace quorvel::testing
