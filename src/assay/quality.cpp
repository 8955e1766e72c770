#include "models/texts.h"
#include "assay/quality.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "assay/acceptancetext.h"
#include "assay/curve.h"
#include "assay/numtext.h"
#include "assay/report.h"
#include "assay/sheet.h"
#include "models/modeltable.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The logit-log line leaves doses this close to 0 out of its points: they set OD0.
constexpr double LogitLogZeroDose = 1E-7;

std::size_t At(int I) { return static_cast<std::size_t>(I); }

// A response as the fit and the calculator take it: background subtracted, Y transform applied.
bool FittedResponse(double Response, const QualityInputs& In, double& Y) {
  Y = Response - In.Background;
  return std::isfinite(Y) && ApplyTransform(Y, In.YTransform);
}

// The points are the fit's standards: the same (x, y) pairs in any order (a prefit may reorder them). The
// logit-log line keeps its non-zero doses only, on axes of its own, so there only their number is compared.
bool SameAsFit(const Workspace& W, const std::vector<StandardPoint>& Points) {
  const int N = std::max(std::min({W.StdCount, static_cast<int>(W.StdX.size()) - 1, static_cast<int>(W.StdY.size()) - 1}), 0);
  if (W.CurrentModel == LogitLogModel) {
    const auto Fitted = std::count_if(Points.begin(), Points.end(),
                                      [](const StandardPoint& P) { return std::fabs(P.X) > LogitLogZeroDose; });
    return Fitted == N;
  }
  if (static_cast<int>(Points.size()) != N) return false;
  std::vector<std::pair<double, double>> Fit, Given;
  for (int I = 1; I <= N; ++I) Fit.emplace_back(W.StdX[At(I)], W.StdY[At(I)]);
  for (const StandardPoint& P : Points) Given.emplace_back(P.X, P.Y);
  std::sort(Fit.begin(), Fit.end());
  std::sort(Given.begin(), Given.end());
  return Fit == Given;
}

// The anchors' doses: an anchor whose dose some standard also has is judged with that standard's level.
std::vector<double> AnchorDosesOf(const QualityInputs& In) {
  std::vector<double> Doses;
  const auto Has = [](const std::vector<double>& List, double Dose) {
    return std::any_of(List.begin(), List.end(), [Dose](double D) { return SameDose(D, Dose); });
  };
  std::vector<double> Plain;
  for (const QualityWell& S : In.Standards)
    if (!S.Excluded && !S.Anchor) Plain.push_back(S.Dose);
  for (const QualityWell& S : In.Standards)
    if (!S.Excluded && S.Anchor && !Has(Plain, S.Dose) && !Has(Doses, S.Dose)) Doses.push_back(S.Dose);
  return Doses;
}

UnknownStat NoWellsStat(const char* Reason) {
  UnknownStat Stat;
  Stat.MeanResponse = Stat.Cv = NaN;
  Stat.Flags = FlagNoResult;
  Stat.Reason = Reason;
  return Stat;
}

UnknownStat Concentration(const Workspace& W, const QualityInputs& In, const QualityReview& R,
                          const std::vector<double>& Responses, double Dilution) {
  try {
    return EstimateConcentration(W, In.XTransform, R.Stats, R.Options, Responses, Dilution);
  } catch (const ArithmeticFault&) {
    ClearArithmeticFlags();
    return NoWellsStat(StatReason::Fault);
  }
}

}  // namespace

void JudgeFailedRun(const QualityInputs& In, const QualityOptions& O, QualityReview& R) {
  R.QcStats.clear();
  R.QcOfVerdict.clear();
  std::vector<QcWell> Wells;
  for (std::size_t I = 0; I < In.Qcs.size(); ++I) {
    const QualityWell& Q = In.Qcs[I];
    std::vector<double> Y;
    double Response = 0;
    if (!Q.Excluded && FittedResponse(Q.Response, In, Response)) Y.push_back(Response);
    R.QcStats.push_back(UnfittedUnknown(Y, StatReason::NotFitted));
    if (Q.Excluded) continue;
    R.QcOfVerdict.push_back(static_cast<int>(I));
    Wells.push_back({Q.Well, Q.Sample, Q.Dose, NaN, StatReason::NotFitted});
  }
  ClearArithmeticFlags();
  R.Verdict = JudgeRun({}, Wells, O.Rules);
  RejectForFailedFit(R.Verdict);
}

