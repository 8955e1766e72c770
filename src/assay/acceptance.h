// acceptance: whether a run can be accepted, from its calibration standards and its quality controls, under
// the rules of a bioanalytical guideline (ICH M10's ligand-binding rules by default).
//
// Plain functions of small inputs: the standard levels with their recovery and CV (from CurveStats or
// elsewhere), and the QC wells with their nominal and found concentrations. Nothing here fits or reads a
// file, so the window and the batch tool reach the same verdict from the same numbers.
//
// How boundaries compare, and why:
// - A recovery or a CV is judged as the report prints it, rounded to two decimals: 100 * 2.4 / 3 is
//   79.99999999999999 in binary and is judged as the 80.00 that is printed, so a QC found at exactly 80 %
//   of nominal is within +-20 %, while 79.99 % is not. On the limit counts as within.
// - Shares are exact fractions of whole counts: 4 of 6 QCs is exactly two thirds and passes a 2/3 rule;
//   1 of 2 wells is exactly half and passes a 1/2 rule.
// - A QC's nominal equals the lowest or highest standard dose when they agree to nine significant digits
//   (the same text in the plate file gives the same double; a transform and its inverse may not).
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "assay/stats.h"

namespace quorvel {

// A share of a count, held exactly so that two thirds of six is four, not 66.67 % of it.
struct Share {
  int Num = 0;
  int Den = 1;
  friend bool operator==(const Share&, const Share&) = default;
};

// Accepted of Total reaches S: Accepted * Den >= Num * Total, in integers. Total 0 reaches any share.
bool Reaches(int Accepted, int Total, Share S);

// The share a percentage from the user stands for (0 <= Percent <= 100; false otherwise). Guidelines print two
// thirds as "67 %": a sixth written to a whole percent or to one or two decimals (17, 16.7, 16.67, 33, 33.3,
// 33.33, 67, 66.7, 66.67, 83, 83.3, 83.33) stands for that sixth exactly, so "67" passes 4 of 6. Any other
// percentage is taken to two decimals (75 -> 3/4, 62.5 -> 5/8, 66 -> 33/50).
bool ShareOfPercent(double Percent, Share& S);

// "2/3", "1/2", "3/4" (reduced).
std::string ShareText(Share S);

struct AcceptanceRules {
  // Standards: |recovery - 100| <= recovery limit and CV <= CV limit; Edge for the lowest and highest judged level.
  double StandardRecovery = 20, StandardCv = 20;
  double StandardEdgeRecovery = 25, StandardEdgeCv = 25;
  Share StandardShare{3, 4};  // of the judged levels
  int MinStandardLevels = 6;  // accepted levels at least
  // QCs: |recovery - 100| <= limit; Edge when the nominal is the lowest or highest judged standard dose.
  double QcLimit = 20, QcEdgeLimit = 25;
  Share QcShare{2, 3};       // of all QC wells
  Share QcLevelShare{1, 2};  // of the wells of each nominal level
};

enum class Guideline { LigandBinding, Chromatography };
// ICH M10 ligand binding (the defaults above), or the chromatographic rules: +-15 % (+-20 % at the ends of the
// range) for standards (recovery and CV) and QCs, with the same shares and counts.
AcceptanceRules RulesFor(Guideline G);
// "lba" or "chromatography" (any case); false for anything else.
bool GuidelineByKey(std::string_view Key, Guideline& G);
// The level limits of StatOptions (the recovery table of the statistics section) set to the rules' limits.
void ApplyStandardLimits(const AcceptanceRules& Rules, StatOptions& Options);

// RecoveryWithin, CvWithin and SameDose (stats.h) are the limits' one rule here too.

// The reasons of this module, beside those of StatReason; acceptancetext words them in Chinese.
namespace AcceptReason {
inline constexpr const char* Anchor = StatReason::Anchor;
inline constexpr const char* NoNominal = "nominal not positive";
inline constexpr const char* NoConcentration = "concentration undefined";
// Reasons of a run (RunReason::Key).
inline constexpr const char* NoStandards = "no-standards";
inline constexpr const char* StandardShare = "standards-share";
inline constexpr const char* StandardCount = "standards-count";
inline constexpr const char* LowestLevel = "lowest-level";
inline constexpr const char* HighestLevel = "highest-level";
inline constexpr const char* NoQcs = "no-qcs";
inline constexpr const char* QcShare = "qc-share";
inline constexpr const char* QcLevelShare = "qc-level-share";
inline constexpr const char* FitFailed = "fit-not-converged";  // the curve's fit failed: nothing rests on it
}  // namespace AcceptReason

// Why a run is rejected: a key of AcceptReason with the counts it is about.
struct RunReason {
  std::string Key;
  int Accepted = 0, Total = 0;  // the counts the rule was applied to
  std::string Level;            // qc-level-share: the QC level's label
  double Dose = 0;              // lowest-level / highest-level: the level's dose
  friend bool operator==(const RunReason&, const RunReason&) = default;
};

// --- Standards ---

struct StandardLevel {
  double Dose = 0;  // dose units
  int Wells = 0;
  double Recovery = std::numeric_limits<double>::quiet_NaN();  // percent; NaN when undefined
  double Cv = std::numeric_limits<double>::quiet_NaN();        // percent; NaN for one well
  bool Anchor = false;  // an anchor point: fitted, not judged
  std::string Reason;   // why the recovery is undefined (a StatReason), else empty
};

// The levels of the statistics, those the statistics knew as anchors or whose dose is one of AnchorDoses (dose
// units, SameDose) marked as anchors.
std::vector<StandardLevel> StandardLevelsOf(const CurveStats& Stats, const std::vector<double>& AnchorDoses);

struct JudgedLevel {
  StandardLevel Level;
  bool Judged = false;  // not an anchor, dose neither 0 nor undefined
  bool Edge = false;    // the lowest or the highest judged level
  bool Accepted = false;
  std::string Reason;   // why not judged or not accepted; empty when accepted
};

struct StandardsVerdict {
  std::vector<JudgedLevel> Levels;  // ascending dose, the ones not judged included
  int Judged = 0, Accepted = 0;
  double LowestDose = std::numeric_limits<double>::quiet_NaN();   // of the judged levels
  double HighestDose = std::numeric_limits<double>::quiet_NaN();
  bool Passed = false;
  std::vector<RunReason> Reasons;  // every rule the standards fail
};

StandardsVerdict JudgeStandards(const std::vector<StandardLevel>& Levels, const AcceptanceRules& Rules);

// --- Quality controls ---

struct QcWell {
  std::string Well;
  std::string Sample;  // names the level; a level is the wells of one name and one nominal
  double Nominal = 0;  // dose units
  double Found = std::numeric_limits<double>::quiet_NaN();  // concentration x dilution; NaN when undefined
  std::string Reason;  // why Found is undefined (a StatReason), else empty
};

// The concentration of a QC from its statistics: of several roots the one nearest the nominal; NaN when none.
double FoundConcentration(const UnknownStat& Stat, double Nominal);

struct JudgedQc {
  QcWell Qc;
  double Recovery = std::numeric_limits<double>::quiet_NaN();  // 100 found / nominal
  bool Edge = false;   // the nominal is the lowest or highest judged standard dose
  double Limit = 0;    // the +- limit in percent that applied
  bool Accepted = false;
  std::string Reason;  // empty when accepted
  int Level = -1;      // index into QcVerdict::Levels
};

struct QcLevel {
  std::string Label;  // the sample name, else the nominal in the compact number form; "name (nominal)" when
                      // one name stands on several nominals
  double Nominal = 0; // of its first well
  int Wells = 0, Accepted = 0;
  bool Passed = false;
};

struct QcVerdict {
  std::vector<JudgedQc> Wells;  // in the order given
  std::vector<QcLevel> Levels;  // ascending nominal
  int Total = 0, Accepted = 0;
  bool Passed = false;
  std::vector<RunReason> Reasons;
};

// LowestStandard, HighestStandard: the judged standard range (NaN: no edge limits).
QcVerdict JudgeQcs(const std::vector<QcWell>& Qcs, double LowestStandard, double HighestStandard,
                   const AcceptanceRules& Rules);

// --- The run ---

struct RunVerdict {
  StandardsVerdict Standards;
  QcVerdict Qcs;
  bool Decided = false;   // false: no verdict (no QC wells, standards passed)
  bool Accepted = false;  // when Decided
  // The standards' reasons, then the QCs'; after a failed fit that alone; empty when accepted or undecided.
  std::vector<RunReason> Reasons;
};

// The standards judged, the QCs judged against the judged standard range, the verdict with every reason.
// Accepting a run needs its QCs: without QC wells a run whose standards pass gets no verdict (Decided false,
// neither accepted nor rejected; Qcs.Reasons says AcceptReason::NoQcs), while failing standards reject it on
// their own.
RunVerdict JudgeRun(const std::vector<StandardLevel>& Levels, const std::vector<QcWell>& Qcs,
                    const AcceptanceRules& Rules);
// The verdict of a run whose curve could not be fitted: rejected for that alone, since nothing the rules judge
// rests on a failed fit (the standards' and the QCs' sections stay as judged, the QCs listed).
void RejectForFailedFit(RunVerdict& Verdict);

// Counts in words for files: "7 of 8 levels"; "5 of 6 QCs; low 2/2, mid 1/2, high 2/2".
std::string LevelCountText(const StandardsVerdict& Standards);
std::string QcCountText(const QcVerdict& Qcs);

}  // namespace quorvel
