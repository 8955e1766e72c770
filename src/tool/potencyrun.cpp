/*
 * Takes plates through the potency analysis one at a time and passes each outcome to a writer,
 * with messages about it going to the error stream. RunPotencyTool drives the loop:
 * AnalysePotencyPlate turns a plate into a PotencyOutcome, the writer gets it at once, and with
 * the combine option PotencyCombiner collects its estimates. The combination is calculated after
 * the last plate, because labels and weights need all assays of a test, and the writer's Finish
 * comes last. A PotencyNameUse is shared by all plates, so that a name from the options or
 * settings is reported only when no plate had it.
 */
#include "tool/potencyrun.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>

#include "plate/atomicfile.h"
#include "tool/potencyoutputs.h"
#include "tool/run.h"

namespace quorvel {

namespace {

// The flags that belong to the whole assay rather than to one test or preparation.
constexpr unsigned AssayFlags = FlagRegressionNotSignificant | FlagNonParallel | FlagNonLinear |
                                FlagIncompleteDesign | FlagFitFailed | FlagNoValidityTest;

std::string FlagList(unsigned Flags) {
  std::string Text;
  for (const std::string& Key : PotencyFlagKeys(Flags)) Text += (Text.empty() ? "" : ", ") + Key;
  return Text;
}

// The wells of kinds an assay does not use, counted so that none is left out without a word.
std::string LeftOutWells(const Plate& P) {
  const WellKind Kinds[] = {WellKind::Unknown, WellKind::Blank, WellKind::Predict, WellKind::Qc, WellKind::Anchor};
  std::string Text;
  for (const WellKind Kind : Kinds) {
    const auto Count =
        std::count_if(P.Wells.begin(), P.Wells.end(), [&](const PlateWell& W) { return W.Kind == Kind; });
    if (Count > 0)
      Text += (Text.empty() ? "" : ", ") + std::to_string(Count) + " " + WellKindKey(Kind) + " well" +
              (Count > 1 ? "s" : "");
  }
  // Empty text means nothing was left out, and the caller then adds no note.
  return Text.empty() ? Text : Text + " left out: a potency assay uses the std and test wells";
}

// Labels of the design the wells carry but the chosen design does not use.
void DesignNotes(const Plate& P, AssayDesign Design, std::vector<std::string>& Notes) {
  bool Blocks = false, RowsColumns = false;
  for (const PlateWell& W : P.Wells) {
    // Labels found only on excluded wells or on wells of other kinds raise no note, since the
    // analysis does not take its design from them.
    if ((W.Kind != WellKind::Standard && W.Kind != WellKind::Test) || W.Excluded) continue;
    Blocks = Blocks || !W.Block.empty();
    RowsColumns = RowsColumns || !W.RowName.empty() || !W.ColumnName.empty();
  }
  if (Blocks && Design != AssayDesign::RandomisedBlocks)
    Notes.push_back("the wells have blocks, not used by the design " + std::string(DesignKey(Design)) +
                    " (--design blocks uses them)");
  if (RowsColumns && Design != AssayDesign::LatinSquare)
    Notes.push_back("the wells have rows and columns, not used by the design " + std::string(DesignKey(Design)) +
                    " (--design latin uses them)");
}

// The labels of a test's assays: the plate's name, with the file's stem where plates of several files share
// it, and a number where that is taken too.
void LabelAssays(std::vector<CombinedAssay>& Assays) {
  // Counted before any label is given, so that the first of several plates with one name gets its
  // file's stem as well.
  std::map<std::string, int> Plates;
  for (const CombinedAssay& A : Assays) ++Plates[A.Plate];
  std::set<std::string> Used;
  for (CombinedAssay& A : Assays) {
    std::string Base = A.Plate;
    if (Plates[A.Plate] > 1) Base = std::filesystem::path(A.File).stem().string() + "/" + A.Plate;
    // Plates P1 of a/run.csv and b/run.csv both start from "run/P1": the first keeps it, the
    // second finds it used and becomes "run/P1#2". Labels within a test are therefore unique,
    // which the lookups by label rely on.
    std::string Label = Base;
    for (int K = 2; Used.count(Label); ++K) Label = Base + "#" + std::to_string(K);
    Used.insert(Label);
    A.Label = Label;
    // CombineAssays is given only the estimates, so the label must travel in them for its results
    // to be traced back to an assay.
    A.Estimate.Label = Label;
  }
}

}  // namespace

// Empty means that the potency and both limits are finite. An infinite limit counts as missing
// just as NaN does, and the result is never empty then, even if the estimate gives no reason.
std::string MissingOf(const PotencyEstimate& E) {
  const bool Complete = std::isfinite(E.R) && std::isfinite(E.RLo) && std::isfinite(E.RHi);
  if (Complete) return {};
  return E.Reason.empty() ? PotencyReason::NoInterval : E.Reason;
}

// The assay's flags are masked to those of the whole assay, so that a flag raised by another
// test's preparation does not land on this one. The standard's flags count for each test, as every
// potency is relative to it.
unsigned EstimateFlags(const PotencyResult& R, const PotencyEstimate& E) {
  unsigned Flags = E.Flags | (R.Flags & AssayFlags);
  for (const PreparationSummary& P : R.Preparations)
    if (P.Standard || P.Name == E.Test) Flags |= P.Flags;
  return Flags;
}

PotencyOutcome AnalysePotencyPlate(const std::string& File, const Plate& Source, const PlateSettings& Settings,
                                   const ToolOptions& Options, const PotencyPictureMaker* Picture,
                                   PotencyNameUse* Use) {
  PotencyOutcome Out;
  Out.File = File;
  Out.Assay.Plate = Source.Name;
  Out.Options = Settings.Potency;
  // Transform and level replace whatever the potency settings hold: the transform comes from the
  // plate's settings, the level from the tool's options.
  Out.Options.Transform = Settings.YTransform;
  Out.Options.Level = Options.Stats.Level;
  if (const std::string Left = LeftOutWells(Source); !Left.empty()) Out.Notes.push_back(Left);
  DesignNotes(Source, Out.Options.Design, Out.Notes);
  if (PlatePreparations(Source, Out.Assay.Input, Out.Assay.Problem)) {
    // A reference into the outcome: the assigned potencies set below are also what the writer and
    // the picture see.
    std::vector<Preparation>& Preps = Out.Assay.Input.Preparations;
    for (const auto& [Name, Value] : Options.Assigned) {
      const bool Found = AssignPotency(Preps, Name, Value);
      // Indexing creates the entry as false, so a name no plate has is still there to report. Once
      // true it stays true, whatever later plates lack.
      if (Use) Use->Assigned[Name] = Use->Assigned[Name] || Found;
    }
    std::map<std::string, bool> Found;
    Out.Options = DoseChoicesFor(Preps, Out.Options, &Found);
    if (Use)
      for (const auto& [Name, Here] : Found) Use->Doses[Name] = Use->Doses[Name] || Here;
    Out.Assay.Result = AnalysePotency(Preps, Out.Options);
  } else {
    Out.Options.DosesOf.clear();  // no preparation to name them
  }
  // A null pointer and an empty maker both mean no picture, and a plate with a problem has no
  // result to draw.
  if (Picture != nullptr && *Picture && Out.Assay.Problem.empty()) {
    Out.Png = (*Picture)(Out.Assay);
    if (Out.Png.empty()) Out.PictureProblem = "the picture could not be drawn";
  }
  return Out;
}

const CombinedAssay* CombinedTest::AssayOf(const std::string& Label) const {
  // The pointer leads into Assays and holds only until that vector changes. Null when no assay has
  // the label.
  for (const CombinedAssay& A : Assays)
    if (A.Label == Label) return &A;
  return nullptr;
}

// Returns the size of Used when the label is not among them, so compare before indexing.
std::size_t CombinedTest::UsedIndex(const std::string& Label) const {
  for (std::size_t I = 0; I < Combined.Used.size(); ++I)
    if (Combined.Used[I].Label == Label) return I;
  return Combined.Used.size();
}

// Tests keep the order in which they first appear. Estimates without an interval are added too, so
// that the combination can name them as left out.
void PotencyCombiner::Add(const PotencyOutcome& P) {
  if (!P.Analysed()) return;
  const PotencyResult& R = P.Assay.Result;
  for (const PotencyEstimate& E : R.Tests) {
    auto Test = std::find_if(Tests.begin(), Tests.end(), [&](const CombinedTest& T) { return T.Test == E.Test; });
    if (Test == Tests.end()) {
      Tests.emplace_back();
      Tests.back().Test = E.Test;
      // Adding an element may move the vector's storage, so the iterator is taken anew.
      Test = Tests.end() - 1;
    }
    // The label stays empty until Combine, when all plates that might share a name are known.
    Test->Assays.push_back({P.File, P.Assay.Plate, "", EstimateFlags(R, E), LogPotencyOf(E, P.Assay.Plate)});
  }
}

std::vector<CombinedTest> PotencyCombiner::Combine(double Level) const {
  // Works on a copy, so the collected assays stay unlabelled and more can be added afterwards.
  std::vector<CombinedTest> Out = Tests;
  for (CombinedTest& T : Out) {
    LabelAssays(T.Assays);
    std::vector<AssayLogPotency> Estimates;
    for (const CombinedAssay& A : T.Assays) Estimates.push_back(A.Estimate);
    T.Combined = CombineAssays(Estimates, Level);
  }
  return Out;
}

int RunPotencyTool(const ToolOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err,
                   const PotencyPictureMaker* Picture) {
  std::vector<ToolInput> Inputs;
  std::unique_ptr<PotencyWriter> Writer;
  try {
    Inputs = OpenInputs(Options, In, Err);
    // Done before the first plate is analysed, so that a directory that cannot be made stops the
    // run early.
    if (!Options.PlotDir.empty()) std::filesystem::create_directories(Options.PlotDir);
    Writer = MakePotencyWriter(Options, Out);
  } catch (const std::exception&) {
    return ReportStop(Err);
  }

  const bool WantPicture = !Options.PlotDir.empty() || (Options.Format == OutputFormat::Xlsx && Options.XlsxPictures);
  const PotencyPictureMaker* Draw = WantPicture ? Picture : nullptr;
  PotencyNameUse Use;
  PotencyCombiner Combiner;
  std::set<std::string> PictureNames;
  // Set by a refused plate, a test without potency or interval, or a test without a weighted
  // combination. Flags and a missing picture are only reported and leave the exit code alone.
  bool Short = false;
  try {
    for (ToolInput& Input : Inputs) {
      const std::string& File = Input.Source->Name();
      // Settings of the curve fit that would change the data: the potency analysis does neither.
      if (Input.Settings.BackgroundKind != PlateSettings::Background::None)
        Err << File << ": the background setting is not used by --potency (the responses are analysed as measured)\n";
      if (Input.Settings.XTransform != 0)
        Err << File << ": the x-transform setting is not used by --potency (the analysis takes ln of the doses)\n";
      Plate Source;
      while (Input.Source->Next(Source)) {
        const PotencyOutcome P = AnalysePotencyPlate(File, Source, Input.Settings, Options, Draw, &Use);
        const std::string Where = File + ": plate " + P.Assay.Plate + ": ";
        for (const std::string& Note : P.Notes) Err << Where << Note << "\n";
        for (const std::string& Note : P.Assay.Input.Notes) Err << Where << Note << "\n";
        if (!P.Analysed()) {
          Short = true;
          Err << Where << P.Refusal() << "\n";
        } else {
          // A finite potency with an infinite limit is reported as "no interval", a potency that
          // is not finite as "no potency".
          for (const PotencyEstimate& E : P.Assay.Result.Tests)
            if (const std::string Missing = MissingOf(E); !Missing.empty()) {
              Short = true;
              Err << Where << "test " << E.Test << ": no " << (std::isfinite(E.R) ? "interval" : "potency") << ": "
                  << Missing << "\n";
            }
          if (P.Assay.Result.Flags != 0) Err << Where << "flags: " << FlagList(P.Assay.Result.Flags) << "\n";
        }
        if (!P.PictureProblem.empty()) Err << Where << "no picture: " << P.PictureProblem << "\n";
        // Refused plates are written too, so that the output shows them with their reason.
        Writer->Write(P);
        if (!Options.PlotDir.empty() && !P.Png.empty())
          WriteFileAtomically((std::filesystem::path(Options.PlotDir) /
                               (PictureName(File, P.Assay.Plate, PictureNames) + ".png"))
                                  .string(),
                              P.Png);
        if (Options.Combine) Combiner.Add(P);
        // Next starts from an empty plate, so nothing of this one can carry over.
        Source = Plate{};
      }
    }
    std::vector<CombinedTest> Combined;
    if (Options.Combine) {
      Combined = Combiner.Combine(Options.Stats.Level);
      for (const CombinedTest& T : Combined) {
        const std::string Where = "combination: test " + T.Test + ": ";
        const CombinedEstimate& W = T.Combined.Weighted;
        if (!std::isfinite(W.Lo) || !std::isfinite(W.Hi)) {
          Short = true;
          Err << Where << "no weighted combination: "
              << (T.Combined.Reason.empty() ? PotencyReason::NoInterval : T.Combined.Reason) << "\n";
        }
        for (const CombinedAssay& A : T.Assays) {
          if (A.Flags != 0 && T.Combined.Reason.empty())
            Err << Where << A.Label << " combined with its flags: " << FlagList(A.Flags) << "\n";
        }
        for (const std::string& Label : T.Combined.Left) Err << Where << Label << " left out: no interval\n";
      }
    }
    // Only after the last plate is it certain that a name was found nowhere.
    for (const auto* Names : {&Use.Assigned, &Use.Doses})
      for (const auto& [Name, Found] : *Names)
        if (!Found)
          Err << "quorvel-fit: " << (Names == &Use.Assigned ? "--assigned " : "doses ") << Name
              << ": no plate has a preparation of that name\n";
    // An exception above skips this call, and the writer is then destroyed unfinished, leaving an
    // existing output file as it was.
    Writer->Finish(Options.Combine ? &Combined : nullptr);
  } catch (const std::exception&) {
    return ReportStop(Err);
  }
  return Short ? ExitSomePlateFailed : ExitFitted;
}

}  // namespace quorvel
