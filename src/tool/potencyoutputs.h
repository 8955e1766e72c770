// potencyoutputs: the assays of a --potency run as text, CSV, JSON and xlsx, written assay by assay as they
// come, the combination of each test at the end.
// text: per plate a title line and the potency report (potencytext: preparations, analysis of variance or the
// shared curve, each test's potency, flags), then with --combine each test's combination; UTF-8, CR LF.
// csv: one row per assay and test (record "assay"; a plate that is no assay: one row with its reason), then
// with --combine three rows per test (records "weighted", "semi-weighted", "unweighted"); UTF-8 with BOM,
// CR LF, numbers in their shortest exact form, undefined left empty (the row's reason says why).
// json: everything, machine-readable; undefined as null beside a reason.
// xlsx: the sheets "estimates" (as the CSV's assay rows), "anova", "preparations", "curves", "equivalence",
// with --combine "combination" and "combined_assays", with --xlsx-pictures "pictures".
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "tool/options.h"
#include "tool/potencyrun.h"

namespace quorvel {

class PotencyWriter {
 public:
  virtual ~PotencyWriter() = default;
  // One assay, in input order. Throws std::runtime_error when the output cannot be written.
  virtual void Write(const PotencyOutcome& P) = 0;
  // Completes the output with each test's combination (Combined: null without --combine) and puts a file in
  // place. A writer destroyed before leaves a file as it was. Throws std::runtime_error.
  virtual void Finish(const std::vector<CombinedTest>* Combined) = 0;
};

// The writer of Options.Format to the file Options.Output, replaced atomically at Finish, or to Out when that
// is empty or "-" (not for xlsx). Throws std::runtime_error when the file cannot be begun.
std::unique_ptr<PotencyWriter> MakePotencyWriter(const ToolOptions& Options, std::ostream& Out);

}  // namespace quorvel
