#include "tool/options.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>

#include "assay/numtext.h"

namespace quorvel {

namespace {

std::string Lower(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  return Text;
}

bool ParseSwitch(const std::string& Value, bool& Result) {
  const std::string V = Lower(std::string(TrimControl(Value)));
  if (V == "yes" || V == "true" || V == "1" || V == "on" || V == "是") {
    Result = true;
    return true;
  }
  if (V == "no" || V == "false" || V == "0" || V == "off" || V == "否") {
    Result = false;
    return true;
  }
  return false;
}

// One setting applied to S; the reason in words when its value is not valid.
std::optional<std::string> ApplySetting(PlateSettings& S, const std::string& Key, const std::string& Value) {
  const std::string V(TrimControl(Value));
  if (Key == "model") {
    const int Item = ModelItemByName(Lower(V));
    if (Item < 0) return "unknown model '" + V + "'";
    S.ModelItem = Item;
  } else if (Key == "const-term") {
    if (!ParseSwitch(V, S.ConstTerm)) return "const-term must be yes or no, not '" + V + "'";
  } else if (Key == "general") {
    if (!ParseSwitch(V, S.GeneralForm)) return "general must be yes or no, not '" + V + "'";
  } else if (Key == "x-transform" || Key == "y-transform") {
    const int Code = TransformByName(Lower(V));
    if (Code < 0) return "unknown transform '" + V + "'";
    (Key == "x-transform" ? S.XTransform : S.YTransform) = Code;
  } else if (Key == "background") {
    const std::string L = Lower(V);
    if (L.empty() || L == "none") {
      S.BackgroundKind = PlateSettings::Background::None;
    } else if (L == "blank") {
      S.BackgroundKind = PlateSettings::Background::Blank;
    } else if (ParseNumber(V, S.BackgroundValue, ".")) {
      S.BackgroundKind = PlateSettings::Background::Value;
    } else {
      return "background must be a number, 'blank' or 'none', not '" + V + "'";
    }
  } else if (Key == "x-title") {
    S.XTitle = V;
  } else if (Key == "y-title") {
    S.YTitle = V;
  } else if (Key == "engine") {
    const std::string L = Lower(V);
    if (L == "precise") S.Engine = FitEngine::Precise;
    else if (L == "window") S.Engine = FitEngine::Window;
    else return "engine must be precise or window, not '" + V + "'";
  } else if (Key == "weights") {
    const std::string L = Lower(V);
    if (L == "none") S.Weights = WeightRule::None;
    else if (L == "1/y") S.Weights = WeightRule::InverseY;
    else if (L == "1/y2" || L == "1/y^2") S.Weights = WeightRule::InverseY2;
    else return "weights must be none, 1/y or 1/y2, not '" + V + "'";
  }
  // Other keys belong to other programs (or to later versions): ignored.
  return std::nullopt;
}

std::vector<std::pair<std::string, const std::optional<std::string>*>> OverrideList(const SettingOverrides& O) {
  return {{"model", &O.Model},           {"const-term", &O.ConstTerm}, {"general", &O.General},
          {"x-transform", &O.XTransform}, {"y-transform", &O.YTransform}, {"background", &O.Background},
          {"x-title", &O.XTitle},        {"y-title", &O.YTitle},       {"engine", &O.Engine},
          {"weights", &O.Weights}};
}

// "20,25": the inner and the edge limit.
bool ParsePair(const std::string& Text, double& Inner, double& Edge) {
  const std::size_t Comma = Text.find(',');
  if (Comma == std::string::npos) {
    if (!ParseNumber(Text, Inner, ".")) return false;
    Edge = Inner;
  } else if (!ParseNumber(Text.substr(0, Comma), Inner, ".") || !ParseNumber(Text.substr(Comma + 1), Edge, ".")) {
    return false;
  }
  return Inner >= 0 && Edge >= 0;
}

}  // namespace

PlateSettings ResolveSettings(const PlateFile& File, const SettingOverrides& Overrides) {
  PlateSettings S;
  for (const auto& [Key, Value] : File.Settings)
    if (const auto Problem = ApplySetting(S, Key, Value)) throw PlateReadError(File.Path, 0, 0, "# " + Key + ": " + *Problem);
  for (const auto& [Key, Value] : OverrideList(Overrides))
    if (Value->has_value())
      if (const auto Problem = ApplySetting(S, Key, **Value)) throw PlateReadError("quorvel-fit", 0, 0, "--" + Key + ": " + *Problem);
  return S;
}

int ParseCommandLine(int Argc, char** Argv, ToolOptions& Options, std::string& Out, std::string& Err) {
  CLI::App App{
      "quorvel-fit: fits the standard curve of each plate in CSV/TSV plate files and reports concentrations with "
      "their intervals, recovery of the standards and quantification limits.",
      "quorvel-fit"};
  App.get_formatter()->column_width(34);
  App.add_option("files", Options.Inputs, "plate files (CSV or TSV; - reads standard input)")->required();

  SettingOverrides& O = Options.Overrides;
  App.add_option("--model", O.Model,
                 "line, quadratic, cubic, logit-log, logistic, 4pl, 5pl, hill, exp, spline, or the item 0-9 "
                 "(default 4pl)");
  App.add_flag_callback("--const-term", [&O] { O.ConstTerm = "yes"; }, "the logistic and exponential with a constant term (default)");
  App.add_flag_callback("--no-const-term", [&O] { O.ConstTerm = "no"; }, "without the constant term");
  App.add_flag_callback("--general", [&O] { O.General = "yes"; }, "the general form of the logistic");
  App.add_flag_callback("--no-general", [&O] { O.General = "no"; }, "the plain logistic (default)");
  App.add_option("--x-transform", O.XTransform, "none, log2, log10, square, sqrt, exp, reciprocal");
  App.add_option("--y-transform", O.YTransform, "none, log2, log10, square, sqrt, exp, reciprocal");
  App.add_option("--background", O.Background, "a value to subtract from every response, or 'blank' (the mean of the plate's blank wells)");
  App.add_option("--x-title", O.XTitle, "the picture's X title");
  App.add_option("--y-title", O.YTitle, "the picture's Y title");
  App.add_option("--engine", O.Engine, "precise (MINPACK, default) or window (the window's fit, bit for bit)");
  App.add_option("--weights", O.Weights, "none, 1/y or 1/y2");

  std::string Encoding = "auto";
  App.add_option("--encoding", Encoding, "auto, utf-8 or gb18030 (auto: UTF-8 when valid, else GB18030)")
      ->check(CLI::IsMember({"auto", "utf-8", "utf8", "gb18030"}, CLI::ignore_case));
  double Level = 0.95;
  App.add_option("--level", Level, "confidence level of every interval (default 0.95)")
      ->check(CLI::Range(0.5, 0.9999));
  std::string Recovery = "20,25", Cv = "20,25";
  App.add_option("--recovery", Recovery, "accepted recovery deviation in percent, inner and edge levels (default 20,25)");
  App.add_option("--cv", Cv, "accepted replicate CV in percent, inner and edge levels (default 20,25)");
  std::string Format = "text";
  App.add_option("--format", Format, "text, csv, json or xlsx (default text)")
      ->check(CLI::IsMember({"text", "csv", "json", "xlsx"}, CLI::ignore_case));
  App.add_option("--output,-o", Options.Output, "output file (default standard output; required for xlsx)");
  App.add_option("--plot", Options.PlotDir, "folder for one PNG picture per plate");
  App.add_flag("--log-x", Options.LogX, "pictures with a log-dose axis");
  App.add_option("--jobs,-j", Options.Jobs, "plates fitted in parallel (default: the number of cores)")
      ->check(CLI::Range(1, 1024));
  bool NoProgress = false;
  App.add_flag("--no-progress", NoProgress, "no progress bar on a terminal");

  try {
    App.parse(Argc, Argv);
  } catch (const CLI::ParseError& E) {
    std::ostringstream OutStream, ErrStream;
    const int Status = App.exit(E, OutStream, ErrStream);
    Out = OutStream.str();
    Err = ErrStream.str();
    return Status == 0 ? 0 : 2;
  }

  const std::string LowerEncoding = Lower(Encoding);
  Options.Encoding = LowerEncoding == "auto" ? TextEncoding::Auto
                     : LowerEncoding == "gb18030" ? TextEncoding::Gb18030
                                                  : TextEncoding::Utf8;
  const std::string LowerFormat = Lower(Format);
  Options.Format = LowerFormat == "csv"    ? OutputFormat::Csv
                   : LowerFormat == "json" ? OutputFormat::Json
                   : LowerFormat == "xlsx" ? OutputFormat::Xlsx
                                           : OutputFormat::Text;
  Options.Stats.Level = Level;
  Options.Progress = !NoProgress;
  if (Options.Jobs == 0) Options.Jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  const auto Usage = [&Err](const std::string& Message) {
    Err = "quorvel-fit: error: " + Message + "\nRun with --help for more information.\n";
    return 2;
  };
  if (!ParsePair(Recovery, Options.Stats.InnerRecovery, Options.Stats.EdgeRecovery))
    return Usage("--recovery must be one or two non-negative numbers, e.g. 20,25");
  if (!ParsePair(Cv, Options.Stats.InnerCv, Options.Stats.EdgeCv))
    return Usage("--cv must be one or two non-negative numbers, e.g. 20,25");
  if (Options.Format == OutputFormat::Xlsx && Options.Output.empty()) return Usage("--format xlsx needs --output");
  // The overrides are checked once here, so that a bad value stops the run before any file is read.
  PlateSettings Check;
  for (const auto& [Key, Value] : OverrideList(O))
    if (Value->has_value())
      if (const auto Problem = ApplySetting(Check, Key, **Value)) return Usage("--" + Key + ": " + *Problem);
  return -1;
}

}  // namespace quorvel
