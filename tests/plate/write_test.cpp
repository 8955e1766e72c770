/*
 * Checks how plates are turned into text and how files are replaced on disk. The first test pins
 * the written text byte for byte; the second writes wells with awkward cells and reads them back
 * field by field, so writer and reader have to agree on quoting and number formats. The rest work
 * in the TempFolder fixture: they write through WriteFileAtomically, then compare the file's
 * contents and, in several cases, the folder's listing, which would show a leftover temporary
 * file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plate/atomicfile.h"
#include "plate/plate.h"
#include "support/tempfolder.h"

namespace quorvel {
namespace {

// Sets kind, well and sample and leaves the other fields at their defaults. ExactText relies on
// that: B never sets a dilution, and its dilution cell is expected to be empty.
PlateWell MakeWell(WellKind Kind, std::string Well, std::string Sample) {
  PlateWell W;
  W.Kind = Kind;
  W.Well = std::move(Well);
  W.Sample = std::move(Sample);
  return W;
}

TEST(WritePlate, ExactText) {
  PlateWell A = MakeWell(WellKind::Standard, "A1", "");
  A.HasDose = A.HasResponse = true;
  A.Dose = 1.5;
  // The text wins over the number when both are present: the cell is expected to read 1.50, not
  // 1.5.
  A.DoseText = "1.50";
  A.Response = 0.1;  // no text: the shortest text that reads back
  A.Dilution = 2.5;
  A.Excluded = true;
  // The comma and the quotes force quoting, and each inner quote is doubled: a,"b" becomes
  // "a,""b""".
  PlateWell B = MakeWell(WellKind::Unknown, "A2", "a,\"b\"");
  B.HasResponse = true;
  B.Response = 1e-7;
  PlateWell C = MakeWell(WellKind::Blank, "", " x");
  C.HasResponse = true;
  C.ResponseText = "0.040";
  PlateWell D = MakeWell(WellKind::Predict, "", "");
  D.HasDose = true;
  D.Dose = 3;
  D.Dilution = 0.1;
  // Settings become "# name: value" lines ahead of the header. The comma in the second value stays
  // unquoted there, because these lines are not split into cells.
  const std::string Text = WritePlateText({{"model", "4pl"}, {"x-title", "剂量, ng/mL"}},
                                          {Plate{"P 1", {A, B}}, Plate{"二", {C, D}}});
  // The header has eight columns here; none of these wells sets an assigned value, block, row name
  // or column name. The byte order mark and the CRLF line ends are part of the expected text.
  EXPECT_EQ(Text,
            "\xEF\xBB\xBF# model: 4pl\r\n"
            "# x-title: 剂量, ng/mL\r\n"
            "plate,well,kind,sample,dose,response,dilution,exclude\r\n"
            "P 1,A1,std,,1.50,0.1,2.5,x\r\n"
            "P 1,A2,unk,\"a,\"\"b\"\"\",,1e-07,,\r\n"
            "二,,blank,\" x\",,0.040,,\r\n"
            "二,,predict,,3,,0.1,\r\n");
}

struct Tricky {
  const char* Plate;
  const char* Well;
  const char* Sample;
};

// Every cell form that needs quoting, and some that must not be changed by it.
const Tricky TrickyCells[] = {
    {"P", "A1", ""},           {"P", "A2", "plain"},        {"P", "A3", " lead"},      {"P", "A4", "trail\t"},
    {"Q,1", "B1", "a,b"},      {"Q,1", "B2", "say \"hi\""}, {"Q,1", "B3", "two\nlines"}, {"Q,1", "B4", "cr\rlf\r\n"},
    {"板一", "孔1", "样品一"}, {"板一", "C2", "#hash"},      {"板一", "C3", "semi;colon"}, {" ", "C4", "\"\""},
    {"P", "D1", "'q'"},        {"P", "D2", "x\ty"},          {"P", "D3", "é😀"},          {"P", "D4", " "}};

// N numbers the cells, and its remainders by 2, 3, 4, 5 and 7 switch the optional fields at
// different rates, so the 16 wells carry many different mixes of filled and empty columns.
TEST(WritePlate, ReadingWhatWasWrittenGivesTheSameWellsAndSettings) {
  std::vector<Plate> Plates;
  const WellKind Kinds[] = {WellKind::Standard, WellKind::Unknown, WellKind::Blank, WellKind::Predict,
                            WellKind::Qc,       WellKind::Anchor,  WellKind::Test};
  int N = 0;
  for (const Tricky& T : TrickyCells) {
    PlateWell W = MakeWell(Kinds[N % 7], T.Well, T.Sample);
    W.HasDose = W.Kind != WellKind::Blank;
    // Products such as 3 * 0.1 = 0.30000000000000004 need all their digits to come back equal, and
    // the comparison below is exact.
    W.Dose = N * 0.1;
    W.DoseText = N % 2 ? "" : std::to_string(N) + ".00";
    // Where a text is given, the number has to match it, since the text is what gets written: for
    // N = 4 the cell is "4.00", so Dose must be 4 and not 0.4.
    if (!W.DoseText.empty()) W.Dose = N;
    W.HasResponse = W.Kind != WellKind::Predict;
    W.Response = 1.0 / (N + 3);
    W.Dilution = N % 3 ? 1.0 : 1.0 / 3;
    W.Excluded = N % 5 == 0;
    W.HasAssigned = N % 4 == 1;
    W.Assigned = 250.5 * N;
    W.Block = N % 3 ? std::to_string(N % 3) : "";
    // Reusing the sample puts the quotes, tabs and line breaks of the odd cells through a second
    // text column.
    W.RowName = N % 2 ? T.Sample : "";
    W.ColumnName = std::to_string(N);
    ++N;
    // Plates are grouped by name, so the D1 to D3 cells join the "P" plate opened by the first
    // cell. The 16 cells give four plates, in order of first appearance.
    auto It = std::find_if(Plates.begin(), Plates.end(), [&](const Plate& P) { return P.Name == T.Plate; });
    // insert returns an iterator to the new plate, which stays usable even if the vector had to
    // move its elements.
    if (It == Plates.end()) It = Plates.insert(Plates.end(), Plate{T.Plate, {}});
    It->Wells.push_back(W);
  }
  const std::vector<std::pair<std::string, std::string>> Settings = {
      {"model", "5pl"}, {"y-title", "吸光度 \"OD\", 450 nm"}, {"weights", ""}};
  const PlateFile F = ReadPlateText(WritePlateText(Settings, Plates), "back.csv");
  EXPECT_EQ(F.Settings, Settings);
  // The size checks are ASSERTs because the loops index both sides with the same counters.
  ASSERT_EQ(F.Plates.size(), Plates.size());
  for (std::size_t P = 0; P < Plates.size(); ++P) {
    EXPECT_EQ(F.Plates[P].Name, Plates[P].Name);
    ASSERT_EQ(F.Plates[P].Wells.size(), Plates[P].Wells.size());
    for (std::size_t I = 0; I < Plates[P].Wells.size(); ++I) {
      const PlateWell& In = Plates[P].Wells[I];
      const PlateWell& Out = F.Plates[P].Wells[I];
      SCOPED_TRACE(In.Well);
      // The input wells never had their own Plate field set, so the expected name comes from the
      // enclosing plate.
      EXPECT_EQ(Out.Plate, Plates[P].Name);
      EXPECT_EQ(Out.Well, In.Well);
      EXPECT_EQ(Out.Sample, In.Sample);
      EXPECT_EQ(Out.Kind, In.Kind);
      EXPECT_EQ(Out.HasDose, In.HasDose);
      EXPECT_EQ(Out.HasResponse, In.HasResponse);
      if (In.HasDose) {
        EXPECT_EQ(Out.Dose, In.Dose);
        // With no text given, the writer picks the digits, so there is no input text to compare
        // with.
        if (!In.DoseText.empty()) {
          EXPECT_EQ(Out.DoseText, In.DoseText);
        }
      }
      if (In.HasResponse) {
        EXPECT_EQ(Out.Response, In.Response);
      }
      EXPECT_EQ(Out.Dilution, In.Dilution);
      EXPECT_EQ(Out.Excluded, In.Excluded);
      EXPECT_EQ(Out.HasAssigned, In.HasAssigned);
      if (In.HasAssigned) {
        EXPECT_EQ(Out.Assigned, In.Assigned);
      }
      EXPECT_EQ(Out.Block, In.Block);
      EXPECT_EQ(Out.RowName, In.RowName);
      EXPECT_EQ(Out.ColumnName, In.ColumnName);
    }
  }
}

using testing::TempFolder;

TEST_F(TempFolder, AtomicWriteCreatesAndReplaces) {
  const std::string Path = Folder + "/out.csv";
  WriteFileAtomically(Path, "first");
  EXPECT_EQ(Contents(Path), "first");
  // The explicit length 17 (6 + 1 + 10) keeps the bytes after the NUL; without it the string would
  // end at "second".
  WriteFileAtomically(Path, std::string("second\0with a NUL", 17));
  EXPECT_EQ(Contents(Path), std::string("second\0with a NUL", 17));
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.csv"});
}

TEST_F(TempFolder, AtomicWriteFailsCleanly) {
  try {
    WriteFileAtomically(Folder + "/missing/out.csv", "x");
    // FAIL ends the test here if no exception was thrown; the checks in the handler would
    // otherwise be skipped unnoticed.
    FAIL();
  } catch (const std::runtime_error& E) {
    EXPECT_NE(std::string(E.what()).find("No such file or directory"), std::string::npos) << E.what();
  }
  // The temporary file is made, then the rename onto a folder fails: it must be gone again.
  std::filesystem::create_directory(Folder + "/taken");
  try {
    WriteFileAtomically(Folder + "/taken", "x");
    FAIL();
  } catch (const std::runtime_error& E) {
    EXPECT_NE(std::string(E.what()).find("Is a directory"), std::string::npos) << E.what();
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"taken"});
}

TEST_F(TempFolder, AtomicWriteKeepsAnExistingFilesPermissions) {
  const std::string Path = Folder + "/kept.csv";
  WriteFileAtomically(Path, "old");
  // Sets mode 0640. A file replaced by renaming a new one over it takes the new file's mode, so
  // the old mode has to be carried over for the check below to hold.
  std::filesystem::permissions(Path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  WriteFileAtomically(Path, "new");
  EXPECT_EQ(Contents(Path), "new");
  EXPECT_EQ(std::filesystem::status(Path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
}

TEST_F(TempFolder, AtomicWriteThroughANamedTemporaryFile) {
  const std::string Path = Folder + "/book.xlsx";
  WriteFileAtomically(Path, "first");
  std::string Named;
  // A writer that opens the file itself, as a library does.
  WriteFileAtomically(Path, [&](const std::string& Temporary) {
    Named = Temporary;
    // The unnamed stream is destroyed at the end of this statement, so the data is flushed and the
    // file closed before the callback returns.
    std::ofstream(Temporary, std::ios::binary) << "second";
  });
  EXPECT_EQ(Contents(Path), "second");
  EXPECT_FALSE(Named.empty());
  // A writer that fails leaves the old file and no temporary one.
  EXPECT_THROW(WriteFileAtomically(Path,
                                   [](const std::string& Temporary) {
                                     // "half" is already on disk when the exception is thrown, so
                                     // this covers a partly written temporary file.
                                     std::ofstream(Temporary, std::ios::binary) << "half";
                                     throw std::runtime_error("library failed");
                                   }),
               std::runtime_error);
  EXPECT_EQ(Contents(Path), "second");
  EXPECT_EQ(Entries(), std::vector<std::string>{"book.xlsx"});
}

TEST_F(TempFolder, ReadPlateFileReadsAndNamesThePlateAfterTheFile) {
  const std::string Path = Folder + "/run 7.tsv";
  // There is no plate column, so the name has to come from the file name without its extension:
  // "run 7".
  WriteFileAtomically(Path, "dose\tresponse\n1\t2\n");
  const PlateFile F = ReadPlateFile(Path);
  EXPECT_EQ(F.Path, Path);
  ASSERT_EQ(F.Plates.size(), 1u);
  EXPECT_EQ(F.Plates[0].Name, "run 7");
  try {
    ReadPlateFile(Folder + "/none.csv");
    FAIL();
  } catch (const PlateReadError& E) {
    EXPECT_EQ(E.Line, 0);
    EXPECT_EQ(E.Message, "cannot open: No such file or directory");
  }
}

}  // namespace
}  // namespace quorvel
