/*
 * Turns potency assay results into text, CSV, JSON or an xlsx workbook, one outcome at a time.
 * MakePotencyWriter chooses between a writer of bytes and a writer of sheets; the constructor
 * writes the head or adds the sheets, Write adds an outcome, and Finish appends the combinations
 * it is given and completes the output, so it must come last. EstimateCells and CombinedCells are
 * templates over a sink with Text and Number, which lets the CSV and the sheet "estimates" share
 * one sequence of cells. That sequence has to match EstimateColumns position by position.
 * Undefined numbers travel as NaN and come out as empty cells or as null.
 */
#include "tool/potencyoutputs.h"

#include <initializer_list>
#include <cmath>
#include <ostream>

#include "assay/potencytext.h"
#include "models/texts.h"
#include "plate/settings.h"
#include "tool/csvrow.h"
#include "tool/jsonwriter.h"
#include "tool/outputbytes.h"
#include "tool/xlsxbook.h"

namespace quorvel {

namespace {

constexpr const char* LineBreak = "\r\n";
constexpr const char* Utf8Bom = "\xEF\xBB\xBF";
// Carries its own line break, so a title can stand between two of these without a further break
// before the second; the title still has to end its own line.
const std::string Rule = std::string(66, '#') + LineBreak;

// The row of the analysis of variance from Source ("regression", ...); null when the model has none.
const AnovaRow* AnovaOf(const PotencyResult& R, const char* Source) {
  // The pointer returned leads into R's own rows, so it is good only while R lives and its table
  // is unchanged.
  for (const AnovaRow& Row : R.Line.Anova)
    if (Row.Source == Source) return &Row;
  return nullptr;
}

// The split is two-way: whatever is not ParallelLine is written from Result.Curve. A further model
// would silently take the curve's branch wherever this is asked.
bool IsLine(const PotencyOutcome& P) { return P.Options.Model == PotencyModel::ParallelLine; }

// "yes", "no", or "" when the test was not run (no margins, or no ratio could be tested).
const char* EquivalenceVerdict(const EquivalenceTest& E) {
  // One tested ratio is enough for a verdict. With no ratios the loop leaves Tested false, and the
  // cell stays empty rather than saying "no" for a comparison that was not made.
  bool Tested = false;
  for (const EquivalenceRatio& R : E.Ratios) Tested = Tested || R.Tested;
  if (!E.Run || !Tested) return "";
  return E.Equivalent ? "yes" : "no";
}

// The keys are joined by a semicolon, which does not collide with the comma between CSV columns:
// keys a and b give "a;b". No flags give an empty cell.
std::string FlagCell(unsigned Flags) {
  std::string Text;
  for (const std::string& Key : PotencyFlagKeys(Flags)) Text += (Text.empty() ? "" : ";") + Key;
  return Text;
}

// --- The rows of the CSV and of the sheet "estimates" ---

// The CSV headings follow --lang, as the curve fit's do; the sheet "estimates" keeps these.
const std::vector<const char*> EstimateColumns{
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "file"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "plate"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "record"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "test"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "model"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "design"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "y_transform"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "assumed"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "m"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "se"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "m_low"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "m_high"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "t"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "nu"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "g"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "r"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "r_low"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "r_high"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "potency"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "potency_low"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "potency_high"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "relative"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "relative_low"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "relative_high"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "of_estimate_low"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "of_estimate_high"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "limit_rate"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "slope"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "s2"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "residual_df"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "regression_f"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "regression_p"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "non_parallelism_f"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "non_parallelism_p"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "non_linearity_f"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "non_linearity_p"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "equivalent"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "assays"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "chi_square"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "chi_df"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "chi_p"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "homogeneous"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "s_star2"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "flags"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "reason")};

// The cells of an assay's row for test E (null: a plate that is no assay) in column order: Out.Text(text),
// Out.Number(value, not finite: empty).
template <class Sink>
void EstimateCells(const PotencyOutcome& P, const PotencyEstimate* E, Sink& Out) {
  // The row has 45 cells, as many as EstimateColumns has headings. A value that does not apply is
  // still written, as "" or NaN, because leaving out a call would shift everything to its right by
  // one column.
  const PotencyResult& R = P.Assay.Result;
  const double NaN = PotencyNaN;
  Out.Text(P.File);
  Out.Text(P.Assay.Plate);
  Out.Text("assay");
  Out.Text(E ? E->Test : "");
  Out.Text(PotencyModelKey(P.Options.Model));
  Out.Text(DesignKey(P.Options.Design));
  Out.Text(TransformName(P.Options.Transform));
  // Lets the lines below read T without asking each time whether there is an estimate. Where a
  // default value could pass for a result, as with Assumed and Nu, E itself is tested as well.
  const PotencyEstimate None;
  const PotencyEstimate& T = E ? *E : None;
  Out.Number(E ? T.Assumed : NaN);
  for (const double V : {T.M, T.Se, T.MLo, T.MHi, T.T}) Out.Number(V);
  // Nu is a whole number and cannot be NaN, so zero or less is turned into an empty cell here.
  Out.Number(E && T.Nu > 0 ? T.Nu : NaN);
  for (const double V : {T.G, T.R, T.RLo, T.RHi, T.Potency, T.PotencyLo, T.PotencyHi, T.Relative, T.RelativeLo,
                         T.RelativeHi, T.OfEstimateLo, T.OfEstimateHi, T.LimitRate})
    Out.Number(V);
  const bool Analysed = E != nullptr && P.Analysed();
  if (!Analysed) {
    // The nine columns from slope to non_linearity_p: three for slope, s2 and residual_df, then an
    // F and a P for each of three sources. Both branches below must fill the same nine.
    for (int I = 0; I < 9; ++I) Out.Number(NaN);
  } else if (IsLine(P)) {
    Out.Number(R.Line.Slope);
    Out.Number(R.Line.S2);
    Out.Number(R.Line.Nu);
    // The order is that of the headings, regression, non-parallelism, non-linearity. A source
    // without a row in the table still takes its two cells, both empty.
    for (const char* Source : {"regression", "non-parallelism", "non-linearity"}) {
      const AnovaRow* Row = AnovaOf(R, Source);
      Out.Number(Row ? Row->F : NaN);
      Out.Number(Row ? Row->P : NaN);
    }
  } else {
    // The curve's entry in the slope column is its shape parameter named "B"; it stays NaN, and
    // the cell empty, if the shape lists none of that name.
    double B = NaN;
    for (const CurveParameter& Q : R.Curve.Shape)
      if (Q.Name == "B") B = Q.Estimate;
    Out.Number(B);
    Out.Number(R.Curve.S2);
    // Tested on Converged because Nu, a whole number, has no undefined value of its own to show
    // that the fit failed.
    Out.Number(R.Curve.Converged ? R.Curve.Nu : NaN);
    // A curve has no regression test here, so those two cells stay empty, and so does the
    // non-linearity pair further down. F and P between them land under non_parallelism_f and
    // non_parallelism_p.
    Out.Number(NaN);
    Out.Number(NaN);
    Out.Number(R.Curve.F);
    Out.Number(R.Curve.P);
    Out.Number(NaN);
    Out.Number(NaN);
  }
  Out.Text(E ? EquivalenceVerdict(T.Equivalence) : "");
  // These columns through s_star2 belong to the rows of combinations, and an assay's row passes
  // over them with empty cells.
  for (int I = 0; I < 4; ++I) Out.Number(NaN);  // assays, chi_square, chi_df, chi_p
  Out.Text("");
  Out.Number(NaN);
  Out.Text(E ? FlagCell(EstimateFlags(R, T)) : "");
  // With an estimate the reason concerns its missing values; without one it is why the plate was
  // refused.
  Out.Text(E ? MissingOf(T) : P.Refusal());
}

// The cells of one method's row of a test's combination.
template <class Sink>
void CombinedCells(const CombinedTest& T, const char* Method, const CombinedEstimate& E, Sink& Out) {
  // Must give the same 45 cells as EstimateCells. File and plate are empty because a combination
  // is not tied to one plate, and the method's name goes under "record", where an assay's row says
  // "assay"; that column tells the two kinds of row apart.
  const Combination& C = T.Combined;
  const double NaN = PotencyNaN;
  for (const char* Text : {"", "", Method}) Out.Text(Text);
  Out.Text(T.Test);
  for (int I = 0; I < 3; ++I) Out.Text("");  // model, design, y_transform
  // The first assay's value speaks for the combination only when the assumed potencies agree. The
  // test for an empty list must come before Used[0] is read.
  Out.Number(C.SameAssumed && !C.Used.empty() ? C.Used[0].Assumed : NaN);
  Out.Number(E.M);
  // The column holds a standard error, so the variance is rooted: 0.0004 becomes 0.02. A negative
  // variance fails the comparison, and so does NaN, and both leave the cell empty.
  Out.Number(E.Variance >= 0 ? std::sqrt(E.Variance) : NaN);
  Out.Number(E.Lo);
  Out.Number(E.Hi);
  Out.Number(E.T);
  Out.Number(E.Nu > 0 ? E.Nu : NaN);
  Out.Number(NaN);  // g
  for (const double V : {E.R, E.RLo, E.RHi, E.Potency, E.PotencyLo, E.PotencyHi}) Out.Number(V);
  // Fifteen cells: three for relative, two for of_estimate, one for limit_rate, three for slope,
  // s2 and residual_df, and six for the F and P pairs.
  for (int I = 0; I < 15; ++I) Out.Number(NaN);  // relative .. non_linearity_p
  Out.Text("");
  Out.Number(static_cast<double>(C.Used.size()));
  Out.Number(C.ChiSquare);
  Out.Number(C.ChiDf > 0 ? C.ChiDf : NaN);
  Out.Number(C.ChiP);
  // Homogeneous is a plain bool and would read "no" even when nothing was combined, so a reason
  // for failure empties the cell.
  Out.Text(C.Reason.empty() ? (C.Homogeneous ? "yes" : "no") : "");
  Out.Number(C.SStar2);
  Out.Text("");
  // A reason that stops the whole combination goes before the reason of the single method.
  Out.Text(C.Reason.empty() ? E.Reason : C.Reason);
}

// One table for the three methods: it sets their names and their order in the CSV, in the sheet
// "estimates" and, with the hyphen replaced, in the JSON. The member pointers let one loop pick
// each method's estimate out of a Combination.
const std::pair<const char*, CombinedEstimate Combination::*> Methods[] = {
    {"weighted", &Combination::Weighted},
    {"semi-weighted", &Combination::SemiWeighted},
    {"unweighted", &Combination::Unweighted}};

// --- Text ---

void AppendTextAssay(std::string& Text, const PotencyOutcome& P) {
  Text += Rule + Tr("Tool", "板号: ") + P.Assay.Plate + Tr("Tool", "    文件: ") + P.File + LineBreak + Rule;
  Text += PlateAssayBody(P.Assay) + LineBreak;
}

// The heading is written even when Tests is empty, followed by a line saying that there was
// nothing to combine. A caller who wants no such section passes no list to Finish.
void AppendTextCombination(std::string& Text, const std::vector<CombinedTest>& Tests, double Level) {
  Text += Rule + Tr("Tool", "合并计算 (各板、各文件中同一供试品的测定)") + LineBreak + Rule;
  if (Tests.empty()) Text += Tr("Tool", "没有可以合并的测定") + LineBreak;
  for (const CombinedTest& T : Tests) {
    Text += BuildCombinationReport(T.Test, T.Combined, Level);
    for (const AssayLogPotency& A : T.Combined.Used) {
      const CombinedAssay* Of = T.AssayOf(A.Label);
      // The note says that a flagged assay took part in the combination, so it is written only if
      // the combination has no reason for failure. The label may find no assay, hence the test of
      // the pointer first.
      if (Of && Of->Flags && T.Combined.Reason.empty())
        Text += Args(Tr("Tool", "说明: %1 的测定带标记 (%2), 也参加了合并"), {A.Label, PotencyFlagTextChinese(Of->Flags)}) +
                LineBreak;
    }
    Text += LineBreak;
  }
}

// --- JSON ---

// Members with numbers, in order (null where not finite).
void Numbers(JsonWriter& J, std::initializer_list<std::pair<const char*, double>> Members) {
  for (const auto& [Key, Value] : Members) J.Key(Key).Number(Value);
}

// Like the other helpers here that open an object or array on a JsonWriter they are given, this
// writes just the value. The caller must have written the key immediately before; no flags give an
// empty array.
void JsonFlags(JsonWriter& J, unsigned Flags) {
  J.BeginArray();
  for (const std::string& Key : PotencyFlagKeys(Flags)) J.String(Key);
  J.EndArray();
}

// Called for refused plates too, so the doses and responses that were read can still be seen
// beside the refusal.
void JsonPreparations(JsonWriter& J, const PotencyResult& R) {
  J.BeginArray();
  for (const PreparationSummary& P : R.Preparations) {
    J.BeginObject();
    J.Key("name").String(P.Name);
    J.Key("standard").Bool(P.Standard);
    J.Key("assigned").Number(P.Assigned);
    J.Key("wells").Int(P.Wells);
    J.Key("doses").Int(P.Doses);
    J.Key("flags");
    JsonFlags(J, P.Flags);
    J.Key("groups").BeginArray();
    for (const DoseGroup& G : P.Groups) {
      J.BeginObject();
      J.Key("dose").Number(G.Dose);
      J.Key("wells").Int(G.Wells);
      Numbers(J, {{"mean_response", G.MeanResponse}, {"cv", G.Cv}});
      // An empty text becomes null, which is the case of a finite cv. Otherwise the count decides:
      // one well gives "single well", while three wells without a finite cv give "mean response
      // 0".
      J.Key("cv_reason").TextOrNull(std::isfinite(G.Cv) ? "" : G.Wells < 2 ? "single well" : "mean response 0");
      J.Key("mean_y").Number(G.MeanY);
      J.Key("used").Bool(G.Used);
      J.EndObject();
    }
    J.EndArray();
    J.EndObject();
  }
  J.EndArray();
}

void JsonNumbers(JsonWriter& J, const std::vector<double>& Values) {
  J.BeginArray();
  for (const double V : Values) J.Number(V);
  J.EndArray();
}

void JsonLine(JsonWriter& J, const LineAnalysis& L) {
  J.BeginObject();
  J.Key("anova").BeginArray();
  for (const AnovaRow& Row : L.Anova) {
    J.BeginObject();
    J.Key("source").String(Row.Source);
    J.Key("df").Int(Row.Df);
    Numbers(J, {{"ss", Row.Ss}, {"ms", Row.Ms}, {"f", Row.F}, {"p", Row.P}});
    J.Key("reason").TextOrNull(Row.Reason);
    J.EndObject();
  }
  J.EndArray();
  Numbers(J, {{"slope", L.Slope}, {"slope_se", L.SlopeSe}, {"abs_r", L.AbsR}, {"s2", L.S2}});
  J.Key("nu").Int(L.Nu);
  J.Key("intercepts");
  JsonNumbers(J, L.Intercepts);
  J.Key("slopes");
  JsonNumbers(J, L.Slopes);
  J.EndObject();
}

// Nothing is left out when the shared fit did not converge; a reader of the JSON has to look at
// "converged" and "reason" before using the numbers.
void JsonCurve(JsonWriter& J, const CurveAnalysis& C) {
  J.BeginObject();
  J.Key("converged").Bool(C.Converged);
  J.Key("reason").TextOrNull(C.Reason);
  J.Key("shape").BeginArray();
  for (const CurveParameter& Q : C.Shape) {
    J.BeginObject();
    J.Key("name").String(Q.Name);
    Numbers(J, {{"estimate", Q.Estimate}, {"se", Q.Se}});
    J.EndObject();
  }
  J.EndArray();
  J.Key("n").Int(C.N);
  Numbers(J, {{"rss", C.Rss}, {"s2", C.S2}});
  J.Key("nu").Int(C.Nu);
  J.Key("separate").BeginArray();
  for (const SeparateFit& S : C.Separate) {
    J.BeginObject();
    J.Key("name").String(S.Name);
    J.Key("converged").Bool(S.Converged);
    J.Key("n").Int(S.N);
    J.Key("rss").Number(S.Rss);
    J.Key("parameters");
    JsonNumbers(J, S.Params);
    J.Key("reason").TextOrNull(S.Reason);
    J.EndObject();
  }
  J.EndArray();
  J.Key("parallelism").BeginObject();
  J.Key("rss_full").Number(C.RssFull);
  J.Key("nu_full").Int(C.NuFull);
  Numbers(J, {{"f", C.F}, {"p", C.P}});
  J.Key("reason").TextOrNull(C.FReason);
  J.EndObject();
  J.EndObject();
}

// Unlike the CSV cell, which is empty for a test that was not run, "equivalent" is written as a
// bool in every case. It means something only together with "run" and, for a ratio, "tested".
void JsonEquivalence(JsonWriter& J, const EquivalenceTest& E) {
  J.BeginObject();
  J.Key("run").Bool(E.Run);
  J.Key("equivalent").Bool(E.Equivalent);
  J.Key("ratios").BeginArray();
  for (const EquivalenceRatio& Q : E.Ratios) {
    J.BeginObject();
    J.Key("name").String(Q.Name);
    Numbers(J, {{"ratio", Q.Ratio}, {"low", Q.Lo}, {"high", Q.Hi}});
    J.Key("margin");
    // The margin is a pair, low then high, or null as a whole when no limits were given, so a
    // reader never meets an array of one.
    if (Q.Limits.Given()) J.BeginArray().Number(Q.Limits.Lo).Number(Q.Limits.Hi).EndArray();
    else J.Null();
    J.Key("tested").Bool(Q.Tested);
    J.Key("equivalent").Bool(Q.Equivalent);
    J.Key("reason").TextOrNull(Q.Reason);
    J.EndObject();
  }
  J.EndArray();
  J.EndObject();
}

void JsonTests(JsonWriter& J, const PotencyResult& R) {
  J.BeginArray();
  for (const PotencyEstimate& E : R.Tests) {
    J.BeginObject();
    J.Key("test").String(E.Test);
    J.Key("assumed").Number(E.Assumed);
    Numbers(J, {{"m", E.M}, {"se", E.Se}, {"m_low", E.MLo}, {"m_high", E.MHi}, {"t", E.T}});
    J.Key("nu").Int(E.Nu);
    Numbers(J, {{"g", E.G},
                {"r", E.R},
                {"r_low", E.RLo},
                {"r_high", E.RHi},
                {"potency", E.Potency},
                {"potency_low", E.PotencyLo},
                {"potency_high", E.PotencyHi},
                {"relative", E.Relative},
                {"relative_low", E.RelativeLo},
                {"relative_high", E.RelativeHi},
                {"of_estimate_low", E.OfEstimateLo},
                {"of_estimate_high", E.OfEstimateHi},
                {"limit_rate", E.LimitRate}});
    J.Key("flags");
    // These are the estimate's own flags. Those of the whole result stand once in the assay's
    // "flags" member, whereas a CSV row has a single cell and passes both the result and the
    // estimate to EstimateFlags.
    JsonFlags(J, E.Flags);
    J.Key("reason").TextOrNull(MissingOf(E));
    J.Key("equivalence");
    JsonEquivalence(J, E.Equivalence);
    J.EndObject();
  }
  J.EndArray();
}

void AppendJsonAssay(std::string& Out, const PotencyOutcome& P) {
  const PotencyResult& R = P.Assay.Result;
  JsonWriter J(Out, 2);
  J.BeginObject();
  J.Key("file").String(P.File);
  J.Key("plate").String(P.Assay.Plate);
  J.Key("analysed").Bool(P.Analysed());
  J.Key("reason").TextOrNull(P.Refusal());
  J.Key("notes").BeginArray();
  for (const std::string& Note : P.Assay.Input.Notes) J.String(Note);
  J.EndArray();
  J.Key("settings").BeginObject();
  J.Key("model").String(PotencyModelKey(P.Options.Model));
  J.Key("design").String(DesignKey(P.Options.Design));
  J.Key("y_transform").String(TransformName(P.Options.Transform));
  J.Key("doses").String(DoseChoiceText(P.Options));
  J.Key("equivalence").String(MarginsText(P.Options.Margins));
  J.EndObject();
  J.Key("preparations");
  JsonPreparations(J, R);
  J.Key("line");
  // The keys "line" and "curve" are both written for every plate, so the document keeps one form.
  // At most one of them holds an object, and for a refused plate both are null.
  if (P.Analysed() && IsLine(P)) JsonLine(J, R.Line);
  else J.Null();
  J.Key("curve");
  if (P.Analysed() && !IsLine(P)) JsonCurve(J, R.Curve);
  else J.Null();
  J.Key("tests");
  JsonTests(J, R);
  J.Key("flags");
  JsonFlags(J, R.Flags);
  // The same body that the text format prints under the plate's title.
  J.Key("report").String(PlateAssayBody(P.Assay));
  J.EndObject();
}

void JsonCombined(JsonWriter& J, const CombinedEstimate& E) {
  J.BeginObject();
  // The variance goes out as it is, while the CSV and the sheet show its square root under "se".
  Numbers(J, {{"m", E.M}, {"variance", E.Variance}, {"t", E.T}});
  J.Key("nu").Int(E.Nu);
  Numbers(J, {{"m_low", E.Lo},
              {"m_high", E.Hi},
              {"r", E.R},
              {"r_low", E.RLo},
              {"r_high", E.RHi},
              {"potency", E.Potency},
              {"potency_low", E.PotencyLo},
              {"potency_high", E.PotencyHi}});
  J.Key("reason").TextOrNull(E.Reason);
  J.EndObject();
}

void AppendJsonCombinations(std::string& Out, const std::vector<CombinedTest>& Tests) {
  JsonWriter J(Out, 1);
  J.BeginArray();
  for (const CombinedTest& T : Tests) {
    const Combination& C = T.Combined;
    J.BeginObject();
    J.Key("test").String(T.Test);
    J.Key("assays").BeginArray();
    for (const CombinedAssay& A : T.Assays) {
      // An index outside Used means that the assay was left out of the combination. Variances and
      // Weights are read at the same index, so In guards them both; SemiWeights may be shorter and
      // needs its own bound.
      const std::size_t Used = T.UsedIndex(A.Label);
      const bool In = Used < C.Used.size();
      J.BeginObject();
      J.Key("file").String(A.File);
      J.Key("plate").String(A.Plate);
      J.Key("label").String(A.Label);
      J.Key("used").Bool(In);
      Numbers(J, {{"m", A.Estimate.M}, {"m_low", A.Estimate.Lo}, {"m_high", A.Estimate.Hi}, {"t", A.Estimate.T}});
      J.Key("nu").Int(A.Estimate.Nu);
      Numbers(J, {{"assumed", A.Estimate.Assumed},
                  {"variance", In ? C.Variances[Used] : PotencyNaN},
                  {"weight", In ? C.Weights[Used] : PotencyNaN},
                  {"semi_weight", In && Used < C.SemiWeights.size() ? C.SemiWeights[Used] : PotencyNaN}});
      J.Key("flags");
      JsonFlags(J, A.Flags);
      J.EndObject();
    }
    J.EndArray();
    J.Key("chi_square").Number(C.ChiSquare);
    J.Key("chi_df").Int(C.ChiDf);
    J.Key("chi_p").Number(C.ChiP);
    J.Key("homogeneous").Bool(C.Homogeneous);
    J.Key("s_star2").Number(C.SStar2);
    J.Key("same_assumed").Bool(C.SameAssumed);
    for (const auto& [Method, Member] : Methods) {
      // The method names double as keys here, with underscores like the other keys:
      // "semi-weighted" becomes "semi_weighted".
      std::string Key(Method);
      for (char& Ch : Key)
        if (Ch == '-') Ch = '_';
      J.Key(Key);
      JsonCombined(J, C.*Member);
    }
    J.Key("reason").TextOrNull(C.Reason);
    J.EndObject();
  }
  J.EndArray();
}

// --- Text, CSV and JSON as a stream of bytes ---

class TextualPotencyWriter final : public PotencyWriter {
 public:
  // The head goes out during construction, so a run without a single plate still gives a CSV with
  // its headings or a JSON document that Finish can close.
  TextualPotencyWriter(const ToolOptions& Options, std::ostream& Out)
      : Format(Options.Format), Level(Options.Stats.Level), Combine(Options.Combine), Output(Options.Output, Out) {
    std::string Head;
    if (Format == OutputFormat::Csv) {
      Head = Utf8Bom;
      // The inner assignment adds a comma before each heading but the first and returns Head, to
      // which the heading is then added. Headings are appended as they stand, without quoting.
      for (std::size_t C = 0; C < EstimateColumns.size(); ++C) (Head += C ? "," : "") += Tr("CsvHeading", EstimateColumns[C]);
      Head += LineBreak;
    } else if (Format == OutputFormat::Json) {
      JsonWriter J(Head);
      J.BeginObject();
      J.Key("program").String("quorvel-fit");
      J.Key("version").String("0.1");
      J.Key("analysis").String("potency");
      J.Key("level").Number(Level);
      J.Key("combine").Bool(Combine);
      J.Key("assays");
      // What the JsonWriter has produced must be in Head before the bracket is added by hand, or
      // the bracket would not follow its key. The object opened above stays open; Finish writes
      // its closing brace.
      J.Flush();
      // The array is opened by hand: its assays come one by one.
      Head += '[';
    }
    Output.Write(Head);
  }

