/*
 * Writes one plate's finished review as report text, JSON, cells for the well table and rows for
 * the acceptance sheet; the statistics are taken from the review as they are. The public functions
 * read P.Quality, and all but JsonQuality accept a plate without one. Two states decide what is
 * written: a Problem means there is no verdict to show, and a failed fit has a verdict but no
 * comparison or outlier tests. NotANumber marks a number that does not exist, often with a reason
 * beside it. For a refit, the exclusions and the automatic choice are looked up in the first fit's
 * review.
 */
#include "tool/reviewoutputs.h"

#include <cmath>
#include <string_view>

#include "assay/acceptancetext.h"
#include "assay/numtext.h"
#include "models/modeltable.h"
#include "models/texts.h"
#include "tool/review.h"

namespace quorvel {

namespace {

constexpr const char* LineBreak = "\r\n";

// A number N that the model table lacks gives "#N", so an output still names the model.
std::string ModelKeyOf(int Model) {
  const ModelEntry* Entry = ModelByNumber(Model);
  return Entry ? std::string(Entry->Key) : std::string("#").append(std::to_string(Model));
}

// Decided is tested first: Accepted means nothing for a run that was not decided.
const char* VerdictKey(const RunVerdict& V) { return !V.Decided ? "undecided" : V.Accepted ? "accepted" : "rejected"; }
const char* Passed(bool P) { return P ? "passed" : "failed"; }

// A reason of the run in words for files: its key with the counts it is about.
std::string RunReasonText(const RunReason& R) {
  // With key K, level "Low", 1 accepted and a total of 3 the text is "K Low (1 of 3)". A total of
  // 0 drops the bracket, and the dose is added only for the two reasons that are about an end
  // level.
  std::string Text = R.Key;
  if (!R.Level.empty()) Text.append(" ").append(R.Level);
  if (R.Key == AcceptReason::LowestLevel || R.Key == AcceptReason::HighestLevel)
    Text.append(" ").append(FormatCompact(R.Dose));
  if (R.Total > 0) Text.append(" (").append(std::to_string(R.Accepted)).append(" of ").append(std::to_string(R.Total)).append(")");
  return Text;
}
// Joined by "; ", and empty when there are no reasons.
std::string ReasonsText(const std::vector<RunReason>& Reasons) {
  std::string Text;
  for (const RunReason& R : Reasons) Text.append(Text.empty() ? "" : "; ").append(RunReasonText(R));
  return Text;
}

// The root of a QC's statistics that is its found concentration (the one nearest the nominal), or null.
const RootStat* FoundRoot(const UnknownStat& Stat, double Found) {
  // The exact comparison is enough because Found is one of these roots, not a value worked out
  // again. A Found that is not a number equals nothing and so gives null.
  for (const RootStat& Root : Stat.Roots)
    if (Root.Concentration == Found) return &Root;
  return nullptr;
}

// The names of the curve test's points: the fitted standards in order, when there are as many as points.
std::vector<std::string> CurvePointWells(const PlateQuality& Q) {
  std::vector<std::string> Names;
  for (const QualityWell& S : Q.Inputs.Standards)
    if (!S.Excluded) Names.push_back(S.Well);
  // The points carry no names and are matched to the standards by position alone. When the counts
  // differ, the positions can't be relied on, so all names are blanked rather than put on wrong
  // wells. Either way the result has one entry per point, which lets JsonOutliers index it without
  // a check.
  if (Names.size() != Q.Review.Outliers.Curve.Points.size()) Names.assign(Q.Review.Outliers.Curve.Points.size(), "");
  return Names;
}

// --- JSON pieces ---

void JsonRules(JsonWriter& J, const AcceptanceRules& R) {
  J.BeginObject();
  J.Key("standard_recovery").Number(R.StandardRecovery);
  J.Key("standard_cv").Number(R.StandardCv);
  J.Key("standard_edge_recovery").Number(R.StandardEdgeRecovery);
  J.Key("standard_edge_cv").Number(R.StandardEdgeCv);
  // The shares are written as ShareText's text, while the limits around them are plain numbers.
  J.Key("standard_share").String(ShareText(R.StandardShare));
  J.Key("standard_levels").Int(R.MinStandardLevels);
  J.Key("qc_limit").Number(R.QcLimit);
  J.Key("qc_edge_limit").Number(R.QcEdgeLimit);
  J.Key("qc_share").String(ShareText(R.QcShare));
  J.Key("qc_level_share").String(ShareText(R.QcLevelShare));
  J.EndObject();
}

void JsonReasons(JsonWriter& J, const std::vector<RunReason>& Reasons) {
  J.BeginArray();
  for (const RunReason& R : Reasons) {
    J.BeginObject();
    J.Key("key").String(R.Key);
    J.Key("accepted").Int(R.Accepted);
    J.Key("total").Int(R.Total);
    J.Key("level").TextOrNull(R.Level);
    J.Key("dose");
    // The dose belongs to the lowest-level and highest-level reasons only. The key is written for
    // the others too, as null, so every reason object has the same members.
    if (R.Key == AcceptReason::LowestLevel || R.Key == AcceptReason::HighestLevel) J.Number(R.Dose);
    else J.Null();
    J.EndObject();
  }
  J.EndArray();
}

void JsonStandards(JsonWriter& J, const StandardsVerdict& S) {
  J.BeginObject();
  J.Key("judged").Int(S.Judged);
  J.Key("accepted").Int(S.Accepted);
  J.Key("passed").Bool(S.Passed);
  J.Key("count").String(LevelCountText(S));
  J.Key("lowest").Number(S.LowestDose);
  J.Key("highest").Number(S.HighestDose);
  J.Key("reasons");
  JsonReasons(J, S.Reasons);
  J.Key("levels").BeginArray();
  for (const JudgedLevel& L : S.Levels) {
    J.BeginObject();
    J.Key("dose").Number(L.Level.Dose);
    J.Key("wells").Int(L.Level.Wells);
    J.Key("recovery").Number(L.Level.Recovery);
    J.Key("cv").Number(L.Level.Cv);
    J.Key("anchor").Bool(L.Level.Anchor);
    // Read this before "accepted": the acceptance sheet, too, shows a level that was not judged as
    // such, whatever its accepted value.
    J.Key("judged").Bool(L.Judged);
    J.Key("edge").Bool(L.Edge);
    J.Key("accepted").Bool(L.Accepted);
    J.Key("reason").TextOrNull(L.Reason);
    J.EndObject();
  }
  J.EndArray();
  J.EndObject();
}

// Combines two lists in different order: the verdict's wells and the QC inputs with their
// statistics.
void JsonQcs(JsonWriter& J, const PlateQuality& Q) {
  const QcVerdict& V = Q.Review.Verdict.Qcs;
  J.BeginObject();
  J.Key("total").Int(V.Total);
  J.Key("accepted").Int(V.Accepted);
  J.Key("passed").Bool(V.Passed);
  J.Key("count").String(QcCountText(V));
  J.Key("reasons");
  JsonReasons(J, V.Reasons);
  J.Key("levels").BeginArray();
  for (const QcLevel& L : V.Levels) {
    J.BeginObject();
    J.Key("label").String(L.Label);
    J.Key("nominal").Number(L.Nominal);
    J.Key("wells").Int(L.Wells);
    J.Key("accepted").Int(L.Accepted);
    J.Key("passed").Bool(L.Passed);
    J.EndObject();
  }
  J.EndArray();
  J.Key("wells").BeginArray();
  for (std::size_t K = 0; K < V.Wells.size(); ++K) {
    const JudgedQc& W = V.Wells[K];
    // K counts the verdict's wells, while QcStats and Inputs.Qcs are in input order. If the
    // verdict's first well is input 1, QcOfVerdict[0] is 1, and indexing them with K would give
    // another well's dilution and intervals. The at() calls throw if the lists don't fit together.
    const std::size_t Input = static_cast<std::size_t>(Q.Review.QcOfVerdict.at(K));
    const UnknownStat& Stat = Q.Review.QcStats.at(Input);
    const RootStat* Root = FoundRoot(Stat, W.Qc.Found);
    J.BeginObject();
    J.Key("well").String(W.Qc.Well);
    J.Key("sample").String(W.Qc.Sample);
    J.Key("nominal").Number(W.Qc.Nominal);
    J.Key("dilution").Number(Q.Inputs.Qcs.at(Input).Dilution);
    J.Key("mean_response").Number(Stat.MeanResponse);
    J.Key("found").Number(W.Qc.Found);
    // Without a matching root both ends of both intervals are not a number, and "ci_reason" falls
    // back to the QC's own reason.
    J.Key("ci").BeginArray().Number(Root ? Root->CiLo : NotANumber).Number(Root ? Root->CiHi : NotANumber).EndArray();
    J.Key("pi").BeginArray().Number(Root ? Root->PiLo : NotANumber).Number(Root ? Root->PiHi : NotANumber).EndArray();
    J.Key("ci_reason").TextOrNull(Root ? std::string_view(Root->Reason) : std::string_view(W.Qc.Reason));
    J.Key("recovery").Number(W.Recovery);
    J.Key("edge").Bool(W.Edge);
    J.Key("limit").Number(W.Limit);
    J.Key("accepted").Bool(W.Accepted);
    J.Key("reason").TextOrNull(W.Reason);
    J.EndObject();
  }
  J.EndArray();
  J.EndObject();
}

// Shared by the model comparison and the automatic choice, so both F tests have the same members.
void JsonFTest(JsonWriter& J, const FTest& T) {
  J.BeginObject();
  J.Key("f").Number(T.F);
  J.Key("p").Number(T.P);
  J.Key("nu1").Int(T.Nu1);
  J.Key("nu2").Int(T.Nu2);
  J.Key("reason").TextOrNull(T.Reason);
  J.EndObject();
}

void JsonComparison(JsonWriter& J, const ModelComparison& C) {
  J.BeginObject();
  J.Key("fits").BeginArray();
  for (std::size_t K = 0; K < C.Fits.size(); ++K) {
    const FitSummary& F = C.Fits[K];
    // Information and Lack may be shorter than Fits. A default entry then stands in, so every fit
    // is written with the full set of members.
    const InformationCriterion I = K < C.Information.size() ? C.Information[K] : InformationCriterion{};
    const LackOfFit L = K < C.Lack.size() ? C.Lack[K] : LackOfFit{};
    J.BeginObject();
    J.Key("model").String(ModelKeyOf(F.Model));
    J.Key("converged").Bool(F.Converged);
    J.Key("n").Int(F.N);
    J.Key("p").Int(F.P);
    // A fit that did not converge has a residual sum that can't be compared with the others, so it
    // is withheld.
    J.Key("rss").Number(F.Converged ? F.Rss : NotANumber);
    J.Key("aicc").Number(I.Aicc);
    J.Key("delta_aicc").Number(I.Delta);
    J.Key("weight").Number(I.Weight);
    J.Key("reason").TextOrNull(I.Reason);
    J.Key("lack_of_fit").BeginObject();
    J.Key("levels").Int(L.Levels);
    J.Key("pure_error").Number(L.PureError);
    J.Key("nu_pure").Int(L.NuPure);
    J.Key("lack_ss").Number(L.LackSs);
    J.Key("nu_lack").Int(L.NuLack);
    J.Key("f").Number(L.F);
    J.Key("p").Number(L.P);
    J.Key("reason").TextOrNull(L.Reason);
    J.EndObject();
    J.EndObject();
  }
  J.EndArray();
  J.Key("f_test");
  // Without a nested pair among the fits there is no F test, and the key holds null.
  if (C.HasNested) JsonFTest(J, C.Nested);
  else J.Null();
  J.EndObject();
}

void JsonAuto(JsonWriter& J, const AutoChoice& A) {
  J.BeginObject();
  J.Key("model");
  // Model 0 means that no model was chosen; the reason and the F test are still written.
  if (A.Model != 0) J.String(ModelKeyOf(A.Model));
  else J.Null();
  J.Key("reason").String(A.Reason);
  J.Key("alpha").Number(A.Alpha);
  J.Key("f_test");
  JsonFTest(J, A.Test);
  J.EndObject();
}

// A flag's test, flag, value and critical value, as members of the object being written.
void JsonFlagMembers(JsonWriter& J, const OutlierFlag& F) {
  J.Key("test").String(F.Test);
  J.Key("flag").String(F.Flag);
  J.Key("value").Number(F.Value);
  J.Key("critical").Number(F.Critical);
}

void JsonOutliers(JsonWriter& J, const PlateQuality& Q) {
  const OutlierReport& O = Q.Review.Outliers;
  J.BeginObject();
  J.Key("curve").BeginObject();
  J.Key("n").Int(O.Curve.N);
  J.Key("p").Int(O.Curve.P);
  J.Key("nu").Int(O.Curve.Nu);
  J.Key("s").Number(O.Curve.S);
  J.Key("alpha").Number(O.Curve.Alpha);
  J.Key("critical").Number(O.Curve.Critical);
  J.Key("reason").TextOrNull(O.Curve.Reason);
  J.Key("points").BeginArray();
  // One name per curve point, blank where the points could not be matched to standards.
  const std::vector<std::string> Wells = CurvePointWells(Q);
  for (std::size_t K = 0; K < O.Curve.Points.size(); ++K) {
    const StudentizedResidual& P = O.Curve.Points[K];
    J.BeginObject();
    J.Key("well").TextOrNull(Wells[K]);
    J.Key("value").Number(P.Value);
    J.Key("leverage").Number(P.Leverage);
    J.Key("flagged").Bool(P.Flagged);
    J.Key("reason").TextOrNull(P.Reason);
    J.EndObject();
  }
  J.EndArray();
  J.EndObject();
  J.Key("replicates").BeginArray();
  for (const GrubbsTest& G : O.Replicates) {
    J.BeginObject();
    J.Key("group").String(G.Group);
    J.Key("wells").Int(G.M);
    J.Key("mean").Number(G.Mean);
    J.Key("sd").Number(G.Sd);
    J.Key("g").Number(G.G);
    J.Key("critical").Number(G.Critical);
    J.Key("flagged").Bool(G.Flagged);
    J.Key("reason").TextOrNull(G.Reason);
    J.EndObject();
  }
  J.EndArray();
  J.Key("hook").BeginObject();
  J.Key("flagged").Bool(O.Hook.Flagged);
  J.Key("highest_mean").Number(O.Hook.HighestMean);
  J.Key("next_mean").Number(O.Hook.NextMean);
  J.Key("pooled_sd").Number(O.Hook.PooledSd);
  J.Key("drop").Number(O.Hook.Drop);
  J.Key("threshold").Number(O.Hook.Threshold);
  J.Key("reason").TextOrNull(O.Hook.Reason);
  J.EndObject();
  // Every flag is listed here, also a second one on the same well, whereas the well table shows a
  // single flag per well.
  J.Key("flags").BeginArray();
  for (const OutlierFlag& F : O.Flags) {
    J.BeginObject();
    J.Key("well").String(F.Well);
    J.Key("group").TextOrNull(F.Group);
    JsonFlagMembers(J, F);
    J.EndObject();
  }
  J.EndArray();
  J.EndObject();
}

void JsonRefit(JsonWriter& J, const OutlierRefit& R) {
  J.BeginObject();
  J.Key("refitted").Bool(R.Refitted);
  J.Key("reason").TextOrNull(R.Reason);
  J.Key("exclusions").BeginArray();
  // The exclusions can be listed with "refitted" false: the wells were picked, but the refit was
  // not made, and "reason" says why.
  for (const Exclusion& E : R.Exclusions) {
    J.BeginObject();
    J.Key("well").String(E.Standard.Well);
    J.Key("x").Number(E.Standard.X);
    J.Key("y").Number(E.Standard.Y);
    JsonFlagMembers(J, E.Why);
    J.EndObject();
  }
  J.EndArray();
  J.EndObject();
}

// --- Sheet rows ---

class RowMaker {
 public:
  // Keeps references only, so the outcome and the row list must outlive the maker.
  RowMaker(const PlateOutcome& P, std::vector<std::vector<SheetCell>>& Rows) : P(P), Rows(Rows) {}
  // A row of Section: the named columns given, the others empty.
  struct Row {
    // Every field starts empty or not a number, so a caller sets just the columns its section has.
    std::string Name, Well;
    double Nominal = NotANumber, Found = NotANumber, Recovery = NotANumber, Cv = NotANumber, Limit = NotANumber;
    std::string Verdict;
    double Rss = NotANumber, Aicc = NotANumber, Delta = NotANumber, Weight = NotANumber;
    double Statistic = NotANumber, Critical = NotANumber, P = NotANumber;
    std::string Reason;
  };
  void Add(const char* Section, const Row& R) {
    // The order of the cells is the order of AcceptanceColumns: six texts, five numbers, the
    // verdict, seven numbers and the reason make its 20 columns. A column added or moved there
    // must be changed here too, or the values end up under wrong headings.
    std::vector<SheetCell> Cells;
    const auto Text = [&](std::string T) { Cells.push_back({false, NotANumber, std::move(T)}); };
    const auto Number = [&](double V) { Cells.push_back({true, V, {}}); };
    Text(P.File);
    Text(P.Source.Name);
    // Fit is the same for all wells of a plate, so well 0 will do, even on a plate without wells.
    Text(QualityCellsOf(P, 0).Fit);
    Text(Section);
    Text(R.Name);
    Text(R.Well);
    for (double V : {R.Nominal, R.Found, R.Recovery, R.Cv, R.Limit}) Number(V);
    Text(R.Verdict);
    for (double V : {R.Rss, R.Aicc, R.Delta, R.Weight, R.Statistic, R.Critical, R.P}) Number(V);
    Text(R.Reason);
    Rows.push_back(std::move(Cells));
  }

