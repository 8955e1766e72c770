/*
 * Judges which wells of a fitted assay look wrong and fits the curve again without them.
 * CurvePointsOf turns the standards into residuals, weights and gradient rows of the current fit,
 * which StudentizedResiduals tests against the curve. Grubbs tests the replicates of one group
 * against their own mean, and HookEffect looks for a falling response at the highest dose.
 * FindOutliers runs all three and gathers the well flags that RefitWithoutFlagged reads. The curve
 * must be fitted before points are taken from it, and the refit goes into a second workspace so
 * that the first fit stays as it was.
 */
#include "assay/outliers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "assay/curve.h"
#include "models/modeltable.h"
#include "numeric/distributions.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Which of FitParams the fit estimated: P columns from Low; Linear for the design rows 1, x, x^2, x^3.
// P < 0 when the workspace holds no fit with parameters; 0 for the spline.
struct Columns {
  // Stays -1 when no branch of ColumnsOf matches, which callers read as no usable fit.
  int P = -1;
  int Low = 0;
  bool Linear = false;
};

// The parameter range of a nonlinear model comes from the catalogue's own state, so it counts only
// while the catalogue's active model is the workspace's. A quadratic has 3 columns, a cubic 4.
Columns ColumnsOf(const Workspace& W) {
  Columns C;
  if (W.CurrentModel == SplineModel) C.P = 0;
  else if (W.CurrentModel == LineModel || W.CurrentModel == LogitLogModel) C = {2, 0, true};
  else if (W.CurrentModel == PolynomialModel && !W.ModelOptions.empty()) C = {W.ModelOptions[0] == 2 ? 3 : 4, 0, true};
  else if (IsNonlinearCatalogueModel(W.CurrentModel) && W.Catalogue.ActiveModel() == W.CurrentModel)
    C = {W.Catalogue.ModelParamHigh() - W.Catalogue.ModelParamLow() + 1, W.Catalogue.ModelParamLow(), false};
  // A parameter vector too short for the range would be read past its end, so it counts as not
  // fitted.
  if (C.P > 0 && static_cast<int>(W.FitParams.size()) < C.Low + C.P) C.P = -1;
  return C;
}

// One row of the Jacobian: the derivative of the curve at X by each estimated parameter. For the
// linear models these are the powers of X, e.g. 1, 2, 4, 8 for a cubic at X = 2.
void GradientRow(const Workspace& W, const Columns& C, double X, TVector& Row) {
  Row.assign(static_cast<std::size_t>(C.P), 0.0);
  if (C.Linear) {
    double Power = 1;
    for (double& G : Row) {
      G = Power;
      Power *= X;
    }
    return;
  }
  TVector D(std::max<std::size_t>(W.FitParams.size(), 8), 0.0);
  const double Y = W.Catalogue.ModelValue(W.FitParams, X);  // the Hill model's gradient reads the value
  W.Catalogue.ModelGradient(W.FitParams, D, X, Y);
  // D is indexed like FitParams; the row keeps the estimated range only, shifted to start at 0.
  for (int K = 0; K < C.P; ++K) Row[static_cast<std::size_t>(K)] = D[static_cast<std::size_t>(C.Low + K)];
}

}  // namespace

