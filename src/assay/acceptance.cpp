/*
 * Judges a run by turning recoveries, CVs and well counts into verdicts with reasons. JudgeRun
 * judges the standards first, because their lowest and highest judged doses decide which QCs get
 * the edge limit, then judges the QCs and joins both reason lists. The standards and the QCs pass
 * exactly when their own reason list is empty, so a new rule must push a reason to have an effect.
 * RejectForFailedFit overwrites a finished run verdict and therefore has to come after JudgeRun.
 * No state is kept between calls.
 */
#include "assay/acceptance.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "assay/numtext.h"

namespace quorvel {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::string LevelLabel(const QcWell& Qc) { return Qc.Sample.empty() ? FormatCompact(Qc.Nominal) : Qc.Sample; }

// The rule counts wells per nominal level: a sample name names a level, it does not join two nominals.
bool SameLevel(const QcWell& A, const QcWell& B) {
  // NaN nominals are matched explicitly because NaN never compares equal to itself; wells of one
  // name without a nominal then share one level.
  return A.Sample == B.Sample && (SameDose(A.Nominal, B.Nominal) || (std::isnan(A.Nominal) && std::isnan(B.Nominal)));
}

}  // namespace

bool Reaches(int Accepted, int Total, Share S) {
  // Widening before the multiplication keeps the products out of int overflow. Against 2/3, 4 of 6
  // compares 12 >= 12 and passes, 3 of 6 compares 9 >= 12 and fails.
  return std::int64_t{Accepted} * S.Den >= std::int64_t{S.Num} * Total;
}

bool ShareOfPercent(double Percent, Share& S) {
  // The negated range test also turns away NaN, and S keeps its old value.
  if (!(Percent >= 0 && Percent <= 100)) return false;
  const std::int64_t P = PrintedHundredths(Percent);
  for (int Sixth = 1; Sixth <= 5; ++Sixth) {
    // 100 k / 6 to two decimals, one decimal and a whole percent, in hundredths.
    const double Exact = 100.0 * Sixth / 6;
    // For the fourth sixth, 66.666..., the forms are 6667, 6670 and 6700, so 66.67, 66.7 and 67
    // all match; 66.6 gives 6660, matches none and becomes 333/500 below.
    const std::int64_t Forms[] = {PrintedHundredths(Exact), PrintedHundredths(std::round(Exact * 10) / 10),
                                  PrintedHundredths(std::round(Exact))};
    if (std::find(std::begin(Forms), std::end(Forms), P) != std::end(Forms)) {
      const int Divisor = std::gcd(Sixth, 6);
      // Reduces the sixth: 4/6 is stored as 2/3, 3/6 as 1/2.
      S = {Sixth / Divisor, 6 / Divisor};
      return true;
    }
  }
  // 62.5 gives P = 6250 and divisor 1250, hence 5/8. For 0 the divisor is 10000, so the share is
  // 0/1 and Den stays positive.
  const std::int64_t Divisor = std::gcd(P, std::int64_t{10000});
  S = {static_cast<int>(P / Divisor), static_cast<int>(10000 / Divisor)};
  return true;
}

std::string ShareText(Share S) {
  // The gcd of 0 and 0 is 0; the lower bound of 1 avoids dividing by it.
  const int Divisor = std::max(std::gcd(S.Num, S.Den), 1);
  return std::to_string(S.Num / Divisor) + "/" + std::to_string(S.Den / Divisor);
}

AcceptanceRules RulesFor(Guideline G) {
  AcceptanceRules Rules;
  if (G == Guideline::Chromatography) {
    Rules.StandardRecovery = Rules.StandardCv = 15;
    Rules.StandardEdgeRecovery = Rules.StandardEdgeCv = 20;
    Rules.QcLimit = 15;
    Rules.QcEdgeLimit = 20;
  }
  return Rules;
}

bool GuidelineByKey(std::string_view Key, Guideline& G) {
  std::string Lower;
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast to unsigned char.
  for (char C : TrimControl(Key)) Lower += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  if (Lower == "lba") G = Guideline::LigandBinding;
  else if (Lower == "chromatography") G = Guideline::Chromatography;
  else return false;
  return true;
}