namespace {

void JudgeTheRun(const Workspace& W, bool Converged, const QualityInputs& In, const QualityOptions& O,
                 QualityReview& R) {
  // Nothing the rules judge rests on a fit that failed, though the window keeps its curve.
  if (!Converged) return JudgeFailedRun(In, O, R);
  std::vector<QcWell> Wells;
  for (std::size_t I = 0; I < In.Qcs.size(); ++I) {
    const QualityWell& Q = In.Qcs[I];
    if (Q.Excluded) {
      R.QcStats.push_back(NoWellsStat(StatReason::NoWells));
      R.QcStats.back().Flags = 0;
      continue;
    }
    QcWell Well{Q.Well, Q.Sample, Q.Dose, NaN, ""};
    double Y = 0;
    if (FittedResponse(Q.Response, In, Y)) {
      R.QcStats.push_back(Concentration(W, In, R, {Y}, Q.Dilution));
      Well.Found = FoundConcentration(R.QcStats.back(), Q.Dose);
      Well.Reason = R.QcStats.back().Reason;
    } else {
      R.QcStats.push_back(NoWellsStat(QualityReason::NoTransform));
      R.QcStats.back().Wells = 1;
      Well.Reason = QualityReason::NoTransform;
    }
    R.QcOfVerdict.push_back(static_cast<int>(I));
    Wells.push_back(std::move(Well));
  }
  R.Verdict = JudgeRun(StandardLevelsOf(R.Stats, R.AnchorDoses), Wells, O.Rules);
}

// The fitted parameters of Model as the catalogue set it up in W (0 when it did not get that far).
int ParamsOf(const Workspace& W, int Model) {
  if (Model == LineModel) return 2;
  if (!IsNonlinearCatalogueModel(Model) || W.Catalogue.ActiveModel() != Model) return 0;
  return W.Catalogue.ModelParamHigh() - W.Catalogue.ModelParamLow() + 1;
}

void CompareModels(const Workspace& W, bool Converged, const std::vector<StandardPoint>& Points,
                   const QualityInputs& In, const QualityOptions& O, const QualityFit& Fit, QualityReview& R) {
  std::vector<int> Models = O.Compare;
  const bool FourOrFive = W.CurrentModel == Logistic4Model || W.CurrentModel == Logistic5Model;
  if (Models.empty() && (FourOrFive || O.Auto)) Models = {Logistic4Model, Logistic5Model};
  if (!O.CompareModels || Models.empty() || !Fit) return;
  std::vector<FitSummary> Fits;
  for (int Model : Models) {
    if (Model == W.CurrentModel) {
      Fits.push_back(SummaryOf(R.Stats, Converged));
      continue;
    }
    Workspace Other;
    PrepareRefit(W, Model, Points, Other);
    Other.Catalogue.Reviewer = nullptr;  // the comparison's own fit asks nobody for initial estimates
    FitSummary Summary;
    if (GuardedRefit(Fit, Other)) {
      Summary = SummaryOf(ComputeCurveStats(Other, In.XTransform, R.Options), true);
    } else {
      Summary.Model = Model;
      Summary.N = static_cast<int>(Points.size());
      Summary.P = ParamsOf(Other, Model);
    }
    Fits.push_back(Summary);
  }
  // Lack of fit over the standards as fitted, weighted as the fit was.
  const int N = R.Stats.N;
  std::vector<double> X, Y, Weights;
  for (int I = 1; I <= N; ++I) {
    X.push_back(W.StdX[At(I)]);
    Y.push_back(W.StdY[At(I)]);
    if (O.Weights != WeightRule::None) Weights.push_back(WeightOf(O.Weights, W.StdY[At(I)]));
  }
  R.Comparison = CompareFits(Fits, X, Y, Weights);
  R.Compared = true;
}

// The curve rises from the lowest to the highest standard dose, in dose units (a reciprocal X transform turns
// the fitted axis around).
bool IncreasingWithDose(const Workspace& W, const QualityInputs& In, const std::vector<int>& Index) {
  if (Index.empty()) return false;
  double Lo = In.Standards[At(Index.front())].Dose, Hi = Lo;
  for (int I : Index) {
    Lo = std::min(Lo, In.Standards[At(I)].Dose);
    Hi = std::max(Hi, In.Standards[At(I)].Dose);
  }
  bool Increasing = false;
  RunGuarded([&] {
    const auto CurveAtDose = [&](double Dose, double& Y) {
      if (!ApplyTransform(Dose, In.XTransform)) return false;
      if (W.CurrentModel == LogitLogModel) Dose = std::log10(Dose);
      CheckArithmetic();
      return EvaluateCurve(W, Y, Dose);
    };
    double YLo = 0, YHi = 0;
    Increasing = Lo < Hi && CurveAtDose(Lo, YLo) && CurveAtDose(Hi, YHi) && YHi > YLo;
  });
  return Increasing;
}

// A well of a replicate group: which input list and where in it.
struct Member {
  std::vector<unsigned>* Flags;
  std::size_t Index;
};

struct Groups {
  std::vector<ReplicateGroup> Tested;
  std::vector<std::vector<Member>> Members;  // one per group, in the order of its wells
};

// Adds a well to its group of this kind of wells, a new one named Name unless Same(first well of a group)
// finds it; First holds the first well of each group of this kind as the caller counts them (Self is this
// well), in the order of the groups from G.Tested[Base] on.
template <class SameGroup>
void Join(Groups& G, std::size_t Base, std::vector<std::size_t>& First, const std::string& Name, const std::string& Well,
          double Y, Member M, std::size_t Self, SameGroup Same) {
  std::size_t K = 0;
  while (K < First.size() && !Same(First[K])) ++K;
  if (K == First.size()) {
    First.push_back(Self);
    G.Tested.push_back({Name, {}, {}});
    G.Members.emplace_back();
  }
  G.Tested[Base + K].Wells.push_back(Well);
  G.Tested[Base + K].Responses.push_back(Y);
  G.Members[Base + K].push_back(M);
}

// The replicate groups: the standards' levels (exactly equal doses), the QC levels (a name and a nominal) and
// the unknown samples (a name and a dilution; wells without a name stand alone).
Groups ReplicateGroups(const QualityInputs& In, const std::vector<StandardPoint>& Points, const std::vector<int>& Index,
                       QualityReview& R) {
  Groups G;
  std::vector<std::size_t> First;
  for (std::size_t K = 0; K < Points.size(); ++K) {
    const QualityWell& S = In.Standards[At(Index[K])];
    const std::string Name = (S.Anchor ? Tr("Acceptance", "锚点 ") : Tr("Acceptance", "标准 ")) + FormatCompact(S.Dose);
    Join(G, 0, First, Name, Points[K].Well, Points[K].Y, {&R.StandardFlags, At(Index[K])}, K,
         [&](std::size_t F) { return In.Standards[At(Index[F])].Dose == S.Dose; });
  }
  First.clear();
  std::size_t Base = G.Tested.size();
  for (std::size_t I = 0; I < In.Qcs.size(); ++I) {
    const QualityWell& Q = In.Qcs[I];
    double Y = 0;
    if (Q.Excluded || !FittedResponse(Q.Response, In, Y)) continue;
    Join(G, Base, First, Q.Sample.empty() ? FormatCompact(Q.Dose) : Q.Sample, Q.Well, Y, {&R.QcFlags, I}, I,
         [&](std::size_t F) { return In.Qcs[F].Sample == Q.Sample && SameDose(In.Qcs[F].Dose, Q.Dose); });
  }
  First.clear();
  Base = G.Tested.size();
  for (std::size_t I = 0; I < In.Unknowns.size(); ++I) {
    const QualityWell& U = In.Unknowns[I];
    double Y = 0;
    if (U.Excluded || !FittedResponse(U.Response, In, Y)) continue;
    Join(G, Base, First, U.Sample, U.Well, Y, {&R.UnknownFlags, I}, I, [&](std::size_t F) {
      return !U.Sample.empty() && In.Unknowns[F].Sample == U.Sample && In.Unknowns[F].Dilution == U.Dilution;
    });
  }
  return G;
}

void FindTheOutliers(const Workspace& W, const std::vector<StandardPoint>& Points, const std::vector<int>& Index,
                     const QualityInputs& In, const QualityOptions& O, QualityReview& R) {
  CurvePoints Curve;
  std::string Why;
  const bool HaveCurve = CurvePointsOf(W, Points, O.Weights, Curve, Why);
  const Groups G = ReplicateGroups(In, Points, Index, R);
  std::vector<HookLevel> Levels;
  for (std::size_t K = 0; K < Points.size(); ++K) Levels.push_back({In.Standards[At(Index[K])].Dose, {Points[K].Y}});
  R.Outliers = FindOutliers(Curve, G.Tested, Levels, IncreasingWithDose(W, In, Index), O.Alpha);
  if (!HaveCurve) R.Outliers.Curve.Reason = Why;

  // The curve's points are the standards in order, less the logit-log line's zero doses.
  std::size_t Point = 0;
  for (std::size_t K = 0; K < Points.size(); ++K) {
    if (W.CurrentModel == LogitLogModel && std::fabs(Points[K].X) <= LogitLogZeroDose) continue;
    if (Point < R.Outliers.Curve.Points.size() && R.Outliers.Curve.Points[Point].Flagged)
      R.StandardFlags[At(Index[K])] |= FlagOutlier;
    ++Point;
  }
  std::size_t Test = 0;
  for (std::size_t K = 0; K < G.Tested.size(); ++K) {
    if (G.Tested[K].Responses.size() < 3) continue;
    const GrubbsTest& T = R.Outliers.Replicates.at(Test++);
    if (T.Flagged) {
      const Member& M = G.Members[K].at(At(T.Suspect));
      (*M.Flags)[M.Index] |= FlagReplicateOutlier;
    }
  }
  if (R.Outliers.Hook.Flagged) R.PlateFlags |= FlagHook;
}

// Messages of a fit nobody is shown, counted.
class UnshownMessages final : public MessageSink {
 public:
  int Count = 0;
  void ShowError(const std::string&) override { ++Count; }
  void ShowInfo(const std::string&, const std::string&) override { ++Count; }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
};

}  // namespace

