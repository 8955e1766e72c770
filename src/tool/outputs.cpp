/*
 * Turns plate outcomes into text, CSV, JSON or an xlsx workbook through two OutputWriter classes.
 * TextualWriter renders a plate to a string in Render and appends it to its OutputBytes in Write,
 * while XlsxWriter renders nothing and fills the workbook's sheets in Write. CSV and xlsx share
 * WellCells, which fixes the column order and hands each cell to a row sink. Writers put out their
 * heads on construction, plates appear in the order of the Write calls, and Finish comes last to
 * close and commit the output. A refitted plate gives two fits: one after the other in text, CSV
 * and xlsx, nested under "first_fit" in JSON.
 */
#include "tool/outputs.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "assay/statstext.h"
#include "models/modeltable.h"
#include "models/texts.h"
#include "plate/atomicfile.h"
#include "plate/csvrecords.h"
#include "tool/csvrow.h"
#include "tool/jsonwriter.h"
#include "tool/review.h"
#include "tool/reviewoutputs.h"
#include "tool/outputbytes.h"
#include "tool/xlsxbook.h"

namespace quorvel {

namespace {

// Ends the lines of the text and CSV outputs; the JSON punctuation written by TextualWriter uses a
// bare "\n".
constexpr const char* LineBreak = "\r\n";
// Goes once at the head of a CSV output, where spreadsheet programs take it as the sign of UTF-8;
// text and JSON start without it.
constexpr const char* Utf8Bom = "\xEF\xBB\xBF";
constexpr double NaN = NotANumber;

// The result may point into Path.Route, so it must be used while Path lives and is unchanged.
const char* RouteText(const FitPath& Path) { return Path.Route.empty() ? "window" : Path.Route.c_str(); }

// The model's key in the model table ("4pl").
std::string_view ModelKey(int Item) {
  const ModelEntry* Model = ModelByItem(Item);
  return Model ? Model->Key : std::string_view();
}

// Several texts joined by Separator, each once, the empty ones left out.
void AppendDistinct(std::string& Out, std::vector<std::string_view>& Seen, std::string_view Text) {
  // Seen keeps views, not copies, so the texts must outlive the whole series of calls. The texts
  // "a", "", "b", "a" give "a; b": the separator depends on Seen, not on what Out already held.
  if (Text.empty()) return;
  for (const std::string_view S : Seen)
    if (S == Text) return;
  if (!Seen.empty()) Out += "; ";
  Out.append(Text);
  Seen.push_back(Text);
}

// --- What a plate that failed says ---

// The plate's reason in the words of the text output: Chinese, like the window's messages that it usually is.
std::string FailureTextChinese(const PlateOutcome& P) {
  // This failure is put together from its counts so that the sentence can be translated; other
  // reasons are passed on as stored.
  if (P.TooFewStandards)
    return Args(Tr("Tool", "标准品只有 %1 个, 少于模型的 %2 个参数"), {std::to_string(P.Standards), std::to_string(P.Parameters)});
  return P.Reason;
}

// --- Text ---

// One fit of a plate: the report, the statistics, the review's sections, the unknowns, the engine's route.
void AppendTextFit(std::string& Text, const PlateOutcome& P, const StatOptions& RunOptions) {
  // A reviewed plate carries its own options, and both its statistics and its unknowns table must
  // be built with those; other plates use the run's.
  const StatOptions& Options = P.Quality ? P.Options : RunOptions;
  std::vector<UnknownRow> Rows;
  Rows.reserve(P.Samples.size());
  // The rows are copies because P is const and a failed plate's rows get another reason below.
  for (const SampleOutcome& S : P.Samples) Rows.push_back(S.Row);
  if (!P.Fitted) {
    const std::string Failure = FailureTextChinese(P);
    Text += Tr("Tool", "拟合失败: ") + Failure + LineBreak;
    Text += QualityText(P);
    // Each unknown takes over the plate's failure as its reason, so the table itself says why it
    // has no results.
    for (UnknownRow& Row : Rows) Row.Stat.Reason = Failure;
    if (!Rows.empty()) Text += BuildUnknownsTable(Rows, Options) + LineBreak;
    Text += LineBreak;
    return;
  }
  Text += P.Report + LineBreak;
  Text += BuildStatsSection(P.Stats, Options) + LineBreak;
  if (P.Quality) Text += QualityText(P) + LineBreak;
  if (!Rows.empty()) Text += BuildUnknownsTable(Rows, Options) + LineBreak;
  Text += Tr("Tool", "拟合引擎: ") + RouteText(P.Path) + LineBreak + LineBreak;
}

// A plate: its title, then its fit; a refit without the flagged standards after its first fit.
void AppendTextPlate(std::string& Text, const PlateOutcome& P, const StatOptions& Options) {
  const std::string Rule = std::string(66, '#') + LineBreak;
  Text += Rule + Tr("Tool", "板号: ") + P.Source.Name + Tr("Tool", "    文件: ") + P.File + LineBreak + Rule;
  // Both fits stand under the one title, the first one before the refit's heading. Each goes
  // through AppendTextFit with its own outcome, so the first fit shows its own options and review.
  if (P.Quality && P.Quality->FirstFit) {
    AppendTextFit(Text, *P.Quality->FirstFit, Options);
    Text += RefitHeading(P);
  }
  AppendTextFit(Text, P, Options);
}

// --- The well table of CSV and xlsx ---

// The CSV headings follow --lang (Chinese: the names plate files take where there is one); xlsx keeps these.
const std::vector<const char*> WellColumns{
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "file"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "plate"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "well"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "kind"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "sample"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "dose"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "response"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "dilution"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "excluded"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "fitted"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "back_calculated"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "recovery"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "concentration"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "ci_low"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "ci_high"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "pi_low"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "pi_high"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "cv"),
    QUORVEL_TRANSLATE_NOOP("CsvHeading", "flags"), QUORVEL_TRANSLATE_NOOP("CsvHeading", "reason")};

using RootField = double RootStat::*;
// Stands in the order of the columns "concentration" to "cv" in WellColumns. WellCells walks this
// array to fill those six neighbouring columns, so a change to one needs the same change to the
// other.
constexpr RootField RootFields[] = {&RootStat::Concentration, &RootStat::CiLo, &RootStat::CiHi,
                                    &RootStat::PiLo,          &RootStat::PiHi, &RootStat::Cv};

// The flags of a well: fit-failed, excluded, its sample's (a QC's: its own concentration's), the review's.
std::string WellFlags(const PlateOutcome& P, std::size_t I, const PlateWell& W, const WellOutcome& O) {
  std::string Flags;
  const auto Add = [&Flags](std::string_view Key) {
    if (!Flags.empty()) Flags += ';';
    Flags.append(Key);
  };
  if (!P.Fitted) Add("fit-failed");
  if (W.Excluded) Add("excluded");
  // The flags of the review, the sample and the QC are merged as bits before they become keys, so
  // a flag raised by more than one of them is listed once.
  unsigned Bits = ReviewFlagsOfWell(P, I);
  if (O.Sample >= 0) Bits |= P.Samples[static_cast<std::size_t>(O.Sample)].Row.Stat.Flags;
  if (const UnknownStat* Qc = QcStatOfWell(P, I)) Bits |= Qc->Flags;
  // The not-fitted bit is masked out because a failed plate's wells already carry "fit-failed"
  // from above.
  for (const std::string& Key : FlagKeys(Bits & ~FlagNotFitted)) Add(Key);
  return Flags;
}

// Why the well's empty cells are empty: the plate's failure, the well's own reason, or its sample's (a QC's:
// its concentration's).
std::string WellReason(const PlateOutcome& P, std::size_t I, const WellOutcome& O) {
  // The first cause found wins: a failed plate hides the well's own reason, and the well's own
  // reason hides those of its sample or QC.
  if (!P.Fitted) return P.Reason;
  if (O.Reason != nullptr) return O.Reason;
  std::string Text;
  const UnknownStat* Stat = O.Sample >= 0 ? &P.Samples[static_cast<std::size_t>(O.Sample)].Row.Stat : QcStatOfWell(P, I);
  if (Stat == nullptr) return Text;
  const UnknownStat& U = *Stat;
  std::vector<std::string_view> Seen;
  AppendDistinct(Text, Seen, U.Reason);
  // Roots often share a reason, and AppendDistinct then gives it once: two roots that both say "x"
  // leave a single "x" in the cell.
  for (const RootStat& Root : U.Roots) {
    AppendDistinct(Text, Seen, Root.Reason);
    AppendDistinct(Text, Seen, Root.CvReason);
  }
  return Text;
}

// The cells of well I in column order: Sink.Text(text), Sink.Number(value, NaN: empty), Sink.Roots(stat,
// field) for the values of every root of the well's sample (a QC's: of its own concentration); with Quality,
// the quality columns after them.
template <class Sink>
void WellCells(const PlateOutcome& P, std::size_t I, Sink& Out, bool Quality = false) {
  // The order of the calls below is the column order: twelve cells, six root fields, then flags
  // and reason make the 20 of WellColumns, and the eight quality cells follow in the order of
  // QualityColumns. A sink must move on by one column at every call, even for an empty cell, or
  // later values land under the wrong heading.
  const PlateWell& W = P.Source.Wells[I];
  // The source's wells decide the rows, and P.Wells may be shorter. A well without an outcome gets
  // a default one, so it still has its row with what the plate file said.
  const WellOutcome O = I < P.Wells.size() ? P.Wells[I] : WellOutcome{};
  Out.Text(P.File);
  Out.Text(P.Source.Name);
  Out.Text(W.Well);
  Out.Text(WellKindKey(W.Kind));
  Out.Text(W.Sample);
  // HasDose decides, not the value: a dose of 0 is written as a number, and a missing dose becomes
  // NaN and so an empty cell.
  Out.Number(W.HasDose ? W.Dose : NaN);
  Out.Number(W.HasResponse ? W.Response : NaN);
  Out.Number(W.Dilution);
  Out.Text(W.Excluded ? "x" : "");
  Out.Number(O.Fitted);
  Out.Number(O.BackCalculated);
  Out.Number(O.Recovery);
  const UnknownStat* Qc = QcStatOfWell(P, I);
  for (const RootField Field : RootFields) {
    // A sample index of 0 or more comes first, then the QC's own statistics. Wells with neither
    // still put out one empty cell per field to keep the columns in line.
    if (O.Sample >= 0) Out.Roots(P.Samples[static_cast<std::size_t>(O.Sample)].Row.Stat, Field);
    else if (Qc != nullptr) Out.Roots(*Qc, Field);
    else Out.Number(NaN);
  }
  Out.Text(WellFlags(P, I, W, O));
  Out.Text(WellReason(P, I, O));
  if (!Quality) return;
  const QualityWellCells C = QualityCellsOf(P, I);
  Out.Number(C.QcRecovery);
  Out.Number(C.QcLimit);
  Out.Text(C.QcVerdict);
  Out.Text(C.OutlierTest);
  Out.Number(C.OutlierValue);
  Out.Number(C.OutlierCritical);
  Out.Text(C.RunVerdict);
  Out.Text(C.Fit);
}

// The plate's fits in the order they were made: a refit's first fit, then the plate's outcome.
std::vector<const PlateOutcome*> FitsOf(const PlateOutcome& P) {
  // The pointers borrow from P and own nothing, so P must outlive the list.
  if (P.Quality && P.Quality->FirstFit) return {P.Quality->FirstFit.get(), &P};
  return {&P};
}

// A row of the well table, with the cells of several roots.
class WellCsvRow : public CsvRow {
 public:
  using CsvRow::CsvRow;
  // Every root's value, ";"-separated (numbers never need quotes).
  void Roots(const UnknownStat& U, RootField Field) {
    // Separate is called once for the whole list, so the values share one cell: roots 1.5 and 20
    // give "1.5;20". With no roots the cell stays empty but still takes its column.
    Separate();
    for (std::size_t K = 0; K < U.Roots.size(); ++K) {
      if (K > 0) Out += ';';
      AppendShortest(Out, U.Roots[K].*Field);
    }
  }
};

void AppendCsvPlate(std::string& Text, const PlateOutcome& Plate, bool Quality) {
  for (const PlateOutcome* Fit : FitsOf(Plate)) {
    const PlateOutcome& P = *Fit;
    for (std::size_t I = 0; I < P.Source.Wells.size(); ++I) {
      // The row appends straight to Text, which is why the line break can follow as soon as the
      // last cell is written.
      WellCsvRow Row(Text);
      WellCells(P, I, Row, Quality);
      Text += LineBreak;
    }
  }
}

// --- JSON ---

void AppendJsonHead(std::string& Out, const StatOptions& Options) {
  // Leaves the root object and its "plates" array open on purpose. The plates are added by
  // TextualWriter::Write, and TextualWriter::Finish writes both closing brackets, so no key can
  // follow "plates" at the top level.
  JsonWriter J(Out);
  J.BeginObject();
  J.Key("program").String("quorvel-fit");
  J.Key("version").String("0.1");
  J.Key("level").Number(Options.Level);
  J.Key("acceptance").BeginObject();
  J.Key("inner_recovery").Number(Options.InnerRecovery);
  J.Key("inner_cv").Number(Options.InnerCv);
  J.Key("edge_recovery").Number(Options.EdgeRecovery);
  J.Key("edge_cv").Number(Options.EdgeCv);
  J.EndObject();
  J.Key("plates");
  // The array is opened by hand: its plates come one by one (see TextualWriter).
  J.Flush();
  // Goes to Out directly, past J, so J has to be flushed before it to keep the bytes in order.
  Out += '[';
}

void JsonSettings(JsonWriter& J, const PlateOutcome& P) {
  const PlateSettings& S = P.Settings;
  J.BeginObject();
  J.Key("model").String(ModelKey(S.ModelItem));
  J.Key("const_term").Bool(S.ConstTerm);
  J.Key("general").Bool(S.GeneralForm);
  J.Key("x_transform").String(TransformName(S.XTransform));
  J.Key("y_transform").String(TransformName(S.YTransform));
  J.Key("background");
  if (S.BackgroundKind == PlateSettings::Background::Blank) J.String("blank");
  else J.Null();
  // Comes from the outcome, unlike the keys around it, which come from the settings: "background"
  // names the kind asked for, this the value the plate ended up with.
  J.Key("background_value").Number(P.Background);
  J.Key("engine").String(EngineName(S.Engine));
  J.Key("weights").String(WeightsName(S.Weights));
  J.EndObject();
}

// One inner array per row; a matrix without rows, as when there are no statistics, becomes an
// empty array and not null.
void JsonMatrix(JsonWriter& J, const TMatrix& M) {
  J.BeginArray();
  for (const TVector& Row : M) {
    J.BeginArray();
    for (const double V : Row) J.Number(V);
    J.EndArray();
  }
  J.EndArray();
}

void JsonGoodness(JsonWriter& J, const PlateOutcome& P) {
  const CurveStats& S = P.Stats;
  J.BeginObject();
  // A failed plate writes the same keys as a fitted one, with null for what was not computed, so a
  // reader finds one shape in both cases. A key added to one branch belongs in the other too.
  if (!P.Fitted) {
    J.Key("n").Int(P.Standards);
    // A negative count means that the number of parameters is not known, and p and nu are then
    // null. Otherwise nu may itself be negative: 3 standards against 4 parameters give -1, which
    // shows how many were lacking.
    if (P.Parameters >= 0) {
      J.Key("p").Int(P.Parameters);
      J.Key("nu").Int(P.Standards - P.Parameters);
    } else {
      J.Key("p").Null();
      J.Key("nu").Null();
    }
    for (const char* Key : {"t", "rss", "s", "r_squared", "window_r_squared", "condition_number"}) J.Key(Key).Null();
    J.Key("ill_conditioned").Bool(false);
    J.Key("parameter_reason").String(StatReason::NotFitted);
    J.Key("reason").String(StatReason::NotFitted);
    J.EndObject();
    return;
  }
  J.Key("n").Int(S.N);
  J.Key("p").Int(S.P);
  J.Key("nu").Int(S.Nu);
  J.Key("t").Number(S.T);
  J.Key("rss").Number(S.Rss);
  J.Key("s").Number(S.S);
  J.Key("r_squared").Number(S.RSquared);
  J.Key("window_r_squared").Number(S.WindowRatio);
  J.Key("condition_number").Number(S.Condition);
  J.Key("ill_conditioned").Bool(S.IllConditioned);
  J.Key("parameter_reason").TextOrNull(ParamRemark(S));
  J.Key("reason").TextOrNull(S.GoodnessReason);
  J.EndObject();
}

void JsonLevels(JsonWriter& J, const CurveStats& S) {
  J.BeginArray();
  for (const LevelStat& L : S.Levels) {
    J.BeginObject();
    J.Key("dose").Number(L.Dose);
    J.Key("wells").Int(L.Wells);
    J.Key("mean_response").Number(L.MeanResponse);
    J.Key("cv").Number(L.Cv);
    J.Key("cv_reason").TextOrNull(L.CvReason);
    J.Key("back_calculated").Number(L.BackCalculated);
    J.Key("recovery").Number(L.Recovery);
    J.Key("edge").Bool(L.Edge);
    J.Key("accepted").Bool(L.Accepted);
    J.Key("reason").TextOrNull(L.Reason);
    J.EndObject();
  }
  J.EndArray();
}

void JsonRange(JsonWriter& J, const PlateOutcome& P) {
  const CurveStats& S = P.Stats;
  J.BeginObject();
  // Both limits are given or both are null, and the reason tells a failed fit from a good fit in
  // which no level was accepted.
  if (P.Fitted && S.HasRange) {
    J.Key("lloq").Number(S.Lloq);
    J.Key("uloq").Number(S.Uloq);
    J.Key("reason").Null();
  } else {
    J.Key("lloq").Null();
    J.Key("uloq").Null();
    J.Key("reason").String(P.Fitted ? "no accepted level" : StatReason::NotFitted);
  }
  J.EndObject();
}

void JsonProfile(JsonWriter& J, const PlateOutcome& P) {
  const CurveStats& S = P.Stats;
  J.BeginObject();
  J.Key("replicates");
  // Null marks a failed plate here, while "points" is an array in either case.
  if (P.Fitted) J.Int(S.ProfileReplicates);
  else J.Null();
  J.Key("points").BeginArray();
  for (const ProfilePoint& Point : S.Profile) {
    J.BeginObject();
    J.Key("dose").Number(Point.Dose);
    J.Key("cv").Number(Point.Cv);
    J.Key("reason").TextOrNull(Point.Reason);
    J.EndObject();
  }
  J.EndArray();
  J.Key("reason").TextOrNull(P.Fitted ? std::string_view(S.ProfileReason) : StatReason::NotFitted);
  J.EndObject();
}

// The order of this array matters: "sample_index" in the wells array is a position in it, counted
// from 0.
void JsonSamples(JsonWriter& J, const PlateOutcome& P) {
  J.BeginArray();
  for (const SampleOutcome& S : P.Samples) {
    const UnknownStat& U = S.Row.Stat;
    J.BeginObject();
    J.Key("sample").String(S.Name);
    J.Key("wells").BeginArray();
    for (const std::string& Well : S.Row.Wells) J.String(Well);
    J.EndArray();
    J.Key("dilution").Number(S.Dilution);
    J.Key("mean_response").Number(U.MeanResponse);
    J.Key("cv").Number(U.Cv);
    // The sample's CV reason is passed on only when the CV is NaN; beside a real CV the key is
    // null, even if a reason is stored.
    J.Key("cv_reason").TextOrNull(std::isnan(U.Cv) ? std::string_view(U.CvReason) : std::string_view());
    J.Key("results").BeginArray();
    // One entry per root, since a response can match more than one concentration on a curve that
    // is not monotonic; with no roots "results" is an empty array.
    for (const RootStat& Root : U.Roots) {
      J.BeginObject();
      J.Key("concentration").Number(Root.Concentration);
      J.Key("ci").BeginArray().Number(Root.CiLo).Number(Root.CiHi).EndArray();
      J.Key("pi").BeginArray().Number(Root.PiLo).Number(Root.PiHi).EndArray();
      J.Key("cv").Number(Root.Cv);
      J.Key("reason").TextOrNull(Root.Reason);
      J.Key("cv_reason").TextOrNull(Root.CvReason);
      J.EndObject();
    }
    J.EndArray();
    J.Key("flags").BeginArray();
    for (const std::string& Key : FlagKeys(U.Flags)) J.String(Key);
    J.EndArray();
    J.Key("reason").TextOrNull(U.Reason);
    J.EndObject();
  }
  J.EndArray();
}

void JsonWells(JsonWriter& J, const PlateOutcome& P) {
  J.BeginArray();
  for (std::size_t I = 0; I < P.Source.Wells.size(); ++I) {
    const PlateWell& W = P.Source.Wells[I];
    const WellOutcome O = I < P.Wells.size() ? P.Wells[I] : WellOutcome{};
    J.BeginObject();
    J.Key("line").Int(W.Line);
    J.Key("well").String(W.Well);
    J.Key("kind").String(WellKindKey(W.Kind));
    J.Key("sample").String(W.Sample);
    J.Key("dose");
    if (W.HasDose) J.Number(W.Dose);
    else J.Null();
    J.Key("response");
    if (W.HasResponse) J.Number(W.Response);
    else J.Null();
    J.Key("dilution").Number(W.Dilution);
    J.Key("excluded").Bool(W.Excluded);
    J.Key("fitted").Number(O.Fitted);
    J.Key("back_calculated").Number(O.BackCalculated);
    J.Key("recovery").Number(O.Recovery);
    J.Key("sample_index");
    // Links the well to its sample, whose results are not repeated here as they are in the CSV
    // row.
    if (O.Sample >= 0) J.Int(O.Sample);
    else J.Null();
    // O.Reason may be a null pointer, from which a string_view must not be made, hence the test
    // first. This is the well's own reason only; the plate's and the sample's stand in their own
    // objects.
    J.Key("reason").TextOrNull(O.Reason != nullptr ? std::string_view(O.Reason) : std::string_view());
    J.EndObject();
  }
  J.EndArray();
}

// One plate's object: with its review, when reviewed, and a refit's first fit as a plate object of its own.
void JsonPlate(JsonWriter& J, const PlateOutcome& P) {
  // Calls itself for a refit's first fit, so that object has the same keys as its parent. The
  // recursion ends at an outcome that has no first fit.
  J.BeginObject();
  J.Key("file").String(P.File);
  J.Key("plate").String(P.Source.Name);
  J.Key("fitted").Bool(P.Fitted);
  J.Key("messages").BeginArray();
  for (const std::string& Message : P.Messages) J.String(Message);
  J.EndArray();
  J.Key("reason").TextOrNull(P.Reason);
  J.Key("settings");
  JsonSettings(J, P);
  J.Key("fit").BeginObject();
  J.Key("route");
  // A plate refused before its fit (too few standards, no blank wells) took no route.
  if (P.Fitted || !P.Path.Route.empty()) J.String(RouteText(P.Path));
  else J.Null();
  J.Key("lmder_info").Int(P.Path.LmderInfo);
  J.Key("evaluations").Int(P.Path.Evaluations);
  J.Key("code").Int(P.Path.WindowCode);
  J.Key("flags").BeginArray();
  if (P.Stats.IllConditioned) J.String("ill-conditioned");
  J.EndArray();
  J.EndObject();
  J.Key("model_number").Int(P.ModelNumber);
  // This key is left out, not null, for other models and for failed plates, so readers must not
  // count on it.
  if (P.ModelNumber == LogitLogModel && P.Fitted) J.Key("zero_dose_mean").Number(P.ZeroDoseMean);
  J.Key("parameters").BeginArray();
  for (const ParamStat& Param : P.Stats.Params) {
    J.BeginObject();
    J.Key("name").String(Param.Name);
    J.Key("label").String(Param.Label);
    J.Key("estimate").Number(Param.Estimate);
    J.Key("se").Number(Param.Se);
    J.Key("low").Number(Param.Lo);
    J.Key("high").Number(Param.Hi);
    J.EndObject();
  }
  J.EndArray();
  J.Key("covariance");
  JsonMatrix(J, P.Stats.Covariance);
  J.Key("correlation");
  JsonMatrix(J, P.Stats.Correlation);
  J.Key("goodness");
  JsonGoodness(J, P);
  J.Key("levels");
  JsonLevels(J, P.Stats);
  J.Key("quantification_range");
  JsonRange(J, P);
  J.Key("precision_profile");
  JsonProfile(J, P);
  J.Key("samples");
  JsonSamples(J, P);
  J.Key("wells");
  JsonWells(J, P);
  J.Key("report").String(P.Report);
  // Without a review neither "quality" nor "first_fit" appears, and "first_fit" needs a refit as
  // well.
  if (P.Quality) {
    J.Key("quality");
    JsonQuality(J, P);
    if (P.Quality->FirstFit) {
      J.Key("first_fit");
      JsonPlate(J, *P.Quality->FirstFit);
    }
  }
  J.EndObject();
}

// One plate as an element of the "plates" array (two levels deep).
void AppendJsonPlate(std::string& Out, const PlateOutcome& P) {
  // Depth 2 fits the object into the document opened by AppendJsonHead: Write puts the line break
  // and the four spaces of the first line before it.
  JsonWriter J(Out, 2);
  JsonPlate(J, P);
}

// --- Text, CSV and JSON as a stream of bytes ---

class TextualWriter final : public OutputWriter {
 public:
  // The head is written at once, before any plate, so an output that cannot be opened or written
  // fails here and not after the first fit. For text the head is empty.
  TextualWriter(OutputFormat Format, const StatOptions& Options, const std::string& Path, std::ostream& Out,
                bool Quality)
      : Format(Format), Options(Options), Quality(Quality), Output(Path, Out) {
    std::string Head;
    if (Format == OutputFormat::Csv) {
      Head = Utf8Bom;
      // The inner += puts a comma before every heading but the first, and the outer one adds the
      // translated heading to the same string.
      for (std::size_t C = 0; C < WellColumns.size(); ++C) (Head += C ? "," : "") += Tr("CsvHeading", WellColumns[C]);
      if (Quality)
        for (const char* Column : QualityColumns) (Head += ",") += Tr("CsvHeading", Column);
      Head += LineBreak;
    } else if (Format == OutputFormat::Json) {
      AppendJsonHead(Head, Options);
    }
    Output.Write(Head);
  }

