#include "plate/wellflags.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "assay/acceptancetext.h"
#include "assay/numtext.h"
#include "assay/sheet.h"
#include "assay/stats.h"
#include "assay/statstext.h"
#include "models/texts.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

// Another reason for a well, after those it has.
void Mark(WellFlag& Flag, const std::string& Why) {
  if (Flag.Flagged && Flag.Reason.find(Why) != std::string::npos) return;
  Flag.Reason += (Flag.Flagged ? "; " : "") + Why;
  Flag.Flagged = true;
}

// Why a level or a QC is not accepted, with its recovery and CV where they are defined, to Decimals (the
// review's rules judge them to two, as its report prints them).
std::string LevelReason(std::string Why, double Recovery, double Cv, int Decimals) {
  if (std::isfinite(Recovery)) Why += Tr("Plate", ", 回收率 ") + FormatFixed(Recovery, 0, Decimals) + "%";
  if (std::isfinite(Cv)) Why += ", CV " + FormatFixed(Cv, 0, Decimals) + "%";
  return Why;
}

// The unknowns of P whose sample (its wells of one name and dilution, as the batch tool groups them) is below
// or above the range, has no result or a CV above the limit, by Stats (computed with Options) of W's fit.
void FlagSamples(const Workspace& W, const PanelInputs& Inputs, const Plate& P, const CurveStats& Stats,
                 const StatOptions& Options, std::vector<WellFlag>& Flags) {
  double Background = 0;
  if (!BackgroundValue(Inputs, Background)) Background = 0;
  struct Sample {
    std::vector<std::size_t> Wells;
    std::vector<double> Responses;
  };
  std::map<std::pair<std::string, double>, Sample> Samples;
  for (std::size_t I = 0; I < P.Wells.size(); ++I) {
    const PlateWell& Well = P.Wells[I];
    if (Well.Excluded || Well.Kind != WellKind::Unknown || !Well.HasResponse) continue;
    std::string Name = Well.Sample.empty() ? Well.Well : Well.Sample;
    if (Name.empty()) Name.append("#").append(std::to_string(I));
    Sample& S = Samples[{Name, Well.Dilution}];
    S.Wells.push_back(I);
    double Y = Well.Response - Background;
    if (std::isfinite(Y) && ApplyTransform(Y, Inputs.YTransform)) S.Responses.push_back(Y);
  }
  constexpr unsigned Judged = FlagBelowRange | FlagAboveRange | FlagNoResult | FlagHighCv;
  for (const auto& Entry : Samples) {
    const Sample& S = Entry.second;
    const double Dilution = Entry.first.second;
    unsigned Found = FlagNoResult;
    if (!S.Responses.empty())
      RunGuarded([&] {
        Found = EstimateConcentration(W, Inputs.XTransform, Stats, Options, S.Responses, Dilution).Flags;
      });
    if ((Found & Judged) == 0) continue;
    for (std::size_t I : S.Wells) Mark(Flags[I], FlagTextChinese(Found & Judged));
  }
}

}  // namespace

std::vector<WellFlag> FittedWellFlags(const Workspace& W, const PanelInputs& Inputs, const Plate& P) {
  std::vector<WellFlag> Flags(P.Wells.size());
  const StatOptions Options;
  CurveStats Stats;
  if (!RunGuarded([&] { Stats = ComputeCurveStats(W, Inputs.XTransform, Options); })) return Flags;
  for (std::size_t I = 0; I < P.Wells.size(); ++I) {
    const PlateWell& Well = P.Wells[I];
    if (Well.Excluded || Well.Kind != WellKind::Standard || !Well.HasDose || !Well.HasResponse) continue;
    for (const LevelStat& Level : Stats.Levels) {
      if (!SameDose(Level.Dose, Well.Dose)) continue;
      if (!Level.Accepted && Level.Reason != StatReason::ZeroDose)
        Mark(Flags[I], LevelReason(ReasonTextChinese(Level.Reason), Level.Recovery, Level.Cv, 1));
      break;
    }
  }
  FlagSamples(W, Inputs, P, Stats, Options, Flags);
  return Flags;
}

std::vector<WellFlag> ReviewedWellFlags(const Workspace& W, const PanelInputs& Inputs, const Plate& P,
                                        const QualityWellPlaces& Places, const QualityReview& R) {
  std::vector<WellFlag> Flags(P.Wells.size());
  // The standards of the levels the rules do not accept; under a hook, those of the highest level.
  double Highest = -std::numeric_limits<double>::infinity();
  for (std::size_t I : Places.Standards)
    if (!P.Wells[I].Excluded) Highest = std::max(Highest, P.Wells[I].Dose);
  for (std::size_t I : Places.Standards) {
    const PlateWell& Well = P.Wells[I];
    if (Well.Excluded) continue;
    for (const JudgedLevel& L : R.Verdict.Standards.Levels)
      if (L.Judged && !L.Accepted && Well.Kind == WellKind::Standard && SameDose(L.Level.Dose, Well.Dose))
        Mark(Flags[I], LevelReason(QualityReasonChinese(L.Reason), L.Level.Recovery, L.Level.Cv, 2));
    if ((R.PlateFlags & FlagHook) != 0 && Well.Dose == Highest) Mark(Flags[I], FlagTextChinese(FlagHook));
  }
  // The wells the outlier tests flag.
  constexpr unsigned Outliers = FlagOutlier | FlagReplicateOutlier;
  const auto Outlying = [&](const std::vector<std::size_t>& Wells, const std::vector<unsigned>& Of) {
    for (std::size_t K = 0; K < Wells.size() && K < Of.size(); ++K)
      if ((Of[K] & Outliers) != 0) Mark(Flags[Wells[K]], FlagTextChinese(Of[K] & Outliers));
  };
  Outlying(Places.Standards, R.StandardFlags);
  Outlying(Places.Qcs, R.QcFlags);
  Outlying(Places.Unknowns, R.UnknownFlags);
  // The QCs not accepted.
  for (std::size_t V = 0; V < R.QcOfVerdict.size() && V < R.Verdict.Qcs.Wells.size(); ++V) {
    const JudgedQc& Qc = R.Verdict.Qcs.Wells[V];
    const auto Input = static_cast<std::size_t>(R.QcOfVerdict[V]);
    if (Qc.Accepted || Input >= Places.Qcs.size()) continue;
    Mark(Flags[Places.Qcs[Input]],
         LevelReason(Tr("Plate", "质控不合格: ") + QualityReasonChinese(Qc.Reason), Qc.Recovery,
                     std::numeric_limits<double>::quiet_NaN(), 2));
  }
  FlagSamples(W, Inputs, P, R.Stats, R.Options, Flags);
  return Flags;
}

PlateReview ReviewWindowPlate(const Workspace& W, const PanelInputs& Panel, const PlateKeep& Keep, const Plate& P) {
  PlateReview Out;
  double Background = 0;
  if (!BackgroundValue(Panel, Background)) Out.Problem = Tr("Sheet", BackgroundNotANumber);
  std::string Refused;
  QualityOptions Options = QualityOptionsOf(KeptQualitySettings(Keep, Refused));
  if (Out.Problem.empty()) Out.Problem = Refused;
  if (!Out.Problem.empty()) return Out;
  Options.CompareModels = false;  // the picture shows no comparison: nothing is fitted again
  Options.ExcludeOutliers = false;
  const QualityInputs Inputs = PlateQualityInputs(P, Background, Panel.XTransform, Panel.YTransform, &Out.Places);
  Out.Review = ReviewRun(W, true, Inputs, Options, nullptr);
  return Out;
}

}  // namespace quorvel
