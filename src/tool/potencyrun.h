// potencyrun: quorvel-fit --potency. Every plate of the inputs is one relative-potency assay: its std wells are
// the reference standard, its test wells the test preparations (one per sample name), analysed with the
// plate's settings (its file's setting lines, then the command line) and written as soon as it is done; with
// --combine the assays of each test over the whole run are combined at the end. The inputs are opened and
// checked as for the curve fit, so bad input stops the run before anything is written. The assays are
// analysed one after the other in input order (one takes milliseconds): the output is the same for any --jobs.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "assay/potency.h"
#include "plate/platepotency.h"
#include "plate/settings.h"
#include "tool/options.h"

namespace quorvel {

// One plate as an assay, with everything the outputs write.
struct PotencyOutcome {
  std::string File;        // the input as named on the command line
  PotencyOptions Options;  // as analysed: the plate's settings, --level, the dose choices of its own names
  PlateAssay Assay;        // the plate's name, its preparations and notes, why it is no assay, the analysis
  std::vector<std::string> Notes;  // for standard error, in English: wells left out, design labels not used
  std::string Png;             // the picture, when asked for
  std::string PictureProblem;  // why a picture asked for is missing

  // The plate is an assay and the analysis ran (each test may still lack a number: see Missing).
  bool Analysed() const { return Assay.Problem.empty() && Assay.Result.Ok; }
  // Why the plate's wells are no assay or the analysis refused them ("" when Analysed).
  const std::string& Refusal() const { return Assay.Problem.empty() ? Assay.Result.Message : Assay.Problem; }
};

// A test that lacks its potency or the potency's interval, and why (a PotencyReason): "" when it has both.
std::string MissingOf(const PotencyEstimate& E);
// The flags that bear on one test's estimate in its assay: its own, its preparation's and the standard's, and
// the assay's validity (not those of the other tests).
unsigned EstimateFlags(const PotencyResult& R, const PotencyEstimate& E);

// The picture of an assay as PNG bytes (the tool draws with Qt; its library knows no Qt).
using PotencyPictureMaker = std::function<std::string(const PlateAssay& Assay)>;

// Which preparation names of --assigned and of the doses' NAME=... items some plate of the run had.
struct PotencyNameUse {
  std::map<std::string, bool> Assigned, Doses;
};

// One plate as an assay: its preparations (PlatePreparations), --assigned over the assigned column, the
// plate's potency settings with the transform of its Y and the run's level, the doses chosen for the names
// this plate has (the standard also as std), the analysis and, with a picture maker, the picture. Never throws
// for a plate that is no assay: the outcome says why.
PotencyOutcome AnalysePotencyPlate(const std::string& File, const Plate& Source, const PlateSettings& Settings,
                                   const ToolOptions& Options, const PotencyPictureMaker* Picture = nullptr,
                                   PotencyNameUse* Use = nullptr);

// One assay of a test, as the combination takes it.
struct CombinedAssay {
  std::string File, Plate;
  std::string Label;   // the plate, or "FILESTEM/PLATE" when plates of another file in the list share its name
  unsigned Flags = 0;  // the assay's flags (the potency of a flagged assay is combined with its flag)
  AssayLogPotency Estimate;
};
struct CombinedTest {
  std::string Test;
  std::vector<CombinedAssay> Assays;  // every assay of the test, in input order
  Combination Combined;               // CombineAssays of their estimates, labelled by Label
  // The assay of a label of Combined.Used or Combined.Left.
  const CombinedAssay* AssayOf(const std::string& Label) const;
  // The index in Combined.Used (and its variances and weights) of a label; Combined.Used.size() when not used.
  std::size_t UsedIndex(const std::string& Label) const;
};

// The tests' assays gathered over a run, then combined.
class PotencyCombiner {
 public:
  // Every test of an analysed assay; nothing of one that is not.
  void Add(const PotencyOutcome& P);
  // One entry per test, in order of first appearance, combined at Level.
  std::vector<CombinedTest> Combine(double Level) const;

 private:
  std::vector<CombinedTest> Tests;
};

// The whole --potency run: opens the inputs, analyses and writes each plate, then the combination with
// --combine. Messages to Err: each plate that is no assay and each test without its potency or interval
// (file: plate P: ...), each assay's flags, the notes, names of --assigned and --doses that no plate had.
// Returns 0 when every plate gave every test's potency with its interval (flags are warnings), 1 when some
// plate or test or, with --combine, some test's weighted combination did not, 2 for bad input, a bad option
// or an output that could not be written (a file output then left as it was).
int RunPotencyTool(const ToolOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err,
                   const PotencyPictureMaker* Picture = nullptr);

}  // namespace quorvel