  // Reads the plate and the writer's settings but touches neither Output nor Count, so a plate can
  // be rendered before those ahead of it have been written. What depends on its place, such as the
  // JSON comma, is left to Write.
  std::string Render(const PlateOutcome& P) const override {
    std::string Bytes;
    // About what a plate takes, so that the text is not copied as it grows.
    const std::size_t Wells = P.Source.Wells.size();
    // For 96 wells this reserves 104448 bytes for JSON, 18432 for CSV and 28672 for text. It is no
    // limit: a longer plate makes the string grow.
    Bytes.reserve(Format == OutputFormat::Json ? 12288 + 960 * Wells
                  : Format == OutputFormat::Csv ? 192 * Wells
                                                : 4096 + 256 * Wells);
    if (Format == OutputFormat::Text) AppendTextPlate(Bytes, P, Options);
    else if (Format == OutputFormat::Csv) AppendCsvPlate(Bytes, P, Quality);
    else AppendJsonPlate(Bytes, P);
    return Bytes;
  }

  void Write(const PlateOutcome& /*P*/, const std::string& Rendered) override {
    if (Format == OutputFormat::Json) {
      // The comma goes before each plate after the first, so none is left hanging after the last
      // one, whose place is not known until Finish.
      Output.Write(Count == 0 ? "\n    " : ",\n    ");
    }
    Output.Write(Rendered);
    ++Count;
  }