 private:
  const PlateOutcome& P;
  std::vector<std::vector<SheetCell>>& Rows;
};

}  // namespace

// --- Text ---

std::string QualityText(const PlateOutcome& P) {
  if (!P.Quality) return {};
  const PlateQuality& Q = *P.Quality;
  if (!Q.Fitted) {
    // A failed fit has no comparison or outlier sections, so only the acceptance section is built,
    // and the automatic choice is added here as a line of its own.
    std::string Text = BuildAcceptanceSection(Q.Review.Verdict, Q.Options.Rules);
    if (const AutoChoice* Auto = Q.Auto()) Text += Tr("Acceptance", "自动选择: ") + AutoReasonChinese(*Auto) + LineBreak;
    return Text;
  }
  return BuildQualitySections(Q.Review, Q.Options);
}

std::string RefitHeading(const PlateOutcome& P) {
  // Empty for a first fit, so a caller can put the heading before any plate's text.
  if (!P.Quality || !P.Quality->FirstFit) return {};
  std::string Wells;
  // Goes through the plate's wells, so the names come in plate order and not in the order of the
  // exclusions; two of them read "A1, B1".
  for (std::size_t I = 0; I < P.Source.Wells.size(); ++I)
    if (const Exclusion* E = P.Quality->ExclusionOf(I)) Wells += (Wells.empty() ? "" : ", ") + E->Standard.Well;
  const std::string Rule = std::string(66, '=') + LineBreak;
  return Rule + Args(Tr("Tool", "剔除离群值后重新拟合 (排除 %1); 以下为重新拟合的结果"), {Wells}) + LineBreak + Rule + LineBreak;
}

// --- JSON ---

void JsonQuality(JsonWriter& J, const PlateOutcome& P) {
  // The caller must have checked that the plate was reviewed; Quality is used here without a test.
  const PlateQuality& Q = *P.Quality;
  const QualityReview& R = Q.Review;
  // The comparison and the outlier tests need a curve as well as a review without a problem; the
  // verdict, the standards and the QCs need only the latter.
  const bool Whole = Q.Fitted && R.Problem.empty();
  J.BeginObject();
  J.Key("fit").String(Q.FirstFit ? "refit" : "first");
  J.Key("problem").TextOrNull(R.Problem);
  J.Key("rules");
  JsonRules(J, Q.Options.Rules);
  J.Key("verdict");
  // A part that does not exist is written as null under its key instead of being dropped, here and
  // below, so the object has the same keys for every reviewed plate.
  if (!R.Problem.empty()) {
    J.Null();
  } else {
    J.BeginObject();
    J.Key("result").String(VerdictKey(R.Verdict));
    J.Key("reasons");
    JsonReasons(J, R.Verdict.Reasons);
    J.EndObject();
  }
  J.Key("standards");
  if (R.Problem.empty()) JsonStandards(J, R.Verdict.Standards);
  else J.Null();
  J.Key("qcs");
  if (R.Problem.empty()) JsonQcs(J, Q);
  else J.Null();
  J.Key("comparison");
  if (Whole && R.Compared) JsonComparison(J, R.Comparison);
  else J.Null();
  J.Key("auto");
  // Does not depend on Whole: the model was chosen before the reviewed fit, so the choice exists
  // even when that fit failed.
  if (const AutoChoice* Auto = Q.Auto()) JsonAuto(J, *Auto);
  else J.Null();
  J.Key("outliers");
  if (Whole) JsonOutliers(J, Q);
  else J.Null();
  // The refit's exclusions are the first fit's review's; a refit shows them too.
  const PlateQuality* Refitting = Q.FirstFit && Q.FirstFit->Quality ? Q.FirstFit->Quality.get() : &Q;
  J.Key("refit");
  // Null when no refit was tried. A refit that was tried but not made is still written, with its
  // reason.
  if (Refitting->Review.TriedRefit) JsonRefit(J, Refitting->Review.Refit);
  else J.Null();
  J.EndObject();
}

// --- CSV and the wells sheet ---

// The CSV headings follow --lang, as the well table's do; the workbook keeps these.
const std::vector<const char*> QualityColumns{
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "qc_recovery"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "qc_limit"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "qc_verdict"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "outlier_test"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "outlier_value"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "outlier_critical"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "run_verdict"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "fit")};

