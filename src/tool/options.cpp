/*
 * Turns the command line into ToolOptions and works out the settings each plate is fitted with.
 * ParseCommandLine lets CLI11 fill Options and some local texts, then checks those texts and
 * converts them, leaving the settings of the fit as optional texts in Options.Overrides. Later
 * ResolveSettings applies a file's own setting lines to default settings and the overrides after
 * them, so the command line wins. ApplyOverrides serves both stages: on throwaway settings while
 * parsing, to refuse a bad value early, and on the real ones for each plate. Errors of the command
 * line come back as text with status 2, those of a file are thrown as PlateReadError.
 */
#include "tool/options.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>
#include <thread>

#include <CLI/CLI.hpp>

#include "assay/numtext.h"
#include "plate/plateacceptance.h"
#include "plate/platepotency.h"

namespace quorvel {

namespace {

// Pairs each setting key with the address of its optional text. The pointers lead into O, so the
// list must not outlive it. The order here is the order in which ApplyOverrides applies the
// settings and in which it finds the first bad one.
std::vector<std::pair<std::string_view, const std::optional<std::string>*>> OverrideList(const SettingOverrides& O) {
  return {{"model", &O.Model},           {"const-term", &O.ConstTerm}, {"general", &O.General},
          {"x-transform", &O.XTransform}, {"y-transform", &O.YTransform}, {"background", &O.Background},
          {"x-title", &O.XTitle},        {"y-title", &O.YTitle},       {"engine", &O.Engine},
          {"weights", &O.Weights},       {"potency-model", &O.PotencyModel}, {"design", &O.Design},
          {"doses", &O.Doses},           {"equivalence", &O.Equivalence}};
}

// The names a setting takes, as the help lists them.
std::string ModelKeys() {
  std::string Text;
  for (const ModelEntry& Model : ModelTable()) Text.append(Text.empty() ? "" : ", ").append(Model.Key);
  return Text;
}
// Codes run from 0 to TransformCount - 1, and code 0 is the one that gets no comma before it.
std::string TransformNames() {
  std::string Text;
  for (int Code = 0; Code < TransformCount; ++Code) Text.append(Code ? ", " : "").append(TransformName(Code));
  return Text;
}

// The options of --potency into Options (--model becomes the potency's model); "" when they are consistent,
// else the usage error: a potency option without --potency, an option of the curve fit with it.
std::string PotencyCommandLine(const CLI::App& App, const std::vector<std::string>& Doses,
                               const std::vector<std::string>& Margins, const std::vector<std::string>& Assigned,
                               ToolOptions& Options) {
  SettingOverrides& O = Options.Overrides;
  // Repeated options become one setting value: --doses 2-5 --doses T1=3-6 gives "2-5; T1=3-6".
  const auto Joined = [](const std::vector<std::string>& Items) {
    std::string Text;
    for (const std::string& Item : Items) Text += (Text.empty() ? "" : "; ") + Item;
    return Text;
  };
  if (!Doses.empty()) O.Doses = Joined(Doses);
  if (!Margins.empty()) O.Equivalence = Joined(Margins);
  // Asked by App.count and not by value, so an option counts as used whatever text it was given.
  if (!Options.Potency) {
    for (const char* Name : {"--design", "--doses", "--equivalence", "--assigned", "--combine"})
      if (App.count(Name) > 0) return std::string(Name) + " needs --potency";
    return {};
  }
  // The potency analysis takes the responses as measured (its transform --y-transform), ln of the doses, its
  // own joint fit, and draws its own picture on a log-dose axis.
  for (const char* Name : {"--const-term", "--no-const-term", "--general", "--no-general", "--x-transform",
                           "--background", "--engine", "--weights", "--x-title", "--y-title", "--recovery", "--cv",
                           "--log-x", "--guideline", "--qc", "--qc-fraction", "--compare", "--exclude-outliers"})
    if (App.count(Name) > 0) return std::string(Name) + " does not apply to --potency";
  // The model is tried on a scratch object first, so that an error names --model, the option the
  // user typed; ApplyOverrides would name potency-model. Model is then emptied, which keeps it
  // from being applied as a curve model and keeps ParseCommandLine's "auto" branch from seeing it.
  if (O.Model) {
    PotencyOptions Scratch;
    if (const std::string Problem = ApplyPotencySetting(Scratch, "potency-model", *O.Model); !Problem.empty())
      return "--model: " + Problem;
    O.PotencyModel = O.Model;
    O.Model.reset();
  }
  for (const std::string& Item : Assigned) {
    // The last equals sign splits, so a name may hold one itself: "A=B=500" is the name "A=B" with
    // the value 500.
    const std::size_t Equals = Item.rfind('=');
    double Value = 0;
    const std::string Name(Equals == std::string::npos ? "" : TrimControl(std::string_view(Item).substr(0, Equals)));
    // The test for a missing sign comes first and ends the chain before the text is parsed as a
    // number. The range test is a negated conjunction, so NaN is refused along with zero, negative
    // and infinite values.
    if (Equals == std::string::npos || Name.empty() || !ParseNumber(Item.substr(Equals + 1), Value, ".") ||
        !(Value > 0 && std::isfinite(Value)))
      return "--assigned must be NAME=VALUE with a potency above 0 (e.g. std=1000 or T1=500), not '" + Item + "'";
    Options.Assigned.emplace_back(Name, Value);
  }
  return {};
}

// "20,25": the inner and the edge limit.
bool ParsePair(const std::string& Text, double& Inner, double& Edge) {
  // One number serves as both limits: "20" gives 20 and 20, "20,25" gives 20 and 25. Inner may
  // already be written when the second number fails, so the caller must not use the limits after
  // false.
  const std::size_t Comma = Text.find(',');
  if (Comma == std::string::npos) {
    if (!ParseNumber(Text, Inner, ".")) return false;
    Edge = Inner;
  } else if (!ParseNumber(Text.substr(0, Comma), Inner, ".") || !ParseNumber(Text.substr(Comma + 1), Edge, ".")) {
    return false;
  }
  // Zero is accepted; NaN fails the comparison and is refused like a negative number.
  return Inner >= 0 && Edge >= 0;
}

}  // namespace

// Returns "" or the first problem with its option's name in front. Overrides that were not given
// are skipped and leave S as it was. After a problem S keeps the settings applied before it, so
// the caller should drop it.
std::string ApplyOverrides(PlateSettings& S, const SettingOverrides& Overrides) {
  for (const auto& [Key, Value] : OverrideList(Overrides)) {
    if (!Value->has_value()) continue;
    const std::string Problem = ApplySetting(S, Key, **Value);
    if (!Problem.empty()) return "--" + std::string(Key) + ": " + Problem;
  }
  return {};
}

// The given overrides in the form of a file's setting lines, in OverrideList's order, without
// checking them.
SettingLines OverrideLines(const SettingOverrides& Overrides) {
  SettingLines Lines;
  for (const auto& [Key, Value] : OverrideList(Overrides))
    if (Value->has_value()) Lines.emplace_back(Key, **Value);
  return Lines;
}

PlateReadOptions PlateReadOptionsFor(const ToolOptions& Options) {
  PlateReadOptions Read;
  Read.Encoding = Options.Encoding;
  Read.Charset = Options.Charset;
  // The dose check is built from the command line's settings, in which "auto" already stands as
  // the 4PL's key once ParseCommandLine has succeeded. A potency run leaves CheckWell at its
  // default.
  if (!Options.Potency) Read.CheckWell = ModelDoseCheck(OverrideLines(Options.Overrides));
  return Read;
}

namespace {

// Starts from default settings, applies the lines in file order and the overrides last. Each line
// is checked even when an override will replace its value, so a bad line in the file stops the run
// all the same.
PlateSettings Resolve(const std::string& File, const SettingLines& Lines, const std::vector<SettingPlace>& Places,
                      const SettingOverrides& Overrides) {
  PlateSettings S;
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    const auto& [Key, Value] = Lines[I];
    bool AtKey = false;
    // Plate sources have refused the export's own keys in plate files; here they may come from an export.
    std::string Problem = SettingProblem(Key, Value, true, AtKey);
    // ApplySetting runs only when SettingProblem had no objection. AtKey starts as false for each
    // line and chooses between the key's and the value's column below.
    if (Problem.empty()) Problem = ApplySetting(S, Key, Value);
    if (Problem.empty()) continue;
    if (I < Places.size() && Places[I].Line > 0)
      throw PlateReadError(File, Places[I].Line, AtKey ? Places[I].KeyColumn : Places[I].ValueColumn, Problem);
    throw PlateReadError(File, 0, 0, "# " + Key + ": " + Problem);
  }
  // ParseCommandLine has tried the same overrides on default settings; here they meet the file's
  // own. A refusal is reported under the program's name, as no single line of the file can be
  // blamed.
  const std::string Problem = ApplyOverrides(S, Overrides);
  if (!Problem.empty()) throw PlateReadError("quorvel-fit", 0, 0, Problem);
  return S;
}

}  // namespace