  void Write(const PotencyOutcome& P) override {
    std::string Bytes;
    if (Format == OutputFormat::Text) {
      AppendTextAssay(Bytes, P);
    } else if (Format == OutputFormat::Csv) {
      // A refused plate has no estimate to carry its reason, so it gets a row of its own, with the
      // test name and the results empty and the refusal in the last column.
      if (!P.Analysed()) AppendCsvRow(Bytes, [&](CsvRow& Row) { EstimateCells(P, nullptr, Row); });
      for (const PotencyEstimate& E : P.Assay.Result.Tests)
        AppendCsvRow(Bytes, [&](CsvRow& Row) { EstimateCells(P, &E, Row); });
    } else {
      // The separator goes before an assay, not after it, because Write cannot know whether
      // another will follow. The first gets a line break alone, the later ones a comma as well.
      Bytes = Count == 0 ? "\n    " : ",\n    ";
      AppendJsonAssay(Bytes, P);
    }
    Output.Write(Bytes);
    ++Count;
  }

  // Null means that no combination was asked for: text and CSV then add nothing, while JSON still
  // writes "combinations" as an empty array.
  void Finish(const std::vector<CombinedTest>* Combined) override {
    std::string Tail;
    if (Format == OutputFormat::Text && Combined) {
      AppendTextCombination(Tail, *Combined, Level);
    } else if (Format == OutputFormat::Csv && Combined) {
      for (const CombinedTest& T : *Combined)
        for (const auto& Method : Methods)  // no structured binding: clang before 16 cannot capture one
          AppendCsvRow(Tail, [&](CsvRow& Row) { CombinedCells(T, Method.first, T.Combined.*Method.second, Row); });
    } else if (Format == OutputFormat::Json) {
      // Closes the array opened by hand in the constructor. Without assays the bracket follows
      // directly, giving "[]"; after at least one it goes on a line of its own.
      Tail = Count == 0 ? "],\n  \"combinations\": " : "\n  ],\n  \"combinations\": ";
      AppendJsonCombinations(Tail, Combined ? *Combined : std::vector<CombinedTest>());
      Tail += "\n}\n";
    }
    Output.Write(Tail);
    // Has to follow the last bytes, since the tail holds the brackets that make the JSON complete.
    Output.Commit();
  }