  void Finish() override {
    // With no plates the bracket closes at once and the array reads "[]"; otherwise it stands on a
    // line of its own. The ending must be written before Commit, which puts the file in place.
    if (Format == OutputFormat::Json) Output.Write(Count == 0 ? "]\n}\n" : "\n  ]\n}\n");
    Output.Commit();
  }

 private:
  OutputFormat Format;
  StatOptions Options;
  bool Quality;  // CSV: the quality columns
  OutputBytes Output;
  std::size_t Count = 0;
};

// --- xlsx ---

// The cells of a row of the wells sheet: numbers as numbers (several roots as their text), texts as texts.
class XlsxRow {
 public:
  XlsxRow(lxw_worksheet* Sheet, lxw_row_t Row) : Sheet(Sheet), Row(Row) {}
  // The first error of the row, kept so that the caller can check once after all the cells instead
  // of after each.
  lxw_error Error = LXW_NO_ERROR;
  void Text(std::string_view Cell) {
    // The library takes a zero-terminated string, which a view need not be, hence the copy. An
    // empty text writes no cell but still moves to the next column.
    if (!Cell.empty()) Keep(worksheet_write_string(Sheet, Row, Col, std::string(Cell).c_str(), nullptr));
    ++Col;
  }
  void Number(double Value) {
    // NaN and the infinities are left as blank cells, since a worksheet number cannot hold them.
    if (std::isfinite(Value)) Keep(worksheet_write_number(Sheet, Row, Col, Value, nullptr));
    ++Col;
  }
  void Roots(const UnknownStat& U, RootField Field) {
    // A single root stays a number that the sheet can calculate with. Several become a text such
    // as "1.5;20", made by the CSV row so that both outputs agree, and no roots leave the cell
    // blank.
    if (U.Roots.size() == 1) return Number(U.Roots[0].*Field);
    std::string Cell;
    WellCsvRow(Cell).Roots(U, Field);
    Text(Cell);
  }

