// options: what quorvel-fit is asked to do. The command line fills ToolOptions; each plate file's
// "# key: value" lines give defaults for that file's plates, which options given on the command line override.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "assay/engine.h"
#include "assay/stats.h"
#include "plate/plate.h"

namespace quorvel {

enum class OutputFormat { Text, Csv, Json, Xlsx };

// The fit settings of one plate: the window's left panel, the engine and the weights.
struct PlateSettings {
  int ModelItem = 5;  // the window's model list; 5 = four-parameter logistic
  bool ConstTerm = true;
  bool GeneralForm = false;
  int XTransform = 0;
  int YTransform = 0;
  // The background: none, a number, or the mean response of the plate's blank wells.
  enum class Background { None, Value, Blank } BackgroundKind = Background::None;
  double BackgroundValue = 0;
  std::string XTitle = "X 值";
  std::string YTitle = "Y 值";
  FitEngine Engine = FitEngine::Precise;
  WeightRule Weights = WeightRule::None;
};

// Settings given on the command line; unset ones come from the file, then from PlateSettings' defaults.
struct SettingOverrides {
  std::optional<std::string> Model, ConstTerm, General, XTransform, YTransform, Background, XTitle, YTitle, Engine,
      Weights;
};

struct ToolOptions {
  std::vector<std::string> Inputs;  // "-" is standard input
  TextEncoding Encoding = TextEncoding::Auto;
  SettingOverrides Overrides;
  StatOptions Stats;
  OutputFormat Format = OutputFormat::Text;
  std::string Output;   // empty: standard output
  std::string PlotDir;  // empty: no pictures
  bool LogX = false;
  int Jobs = 0;  // 0: the number of cores
  bool Progress = true;
};

// Parses the command line. Returns -1 to go on, else the exit status (0 after --help, 2 on a usage error,
// with the message written to Err).
int ParseCommandLine(int Argc, char** Argv, ToolOptions& Options, std::string& Out, std::string& Err);

// The settings of a file's plates: its "# key: value" lines applied to the defaults, then the overrides.
// Throws PlateReadError (naming the file, and the line 0 for an override) on a value that is not valid.
PlateSettings ResolveSettings(const PlateFile& File, const SettingOverrides& Overrides);

}  // namespace quorvel
