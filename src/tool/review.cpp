/*
 * Takes a plate through its fit, its quality review and, when asked, one refit without the flagged
 * standards. FitAndReviewPlate drives this by handing FitPlate a PlateReviewRequest, and the
 * review functions turn that request and the fit into a PlateQuality. Both start with Begin, fill
 * Review and end with IndexWells, which spreads the review's lists over arrays with one entry per
 * plate well; that order is needed, as IndexWells reads what the steps before it filled. A refit
 * holds the first outcome in FirstFit, and Auto and ExclusionOf reach back through it.
 */
#include "tool/review.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "assay/comparison.h"
#include "assay/sheet.h"
#include "models/modeltable.h"
#include "plate/settings.h"
#include "plate/sheetplate.h"
#include "plate/wellflags.h"

namespace quorvel {

namespace {

// Model must be a number of the model table, because the entry is used without a null test; the
// callers here pass the 4PL and 5PL constants.
PlateSettings WithModel(const PlateSettings& S, int Model) {
  PlateSettings Out = S;
  Out.ModelItem = ModelByNumber(Model)->Item;
  return Out;
}

// Where the review's flags, QCs and outlier flags stand among the plate's wells.
void IndexWells(PlateQuality& Q, std::size_t Wells) {
  const QualityReview& R = Q.Review;
  // The plate's own flags are the starting value, so that they reach every well, blanks included;
  // the flags of single wells are ORed on top.
  Q.WellFlags.assign(Wells, R.PlateFlags);
  Q.QcInput.assign(Wells, -1);
  Q.QcVerdict.assign(Wells, -1);
  Q.OutlierFlag.assign(Wells, -1);
  const auto Flag = [&](const std::vector<std::size_t>& Places, const std::vector<unsigned>& Flags) {
    // Stops at the shorter list, so a review that left a flag list empty adds nothing.
    for (std::size_t K = 0; K < Places.size() && K < Flags.size(); ++K) Q.WellFlags[Places[K]] |= Flags[K];
  };
  Flag(Q.Places.Standards, R.StandardFlags);
  Flag(Q.Places.Qcs, R.QcFlags);
  Flag(Q.Places.Unknowns, R.UnknownFlags);
  for (std::size_t K = 0; K < Q.Places.Qcs.size(); ++K) Q.QcInput[Q.Places.Qcs[K]] = static_cast<int>(K);
  // Goes from verdict place to QC input to plate well: with QcOfVerdict[0] = 2 and Places.Qcs[2] =
  // 17, QcVerdict[17] becomes 0.
  for (std::size_t V = 0; V < R.QcOfVerdict.size(); ++V)
    Q.QcVerdict[Q.Places.Qcs.at(static_cast<std::size_t>(R.QcOfVerdict[V]))] = static_cast<int>(V);

  // The flags name their wells as the inputs do (well names are unique on a plate).
  std::map<std::string, std::size_t> Named;
  const auto Name = [&](const std::vector<QualityWell>& List, const std::vector<std::size_t>& Places) {
    for (std::size_t K = 0; K < List.size() && K < Places.size(); ++K) Named.emplace(List[K].Well, Places[K]);
  };
  Name(Q.Inputs.Standards, Q.Places.Standards);
  Name(Q.Inputs.Qcs, Q.Places.Qcs);
  Name(Q.Inputs.Unknowns, Q.Places.Unknowns);
  // Only the first flag of a well is indexed; later ones stay in Outliers.Flags. A flag whose well
  // is not among the inputs is passed over.
  for (std::size_t F = 0; F < R.Outliers.Flags.size(); ++F) {
    const auto Found = Named.find(R.Outliers.Flags[F].Well);
    if (Found != Named.end() && Q.OutlierFlag[Found->second] < 0) Q.OutlierFlag[Found->second] = static_cast<int>(F);
  }
}

std::shared_ptr<PlateQuality> Begin(const PlateOutcome& Out, const PlateReviewRequest& Request) {
  auto Q = std::make_shared<PlateQuality>();
  Q->Options = Request.Options;
  // Fills Inputs and Places together: entry K of a Places list is the plate well of entry K of the
  // matching Inputs list, which the rest of the code relies on.
  Q->Inputs = PlateQualityInputs(Out.Source, Out.Background, Out.Settings.XTransform, Out.Settings.YTransform,
                                 &Q->Places);
  Q->FirstFit = Request.FirstFit;
  Q->ExcludedBy = Request.ExcludedBy;
  return Q;
}

}  // namespace

ReviewSettings ResolveReview(const SettingLines& FileLines, const ToolOptions& Options) {
  ReviewSettings R;
  QualitySettings S;
  for (const SettingLines* Lines : {&FileLines, &Options.QualityLines})
    for (const auto& [Key, Value] : *Lines) {
      // Other settings share these lines; they must not count as asking for a review.
      if (!IsQualityKey(Key)) continue;
      ApplyQualitySetting(S, Key, Value);
      R.Asked = true;
    }
  R.AutoModel = Options.AutoModel;
  R.Asked = R.Asked || R.AutoModel;
  R.Quality = QualityOptionsOf(S);
  AcceptanceRules& Rules = R.Quality.Rules;
  // Copied only when given, or the option's default would replace a limit set by the file's lines.
  if (Options.RecoveryGiven) {
    Rules.StandardRecovery = Options.Stats.InnerRecovery;
    Rules.StandardEdgeRecovery = Options.Stats.EdgeRecovery;
  }
  if (Options.CvGiven) {
    Rules.StandardCv = Options.Stats.InnerCv;
    Rules.StandardEdgeCv = Options.Stats.EdgeCv;
  }
  R.Stats = Options.Stats;
  // Comes after every change to Rules, so that the statistics use the same limits as the verdict.
  ApplyStandardLimits(Rules, R.Stats);
  R.Quality.Level = R.Stats.Level;
  return R;
}

// Looks at the kind alone, so a plate whose only QC is marked excluded still counts.
bool HoldsQcsOrAnchors(const Plate& P) {
  return std::any_of(P.Wells.begin(), P.Wells.end(),
                     [](const PlateWell& W) { return W.Kind == WellKind::Qc || W.Kind == WellKind::Anchor; });
}

// A refit's request has its choice cleared, so the first fit's review is asked first.
const AutoChoice* PlateQuality::Auto() const {
  if (FirstFit && FirstFit->Quality) return FirstFit->Quality->Auto();
  return Review.Auto ? &*Review.Auto : nullptr;
}

// Null for a first fit, a well index out of range and a well that no exclusion names.
const Exclusion* PlateQuality::ExclusionOf(std::size_t I) const {
  if (I >= ExcludedBy.size() || ExcludedBy[I] < 0 || !FirstFit || !FirstFit->Quality) return nullptr;
  const std::vector<Exclusion>& All = FirstFit->Quality->Review.Refit.Exclusions;
  const auto K = static_cast<std::size_t>(ExcludedBy[I]);
  return K < All.size() ? &All[K] : nullptr;
}

std::shared_ptr<PlateQuality> ReviewFittedPlate(const Workspace& W, const PanelInputs& Panel, const PlateOutcome& Out,
                                                const PlateReviewRequest& Request) {
  std::shared_ptr<PlateQuality> Q = Begin(Out, Request);
  Q->Fitted = true;
  Q->Review = ReviewRun(W, true, Q->Inputs, Q->Options, SilentFit(Panel, Out.Settings.Engine, Out.Settings.Weights));
  IndexWells(*Q, Out.Source.Wells.size());
  return Q;
}

std::shared_ptr<PlateQuality> ReviewUnfittedPlate(const PlateOutcome& Out, const PlateReviewRequest& Request) {
  std::shared_ptr<PlateQuality> Q = Begin(Out, Request);
  QualityReview& R = Q->Review;
  // Set from the request so that Auto() can still report the choice when the chosen model's fit
  // failed.
  R.Auto = Request.Options.Auto;
  JudgeFailedRun(Q->Inputs, Q->Options, R);
  IndexWells(*Q, Out.Source.Wells.size());
  return Q;
}

void FlagReviewedSamples(const PlateQuality& Q, PlateOutcome& Out) {
  for (SampleOutcome& S : Out.Samples) S.Row.Stat.Flags |= Q.Review.PlateFlags;
  // One flagged well is enough to flag its whole sample; a well that belongs to no sample is
  // skipped.
  for (std::size_t K = 0; K < Q.Places.Unknowns.size() && K < Q.Review.UnknownFlags.size(); ++K) {
    const std::size_t Well = Q.Places.Unknowns[K];
    const int Sample = Well < Out.Wells.size() ? Out.Wells[Well].Sample : -1;
    if (Sample >= 0) Out.Samples[static_cast<std::size_t>(Sample)].Row.Stat.Flags |= Q.Review.UnknownFlags[K];
  }
}

std::vector<bool> ReviewedWellMarks(const Workspace& W, const PanelInputs& Inputs, const PlateQuality& Q,
                                    const PlateOutcome& Out) {
  std::vector<bool> Flagged;
  for (const WellFlag& Flag : ReviewedWellFlags(W, Inputs, Out.Source, Q.Places, Q.Review))
    Flagged.push_back(Flag.Flagged);
  // Changes nothing on a first fit, where ExclusionOf gives null for each well.
  for (std::size_t I = 0; I < Flagged.size(); ++I)
    if (Q.ExclusionOf(I) != nullptr) Flagged[I] = true;
  return Flagged;
}

// Calls FitPlate up to four times: two trial fits for the automatic model, the reviewed fit and
// the refit.
PlateOutcome FitAndReviewPlate(const std::string& File, Plate Source, const PlateSettings& Settings,
                               const ReviewSettings& Review, const PictureMaker* Picture, bool LogX,
                               const PlateMapMaker* Map) {
  if (!Review.Asked && !HoldsQcsOrAnchors(Source))
    return FitPlate(File, std::move(Source), Settings, Review.Stats, Picture, LogX, Map);
  PlateReviewRequest Request;
  Request.Options = Review.Quality;
  Request.Options.Weights = Settings.Weights;
  PlateSettings Chosen = Settings;
  if (Review.AutoModel) {
    const PlateSettings Four = WithModel(Settings, Logistic4Model), Five = WithModel(Settings, Logistic5Model);
    // The trial fits get no request and no picture makers: only their statistics are wanted.
    // Source is copied, as it is needed again below.
    const PlateOutcome FourFit = FitPlate(File, Source, Four, Review.Stats);
    const PlateOutcome FiveFit = FitPlate(File, Source, Five, Review.Stats);
    const AutoChoice Choice =
        ChooseFourOrFive(SummaryOf(FourFit.Stats, FourFit.Fitted), SummaryOf(FiveFit.Stats, FiveFit.Fitted));
    // Any choice other than the 5PL, no model included, goes on with the 4PL.
    Chosen = Choice.Model == Logistic5Model ? Five : Four;
    Request.Options.Auto = Choice;
  }
  const bool Refit = Request.Options.ExcludeOutliers;
  Plate Again;
  // Must be copied before Source is moved into the first fit.
  if (Refit) Again = Source;
  PlateOutcome First = FitPlate(File, std::move(Source), Chosen, Review.Stats, Picture, LogX, Map, &Request);
  if (!Refit || !First.Fitted || !First.Quality || !First.Quality->Review.Refit.Refitted) return First;

  // The refit: the wells the first review left out marked excluded, fitted again with the same settings.
  const PlateQuality& Q = *First.Quality;
  PlateReviewRequest Second;
  Second.Options = Request.Options;
  // Keeps the refit from leaving out further standards, so there is one refit at most.
  Second.Options.ExcludeOutliers = false;
  Second.Options.Auto.reset();  // chosen on the first fit; the refit's comparison stands on its own
  Second.ExcludedBy.assign(Again.Wells.size(), -1);
  const std::vector<Exclusion>& Exclusions = Q.Review.Refit.Exclusions;
  // Matches exclusions to standards by well name. Exclusion 1 naming the standard at plate well 5
  // sets ExcludedBy[5] = 1; a well already excluded is left alone, so an earlier index is not
  // overwritten.
  for (std::size_t E = 0; E < Exclusions.size(); ++E)
    for (std::size_t K = 0; K < Q.Places.Standards.size(); ++K) {
      PlateWell& Well = Again.Wells[Q.Places.Standards[K]];
      if (Well.Excluded || Q.Inputs.Standards[K].Well != Exclusions[E].Standard.Well) continue;
      Well.Excluded = true;
      Second.ExcludedBy[Q.Places.Standards[K]] = static_cast<int>(E);
    }
  First.Png.clear();  // the pictures are the refit's
  First.MapPng.clear();
  Second.FirstFit = std::make_shared<const PlateOutcome>(std::move(First));
  PlateOutcome Out = FitPlate(File, std::move(Again), Chosen, Review.Stats, Picture, LogX, Map, &Second);
  if (Out.Fitted) return Out;
  return *Second.FirstFit;  // cannot be refitted here after all: the first fit stands
}

}  // namespace quorvel