 private:
  void Keep(lxw_error E) {
    if (Error == LXW_NO_ERROR) Error = E;
  }
  lxw_worksheet* Sheet;
  lxw_row_t Row;
  lxw_col_t Col = 0;
};

// Fills the sheets directly, as a workbook is not a run of bytes that plates can be appended to.
// All the work is therefore done in Write, and each sheet fills downwards through Book.NextRow.
class XlsxWriter final : public OutputWriter {
 public:
  XlsxWriter(const std::string& Path, bool WithPictures, bool Quality) : Quality(Quality), Book(Path) {
    std::vector<const char*> WellHeader(WellColumns.begin(), WellColumns.end());
    std::vector<const char*> ParamHeader{"file", "plate", "model", "parameter", "estimate", "se", "low", "high", "fitted", "reason"};
    std::vector<const char*> LevelHeader{"file", "plate", "dose", "wells", "mean_response", "cv", "back_calculated", "recovery",
                                         "accepted", "reason", "lloq", "uloq"};
    // The quality columns go at the end so that the fixed column numbers in the methods below hold
    // with and without them: "fit" becomes column 10 of the parameters sheet and column 12 of the
    // standards sheet.
    if (Quality) {
      WellHeader.insert(WellHeader.end(), QualityColumns.begin(), QualityColumns.end());
      ParamHeader.push_back("fit");
      LevelHeader.push_back("fit");
    }
    Wells = Book.AddSheet("wells", WellHeader);
    Params = Book.AddSheet("parameters", ParamHeader);
    Standards = Book.AddSheet("standards", LevelHeader);
    if (Quality) Acceptance = Book.AddSheet("acceptance", AcceptanceColumns);
    if (WithPictures) Pictures = Book.AddSheet("pictures");
  }

