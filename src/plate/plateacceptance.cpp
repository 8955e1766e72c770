/*
 * Turns plate wells into the inputs of the quality review and reads the setting lines that steer
 * it. PlateQualityInputs sorts a whole plate into standards, QC wells and unknowns, while
 * WindowQualityInputs rebuilds such lists from the sheet, the calculator's entries and the wells
 * kept from the opened file. Both can tell where a standard or unknown came from, through lists
 * that run parallel to the inputs. Settings go one at a time through ApplyQualitySetting into a
 * QualitySettings, which RulesOf lays over a guideline's preset and QualityOptionsOf passes on
 * together with the comparison's models.
 */
#include "plate/plateacceptance.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "assay/numtext.h"
#include "assay/sheet.h"
#include "models/modeltable.h"
#include "models/texts.h"
#include "plate/settings.h"

namespace quorvel {

namespace {

// "20,25" or "20": two numbers 0..100 (one stands for both).
bool PercentPair(std::string_view Text, std::pair<double, double>& Out) {
  // The numbers are gathered in P and copied to Out only once both pass, so a refused value leaves
  // the caller's pair as it was.
  const std::size_t Comma = Text.find(',');
  std::pair<double, double> P;
  if (Comma == std::string_view::npos) {
    if (!ParseNumber(TrimControl(Text), P.first, ".")) return false;
    P.second = P.first;
  } else if (!ParseNumber(TrimControl(Text.substr(0, Comma)), P.first, ".") ||
             !ParseNumber(TrimControl(Text.substr(Comma + 1)), P.second, ".")) {
    return false;
  }
  // NaN fails both comparisons and is therefore refused along with numbers out of range.
  const auto Percent = [](double V) { return V >= 0 && V <= 100; };
  if (!Percent(P.first) || !Percent(P.second)) return false;
  Out = P;
  return true;
}

// The models whose fits the comparison can set side by side: the same responses, a residual sum of squares.
bool Comparable(const ModelEntry& M) {
  return M.Number == LineModel || (IsNonlinearCatalogueModel(M.Number) && M.Degree == 0);
}

// Splits the list at commas and looks up each key in lower case. Models is assigned only at the
// end, which lets ApplyQualitySetting pass its live setting and still leave it unchanged on a
// refusal.
bool ParseCompare(std::string_view Text, std::vector<int>& Models, std::string& Problem) {
  std::vector<int> Out;
  while (true) {
    const std::size_t Comma = Text.find(',');
    const std::string Key = LowerAscii(TrimControl(Text.substr(0, Comma)));
    const ModelEntry* M = ModelByKey(Key);
    if (!M) return Problem = Args(Tr("PlateFile", "unknown model '%1'"), {Key}), false;
    if (!Comparable(*M))
      return Problem = Args(Tr("PlateFile", "model '%1' cannot be compared (line, logistic, 4pl, 5pl, hill, exp)"), {Key}), false;
    // A repeated model is dropped here and not counted below: "4pl,4pl" leaves one model and is
    // refused, "4pl,5pl,4pl" leaves two.
    if (std::find(Out.begin(), Out.end(), M->Number) == Out.end()) Out.push_back(M->Number);
    if (Comma == std::string_view::npos) break;
    Text.remove_prefix(Comma + 1);
  }
  if (Out.size() < 2) return Problem = Tr("PlateFile", "compare needs two models or more, e.g. 4pl,5pl"), false;
  Models = Out;
  return true;
}

// Expects text already trimmed and in lower case. Result keeps its old value when no word matches.
bool ParseYesNo(std::string_view Lower, bool& Result) {
  constexpr std::pair<std::string_view, bool> Words[] = {{"yes", true},  {"true", true},  {"on", true},
                                                         {"1", true},    {"是", true},    {"no", false},
                                                         {"false", false}, {"off", false}, {"0", false},
                                                         {"否", false}};
  for (const auto& [Word, Value] : Words)
    if (Lower == Word) return Result = Value, true;
  return false;
}

std::string WellNameOr(const std::string& Name, const std::string& Otherwise) { return Name.empty() ? Otherwise : Name; }

QualityWell QualityWellOf(const PlateWell& Well, const std::string& Name) {
  QualityWell Q;
  Q.Well = Name;
  Q.Sample = Well.Sample;
  Q.Dose = Well.Dose;
  Q.Response = Well.Response;
  Q.Dilution = Well.Dilution;
  Q.Anchor = Well.Kind == WellKind::Anchor;
  Q.Excluded = Well.Excluded;
  return Q;
}

}  // namespace

// The pointers refer into Source.Wells, so they hold only while Source lives and its well list is
// not changed.
std::vector<const PlateWell*> PlateCurveStandards(const Plate& Source) {
  std::vector<const PlateWell*> Wells;
  for (const PlateWell& Well : Source.Wells)
    if (IsCurveStandard(Well.Kind)) Wells.push_back(&Well);
  return Wells;
}

std::string PlateWellName(const PlateWell& Well) {
  return WellNameOr(Well.Well, Args(Tr("Plate", "第%1行"), {std::to_string(Well.Line)}));
}

QualityInputs PlateQualityInputs(const Plate& Source, double Background, int XTransform, int YTransform,
                                 QualityWellPlaces* Places) {
  QualityInputs In;
  In.Background = Background;
  In.XTransform = XTransform;
  In.YTransform = YTransform;
  QualityWellPlaces Found;
  // Each well goes to at most one list. Only unknowns are filtered by HasResponse; wells of other
  // kinds, and unknowns without a reading, are skipped. The plate index is pushed in the same step
  // as the well, which keeps Found and the inputs parallel: if the plate's wells 0 and 3 are its
  // QC wells, Found.Qcs is {0, 3}.
  for (std::size_t I = 0; I < Source.Wells.size(); ++I) {
    const PlateWell& Well = Source.Wells[I];
    std::vector<QualityWell>* List = IsCurveStandard(Well.Kind)                              ? &In.Standards
                                     : Well.Kind == WellKind::Qc                              ? &In.Qcs
                                     : Well.Kind == WellKind::Unknown && Well.HasResponse ? &In.Unknowns
                                                                                              : nullptr;
    if (List == nullptr) continue;
    List->push_back(QualityWellOf(Well, PlateWellName(Well)));
    (List == &In.Standards ? Found.Standards : List == &In.Qcs ? Found.Qcs : Found.Unknowns).push_back(I);
  }
  if (Places != nullptr) *Places = std::move(Found);
  return In;
}

bool IsQualityKey(std::string_view Key) {
  return std::find(QualityKeys.begin(), QualityKeys.end(), Key) != QualityKeys.end();
}

// Each branch parses into a local, or through a helper that writes only on success, before S is
// touched. A key outside the list falls through to the empty result, so callers that must tell
// unknown keys from applied ones ask IsQualityKey first.
std::string ApplyQualitySetting(QualitySettings& S, std::string_view Key, std::string_view Value) {
  const std::string V(TrimControl(Value));
  const std::string L = LowerAscii(V);
  std::pair<double, double> Pair;
  if (Key == "guideline") {
    Guideline G;
    if (!GuidelineByKey(L, G)) return Args(Tr("PlateFile", "guideline must be lba or chromatography, not '%1'"), {V});
    S.Preset = G;
  } else if (Key == "qc" || Key == "recovery" || Key == "cv") {
    if (!PercentPair(V, Pair))
      return Args(Tr("PlateFile", "%1 must be one or two percentages 0..100, e.g. 20,25, not '%2'"), {std::string(Key), V});
    (Key == "qc" ? S.QcLimits : Key == "recovery" ? S.Recovery : S.Cv) = Pair;
  } else if (Key == "qc-fraction") {
    // Both percentages must convert to a Share before either is stored; otherwise a failure on the
    // second would leave half a setting.
    std::pair<Share, Share> Shares;
    if (!PercentPair(V, Pair) || !ShareOfPercent(Pair.first, Shares.first) || !ShareOfPercent(Pair.second, Shares.second))
      return Args(Tr("PlateFile", "qc-fraction must be one or two percentages 0..100, e.g. 67,50, not '%1'"), {V});
    S.QcShares = Shares;
  } else if (Key == "compare") {
    std::string Problem;
    if (!ParseCompare(V, S.Compare, Problem)) return Problem;
  } else if (Key == "exclude-outliers") {
    if (!ParseYesNo(L, S.ExcludeOutliers)) return Args(Tr("PlateFile", "exclude-outliers must be yes or no, not '%1'"), {V});
  }
  return {};
}

// The preset has to be loaded first, because the explicit limits overwrite its fields. In each
// pair the first number goes to the general limit and the second to the edge or per-level one:
// "qc: 20,25" sets QcLimit to 20 and QcEdgeLimit to 25.
AcceptanceRules RulesOf(const QualitySettings& S) {
  AcceptanceRules Rules = RulesFor(S.Preset.value_or(Guideline::LigandBinding));
  if (S.Recovery) std::tie(Rules.StandardRecovery, Rules.StandardEdgeRecovery) = *S.Recovery;
  if (S.Cv) std::tie(Rules.StandardCv, Rules.StandardEdgeCv) = *S.Cv;
  if (S.QcLimits) std::tie(Rules.QcLimit, Rules.QcEdgeLimit) = *S.QcLimits;
  if (S.QcShares) std::tie(Rules.QcShare, Rules.QcLevelShare) = *S.QcShares;
  return Rules;
}

QualityOptions QualityOptionsOf(const QualitySettings& S) {
  QualityOptions O;
  O.Rules = RulesOf(S);
  O.Compare = S.Compare;
  O.ExcludeOutliers = S.ExcludeOutliers;
  return O;
}

// Lines are applied in their kept order, so a later line of the same key wins. A refused line
// changes nothing, and an earlier valid value of its key stays in force.
QualitySettings KeptQualitySettings(const PlateKeep& Keep, std::string& Problem) {
  QualitySettings S;
  Problem.clear();
  for (const auto& [Key, Value] : Keep.OtherSettings) {
    if (!IsQualityKey(Key)) continue;
    const std::string Why = ApplyQualitySetting(S, Key, Value);
    if (!Why.empty() && Problem.empty()) Problem = "# " + Key + ": " + Why;
  }
  return S;
}

// Out.Problem holds a single message, and a background that is no number takes precedence over a
// refused setting line. The lists are still filled when there is a problem.
WindowQuality WindowQualityInputs(const Workspace& W, const PanelInputs& Panel, const PlateKeep& Keep) {
  WindowQuality Out;
  QualityInputs& In = Out.Inputs;
  In.XTransform = Panel.XTransform;
  In.YTransform = Panel.YTransform;
  if (!BackgroundValue(Panel, In.Background)) Out.Problem = Tr("Sheet", BackgroundNotANumber);
  std::string Refused;
  Out.Settings = KeptQualitySettings(Keep, Refused);
  if (Out.Problem.empty()) Out.Problem = Refused;

  // Rows is indexed by sheet row and the loop starts at 1, leaving row 0 out. An entry may be
  // null, for a row without a kept well.
  const std::vector<const PlateWell*> Rows = KeptStandardsOfRows(W.Grid, Keep);
  for (int Row = 1; Row < static_cast<int>(Rows.size()); ++Row) {
    QualityWell S;
    // Both cells must parse before anything is stored. Skipped rows make input positions differ
    // from sheet rows, which is why StandardRows is needed: with row 2 unreadable, rows 1 and 3
    // become inputs 0 and 1.
    if (!ParseNumber(TrimControl(W.Grid.Cell(1, Row)), S.Dose) || !ParseNumber(TrimControl(W.Grid.Cell(2, Row)), S.Response))
      continue;
    const PlateWell* Kept = Rows[static_cast<std::size_t>(Row)];
    S.Well = WellNameOr(Kept ? Kept->Well : "", Args(Tr("Plate", "第%1行"), {std::to_string(Row)}));
    S.Anchor = Kept && Kept->Kind == WellKind::Anchor;
    // The exclusion mark is read from the sheet and not from the kept well, so the sheet's current
    // state decides.
    S.Excluded = IsExcluded(W.Grid, Row);
    In.Standards.push_back(S);
    Out.StandardRows.push_back(Row);
  }
  for (const PlateWell& Well : Keep.Hidden)
    if (Well.Kind == WellKind::Qc) In.Qcs.push_back(QualityWellOf(Well, PlateWellName(Well)));
  // Entries is read with the same index as XFromYEntries. UnknownEntries records that index,
  // counted from 0, because entries that are not numbers are passed over.
  const std::vector<const PlateWell*> Entries = KeptUnknownsOfEntries(W.XFromYEntries, Keep);
  for (std::size_t I = 0; I < W.XFromYEntries.size(); ++I) {
    QualityWell U;
    if (!ParseNumber(TrimControl(W.XFromYEntries[I]), U.Response)) continue;
    if (const PlateWell* Kept = Entries[I]) {
      U.Well = Kept->Well;
      U.Sample = Kept->Sample;
      U.Dilution = Kept->Dilution;
    }
    In.Unknowns.push_back(U);
    Out.UnknownEntries.push_back(static_cast<int>(I));
  }
  return Out;
}

}  // namespace quorvel