 private:
  template <class F>
  static void AppendCsvRow(std::string& Text, F&& Cells) {
    CsvRow Row(Text);
    Cells(Row);
    Text += LineBreak;
  }

  OutputFormat Format;
  double Level;
  bool Combine;
  OutputBytes Output;
  // Assays written so far. The JSON separators and the way its array is closed depend on it, so
  // Write raises it only after choosing the separator.
  std::size_t Count = 0;
};

// --- xlsx ---

// The cells of a row of a sheet, column after column.
class XlsxSink {
 public:
  // Made afresh for one row: it keeps references to the book and the sheet, and its column count
  // starts at 0.
  XlsxSink(XlsxBook& Book, const XlsxBook::Sheet& Sheet, lxw_row_t Row) : Book(Book), Sheet(Sheet), Row(Row) {}
  void Text(std::string_view Cell) { Book.Text(Sheet, Row, Col++, Cell); }
  void Number(double Value) { Book.Number(Sheet, Row, Col++, Value); }
  void YesNo(bool Value) { Book.YesNo(Sheet, Row, Col++, Value); }

 private:
  XlsxBook& Book;
  const XlsxBook::Sheet& Sheet;
  lxw_row_t Row;
  // Moves on by one with each call, also for an empty cell. A row is right only when its calls
  // follow the sheet's headings one for one.
  lxw_col_t Col = 0;
};

class XlsxPotencyWriter final : public PotencyWriter {
 public:
  XlsxPotencyWriter(const std::string& Path, bool WithPictures, bool Combine) : Book(Path) {
    Estimates = Book.AddSheet("estimates", EstimateColumns);
    Anova = Book.AddSheet("anova", {"file", "plate", "source", "df", "ss", "ms", "f", "p", "reason"});
    Preparations = Book.AddSheet("preparations", {"file", "plate", "preparation", "standard", "assigned", "dose",
                                                  "wells", "mean_response", "cv", "mean_y", "used", "flags"});
    Curves = Book.AddSheet("curves", {"file", "plate", "fit", "converged", "n", "rss", "parameter", "estimate", "se",
                                      "reason"});
    Equivalence = Book.AddSheet("equivalence", {"file", "plate", "test", "ratio", "estimate", "low", "high",
                                                "margin_low", "margin_high", "tested", "equivalent", "reason"});
    // Finish writes to this sheet whenever it is given combinations, so a caller who will pass a
    // list must have set Combine when the writer was made.
    if (Combine)
      CombinedAssays = Book.AddSheet("combined_assays", {"test", "file", "plate", "label", "used", "m", "m_low",
                                                         "m_high", "t", "nu", "assumed", "variance", "weight",
                                                         "semi_weight", "flags"});
    // Without pictures the member keeps its null sheet pointer, which is what Write tests before
    // it places anything.
    if (WithPictures) Pictures = Book.AddSheet("pictures");
  }