PlateSettings ResolveSettings(const PlateFile& File, const SettingOverrides& Overrides) {
  return Resolve(File.Path, File.Settings, File.SettingPlaces, Overrides);
}

// The same order and errors as for a PlateFile, with the source's name standing for the path.
PlateSettings ResolveSettings(const PlateSource& Source, const SettingOverrides& Overrides) {
  return Resolve(Source.Name(), Source.Settings(), Source.SettingPlaces(), Overrides);
}

// Returns -1 when the run should go on, 0 when help was asked for and 2 for a usage error. Nothing
// is printed here: the caller writes Out and Err. CLI11 keeps references to the variables bound
// below, so they must all live until parse has returned.
int ParseCommandLine(int Argc, char** Argv, ToolOptions& Options, std::string& Out, std::string& Err) {
  CLI::App App{
      "quorvel-fit: fits the standard curve of each plate in CSV/TSV plate files and reports concentrations with "
      "their intervals, recovery of the standards and quantification limits; with --potency, the relative "
      "potency of each plate's test preparations against its standard.",
      "quorvel-fit"};
  App.get_formatter()->column_width(34);
  App.add_option("files", Options.Inputs, "plate files (CSV or TSV; - reads standard input)")->required();

  // The members are optional texts: one that stays empty means the option was not given, and the
  // file's setting stands.
  SettingOverrides& O = Options.Overrides;
  App.add_option("--model", O.Model,
                 ModelKeys() + ", or the item 0-9 (default " + std::string(DefaultModelKey) +
                     "); auto: the 4pl, or the 5pl when it converged and the F test prefers it (p < 0.05); "
                     "with --potency: parallel-line (default), 4pl or 5pl");
  // Both flags of a pair write the same field, as the text "yes" or "no" that a setting line would
  // hold. With neither, the field stays empty.
  App.add_flag_callback("--const-term", [&O] { O.ConstTerm = "yes"; }, "the logistic and exponential with a constant term (default)");
  App.add_flag_callback("--no-const-term", [&O] { O.ConstTerm = "no"; }, "without the constant term");
  App.add_flag_callback("--general", [&O] { O.General = "yes"; }, "the general form of the logistic");
  App.add_flag_callback("--no-general", [&O] { O.General = "no"; }, "the plain logistic (default)");
  App.add_option("--x-transform", O.XTransform, TransformNames());
  App.add_option("--y-transform", O.YTransform, TransformNames());
  App.add_option("--background", O.Background, "a value to subtract from every response, or 'blank' (the mean of the plate's blank wells)");
  App.add_option("--x-title", O.XTitle, "the picture's X title");
  App.add_option("--y-title", O.YTitle, "the picture's Y title");
  App.add_option("--engine", O.Engine, "precise (MINPACK, default) or window (the window's fit, bit for bit)");
  App.add_option("--weights", O.Weights, "none, 1/y or 1/y2");

  App.add_option("--layout", Options.Layout,
                 "the plate layout of reader exports (grids of the plate's shape; default: the export's '# layout:' line)");
  App.add_option("--sheet", Options.Sheet, "the worksheet of an xlsx export (default: the first)");
  App.add_option("--reference", Options.Reference,
                 "the reference wavelength's block of an export, subtracted well by well (e.g. '630 nm')");
  std::string Encoding = "auto";
  App.add_option("--encoding", Encoding,
                 "auto, utf-8, gb18030 or any encoding iconv knows, e.g. latin1 (auto: UTF-8 when valid, else GB18030)")
      ->check(CLI::Validator(
          [](std::string& Name) {
            // The validator only judges the name, and an empty string means accepted. What
            // EncodingByName finds is dropped here and looked up again after the parse.
            TextEncoding Ignored;
            std::string Charset;
            return EncodingByName(Name, Ignored, Charset) ? std::string() : "unknown encoding '" + Name + "'";
          },
          "ENCODING"));
  double Level = 0.95;
  App.add_option("--level", Level, "confidence level of every interval (default 0.95)")
      ->check(CLI::Range(0.5, 0.9999));
  // Kept as text because one or two numbers are allowed. The defaults pass through ParsePair like
  // typed values.
  std::string Recovery = "20,25", Cv = "20,25";
  App.add_option("--recovery", Recovery, "accepted recovery deviation in percent, inner and edge levels (default 20,25)");
  App.add_option("--cv", Cv, "accepted replicate CV in percent, inner and edge levels (default 20,25)");
  // The quality review: each plate's QCs judged, the run's verdict, the model comparison, the outlier tests.
  std::string Guideline, Qc, QcFraction, Compare;
  App.add_option("--guideline", Guideline,
                 "acceptance rules: lba (ligand binding, default) or chromatography; asks for the quality review")
      ->check(CLI::IsMember({"lba", "chromatography"}, CLI::ignore_case));
  App.add_option("--qc", Qc, "QC limits in percent of nominal, inner and at the ends of the range (lba 20,25)");
  App.add_option("--qc-fraction", QcFraction,
                 "QCs accepted at least, percent of all QC wells and of each level's (default 67,50)");
  App.add_option("--compare", Compare, "models fitted side by side: RSS, F test, AICc, Akaike weights, lack of fit (e.g. 4pl,5pl)");
  bool ExcludeOutliers = false;
  App.add_flag("--exclude-outliers", ExcludeOutliers,
               "refit once without the standards the outlier tests flag; the first fit is kept in the output");
  std::string Format = "text";
  App.add_option("--format", Format, "text, csv, json or xlsx (default text)")
      ->check(CLI::IsMember({"text", "csv", "json", "xlsx"}, CLI::ignore_case));
  App.add_option("--output,-o", Options.Output, "output file (default standard output; required for xlsx)");
  App.add_option("--plot", Options.PlotDir, "folder for one PNG picture per plate");
  App.add_flag("--xlsx-pictures", Options.XlsxPictures, "xlsx: each plate's picture on the sheet \"pictures\"");
  App.add_flag("--log-x", Options.LogX, "pictures with a log-dose axis");
  // The range starts at 1, so a 0 found in Jobs after the parse means that the option was not
  // given.
  App.add_option("--jobs,-j", Options.Jobs, "plates fitted in parallel (default: the number of cores)")
      ->check(CLI::Range(1, 1024));
  bool NoProgress = false;
  App.add_flag("--no-progress", NoProgress, "no progress bar on a terminal");
  App.add_option("--lang", Options.Language,
                 "en or zh: the text and the CSV headings in English or Chinese (default: Chinese text, English CSV headings)")
      ->check(CLI::IsMember({"en", "zh"}));

  const CLI::Option* RecoveryOption = App.get_option("--recovery");
  const CLI::Option* CvOption = App.get_option("--cv");
  App.add_flag("--potency", Options.Potency,
               "relative potency: each plate's test wells (one preparation per sample name) against its std wells");
  App.add_option("--design", O.Design, "--potency: the design of the parallel line (default cr)")
      ->check(CLI::IsMember({"cr", "blocks", "latin"}, CLI::ignore_case));
  // These three can be repeated. Without allow_extra_args(false) a vector option would also take
  // the arguments after it: in "--doses 2-5 plate.csv" the file would become a dose range.
  std::vector<std::string> Doses, Margins, Assigned;
  App.add_option("--doses", Doses,
                 "--potency: the parallel line's doses as ranks in ascending order, FIRST-LAST (e.g. 2-5), FIRST- "
                 "or all, or NAME=2-5 for one preparation; repeatable (default all)")
      ->allow_extra_args(false);
  App.add_option("--equivalence", Margins,
                 "--potency: equivalence margins LOW,HIGH of the ratios of the test's curve to the standard's, or "
                 "slope=, range=, asymmetry=LOW,HIGH for one; repeatable (default none: no equivalence test)")
      ->allow_extra_args(false);
  App.add_option("--assigned", Assigned,
                 "--potency: NAME=VALUE, the assigned potency of the standard (std=VALUE) or the assumed potency "
                 "of a test, over the assigned column; repeatable")
      ->allow_extra_args(false);
  App.add_flag("--combine", Options.Combine, "--potency: combine the assays of each test over all plates and files");

  try {
    // CLI11 throws for a help request too, with exit code 0. App.exit writes the message to the
    // two string streams, and every other code becomes 2.
    App.parse(Argc, Argv);
  } catch (const CLI::ParseError& E) {
    std::ostringstream OutStream, ErrStream;
    const int Status = App.exit(E, OutStream, ErrStream);
    Out = OutStream.str();
    Err = ErrStream.str();
    return Status == 0 ? 0 : 2;
  }

  // The result needs no test, since the validator has already accepted a name that was given.
  EncodingByName(Encoding, Options.Encoding, Options.Charset);
  // check() tests the text without changing it, so "CSV" passes the case-blind test and arrives
  // here as typed.
  const std::string LowerFormat = LowerAscii(Format);
  Options.Format = LowerFormat == "csv"    ? OutputFormat::Csv
                   : LowerFormat == "json" ? OutputFormat::Json
                   : LowerFormat == "xlsx" ? OutputFormat::Xlsx
                                           : OutputFormat::Text;
  Options.Stats.Level = Level;
  Options.Progress = !NoProgress;
  // hardware_concurrency may return 0 when the number is unknown; at least one job is used then.
  if (Options.Jobs == 0) Options.Jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  // Fills Err and yields the exit status, so that a failed check can end the parse with a single
  // return.
  const auto Usage = [&Err](const std::string& Message) {
    Err = "quorvel-fit: error: " + Message + "\nRun with --help for more information.\n";
    return 2;
  };
  // A typed "20,25" looks the same as the default text, so only the count tells whether the user
  // gave the limits.
  Options.RecoveryGiven = RecoveryOption->count() > 0;
  Options.CvGiven = CvOption->count() > 0;
  if (!ParsePair(Recovery, Options.Stats.InnerRecovery, Options.Stats.EdgeRecovery))
    return Usage("--recovery must be one or two non-negative numbers, e.g. 20,25");
  if (!ParsePair(Cv, Options.Stats.InnerCv, Options.Stats.EdgeCv))
    return Usage("--cv must be one or two non-negative numbers, e.g. 20,25");
  if (Options.Format == OutputFormat::Xlsx && Options.Output.empty()) return Usage("--format xlsx needs --output");
  // Must come before the "auto" branch and the final check: it moves --model away from the curve
  // fit and joins --doses and --equivalence into the overrides that are checked last.
  if (const std::string Problem = PotencyCommandLine(App, Doses, Margins, Assigned, Options); !Problem.empty())
    return Usage(Problem);
  // The review's options as the setting lines of the same names, checked as a file's lines are.
  const std::pair<const char*, const std::string*> Quality[] = {
      {"guideline", &Guideline}, {"qc", &Qc}, {"qc-fraction", &QcFraction}, {"compare", &Compare}};
  // Scratch takes the values only to have them checked, one on top of the other; what goes on is
  // the text in QualityLines.
  QualitySettings Scratch;
  for (const auto& [Key, Value] : Quality) {
    // Options that were not given are skipped by count, so an empty text that was typed still
    // reaches the check.
    if (App.get_option(std::string("--") + Key)->count() == 0) continue;
    if (const std::string Problem = ApplyQualitySetting(Scratch, Key, *Value); !Problem.empty())
      return Usage("--" + std::string(Key) + ": " + Problem);
    Options.QualityLines.emplace_back(Key, *Value);
  }
  if (ExcludeOutliers) Options.QualityLines.emplace_back("exclude-outliers", "yes");
  // "auto" is turned into a flag plus the 4PL's key, so the overrides name a definite model from
  // here on. Case and surrounding blanks do not matter. With --potency the branch is not reached,
  // as Model is empty by now.
  if (O.Model && LowerAscii(TrimControl(*O.Model)) == "auto") {
    Options.AutoModel = true;
    O.Model = std::string(ModelByNumber(Logistic4Model)->Key);  // the 5PL takes the same doses
  }
  // Checked here, so that a bad value stops the run before any file is read.
  PlateSettings Check;
  // Check is thrown away; ResolveSettings applies the overrides again for each plate, over the
  // file's own settings.
  if (const std::string Problem = ApplyOverrides(Check, O); !Problem.empty()) return Usage(Problem);
  return -1;
}

}  // namespace quorvel
