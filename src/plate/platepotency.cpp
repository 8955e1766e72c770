/*
 * Reads a plate's wells as the preparations of a relative-potency assay, runs the analysis and
 * words its result. AnalysePlate first has PlatePreparations group the wells, then matches the
 * dose choices to the preparation names, and calls AnalysePotency only if the grouping succeeded.
 * CombinePlateAssays later gathers the estimates of the plates that were analysed, test by test.
 * The second half turns setting text into PotencyOptions and back, with one table of names serving
 * both directions.
 */
#include "plate/platepotency.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "assay/numtext.h"
#include "assay/potencytext.h"
#include "models/texts.h"
#include "plate/settings.h"

namespace quorvel {

namespace {

// Gives the start of a message about one well: plate name and file line, then the well's name in
// brackets if it has one.
std::string PlaceOf(const Plate& P, const PlateWell& W) {
  std::string Place = Args(Tr("Plate", "板 %1 第 %2 行"), {P.Name, std::to_string(W.Line)});
  if (!W.Well.empty()) Place += Args(Tr("Plate", " (孔 %1)"), {W.Well});
  return Place;
}

PotencyWell WellOf(const PlateWell& W) {
  PotencyWell Out;
  Out.Well = W.Well;
  // A well without a dose keeps 0, which the analysis refuses by its well's name.
  Out.Dose = W.HasDose ? W.Dose : 0;
  Out.Response = W.Response;
  Out.Block = W.Block;
  Out.Row = W.RowName;
  Out.Column = W.ColumnName;
  return Out;
}

}  // namespace

bool HasTestWells(const Plate& P) {
  return std::any_of(P.Wells.begin(), P.Wells.end(), [](const PlateWell& W) { return W.Kind == WellKind::Test; });
}

// Works in two passes: the first refuses a mix of named and unnamed test wells, the second groups
// the wells and checks their assigned potencies. Out is reset at the start and Preparations filled
// only at the very end, so after a refusal it has no preparations, though it may already hold
// notes.
bool PlatePreparations(const Plate& P, PlatePotencyInput& Out, std::string& Problem) {
  Out = PlatePotencyInput{};
  const PlateWell* Named = nullptr;
  const PlateWell* Unnamed = nullptr;
  for (const PlateWell& W : P.Wells) {
    if (W.Kind != WellKind::Test || W.Excluded) continue;
    // First is a reference to one of the two pointers, so the assignment records the first well of
    // that sort. Wells without a reading count here too: an unnamed test well with no response
    // still clashes with named ones.
    const PlateWell*& First = W.Sample.empty() ? Unnamed : Named;
    if (!First) First = &W;
  }
  if (Named && Unnamed) {
    Problem = PlaceOf(P, *Unnamed) + Tr("Plate", ": 供试品孔没有样品名, 而本板其他供试品孔有样品名");
    return false;
  }

  // Wells of each preparation, with the well that gave each one's assigned potency first.
  struct Gathered {
    Preparation Prep;
    const PlateWell* AssignedBy = nullptr;
  };
  // The standard is kept apart from the tests so that it can be placed first whatever the file
  // order. Tests keeps order of first appearance, while TestIndex, sorted by name, only finds a
  // test's position in it.
  Gathered Standard;
  std::vector<Gathered> Tests;
  std::map<std::string, std::size_t> TestIndex;
  std::string StandardSample;
  bool CommonSample = true, AnyStandard = false;
  for (const PlateWell& W : P.Wells) {
    const bool IsStandard = W.Kind == WellKind::Standard;
    if ((!IsStandard && W.Kind != WellKind::Test) || W.Excluded) continue;
    // This check comes before the name and potency checks, so a well without a reading affects
    // neither the standard's common sample name nor the agreement of assigned potencies.
    if (!W.HasResponse) {
      Out.Notes.push_back(PlaceOf(P, W) + ": " + (IsStandard ? Tr("Plate", "标准品") : Tr("Plate", "供试品")) + Tr("Plate", "孔没有读数, 未用于计算"));
      continue;
    }
    Gathered* G = &Standard;
    if (IsStandard) {
      if (!AnyStandard) StandardSample = W.Sample;
      // Turns false for good at the first standard well whose sample differs from the first one's.
      // An empty name counts as different: "A", "A", "" gives no common name.
      CommonSample = CommonSample && W.Sample == StandardSample;
      AnyStandard = true;
    } else {
      const std::string Name = W.Sample.empty() ? UnnamedTestName : W.Sample;
      // emplace leaves an existing entry alone, so At->second is the position of the test whether
      // it is new or known. For a new name that position is Tests.size() before the append, which
      // is where emplace_back puts it.
      const auto [At, New] = TestIndex.emplace(Name, Tests.size());
      if (New) {
        Tests.emplace_back();
        Tests.back().Prep.Name = Name;
      }
      // Taken after any append, since growing Tests may move its elements. The pointer is used
      // only within this pass of the loop.
      G = &Tests[At->second];
    }
    // Wells with no assigned potency are passed over, so values 1, none, 1 agree. The comparison
    // is exact, and AssignedBy lets the message quote both lines with their text as written.
    if (W.HasAssigned) {
      if (!G->AssignedBy) {
        G->AssignedBy = &W;
        G->Prep.Assigned = W.Assigned;
      } else if (W.Assigned != G->Prep.Assigned) {
        const std::string Whose =
            IsStandard ? Tr("Plate", "标准品") : Args(Tr("Plate", "供试品 %1 "), {G->Prep.Name});
        Problem = Args(Tr("Plate", "板 %1: %2的标示效价不一致 (第 %3 行 %4, 第 %5 行 %6)"),
                       {P.Name, Whose, std::to_string(G->AssignedBy->Line), G->AssignedBy->AssignedText,
                        std::to_string(W.Line), W.AssignedText});
        return false;
      }
    }
    G->Prep.Wells.push_back(WellOf(W));
  }
  // Also reached when the plate has standard wells but all of them were excluded or had no
  // reading.
  if (Standard.Prep.Wells.empty()) {
    Problem = Args(Tr("Plate", "板 %1 没有标准品孔 (类型 std), 不能计算相对效价"), {P.Name});
    return false;
  }
  if (Tests.empty()) {
    Problem = Args(Tr("Plate", "板 %1 没有供试品孔 (类型 test), 不能计算相对效价"), {P.Name});
    return false;
  }
  std::string Name = CommonSample && !StandardSample.empty() ? StandardSample : StandardPreparationName;
  // Later lookups go by name, so the standard must not share one with a test. This also covers the
  // default names: a standard whose common sample is "T" gives way on a plate whose tests are
  // unnamed.
  if (TestIndex.count(Name)) Name = Tr("Plate", "标准品");
  Standard.Prep.Name = Name;
  Out.Preparations.push_back(std::move(Standard.Prep));
  for (Gathered& T : Tests) Out.Preparations.push_back(std::move(T.Prep));
  return true;
}

// Relies on the standard being at index 0, as PlatePreparations places it. The standard's words
// are tested there before any test is looked at, so "std" finds the standard even if a test is
// called "std".
int PreparationIndex(const std::vector<Preparation>& Preparations, const std::string& Name) {
  for (std::size_t I = 0; I < Preparations.size(); ++I) {
    const bool StandardWord = I == 0 && (Name == "std" || Name == "standard" || Name == "标准品");
    if (Preparations[I].Name == Name || StandardWord) return static_cast<int>(I);
  }
  return -1;
}

bool AssignPotency(std::vector<Preparation>& Preparations, const std::string& Name, double Value) {
  const int I = PreparationIndex(Preparations, Name);
  if (I < 0) return false;
  Preparations[static_cast<std::size_t>(I)].Assigned = Value;
  return true;
}

// Rewrites each choice's key to the preparation's own name, so a choice written as "std" ends up
// under whatever name this plate's standard was given. Found keeps the spelling used in the
// options, and is not cleared first.
PotencyOptions DoseChoicesFor(const std::vector<Preparation>& Preparations, const PotencyOptions& Options,
                              std::map<std::string, bool>* Found) {
  PotencyOptions Out = Options;
  Out.DosesOf.clear();
  for (const auto& [Name, Ranks] : Options.DosesOf) {
    const int I = PreparationIndex(Preparations, Name);
    if (I >= 0) Out.DosesOf[Preparations[static_cast<std::size_t>(I)].Name] = Ranks;
    if (Found) (*Found)[Name] = I >= 0;
  }
  return Out;
}

PlateAssay AnalysePlate(const Plate& P, const PotencyOptions& Options) {
  PlateAssay A;
  A.Plate = P.Name;
  if (PlatePreparations(P, A.Input, A.Problem))
    A.Result = AnalysePotency(A.Input.Preparations, DoseChoicesFor(A.Input.Preparations, Options));
  return A;
}

std::string PlateAssayReport(const PlateAssay& A) { return Tr("Plate", "板 ") + A.Plate + "\r\n" + PlateAssayBody(A); }

std::string PlateAssayBody(const PlateAssay& A) {
  if (!A.Problem.empty()) return A.Problem + "\r\n";
  std::string Text;
  for (const std::string& Note : A.Input.Notes) Text += Tr("Plate", "说明: ") + Note + "\r\n";
  return Text + BuildPotencyReport(A.Result);
}

// Plates with a problem or a failed analysis contribute nothing. The map sorts by test name, so
// Tests separately records the order: estimates for B and A on one plate and A and C on the next
// give B, A, C, with A combined from two assays.
std::vector<TestCombination> CombinePlateAssays(const std::vector<PlateAssay>& Assays, double Level) {
  std::vector<std::string> Tests;
  std::map<std::string, std::vector<AssayLogPotency>> Of;
  for (const PlateAssay& A : Assays) {
    if (!A.Problem.empty() || !A.Result.Ok) continue;
    for (const PotencyEstimate& E : A.Result.Tests) {
      auto& List = Of[E.Test];
      // An empty list means that the lookup above has just created it, so this is the test's first
      // estimate.
      if (List.empty()) Tests.push_back(E.Test);
      List.push_back(LogPotencyOf(E, A.Plate));
    }
  }
  std::vector<TestCombination> Out;
  for (const std::string& Test : Tests) Out.push_back({Test, CombineAssays(Of[Test], Level)});
  return Out;
}

// --- Settings ---

namespace {

struct ModelName {
  PotencyModel Model;
  const char* Key;
};
// Keys must be in lower case, because ApplyPotencySetting compares them with the lowered value.
// The same rows give PotencyModelKey its answers.
constexpr ModelName PotencyModelNames[] = {
    {PotencyModel::ParallelLine, "parallel-line"}, {PotencyModel::Logistic4, "4pl"}, {PotencyModel::Logistic5, "5pl"}};

struct DesignName {
  AssayDesign Design;
  const char* Key;
};
constexpr DesignName DesignNames[] = {{AssayDesign::CompletelyRandomised, "cr"},
                                      {AssayDesign::RandomisedBlocks, "blocks"},
                                      {AssayDesign::LatinSquare, "latin"}};

std::string_view Trimmed(std::string_view Text) { return TrimControl(Text); }

// The items of a setting's value, separated by ';', each trimmed; empty items left out.
std::vector<std::string_view> Items(std::string_view Value) {
  // The items are views into Value and must not outlive its text; ApplyPotencySetting keeps that
  // text in V. "2-5; ;T=3-" yields "2-5" and "T=3-".
  std::vector<std::string_view> Out;
  for (std::size_t At = 0; At <= Value.size();) {
    std::size_t End = Value.find(';', At);
    if (End == std::string_view::npos) End = Value.size();
    const std::string_view Item = Trimmed(Value.substr(At, End - At));
    if (!Item.empty()) Out.push_back(Item);
    // Steps past the separator. After the last item At becomes Value.size() + 1, which ends the
    // loop; a trailing ';' gives one more pass with an empty item, which is dropped.
    At = End + 1;
  }
  return Out;
}

// A rank: digits only, at least 1.
bool ParseRank(std::string_view Text, int& Rank) {
  Text = Trimmed(Text);
  // Six digits at most, so the sum below cannot exceed 999999 and overflow an int.
  if (Text.empty() || Text.size() > 6) return false;
  Rank = 0;
  for (const char C : Text) {
    if (C < '0' || C > '9') return false;
    Rank = Rank * 10 + (C - '0');
  }
  return Rank >= 1;
}

// "all", "FIRST-LAST" (FIRST <= LAST) or "FIRST-".
bool ParseRanks(std::string_view Text, DoseRanks& Ranks) {
  Text = Trimmed(Text);
  if (LowerAscii(Text) == "all") {
    Ranks = DoseRanks{};
    return true;
  }
  // A single rank without a dash, such as "3", is refused; one dose is written "3-3".
  const std::size_t Dash = Text.find('-');
  if (Dash == std::string_view::npos) return false;
  DoseRanks R;
  if (!ParseRank(Text.substr(0, Dash), R.First)) return false;
  const std::string_view Last = Trimmed(Text.substr(Dash + 1));
  // An empty end leaves R.Last at its default, while a given one must not lie below the start:
  // "5-2" is refused.
  if (!Last.empty() && (!ParseRank(Last, R.Last) || R.Last < R.First)) return false;
  Ranks = R;
  return true;
}

// A Last of 0 stands for an open end: {1, 0} gives "all", {3, 0} gives "3-" and {2, 5} gives
// "2-5".
std::string RanksText(const DoseRanks& R) {
  if (R.First == 1 && R.Last == 0) return "all";
  return std::to_string(R.First) + "-" + (R.Last > 0 ? std::to_string(R.Last) : "");
}

// "LOW,HIGH" with 0 < LOW < HIGH, both finite.
bool ParseMargin(std::string_view Text, Margin& M) {
  const std::size_t Comma = Text.find(',');
  if (Comma == std::string_view::npos) return false;
  double Lo = 0, Hi = 0;
  if (!ParseNumber(Text.substr(0, Comma), Lo, ".") || !ParseNumber(Text.substr(Comma + 1), Hi, ".")) return false;
  // Negating the whole condition also refuses NaN, which fails every comparison. Lo needs no
  // finite test of its own, being positive and below a finite Hi.
  if (!(Lo > 0 && Lo < Hi && std::isfinite(Hi))) return false;
  M = {Lo, Hi};
  return true;
}

std::string MarginText(const Margin& M) { return ShortestNumberText(M.Lo) + "," + ShortestNumberText(M.Hi); }

}  // namespace

bool IsPotencyKey(std::string_view Key) {
  return std::find(PotencyKeys.begin(), PotencyKeys.end(), Key) != PotencyKeys.end();
}

// The reason returned for a refused line is dropped on purpose of the contract: such a line leaves
// O as it was, so the choices made before it stand.
PotencyOptions PotencyOptionsOf(const SettingLines& Lines) {
  PotencyOptions O;
  for (const auto& [Key, Value] : Lines)
    if (IsPotencyKey(Key)) ApplyPotencySetting(O, Key, Value);
  return O;
}

std::string ApplyPotencySetting(PotencyOptions& O, std::string_view Key, std::string_view Value) {
  const std::string V(Trimmed(Value));
  const std::string L = LowerAscii(V);
  if (Key == "potency-model") {
    for (const ModelName& M : PotencyModelNames)
      if (L == M.Key) {
        O.Model = M.Model;
        return {};
      }
    return Args(Tr("PlateFile", "unknown potency model '%1' (parallel-line, 4pl or 5pl)"), {V});
  }
  if (Key == "design") {
    for (const DesignName& D : DesignNames)
      if (L == D.Key) {
        O.Design = D.Design;
        return {};
      }
    return Args(Tr("PlateFile", "design must be cr, blocks or latin, not '%1'"), {V});
  }
  if (Key == "doses") {
    // The new choices are built from the defaults, not from O, and stored only when every item has
    // parsed. A line "T=3-" therefore also resets the general ranks, and an empty value resets
    // everything.
    DoseRanks All;
    std::map<std::string, DoseRanks> Of;
    for (const std::string_view Item : Items(V)) {
      // Splits at the last '=', since ranks contain none but a name may: "A=1=2-5" means ranks 2-5
      // for "A=1". Dashes in a name do no harm either, as only the part after the '=' is read as
      // ranks.
      const std::size_t Equals = Item.rfind('=');
      DoseRanks Ranks;
      const std::string Name(Trimmed(Equals == std::string_view::npos ? std::string_view() : Item.substr(0, Equals)));
      const bool Parsed = ParseRanks(Equals == std::string_view::npos ? Item : Item.substr(Equals + 1), Ranks);
      if (!Parsed || (Equals != std::string_view::npos && Name.empty()))
        return Args(Tr("PlateFile", "doses must be ranks of the doses in ascending order, FIRST-LAST (e.g. 2-5), "
                                    "FIRST- or all, for every preparation or as NAME=2-5 for one, separated by ';', "
                                    "not '%1'"),
                    {std::string(Item)});
      if (Equals == std::string_view::npos) All = Ranks;
      else Of[Name] = Ranks;
    }
    O.Doses = All;
    O.DosesOf = std::move(Of);
    return {};
  }
  if (Key == "equivalence") {
    // Items act from left to right on fresh margins. "0.8,1.25; slope=0.9,1.1" sets all three and
    // then narrows the slope; in the reverse order the general item would overwrite the slope, and
    // "none" clears whatever came before it.
    EquivalenceMargins Margins;
    for (const std::string_view Item : Items(V)) {
      if (LowerAscii(Item) == "none") {
        Margins = EquivalenceMargins{};
        continue;
      }
      const std::size_t Equals = Item.find('=');
      const std::string Ratio = LowerAscii(Equals == std::string_view::npos ? "" : Trimmed(Item.substr(0, Equals)));
      Margin M;
      const bool Parsed = ParseMargin(Equals == std::string_view::npos ? Item : Item.substr(Equals + 1), M);
      Margin* Into[3] = {&Margins.Slope, &Margins.Range, &Margins.Asymmetry};
      if (Parsed && Equals == std::string_view::npos) {
        for (Margin* To : Into) *To = M;
        continue;
      }
      // An unknown ratio name gives null and is refused below, as is an item without '=' that did
      // not parse, whose Ratio is empty.
      Margin* To = Ratio == "slope" ? Into[0] : Ratio == "range" ? Into[1] : Ratio == "asymmetry" ? Into[2] : nullptr;
      if (!Parsed || To == nullptr)
        return Args(Tr("PlateFile", "equivalence must be LOW,HIGH with 0 < LOW < HIGH (e.g. 0.8,1.25) for every "
                                    "ratio, or slope=, range= or asymmetry=LOW,HIGH for one, separated by ';', "
                                    "not '%1'"),
                    {std::string(Item)});
      *To = M;
    }
    O.Margins = Margins;
    return {};
  }
  return {};
}

// Gives an empty string, not null, for a value outside the table; DesignKey does the same.
const char* PotencyModelKey(PotencyModel Model) {
  for (const ModelName& M : PotencyModelNames)
    if (M.Model == Model) return M.Key;
  return "";
}

const char* DesignKey(AssayDesign Design) {
  for (const DesignName& D : DesignNames)
    if (D.Design == Design) return D.Key;
  return "";
}

// The general ranks come first, then one item per named preparation, in the form that the "doses"
// branch of ApplyPotencySetting reads.
std::string DoseChoiceText(const PotencyOptions& O) {
  std::string Text = RanksText(O.Doses);
  for (const auto& [Name, Ranks] : O.DosesOf) Text += "; " + Name + "=" + RanksText(Ranks);
  return Text;
}

// Margins not given are left out, and "none" stands for all three missing. Equal margins are still
// written one by one, never merged into the short form for every ratio.
std::string MarginsText(const EquivalenceMargins& M) {
  const Margin* Of[3] = {&M.Slope, &M.Range, &M.Asymmetry};
  const char* Names[3] = {"slope", "range", "asymmetry"};
  std::string Text;
  for (int I = 0; I < 3; ++I)
    if (Of[I]->Given()) Text += (Text.empty() ? "" : "; ") + std::string(Names[I]) + "=" + MarginText(*Of[I]);
  return Text.empty() ? "none" : Text;
}

}  // namespace quorvel
