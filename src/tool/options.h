// options: what quorvel-fit is asked to do. The command line fills ToolOptions; each plate file's
// "# key: value" lines give defaults for that file's plates, which options given on the command line override.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "assay/stats.h"
#include "plate/plate.h"
#include "plate/settings.h"

namespace quorvel {

enum class OutputFormat { Text, Csv, Json, Xlsx };

// Settings given on the command line, as their texts; unset ones come from the file, then from PlateSettings'
// defaults.
struct SettingOverrides {
  std::optional<std::string> Model, ConstTerm, General, XTransform, YTransform, Background, XTitle, YTitle, Engine,
      Weights;
};

// Applies the overrides that are set to S, in the order of their keys. Returns "" when all were applied, else
// the first refused one's option and reason ("--model: unknown model '6pl'").
std::string ApplyOverrides(PlateSettings& S, const SettingOverrides& Overrides);

struct ToolOptions {
  std::vector<std::string> Inputs;  // "-" is standard input
  TextEncoding Encoding = TextEncoding::Auto;
  SettingOverrides Overrides;
  StatOptions Stats;
  OutputFormat Format = OutputFormat::Text;
  std::string Output;   // empty: standard output
  std::string PlotDir;  // empty: no pictures
  bool XlsxPictures = false;  // xlsx: each plate's picture on the sheet "pictures"
  bool LogX = false;
  int Jobs = 0;  // 0: the number of cores
  bool Progress = true;
};

// Parses the command line. Returns -1 to go on, else the exit status (0 after --help, 2 on a usage error,
// with the message written to Err).
int ParseCommandLine(int Argc, char** Argv, ToolOptions& Options, std::string& Out, std::string& Err);

// The settings of a file's plates: its "# key: value" lines applied to the defaults, then the overrides.
// Throws PlateReadError on a value that is not valid: naming the file for a line, "quorvel-fit" for an
// override (ParseCommandLine has refused those already).
PlateSettings ResolveSettings(const PlateFile& File, const SettingOverrides& Overrides);

}  // namespace quorvel
