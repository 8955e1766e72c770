// run: the whole batch. Reads every input first (bad input stops the run before anything is written),
// fits the plates in parallel, writes the outputs in the plates' file order.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tool/options.h"
#include "tool/platefit.h"

namespace quorvel {

// Exit statuses: every plate fitted; some plate could not be fitted; bad input or an output that could not
// be written (nothing written then).
inline constexpr int ExitFitted = 0;
inline constexpr int ExitSomePlateFailed = 1;
inline constexpr int ExitBadInput = 2;

struct InputFile {
  PlateFile File;
  PlateSettings Settings;
  std::vector<std::string> Notes;  // what the reader noticed without refusing the file (PlateSource::Notes)
};

// Reads and checks every input ("-" from In) as the tool reads plate files (PlateReadOptionsFor). Throws
// PlateReadError on the first problem.
std::vector<InputFile> ReadInputs(const ToolOptions& Options, std::istream& In);

// Fits every plate of every input with Jobs threads; the result is in file and plate order whatever Jobs.
// Progress (done, total) is called from the calling thread only.
// Pictures are drawn when a maker is given and the options ask for them (--plot or xlsx).
std::vector<PlateOutcome> FitAll(const std::vector<InputFile>& Inputs, const ToolOptions& Options,
                                 void (*Progress)(int Done, int Total) = nullptr, const PictureMaker* Picture = nullptr);

// The whole run; messages to Err ("file:line:column: message" for bad input). Returns the exit status.
int RunTool(const ToolOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err,
            const PictureMaker* Picture = nullptr);

// A plate name as a file name: path separators, control characters and a leading dot replaced by "_".
std::string SafeFileName(const std::string& Name);

}  // namespace quorvel