  void Write(const PotencyOutcome& P) override {
    if (!P.Analysed()) Row(Estimates, [&](XlsxSink& S) { EstimateCells(P, nullptr, S); });
    const PotencyResult& R = P.Assay.Result;
    for (const PotencyEstimate& E : R.Tests) Row(Estimates, [&](XlsxSink& S) { EstimateCells(P, &E, S); });
    // The two leading columns shared by the sheets for analysis of variance, preparations, curves
    // and equivalence; their rows must begin with it.
    const auto Lead = [&](XlsxSink& S) {
      S.Text(P.File);
      S.Text(P.Assay.Plate);
    };
    if (P.Analysed() && IsLine(P))
      for (const AnovaRow& A : R.Line.Anova)
        Row(Anova, [&](XlsxSink& S) {
          Lead(S);
          S.Text(A.Source);
          // The cast is needed because a braced list in a loop must have one element type, and Df
          // is a whole number among doubles.
          for (const double V : {static_cast<double>(A.Df), A.Ss, A.Ms, A.F, A.P}) S.Number(V);
          S.Text(A.Reason);
        });
    // One row per dose group, with the preparation's name, assigned value and flags repeated on
    // each. A preparation without groups leaves no row in this sheet.
    for (const PreparationSummary& Q : R.Preparations)
      for (const DoseGroup& G : Q.Groups)
        Row(Preparations, [&](XlsxSink& S) {
          Lead(S);
          S.Text(Q.Name);
          S.YesNo(Q.Standard);
          for (const double V : {Q.Assigned, G.Dose, static_cast<double>(G.Wells), G.MeanResponse, G.Cv, G.MeanY})
            S.Number(V);
          S.YesNo(G.Used);
          S.Text(FlagCell(Q.Flags));
        });
    if (P.Analysed() && !IsLine(P)) WriteCurves(P, Lead);
    for (const PotencyEstimate& E : R.Tests)
      for (const EquivalenceRatio& Q : E.Equivalence.Ratios)
        Row(Equivalence, [&](XlsxSink& S) {
          Lead(S);
          S.Text(E.Test);
          S.Text(Q.Name);
          for (const double V : {Q.Ratio, Q.Lo, Q.Hi, Q.Limits.Lo, Q.Limits.Hi}) S.Number(V);
          S.YesNo(Q.Tested);
          // Empty for a ratio that was not tested, so that "no" stands only for a test that was
          // made and failed.
          S.Text(Q.Tested ? (Q.Equivalent ? "yes" : "no") : "");
          S.Text(Q.Reason);
        });
    if (Pictures.Sheet != nullptr) {
      // The picture's 360 pixels at the default row height of 20 pixels, and a line for the title.
      const lxw_row_t At = Book.NextRow(Pictures, 20);
      Book.Text(Pictures, At, 0, P.File);
      // A refused plate keeps its place in the sheet, with the refusal after its name: "P1"
      // becomes "P1: " and the reason.
      Book.Text(Pictures, At, 1, P.Assay.Plate + (P.Analysed() ? "" : ": " + P.Refusal()));
      // The picture starts one row below the title. At 20 pixels a row its 360 pixels cover 18
      // rows, so 19 of the 20 are used and one stays free before the next plate.
      Book.Picture(Pictures, At + 1, 0, P.Png);
    }
  }