  std::string Render(const PlateOutcome& /*P*/) const override { return {}; }

  void Write(const PlateOutcome& Plate, const std::string& /*Rendered*/) override {
    for (const PlateOutcome* Fit : FitsOf(Plate)) {
      const PlateOutcome& P = *Fit;
      for (std::size_t I = 0; I < P.Source.Wells.size(); ++I) {
        XlsxRow Row(Wells.Sheet, Book.NextRow(Wells));
        WellCells(P, I, Row, Quality);
        // Checked once per row, after all the cells, with the first error that XlsxRow kept.
        Book.Check(Row.Error);
      }
      WriteParameters(P);
      WriteLevels(P);
      if (Quality) WriteAcceptance(P);
    }
    // Drawn once per plate, from the final outcome, not for each fit. The sheet pointer is null
    // when no pictures were asked for.
    if (Pictures.Sheet != nullptr) WritePicture(Plate);
  }

  void Finish() override { Book.Close(); }

 private:
  void WriteParameters(const PlateOutcome& P) {
    const std::string Model(ModelKey(P.Settings.ModelItem));
    const auto Lead = [&](lxw_row_t Row) {
      Book.Text(Params, Row, 0, P.File);
      Book.Text(Params, Row, 1, P.Source.Name);
      Book.Text(Params, Row, 2, Model);
    };
    // A plate without parameters still gets one row, with the columns "parameter" to "high" blank,
    // so that it does not vanish from the sheet and its reason can be read.
    if (!P.Fitted || P.Stats.Params.empty()) {
      const lxw_row_t Row = Book.NextRow(Params);
      Lead(Row);
      Book.YesNo(Params, Row, 8, P.Fitted);
      Book.Text(Params, Row, 9, P.Fitted ? ParamRemark(P.Stats) : P.Reason);
      // The cell describes the fit as a whole, so it is read from the quality cells of well 0 for
      // every row of this sheet.
      if (Quality) Book.Text(Params, Row, 10, QualityCellsOf(P, 0).Fit);
      return;
    }
    for (const ParamStat& Q : P.Stats.Params) {
      const lxw_row_t Row = Book.NextRow(Params);
      Lead(Row);
      // The label is preferred, with the name for parameters that have none; the JSON output gives
      // both.
      Book.Text(Params, Row, 3, Q.Label.empty() ? Q.Name : Q.Label);
      Book.Number(Params, Row, 4, Q.Estimate);
      Book.Number(Params, Row, 5, Q.Se);
      Book.Number(Params, Row, 6, Q.Lo);
      Book.Number(Params, Row, 7, Q.Hi);
      Book.Text(Params, Row, 8, "yes");
      Book.Text(Params, Row, 9, ParamRemark(P.Stats));
      if (Quality) Book.Text(Params, Row, 10, QualityCellsOf(P, 0).Fit);
    }
  }

