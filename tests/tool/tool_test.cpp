// quorvel-fit end to end: the command line, the window's fit reproduced bit for bit, outputs identical for
// any number of jobs, a faulting plate that does not touch the next, bad input that stops everything.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "assay/fitcommands.h"
#include "assay/report.h"
#include "assay/sheet.h"
#include "assay/statstext.h"
#include "canvas/picture.h"
#include "canvas/platemap.h"
#include "models/modeltable.h"
#include "support/dnase.h"
#include "support/killedwriter.h"
#include "support/recorders.h"
#include "support/sheet_rows.h"
#include "support/sourcefile.h"
#include "support/toolcli.h"
#include "support/toolplates.h"
#include "tool/outputs.h"
#include "tool/run.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::RecordingCanvas;
using testing::RecordingMessages;
using testing::RunCli;
using testing::RunResult;

// Doses and responses stay text, so the same characters go into a CSV and into the window's sheet,
// and the bit-for-bit comparisons start from equal input.
const std::vector<std::pair<std::string, std::string>> DnaseStandards = testing::DnaseStandardRows();

// Builds a plate file with its header: the standards in wells A1, A2 and so on, then six more
// wells B1 to B6. Several tests count lines and index rows from this order, so a well added here
// shifts their expected numbers. Extra goes after the last row and must be complete rows with
// their own newlines.
std::string DnaseCsv(const std::string& Plate, const std::string& Extra = "") {
  std::string Text = "plate,well,kind,sample,dose,response,dilution,exclude\n";
  int Row = 0;
  for (const auto& [Dose, Response] : DnaseStandards)
    Text += Plate + ",A" + std::to_string(++Row) + ",std,," + Dose + "," + Response + ",\n";
  // S1 and S2 have two wells each and S3 a single one, which is why S3 has no CV. The 2 after S2's
  // responses is its dilution. The rows end at the dilution column and leave out the last field,
  // exclude.
  Text += Plate + ",B1,unk,S1,,0.30,\n" + Plate + ",B2,unk,S1,,0.31,\n" + Plate + ",B3,unk,S2,,1.60,2\n" + Plate +
          ",B4,unk,S2,,1.62,2\n" + Plate + ",B5,unk,S3,,2.05,\n" + Plate + ",B6,blank,,,0.04,\n";
  return Text + Extra;
}