  // The combinations go below the assays on the sheet "estimates", in the rows that follow the
  // last Write. The book is closed after them, also when there are none.
  void Finish(const std::vector<CombinedTest>* Combined) override {
    if (Combined)
      for (const CombinedTest& T : *Combined) {
        for (const auto& Method : Methods)
          Row(Estimates, [&](XlsxSink& S) { CombinedCells(T, Method.first, T.Combined.*Method.second, S); });
        WriteCombinedAssays(T);
      }
    Book.Close();
  }

 private:
  template <class F>
  void Row(XlsxBook::Sheet& Sheet, F&& Cells) {
    // Takes the next row of the given sheet for each call, so rows appear in the order of the
    // calls and the sheets fill independently of one another.
    XlsxSink S(Book, Sheet, Book.NextRow(Sheet));
    Cells(S);
  }

  // A separate fit holds its parameters as bare values, so their names come from their position
  // here. A value past the fifth gets an empty name.
  static constexpr const char* ParameterNames[] = {"A", "B", "C", "D", "n"};

  template <class L>
  void WriteCurves(const PotencyOutcome& P, const L& Lead) {
    const CurveAnalysis& C = P.Assay.Result.Curve;
    // The shared fit gives one row per shape parameter, under the fit name "shared", with the
    // fit's own figures repeated on each.
    for (const CurveParameter& Q : C.Shape)
      Row(Curves, [&](XlsxSink& S) {
        Lead(S);
        S.Text("shared");
        S.YesNo(C.Converged);
        S.Number(C.N);
        S.Number(C.Rss);
        S.Text(Q.Name);
        S.Number(Q.Estimate);
        S.Number(Q.Se);
        S.Text(C.Reason);
      });
    // At least one row is written per separate fit, so that a failed one still shows its reason.
    // With no parameters K runs over 0 alone, and the row says "A" with an empty estimate. The
    // standard error is empty in these rows.
    for (const SeparateFit& F : C.Separate)
      for (std::size_t K = 0; K < std::max<std::size_t>(F.Params.size(), 1); ++K)
        Row(Curves, [&](XlsxSink& S) {
          Lead(S);
          S.Text(F.Name);
          S.YesNo(F.Converged);
          S.Number(F.N);
          S.Number(F.Rss);
          S.Text(K < std::size(ParameterNames) ? ParameterNames[K] : "");
          S.Number(K < F.Params.size() ? F.Params[K] : PotencyNaN);
          S.Number(PotencyNaN);
          S.Text(F.Reason);
        });
  }