  void WriteLevels(const PlateOutcome& P) {
    for (const LevelStat& L : P.Stats.Levels) {
      const lxw_row_t Row = Book.NextRow(Standards);
      const XlsxBook::Sheet& S = Standards;
      Book.Text(S, Row, 0, P.File);
      Book.Text(S, Row, 1, P.Source.Name);
      Book.Number(S, Row, 2, L.Dose);
      Book.Number(S, Row, 3, L.Wells);
      Book.Number(S, Row, 4, L.MeanResponse);
      Book.Number(S, Row, 5, L.Cv);
      Book.Number(S, Row, 6, L.BackCalculated);
      Book.Number(S, Row, 7, L.Recovery);
      Book.YesNo(S, Row, 8, L.Accepted);
      std::string Reason = L.Reason;
      // The CV's reason is marked, since the column serves both: reasons "a" and "b" give "a; cv:
      // b", and "b" alone gives "cv: b".
      if (!L.CvReason.empty()) Reason += (Reason.empty() ? "cv: " : "; cv: ") + L.CvReason;
      Book.Text(S, Row, 9, Reason);
      // The range belongs to the curve and is repeated on each of its level rows; without a range
      // both cells stay blank.
      if (P.Stats.HasRange) {
        Book.Number(S, Row, 10, P.Stats.Lloq);
        Book.Number(S, Row, 11, P.Stats.Uloq);
      }
      if (Quality) Book.Text(S, Row, 12, QualityCellsOf(P, 0).Fit);
    }
  }