void ApplyStandardLimits(const AcceptanceRules& Rules, StatOptions& Options) {
  Options.InnerRecovery = Rules.StandardRecovery;
  Options.InnerCv = Rules.StandardCv;
  Options.EdgeRecovery = Rules.StandardEdgeRecovery;
  Options.EdgeCv = Rules.StandardEdgeCv;
}

std::vector<StandardLevel> StandardLevelsOf(const CurveStats& Stats, const std::vector<double>& AnchorDoses) {
  std::vector<StandardLevel> Levels;
  for (const LevelStat& L : Stats.Levels) {
    StandardLevel Level;
    Level.Dose = L.Dose;
    Level.Wells = L.Wells;
    Level.Recovery = L.Recovery;
    Level.Cv = L.Cv;
    Level.Anchor = L.Anchor ||
                   std::any_of(AnchorDoses.begin(), AnchorDoses.end(), [&](double D) { return SameDose(D, L.Dose); });
    // The reason is carried over only where the recovery is undefined; an anchor gets its reason
    // in JudgeStandards instead.
    if (std::isnan(L.Recovery) && L.Reason != StatReason::Anchor) Level.Reason = L.Reason;
    Levels.push_back(Level);
  }
  return Levels;
}

StandardsVerdict JudgeStandards(const std::vector<StandardLevel>& Levels, const AcceptanceRules& Rules) {
  StandardsVerdict V;
  for (const StandardLevel& L : Levels) V.Levels.push_back({L, false, false, false, ""});
  // Sorting comes before the indices are collected, since the ends of Judged are taken as the
  // lowest and highest level. The second term puts NaN doses last and keeps the comparison a valid
  // ordering.
  std::stable_sort(V.Levels.begin(), V.Levels.end(), [](const JudgedLevel& A, const JudgedLevel& B) {
    return A.Level.Dose < B.Level.Dose || (!std::isnan(A.Level.Dose) && std::isnan(B.Level.Dose));
  });
  std::vector<std::size_t> Judged;
  for (std::size_t K = 0; K < V.Levels.size(); ++K) {
    JudgedLevel& J = V.Levels[K];
    if (J.Level.Anchor) J.Reason = AcceptReason::Anchor;
    else if (J.Level.Dose == 0 || std::isnan(J.Level.Dose)) J.Reason = StatReason::ZeroDose;
    else Judged.push_back(K);
    J.Judged = J.Reason.empty();
  }
  for (std::size_t K : Judged) {
    JudgedLevel& J = V.Levels[K];
    // Edges are the ends of the judged levels only: with doses 0, 1 (anchor), 2, 4 and 8 they are
    // 2 and 8. A single judged level is both ends at once.
    J.Edge = K == Judged.front() || K == Judged.back();
    const double R = J.Edge ? Rules.StandardEdgeRecovery : Rules.StandardRecovery;
    const double C = J.Edge ? Rules.StandardEdgeCv : Rules.StandardCv;
    // The first failing test gives the reason, so recovery goes before CV. A level of one well has
    // no CV and is accepted on its recovery alone.
    if (std::isnan(J.Level.Recovery))
      J.Reason = J.Level.Reason.empty() ? std::string(StatReason::NoBackCalculation) : J.Level.Reason;
    else if (!RecoveryWithin(J.Level.Recovery, R)) J.Reason = StatReason::Recovery;
    else if (J.Level.Wells >= 2 && std::isnan(J.Level.Cv)) J.Reason = StatReason::NoCv;
    else if (J.Level.Wells >= 2 && !CvWithin(J.Level.Cv, C)) J.Reason = StatReason::HighCv;
    J.Accepted = J.Reason.empty();
    if (J.Accepted) ++V.Accepted;
  }
  V.Judged = static_cast<int>(Judged.size());
  // Returning here keeps front() and back() off an empty vector. The dose range stays NaN, which
  // leaves the QCs without edge limits.
  if (Judged.empty()) {
    V.Reasons.push_back({AcceptReason::NoStandards, 0, 0, "", 0});
    return V;
  }
  const JudgedLevel& Lowest = V.Levels[Judged.front()];
  const JudgedLevel& Highest = V.Levels[Judged.back()];
  V.LowestDose = Lowest.Level.Dose;
  V.HighestDose = Highest.Level.Dose;
  // The share and the count are separate rules: under the defaults 5 of 6 levels reach 3/4 (20 >=
  // 18) but miss the minimum of 6, so only StandardCount is added.
  if (!Reaches(V.Accepted, V.Judged, Rules.StandardShare))
    V.Reasons.push_back({AcceptReason::StandardShare, V.Accepted, V.Judged, "", 0});
  if (V.Accepted < Rules.MinStandardLevels)
    V.Reasons.push_back({AcceptReason::StandardCount, V.Accepted, V.Judged, "", 0});
  if (!Lowest.Accepted) V.Reasons.push_back({AcceptReason::LowestLevel, 0, 0, "", Lowest.Level.Dose});
  if (!Highest.Accepted) V.Reasons.push_back({AcceptReason::HighestLevel, 0, 0, "", Highest.Level.Dose});
  V.Passed = V.Reasons.empty();
  return V;
}

