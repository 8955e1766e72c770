// review: the quality review of the tool's plates, on the core's review (assay/quality.h) of the plate's
// wells as it takes them (plate/plateacceptance.h): each QC judged and the run's verdict, the model
// comparison, the outlier tests; --model auto (the 4PL or the 5PL, as the F test says) and --exclude-outliers
// (the refit once without the flagged standards, the first fit kept).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assay/quality.h"
#include "plate/plateacceptance.h"
#include "tool/options.h"
#include "tool/platefit.h"

namespace quorvel {

// What the review of one input's plates is asked to do.
struct ReviewSettings {
  // Every plate reviewed: a quality option on the command line, or a quality setting line in the file. Without
  // it a plate is reviewed only when it holds QC or anchor wells.
  bool Asked = false;
  bool AutoModel = false;  // --model auto
  QualityOptions Quality;  // the rules, the models to compare, the refit (Level: the statistics')
  StatOptions Stats;       // the statistics' options: the level, and the levels' limits of the rules
};

// The file's quality setting lines, then the command line's quality options, then --recovery and --cv when
// given (the command line wins, key by key, as for the other settings). The values were checked before.
ReviewSettings ResolveReview(const SettingLines& FileLines, const ToolOptions& Options);

// The plate holds QC or anchor wells: it is reviewed whether asked or not.
bool HoldsQcsOrAnchors(const Plate& P);

// What FitPlate's review is asked to do.
struct PlateReviewRequest {
  QualityOptions Options;  // Weights: the plate's
  // The refit without the flagged standards: the first fit, and per plate well the index of the first fit's
  // exclusion (Review.Refit.Exclusions) that left it out, else -1.
  std::shared_ptr<const PlateOutcome> FirstFit;
  std::vector<int> ExcludedBy;
};

// The review of one plate's fit, and where each well of the plate stands in it.
struct PlateQuality {
  QualityOptions Options;
  QualityInputs Inputs;
  QualityWellPlaces Places;
  QualityReview Review;
  bool Fitted = false;  // false: the plate's fit failed; Review holds its verdict (rejected) and its QCs only
  // Per plate well: the review's flags (FlagOutlier, FlagReplicateOutlier; FlagHook on every well of the plate),
  // its QC's index among the inputs (Review.QcStats) and among the verdict's wells, its first outlier flag
  // (Review.Outliers.Flags); -1 where there is none.
  std::vector<unsigned> WellFlags;
  std::vector<int> QcInput, QcVerdict, OutlierFlag;
  // The refit: the first fit (with its review and its exclusions) and, per plate well, the exclusion that left
  // it out of this fit; null and empty for a plate's first (or only) fit.
  std::shared_ptr<const PlateOutcome> FirstFit;
  std::vector<int> ExcludedBy;

  // How --model auto chose the plate's model: this fit's, or the first fit's for the refit.
  const AutoChoice* Auto() const;
  // The first fit's exclusion that left well I out of this one, or null.
  const Exclusion* ExclusionOf(std::size_t I) const;
};

// The review of W's fit of Out's plate (Panel: the fit's panel); FitPlate calls it after a fit that succeeded.
std::shared_ptr<PlateQuality> ReviewFittedPlate(const Workspace& W, const PanelInputs& Panel, const PlateOutcome& Out,
                                                const PlateReviewRequest& Request);
// The review of a plate whose fit failed: the run rejected for it, its QC wells without concentrations.
std::shared_ptr<PlateQuality> ReviewUnfittedPlate(const PlateOutcome& Out, const PlateReviewRequest& Request);
// The review's flags on the unknowns' samples: a replicate outlier among a sample's wells, the plate's hook.
void FlagReviewedSamples(const PlateQuality& Q, PlateOutcome& Out);
// The wells the plate's picture marks (one entry per well of Out's plate): the review's (ReviewedWellFlags of
// W's fit with the panel Inputs), and the wells the refit left out.
std::vector<bool> ReviewedWellMarks(const Workspace& W, const PanelInputs& Inputs, const PlateQuality& Q,
                                    const PlateOutcome& Out);

// One plate of the run: FitPlate alone when the plate is not reviewed. Reviewed: with --model auto the 4PL and
// the 5PL fitted and the kept one fitted again with the review; with the refit asked for and made, the plate
// fitted once more without the flagged standards, that fit the outcome and the first one kept in it.
PlateOutcome FitAndReviewPlate(const std::string& File, Plate Source, const PlateSettings& Settings,
                               const ReviewSettings& Review, const PictureMaker* Picture = nullptr, bool LogX = false,
                               const PlateMapMaker* Map = nullptr);

}  // namespace quorvel
