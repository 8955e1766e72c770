#include "tool/run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

#include "plate/atomicfile.h"
#include "plate/grid.h"
#include "plate/gridplates.h"
#include "plate/settings.h"
#include "plate/xlsxtable.h"
#include "tool/outputs.h"

namespace quorvel {

namespace {

// Plates read but not yet taken, per job: enough to keep every thread busy while one plate takes longer.
constexpr std::size_t PlatesPerJob = 4;

// A count of the plates written, redrawn at most ten times a second on standard error when it is a terminal
// (and the run has more than four plates).
class ProgressLine {
 public:
  explicit ProgressLine(const ToolOptions& Options) : Terminal(stderr) {
    const char* Term = std::getenv("TERM");
    Shown = Options.Progress && ::isatty(STDERR_FILENO) && (Term == nullptr || std::string(Term) != "dumb");
  }
  ~ProgressLine() { Clear(); }
  void Advance() {
    ++Done;
    if (!Shown || Done <= 4) return;
    const auto Now = std::chrono::steady_clock::now();
    if (Drawn && Now - Last < std::chrono::milliseconds(100)) return;
    Last = Now;
    std::fprintf(Terminal, "\r%zu plates", Done);
    std::fflush(Terminal);
    Drawn = true;
  }
  // Before another line goes to standard error, and at the end.
  void Clear() {
    if (!Drawn) return;
    std::fputs("\r\x1b[K", Terminal);
    std::fflush(Terminal);
    Drawn = false;
  }

 private:
  std::FILE* Terminal;  // taken before any library could point stderr elsewhere
  bool Shown = false, Drawn = false;
  std::size_t Done = 0;
  std::chrono::steady_clock::time_point Last;
};

void WritePicture(const std::string& Folder, const PlateOutcome& P, std::set<std::string>& Used) {
  namespace fs = std::filesystem;
  const std::string Name = PictureName(P.File, P.Source.Name, Used);
  if (!P.Png.empty()) WriteFileAtomically((fs::path(Folder) / (Name + ".png")).string(), P.Png);
  if (!P.MapPng.empty()) WriteFileAtomically((fs::path(Folder) / (Name + "-plate.png")).string(), P.MapPng);
}

// The wells of kinds the batch tool does not fit or judge (a potency assay's tests), counted so that none is
// left out without a word; "" when there are none.
std::string UnusedWells(const Plate& P) {
  const auto Tests = std::count_if(P.Wells.begin(), P.Wells.end(), [](const PlateWell& W) { return W.Kind == WellKind::Test; });
  if (Tests == 0) return {};
  return std::to_string(Tests) + " " + WellKindKey(WellKind::Test) + " well" + (Tests > 1 ? "s" : "") +
         " left out: the batch tool fits the std and anchor wells, judges the qc wells and reports the unk wells "
         "only (--potency analyses the test wells)";
}

// The plates of the inputs, in order.
class PlateReader {
 public:
  explicit PlateReader(std::vector<ToolInput>& Inputs) : Inputs(Inputs) {}
  bool Next(Plate& Out, std::size_t& Input) {
    for (; Current < Inputs.size(); ++Current)
      if (Inputs[Current].Source->Next(Out)) {
        Input = Current;
        return true;
      }
    return false;
  }

