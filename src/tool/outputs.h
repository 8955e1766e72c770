// outputs: the fitted plates as text, CSV, JSON and xlsx, written plate by plate as they come. One result,
// several renderers; every renderer writes the plates in the order given, and nothing holds the whole run.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "tool/options.h"
#include "tool/platefit.h"

namespace quorvel {

// text: per plate a title line, the window's report byte for byte, the statistics section, the unknowns'
// table; a plate that failed: its title, why, and its unknowns. UTF-8, CR LF like the report.
// csv: one row per well, UTF-8 with BOM, CR LF, numbers in their shortest exact form, undefined left empty
// (the row's reason says why).
// json: everything, machine-readable: English keys, numbers as numbers, undefined as null beside a reason.
// xlsx: the sheets "wells" (as the CSV), "parameters", "standards", with the review "acceptance", and, when the
// plates carry pictures, "pictures".
// A run that reviews some plate (Quality) gets the quality columns in the CSV and the wells sheet, and a refit
// without the flagged standards is written after its plate's first fit (column "fit"); text and JSON show a
// plate's review where it has one.
class OutputWriter {
 public:
  virtual ~OutputWriter() = default;
  // What Write needs of one plate (for text, CSV and JSON its bytes), made on the thread that fitted it.
  virtual std::string Render(const PlateOutcome& P) const = 0;
  // One plate, in input order, with what Render made of it. Throws std::runtime_error when the output
  // cannot be written.
  virtual void Write(const PlateOutcome& P, const std::string& Rendered) = 0;
  // Completes the output (the end of the JSON document, the workbook) and puts a file in place. A writer
  // destroyed before leaves a file as it was. Throws std::runtime_error.
  virtual void Finish() = 0;
};

// The writer of Options.Format to the file Options.Output, replaced atomically at Finish (plate/atomicfile.h),
// or to Out when that is empty or "-" (not for xlsx; its "pictures" sheet with Options.XlsxPictures). Throws
// std::runtime_error when the file cannot be begun. The xlsx library's complaints become the messages of the
// exceptions; it writes nothing to standard error.
std::unique_ptr<OutputWriter> MakeOutputWriter(const ToolOptions& Options, std::ostream& Out, bool Quality = false);

// What a run writes for Plates in a text format (text, CSV or JSON), as one string.
std::string OutputText(OutputFormat Format, const StatOptions& Options, const std::vector<PlateOutcome>& Plates,
                       bool Quality = false);

}  // namespace quorvel