QualityFit SilentFit(const PanelInputs& Panel, FitEngine Engine, WeightRule Weights) {
  return [Panel, Engine, Weights](Workspace& W) {
    UnshownMessages Messages;
    FitPath Path;
    return RunFitWith(W, Panel, Messages, Engine, Weights, Path) && Messages.Count == 0;
  };
}

bool FittedStandards(const QualityInputs& Inputs, std::vector<StandardPoint>& Points, std::vector<int>& Index) {
  Points.clear();
  Index.clear();
  for (std::size_t I = 0; I < Inputs.Standards.size(); ++I) {
    const QualityWell& S = Inputs.Standards[I];
    if (S.Excluded) continue;
    StandardPoint P{S.Well, S.Dose, 0};
    if (!ApplyTransform(P.X, Inputs.XTransform) || !FittedResponse(S.Response, Inputs, P.Y)) {
      ClearArithmeticFlags();
      return false;
    }
    Points.push_back(P);
    Index.push_back(static_cast<int>(I));
  }
  ClearArithmeticFlags();
  return true;
}

QualityReview ReviewRun(const Workspace& W, bool Converged, const QualityInputs& Inputs, const QualityOptions& Options,
                        const QualityFit& Fit) {
  ArithmeticScope Scope;
  QualityReview R;
  R.StandardFlags.assign(Inputs.Standards.size(), 0);
  R.QcFlags.assign(Inputs.Qcs.size(), 0);
  R.UnknownFlags.assign(Inputs.Unknowns.size(), 0);
  R.Auto = Options.Auto;
  std::vector<StandardPoint> Points;
  std::vector<int> Index;
  if (!FittedParamRange(W).Defined) R.Problem = QualityReason::NotFitted;
  else if (!FittedStandards(Inputs, Points, Index) || !SameAsFit(W, Points)) R.Problem = QualityReason::OtherStandards;
  if (!R.Problem.empty()) return R;

  R.Options.Level = Options.Level;
  R.Options.Weights = Options.Weights;
  ApplyStandardLimits(Options.Rules, R.Options);
  R.AnchorDoses = AnchorDosesOf(Inputs);
  R.Stats = ComputeCurveStats(W, Inputs.XTransform, R.Options, R.AnchorDoses);
  JudgeTheRun(W, Converged, Inputs, Options, R);
  CompareModels(W, Converged, Points, Inputs, Options, Fit, R);
  FindTheOutliers(W, Points, Index, Inputs, Options, R);
  if (Options.ExcludeOutliers && Fit) {
    R.TriedRefit = true;
    R.Refitted = std::make_shared<Workspace>();
    R.Refit = RefitWithoutFlagged(W, Points, R.Outliers.Flags, Fit, *R.Refitted);
    if (!R.Refit.Refitted) R.Refitted.reset();
  }
  ClearArithmeticFlags();
  return R;
}

std::string BuildQualityProblemSection(const std::string& Text) {
  return Tr("Acceptance", "运行判定") + ReportLineBreak + ReportDoubleLine + Tr("Acceptance", "说明: ") + Text + ReportLineBreak +
         ReportDoubleLine;
}

std::string BuildQualitySections(const QualityReview& R, const QualityOptions& Options) {
  if (!R.Problem.empty()) return BuildQualityProblemSection(QualityReasonChinese(R.Problem));
  std::string Text = BuildAcceptanceSection(R.Verdict, Options.Rules);
  if (R.Compared) Text += BuildComparisonSection(R.Comparison, R.Auto ? &*R.Auto : nullptr);
  Text += BuildOutlierSection(R.Outliers, R.TriedRefit ? &R.Refit : nullptr);
  return Text;
}

}  // namespace quorvel
