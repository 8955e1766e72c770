#include "tool/outputs.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <xlsxwriter.h>

#include "assay/statstext.h"
#include "models/modeltable.h"
#include "plate/atomicfile.h"
#include "plate/csvrecords.h"
#include "tool/jsonwriter.h"

namespace quorvel {

namespace {

constexpr const char* LineBreak = "\r\n";
constexpr const char* Utf8Bom = "\xEF\xBB\xBF";
constexpr double NaN = NotANumber;

const char* RouteText(const FitPath& Path) { return Path.Route.empty() ? "window" : Path.Route.c_str(); }

// The model's key in the model table ("4pl").
std::string_view ModelKey(int Item) {
  const ModelEntry* Model = ModelByItem(Item);
  return Model ? Model->Key : std::string_view();
}

// The shortest text that reads back as the same double; nothing when not finite.
void AppendShortest(std::string& Out, double Value) {
  if (!std::isfinite(Value)) return;
  char Buffer[32];
  const auto Written = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Out.append(Buffer, Written.ptr);
}

// Several texts joined by Separator, each once, the empty ones left out.
void AppendDistinct(std::string& Out, std::vector<std::string_view>& Seen, std::string_view Text) {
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
  if (P.TooFewStandards)
    return "标准品只有 " + std::to_string(P.Standards) + " 个, 少于模型的 " + std::to_string(P.Parameters) + " 个参数";
  return P.Reason;
}

// --- Text ---

void AppendTextPlate(std::string& Text, const PlateOutcome& P, const StatOptions& Options) {
  const std::string Rule = std::string(66, '#') + LineBreak;
  Text += Rule + "板号: " + P.Source.Name + "    文件: " + P.File + LineBreak + Rule;
  std::vector<UnknownRow> Rows;
  Rows.reserve(P.Samples.size());
  for (const SampleOutcome& S : P.Samples) Rows.push_back(S.Row);
  if (!P.Fitted) {
    const std::string Failure = FailureTextChinese(P);
    Text += "拟合失败: " + Failure + LineBreak;
    for (UnknownRow& Row : Rows) Row.Stat.Reason = Failure;
    if (!Rows.empty()) Text += BuildUnknownsTable(Rows, Options) + LineBreak;
    Text += LineBreak;
    return;
  }
  Text += P.Report + LineBreak;
  Text += BuildStatsSection(P.Stats, Options) + LineBreak;
  if (!Rows.empty()) Text += BuildUnknownsTable(Rows, Options) + LineBreak;
  Text += std::string("拟合引擎: ") + RouteText(P.Path) + LineBreak + LineBreak;
}

// --- The well table of CSV and xlsx ---

const std::vector<const char*> WellColumns{
    "file",   "plate",  "well",    "kind",    "sample",  "dose", "response", "dilution", "excluded", "fitted",
    "back_calculated", "recovery", "concentration", "ci_low", "ci_high", "pi_low", "pi_high", "cv", "flags", "reason"};

using RootField = double RootStat::*;
constexpr RootField RootFields[] = {&RootStat::Concentration, &RootStat::CiLo, &RootStat::CiHi,
                                    &RootStat::PiLo,          &RootStat::PiHi, &RootStat::Cv};

// The flags of a well: fit-failed, excluded, its sample's.
std::string WellFlags(const PlateOutcome& P, const PlateWell& W, const WellOutcome& O) {
  std::string Flags;
  const auto Add = [&Flags](std::string_view Key) {
    if (!Flags.empty()) Flags += ';';
    Flags.append(Key);
  };
  if (!P.Fitted) Add("fit-failed");
  if (W.Excluded) Add("excluded");
  if (O.Sample >= 0)
    for (const std::string& Key : FlagKeys(P.Samples[static_cast<std::size_t>(O.Sample)].Row.Stat.Flags & ~FlagNotFitted))
      Add(Key);
  return Flags;
}

// Why the well's empty cells are empty: the plate's failure, the well's own reason, or its sample's.
std::string WellReason(const PlateOutcome& P, const WellOutcome& O) {
  if (!P.Fitted) return P.Reason;
  if (O.Reason != nullptr) return O.Reason;
  std::string Text;
  if (O.Sample < 0) return Text;
  const UnknownStat& U = P.Samples[static_cast<std::size_t>(O.Sample)].Row.Stat;
  std::vector<std::string_view> Seen;
  AppendDistinct(Text, Seen, U.Reason);
  for (const RootStat& Root : U.Roots) {
    AppendDistinct(Text, Seen, Root.Reason);
    AppendDistinct(Text, Seen, Root.CvReason);
  }
  return Text;
}

// The cells of well I in column order: Sink.Text(text), Sink.Number(value, NaN: empty), Sink.Roots(stat,
// field) for the values of every root of the well's sample.
template <class Sink>
void WellCells(const PlateOutcome& P, std::size_t I, Sink& Out) {
  const PlateWell& W = P.Source.Wells[I];
  const WellOutcome O = I < P.Wells.size() ? P.Wells[I] : WellOutcome{};
  Out.Text(P.File);
  Out.Text(P.Source.Name);
  Out.Text(W.Well);
  Out.Text(WellKindKey(W.Kind));
  Out.Text(W.Sample);
  Out.Number(W.HasDose ? W.Dose : NaN);
  Out.Number(W.HasResponse ? W.Response : NaN);
  Out.Number(W.Dilution);
  Out.Text(W.Excluded ? "x" : "");
  Out.Number(O.Fitted);
  Out.Number(O.BackCalculated);
  Out.Number(O.Recovery);
  for (const RootField Field : RootFields) {
    if (O.Sample >= 0) Out.Roots(P.Samples[static_cast<std::size_t>(O.Sample)].Row.Stat, Field);
    else Out.Number(NaN);
  }
  Out.Text(WellFlags(P, W, O));
  Out.Text(WellReason(P, O));
}

class CsvRow {
 public:
  explicit CsvRow(std::string& Out) : Out(Out) {}
  void Text(std::string_view Cell) {
    Separate();
    AppendCsvCell(Out, Cell);
  }
  void Number(double Value) {
    Separate();
    AppendShortest(Out, Value);
  }
  // Every root's value, ";"-separated (numbers never need quotes).
  void Roots(const UnknownStat& U, RootField Field) {
    Separate();
    for (std::size_t K = 0; K < U.Roots.size(); ++K) {
      if (K > 0) Out += ';';
      AppendShortest(Out, U.Roots[K].*Field);
    }
  }

