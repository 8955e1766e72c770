#include "tool/run.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

#include "plate/atomicfile.h"
#include "tool/outputs.h"

namespace quorvel {

namespace {

bool ProgressWanted(const ToolOptions& Options, int Total) {
  if (!Options.Progress || Total <= 4 || !::isatty(STDERR_FILENO)) return false;
  const char* Term = std::getenv("TERM");
  return Term == nullptr || std::string(Term) != "dumb";
}

void DrawProgress(int Done, int Total) {
  constexpr int Width = 40;
  const int Filled = Total > 0 ? Done * Width / Total : Width;
  std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(static_cast<std::size_t>(Filled), '#').c_str(),
               std::string(static_cast<std::size_t>(Width - Filled), ' ').c_str(), Done, Total);
  if (Done == Total) std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
}

void WriteOutput(const ToolOptions& Options, const std::string& Bytes, std::ostream& Out) {
  if (Options.Output.empty() || Options.Output == "-") {
    Out << Bytes;
    Out.flush();
  } else {
    WriteFileAtomically(Options.Output, Bytes);
  }
}

// One picture per plate, named after the plate (and its file's stem when plates of several files share a name).
void WritePictures(const ToolOptions& Options, const std::vector<PlateOutcome>& Plates) {
  namespace fs = std::filesystem;
  std::set<std::string> Used;
  for (const PlateOutcome& P : Plates) {
    if (P.Png.empty()) continue;
    std::string Base = SafeFileName(P.Source->Name);
    if (Used.count(Base)) Base = SafeFileName(fs::path(P.File).stem().string() + "-" + P.Source->Name);
    std::string Name = Base;
    for (int K = 2; Used.count(Name); ++K) Name = Base + "-" + std::to_string(K);
    Used.insert(Name);
    WriteFileAtomically((fs::path(Options.PlotDir) / (Name + ".png")).string(), P.Png);
  }
}

}  // namespace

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

std::vector<InputFile> ReadInputs(const ToolOptions& Options, std::istream& In) {
  std::vector<InputFile> Inputs;
  const PlateReadOptions Read = PlateReadOptionsFor(Options);
  for (const std::string& Path : Options.Inputs) {
    const std::unique_ptr<PlateSource> Source = OpenPlateSource(Path, In, Read);
    InputFile Input;
    Input.Settings = ResolveSettings(*Source, Options.Overrides);
    Input.File.Path = Source->Name();
    Input.File.Settings = Source->Settings();
    Input.File.SettingPlaces = Source->SettingPlaces();
    for (Plate P; Source->Next(P);) Input.File.Plates.push_back(std::move(P));
    Input.Notes = Source->Notes();
    Inputs.push_back(std::move(Input));
  }
  return Inputs;
}

std::vector<PlateOutcome> FitAll(const std::vector<InputFile>& Inputs, const ToolOptions& Options,
                                 void (*Progress)(int Done, int Total), const PictureMaker* Picture) {
  struct Task {
    const InputFile* Input;
    const Plate* Source;
  };
  std::vector<Task> Tasks;
  for (const InputFile& Input : Inputs)
    for (const Plate& P : Input.File.Plates) Tasks.push_back({&Input, &P});
  const int Total = static_cast<int>(Tasks.size());
  std::vector<PlateOutcome> Results(Tasks.size());
  const bool WantPicture = !Options.PlotDir.empty() || Options.Format == OutputFormat::Xlsx;

  std::atomic<int> Next{0}, Done{0};
  const auto Work = [&] {
    for (int I; (I = Next.fetch_add(1)) < Total;) {
      const Task& T = Tasks[static_cast<std::size_t>(I)];
      Results[static_cast<std::size_t>(I)] =
          FitPlate(T.Input->File.Path, *T.Source, T.Input->Settings, Options.Stats,
                   WantPicture ? Picture : nullptr, Options.LogX);
      Done.fetch_add(1);
    }
  };
  const int Threads = std::max(1, std::min(Options.Jobs, Total));
  // With a progress bar the calling thread only draws it; without, it is one of the workers.
  std::vector<std::thread> Pool;
  for (int K = Progress ? 0 : 1; K < Threads; ++K) Pool.emplace_back(Work);
  if (Progress == nullptr) {
    Work();
  } else {
    for (int Seen = -1; Seen < Total;) {
      const int Now = Done.load();
      if (Now != Seen) Progress(Seen = Now, Total);
      if (Now < Total) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  for (std::thread& T : Pool) T.join();
  return Results;
}

int RunTool(const ToolOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err,
            const PictureMaker* Picture) {
  std::vector<InputFile> Inputs;
  try {
    Inputs = ReadInputs(Options, In);
    if (!Options.PlotDir.empty()) std::filesystem::create_directories(Options.PlotDir);
  } catch (const PlateReadError& E) {
    Err << E.Text() << "\n";
    return ExitBadInput;
  } catch (const std::exception& E) {
    Err << "quorvel-fit: " << E.what() << "\n";
    return ExitBadInput;
  }

  int Total = 0;
  for (const InputFile& Input : Inputs) {
    for (const std::string& Note : Input.Notes) Err << Note << "\n";
    Total += static_cast<int>(Input.File.Plates.size());
  }
  const std::vector<PlateOutcome> Plates = FitAll(Inputs, Options, ProgressWanted(Options, Total) ? DrawProgress : nullptr, Picture);

  int Failed = 0;
  for (const PlateOutcome& P : Plates)
    if (!P.Fitted) {
      ++Failed;
      Err << P.File << ": plate " << P.Source->Name << ": " << P.Reason << "\n";
    }
  try {
    switch (Options.Format) {
      case OutputFormat::Text: WriteOutput(Options, TextOutput(Plates, Options.Stats), Out); break;
      case OutputFormat::Csv: WriteOutput(Options, CsvOutput(Plates), Out); break;
      case OutputFormat::Json: WriteOutput(Options, JsonOutput(Plates, Options.Stats), Out); break;
      case OutputFormat::Xlsx: WriteXlsx(Options.Output, Plates, Options.Stats); break;
    }
    if (!Options.PlotDir.empty()) WritePictures(Options, Plates);
  } catch (const std::exception& E) {
    Err << "quorvel-fit: " << E.what() << "\n";
    return ExitBadInput;
  }
  return Failed > 0 ? ExitSomePlateFailed : ExitFitted;
}

}  // namespace quorvel
