// platepotency: a plate's wells as the preparations of a relative-potency assay. The wells of kind std are
// the reference standard, the wells of kind test the test preparations, one per sample name; each
// preparation's assigned (standard) or assumed (test) potency comes from the assigned column, the design's
// labels from the block, row and column columns (a Latin square falls back on the well's name). The window's
// potency dialog and the batch tool read plates through this one adapter.
#pragma once

#include <string>
#include <vector>

#include "assay/potency.h"
#include "plate/plate.h"

namespace quorvel {

// The standard's name when its wells carry no common sample name; "标准品" instead when a test has this name.
inline constexpr const char* StandardPreparationName = "S";
// The one test of a plate whose test wells carry no sample name.
inline constexpr const char* UnnamedTestName = "T";

struct PlatePotencyInput {
  std::vector<Preparation> Preparations;  // the standard first, then the tests in order of first appearance
  std::vector<std::string> Notes;         // wells left out of the analysis and why, in Chinese
};

// The plate holds at least one well of kind test (excluded or not).
bool HasTestWells(const Plate& P);

// The preparations of plate P. Excluded wells and wells of other kinds are left out silently; a standard or
// test well without a response (a reader's mark) is left out with a note. The standard is named by its
// wells' sample name when they all carry the same one. A preparation's assigned potency is the one value its
// wells give (NaN when none does). Doses are taken as they are; AnalysePotency judges them.
// False, with the reason in Problem (Chinese, naming the plate), when the plate has no standard well or no
// test well left, when test wells with and without a sample name are mixed, or when a preparation's wells
// give different assigned potencies.
bool PlatePreparations(const Plate& P, PlatePotencyInput& Out, std::string& Problem);

// Sets the assigned potency of the preparation called Name (the batch tool's --assigned NAME=VALUE); the
// standard also answers to "std", "standard" and "标准品". False when no preparation has that name.
bool AssignPotency(std::vector<Preparation>& Preparations, const std::string& Name, double Value);

// One plate as an assay: its preparations and their analysis, or why its wells are no assay.
struct PlateAssay {
  std::string Plate;
  PlatePotencyInput Input;
  std::string Problem;  // PlatePreparations' reason; Result is then left as made
  PotencyResult Result;
};

// PlatePreparations, then AnalysePotency with the options.
PlateAssay AnalysePlate(const Plate& P, const PotencyOptions& Options);

// The plate's report: a line naming the plate, the notes on wells left out, then BuildPotencyReport (or the
// problem); CR LF line ends.
std::string PlateAssayReport(const PlateAssay& A);

// The assays of each test over several plates, combined (CombineAssays at Level): one entry per test name
// that has an estimate on at least one analysed plate, in order of first appearance, each assay labelled by
// its plate.
struct TestCombination {
  std::string Test;
  Combination Combined;
};
std::vector<TestCombination> CombinePlateAssays(const std::vector<PlateAssay>& Assays, double Level);

}  // namespace quorvel
