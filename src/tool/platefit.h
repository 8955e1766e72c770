// platefit: one plate through the window's fit and the statistics, with everything the outputs write.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "assay/engine.h"
#include "assay/stats.h"
#include "assay/statstext.h"
#include "assay/workspace.h"
#include "plate/grid.h"
#include "plate/plate.h"
#include "plate/settings.h"

namespace quorvel {

inline constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// The quality review of a plate and what it is asked to do (tool/review.h).
struct PlateQuality;
struct PlateReviewRequest;

// What the fit says about one well (NaN where it says nothing).
struct WellOutcome {
  double Fitted = NotANumber;          // standards and predictions: the curve's response at the well's dose
  double BackCalculated = NotANumber;  // standards: the dose of the well's own response
  double Recovery = NotANumber;        // standards: 100 b / d
  int Sample = -1;                     // unknowns: index into PlateOutcome::Samples
  // Why a value the well's kind has is undefined (a StatReason), else null. A plate that could not be fitted
  // gives its own reason instead.
  const char* Reason = nullptr;
};


// An unknown sample: its wells (same sample name and dilution) and their concentration.
struct SampleOutcome {
  std::string Name;
  double Dilution = 1;
  std::vector<int> WellIndices;  // into the plate's wells
  UnknownRow Row;                // wells' names and the statistics
};

struct PlateOutcome {
  std::string File;
  Plate Source;  // the plate as read
  PlateSettings Settings;
  double Background = 0;  // subtracted from every response

  bool Fitted = false;
  std::vector<std::string> Messages;  // the window's messages, in order
  // Why the plate failed, in words (the window's messages); empty when fitted. A fit that failed on fewer
  // standards than parameters: "3 standards for 4 parameters".
  std::string Reason;
  int Standards = 0;    // standards in the fit (not excluded)
  // A plate that failed: its model's parameters; -1 when the model has no fixed number (spline, logit-log).
  int Parameters = -1;
  bool TooFewStandards = false;  // failed with fewer standards than parameters (Reason says so)
  FitPath Path;

  int ModelNumber = 0;
  TVector Params;  // ModelParamLow..ModelParamHigh of the fitted model (or its line coefficients)
  int ParamLow = 0, ParamHigh = -1;
  double ZeroDoseMean = 0;
  std::string Report;  // the window's report, byte for byte
  CurveStats Stats;                 // of the fit; default (empty) for a plate that failed
  StatOptions Options;              // what the statistics were computed with (the level, the levels' limits)
  // The quality review (the run's verdict, the model comparison, the outliers), when it was asked for or the
  // plate holds QC or anchor wells; null otherwise.
  std::shared_ptr<const PlateQuality> Quality;
  std::vector<WellOutcome> Wells;   // one per plate well
  std::vector<SampleOutcome> Samples;  // also for a plate that failed, then without results
  std::string Png;             // the picture, when asked for
  std::string MapPng;          // the picture of the plate (its wells, kinds and flags), when asked for
  std::string PictureProblem;  // why a picture asked for is missing
};

// The window's picture of a fitted workspace as PNG bytes (the tool draws with Qt; the core knows no Qt).
using PictureMaker = std::function<std::string(const Workspace& W, const PanelInputs& Inputs, bool LogX)>;
// The picture of a plate as PNG bytes: its wells on a plate of Shape, Flagged one entry per well (the fit's
// flags).
using PlateMapMaker =
    std::function<std::string(const Plate& P, const PlateShape& Shape, const std::vector<bool>& Flagged)>;

// The plate a file's wells are drawn on: the smallest of 96, 384 and 1536 wells that holds every well named
// (laboratory plates; a file names only the wells it uses); names that are no well's are left to the picture
// to note. {0, 0} when no well is on such a plate (a file without well names, or a larger plate): no picture.
PlateShape PictureShape(const Plate& P);

// Fits one plate as the window would fit the same standards (its std and anchor wells) with the same
// settings, then computes the statistics, the report and (with a picture maker) the window's picture. Never
// throws for a plate that cannot be fitted: the outcome says why, and still lists its unknowns. Each call
// starts from clean arithmetic flags and leaves none raised.
// With Review, the fit is reviewed (tool/review.h): the statistics are the review's (anchors fitted, not
// judged; the levels' limits of its rules), the unknowns carry its flags and the plate's picture marks them.
PlateOutcome FitPlate(const std::string& File, Plate Source, const PlateSettings& Settings, const StatOptions& Stats,
                      const PictureMaker* Picture = nullptr, bool LogX = false, const PlateMapMaker* Map = nullptr,
                      const PlateReviewRequest* Review = nullptr);

}  // namespace quorvel