class TempDir {
 public:
  // Named by the process: ctest runs each test in a process of its own, several at once, and gtest's seed is the
  // same for processes started in the same second.
  TempDir() : Path(fs::temp_directory_path() / ("quorvel-tool-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++))) {
    // A folder of this name can be left over from a killed process whose number was given out
    // again; its files must not be taken for this test's output.
    fs::remove_all(Path);
    fs::create_directories(Path);
  }
  // The folder goes when the object does, so paths handed out as strings are good only while the
  // TempDir lives.
  ~TempDir() { fs::remove_all(Path); }
  // Returns the full path as a string, ready to be a command line argument. The stream is a
  // temporary that closes at the end of its statement, so the file is complete before a run opens
  // it.
  std::string Write(const std::string& Name, const std::string& Bytes) const {
    const fs::path File = Path / Name;
    // Binary mode keeps the bytes as given, which the UTF-16 and CRLF inputs depend on.
    std::ofstream(File, std::ios::binary) << Bytes;
    return File.string();
  }
  // Only joins the names and creates nothing, so it also serves for outputs that a test expects
  // not to exist.
  std::string operator/(const std::string& Name) const { return (Path / Name).string(); }
  fs::path Path;

 private:
  // Tells apart the folders of one process, since a test may make a new one for each case.
  static inline int Counter = 0;
};

// The window's own command on the same standards typed into its sheet.
struct WindowFit {
  Workspace W;
  RecordingMessages Messages;
  RecordingCanvas Picture;
};
// Types the standards into the sheet, sets the model and presses the fit button. The parameters
// are then in the workspace's FitParams, and an error shows as an entry in Messages.Shown, which
// callers check before they compare. Base carries the other panel settings; its ModelItem is
// overwritten.
void FitInWindow(WindowFit& F, int ModelItem, const PanelInputs& Base = {}) {
  testing::TypeRows(F.W.Grid, DnaseStandards);
  PanelInputs Inputs = Base;
  Inputs.ModelItem = ModelItem;
  // The model is held in two places, the panel's inputs and the workspace; both are set from the
  // same item so that they agree when the button is pressed.
  F.W.CurrentModel = ModelForItem(ModelItem);
  FitButtonClicked(F.W, Inputs, F.Messages, F.Picture);
}

// Fits the same standards twice for each model key, once through the window's button and once
// through the tool with its window engine, and then compares the parameters and the whole report.
TEST(ToolWindowEngine, EveryModelGivesTheWindowsParametersAndReportBitForBit) {
  const std::vector<const char*> Models{"line", "quadratic", "cubic", "logistic", "4pl", "5pl", "hill", "exp", "spline"};
  TempDir Dir;
  const std::string File = Dir.Write("dnase.csv", DnaseCsv("P1"));
  for (const char* Model : Models) {
    SCOPED_TRACE(Model);
    const int Item = ModelByKey(Model)->Item;
    WindowFit Window;
    FitInWindow(Window, Item);
    // A message here would mean that the window itself did not fit, leaving nothing to compare the
    // tool with.
    ASSERT_TRUE(Window.Messages.Shown.empty());
    const std::string WindowReport = BuildReport(Window.W);

    ToolOptions Options;
    Options.Inputs = {File};
    Options.Overrides.Model = Model;
    // The engine is named because the tool also has a precise one, and this comparison is with the
    // window's arithmetic.
    Options.Overrides.Engine = "window";
    Options.Jobs = 1;
    const std::vector<PlateOutcome> Plates = testing::FitToolPlates(Options);
    ASSERT_EQ(Plates.size(), 1u);
    ASSERT_TRUE(Plates[0].Fitted) << Plates[0].Reason;
    // The plate gives its own first and last parameter index, both inclusive, and these index the
    // window's array as well. Comparing memory is stricter than ==, which takes 0.0 and -0.0 for
    // equal.
    for (int K = Plates[0].ParamLow; K <= Plates[0].ParamHigh; ++K)
      EXPECT_EQ(std::memcmp(&Plates[0].Params[K], &Window.W.FitParams[K], sizeof(double)), 0) << "parameter " << K;
    EXPECT_EQ(Plates[0].Report, WindowReport);
  }
}

// Makes the same exclusions and settings in both places: marked rows and panel inputs for the
// window, an exclude column and command line options for the tool.
TEST(ToolWindowEngine, ExcludedWellsAndTransformsAsInTheSheet) {
  // Wells 3 and 4 excluded, log10 of the dose, background 0.01 subtracted: marked rows in the window.
  std::string Csv = "kind,dose,response,exclude\n";
  int Row = 0;
  WindowFit Window;
  for (const auto& [Dose, Response] : DnaseStandards) {
    // Raised before use, so the first standard lands in sheet row 1, with its dose in column 1 and
    // its response in column 2.
    ++Row;
    const bool Excluded = Row == 3 || Row == 4;
    Csv += "std," + Dose + "," + Response + (Excluded ? ",x\n" : ",\n");
    Window.W.Grid.Cell(1, Row) = Dose;
    Window.W.Grid.Cell(2, Row) = Response;
    // This is a toggle, so it has to run exactly once for a row; a second call would bring the row
    // back.
    if (Excluded) ToggleExclusion(Window.W.Grid, Row);
  }
  PanelInputs Inputs;
  Inputs.ModelItem = 4;  // logistic
  // Has to name the same transform as the log10 passed to the tool below. If one changes, the
  // other must too.
  Inputs.XTransform = 2;
  Inputs.SubtractBackground = true;
  Inputs.BackgroundText = "0.01";
  Window.W.CurrentModel = ModelForItem(4);
  FitButtonClicked(Window.W, Inputs, Window.Messages, Window.Picture);
  ASSERT_TRUE(Window.Messages.Shown.empty());

  TempDir Dir;
  const RunResult R = RunCli({Dir.Write("p.csv", Csv), "--model", "logistic", "--x-transform", "log10", "--background",
                           "0.01", "--engine", "window", "--format", "json"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  const auto J = nlohmann::json::parse(R.Out);
  const auto& Params = J["plates"][0]["parameters"];
  ASSERT_EQ(Params.size(), 4u);
  // The comparison is exact although the tool's numbers went through JSON text, so the output must
  // carry enough digits for each double to be read back unchanged.
  for (int K = 0; K < 4; ++K) EXPECT_EQ(Params[K]["estimate"].get<double>(), Window.W.FitParams[K]) << K;
}

// Runs thirteen plates, one of them failing, with one job and with four. Both streams must match
// byte for byte, so neither results nor complaints may come out in the order in which the jobs
// happen to finish.
TEST(ToolOutputs, IdenticalBytesForOneAndManyJobs) {
  TempDir Dir;
  std::string Csv;
  for (int P = 1; P <= 12; ++P) {
    std::string Plate = DnaseCsv(std::string(1, 'P').append(std::to_string(P)));
    // Cuts up to and including the first newline. A second header in the middle of the file would
    // be read as a row of data.
    if (P > 1) Plate.erase(0, Plate.find('\n') + 1);  // one header
    Csv += Plate;
    // A plate that fails (three standards for four parameters) among them.
    if (P == 5) Csv += "F,A1,std,,1,0.2,\nF,A2,std,,2,0.4,\nF,A3,std,,3,0.6,\nF,C1,unk,V,,0.3,\n";
  }
  const std::string File = Dir.Write("many.csv", Csv);
  for (const char* Format : {"text", "csv", "json"}) {
    SCOPED_TRACE(Format);
    const RunResult One = RunCli({File, "--format", Format, "--jobs", "1"});
    const RunResult Four = RunCli({File, "--format", Format, "--jobs", "4"});
    // The failing plate gives the run this status and puts something on standard error, so the
    // comparison of Err below has content.
    ASSERT_EQ(One.Status, ExitSomePlateFailed) << One.Err;
    EXPECT_EQ(One.Out, Four.Out);
    EXPECT_EQ(One.Err, Four.Err);
  }
}

// Fits plate G once after the faulting plate F and once in a file of its own, and expects the same
// JSON for it both times.
TEST(ToolFaults, AFaultingPlateLeavesTheNextUntouched) {
  // Logit-log: plate F has no zero-dose standard (its OD0 is 0/0, an invalid operation).
  const std::string Good = "G,std,0,2.0\nG,std,0,2.1\nG,std,1,1.5\nG,std,2,1.2\nG,std,4,0.8\nG,std,8,0.4\n";
  // F is put ahead of G in the file, so that any state left behind by its fault would have a later
  // plate to disturb.
  const std::string Bad = "F,std,1,1.5\nF,std,2,1.2\nF,std,4,0.8\n";
  TempDir Dir;
  const std::string Both = Dir.Write("both.csv", "# model: logit-log\nplate,kind,dose,response\n" + Bad + Good);
  const std::string Alone = Dir.Write("alone.csv", "# model: logit-log\nplate,kind,dose,response\n" + Good);
  for (const char* Jobs : {"1", "2"}) {
    const RunResult R = RunCli({Both, "--format", "json", "--jobs", Jobs});
    const RunResult Ref = RunCli({Alone, "--format", "json"});
    EXPECT_EQ(R.Status, ExitSomePlateFailed);
    ASSERT_EQ(Ref.Status, ExitFitted) << Ref.Err;
    const auto J = nlohmann::json::parse(R.Out);
    const auto Expected = nlohmann::json::parse(Ref.Out);
    EXPECT_FALSE(J["plates"][0]["fitted"].get<bool>());
    // The last message is the window's general one, which shows that the invalid operation ended
    // as a failed fit and not as numbers.
    EXPECT_EQ(J["plates"][0]["messages"].back(), GenericFitError);
    // Copied, not referenced, because the fields that must differ are erased before comparing.
    auto Second = J["plates"][1];
    auto Reference = Expected["plates"][0];
    // The same plate, only on other lines of another file.
    for (auto* Plate : {&Second, &Reference}) {
      Plate->erase("file");
      for (auto& Well : (*Plate)["wells"]) Well.erase("line");
    }
    EXPECT_EQ(Second, Reference);
    EXPECT_NE(R.Err.find("plate F"), std::string::npos);
  }
}

// Plate A has one standard, too few for a line, and plate B has three. The run reports both and
// returns the status for a partly failed run.
TEST(ToolFaults, FailedPlatesKeepTheWindowsMessages) {
  TempDir Dir;
  const std::string File = Dir.Write("few.csv", "plate,kind,dose,response\nA,std,1,1\nB,std,1,1\nB,std,2,2\nB,std,3,3\n");
  const RunResult R = RunCli({File, "--model", "line", "--format", "text"});
  EXPECT_EQ(R.Status, ExitSomePlateFailed);
  // The window's own message, saying that regression needs at least two pairs of data. It is
  // looked for on standard output, where the text report is.
  EXPECT_NE(R.Out.find("必须有两对以上数据才能进行回归计算."), std::string::npos);
  EXPECT_NE(R.Out.find("直线回归"), std::string::npos);  // plate B still reported
}

// A malformed file and the start of the message it must cause. Name is both the file's name on
// disk and the first part of Position.
struct BadInput {
  const char* Name;
  // A std::string and not a C string, because some cases contain zero bytes, which would cut a C
  // string short.
  std::string Bytes;
  std::string Position;  // expected "name:line:column:" prefix
};

// ASCII text in UTF-16LE without its byte order mark.
std::string Utf16Le(const std::string& Ascii) {
  std::string Out;
  // Each character is followed by a zero high byte, so "d" becomes 64 00. This holds for ASCII
  // only.
  for (const char C : Ascii) Out.append(1, C).append(1, '\0');
  return Out;
}

// Each bad file is given after a good one, with both an output file and a picture folder
// requested. Neither may appear, so the good plate must not be written before the bad file has
// been read.
TEST(ToolBadInput, StopsBeforeAnythingIsWrittenWithThePosition) {
  // Lines and columns count from 1. In number.csv the third line is "std,2,abc" and "abc" starts
  // at character 7, giving 3:7. In short.csv the second line, "unk,1", has five characters and the
  // missing field is reported just past them, at 2:6. Cases with no column in Position leave the
  // rest of the message open.
  const std::vector<BadInput> Cases{
      {"noresponse.csv", "kind,dose\nstd,1\n", "noresponse.csv:1"},
      {"number.csv", "kind,dose,response\nstd,1,0.5\nstd,2,abc\n", "number.csv:3:7:"},
      {"nodose.csv", "kind,dose,response\nstd,,0.5\n", "nodose.csv:2"},
      {"kind.csv", "kind,dose,response\nfoo,1,0.5\n", "kind.csv:2:1:"},
      {"duplicate.csv", "dose,response,剂量\n1,2,3\n", "duplicate.csv:1"},
      // Refused instead of fitted, merged or ignored without a word.
      {"negative.csv", "kind,dose,response\nstd,0,1\nstd,-0.5,2\n", "negative.csv:3:5: negative dose '-0.5'"},
      {"twice.csv", "plate,well,dose,response\nP,A1,1,2\nP,A2,2,3\nP,A1,1,2\n", "twice.csv:4:3: well 'A1'"},
      {"misspelt.csv", "# modle: 5pl\ndose,response\n1,2\n", "misspelt.csv:1:3: unknown setting 'modle'"},
      {"value.csv", "# model: 6pl\ndose,response\n1,2\n", "value.csv:1:10: unknown model '6pl'"},
      {"header.csv", "plate,well,dose,response\n", "header.csv: no wells"},
      {"empty.csv", "", "empty.csv: empty file"},
      {"mixed.csv", "plate,well,dose,response\nP1,A1,1,2\nP1;A2;0.5;0.4\n", "mixed.csv:3:3: mixed delimiters"},
      {"short.csv", "kind,dose,response\nunk,1\n", "short.csv:2:6: short row"},
      {"book.csv", std::string("PK\x03\x04", 4) + std::string(60, '\0'), "book.csv: not a readable xlsx workbook"},
      {"utf16.csv", Utf16Le("dose,response\n1,2\n"), "utf16.csv: UTF-16 text without its byte order mark"},
  };
  for (const BadInput& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new folder for each case, so that an output left by one case cannot be mistaken for that
    // of the next.
    TempDir Dir;
    const std::string Good = Dir.Write("good.csv", DnaseCsv("P"));
    const std::string File = Dir.Write(Case.Name, Case.Bytes);
    const std::string Output = Dir / "out.json";
    const RunResult R = RunCli({Good, File, "--format", "json", "--output", Output, "--plot", Dir / "pictures"});
    EXPECT_EQ(R.Status, ExitBadInput);
    // Cutting the name off the path leaves the folder with its slash, and Position is put in its
    // place: ".../number.csv" becomes ".../number.csv:3:7:". A search with rfind from 0 that
    // returns 0 means "starts with".
    EXPECT_EQ(R.Err.rfind(File.substr(0, File.size() - std::string(Case.Name).size()) + Case.Position, 0), 0u) << R.Err;
    EXPECT_FALSE(fs::exists(Output));
    EXPECT_FALSE(fs::exists(Dir / "pictures"));
  }
  // A file that cannot be opened has no line to point at, but its path still begins the message.
  const RunResult Missing = RunCli({"/nonexistent/plates.csv"});
  EXPECT_EQ(Missing.Status, ExitBadInput);
  EXPECT_EQ(Missing.Err.rfind("/nonexistent/plates.csv", 0), 0u) << Missing.Err;
}

// The tool's CSV of a run without its first column (the input file's name) and the byte order mark.
std::string CsvWithoutFile(const std::string& Csv) {
  std::istringstream In(Csv);
  std::string Out;
  // The mark stands before the header's first comma, so it goes with the first column. A line
  // without a comma is kept whole, because npos + 1 wraps round to 0. A carriage return at the end
  // stays and is compared too.
  for (std::string Line; std::getline(In, Line);) Out += Line.substr(Line.find(',') + 1) + "\n";
  return Out;
}

// A reader's export with its layout gives what the long plate file it stands for gives, row for row: the
// expected files are written from the sample by make_exports.py with Python's decimal module.
TEST(ToolExports, GridAndLayoutGiveTheLongPlateFilesOutput) {
  const std::string Dir = testing::SourceFile("tests/plate/exports") + "/";
  const std::string Layout = Dir + "dnase-layout.csv";
  struct Case {
    // Holds the beginning of a command line, the export's path and its options, whereas Long is a
    // bare name to which the folder is added later.
    std::vector<std::string> Export;
    std::string Long;
  };
  const std::vector<Case> Cases{
      {{Dir + "dnase-2wave.csv", "--layout", Layout, "--reference", "630 nm"}, "dnase-2wave-expected.csv"},
      {{Dir + "dnase-plates.csv", "--layout", Layout}, "dnase-plates-expected.csv"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Long);
    std::vector<std::string> Args = C.Export;
    Args.insert(Args.end(), {"--format", "csv"});
    const RunResult Export = RunCli(Args);
    const RunResult Long = RunCli({Dir + C.Long, "--format", "csv"});
    ASSERT_EQ(Export.Status, ExitFitted) << Export.Err;
    ASSERT_EQ(Long.Status, ExitFitted) << Long.Err;
    // The input names differ by design, so that column is taken out; all the other columns must
    // match in content and row order.
    EXPECT_EQ(CsvWithoutFile(Export.Out), CsvWithoutFile(Long.Out));
  }
  // The same plate in every form a reader writes, and its layout in every form: one output.
  const RunResult First = RunCli({Dir + "dnase-96.csv", "--layout", Layout, "--format", "csv"});
  ASSERT_EQ(First.Status, ExitFitted) << First.Err;
  // Each pair is an export and its layout. The first five vary the export's format, the next two
  // the layout's, and the last changes both to a 384-well plate.
  for (const std::vector<std::string>& Pair : std::vector<std::vector<std::string>>{
           {"dnase-96.tsv", "dnase-layout.csv"},
           {"dnase-96-semicolon.csv", "dnase-layout.csv"},
           {"dnase-96-utf16le.txt", "dnase-layout.csv"},
           {"dnase-96-utf16be.txt", "dnase-layout.csv"},
           {"dnase-96.xlsx", "dnase-layout.csv"},
           {"dnase-96.csv", "dnase-layout.xlsx"},
           {"dnase-96.csv", "dnase-layout-long.csv"},
           {"dnase-384.csv", "dnase-layout-384.csv"}}) {
    SCOPED_TRACE(Pair[0] + " " + Pair[1]);
    const RunResult Other = RunCli({Dir + Pair[0], "--layout", Dir + Pair[1], "--format", "csv"});
    ASSERT_EQ(Other.Status, ExitFitted) << Other.Err;
    EXPECT_EQ(CsvWithoutFile(Other.Out), CsvWithoutFile(First.Out));
  }
}

// An export names its layout in a "# layout:" line; without one, and without --layout, it is refused.
TEST(ToolExports, TheExportMayNameItsLayout) {
  const std::string Dir = testing::SourceFile("tests/plate/exports") + "/";
  TempDir Folder;
  // The layout is copied beside the export because the "# layout:" line gives a bare file name,
  // without a folder.
  Folder.Write("layout.csv", testing::SourceBytes("tests/plate/exports/dnase-layout.csv"));
  const std::string Grid = testing::SourceBytes("tests/plate/exports/dnase-96.csv");
  const std::string Named = Folder.Write("named.csv", "# layout: layout.csv\n" + Grid);
  // The same bytes as the named export without its first line, so the missing layout is the one
  // thing that can change the result.
  const std::string Bare = Folder.Write("bare.csv", Grid);
  const RunResult Given = RunCli({Dir + "dnase-96.csv", "--layout", Dir + "dnase-layout.csv", "--format", "csv"});
  const RunResult FromLine = RunCli({Named, "--format", "csv"});
  ASSERT_EQ(FromLine.Status, ExitFitted) << FromLine.Err;
  EXPECT_EQ(CsvWithoutFile(FromLine.Out), CsvWithoutFile(Given.Out));
  const RunResult Without = RunCli({Bare});
  EXPECT_EQ(Without.Status, ExitBadInput);
  EXPECT_EQ(Without.Err.rfind(Bare + ": no layout", 0), 0u) << Without.Err;
}

// A broken export or a layout of another plate stops the run at its place, nothing written.
TEST(ToolExports, ABrokenExportStopsAtItsPlace) {
  const std::string Dir = testing::SourceFile("tests/plate/exports") + "/";
  std::string Grid = testing::SourceBytes("tests/plate/exports/dnase-96.csv");
  // Finds the newline before plate row A, not the A itself; the line and column sums below start
  // from that newline.
  const std::size_t Row = Grid.find("\nA,");
  ASSERT_NE(Row, std::string::npos);
  // Newlines before Row end the earlier lines, and the one at Row ends the line just above A. With
  // two newlines before it, that line is the third and A's is the fourth, hence the 2.
  const int Line = 2 + static_cast<int>(std::count(Grid.begin(), Grid.begin() + static_cast<std::ptrdiff_t>(Row), '\n'));
  // The innermost search finds the comma after "A" and each further one moves on by a reading, so
  // Third is the comma just before the third reading.
  const std::size_t Third = Grid.find(',', Grid.find(',', Grid.find(',', Row + 1) + 1) + 1);  // A's third reading
  // Third + 1 is the "0", so Third + 4 is the "7" and the point goes in before it. The position
  // depends on that reading's text, so a new sample file may need a new offset.
  Grid.insert(Third + 4, ".");  // "0.174" becomes "0.1.74"
  TempDir Folder;
  const std::string Broken = Folder.Write("broken.csv", Grid);
  const std::string Output = Folder / "out.json";
  const RunResult R = RunCli({Broken, "--layout", Dir + "dnase-layout.csv", "--format", "json", "-o", Output});
  EXPECT_EQ(R.Status, ExitBadInput);
  // Column 1 is the character at Row + 1 and the reading begins at Third + 1, so its column is
  // Third - Row + 1. The inserted point lies after its start and does not move it.
  EXPECT_EQ(R.Err.rfind(Broken + ":" + std::to_string(Line) + ":" + std::to_string(Third - Row + 1) + ": not a number", 0), 0u)
      << R.Err;
  EXPECT_FALSE(fs::exists(Output));
  // The complaint names the export and not the layout, although each of the two is well formed by
  // itself.
  const RunResult Shape = RunCli({Dir + "dnase-384.csv", "--layout", Dir + "dnase-layout.csv", "-o", Output});
  EXPECT_EQ(Shape.Status, ExitBadInput);
  EXPECT_EQ(Shape.Err.rfind(Dir + "dnase-384.csv:", 0), 0u) << Shape.Err;
  EXPECT_FALSE(fs::exists(Output));
}

// Wells the batch tool does not use (a potency assay's tests) are named on standard error, never dropped
// without a word; QC and anchor wells are the quality review's.
TEST(ToolInput, WellsOfKindsTheToolDoesNotUseAreCounted) {
  TempDir Dir;
  // Adds two test wells and one qc well to the usual plate. The message must count 2, which shows
  // that the qc well is not among those left out.
  const std::string File = Dir.Write("q.csv", DnaseCsv("P", "P,C1,test,T,1,0.5,\nP,C2,test,T,2,0.6,\nP,C3,qc,Q,1,0.6,\n"));
  const RunResult R = RunCli({File, "--format", "csv"});
  ASSERT_EQ(R.Status, ExitFitted) << R.Err;
  // Compared as a whole, so the run may put nothing else on standard error.
  EXPECT_EQ(R.Err, File + ": plate P: 2 test wells left out: the batch tool fits the std and anchor wells, judges "
                          "the qc wells and reports the unk wells only (--potency analyses the test wells)\n");
  // Without such wells the tool stays silent.
  EXPECT_EQ(RunCli({Dir.Write("d.csv", DnaseCsv("P")), "--format", "csv"}).Err, "");
}

// A file that is not UTF-8 is read as GB18030 with a line on standard error; named, its encoding is used.
TEST(ToolInput, TheGb18030FallbackIsNotedAndAnyEncodingCanBeNamed) {
  TempDir Dir;
  // "Pröbe1" in Latin-1 (ö is F6): GB18030 reads F6 62 as 鯾 (Python: b'\xf6b'.decode('gb18030')).
  const std::string File = Dir.Write("latin1.csv", DnaseCsv("P", "P,C1,unk,Pr\xF6" "be1,,0.5,,\n"));
  const RunResult Guessed = RunCli({File, "--format", "csv"});
  ASSERT_EQ(Guessed.Status, ExitFitted) << Guessed.Err;
  // The line after the header, the standards and the six other wells; ö is the row's 12th character.
  const std::size_t Line = 1 + DnaseStandards.size() + 6 + 1;
  // The column counts from 1 in the row "P,C1,unk,Pr...": nine characters up to the third comma,
  // then "P" and "r", which puts the first byte that is not UTF-8 at 12.
  EXPECT_EQ(Guessed.Err, File + ":" + std::to_string(Line) + ":12: not UTF-8, read as GB18030\n");
  EXPECT_NE(Guessed.Out.find("Pr鯾e1"), std::string::npos);
  // Naming the encoding replaces the guess, so the note disappears and the sample's name comes out
  // in UTF-8 as it was meant.
  const RunResult Named = RunCli({File, "--format", "csv", "--encoding", "latin1"});
  ASSERT_EQ(Named.Status, ExitFitted) << Named.Err;
  EXPECT_EQ(Named.Err, "");
  EXPECT_NE(Named.Out.find("Pröbe1"), std::string::npos);
}

// Each list is one command line; the last is empty, with no input file at all. Besides the status,
// some explanation is required on standard error.
TEST(ToolOptions, UsageErrorsAreStatusTwo) {
  for (const std::vector<std::string>& Args : std::vector<std::vector<std::string>>{
           {"x.csv", "--model", "6pl"}, {"x.csv", "--format", "pdf"}, {"x.csv", "--format", "xlsx"},
           {"x.csv", "--x-transform", "cube"}, {"x.csv", "--recovery", "twenty"}, {"x.csv", "--level", "2"},
           {"x.csv", "--background", "lots"}, {}}) {
    const RunResult R = RunCli(Args);
    EXPECT_EQ(R.Status, ExitBadInput) << ::testing::PrintToString(Args);
    EXPECT_FALSE(R.Err.empty());
  }
  // Asking for help is not an error, so its status is 0 even though no input is given.
  EXPECT_EQ(RunCli({"--help"}).Status, 0);
}

// The file sets the model and the background in its leading lines. Without options both apply;
// with --model the option replaces the file's model.
TEST(ToolSettings, FileSettingsAreDefaultsAndTheCommandLineWins) {
  TempDir Dir;
  std::string Csv = DnaseCsv("P");
  const std::string File = Dir.Write("s.csv", "# model: line\n# background: 0.01\n" + Csv);
  const auto J = nlohmann::json::parse(RunCli({File, "--format", "json"}).Out);
  EXPECT_EQ(J["plates"][0]["settings"]["model"], "line");
  EXPECT_EQ(J["plates"][0]["settings"]["background_value"].get<double>(), 0.01);
  const auto K = nlohmann::json::parse(RunCli({File, "--format", "json", "--model", "hill"}).Out);
  EXPECT_EQ(K["plates"][0]["settings"]["model"], "hill");
}

TEST(ToolSettings, BlankBackgroundIsTheMeanOfTheBlankWells) {
  TempDir Dir;
  // With the 0.04 of the usual plate's B6 there are three blank wells, the last of them marked as
  // excluded.
  const std::string File = Dir.Write("b.csv", DnaseCsv("P", "P,B7,blank,,,0.06,,\nP,B8,blank,,,0.05,,x\n"));
  // Blanks 0.04 and 0.06 (0.05 is excluded): 0.05.
  const RunResult Blank = RunCli({File, "--background", "blank", "--format", "json", "--engine", "window"});
  const RunResult Value = RunCli({File, "--background", "0.05", "--format", "json", "--engine", "window"});
  ASSERT_EQ(Blank.Status, 0) << Blank.Err;
  auto A = nlohmann::json::parse(Blank.Out)["plates"][0];
  auto B = nlohmann::json::parse(Value.Out)["plates"][0];
  // Written as the mean itself, not as 0.05, because the comparison is exact and the expected
  // value should be rounded in the same steps.
  EXPECT_EQ(A["settings"]["background_value"].get<double>(), (0.04 + 0.06) / 2);
  // A background worked out from wells and the same value given as a number must lead to identical
  // parameters.
  EXPECT_EQ(A["parameters"], B["parameters"]);

  const std::string None = Dir.Write("n.csv", "kind,dose,response\nstd,1,1\nstd,2,2\nstd,3,3\n");
  // Without blank wells there is no mean to take. That counts against the plate and not the input,
  // so the status is that of a failed plate.
  const RunResult R = RunCli({None, "--background", "blank", "--model", "line"});
  EXPECT_EQ(R.Status, ExitSomePlateFailed);
}

TEST(ToolOutputs, CsvHasABomOneRowPerWellAndTheUnknownsConcentrations) {
  TempDir Dir;
  const std::string File = Dir.Write("d.csv", DnaseCsv("P"));
  const RunResult R = RunCli({File, "--format", "csv"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  // The literal is split after the mark because the "f" of "file" would be read as another
  // hexadecimal digit of the last escape.
  ASSERT_EQ(R.Out.rfind("\xEF\xBB\xBF" "file,plate,well,kind,", 0), 0u);
  std::vector<std::string> Lines;
  std::istringstream Stream(R.Out);
  for (std::string Line; std::getline(Stream, Line);) Lines.push_back(Line);
  // One header line, a line for each standard and six for the other wells. The positions used
  // below are counted the same way.
  ASSERT_EQ(Lines.size(), 1 + DnaseStandards.size() + 6);
  // S2 is diluted twice: its concentration is twice that of its mean response.
  const std::string& S2 = Lines[1 + DnaseStandards.size() + 2];
  // Index 1 + standards + 2 is the third well after the standards, B3. Its response was typed as
  // 1.60 and comes out as 1.6, so numbers are written anew and not copied from the input.
  EXPECT_EQ(S2.rfind(File + ",P,B3,unk,S2,,1.6,2,", 0), 0u) << S2;
  // S3 lies above the top standard's response.
  EXPECT_NE(Lines[1 + DnaseStandards.size() + 4].find("above-range"), std::string::npos);
}

TEST(ToolOutputs, TextHasTheReportTheStatisticsAndTheUnknowns) {
  TempDir Dir;
  const RunResult R = RunCli({Dir.Write("d.csv", DnaseCsv("P")), "--engine", "window"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  WindowFit Window;
  // The tool is run without --model, so item 5 has to be the window's counterpart of the tool's
  // default model.
  FitInWindow(Window, 5);
  // The window's report must appear unbroken and unchanged inside the longer text, which adds the
  // plate's heading and the samples.
  EXPECT_NE(R.Out.find(BuildReport(Window.W)), std::string::npos);
  EXPECT_NE(R.Out.find("板号: P"), std::string::npos);
  EXPECT_NE(R.Out.find("S3"), std::string::npos);
}

// A plate's name comes from the input and here contains a path. The slash must become an
// underscore, with another put in front, so that "../up" is saved as "_.._up.png".
TEST(ToolOutputs, PicturesGetSafeNamesInTheirFolder) {
  TempDir Dir;
  std::string Csv = DnaseCsv("../up");
  const RunResult R = RunCli({Dir.Write("d.csv", Csv), "--plot", Dir / "pics", "--format", "csv"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_TRUE(fs::exists(Dir.Path / "pics" / "_.._up.png"));
  // This is where the picture would land if the name were joined to the folder as it stands.
  EXPECT_FALSE(fs::exists(Dir.Path / "up.png"));
  std::ifstream Png(Dir.Path / "pics" / "_.._up.png", std::ios::binary);
  std::string Magic(8, '\0');
  Png.read(Magic.data(), 8);
  // The eight bytes with which each PNG file begins, so an empty file or one of another format is
  // noticed.
  EXPECT_EQ(Magic, "\x89PNG\r\n\x1a\n");
}

// Beside each curve, the picture of its plate: the wells the fit flags are the sample's above the range (S4,
// D7 and D8: 2.05 and 2.07 lie above the top standard's 1.93 of the worked example), and no other.
TEST(ToolOutputs, ThePlatesPictureMarksTheWellsTheFitFlags) {
  TempDir Dir;
  const RunResult R = RunCli({testing::SourceFile("samples/dnase.csv"), "--plot", Dir / "pics", "--format", "csv"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  std::ifstream Png(Dir.Path / "pics" / "DNase-2-plate.png", std::ios::binary);
  // The extra parentheses round the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string Bytes((std::istreambuf_iterator<char>(Png)), std::istreambuf_iterator<char>());
  const QImage Written = QImage::fromData(QByteArray::fromStdString(Bytes));
  ASSERT_FALSE(Written.isNull());
  const PlateFile File = ReadPlateText(testing::SourceBytes("samples/dnase.csv"), "dnase.csv");
  const Plate& P = File.Plates.at(0);
  PlateMapOptions Expected;
  Expected.Shape = {8, 12};  // a 96-well plate, though the file names wells up to D8 only
  // Flagged runs parallel to the plate's wells, one entry for each well in the file's order, so
  // every well must add one, whether true or false.
  for (const PlateWell& Well : P.Wells) Expected.Flagged.push_back(Well.Well == "D7" || Well.Well == "D8");
  // Images of different pixel formats do not compare as equal, and a PNG may be read back in
  // another format than the one drawn, so both are first brought to the same one.
  EXPECT_EQ(Written.convertToFormat(QImage::Format_RGB32), DrawPlateMap(P, Expected).convertToFormat(QImage::Format_RGB32));
  PlateMapOptions None;
  None.Shape = Expected.Shape;
  // Shows that the flags change the drawing at all; otherwise the comparison above would also pass
  // if they were ignored.
  EXPECT_NE(Written.convertToFormat(QImage::Format_RGB32), DrawPlateMap(P, None).convertToFormat(QImage::Format_RGB32));
  // Wells without places on a plate: the curve alone.
  std::string Unplaced = "dose,response\n";
  // Leaves out the plate and well columns. The picture is then named after the input file,
  // bare.png, and no plate picture joins it.
  for (const auto& [Dose, Response] : DnaseStandards) Unplaced += Dose + "," + Response + "\n";
  const RunResult Bare = RunCli({Dir.Write("bare.csv", Unplaced), "--plot", Dir / "bare", "--format", "csv"});
  ASSERT_EQ(Bare.Status, 0) << Bare.Err;
  EXPECT_TRUE(fs::exists(Dir.Path / "bare" / "bare.png"));
  EXPECT_FALSE(fs::exists(Dir.Path / "bare" / "bare-plate.png"));
  EXPECT_EQ(Bare.Err, "");
}

// A sheet copied from the window is tab-separated with CRLF line ends and the headings x and y.
// Given on standard input as "-", its rows must count as standards although no kind column says
// so.
TEST(ToolInput, TheWindowsCopiedSheetIsOnePlateOfStandards) {
  std::string Sheet = "x\ty\r\n";
  for (const auto& [Dose, Response] : DnaseStandards) Sheet += Dose + "\t" + Response + "\r\n";
  const RunResult FromStdin = RunCli({"-", "--format", "json", "--engine", "window"}, Sheet);
  ASSERT_EQ(FromStdin.Status, 0) << FromStdin.Err;
  WindowFit Window;
  FitInWindow(Window, 5);
  const auto J = nlohmann::json::parse(FromStdin.Out)["plates"][0];
  for (int K = 0; K < 4; ++K) EXPECT_EQ(J["parameters"][K]["estimate"].get<double>(), Window.W.FitParams[K]);
}

// --- A failed plate, every null, the file of each row, a killed run, the xlsx library's complaints ---

// Plate F has three standards for the four parameters of the 4PL and an unknown; plate G is DNase's.
std::string FewStandardsCsv() {
  // G comes first and F last. The check of the text output cuts from F's heading to the end and
  // relies on this order.
  std::string Text = DnaseCsv("G");
  Text += "F,A1,std,,1,0.2,\nF,A2,std,,2,0.4,\nF,A3,std,,3,0.6,\nF,C1,unk,V,,0.3,\nF,C2,unk,V,,0.32,\n";
  return Text;
}

// Returns a reference into Run, so the parsed document must be kept in a variable for as long as
// the plate is used.
const nlohmann::json& PlateNamed(const nlohmann::json& Run, const std::string& Name) {
  for (const auto& Plate : Run["plates"])
    if (Plate["plate"] == Name) return Plate;
  ADD_FAILURE() << "no plate " << Name;
  // Static, so that the reference stays valid after the return. The failure has been recorded by
  // then, and the caller receives a null value.
  static const nlohmann::json None;
  return None;
}

// Follows one failed plate through JSON, CSV and text with both engines. What needs the fit is
// null or empty with a reason, while what was measured, the wells and their mean response, is
// still given.
TEST(ToolFailedPlate, NumbersAreNullWithTheReasonAndTheUnknownsAreListed) {
  TempDir Dir;
  const std::string File = Dir.Write("few.csv", FewStandardsCsv());
  for (const char* Engine : {"precise", "window"}) {
    SCOPED_TRACE(Engine);
    const RunResult Json = RunCli({File, "--engine", Engine, "--format", "json"});
    EXPECT_EQ(Json.Status, ExitSomePlateFailed);
    // Said as what it is, not as a fit that did not converge.
    EXPECT_NE(Json.Err.find("plate F: 3 standards for 4 parameters"), std::string::npos) << Json.Err;
    const nlohmann::json Run = nlohmann::json::parse(Json.Out);
    const nlohmann::json& F = PlateNamed(Run, "F");
    EXPECT_FALSE(F["fitted"].get<bool>());
    EXPECT_EQ(F["reason"], "3 standards for 4 parameters");
    const auto& Goodness = F["goodness"];
    // The counts are known without a fit and are what explains the failure, so they are numbers
    // even here.
    EXPECT_EQ(Goodness["n"], 3);
    EXPECT_EQ(Goodness["p"], 4);
    for (const char* Key : {"t", "rss", "s", "r_squared", "window_r_squared", "condition_number"})
      EXPECT_TRUE(Goodness[Key].is_null()) << Key << " " << Goodness[Key];
    EXPECT_TRUE(Goodness["reason"].is_string());
    EXPECT_TRUE(F["quantification_range"]["lloq"].is_null());
    EXPECT_TRUE(F["quantification_range"]["reason"].is_string());
    ASSERT_EQ(F["samples"].size(), 1u);
    const auto& V = F["samples"][0];
    EXPECT_EQ(V["sample"], "V");
    // The outer parentheses are needed because the macro would split its arguments at the comma
    // inside the braces.
    EXPECT_EQ(V["wells"], (nlohmann::json{"C1", "C2"}));
    EXPECT_EQ(V["mean_response"].get<double>(), (0.3 + 0.32) / 2);
    EXPECT_TRUE(V["results"].empty());
    // Braces round a single string make an array of one element here, not a plain string, and that
    // is the form flags has.
    EXPECT_EQ(V["flags"], nlohmann::json{"fit-failed"});
    EXPECT_EQ(V["reason"], F["reason"]);
    EXPECT_TRUE(PlateNamed(Run, "G")["fitted"].get<bool>());

    const RunResult Csv = RunCli({File, "--engine", Engine, "--format", "csv"});
    // The dilution left blank in the input appears as 1. The columns that need a fit stay empty,
    // so that the flag and the reason keep their places at the end of the row.
    EXPECT_NE(Csv.Out.find(",F,C1,unk,V,,0.3,1,,,,,,,,,,,fit-failed,3 standards for 4 parameters\r\n"),
              std::string::npos)
        << Csv.Out;

    const RunResult Text = RunCli({File, "--engine", Engine});
    const std::size_t At = Text.Out.find("板号: F");
    ASSERT_NE(At, std::string::npos);
    // Cut off so that a match cannot come from plate G, which was fitted and stands before it.
    const std::string Plate = Text.Out.substr(At);
    // The reason in the report's language: the fit failed because there are 3 standards, fewer
    // than the model's 4 parameters.
    EXPECT_NE(Plate.find("拟合失败: 标准品只有 3 个, 少于模型的 4 个参数"), std::string::npos) << Plate;
    EXPECT_NE(Plate.find("C1,C2"), std::string::npos) << Plate;
  }
}

// Every number of a plate's JSON that is null where its object would give one has a reason beside it.
void ExpectEveryNullExplained(const nlohmann::json& Plate) {
  // A key that is absent does not count as null. Asking contains first also matters because [] on
  // a const object must not be used with a missing key.
  const auto Null = [](const nlohmann::json& O, const char* Key) { return O.contains(Key) && O[Key].is_null(); };
  const auto Said = [](const nlohmann::json& O, const char* Key) { return O.contains(Key) && O[Key].is_string(); };
  const std::string Name = Plate["plate"].get<std::string>();
  const auto& Goodness = Plate["goodness"];
  // p and nu are null for the spline and the logit-log line, which have no fixed number of parameters.
  for (const char* Key : {"n", "t", "rss", "s", "r_squared", "window_r_squared", "condition_number"})
    EXPECT_TRUE(!Null(Goodness, Key) || Said(Goodness, "reason")) << Name << " goodness." << Key;
  for (const auto& Param : Plate["parameters"])
    for (const char* Key : {"se", "low", "high"})
      EXPECT_TRUE(!Null(Param, Key) || Said(Goodness, "parameter_reason")) << Name << " parameter " << Key;
  // A level can lack a CV and still have a recovery, so the two have separate reasons and one does
  // not excuse the other.
  for (const auto& Level : Plate["levels"]) {
    EXPECT_TRUE(!Null(Level, "cv") || Said(Level, "cv_reason")) << Name << " level " << Level["dose"];
    for (const char* Key : {"back_calculated", "recovery"})
      EXPECT_TRUE(!Null(Level, Key) || Said(Level, "reason")) << Name << " level " << Level["dose"] << " " << Key;
  }
  const auto& Range = Plate["quantification_range"];
  EXPECT_TRUE(!(Null(Range, "lloq") || Null(Range, "uloq")) || Said(Range, "reason")) << Name;
  const auto& Profile = Plate["precision_profile"];
  // An empty list of points says as little as a null and needs a reason too.
  EXPECT_TRUE(!(Null(Profile, "replicates") || Profile["points"].empty()) || Said(Profile, "reason")) << Name;
  for (const auto& Point : Profile["points"])
    EXPECT_TRUE(!Null(Point, "cv") || Said(Point, "reason")) << Name << " profile at " << Point["dose"];
  for (const auto& Sample : Plate["samples"]) {
    const std::string Id = Name + " sample " + Sample["sample"].get<std::string>();
    EXPECT_TRUE(!(Null(Sample, "mean_response") || Sample["results"].empty()) || Said(Sample, "reason")) << Id;
    EXPECT_TRUE(!Null(Sample, "cv") || Said(Sample, "cv_reason")) << Id;
    for (const auto& Root : Sample["results"]) {
      // One missing end of either interval is enough to require a reason.
      const bool Interval = Root["ci"][0].is_null() || Root["ci"][1].is_null() || Root["pi"][0].is_null() ||
                            Root["pi"][1].is_null() || Null(Root, "concentration");
      EXPECT_TRUE(!Interval || Said(Root, "reason")) << Id;
      // The CV may be explained by a reason of its own or by the general one of the root.
      EXPECT_TRUE(!Null(Root, "cv") || Said(Root, "reason") || Said(Root, "cv_reason")) << Id << " cv";
    }
  }
  for (const auto& Well : Plate["wells"]) {
    const std::string Kind = Well["kind"].get<std::string>();
    // Collects the keys that this well could have: a fitted value needs a dose, and a
    // back-calculated dose and recovery need a standard with a response. Nulls under other keys
    // follow from the kind of well and are not checked.
    std::vector<const char*> Given;
    if ((Kind == "std" || Kind == "predict") && !Well["dose"].is_null()) Given.push_back("fitted");
    if (Kind == "std" && !Well["response"].is_null()) {
      Given.push_back("back_calculated");
      Given.push_back("recovery");
    }
    for (const char* Key : Given)
      EXPECT_TRUE(!Null(Well, Key) || Said(Well, "reason")) << Name << " well " << Well["well"] << " " << Key;
  }
}

TEST(ToolNulls, EveryNullNumberCarriesItsReason) {
  TempDir Dir;
  // S3 is a single well above the top standard; the fewer-standards plate F fails.
  const std::string Dnase = Dir.Write("d.csv", FewStandardsCsv());
  // One well per dose: no level has a CV.
  const std::string Single =
      Dir.Write("s.csv", "kind,dose,response\nstd,0,0.1\nstd,1,1.1\nstd,2,2.3\nstd,4,3.9\nunk,,1.5\n");
  // The runs cover both engines and different kinds of model, so that nulls arise for different
  // reasons: a failed plate, a sample above the range, single wells.
  const std::vector<std::vector<std::string>> Runs{
      {Dnase, "--engine", "window"},
      {Dnase, "--engine", "precise"},
      {Dnase, "--model", "spline"},
      {Dnase, "--model", "logistic", "--general"},
      {Dnase, "--model", "cubic", "--x-transform", "log10"},
      {Dnase, "--model", "logit-log", "--background", "blank"},
      {Single, "--model", "line"},
  };
  // Taken by value because the output format is appended to it.
  for (std::vector<std::string> Args : Runs) {
    SCOPED_TRACE(::testing::PrintToString(Args));
    Args.insert(Args.end(), {"--format", "json"});
    const RunResult R = RunCli(Args);
    // Plate F may fail in these runs. Bad input is what has to be ruled out, since the document is
    // parsed next.
    ASSERT_NE(R.Status, ExitBadInput) << R.Err;
    // Kept in a variable because the loop below holds a reference to its plates; looping over the
    // parsed temporary directly would leave that reference dangling.
    const nlohmann::json Document = nlohmann::json::parse(R.Out);
    for (const auto& Plate : Document["plates"]) ExpectEveryNullExplained(Plate);
  }
  // The single well's CV, by name.
  const auto Run = nlohmann::json::parse(RunCli({Dnase, "--format", "json"}).Out);
  const auto& G = PlateNamed(Run, "G");
  // Samples come in the order of their first wells, S1, S2, S3, so index 2 is the one with a
  // single well.
  EXPECT_EQ(G["samples"][2]["sample"], "S3");
  EXPECT_EQ(G["samples"][2]["cv_reason"], StatReason::OneWell);
}

TEST(ToolNulls, EveryFlagIsDocumentedInTheReadme) {
  const std::string Readme = testing::SourceBytes("README.md");
  ASSERT_FALSE(Readme.empty());
  // With all bits set, the mask asks for the key of each flag, and each must stand in backquotes
  // in the text. A flag added in the code therefore fails here until it is documented.
  for (const std::string& Key : FlagKeys(~0u)) EXPECT_NE(Readme.find("`" + Key + "`"), std::string::npos) << Key;
}

TEST(ToolOutputs, CsvRowsNameTheirFile) {
  // The same plate name in two files.
  TempDir Dir;
  const std::string First = Dir.Write("first.csv", DnaseCsv("P"));
  const std::string Second = Dir.Write("second.csv", DnaseCsv("P"));
  const RunResult R = RunCli({First, Second, "--format", "csv"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  std::istringstream Stream(R.Out);
  std::string Line;
  std::getline(Stream, Line);
  std::vector<std::string> Files;
  for (; std::getline(Stream, Line);) Files.push_back(Line.substr(0, Line.find(',')));
  // A plate's standards and its six other wells. The first file's rows must all come before the
  // second's, which the index comparison below checks.
  const std::size_t Wells = DnaseStandards.size() + 6;
  ASSERT_EQ(Files.size(), 2 * Wells);
  for (std::size_t I = 0; I < Files.size(); ++I) EXPECT_EQ(Files[I], I < Wells ? First : Second) << I;
}

class ToolKilledWriter : public testing::KilledWriter {};

// Fits one plate, then for each format has a writer killed in the middle of its output and looks
// at what remains in the folder.
TEST_F(ToolKilledWriter, LeavesNoTemporaryFileInAnyFormat) {
  PlateFile Input = ReadPlateText(DnaseCsv("P"), "d.csv");
  const PlateOutcome Fitted = FitPlate("d.csv", Input.Plates[0], ResolveSettings(Input, {}), StatOptions{});
  ASSERT_TRUE(Fitted.Fitted);
  for (const auto& [Format, Name] : std::vector<std::pair<OutputFormat, std::string>>{
           {OutputFormat::Text, "out.txt"},
           {OutputFormat::Csv, "out.csv"},
           {OutputFormat::Json, "out.json"},
           {OutputFormat::Xlsx, "out.xlsx"}}) {
    SCOPED_TRACE(Name);
    ToolOptions Options;
    Options.Format = Format;
    Options.Output = Folder + "/" + Name;
    Kill(StartWriter([&](auto Wait) {
      std::ostringstream Out;
      const std::unique_ptr<OutputWriter> Writer = MakeOutputWriter(Options, Out);
      // Writes the same plate many times. The writer is still open and unfinished when Wait is
      // reached, and that is the state the kill has to meet.
      for (int K = 0; K < 200; ++K) Writer->Write(Fitted, Writer->Render(Fitted));
      Wait();
    }));
    // Nothing at all may remain, neither a temporary file nor a partial output under the final
    // name.
    EXPECT_EQ(Entries(), std::vector<std::string>{});
  }
}

// What the process writes on its standard error (the file descriptor, below any stream) while Run runs.
template <class F>
std::string StandardErrorOf(F&& Run) {
  // Text still buffered from earlier must reach the real standard error before the descriptor is
  // switched, or it would end up in the capture.
  std::fflush(stderr);
  // An array and not a pointer to the literal, because mkstemp writes the chosen name over the
  // X's.
  char Name[] = "/tmp/quorvel-stderr-XXXXXX";
  const int Capture = ::mkstemp(Name);
  // Keeps the original standard error open under another number, so that it can be put back after
  // Run.
  const int Saved = ::dup(STDERR_FILENO);
  ::dup2(Capture, STDERR_FILENO);
  Run();
  // Flushed while the descriptor still points at the file, so that text held back by stdio is
  // captured as well.
  std::fflush(stderr);
  ::dup2(Saved, STDERR_FILENO);
  ::close(Saved);
  std::string Said;
  char Buffer[4096];
  ::lseek(Capture, 0, SEEK_SET);
  // The duplicated descriptor shares its file position with Capture, which after Run stands behind
  // the last byte written, hence the rewind before reading. The loop ends at the end of the file
  // or on an error.
  for (ssize_t Got; (Got = ::read(Capture, Buffer, sizeof Buffer)) > 0;) Said.append(Buffer, static_cast<std::size_t>(Got));
  ::close(Capture);
  ::unlink(Name);
  return Said;
}

// Provokes two failures in the xlsx library, a folder that does not exist and a picture that is
// none. Both must surface in the tool's own message and status, with nothing printed by the
// library itself.
TEST(ToolXlsx, TheLibrarysComplaintsAreTheToolsMessages) {
  TempDir Dir;
  const std::string Input = Dir.Write("d.csv", DnaseCsv("P"));
  struct Case {
    std::string Output;
    PictureMaker Picture;  // with --xlsx-pictures when given
  };
  const std::vector<Case> Cases{
      {Dir / "missing/out.xlsx", nullptr},
      // Bytes the library cannot place as a picture.
      {Dir / "out.xlsx", [](const Workspace&, const PanelInputs&, bool) { return std::string("not a picture"); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Output);
    // The command line is parsed and run here step by step, since RunTool takes the substitute
    // picture maker as an argument that no option can carry.
    std::vector<std::string> Args{"quorvel-fit", Input, "--format", "xlsx", "-o", C.Output, "--no-progress"};
    if (C.Picture) Args.push_back("--xlsx-pictures");
    std::vector<char*> Argv;
    // The pointers lead into the strings of Args, so it must be complete before this loop; a later
    // push_back could move the strings and leave the pointers dangling.
    for (std::string& A : Args) Argv.push_back(A.data());
    ToolOptions Options;
    std::string Out, Err;
    ASSERT_LT(ParseCommandLine(static_cast<int>(Argv.size()), Argv.data(), Options, Out, Err), 0);
    std::istringstream In;
    std::ostringstream ToolOut, ToolErr;
    int Status = 0;
    // The tool's own messages go to the ToolErr stream, so whatever is caught on the descriptor
    // was written past it.
    const std::string Library = StandardErrorOf([&] {
      Status = RunTool(Options, In, ToolOut, ToolErr, C.Picture ? &C.Picture : nullptr);
    });
    EXPECT_EQ(Status, ExitBadInput);
    EXPECT_EQ(Library, "");
    EXPECT_EQ(ToolErr.str().rfind("quorvel-fit: cannot write '" + C.Output + "': ", 0), 0u) << ToolErr.str();
    EXPECT_FALSE(fs::exists(C.Output));
  }
}

}  // namespace
}  // namespace quorvel