 private:
  void Separate() {
    if (!First) Out += ',';
    First = false;
  }
  std::string& Out;
  bool First = true;
};

void AppendCsvPlate(std::string& Text, const PlateOutcome& P) {
  for (std::size_t I = 0; I < P.Source.Wells.size(); ++I) {
    CsvRow Row(Text);
    WellCells(P, I, Row);
    Text += LineBreak;
  }
}

// --- JSON ---

void AppendJsonHead(std::string& Out, const StatOptions& Options) {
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
  J.Key("background_value").Number(P.Background);
  J.Key("engine").String(EngineName(S.Engine));
  J.Key("weights").String(WeightsName(S.Weights));
  J.EndObject();
}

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
  if (!P.Fitted) {
    J.Key("n").Int(P.Standards);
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
    J.Key("cv_reason").TextOrNull(std::isnan(U.Cv) ? std::string_view(U.CvReason) : std::string_view());
    J.Key("results").BeginArray();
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
    if (O.Sample >= 0) J.Int(O.Sample);
    else J.Null();
    J.Key("reason").TextOrNull(O.Reason != nullptr ? std::string_view(O.Reason) : std::string_view());
    J.EndObject();
  }
  J.EndArray();
}

// One plate as an element of the "plates" array (two levels deep).
void AppendJsonPlate(std::string& Out, const PlateOutcome& P) {
  JsonWriter J(Out, 2);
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
  J.EndObject();
}

// --- Text, CSV and JSON as a stream of bytes ---

class TextualWriter final : public OutputWriter {
 public:
  TextualWriter(OutputFormat Format, const StatOptions& Options, const std::string& Path, std::ostream& Out)
      : Format(Format), Options(Options), Stream(&Out) {
    if (!Path.empty() && Path != "-") {
      File = std::make_unique<AtomicFile>(Path);
      Stream = nullptr;
    }
    std::string Head;
    if (Format == OutputFormat::Csv) {
      Head = Utf8Bom;
      for (std::size_t C = 0; C < WellColumns.size(); ++C) (Head += C ? "," : "") += WellColumns[C];
      Head += LineBreak;
    } else if (Format == OutputFormat::Json) {
      AppendJsonHead(Head, Options);
    }
    Emit(Head);
  }

