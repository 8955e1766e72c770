// run: the whole batch. Opens every input first (bad input stops the run before anything is written), then
// reads the plates one at a time, fits them on a pool of threads and writes each as soon as it and every plate
// before it are done: peak memory is bounded by the jobs and the largest plate, not by the run, and the output
// is the same for any number of jobs.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plate/platesource.h"
#include "tool/options.h"
#include "tool/platefit.h"
#include "tool/review.h"

namespace quorvel {

// Exit statuses: every plate fitted; some plate could not be fitted; bad input or an output that could not
// be written (a file output then left as it was).
inline constexpr int ExitFitted = 0;
inline constexpr int ExitSomePlateFailed = 1;
inline constexpr int ExitBadInput = 2;

struct ToolInput {
  std::unique_ptr<PlateSource> Source;
  PlateSettings Settings;  // the defaults of its plates: its setting lines, then the command line's
  ReviewSettings Review;   // the quality review of its plates: its setting lines, then the command line's
  bool QcsOrAnchors = false;  // some plate of it holds QC or anchor wells
};

// Opens and checks every input ("-" from In) and resolves its settings and its review, in order. Throws PlateReadError on the
// first problem. Notes of the readers (e.g. the encoding taken) go to Err, one line each.
std::vector<ToolInput> OpenInputs(const ToolOptions& Options, std::istream& In, std::ostream& Err);

// Fits every plate of Inputs, in input order, on Options.Jobs threads (one job: on the calling thread alone).
// Render runs on the thread that fitted a plate; Take gets each plate with what Render made of it on the
// calling thread, in input order, as soon as it and the plates before it are done. At most a few plates per
// job are between reading and Take. Pictures are drawn when Picture is given and the options ask for them
// (--plot, xlsx pictures). An exception of reading (PlateReadError), of Render or of Take stops the run and
// leaves this function once the threads have stopped.
void FitInOrder(std::vector<ToolInput>& Inputs, const ToolOptions& Options, const PictureMaker* Picture,
                const PlateMapMaker* Map,
                const std::function<std::string(const PlateOutcome&)>& Render,
                const std::function<void(PlateOutcome&, std::string&)>& Take);

// Some plate of the inputs is reviewed: the CSV's and the workbook's quality columns, the sheet "acceptance".
bool ReviewsSomePlate(const std::vector<ToolInput>& Inputs);

// The whole run; messages to Err ("file:line:column: message" for bad input). Returns the exit status.
int RunTool(const ToolOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err,
            const PictureMaker* Picture = nullptr, const PlateMapMaker* Map = nullptr);

// Inside a catch block: why the run stopped, on Err (bad input as "file:line:column: message", else
// "quorvel-fit: " and the exception's words); returns ExitBadInput.
int ReportStop(std::ostream& Err);

// A plate name as a file name: path separators, control characters and a leading dot replaced by "_".
std::string SafeFileName(const std::string& Name);
// The name (without ".png") of a plate's picture: the plate's, with its file's stem when plates of several
// files share a name, and a number when that is taken too; Used holds the names given so far.
std::string PictureName(const std::string& File, const std::string& Plate, std::set<std::string>& Used);

}  // namespace quorvel
