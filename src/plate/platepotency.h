// platepotency: a plate's wells as the preparations of a relative-potency assay. The wells of kind std are
// the reference standard, the wells of kind test the test preparations, one per sample name; each
// preparation's assigned (standard) or assumed (test) potency comes from the assigned column, the design's
// labels from the block, row and column columns (a Latin square falls back on the well's name). The window's
// potency dialog and the batch tool read plates through this one adapter.
#pragma once

#include <map>
#include <string>
#include <string_view>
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

// The index of the preparation called Name; the standard (index 0) also answers to "std", "standard" and
// "标准品". -1 when no preparation has that name.
int PreparationIndex(const std::vector<Preparation>& Preparations, const std::string& Name);

// Sets the assigned potency of the preparation called Name (the batch tool's --assigned NAME=VALUE), as
// PreparationIndex finds it. False when no preparation has that name.
bool AssignPotency(std::vector<Preparation>& Preparations, const std::string& Name, double Value);

// One plate as an assay: its preparations and their analysis, or why its wells are no assay.
struct PlateAssay {
  std::string Plate;
  PlatePotencyInput Input;
  std::string Problem;  // PlatePreparations' reason; Result is then left as made
  PotencyResult Result;
};

// Options with their per-preparation dose choices under the names of Preparations, as PreparationIndex finds
// them (the standard also as std): a choice for a name no preparation has is left out, since the plates of a
// run need not hold the same tests. Found, when given, tells for each choice's name whether it was found.
PotencyOptions DoseChoicesFor(const std::vector<Preparation>& Preparations, const PotencyOptions& Options,
                              std::map<std::string, bool>* Found = nullptr);

// PlatePreparations, then AnalysePotency with the options (DoseChoicesFor its preparations).
PlateAssay AnalysePlate(const Plate& P, const PotencyOptions& Options);

// The plate's report: a line naming the plate, then PlateAssayBody; CR LF line ends.
std::string PlateAssayReport(const PlateAssay& A);
// The notes on wells left out, then BuildPotencyReport (or the problem).
std::string PlateAssayBody(const PlateAssay& A);

// The assays of each test over several plates, combined (CombineAssays at Level): one entry per test name
// that has an estimate on at least one analysed plate, in order of first appearance, each assay labelled by
// its plate.
struct TestCombination {
  std::string Test;
  Combination Combined;
};
std::vector<TestCombination> CombinePlateAssays(const std::vector<PlateAssay>& Assays, double Level);

// --- Settings ---
// A plate file's lines "# potency-model: 4pl", "# design: blocks", "# doses: 2-4", "# equivalence: 0.8,1.25"
// (keys in settings.h's PotencyKeys), and the batch tool's options of the same names.
//   potency-model  parallel-line, 4pl or 5pl
//   design         cr (completely randomised), blocks (randomised blocks) or latin (Latin square)
//   doses          the doses of the parallel line's linear part, as ranks among each preparation's distinct
//                  doses in ascending order: items separated by ';', each "all", "FIRST-LAST" or "FIRST-" (to
//                  the highest) for every preparation, or "NAME=..." for the preparation called NAME (the
//                  standard also as std)
//   equivalence    the margins: items separated by ';', each "LOW,HIGH" (0 < LOW < HIGH) for every ratio,
//                  "slope=LOW,HIGH", "range=LOW,HIGH" or "asymmetry=LOW,HIGH" for one, or "none"
// Each line replaces what an earlier one of its key set.

bool IsPotencyKey(std::string_view Key);
// The choices the potency keys among Lines make, applied in order over the defaults; other lines and values
// refused are left out (the readers refuse those at their place). What the window's potency dialog starts from
// for the plates of a file.
PotencyOptions PotencyOptionsOf(const SettingLines& Lines);
// Applies one setting (Key lower case, Value trimmed here): "" when applied or when Key is not a potency key,
// else why the value is refused (O then unchanged).
std::string ApplyPotencySetting(PotencyOptions& O, std::string_view Key, std::string_view Value);

// The names the settings take: "parallel-line", "4pl", "5pl"; "cr", "blocks", "latin".
const char* PotencyModelKey(PotencyModel Model);
const char* DesignKey(AssayDesign Design);
// The doses and the margins as a setting's value would give them ("all"; "4-6; T-A=3-"; "none";
// "slope=0.8,1.25; range=0.8,1.25").
std::string DoseChoiceText(const PotencyOptions& O);
std::string MarginsText(const EquivalenceMargins& M);

}  // namespace quorvel
