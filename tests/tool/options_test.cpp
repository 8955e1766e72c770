// The tool's reading of plate files: its read options from the command line, and each file's settings
// resolved with the places of its setting lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plate/platesource.h"
#include "tool/options.h"

namespace quorvel {
namespace {

int Parse(std::vector<std::string> Args, ToolOptions& Options) {
  Args.insert(Args.begin(), "quorvel-fit");
  std::vector<char*> Argv;
  for (std::string& A : Args) Argv.push_back(A.data());
  std::string Out, Err;
  return ParseCommandLine(static_cast<int>(Argv.size()), Argv.data(), Options, Out, Err);
}

std::string OpenError(const std::string& Text, const ToolOptions& Options) {
  std::istringstream In(Text);
  try {
    const auto Source = OpenPlateSource("-", In, PlateReadOptionsFor(Options));
    ResolveSettings(*Source, Options.Overrides);
  } catch (const PlateReadError& E) {
    return E.Text();
  }
  return "accepted";
}

TEST(ToolReading, TheCommandLinesModelDecidesTheDosesAFileMayHave) {
  const std::string Negative = "# model: line\nkind,dose,response\nstd,-1,1\nstd,2,2\n";
  ToolOptions Options;
  ASSERT_EQ(Parse({"-"}, Options), -1);
  EXPECT_EQ(OpenError(Negative, Options), "accepted");
  ASSERT_EQ(Parse({"-", "--model", "4pl"}, Options), -1);
  EXPECT_EQ(OpenError(Negative, Options),
            "<stdin>:3:5: negative dose '-1': the 4pl model takes a power of the dose, no dose below 0");
}

TEST(ToolReading, EncodingsByAnyNameIconvKnows) {
  ToolOptions Options;
  ASSERT_EQ(Parse({"-", "--encoding", "latin1"}, Options), -1);
  EXPECT_EQ(Options.Charset, "latin1");
  std::istringstream In("sample,response\nPr\xF6" "be1,2\n");
  Plate P;
  ASSERT_TRUE(OpenPlateSource("-", In, PlateReadOptionsFor(Options))->Next(P));
  EXPECT_EQ(P.Wells.at(0).Sample, "Pröbe1");
  ASSERT_EQ(Parse({"-", "--encoding", "GB18030"}, Options), -1);
  EXPECT_EQ(Options.Encoding, TextEncoding::Gb18030);
  EXPECT_EQ(Options.Charset, "");
  EXPECT_EQ(Parse({"-", "--encoding", "klingon-8"}, Options), 2);
}

TEST(ToolReading, SettingsAreRefusedAtTheirPlace) {
  // From a whole file read by the window's reader: the places come with it.
  const PlateFile File = ReadPlateText("# model: 5pl\n# weights: 1/x\ndose,response\n1,2\n", "w.csv");
  try {
    ResolveSettings(File, {});
    FAIL();
  } catch (const PlateReadError& E) {
    EXPECT_EQ(E.Text(), "w.csv:2:12: weights must be none, 1/y or 1/y2, not '1/x'");
  }
  try {
    ResolveSettings(ReadPlateText("# wieghts: 1/y\ndose,response\n1,2\n", "w.csv"), {});
    FAIL();
  } catch (const PlateReadError& E) {
    EXPECT_EQ(E.Text(), "w.csv:1:3: unknown setting 'wieghts' (did you mean 'weights'?)");
  }
  // Without places (settings made in memory): the file and the line's key.
  PlateFile Made;
  Made.Path = "m.csv";
  Made.Settings = {{"model", "6pl"}};
  try {
    ResolveSettings(Made, {});
    FAIL();
  } catch (const PlateReadError& E) {
    EXPECT_EQ(E.Text(), "m.csv: # model: unknown model '6pl'");
  }
  // A reader's export brings its layout's and reference's lines.
  Made.Settings = {{"layout", "plate.csv"}, {"reference", "630 nm"}, {"model", "hill"}};
  EXPECT_EQ(ResolveSettings(Made, {}).ModelItem, ModelByKey("hill")->Item);
}

}  // namespace
}  // namespace quorvel