double FoundConcentration(const UnknownStat& Stat, double Nominal) {
  double Best = NaN;
  for (const RootStat& Root : Stat.Roots) {
    if (!std::isfinite(Root.Concentration)) continue;
    // The first finite root is taken as it comes, later ones only when strictly nearer: with
    // nominal 10, roots 4 and 12 lie 6 and 2 away, so 12 wins. On a tie the earlier root stays.
    if (std::isnan(Best) || std::fabs(Root.Concentration - Nominal) < std::fabs(Best - Nominal))
      Best = Root.Concentration;
  }
  return Best;
}

QcVerdict JudgeQcs(const std::vector<QcWell>& Qcs, double LowestStandard, double HighestStandard,
                   const AcceptanceRules& Rules) {
  QcVerdict V;
  // Levels in order of first appearance, then sorted by nominal with the wells' indices following.
  std::vector<std::size_t> FirstWell;
  for (std::size_t I = 0; I < Qcs.size(); ++I) {
    const QcWell& Qc = Qcs[I];
    JudgedQc J;
    J.Qc = Qc;
    // FirstWell and V.Levels grow together, so one index serves both; a well is compared with the
    // first well of each level.
    for (std::size_t L = 0; L < FirstWell.size() && J.Level < 0; ++L)
      if (SameLevel(Qcs[FirstWell[L]], Qc)) J.Level = static_cast<int>(L);
    if (J.Level < 0) {
      J.Level = static_cast<int>(FirstWell.size());
      FirstWell.push_back(I);
      V.Levels.push_back({LevelLabel(Qc), Qc.Nominal, 0, 0, false});
    }
    J.Edge = SameDose(Qc.Nominal, LowestStandard) || SameDose(Qc.Nominal, HighestStandard);
    J.Limit = J.Edge ? Rules.QcEdgeLimit : Rules.QcLimit;
    // The negated comparison catches NaN as well as zero and negatives, so the division below has
    // a positive, finite divisor. A well that fails here or has no concentration still counts in
    // the totals, as not accepted.
    if (!(Qc.Nominal > 0) || !std::isfinite(Qc.Nominal)) {
      J.Reason = AcceptReason::NoNominal;
    } else if (!std::isfinite(Qc.Found)) {
      J.Reason = Qc.Reason.empty() ? std::string(AcceptReason::NoConcentration) : Qc.Reason;
    } else {
      J.Recovery = 100 * Qc.Found / Qc.Nominal;
      if (!RecoveryWithin(J.Recovery, J.Limit)) J.Reason = StatReason::Recovery;
    }
    J.Accepted = J.Reason.empty();
    V.Wells.push_back(J);
  }

  std::vector<int> Order(V.Levels.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
    const double NA = V.Levels[static_cast<std::size_t>(A)].Nominal, NB = V.Levels[static_cast<std::size_t>(B)].Nominal;
    return NA < NB || (!std::isnan(NA) && std::isnan(NB));
  });
  std::vector<QcLevel> Sorted;
  // Order maps new position to old, NewIndex old to new. Levels first seen at nominals 50, 5, 20
  // give Order {1, 2, 0} and NewIndex {2, 0, 1}.
  std::vector<int> NewIndex(V.Levels.size());
  for (std::size_t K = 0; K < Order.size(); ++K) {
    Sorted.push_back(V.Levels[static_cast<std::size_t>(Order[K])]);
    NewIndex[static_cast<std::size_t>(Order[K])] = static_cast<int>(K);
  }
  V.Levels = std::move(Sorted);
  // One name on two nominals: each of its labels gets its nominal.
  std::vector<std::string> Names;
  // The names are copied first because the labels change in the loop. Counting on the labels
  // themselves would leave the last of several equal names without its nominal.
  for (const QcLevel& L : V.Levels) Names.push_back(L.Label);
  for (std::size_t K = 0; K < V.Levels.size(); ++K)
    if (std::count(Names.begin(), Names.end(), Names[K]) > 1)
      V.Levels[K].Label += " (" + FormatCompact(V.Levels[K].Nominal) + ")";
  for (JudgedQc& J : V.Wells) {
    // The wells still hold first-appearance indices; they must be remapped before the counts go to
    // the sorted levels.
    J.Level = NewIndex[static_cast<std::size_t>(J.Level)];
    QcLevel& L = V.Levels[static_cast<std::size_t>(J.Level)];
    ++L.Wells;
    if (J.Accepted) ++L.Accepted;
  }

  V.Total = static_cast<int>(V.Wells.size());
  for (const QcLevel& L : V.Levels) V.Accepted += L.Accepted;
  if (V.Total == 0) {
    V.Reasons.push_back({AcceptReason::NoQcs, 0, 0, "", 0});
    return V;
  }
  if (!Reaches(V.Accepted, V.Total, Rules.QcShare))
    V.Reasons.push_back({AcceptReason::QcShare, V.Accepted, V.Total, "", 0});
  for (QcLevel& L : V.Levels) {
    // Each failing level adds its own reason, even when the overall share is reached. Under 1/2, 1
    // of 2 wells passes (2 >= 2) and 1 of 3 fails (2 >= 3).
    L.Passed = Reaches(L.Accepted, L.Wells, Rules.QcLevelShare);
    if (!L.Passed) V.Reasons.push_back({AcceptReason::QcLevelShare, L.Accepted, L.Wells, L.Label, L.Nominal});
  }
  V.Passed = V.Reasons.empty();
  return V;
}