QualityWellCells QualityCellsOf(const PlateOutcome& P, std::size_t Well) {
  QualityWellCells C;
  // Set before the test for a review, so a plate that was not reviewed reads "first" with its
  // other cells left at their defaults.
  C.Fit = P.Quality && P.Quality->FirstFit ? "refit" : "first";
  if (!P.Quality) return C;
  const PlateQuality& Q = *P.Quality;
  if (Q.Review.Problem.empty()) C.RunVerdict = VerdictKey(Q.Review.Verdict);
  // A QC well that the verdict does not cover has -1 here and keeps empty QC cells.
  if (Well < Q.QcVerdict.size() && Q.QcVerdict[Well] >= 0) {
    const JudgedQc& J = Q.Review.Verdict.Qcs.Wells.at(static_cast<std::size_t>(Q.QcVerdict[Well]));
    C.QcRecovery = J.Recovery;
    C.QcLimit = J.Limit;
    C.QcVerdict = J.Accepted ? "accepted" : "rejected";
  }
  const OutlierFlag* Flag = nullptr;
  if (Well < Q.OutlierFlag.size() && Q.OutlierFlag[Well] >= 0)
    Flag = &Q.Review.Outliers.Flags.at(static_cast<std::size_t>(Q.OutlierFlag[Well]));
  // An exclusion takes the place of this fit's own flag: the well had no part in the refit, so
  // what matters is the test that left it out.
  if (const Exclusion* E = Q.ExclusionOf(Well)) Flag = &E->Why;
  if (Flag != nullptr) {
    C.OutlierTest = Flag->Test;
    C.OutlierValue = Flag->Value;
    C.OutlierCritical = Flag->Critical;
  }
  return C;
}