  std::string Render(const PlateOutcome& P) const override {
    std::string Bytes;
    // About what a plate takes, so that the text is not copied as it grows.
    const std::size_t Wells = P.Source.Wells.size();
    Bytes.reserve(Format == OutputFormat::Json ? 12288 + 960 * Wells
                  : Format == OutputFormat::Csv ? 192 * Wells
                                                : 4096 + 256 * Wells);
    if (Format == OutputFormat::Text) AppendTextPlate(Bytes, P, Options);
    else if (Format == OutputFormat::Csv) AppendCsvPlate(Bytes, P);
    else AppendJsonPlate(Bytes, P);
    return Bytes;
  }

  void Write(const PlateOutcome& /*P*/, const std::string& Rendered) override {
    if (Format == OutputFormat::Json) {
      Emit(Count == 0 ? "\n    " : ",\n    ");
    }
    Emit(Rendered);
    ++Count;
  }

  void Finish() override {
    if (Format == OutputFormat::Json) Emit(Count == 0 ? "]\n}\n" : "\n  ]\n}\n");
    if (File) {
      File->Commit();
    } else {
      Stream->flush();
      if (!*Stream) throw std::runtime_error("cannot write to standard output");
    }
  }

 private:
  void Emit(std::string_view Bytes) {
    if (File) {
      File->Write(Bytes);
    } else {
      Stream->write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
      if (!*Stream) throw std::runtime_error("cannot write to standard output");
    }
  }