  // Called only with Quality set, since the sheet exists only then. The position of a cell in its
  // row is its column, so the rows must follow AcceptanceColumns.
  void WriteAcceptance(const PlateOutcome& P) {
    for (const std::vector<SheetCell>& Cells : AcceptanceRows(P)) {
      const lxw_row_t Row = Book.NextRow(Acceptance);
      for (std::size_t C = 0; C < Cells.size(); ++C) {
        const auto Column = static_cast<lxw_col_t>(C);
        if (Cells[C].IsNumber) Book.Number(Acceptance, Row, Column, Cells[C].Number);
        else Book.Text(Acceptance, Row, Column, Cells[C].Text);
      }
    }
  }

  // At 20 pixels a row the curve's 405 pixels need 21 rows, which with the title makes 22 of the
  // 23 taken. The plate's picture of up to 460 needs 23, with the title 24 of the 25. The row left
  // over keeps the next plate's title clear of the pictures.
  void WritePicture(const PlateOutcome& P) {
    // The curve's 405 pixels at the default row height of 20 pixels, and a line for the title; the plate's
    // picture (up to about 460 pixels) beside it, from the eighth column (64 pixels each).
    const lxw_row_t Row = Book.NextRow(Pictures, P.MapPng.empty() ? 23 : 25);
    Book.Text(Pictures, Row, 0, P.File);
    Book.Text(Pictures, Row, 1, P.Source.Name + (P.Fitted ? "" : ": " + P.Reason));
    Book.Picture(Pictures, Row + 1, 0, P.Png);
    // Column 7 begins 7 * 64 = 448 pixels from the left, so a wider curve picture would run under
    // this one.
    Book.Picture(Pictures, Row + 1, 7, P.MapPng);
  }