const UnknownStat* QcStatOfWell(const PlateOutcome& P, std::size_t Well) {
  // Null for a plate not reviewed, an index past the end and a well that is no QC. The pointer
  // returned points into P's review and is valid only as long as that is.
  if (!P.Quality || Well >= P.Quality->QcInput.size() || P.Quality->QcInput[Well] < 0) return nullptr;
  if (P.Source.Wells[Well].Excluded) return nullptr;  // left out: nothing to say beyond its flag
  const std::size_t Input = static_cast<std::size_t>(P.Quality->QcInput[Well]);
  return Input < P.Quality->Review.QcStats.size() ? &P.Quality->Review.QcStats[Input] : nullptr;
}

unsigned ReviewFlagsOfWell(const PlateOutcome& P, std::size_t Well) {
  if (!P.Quality) return 0;
  unsigned Flags = Well < P.Quality->WellFlags.size() ? P.Quality->WellFlags[Well] : 0;
  // The refit did not use this well, so its flag is rebuilt from the first fit's exclusion: the
  // replicate flag if the replicate test left it out, the outlier flag otherwise.
  if (const Exclusion* E = P.Quality->ExclusionOf(Well))
    Flags |= E->Why.Flag == ReplicateOutlierFlagKey ? FlagReplicateOutlier : FlagOutlier;
  return Flags;
}