// Takes the standards as entered, not W.StdX, because the logit-log fit overwrites those; the same
// transformation is therefore repeated here. On any failure Points is emptied and Reason says why,
// so a caller never sees a partial set.
bool CurvePointsOf(const Workspace& W, const std::vector<StandardPoint>& Standards, WeightRule Rule,
                   CurvePoints& Points, std::string& Reason) {
  Points = {};
  Reason.clear();
  const Columns C = ColumnsOf(W);
  if (C.P == 0) Reason = StatReason::Spline;
  else if (C.P < 0) Reason = StatReason::NotFitted;
  if (!Reason.empty()) return false;
  const bool LogitLog = W.CurrentModel == LogitLogModel;
  const bool Done = RunGuarded([&] {
    for (const StandardPoint& S : Standards) {
      double X = S.X, Y = S.Y;
      if (LogitLog) {
        if (std::fabs(X) <= 1E-7) continue;  // a zero-dose standard: part of OD0
        X = std::log10(X);
        const double P = Y / W.ZeroDoseMean;
        Y = std::log(P / (1 - P));
      }
      double Fitted = 0;
      if (!EvaluateCurve(W, Fitted, X)) throw ArithmeticFault();
      // The weight is taken from Y on the fitted scale, which for the logit-log line is the logit.
      const double Weight = WeightOf(Rule, Y);
      if (!(Weight > 0) || !std::isfinite(Weight)) {
        Reason = StatReason::NoWeight;
        return false;
      }
      TVector Row;
      GradientRow(W, C, X, Row);
      CheckArithmetic();
      Points.Wells.push_back(S.Well);
      Points.X.push_back(X);
      Points.Y.push_back(Y);
      Points.Residuals.push_back(Y - Fitted);
      Points.Weights.push_back(Weight);
      Points.Jacobian.push_back(Row);
    }
    return true;
  });
  // An empty Reason here means an arithmetic fault; the weight refusal has already set its own.
  if (!Done && Reason.empty()) Reason = StatReason::Fault;
  if (!Reason.empty()) Points = {};
  return Reason.empty();
}

// Externally studentized residuals: each is divided by the scatter estimated without its own
// point, so an outlier cannot hide by inflating that scatter. The leave-one-out values come from
// one decomposition through the leverages, with no refitting.
CurveOutlierTest StudentizedResiduals(const CurvePoints& Points, double Alpha) {
  CurveOutlierTest T;
  T.Alpha = Alpha;
  T.N = static_cast<int>(Points.Residuals.size());
  T.P = Points.Jacobian.empty() ? 0 : static_cast<int>(Points.Jacobian.front().size());
  T.Nu = T.N - T.P;
  T.Points.resize(static_cast<std::size_t>(T.N));
  // Leaving one point out costs a degree of freedom, and the quantile below needs Nu - 1 >= 1.
  if (T.Nu < 2 || T.P < 1) {
    T.Reason = OutlierReason::FewDegrees;
    return T;
  }
  const auto At = [](int I) { return static_cast<std::size_t>(I); };
  const bool Done = RunGuarded([&] {
    const int Rows = std::max(T.N, T.P);  // zero rows below give the decomposition rows >= columns
    TMatrix A;
    AllocMatrix(A, Rows - 1, T.P - 1);
    // Rows and residuals both carry the root of the weight, which turns the weighted fit into an
    // ordinary one.
    std::vector<double> E(At(T.N));  // sqrt(w) r
    double Rss = 0;
    for (int I = 0; I < T.N; ++I) {
      const double Root = std::sqrt(Points.Weights.empty() ? 1.0 : Points.Weights[At(I)]);
      for (int K = 0; K < T.P; ++K) A[At(I)][At(K)] = Root * Points.Jacobian[At(I)][At(K)];
      E[At(I)] = Root * Points.Residuals[At(I)];
      Rss += E[At(I)] * E[At(I)];
    }
    CheckArithmetic();
    TVector Sigma;
    TMatrix V;
    AllocVector(Sigma, T.P - 1);
    AllocMatrix(V, T.P - 1, T.P - 1);
    if (SingularValueDecompose(A, 0, Rows - 1, T.P - 1, Sigma, V) != 0) {
      T.Reason = StatReason::NoConvergence;
      return false;
    }
    const double Largest = VectorMax(Sigma, 0, T.P - 1);
    const double Smallest = VectorMin(Sigma, 0, T.P - 1);
    // Leverages read from U hold only for independent columns. A singular value lost in the
    // rounding error of the largest means that the parameters cannot be told apart.
    if (!(Largest > 0) || !std::isfinite(Largest) || Smallest < Largest * std::max(T.N, T.P) * 2.2E-16) {
      T.Reason = StatReason::IllConditioned;
      return false;
    }
    T.S = std::sqrt(Rss / T.Nu);
    // Two-sided and shared among the N tests (Bonferroni): Alpha 0.05 with 8 points gives the
    // quantile at 1 - 0.05/16 = 0.996875.
    T.Critical = StudentQuantile(T.Nu - 1, 1 - Alpha / (2.0 * T.N));
    for (int I = 0; I < T.N; ++I) {
      StudentizedResidual& R = T.Points[At(I)];
      // A's columns are now U's: h_ii = sum_k U_ik^2.
      double H = 0;
      for (int K = 0; K < T.P; ++K) H += A[At(I)][At(K)] * A[At(I)][At(K)];
      R.Leverage = H;
      const double Free = 1 - H;
      // At leverage 1 the curve is forced through the point: its residual is 0 whatever its
      // response, and the divisions below would fail.
      if (!(Free > 1E-12)) {
        R.Reason = OutlierReason::Leverage;
        continue;
      }
      // Example: Rss 10, residual 2, leverage 0.5, Nu 4 give (10 - 4/0.5)/3 = 0.667, and the value
      // is 2/sqrt(0.667 * 0.5) = 3.46.
      const double Deleted2 = (Rss - E[At(I)] * E[At(I)] / Free) / (T.Nu - 1);
      // The other points lie on the curve, apart from rounding that can even make this negative.
      if (!(Deleted2 > 0)) {
        R.Reason = OutlierReason::NoScatter;
        continue;
      }
      R.Deleted = std::sqrt(Deleted2);
      R.Value = E[At(I)] / (R.Deleted * std::sqrt(Free));
      R.Flagged = std::fabs(R.Value) > T.Critical;
    }
    CheckArithmetic();
    return true;
  });
  if (!Done) {
    if (T.Reason.empty()) T.Reason = StatReason::Fault;
    T.S = T.Critical = NaN;
    // Blank entries, still N of them, so that indices keep matching the wells.
    T.Points.assign(At(T.N), StudentizedResidual{});
  }
  return T;
}

