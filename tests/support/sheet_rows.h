// Standards typed into the sheet.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "assay/workspace.h"

namespace quorvel::testing {

// Rows (X text, Y text) into the sheet's rows 1, 2, ...; the other cells stay as they are.
inline void TypeRows(Sheet& Grid, const std::vector<std::pair<std::string, std::string>>& Rows) {
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    Grid.Cell(1, static_cast<int>(i) + 1) = Rows[i].first;
    Grid.Cell(2, static_cast<int>(i) + 1) = Rows[i].second;
  }
}

}  // namespace quorvel::testing