// --- The sheet "acceptance" ---

const std::vector<const char*> AcceptanceColumns{
    "file",     "plate", "fit", "section", "name",       "well",   "nominal",   "found",    "recovery", "cv",
    "limit",    "verdict", "rss", "aicc", "delta_aicc", "weight", "statistic", "critical", "p",        "reason"};

// Builds the rows in a fixed order: run, standards, QCs, models, automatic choice, outliers, hook,
// exclusions. The verdict's sections come first because they are there even when the fit failed.
std::vector<std::vector<SheetCell>> AcceptanceRows(const PlateOutcome& P) {
  std::vector<std::vector<SheetCell>> Rows;
  if (!P.Quality) return Rows;
  const PlateQuality& Q = *P.Quality;
  const QualityReview& R = Q.Review;
  RowMaker Make(P, Rows);
  using Row = RowMaker::Row;
  // With a problem there is no verdict to lay out, so the sheet gets a single run row with the
  // problem as its reason.
  if (!R.Problem.empty()) {
    Row Run;
    Run.Name = "run";
    Run.Reason = R.Problem;
    Make.Add("run", Run);
    return Rows;
  }
  const RunVerdict& V = R.Verdict;
  Row Run;
  Run.Name = "run";
  Run.Verdict = VerdictKey(V);
  Run.Reason = ReasonsText(V.Reasons);
  Make.Add("run", Run);

  Row Standards;
  Standards.Name = LevelCountText(V.Standards);
  Standards.Verdict = Passed(V.Standards.Passed);
  Standards.Reason = ReasonsText(V.Standards.Reasons);
  Make.Add("standards", Standards);
  for (const JudgedLevel& L : V.Standards.Levels) {
    Row Level;
    Level.Name = FormatCompact(L.Level.Dose);
    Level.Nominal = L.Level.Dose;
    Level.Recovery = L.Level.Recovery;
    Level.Cv = L.Level.Cv;
    // This is the recovery limit, with the edge levels having their own; the limit for the CV has
    // no column. A level that was not judged shows no limit.
    if (L.Judged) Level.Limit = L.Edge ? Q.Options.Rules.StandardEdgeRecovery : Q.Options.Rules.StandardRecovery;
    // Judged goes first, or a level outside the verdict would be shown as rejected.
    Level.Verdict = !L.Judged ? "not judged" : L.Accepted ? "accepted" : "rejected";
    Level.Reason = L.Reason;
    Make.Add("standard", Level);
  }

  const QcVerdict& Qcs = V.Qcs;
  Row All;
  All.Name = QcCountText(Qcs);
  All.Verdict = Passed(Qcs.Passed);
  All.Reason = ReasonsText(Qcs.Reasons);
  Make.Add("qcs", All);
  for (const JudgedQc& J : Qcs.Wells) {
    // The limit is the one this QC was judged by, taken from the verdict and not from the rules,
    // so it is right for edge QCs as well.
    Row Qc;
    Qc.Name = J.Qc.Sample;
    Qc.Well = J.Qc.Well;
    Qc.Nominal = J.Qc.Nominal;
    Qc.Found = J.Qc.Found;
    Qc.Recovery = J.Recovery;
    Qc.Limit = J.Limit;
    Qc.Verdict = J.Accepted ? "accepted" : "rejected";
    Qc.Reason = J.Reason;
    Make.Add("qc", Qc);
  }
  for (const QcLevel& L : Qcs.Levels) {
    Row Level;
    Level.Name = L.Label;
    Level.Nominal = L.Nominal;
    Level.Verdict = Passed(L.Passed);
    // Two accepted wells out of three give "2 of 3 accepted"; it stands in the reason column
    // whether the level passed or failed.
    Level.Reason = std::to_string(L.Accepted) + " of " + std::to_string(L.Wells) + " accepted";
    Make.Add("qc-level", Level);
  }
  // All rows from here on rest on a fitted curve.
  if (!Q.Fitted) return Rows;

  if (R.Compared) {
    const ModelComparison& C = R.Comparison;
    for (std::size_t K = 0; K < C.Fits.size(); ++K) {
      const FitSummary& F = C.Fits[K];
      const InformationCriterion I = K < C.Information.size() ? C.Information[K] : InformationCriterion{};
      Row Model;
      Model.Name = ModelKeyOf(F.Model);
      Model.Verdict = F.Converged ? "converged" : "not converged";
      Model.Rss = F.Converged ? F.Rss : NotANumber;
      Model.Aicc = I.Aicc;
      Model.Delta = I.Delta;
      Model.Weight = I.Weight;
      Model.Reason = I.Reason;
      Make.Add("model", Model);
      // A fit without a lack-of-fit entry gets no row here, whereas the JSON writes a default
      // entry for it.
      if (K < C.Lack.size()) {
        const LackOfFit& L = C.Lack[K];
        Row Lack;
        Lack.Name = ModelKeyOf(F.Model);
        Lack.Statistic = L.F;
        Lack.P = L.P;
        Lack.Reason = L.Reason;
        Make.Add("lack-of-fit", Lack);
      }
    }
    if (C.HasNested) {
      Row Test;
      // The name carries the degrees of freedom, which have no columns: Nu1 = 1 and Nu2 = 19 give
      // "F(1, 19)".
      Test.Name = "F(" + std::to_string(C.Nested.Nu1) + ", " + std::to_string(C.Nested.Nu2) + ")";
      Test.Statistic = C.Nested.F;
      Test.P = C.Nested.P;
      Test.Reason = C.Nested.Reason;
      Make.Add("f-test", Test);
    }
  }
  if (const AutoChoice* A = Q.Auto()) {
    Row Auto;
    // Left empty when no model was chosen, instead of the "#0" that ModelKeyOf could give.
    Auto.Name = A->Model != 0 ? ModelKeyOf(A->Model) : "";
    Auto.Verdict = "kept";
    Auto.Statistic = A->Test.F;
    Auto.P = A->Test.P;
    Auto.Reason = A->Reason;
    Make.Add("auto", Auto);
  }
  // A flagged well: its test, the flag (or what was done), the statistic against its critical value.
  const auto FlagRow = [](const OutlierFlag& F, const std::string& Well, const std::string& Verdict, const std::string& Reason) {
    Row Flag;
    Flag.Name = F.Test;
    Flag.Well = Well;
    Flag.Verdict = Verdict;
    Flag.Statistic = F.Value;
    Flag.Critical = F.Critical;
    Flag.Reason = Reason;
    return Flag;
  };
  // The verdict column holds the flag's key and the reason column the group, since a flag has no
  // reason text of its own.
  for (const OutlierFlag& F : R.Outliers.Flags) Make.Add("outlier", FlagRow(F, F.Well, F.Flag, F.Group));
  Row Hook;
  Hook.Name = "hook";
  // Three outcomes: "hook" when flagged, "none" when tested and not found, and empty when a reason
  // says why there was no test. An empty cell must not be read as "none".
  Hook.Verdict = R.Outliers.Hook.Flagged ? "hook" : R.Outliers.Hook.Reason.empty() ? "none" : "";
  Hook.Statistic = R.Outliers.Hook.Drop;
  Hook.Critical = R.Outliers.Hook.Threshold;
  Hook.Reason = R.Outliers.Hook.Reason;
  Make.Add("hook", Hook);
  // R is this fit's own review. Unlike JsonQuality, no step is made to the first fit, whose
  // exclusions belong to the first fit's rows.
  if (R.TriedRefit) {
    for (const Exclusion& E : R.Refit.Exclusions)
      Make.Add("exclusion", FlagRow(E.Why, E.Standard.Well, "excluded", R.Refit.Refitted ? "" : R.Refit.Reason));
    // Keeps a trace in the sheet that a refit was tried though no well was left out.
    if (R.Refit.Exclusions.empty()) {
      Row None;
      None.Reason = R.Refit.Reason;
      Make.Add("exclusion", None);
    }
  }
  return Rows;
}

}  // namespace quorvel
