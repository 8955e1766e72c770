// sameplates: the check that two readings give the same plates, well for well, whatever lines they stand on.
#pragma once

#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "plate/plate.h"

namespace quorvel::testing {

// A potency assay's cells of a well: its assigned potency and the design's labels.
inline auto PotencyCells(const PlateWell& W) {
  return std::tie(W.HasAssigned, W.Assigned, W.AssignedText, W.Block, W.RowName, W.ColumnName);
}

// Every field a plate file gives a well (a potency assay's assigned potency and design labels too), but its
// line. NumberCells: Actual's response texts are the shortest
// texts of Expected's numbers (a worksheet's number cell has no text of its own).
inline void ExpectSamePlates(const std::vector<Plate>& Actual, const std::vector<Plate>& Expected, bool NumberCells) {
  ASSERT_EQ(Actual.size(), Expected.size());
  for (std::size_t P = 0; P < Expected.size(); ++P) {
    EXPECT_EQ(Actual[P].Name, Expected[P].Name);
    ASSERT_EQ(Actual[P].Wells.size(), Expected[P].Wells.size()) << Expected[P].Name;
    for (std::size_t I = 0; I < Expected[P].Wells.size(); ++I) {
      const PlateWell& A = Actual[P].Wells[I];
      const PlateWell& E = Expected[P].Wells[I];
      EXPECT_EQ(A.Plate, E.Plate);
      EXPECT_EQ(A.Well, E.Well);
      EXPECT_EQ(A.Sample, E.Sample) << E.Well;
      EXPECT_EQ(A.Kind, E.Kind) << E.Well;
      EXPECT_EQ(A.HasDose, E.HasDose) << E.Well;
      EXPECT_EQ(A.Dose, E.Dose) << E.Well;
      EXPECT_EQ(A.DoseText, E.DoseText) << E.Well;
      EXPECT_EQ(A.HasResponse, E.HasResponse) << E.Well;
      EXPECT_EQ(A.Response, E.Response) << E.Well;
      EXPECT_EQ(A.ResponseText, NumberCells ? ShortestNumberText(E.Response) : E.ResponseText) << E.Well;
      EXPECT_EQ(A.Dilution, E.Dilution) << E.Well;
      EXPECT_EQ(A.Excluded, E.Excluded) << E.Well;
      EXPECT_EQ(PotencyCells(A), PotencyCells(E)) << E.Well;
    }
  }
}

}  // namespace quorvel::testing