// Two-sided critical value, NaN below three values, where M - 2 leaves no degree of freedom. M = 3
// and Alpha 0.05 give 1.1543.
double GrubbsCritical(int M, double Alpha) {
  if (M < 3 || !(Alpha > 0 && Alpha < 1)) return NaN;
  const double T = StudentQuantile(M - 2, 1 - Alpha / (2.0 * M));
  return (M - 1) / std::sqrt(static_cast<double>(M)) * std::sqrt(T * T / (M - 2 + T * T));
}

// Tests the one response farthest from the mean. Responses 1, 1, 4 have mean 2 and Sd 1.732, so G
// = 1.1547, just above 1.1543 at Alpha 0.05: flagged. Suspect is an index into Responses, or -1
// when there is a Reason.
GrubbsTest Grubbs(const std::vector<double>& Responses, double Alpha) {
  GrubbsTest G;
  G.M = static_cast<int>(Responses.size());
  if (G.M < 3) {
    G.Reason = OutlierReason::FewWells;
    return G;
  }
  const bool Done = RunGuarded([&] {
    double Sum = 0;
    for (double Y : Responses) Sum += Y;
    G.Mean = Sum / G.M;
    // Far starts below any distance, so the first response becomes the suspect; of equal distances
    // the earliest stays.
    double Sq = 0, Far = -1;
    for (std::size_t I = 0; I < Responses.size(); ++I) {
      const double D = std::fabs(Responses[I] - G.Mean);
      Sq += D * D;
      if (D > Far) {
        Far = D;
        G.Suspect = static_cast<int>(I);
      }
    }
    G.Sd = std::sqrt(Sq / (G.M - 1));
    G.Critical = GrubbsCritical(G.M, Alpha);
    if (!(G.Sd > 0)) {
      G.Reason = OutlierReason::NoSpread;
      return true;
    }
    G.G = Far / G.Sd;
    G.Flagged = G.G > G.Critical;
    return true;
  });
  if (!Done) {
    G.Mean = G.Sd = G.G = NaN;
    G.Suspect = -1;
    G.Flagged = false;
    G.Reason = StatReason::Fault;
  }
  if (!G.Reason.empty()) G.Suspect = -1;
  return G;
}

