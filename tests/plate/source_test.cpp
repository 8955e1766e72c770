// Plate sources: an input checked whole, then handed out plate by plate; the strict reading of the batch
// tool (settings, doses the model cannot take, a file without wells); encodings named as such.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plate/platesource.h"
#include "plate/settings.h"
#include "support/encode.h"
#include "support/readerror.h"
#include "support/sameplates.h"
#include "support/sourcefile.h"
#include "support/tempfolder.h"

namespace quorvel {
namespace {

using testing::ExpectSamePlates;
using testing::ReadErrorCase;
using testing::TempFolder;

// Every plate a source hands out, in order.
std::vector<Plate> Drain(PlateSource& Source) {
  std::vector<Plate> Plates;
  for (Plate P; Source.Next(P);) Plates.push_back(std::move(P));
  return Plates;
}

std::unique_ptr<PlateSource> FromText(const std::string& Text, const PlateReadOptions& Options = {}) {
  std::istringstream In(Text);
  return OpenPlateSource("-", In, Options);
}

std::vector<int> Lines(const std::vector<Plate>& Plates) {
  std::vector<int> Out;
  for (const Plate& P : Plates)
    for (const PlateWell& W : P.Wells) Out.push_back(W.Line);
  return Out;
}

// A source hands out what the whole-file reader reads, from standard input and from a file, each plate
// once, in order of first appearance, the wells on their lines.
class SameAsTheWholeFile : public TempFolder, public ::testing::WithParamInterface<const char*> {};

TEST_P(SameAsTheWholeFile, PlateByPlate) {
  const std::string Text = GetParam();
  const std::string Path = Write("run.csv", Text);
  const PlateFile Whole = ReadPlateText(Text, "<stdin>");
  for (const bool Stdin : {true, false}) {
    SCOPED_TRACE(Stdin ? "standard input" : "file");
    std::istringstream In(Text);
    const std::unique_ptr<PlateSource> Source = OpenPlateSource(Stdin ? "-" : Path, In);
    EXPECT_EQ(Source->Name(), Stdin ? "<stdin>" : Path);
    EXPECT_EQ(Source->Settings(), Whole.Settings);
    EXPECT_TRUE(Source->Notes().empty());
    const std::vector<Plate> Plates = Drain(*Source);
    std::vector<Plate> Expected = Whole.Plates;
    if (!Stdin)
      for (Plate& P : Expected)
        if (P.Name == "<stdin>") {
          P.Name = "run";
          for (PlateWell& W : P.Wells) W.Plate = "run";
        }
    ExpectSamePlates(Plates, Expected, false);
    EXPECT_EQ(Lines(Plates), Lines(Whole.Plates));
    Plate After;
    EXPECT_FALSE(Source->Next(After));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SameAsTheWholeFile,
    ::testing::Values("# model: 5pl\r\nplate,well,dose,response\r\nA,A1,1,2\r\nA,A2,2,3\r\nB,A1,1,4\r\nC,A1,1,5\r\n",
                      // The rows of plate A do not follow each other: it is handed out first, whole.
                      "plate,well,dose,response\nA,A1,1,2\nB,A1,1,3\nA,A2,2,4\nC,A1,1,5\nB,A2,2,6\n",
                      "sample,response\n\"multi\nline\",1\n\n,,\nplain,2\n", "x\ty\n1\t2\n\n3\t4\n",
                      "dose;response\r1;2\r3;4"));

TEST(PlateSource, SettingLinesAndTheirPlaces) {
  const auto Source = FromText("\xEF\xBB\xBF# model: 5pl\n#   x-transform :log10,,\n# a comment\ndose,response\n1,2\n");
  EXPECT_EQ(Source->Settings(), (SettingLines{{"model", "5pl"}, {"x-transform", "log10"}}));
  ASSERT_EQ(Source->SettingPlaces().size(), 2u);
  EXPECT_EQ(Source->SettingPlaces()[0].Line, 1);
  EXPECT_EQ(Source->SettingPlaces()[0].KeyColumn, 3);
  EXPECT_EQ(Source->SettingPlaces()[0].ValueColumn, 10);
  EXPECT_EQ(Source->SettingPlaces()[1].Line, 2);
  EXPECT_EQ(Source->SettingPlaces()[1].KeyColumn, 5);
  EXPECT_EQ(Source->SettingPlaces()[1].ValueColumn, 18);
}

// What the batch tool refuses that the window's reader takes: each at its place.
class StrictReading : public ::testing::TestWithParam<ReadErrorCase> {};

TEST_P(StrictReading, StopsAtThePlace) {
  PlateReadOptions Options;
  Options.CheckWell = ModelDoseCheck({});
  testing::ExpectReadError([&](const std::string& Text) { Drain(*FromText(Text, Options)); }, GetParam(), "<stdin>");
}

// A file of setting lines above one standard well, refused at the setting.
ReadErrorCase Setting(const std::string& Lines, int Line, int Column, const std::string& Message) {
  return {Lines + "dose,response\n1,2\n", Line, Column, Message};
}
// A misspelt key on the first line, at the key, with the nearest one suggested.
ReadErrorCase Misspelt(const std::string& Line, const std::string& Key, const std::string& Meant) {
  return Setting(Line + "\n", 1, 3, "unknown setting '" + Key + "' (did you mean '" + Meant + "'?)");
}
// A dose the model cannot take, at the dose cell.
ReadErrorCase NegativeDose(const std::string& Input, int Line, int Column, const std::string& Dose,
                           const std::string& Model) {
  const bool Logarithm = Model == "logit-log";
  return {Input, Line, Column,
          "negative dose '" + Dose + "': the " + Model + " model takes " +
              (Logarithm ? "the logarithm" : "a power") + " of the dose, no dose below 0"};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictReading,
    ::testing::Values(
        ReadErrorCase{"", 0, 0, "empty file"},
        ReadErrorCase{"\n\r\n", 0, 0, "empty file"},
        ReadErrorCase{"# model: 4pl\nplate,dose,response\n\n", 0, 0, "no wells: the header has no rows below it"},
        ReadErrorCase{"x\ty\n", 0, 0, "no wells: the header has no rows below it"},
        Misspelt("# modle: 5pl", "modle", "model"),
        Misspelt("# X_Transform: log10", "x_transform", "x-transform"),
        Misspelt("# weight: 1/y", "weight", "weights"),
        Misspelt("# const: no", "const", "const-term"),
        Setting("# operator: Zhang\n", 1, 3,
                "unknown setting 'operator' (the settings: model const-term general x-transform y-transform "
                "background x-title y-title engine weights guideline qc qc-fraction recovery cv compare "
                "exclude-outliers potency-model design doses equivalence; a comment line has no colon after "
                "its first word)"),
        // The quality review's keys are settings too: a misspelt one suggested, a bad value at the value.
        Misspelt("# qc-fractoin: 67", "qc-fractoin", "qc-fraction"),
        Setting("# qc: 120\n", 1, 7, "qc must be one or two percentages 0..100, e.g. 20,25, not '120'"),
        Setting("# reference: 630 nm\n", 1, 3, "'reference' is a setting of reader exports, not of plate files"),
        // A value the setting refuses, at the value; padding a spreadsheet added is no part of it.
        Setting("# model: 4pl\n#model:6pl,,\n", 2, 8, "unknown model '6pl'"),
        Setting("# 模型说明 还有: x\n# engine : fast\n", 2, 12, "engine must be precise or window, not 'fast'"),
        // The default model is the 4PL.
        NegativeDose("kind,dose,response\nstd,0,1\nstd,-0.5,2\n", 3, 5, "-0.5", "4pl"),
        NegativeDose("# model: logit-log\nplate,kind,dose,response\nP,std,0,2\nQ,predict,-1e-9,\n", 4, 11, "-1e-9",
                     "logit-log"),
        NegativeDose("x\ty\n1\t2\n-2\t3\n", 3, 1, "-2", "4pl"),
        NegativeDose("# model: hill\nkind,dose,response\nstd,-2,3\n", 3, 5, "-2", "hill"),
        // The dose as the model sees it, in the window's 15 digits (log10 0.01 is -1.9999999999999996 there).
        ReadErrorCase{"# model: 5pl\n# x-transform: log10\nkind,dose,response\nanchor,0.01,2\n", 4, 8,
                      "dose '0.01' is -2 after the log10 X transform: the 5pl model takes a power of the dose, no dose "
                      "below 0"}));

TEST(PlateSource, DosesTheModelTakes) {
  PlateReadOptions Options;
  Options.CheckWell = ModelDoseCheck({});
  const auto Accepts = [&](const std::string& Text) {
    try {
      return !Drain(*FromText(Text, Options)).empty();
    } catch (const PlateReadError& E) {
      ADD_FAILURE() << E.Text();
      return false;
    }
  };
  // Zero is each model's limit at no dose (the logit-log line's reference); -0 is zero.
  EXPECT_TRUE(Accepts("kind,dose,response\nstd,0,1\nstd,-0,2\nstd,1,3\n"));
  // Models without a power or logarithm of the dose take any; so does a transform that makes it positive.
  EXPECT_TRUE(Accepts("# model: line\ndose,response\n-1,1\n2,2\n"));
  EXPECT_TRUE(Accepts("# model: exp\ndose,response\n-1,1\n2,2\n"));
  EXPECT_TRUE(Accepts("# x-transform: square\ndose,response\n-1,1\n2,2\n"));
  // Doses the curve never meets: an excluded standard, an unknown's, a quality control's.
  EXPECT_TRUE(Accepts("kind,dose,response,exclude\nstd,-1,1,x\nunk,-2,2,\nqc,-3,3,\nstd,1,1,\n"));
  // The file's model is the command line's to replace, both ways.
  PlateReadOptions Line = Options;
  Line.CheckWell = ModelDoseCheck({{"model", "line"}});
  EXPECT_EQ(Drain(*FromText("# model: 4pl\ndose,response\n-1,1\n", Line)).size(), 1u);
  PlateReadOptions Hill = Options;
  Hill.CheckWell = ModelDoseCheck({{"model", "hill"}});
  EXPECT_THROW(Drain(*FromText("# model: line\ndose,response\n-1,1\n", Hill)), PlateReadError);
}

TEST(PlateSource, ATextThatIsNotUtf8IsReadAsGb18030WithANote) {
  // "Pröbe1" in Latin-1: ö is F6, which GB18030 reads with the b after it as 鯾 (Python: b'\xf6b'.decode('gb18030')).
  const std::string Latin1 = "sample,response\nP1,1\nPr\xF6" "be1,2\n";
  const auto Source = FromText(Latin1);
  ASSERT_EQ(Source->Notes(), std::vector<std::string>{"<stdin>:3:3: not UTF-8, read as GB18030"});
  EXPECT_EQ(Drain(*Source).at(0).Wells.at(1).Sample, "Pr鯾e1");
  // Named, it is what it is, and nothing is noted.
  PlateReadOptions Named;
  ASSERT_TRUE(EncodingByName("latin1", Named.Encoding, Named.Charset));
  const auto Latin = FromText(Latin1, Named);
  EXPECT_TRUE(Latin->Notes().empty());
  EXPECT_EQ(Drain(*Latin).at(0).Wells.at(1).Sample, "Pröbe1");
  // Also when the rows of a plate do not follow each other and the byte stands past where that shows.
  const auto Scattered = FromText("plate,sample,response\nA,x,1\nB,x,2\nA,x,3\nC,Pr\xF6" "be1,4\n");
  EXPECT_EQ(Scattered->Notes(), std::vector<std::string>{"<stdin>:5:5: not UTF-8, read as GB18030"});
  EXPECT_EQ(Drain(*Scattered).at(2).Wells.at(0).Sample, "Pr鯾e1");
  // UTF-8 says nothing.
  EXPECT_TRUE(FromText("sample,response\nPröbe1,2\n")->Notes().empty());
}

std::string Utf16(const std::string& Utf8, const char* Order) { return testing::Encode(Utf8, Order); }

TEST(PlateSource, Utf16WithItsMarkIsReadWithoutItNamed) {
  const std::string Sample = testing::SourceBytes("samples/dnase.csv");
  ASSERT_FALSE(Sample.empty());
  const PlateFile Expected = ReadPlateText(Sample, "<stdin>");
  // The marks as spreadsheet programs write them, then the text in that byte order.
  for (const auto& [Mark, Order] : {std::pair{"\xFF\xFE", "UTF-16LE"}, std::pair{"\xFE\xFF", "UTF-16BE"}}) {
    std::string Bytes = Mark;
    Bytes += Utf16(Sample, Order);
    const auto Source = FromText(Bytes);
    EXPECT_TRUE(Source->Notes().empty());
    ExpectSamePlates(Drain(*Source), Expected.Plates, false);
  }
  try {
    FromText(Utf16(Sample, "UTF-16LE"));
    FAIL() << "accepted";
  } catch (const PlateReadError& E) {
    EXPECT_EQ(E.Text(),
              "<stdin>: UTF-16 text without its byte order mark: save it as UTF-8, or as Unicode text (UTF-16 with "
              "its mark)");
  }
  // Named, it is read.
  PlateReadOptions Named;
  ASSERT_TRUE(EncodingByName("UTF-16LE", Named.Encoding, Named.Charset));
  ExpectSamePlates(Drain(*FromText(Utf16(Sample, "UTF-16LE"), Named)), Expected.Plates, false);
}

TEST(PlateSource, WorkbooksAreNamedAsSuch) {
  const std::string Book = testing::SourceBytes("tests/plate/exports/dnase-96.xlsx");
  ASSERT_FALSE(Book.empty());
  const auto MessageOf = [](const std::string& Bytes) {
    try {
      FromText(Bytes);
    } catch (const PlateReadError& E) {
      EXPECT_EQ(E.Line, 0);
      return E.Message;
    }
    return std::string("accepted");
  };
  EXPECT_EQ(MessageOf(Book),
            "a zip archive (an xlsx workbook?), not a CSV or TSV text: save the sheet as CSV, or as Unicode text");
  EXPECT_EQ(MessageOf(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0')),
            "an Excel 97-2003 workbook (or another compound document), not a CSV or TSV text: save the sheet as CSV");
}

TEST(EncodingByName, TheThreeOfTheReaderAndAnyIconvKnows) {
  TextEncoding E = TextEncoding::Utf8;
  std::string Charset = "x";
  EXPECT_TRUE(EncodingByName("AUTO", E, Charset));
  EXPECT_EQ(E, TextEncoding::Auto);
  EXPECT_EQ(Charset, "");
  EXPECT_TRUE(EncodingByName("utf8", E, Charset));
  EXPECT_EQ(E, TextEncoding::Utf8);
  EXPECT_TRUE(EncodingByName("GB18030", E, Charset));
  EXPECT_EQ(E, TextEncoding::Gb18030);
  EXPECT_TRUE(EncodingByName("cp1252", E, Charset));
  EXPECT_EQ(Charset, "cp1252");
  EXPECT_FALSE(EncodingByName("klingon-8", E, Charset));
  EXPECT_FALSE(EncodingByName("", E, Charset));
}

// A file of more than MaxPlateWells wells (about 30 MB, larger than what is held in memory before a stream is
// spooled) through a source, from the file and from a stream: every well handed out, a plate at a time.
// Holding the plates would take some 400 MB; the source keeps about one piece of text and one plate.
class LargeInput : public TempFolder {
 protected:
  static constexpr int Plates = 41700, WellsEach = 24;  // 1,000,800 wells
  // Written piece by piece: the test holds no copy of the text either.
  std::string WriteLarge() const {
    const std::string Path = Folder + "/large.csv";
    std::ofstream Out(Path, std::ios::binary);
    Out << "# model: 4pl\nplate,well,kind,sample,dose,response,dilution,exclude\n";
    std::string Row;
    for (int P = 1; P <= Plates; ++P)
      for (int W = 0; W < WellsEach; ++W) {
        Row.assign(1, 'P').append(std::to_string(P)).append(1, ',').append(1, static_cast<char>('A' + W / 12));
        Row.append(std::to_string(W % 12 + 1)).append(",std,,").append(std::to_string(W + 1));
        Row.append(",0.").append(std::to_string(500 + W)).append(",,\n");
        Out << Row;
      }
    return Path;
  }
  static long PeakKiB() {
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
  }
};

TEST_F(LargeInput, StreamsThroughPlateByPlate) {
  const std::string Path = WriteLarge();
  std::ifstream Stream(Path, std::ios::binary);
  PlateReadOptions Options;
  Options.CheckWell = ModelDoseCheck({});
  for (const bool Stdin : {false, true}) {
    SCOPED_TRACE(Stdin ? "standard input" : "file");
    [[maybe_unused]] const long Before = PeakKiB();
    const auto Source = OpenPlateSource(Stdin ? "-" : Path, Stream, Options);
    int Count = 0;
    std::size_t Wells = 0;
    for (Plate P; Source->Next(P);) {
      ++Count;
      Wells += P.Wells.size();
      ASSERT_EQ(P.Name, std::string("P").append(std::to_string(Count)));  // not "P" + ...: a false -Wrestrict of GCC 12
      ASSERT_EQ(P.Wells.size(), std::size_t{WellsEach});
    }
    EXPECT_EQ(Count, Plates);
    EXPECT_EQ(Wells, std::size_t{Plates} * WellsEach);
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer keeps freed memory aside: its peak says nothing of the reader's
    // A coarse bound on the peak's growth: far below what holding the plates takes.
    EXPECT_LT(PeakKiB() - Before, 64 * 1024);
#endif
  }
}

// The one limit: the wells of one plate. Only checked here (the source holds no plate while it checks).
TEST(PlateSource, OnePlateOfMoreThanTheMostWellsIsRefused) {
  std::string Text = "response\n";
  for (std::size_t I = 0; I < MaxPlateWells; ++I) Text += "1\n";
  EXPECT_NO_THROW(FromText(Text));
  Text += "2\n";
  try {
    FromText(Text);
    FAIL() << "accepted";
  } catch (const PlateReadError& E) {
    // The header, then the wells: the one too many is on line MaxPlateWells + 2.
    EXPECT_EQ(E.Text(), "<stdin>:1000002: plate '<stdin>' has more than 1000000 wells (the most one plate may have)");
  }
}

TEST_F(TempFolder, AFileThatChangesBetweenTheReadingsIsRefused) {
  const std::string Path = Write("run.csv", "plate,response\nA,1\nB,2\n");
  std::istringstream None;
  const auto Source = OpenPlateSource(Path, None);
  Write("run.csv", "plate,response\nA,1\nB,2\nC,3\n");
  Plate P;
  EXPECT_THROW(Source->Next(P), PlateReadError);
}

TEST(PlateSourceOf, HandsOutPlatesInMemory) {
  PlateFile File = ReadPlateText("# model: line\nplate,response\nA,1\nB,2\n", "f.csv");
  const auto Source = PlateSourceOf(File, {"a note"});
  EXPECT_EQ(Source->Name(), "f.csv");
  EXPECT_EQ(Source->Settings(), File.Settings);
  EXPECT_EQ(Source->SettingPlaces().size(), 1u);
  EXPECT_EQ(Source->Notes(), std::vector<std::string>{"a note"});
  ExpectSamePlates(Drain(*Source), File.Plates, false);
}

}  // namespace
}  // namespace quorvel