  OutputFormat Format;
  StatOptions Options;
  std::ostream* Stream;
  std::unique_ptr<AtomicFile> File;
  std::size_t Count = 0;
};

// --- xlsx ---

// libxlsxwriter writes its errors to C's standard error itself. Run runs with stderr pointed at a buffer
// (glibc's stderr is a variable) and returns what was written there; the tool words the error itself. Only
// the writing thread writes to C's stderr while a workbook is open (the progress line too).
template <class F>
std::string Quietly(F&& Run) {
  char* Buffer = nullptr;
  std::size_t Size = 0;
  std::FILE* Capture = ::open_memstream(&Buffer, &Size);
  std::FILE* Saved = stderr;
  if (Capture != nullptr) stderr = Capture;
  Run();
  stderr = Saved;
  std::string Said;
  if (Capture != nullptr) {
    std::fclose(Capture);
    Said.assign(Buffer, Size);
    std::free(Buffer);
  }
  return Said;
}

// The cells of a row of the wells sheet: numbers as numbers (several roots as their text), texts as texts.
class XlsxRow {
 public:
  XlsxRow(lxw_worksheet* Sheet, lxw_row_t Row) : Sheet(Sheet), Row(Row) {}
  lxw_error Error = LXW_NO_ERROR;
  void Text(std::string_view Cell) {
    if (!Cell.empty()) Keep(worksheet_write_string(Sheet, Row, Col, std::string(Cell).c_str(), nullptr));
    ++Col;
  }
  void Number(double Value) {
    if (std::isfinite(Value)) Keep(worksheet_write_number(Sheet, Row, Col, Value, nullptr));
    ++Col;
  }
  void Roots(const UnknownStat& U, RootField Field) {
    if (U.Roots.size() == 1) return Number(U.Roots[0].*Field);
    std::string Cell;
    CsvRow(Cell).Roots(U, Field);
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

class XlsxWriter final : public OutputWriter {
 public:
  XlsxWriter(const std::string& Path, bool WithPictures) : File(Path) {
    lxw_workbook_options Options{};
    // Each row goes to a temporary file of the library's as it is written: memory stays flat.
    Options.constant_memory = LXW_TRUE;
    Options.use_zip64 = LXW_TRUE;
    const std::string Name = File.OpenName();
    const std::string Said = Quietly([&] { Book = workbook_new_opt(Name.c_str(), &Options); });
    if (Book == nullptr) Fail(Said, LXW_ERROR_CREATING_XLSX_FILE);
    Bold = workbook_add_format(Book);
    format_set_bold(Bold);
    Wells.Sheet = AddSheet("wells");
    Params.Sheet = AddSheet("parameters");
    Standards.Sheet = AddSheet("standards");
    if (WithPictures) Pictures.Sheet = AddSheet("pictures");
    std::vector<const char*> WellHeader(WellColumns.begin(), WellColumns.end());
    Header(Wells, WellHeader);
    Header(Params, {"file", "plate", "model", "parameter", "estimate", "se", "low", "high", "fitted", "reason"});
    Header(Standards, {"file", "plate", "dose", "wells", "mean_response", "cv", "back_calculated", "recovery",
                       "accepted", "reason", "lloq", "uloq"});
  }
  ~XlsxWriter() override {
    if (Book != nullptr) lxw_workbook_free(Book);
  }

  std::string Render(const PlateOutcome& /*P*/) const override { return {}; }

  void Write(const PlateOutcome& P, const std::string& /*Rendered*/) override {
    for (std::size_t I = 0; I < P.Source.Wells.size(); ++I) {
      XlsxRow Row(Wells.Sheet, NextRow(Wells, "wells"));
      WellCells(P, I, Row);
      Check(Row.Error);
    }
    WriteParameters(P);
    WriteLevels(P);
    if (Pictures.Sheet != nullptr) WritePicture(P);
  }

  void Finish() override {
    lxw_workbook* Closing = Book;
    Book = nullptr;
    lxw_error Error = LXW_NO_ERROR;
    const std::string Said = Quietly([&] { Error = workbook_close(Closing); });
    Check(Error, Said);
    File.Commit();
  }

 private:
  struct Sheet {
    lxw_worksheet* Sheet = nullptr;
    lxw_row_t Next = 0;
  };

  // An error of the library as the tool's: what the system said when the library quotes it, else the library's
  // words for the code.
  [[noreturn]] void Fail(const std::string& Said, lxw_error Error) const {
    constexpr std::string_view System = "System error = ";
    std::string Why;
    if (const std::size_t At = Said.find(System); At != std::string::npos) {
      Why = Said.substr(At + System.size());
      while (!Why.empty() && (Why.back() == '\n' || Why.back() == '\r' || Why.back() == '.')) Why.pop_back();
    }
    if (Why.empty()) Why = lxw_strerror(Error);
    throw std::runtime_error("cannot write '" + File.Path() + "': " + Why);
  }
  void Check(lxw_error Error, const std::string& Said = {}) const {
    if (Error != LXW_NO_ERROR) Fail(Said, Error);
  }

  lxw_worksheet* AddSheet(const char* Name) {
    lxw_worksheet* Added = nullptr;
    const std::string Said = Quietly([&] { Added = workbook_add_worksheet(Book, Name); });
    if (Added == nullptr || Said.find("[ERROR]") != std::string::npos) Fail(Said, LXW_ERROR_CREATING_TMPFILE);
    return Added;
  }

  lxw_row_t NextRow(Sheet& S, const char* Name, lxw_row_t Rows = 1) {
    if (S.Next + Rows > LXW_ROW_MAX)
      throw std::runtime_error("cannot write '" + File.Path() + "': the sheet '" + Name +
                               "' would need more than 1,048,576 rows (write CSV or JSON instead)");
    const lxw_row_t Row = S.Next;
    S.Next += Rows;
    return Row;
  }

  void Header(Sheet& S, const std::vector<const char*>& Names) {
    const lxw_row_t Row = NextRow(S, "");
    for (std::size_t C = 0; C < Names.size(); ++C)
      Check(worksheet_write_string(S.Sheet, Row, static_cast<lxw_col_t>(C), Names[C], Bold));
  }

  void TextCell(lxw_worksheet* Sheet, lxw_row_t Row, lxw_col_t Col, const std::string& Text) {
    if (!Text.empty()) Check(worksheet_write_string(Sheet, Row, Col, Text.c_str(), nullptr));
  }
  void NumberCell(lxw_worksheet* Sheet, lxw_row_t Row, lxw_col_t Col, double Value) {
    if (std::isfinite(Value)) Check(worksheet_write_number(Sheet, Row, Col, Value, nullptr));
  }

  void WriteParameters(const PlateOutcome& P) {
    const std::string Model(ModelKey(P.Settings.ModelItem));
    const auto Lead = [&](lxw_row_t Row) {
      TextCell(Params.Sheet, Row, 0, P.File);
      TextCell(Params.Sheet, Row, 1, P.Source.Name);
      TextCell(Params.Sheet, Row, 2, Model);
    };
    if (!P.Fitted || P.Stats.Params.empty()) {
      const lxw_row_t Row = NextRow(Params, "parameters");
      Lead(Row);
      TextCell(Params.Sheet, Row, 8, P.Fitted ? "yes" : "no");
      TextCell(Params.Sheet, Row, 9, P.Fitted ? ParamRemark(P.Stats) : P.Reason);
      return;
    }
    for (const ParamStat& Q : P.Stats.Params) {
      const lxw_row_t Row = NextRow(Params, "parameters");
      Lead(Row);
      TextCell(Params.Sheet, Row, 3, Q.Label.empty() ? Q.Name : Q.Label);
      NumberCell(Params.Sheet, Row, 4, Q.Estimate);
      NumberCell(Params.Sheet, Row, 5, Q.Se);
      NumberCell(Params.Sheet, Row, 6, Q.Lo);
      NumberCell(Params.Sheet, Row, 7, Q.Hi);
      TextCell(Params.Sheet, Row, 8, "yes");
      TextCell(Params.Sheet, Row, 9, ParamRemark(P.Stats));
    }
  }

  void WriteLevels(const PlateOutcome& P) {
    for (const LevelStat& L : P.Stats.Levels) {
      const lxw_row_t Row = NextRow(Standards, "standards");
      lxw_worksheet* S = Standards.Sheet;
      TextCell(S, Row, 0, P.File);
      TextCell(S, Row, 1, P.Source.Name);
      NumberCell(S, Row, 2, L.Dose);
      NumberCell(S, Row, 3, L.Wells);
      NumberCell(S, Row, 4, L.MeanResponse);
      NumberCell(S, Row, 5, L.Cv);
      NumberCell(S, Row, 6, L.BackCalculated);
      NumberCell(S, Row, 7, L.Recovery);
      TextCell(S, Row, 8, L.Accepted ? "yes" : "no");
      std::string Reason = L.Reason;
      if (!L.CvReason.empty()) Reason += (Reason.empty() ? "cv: " : "; cv: ") + L.CvReason;
      TextCell(S, Row, 9, Reason);
      if (P.Stats.HasRange) {
        NumberCell(S, Row, 10, P.Stats.Lloq);
        NumberCell(S, Row, 11, P.Stats.Uloq);
      }
    }
  }

  void WritePicture(const PlateOutcome& P) {
    // The curve's 405 pixels at the default row height of 20 pixels, and a line for the title; the plate's
    // picture (up to about 460 pixels) beside it, from the eighth column (64 pixels each).
    const lxw_row_t Row = NextRow(Pictures, "pictures", P.MapPng.empty() ? 23 : 25);
    TextCell(Pictures.Sheet, Row, 0, P.File);
    TextCell(Pictures.Sheet, Row, 1, P.Source.Name + (P.Fitted ? "" : ": " + P.Reason));
    const auto Insert = [&](lxw_col_t Column, const std::string& Png) {
      if (Png.empty()) return;
      lxw_error Error = LXW_NO_ERROR;
      const std::string Said = Quietly([&] {
        Error = worksheet_insert_image_buffer(Pictures.Sheet, Row + 1, Column,
                                              reinterpret_cast<const unsigned char*>(Png.data()), Png.size());
      });
      Check(Error, Said);
    };
    Insert(0, P.Png);
    Insert(7, P.MapPng);
  }

  AtomicFile File;
  lxw_workbook* Book = nullptr;
  lxw_format* Bold = nullptr;
  Sheet Wells, Params, Standards, Pictures;
};

}  // namespace

std::unique_ptr<OutputWriter> MakeOutputWriter(const ToolOptions& Options, std::ostream& Out) {
  if (Options.Format == OutputFormat::Xlsx) return std::make_unique<XlsxWriter>(Options.Output, Options.XlsxPictures);
  return std::make_unique<TextualWriter>(Options.Format, Options.Stats, Options.Output, Out);
}

std::string OutputText(OutputFormat Format, const StatOptions& Options, const std::vector<PlateOutcome>& Plates) {
  std::ostringstream Out;
  const std::unique_ptr<OutputWriter> Writer = std::make_unique<TextualWriter>(Format, Options, "", Out);
  for (const PlateOutcome& P : Plates) Writer->Write(P, Writer->Render(P));
  Writer->Finish();
  return Out.str();
}

}  // namespace quorvel