HookTest HookEffect(const std::vector<HookLevel>& Levels, bool Increasing) {
  HookTest H;
  std::vector<HookLevel> Merged;
  for (const HookLevel& L : Levels) {
    auto Same = std::find_if(Merged.begin(), Merged.end(), [&](const HookLevel& M) { return M.Dose == L.Dose; });
    if (Same == Merged.end()) Merged.push_back(L);
    else Same->Responses.insert(Same->Responses.end(), L.Responses.begin(), L.Responses.end());
  }
  // Must come before the sort: a NaN dose has no order, and an empty level has no mean.
  std::erase_if(Merged, [](const HookLevel& L) { return L.Responses.empty() || std::isnan(L.Dose); });
  std::sort(Merged.begin(), Merged.end(), [](const HookLevel& A, const HookLevel& B) { return A.Dose < B.Dose; });
  if (Merged.size() < 2) H.Reason = OutlierReason::FewLevels;
  else if (!Increasing) H.Reason = OutlierReason::NotIncreasing;
  if (!H.Reason.empty()) return H;
  const auto MeanOf = [](const std::vector<double>& V) {
    double Sum = 0;
    for (double Y : V) Sum += Y;
    return Sum / static_cast<double>(V.size());
  };
  const bool Done = RunGuarded([&] {
    double Sq = 0;
    int Degrees = 0;
    for (const HookLevel& L : Merged) {
      // A single response says nothing about scatter, but its level can still be one of the two
      // compared.
      if (L.Responses.size() < 2) continue;
      const double M = MeanOf(L.Responses);
      for (double Y : L.Responses) Sq += (Y - M) * (Y - M);
      Degrees += static_cast<int>(L.Responses.size()) - 1;
    }
    H.HighestMean = MeanOf(Merged.back().Responses);
    H.NextMean = MeanOf(Merged[Merged.size() - 2].Responses);
    H.Drop = H.NextMean - H.HighestMean;
    // The means and the drop are still reported, only without a threshold.
    if (Degrees == 0) {
      H.Reason = OutlierReason::NoReplicates;
      return true;
    }
    H.PooledSd = std::sqrt(Sq / Degrees);
    H.Threshold = 2 * H.PooledSd;
    H.Flagged = H.Drop > H.Threshold;
    return true;
  });
  if (!Done) {
    H = {};
    H.Reason = StatReason::Fault;
  }
  return H;
}

// Compares the fitted curve at the lowest and highest standard dose only, so a dip in between does
// not matter. StdX and StdY count from 1, hence the sizes less one.
bool CurveIncreasing(const Workspace& W) {
  const int N = std::min({W.StdCount, static_cast<int>(W.StdX.size()) - 1, static_cast<int>(W.StdY.size()) - 1});
  if (N < 1) return false;
  double Lo = W.StdX[1], Hi = W.StdX[1];
  for (int I = 2; I <= N; ++I) {
    Lo = std::min(Lo, W.StdX[static_cast<std::size_t>(I)]);
    Hi = std::max(Hi, W.StdX[static_cast<std::size_t>(I)]);
  }
  double YLo = 0, YHi = 0;
  return EvaluateCurve(W, YLo, Lo) && EvaluateCurve(W, YHi, Hi) && YHi > YLo;
}

