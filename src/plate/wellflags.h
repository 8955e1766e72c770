// wellflags: which wells the picture of a plate marks, and why, for the window's plate view and the batch
// tool's plate picture alike: from the fit alone (the statistics' levels and the samples' concentrations), or
// from the run's quality review of that fit (its levels, outliers, QCs and hook besides).
#pragma once

#include <string>
#include <vector>

#include "assay/quality.h"
#include "assay/workspace.h"
#include "plate/plate.h"
#include "plate/plateacceptance.h"

namespace quorvel {

// What the fit or its review says about one well of a plate.
struct WellFlag {
  bool Flagged = false;
  std::string Reason;  // why, in Chinese ("; " between several); "" when not flagged
};

// The flags of P's wells from the fit W holds, read with the panel's background and transforms as the
// calculator reads responses: a standard whose level the statistics do not accept (recovery or CV outside the
// level's limits, no back-calculated dose); an unknown whose sample (its wells of one name and dilution, as the
// batch tool groups them) is below or above the quantification range, has no result or a CV above the limit.
// Excluded wells are not judged. One entry per well; call only while W holds a fit (a view state other than
// the sheet's).
std::vector<WellFlag> FittedWellFlags(const Workspace& W, const PanelInputs& Inputs, const Plate& P);

// The flags of P's wells from the review R of W's fit (Places: where R's inputs stand on P; Inputs: the panel
// of the fit), by the review's statistics and rules rather than the fit's defaults: the standards of a level
// the rules do not accept (anchors are not judged) and, under a hook, those of the highest level; the wells
// the outlier tests flag; the QCs not accepted; the unknowns whose sample the review's statistics put out of
// range, without result or above the CV limit. One entry per well; R without a problem.
std::vector<WellFlag> ReviewedWellFlags(const Workspace& W, const PanelInputs& Inputs, const Plate& P,
                                        const QualityWellPlaces& Places, const QualityReview& R);

// The review of W's fit on the window's plate (P, as WindowToPlate makes it), as the batch tool reviews a plate
// read from a file: P's wells with the panel's background and transforms, the options of the file's quality
// setting lines the window keeps, nothing fitted again; W's fit succeeded.
struct PlateReview {
  QualityWellPlaces Places;
  QualityReview Review;
  std::string Problem;  // a kept setting line refused or a background that is no number: no review
  bool Usable() const { return Problem.empty() && Review.Problem.empty(); }
};
PlateReview ReviewWindowPlate(const Workspace& W, const PanelInputs& Panel, const PlateKeep& Keep, const Plate& P);

}  // namespace quorvel
