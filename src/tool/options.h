// options: what quorvel-fit is asked to do. The command line fills ToolOptions; each plate file's
// "# key: value" lines give defaults for that file's plates, which options given on the command line override.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "assay/stats.h"
#include "plate/plate.h"
#include "plate/platesource.h"
#include "plate/settings.h"

namespace quorvel {

enum class OutputFormat { Text, Csv, Json, Xlsx };

// Settings given on the command line, as their texts; unset ones come from the file, then from PlateSettings'
// defaults.
struct SettingOverrides {
  std::optional<std::string> Model, ConstTerm, General, XTransform, YTransform, Background, XTitle, YTitle, Engine,
      Weights;
  // --potency: --model, --design, --doses (repeats joined by ';'), --equivalence (likewise).
  std::optional<std::string> PotencyModel, Design, Doses, Equivalence;
};

// Applies the overrides that are set to S, in the order of their keys. Returns "" when all were applied, else
// the first refused one's option and reason ("--model: unknown model '6pl'").
std::string ApplyOverrides(PlateSettings& S, const SettingOverrides& Overrides);
// The overrides that are set, as setting lines in the order of their keys.
SettingLines OverrideLines(const SettingOverrides& Overrides);

struct ToolOptions {
  std::vector<std::string> Inputs;  // "-" is standard input
  TextEncoding Encoding = TextEncoding::Auto;
  std::string Charset;  // --encoding naming another encoding iconv knows ("latin1"): wins over Encoding
  SettingOverrides Overrides;
  // Reader exports (well blocks of the plate's shape): their layout, the xlsx worksheet, the reference block.
  std::string Layout;     // "" for each export's own "# layout:" line
  std::string Sheet;      // "" for the first worksheet
  std::string Reference;  // "" for the export's or the layout's "# reference:" line, else none
  StatOptions Stats;
  bool RecoveryGiven = false, CvGiven = false;  // --recovery, --cv given: they win over a file's lines
  // The quality review asked for on the command line, as the setting lines of a plate file would give it
  // (--guideline, --qc, --qc-fraction, --compare, --exclude-outliers), in the order of those options.
  SettingLines QualityLines;
  bool AutoModel = false;  // --model auto: the 4PL or the 5PL, whichever the F test supports (Overrides.Model 4pl)
  OutputFormat Format = OutputFormat::Text;
  std::string Output;   // empty: standard output
  std::string PlotDir;  // empty: no pictures
  bool XlsxPictures = false;  // xlsx: each plate's picture on the sheet "pictures"
  bool LogX = false;
  int Jobs = 0;  // 0: the number of cores
  bool Progress = true;
  // --potency: each plate is a relative-potency assay of its test wells against its std wells.
  bool Potency = false;
  bool Combine = false;  // the assays of each test combined over the run's plates and files
  std::vector<std::pair<std::string, double>> Assigned;  // --assigned NAME=VALUE, in order (a later one wins)
  // --lang: "en" or "zh" for the text and the CSV headings in that language; "" (no --lang) for the output
  // as it always was (Chinese text, English CSV headings).
  std::string Language;
};

// Parses the command line. Returns -1 to go on, else the exit status (0 after --help, 2 on a usage error,
// with the message written to Err).
int ParseCommandLine(int Argc, char** Argv, ToolOptions& Options, std::string& Out, std::string& Err);

// How the tool reads a plate file: the encoding asked for, and each well checked against the model its plate
// will be fitted with (ModelDoseCheck: the file's setting lines, then the overrides; not for --potency, whose
// analysis judges the doses of each assay itself). Open each input with
// OpenPlateSource(Path, In, PlateReadOptionsFor(Options)).
PlateReadOptions PlateReadOptionsFor(const ToolOptions& Options);

// The settings of a file's plates: its "# key: value" lines applied to the defaults, then the overrides.
// Throws PlateReadError on a line whose key is no setting (of a plate file or a reader's export) or whose value
// is not valid, at the key's or the value's place when known (else naming the file and the line's key), and
// naming "quorvel-fit" for an override (ParseCommandLine has refused those already).
PlateSettings ResolveSettings(const PlateFile& File, const SettingOverrides& Overrides);
PlateSettings ResolveSettings(const PlateSource& Source, const SettingOverrides& Overrides);

}  // namespace quorvel