  void WriteCombinedAssays(const CombinedTest& T) {
    const Combination& C = T.Combined;
    // Assays left out of the combination are listed too, marked as not used and with variance and
    // weights empty.
    for (const CombinedAssay& A : T.Assays)
      Row(CombinedAssays, [&](XlsxSink& S) {
        const std::size_t Used = T.UsedIndex(A.Label);
        const bool In = Used < C.Used.size();
        for (const std::string* Text : {&T.Test, &A.File, &A.Plate, &A.Label}) S.Text(*Text);
        S.YesNo(In);
        for (const double V : {A.Estimate.M, A.Estimate.Lo, A.Estimate.Hi, A.Estimate.T,
                               static_cast<double>(A.Estimate.Nu), A.Estimate.Assumed})
          S.Number(V);
        S.Number(In ? C.Variances[Used] : PotencyNaN);
        S.Number(In ? C.Weights[Used] : PotencyNaN);
        S.Number(In && Used < C.SemiWeights.size() ? C.SemiWeights[Used] : PotencyNaN);
        S.Text(FlagCell(A.Flags));
      });
  }

  XlsxBook Book;
  XlsxBook::Sheet Estimates, Anova, Preparations, Curves, Equivalence, CombinedAssays, Pictures;
};

}  // namespace

// For xlsx the stream is not used, and the book goes to the path in Options.Output.
// Options.Combine is handed on to both writers and should agree with whether Finish will be given
// a list.
std::unique_ptr<PotencyWriter> MakePotencyWriter(const ToolOptions& Options, std::ostream& Out) {
  if (Options.Format == OutputFormat::Xlsx)
    return std::make_unique<XlsxPotencyWriter>(Options.Output, Options.XlsxPictures, Options.Combine);
  return std::make_unique<TextualPotencyWriter>(Options, Out);
}

}  // namespace quorvel
