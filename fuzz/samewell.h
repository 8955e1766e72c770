// samewell: whether two wells of the plate model are the same but for their lines, for the fuzz targets that
// read back what they wrote.
#pragma once

#include "plate/plate.h"

inline bool SameWell(const quorvel::PlateWell& A, const quorvel::PlateWell& B) {
  return A.Plate == B.Plate && A.Well == B.Well && A.Sample == B.Sample && A.Kind == B.Kind &&
         A.HasDose == B.HasDose && A.HasResponse == B.HasResponse && A.Dose == B.Dose &&
         A.Response == B.Response && A.DoseText == B.DoseText && A.ResponseText == B.ResponseText &&
         A.Dilution == B.Dilution && A.Excluded == B.Excluded && A.HasAssigned == B.HasAssigned &&
         A.Assigned == B.Assigned && A.AssignedText == B.AssignedText && A.Block == B.Block &&
         A.RowName == B.RowName && A.ColumnName == B.ColumnName;
}
