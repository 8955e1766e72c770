// A catalogue with a recording reviewer, and standards written as lists.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "models/models.h"
#include "numeric/fpguard.h"
#include "recording_reviewer.h"
#include "support/data_vector.h"

namespace quorvel::testing {

// Standards written as lists: elements 1..n hold the values; element 0 is never read by the models.
inline TVector Standards(std::initializer_list<double> Values) { return Data(Values); }

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearArithmeticFlags();
    Catalogue.Reviewer = &Reviewer;
  }
  void TearDown() override { ClearArithmeticFlags(); }

  // Chooses Model with its options (constant term, general form) and allocates B as the caller does.
  void Choose(int Model, double Option0 = 0, double Option1 = 0) {
    Catalogue.ChooseModel(Model, {Option0, Option1, 0, 0, 0});
    B.assign(Catalogue.ModelParamHigh() + 1, 0.0);
  }
  int Count() const { return static_cast<int>(X.size()) - 1; }
  int Prefit() { return Catalogue.ModelPrefit(X, Y, Count(), B); }
  int Fit(int MaxIter = 4000) {
    const TVector Bmin(B.size(), -1e6), Bmax(B.size(), 1e6);
    return Catalogue.FitCurve(X, Y, Count(), MaxIter, 0.001, B, Bmin, Bmax);
  }
  void Review() { Catalogue.Settings.ReviewInitialParams = true; }

  ModelCatalogue Catalogue;
  RecordingReviewer Reviewer;
  TVector X, Y, B;
};

}  // namespace quorvel::testing