 private:
  std::vector<ToolInput>& Inputs;
  std::size_t Current = 0;
};

// A plate between reading and Take.
struct Slot {
  PlateOutcome Outcome;
  std::string Rendered;
  std::exception_ptr Error;
  bool Done = false;
};

}  // namespace

int ReportStop(std::ostream& Err) {
  try {
    throw;
  } catch (const PlateReadError& E) {
    Err << E.Text() << "\n";
  } catch (const std::exception& E) {
    Err << "quorvel-fit: " << E.what() << "\n";
  }
  return ExitBadInput;
}

std::string PictureName(const std::string& File, const std::string& Plate, std::set<std::string>& Used) {
  std::string Base = SafeFileName(Plate);
  if (Used.count(Base)) Base = SafeFileName(std::filesystem::path(File).stem().string() + "-" + Plate);
  std::string Name = Base;
  for (int K = 2; Used.count(Name); ++K) Name = Base + "-" + std::to_string(K);
  Used.insert(Name);
  return Name;
}

std::string SafeFileName(const std::string& Name) {
  std::string Safe;
  for (const char C : Name) {
    const unsigned char U = static_cast<unsigned char>(C);
    Safe += U < 32 || C == '/' || C == '\\' || C == ':' || C == '*' || C == '?' || C == '"' || C == '<' ||
                    C == '>' || C == '|' || U == 127
                ? '_'
                : C;
  }
  if (Safe.empty() || Safe.front() == '.') Safe.insert(Safe.begin(), '_');
  return Safe;
}

// A reader's export as the plates of its layout: every input when a layout is given, else a file that is a
// workbook or holds well blocks (found in its first megabyte: a plate file's long rows never form one). Null
// for a plate file. The export's wells are checked as a plate file's are (doses the model cannot take).
std::unique_ptr<PlateSource> OpenExport(const std::string& Path, std::istream& In, const ToolOptions& Options,
                                        const PlateReadOptions& Read) {
  constexpr std::size_t Probe = 1 << 20;
  std::string Bytes;
  if (Path == "-") {
    if (Options.Layout.empty()) return nullptr;  // standard input is a plate file unless a layout says otherwise
    Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  } else {
    std::ifstream File(Path, std::ios::binary);
    if (!File) return nullptr;  // the plate reader names what is wrong with it
    Bytes.resize(Probe);
    File.read(Bytes.data(), static_cast<std::streamsize>(Probe));
    Bytes.resize(static_cast<std::size_t>(File.gcount()));
    if (Options.Layout.empty() && !LooksLikeXlsx(Bytes)) {
      // Setting lines left out: a plate file's faults there are the plate reader's to report at their place.
      std::string Probed;
      Probed.reserve(Bytes.size());
      for (std::size_t At = 0; At < Bytes.size();) {
        std::size_t End = Bytes.find('\n', At);
        End = End == std::string::npos ? Bytes.size() : End + 1;
        const std::size_t First = Bytes.find_first_not_of(" \t", At);
        if (First < End && Bytes[First] == '#') Probed += '\n';
        else Probed.append(Bytes, At, End - At);
        At = End;
      }
      bool Blocks = false;
      try {
        Blocks = HoldsWellBlocks(Probed, Path, Options.Encoding);
      } catch (const PlateReadError&) {
        // Not readable as an export's cells: the plate reader names the fault at its place.
      }
      if (!Blocks) return nullptr;
    }
    Bytes.append(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
  }
  ExportOptions Export;
  Export.Layout = Options.Layout;
  Export.Sheet = Options.Sheet;
  Export.Reference = Options.Reference;
  Export.Encoding = Options.Encoding;
  GridPlates Grid = ReadExport(Bytes, Path, Export);
  if (Read.CheckWell)
    for (const Plate& P : Grid.File.Plates)
      for (const PlateWell& Well : P.Wells)
        if (const std::string Problem = Read.CheckWell(Grid.File.Settings, Well); !Problem.empty())
          throw PlateReadError(Path, Well.Line, 0, P.Name + " " + Well.Well + ": " + Problem);
  return PlateSourceOf(std::move(Grid.File), std::move(Grid.Notes));
}

std::vector<ToolInput> OpenInputs(const ToolOptions& Options, std::istream& In, std::ostream& Err) {
  const PlateReadOptions Given = PlateReadOptionsFor(Options);
  std::vector<ToolInput> Inputs;
  for (const std::string& Path : Options.Inputs) {
    ToolInput Input;
    // Every well passes the check while the input is opened: it notes the kinds that ask for the review.
    const auto Seen = std::make_shared<bool>(false);
    PlateReadOptions Read = Given;
    Read.CheckWell = [Check = Given.CheckWell, Seen](const SettingLines& Lines, const PlateWell& Well) {
      if (Well.Kind == WellKind::Qc || Well.Kind == WellKind::Anchor) *Seen = true;
      return Check ? Check(Lines, Well) : std::string();
    };
    Input.Source = OpenExport(Path, In, Options, Read);
    if (!Input.Source) Input.Source = OpenPlateSource(Path, In, Read);
    for (const std::string& Note : Input.Source->Notes()) Err << Note << "\n";
    Input.Settings = ResolveSettings(*Input.Source, Options.Overrides);
    Input.Review = ResolveReview(Input.Source->Settings(), Options);
    Input.QcsOrAnchors = *Seen;
    Inputs.push_back(std::move(Input));
  }
  return Inputs;
}

bool ReviewsSomePlate(const std::vector<ToolInput>& Inputs) {
  return std::any_of(Inputs.begin(), Inputs.end(),
                     [](const ToolInput& Input) { return Input.Review.Asked || Input.QcsOrAnchors; });
}

void FitInOrder(std::vector<ToolInput>& Inputs, const ToolOptions& Options, const PictureMaker* Picture,
                const PlateMapMaker* Map,
                const std::function<std::string(const PlateOutcome&)>& Render,
                const std::function<void(PlateOutcome&, std::string&)>& Take) {
  const bool WantPicture = !Options.PlotDir.empty() || (Options.Format == OutputFormat::Xlsx && Options.XlsxPictures);
  const PictureMaker* Draw = WantPicture ? Picture : nullptr;
  const auto Fit = [&](Plate&& Source, std::size_t Input, Slot& Into) {
    try {
      Into.Outcome = FitAndReviewPlate(Inputs[Input].Source->Name(), std::move(Source), Inputs[Input].Settings,
                                       Inputs[Input].Review, Draw, Options.LogX, WantPicture ? Map : nullptr);
      Into.Rendered = Render(Into.Outcome);
    } catch (...) {
      Into.Error = std::current_exception();
    }
  };
  PlateReader Reader(Inputs);
  Plate Source;
  std::size_t Input = 0;

  if (Options.Jobs <= 1) {
    while (Reader.Next(Source, Input)) {
      Slot One;
      Fit(std::move(Source), Input, One);
      Source = Plate{};
      if (One.Error) std::rethrow_exception(One.Error);
      Take(One.Outcome, One.Rendered);
    }
    return;
  }

  struct Task {
    Plate Source;
    std::size_t Input;
    Slot* Into;
  };
  std::mutex Lock;
  std::condition_variable WorkReady, SlotDone;
  std::deque<Task> Queue;
  std::deque<std::unique_ptr<Slot>> InOrder;  // read and not yet taken, in input order
  bool Stop = false;
  const auto Work = [&] {
    for (;;) {
      Task T;
      {
        std::unique_lock<std::mutex> Guard(Lock);
        WorkReady.wait(Guard, [&] { return Stop || !Queue.empty(); });
        if (Stop) return;
        T = std::move(Queue.front());
        Queue.pop_front();
      }
      Fit(std::move(T.Source), T.Input, *T.Into);
      {
        const std::lock_guard<std::mutex> Guard(Lock);
        T.Into->Done = true;
      }
      SlotDone.notify_all();
    }
  };
  std::vector<std::thread> Pool;
  // The threads stop and are joined however this function is left.
  struct Joiner {
    std::vector<std::thread>& Pool;
    std::mutex& Lock;
    std::condition_variable& WorkReady;
    bool& Stop;
    ~Joiner() {
      {
        const std::lock_guard<std::mutex> Guard(Lock);
        Stop = true;
      }
      WorkReady.notify_all();
      for (std::thread& T : Pool) T.join();
    }
  } Join{Pool, Lock, WorkReady, Stop};

  const std::size_t Jobs = static_cast<std::size_t>(Options.Jobs);
  const std::size_t Window = PlatesPerJob * Jobs;
  for (bool More = true;;) {
    while (More && InOrder.size() < Window) {
      if (!Reader.Next(Source, Input)) {
        More = false;
        break;
      }
      auto Into = std::make_unique<Slot>();
      {
        const std::lock_guard<std::mutex> Guard(Lock);
        Queue.push_back({std::move(Source), Input, Into.get()});
        InOrder.push_back(std::move(Into));
      }
      Source = Plate{};
      // Threads start as plates come, up to the jobs.
      if (Pool.size() < Jobs && Pool.size() < InOrder.size()) Pool.emplace_back(Work);
      WorkReady.notify_one();
    }
    if (InOrder.empty()) return;
    std::unique_ptr<Slot> Next;
    {
      std::unique_lock<std::mutex> Guard(Lock);
      SlotDone.wait(Guard, [&] { return InOrder.front()->Done; });
      Next = std::move(InOrder.front());
      InOrder.pop_front();
    }
    if (Next->Error) std::rethrow_exception(Next->Error);
    Take(Next->Outcome, Next->Rendered);
  }
}

int RunTool(const ToolOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err,
            const PictureMaker* Picture, const PlateMapMaker* Map) {
  std::vector<ToolInput> Inputs;
  std::unique_ptr<OutputWriter> Writer;
  try {
    Inputs = OpenInputs(Options, In, Err);
    if (!Options.PlotDir.empty()) std::filesystem::create_directories(Options.PlotDir);
    Writer = MakeOutputWriter(Options, Out, ReviewsSomePlate(Inputs));
  } catch (const std::exception&) {
    return ReportStop(Err);
  }

  ProgressLine Progress(Options);
  std::set<std::string> PictureNames;
  int Failed = 0;
  try {
    FitInOrder(
        Inputs, Options, Picture, Map, [&](const PlateOutcome& P) { return Writer->Render(P); },
        [&](PlateOutcome& P, std::string& Rendered) {
          if (!P.Fitted) {
            ++Failed;
            Progress.Clear();
            Err << P.File << ": plate " << P.Source.Name << ": " << P.Reason << "\n";
          }
          if (const std::string Unused = UnusedWells(P.Source); !Unused.empty()) {
            Progress.Clear();
            Err << P.File << ": plate " << P.Source.Name << ": " << Unused << "\n";
          }
          if (!P.PictureProblem.empty()) {
            Progress.Clear();
            Err << P.File << ": plate " << P.Source.Name << ": no picture: " << P.PictureProblem << "\n";
          }
          Writer->Write(P, Rendered);
          if (!Options.PlotDir.empty() && (!P.Png.empty() || !P.MapPng.empty()))
            WritePicture(Options.PlotDir, P, PictureNames);
          Progress.Advance();
        });
    Writer->Finish();
  } catch (const std::exception&) {
    Progress.Clear();
    return ReportStop(Err);
  }
  return Failed > 0 ? ExitSomePlateFailed : ExitFitted;
}

}  // namespace quorvel