// The hook result stays out of Flags, so it never excludes a standard from the refit.
OutlierReport FindOutliers(const CurvePoints& Points, const std::vector<ReplicateGroup>& Groups,
                           const std::vector<HookLevel>& Levels, bool Increasing, double Alpha) {
  OutlierReport R;
  R.Curve = StudentizedResiduals(Points, Alpha);
  for (std::size_t I = 0; I < R.Curve.Points.size(); ++I) {
    const StudentizedResidual& P = R.Curve.Points[I];
    if (P.Flagged)
      R.Flags.push_back({I < Points.Wells.size() ? Points.Wells[I] : "", "", StudentizedTest, OutlierFlagKey, P.Value,
                         R.Curve.Critical});
  }
  for (const ReplicateGroup& Group : Groups) {
    // Too small for the test; such a group does not appear in Replicates either.
    if (Group.Responses.size() < 3) continue;
    GrubbsTest G = Grubbs(Group.Responses, Alpha);
    G.Group = Group.Name;
    if (G.Flagged) {
      const std::size_t Suspect = static_cast<std::size_t>(G.Suspect);
      R.Flags.push_back({Suspect < Group.Wells.size() ? Group.Wells[Suspect] : "", Group.Name, GrubbsTestKey,
                         ReplicateOutlierFlagKey, G.G, G.Critical});
    }
    R.Replicates.push_back(G);
  }
  R.Hook = HookEffect(Levels, Increasing);
  return R;
}

// Standards must be the doses as entered: a logit-log fit has replaced First.StdX by logarithms
// and dropped the zero doses.
void PrepareRefit(const Workspace& First, int Model, const std::vector<StandardPoint>& Standards, Workspace& Second) {
  Workspace& W = Second;
  W.CurrentModel = Model;
  W.Settings = First.Settings;
  W.Catalogue.Settings = First.Catalogue.Settings;
  W.Catalogue.Reviewer = First.Catalogue.Reviewer;
  AllocVector(W.StdX, static_cast<int>(Standards.size()));
  AllocVector(W.StdY, static_cast<int>(Standards.size()));
  W.StdCount = static_cast<int>(Standards.size());
  for (std::size_t K = 0; K < Standards.size(); ++K) {
    W.StdX[K + 1] = Standards[K].X;
    W.StdY[K + 1] = Standards[K].Y;
  }
}

// Flags are cleared first so that an older fault is not blamed on this fit, checked afterwards
// because a fault may be pending without an exception, and cleared again so that none reaches the
// caller. After false, Second may be half filled.
bool GuardedRefit(const std::function<bool(Workspace&)>& Fit, Workspace& Second) {
  bool Ok = false;
  try {
    ClearArithmeticFlags();
    Ok = Fit(Second);
    if (ArithmeticFaultRaised()) Ok = false;
  } catch (const std::exception&) {  // ArithmeticFault, std::bad_alloc and the like
    Ok = false;
  }
  ClearArithmeticFlags();
  return Ok;
}

OutlierRefit RefitWithoutFlagged(const Workspace& First, const std::vector<StandardPoint>& Standards,
                                 const std::vector<OutlierFlag>& Flags, const std::function<bool(Workspace&)>& Fit,
                                 Workspace& Second) {
  OutlierRefit R;
  std::vector<StandardPoint> Kept;
  for (const StandardPoint& S : Standards) {
    // A standard without a well name matches no flag. A well flagged by both tests is listed once,
    // with its first flag, the curve's.
    const auto Flag = std::find_if(Flags.begin(), Flags.end(), [&](const OutlierFlag& F) {
      return !S.Well.empty() && F.Well == S.Well;
    });
    if (Flag == Flags.end()) Kept.push_back(S);
    else R.Exclusions.push_back({S, *Flag});
  }
  if (R.Exclusions.empty()) {
    R.Reason = RefitReason::NothingFlagged;
    return R;
  }
  // One standard more than parameters, so a cubic needs 5; the minimum of 2 serves the spline,
  // whose P is 0.
  const int Needed = std::max(ColumnsOf(First).P + 1, 2);
  if (static_cast<int>(Kept.size()) < Needed) {
    R.Reason = RefitReason::TooFew;
    return R;
  }
  PrepareRefit(First, First.CurrentModel, Kept, Second);
  const bool Ok = GuardedRefit(Fit, Second);
  R.Refitted = Ok;
  if (!Ok) R.Reason = RefitReason::Failed;
  return R;
}

}  // namespace quorvel