  bool Quality;  // the quality columns and the sheet "acceptance"
  XlsxBook Book;
  XlsxBook::Sheet Wells, Params, Standards, Acceptance, Pictures;
};

}  // namespace

// Out is used only by the textual formats when no output path is given, but the writer keeps a
// pointer to it, so it must outlive the writer. The head may already be written when this returns.
std::unique_ptr<OutputWriter> MakeOutputWriter(const ToolOptions& Options, std::ostream& Out, bool Quality) {
  if (Options.Format == OutputFormat::Xlsx)
    return std::make_unique<XlsxWriter>(Options.Output, Options.XlsxPictures, Quality);
  return std::make_unique<TextualWriter>(Options.Format, Options.Stats, Options.Output, Out, Quality);
}

// Runs the same steps as a streamed output, with an empty path so that the bytes go to the string
// stream. The text is complete only after Finish, which adds the JSON ending.
std::string OutputText(OutputFormat Format, const StatOptions& Options, const std::vector<PlateOutcome>& Plates,
                       bool Quality) {
  std::ostringstream Out;
  const std::unique_ptr<OutputWriter> Writer = std::make_unique<TextualWriter>(Format, Options, "", Out, Quality);
  for (const PlateOutcome& P : Plates) Writer->Write(P, Writer->Render(P));
  Writer->Finish();
  return Out.str();
}

}  // namespace quorvel