RunVerdict JudgeRun(const std::vector<StandardLevel>& Levels, const std::vector<QcWell>& Qcs,
                    const AcceptanceRules& Rules) {
  RunVerdict V;
  V.Standards = JudgeStandards(Levels, Rules);
  V.Qcs = JudgeQcs(Qcs, V.Standards.LowestDose, V.Standards.HighestDose, Rules);
  V.Reasons = V.Standards.Reasons;
  // Leaving before the QC reasons are joined keeps NoQcs out of the run's own list, so an
  // undecided run shows no reason for rejection.
  if (V.Qcs.Total == 0) {
    V.Decided = !V.Standards.Passed;
    return V;
  }
  V.Reasons.insert(V.Reasons.end(), V.Qcs.Reasons.begin(), V.Qcs.Reasons.end());
  V.Decided = true;
  V.Accepted = V.Reasons.empty();
  return V;
}

void RejectForFailedFit(RunVerdict& Verdict) {
  Verdict.Decided = true;
  Verdict.Accepted = false;
  // The assignment drops whatever reasons JudgeRun had gathered.
  Verdict.Reasons = {RunReason{AcceptReason::FitFailed, 0, 0, "", 0}};
}

std::string LevelCountText(const StandardsVerdict& Standards) {
  return std::to_string(Standards.Accepted) + " of " + std::to_string(Standards.Judged) + " levels";
}

std::string QcCountText(const QcVerdict& Qcs) {
  std::string Text = std::to_string(Qcs.Accepted) + " of " + std::to_string(Qcs.Total) + " QCs";
  // The first level follows a semicolon and the others a comma, so without levels the text ends
  // after the total.
  for (std::size_t K = 0; K < Qcs.Levels.size(); ++K) {
    const QcLevel& L = Qcs.Levels[K];
    Text += (K == 0 ? "; " : ", ") + L.Label + " " + std::to_string(L.Accepted) + "/" + std::to_string(L.Wells);
  }
  return Text;
}

}  // namespace quorvel
