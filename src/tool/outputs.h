// outputs: the fitted plates as text, CSV, JSON and xlsx. One result, several renderers; every renderer
// writes the plates in the order given.
#pragma once

#include <string>
#include <vector>

#include "tool/platefit.h"

namespace quorvel {

// Per plate: a title line, the window's report byte for byte, the statistics section, the unknowns' table;
// a plate that failed: its title, the window's message and the reason. UTF-8, CR LF like the report.
std::string TextOutput(const std::vector<PlateOutcome>& Plates, const StatOptions& Options);

// One row per well, UTF-8 with BOM, CR LF, numbers in their shortest exact form, undefined left empty.
std::string CsvOutput(const std::vector<PlateOutcome>& Plates);

// Everything, machine-readable: English keys, numbers as numbers, undefined as null beside a reason.
std::string JsonOutput(const std::vector<PlateOutcome>& Plates, const StatOptions& Options);

// A workbook with the sheets "wells", "parameters", "standards" and "pictures" (each plate's
// picture embedded; PlateOutcome::Png must be set). Written atomically (plate/atomicfile.h); throws
// std::runtime_error on failure.
void WriteXlsx(const std::string& Path, const std::vector<PlateOutcome>& Plates, const StatOptions& Options);

}  // namespace quorvel
