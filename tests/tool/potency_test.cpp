// quorvel-fit --potency end to end: a balanced assay against the pharmacopoeia's closed-form contrasts, the
// tool's numbers against the core's on the same plates, what each option changes, every format read back,
// and the cases that give no potency or one only with its warning.
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "canvas/picture.h"
#include "canvas/potencypicture.h"
#include "plate/platepotency.h"
#include "plate/platesource.h"
#include "support/expect_close.h"
#include "support/sourcefile.h"
#include "support/tempfolder.h"
#include "tool/options.h"
#include "tool/potencyrun.h"
#include "tool/run.h"

namespace quorvel {
namespace {

using nlohmann::json;

struct ToolRun {
  int Status = 0;
  std::string Out, Err;
  json Json() const { return json::parse(Out); }
};

// The tool as its main runs it (pictures drawn as it draws them), on the source tree's files.
ToolRun Tool(std::vector<std::string> Args) {
  Args.insert(Args.begin(), "quorvel-fit");
  Args.push_back("--no-progress");
  std::vector<char*> Argv;
  for (std::string& A : Args) Argv.push_back(A.data());
  ToolOptions Options;
  ToolRun R;
  R.Status = ParseCommandLine(static_cast<int>(Argv.size()), Argv.data(), Options, R.Out, R.Err);
  if (R.Status >= 0) return R;
  const PotencyPictureMaker Pictures = [](const PlateAssay& A) {
    PotencyPictureOptions Look;
    Look.Title = "板 " + A.Plate;
    const QByteArray Png = CompactPngBytes(DrawPotencyPicture(A.Input.Preparations, A.Result, Look));
    return std::string(Png.constData(), static_cast<std::size_t>(Png.size()));
  };
  std::istringstream In;
  std::ostringstream Out, Err;
  R.Status = Options.Potency ? RunPotencyTool(Options, In, Out, Err, &Pictures) : RunTool(Options, In, Out, Err);
  R.Out = Out.str();
  R.Err = Err.str();
  return R;
}

const std::string Sample = testing::SourceFile("samples/potency.csv");
const std::string Blocks = testing::SourceFile("samples/potency-blocks.csv");

// The plates of a file, as the tool reads them.
std::vector<Plate> PlatesOf(const std::string& Path) {
  std::istringstream In;
  const auto Source = OpenPlateSource(Path, In);
  std::vector<Plate> Plates;
  for (Plate P; Source->Next(P); P = Plate{}) Plates.push_back(P);
  return Plates;
}

const json* AnovaRowOf(const json& Assay, const std::string& Source) {
  for (const json& Row : Assay["line"]["anova"])
    if (Row["source"] == Source) return &Row;
  return nullptr;
}

// samples/potency-blocks.csv, a (3, 3) assay of S and T1 at 1, 2, 4 in four complete randomised blocks, against
// the pharmacopoeia's contrasts computed in python from the file's responses (plain arithmetic; scipy only for
// the F tails and the t quantile, by brentq on t.sf): with S1..S3, T1..T3 the dose totals over n = 4 blocks,
// I = ln 2, N = 24, preparations (ΣT - ΣS)² / 6n, regression (Ls + Lt)² / 4n with L = x3 - x1, non-parallelism (Ls - Lt)² / 4n,
// non-linearity [(Qs + Qt)² + (Qs - Qt)²] / 12n with Q = x1 - 2 x2 + x3, treatments Σx² / n - G² / N, blocks
// ΣB² / 6 - G² / N, residual = total - treatments - blocks (15 df); b = (Ls + Lt) / (4 n I),
// M = (ΣT - ΣS) / (3 n b), v11 = 2 / 3n, v22 = 1 / (4 n I²), v12 = 0, g = t² s² v22 / b²,
// M_L,U = [M -+ (t s / b) sqrt(v11 (1 - g) + M² v22)] / (1 - g).
TEST(ToolPotency, ABalancedBlocksAssayGivesTheClosedFormContrasts) {
  const ToolRun R = Tool({"--potency", "--format", "json", Blocks});
  ASSERT_EQ(R.Status, ExitFitted) << R.Err;
  EXPECT_EQ(R.Err, "");
  const json A = R.Json()["assays"][0];
  EXPECT_EQ(A["settings"]["design"], "blocks");  // the file's own setting line
  struct Expected {
    const char* Source;
    int Df;
    double Ss, F, P;
  };
  const Expected Rows[] = {
      {"preparations", 1, 2.5872666666666637, 15.373554111872217, 0.0013618967185419664},
      {"regression", 1, 277.97225625, 1651.712820373595, 9.22829635339186e-17},
      {"non-parallelism", 1, 0.003906250000000666, 0.0232109610204506, 0.8809401234477398},
      {"non-linearity", 2, 0.1796041666666679, 0.5336045198860583, 0.5972155575477617},
      {"treatments", 5, 280.7430333333341, 333.6353588972529, 8.100309537966325e-15},
      {"blocks", 3, 2.8055500000000393, 5.556864997624746, 0.009092175593925797},
      {"residual", 15, 2.5244, NAN, NAN},
      {"total", 23, 286.07298333333347, NAN, NAN}};
  ASSERT_EQ(A["line"]["anova"].size(), std::size(Rows));
  for (const Expected& E : Rows) {
    SCOPED_TRACE(E.Source);
    const json* Row = AnovaRowOf(A, E.Source);
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ((*Row)["df"], E.Df);
    EXPECT_CLOSE((*Row)["ss"].get<double>(), E.Ss, 1e-9);
    if (std::isnan(E.F)) continue;
    EXPECT_CLOSE((*Row)["f"].get<double>(), E.F, 1e-9);
    EXPECT_CLOSE((*Row)["p"].get<double>(), E.P, 1e-6);
  }
  EXPECT_CLOSE(A["line"]["s2"].get<double>(), 0.16829333333333333, 1e-9);
  EXPECT_CLOSE(A["line"]["slope"].get<double>(), 6.013333267305311, 1e-12);
  const json T = A["tests"][0];
  EXPECT_EQ(T["test"], "T1");
  const std::pair<const char*, double> Values[] = {
      {"m", -0.10920177503498507},    {"g", 0.0027505248547016747},     {"t", 2.131449545559776},
      {"m_low", -0.16922478232827887}, {"m_high", -0.04978114899913443}, {"r", 0.8965494979400115},
      {"r_low", 0.8443190940421713},   {"r_high", 0.951437624793909},    {"potency", 44.82747489700058},
      {"potency_low", 42.21595470210857}, {"potency_high", 47.57188123969545}};
  for (const auto& [Key, Value] : Values) EXPECT_CLOSE(T[Key].get<double>(), Value, 1e-9) << Key;
  EXPECT_EQ(T["assumed"], 50);
  EXPECT_EQ(A["flags"], json::array());
}

// The blocks assay read from a reader's export through its layout (tests/plate/exports, the same wells with
// the assigned potencies, blocks and the design's line in the layout) is the same assay as the plate file: the
// same JSON but for the file's name.
TEST(ToolPotency, AnExportWithItsLayoutIsTheSameAssayAsThePlateFile) {
  const std::string Exports = testing::SourceFile("tests/plate/exports");
  const ToolRun Plate = Tool({"--potency", "--format", "json", Blocks});
  ASSERT_EQ(Plate.Status, ExitFitted) << Plate.Err;
  for (const char* Layout : {"potency-blocks-layout.csv", "potency-blocks-layout-long.csv"}) {
    SCOPED_TRACE(Layout);
    const ToolRun Export = Tool({"--potency", "--format", "json", "--layout", Exports + "/" + Layout,
                                 Exports + "/potency-blocks-export.csv"});
    ASSERT_EQ(Export.Status, ExitFitted) << Export.Err;
    json A = Export.Json()["assays"], B = Plate.Json()["assays"];
    ASSERT_EQ(A.size(), 1u);
    A[0].erase("file");
    B[0].erase("file");
    EXPECT_EQ(A, B);
    EXPECT_EQ(A[0]["settings"]["design"], "blocks");
  }
}

// The tool reports what the core computes from the same plates (the core's numbers are checked against
// independent computations in tests/assay): bit for bit, as JSON numbers read back exactly.
TEST(ToolPotency, TheToolsNumbersAreTheCoresOnTheSamePlates) {
  for (const char* Model : {"parallel-line", "4pl", "5pl"}) {
    SCOPED_TRACE(Model);
    const ToolRun R = Tool({"--potency", "--model", Model, "--doses", "4-6", "--combine", "--format", "json", Sample});
    ASSERT_LE(R.Status, ExitSomePlateFailed) << R.Err;
    const json J = R.Json();
    PotencyOptions O;
    ApplyPotencySetting(O, "potency-model", Model);
    O.Doses = {4, 6};
    std::vector<PlateAssay> Assays;
    for (const Plate& P : PlatesOf(Sample)) Assays.push_back(AnalysePlate(P, O));
    ASSERT_EQ(J["assays"].size(), Assays.size());
    for (std::size_t I = 0; I < Assays.size(); ++I) {
      const json& A = J["assays"][I];
      EXPECT_EQ(A["plate"], Assays[I].Plate);
      EXPECT_EQ(A["report"], PlateAssayBody(Assays[I]));
      ASSERT_EQ(A["tests"].size(), Assays[I].Result.Tests.size());
      for (std::size_t K = 0; K < Assays[I].Result.Tests.size(); ++K) {
        const PotencyEstimate& E = Assays[I].Result.Tests[K];
        const json& T = A["tests"][K];
        EXPECT_EQ(T["m"].get<double>(), E.M);
        EXPECT_EQ(T["m_low"].get<double>(), E.MLo);
        EXPECT_EQ(T["m_high"].get<double>(), E.MHi);
        EXPECT_EQ(T["potency"].get<double>(), E.Potency);
        EXPECT_EQ(T["potency_high"].get<double>(), E.PotencyHi);
        EXPECT_EQ(T["of_estimate_low"].get<double>(), E.OfEstimateLo);
      }
    }
    const std::vector<TestCombination> Combined = CombinePlateAssays(Assays, 0.95);
    ASSERT_EQ(J["combinations"].size(), Combined.size());
    for (std::size_t K = 0; K < Combined.size(); ++K) {
      const json& C = J["combinations"][K];
      EXPECT_EQ(C["test"], Combined[K].Test);
      EXPECT_EQ(C["chi_square"].get<double>(), Combined[K].Combined.ChiSquare);
      EXPECT_EQ(C["weighted"]["m"].get<double>(), Combined[K].Combined.Weighted.M);
      EXPECT_EQ(C["semi_weighted"]["potency_low"].get<double>(), Combined[K].Combined.SemiWeighted.PotencyLo);
      EXPECT_EQ(C["unweighted"]["m_high"].get<double>(), Combined[K].Combined.Unweighted.Hi);
      EXPECT_EQ(C["assays"][1]["weight"].get<double>(), Combined[K].Combined.Weights[1]);
    }
  }
}

// A 4 x 4 Latin square on wells A1..D4: S and T at doses 1 and 4, row and column effects; the rows and columns
// come from the wells' names.
std::string LatinSquare() {
  const char* Treatment[4][4] = {{"S1", "S4", "T1", "T4"}, {"S4", "T1", "T4", "S1"}, {"T1", "T4", "S1", "S4"},
                                 {"T4", "S1", "S4", "T1"}};
  const double Noise[16] = {0.03, -0.05, 0.02, 0.04, -0.01, 0.05, -0.04, 0.00,
                            0.02, -0.02, 0.03, -0.06, 0.01, 0.04, -0.03, 0.02};
  std::string Csv = "well,kind,sample,dose,response\n";
  for (int Row = 0; Row < 4; ++Row)
    for (int Col = 0; Col < 4; ++Col) {
      const std::string T = Treatment[Row][Col];
      const double Dose = T[1] == '1' ? 1 : 4;
      const double Z = T[0] == 'S' ? Dose : 0.8 * Dose;
      const double Y = 2 + std::log(Z) + 0.1 * Row - 0.05 * Col + Noise[4 * Row + Col];
      Csv += std::string(1, static_cast<char>('A' + Row)) + std::to_string(Col + 1) + "," +
             (T[0] == 'S' ? "std,," : "test,T,") + (T[1] == '1' ? "1," : "4,") + std::to_string(Y) + "\n";
    }
  return Csv;
}

class ToolPotencyFiles : public testing::TempFolder {};

TEST_F(ToolPotencyFiles, EachOptionChangesWhatItShould) {
  const auto Assay = [&](std::vector<std::string> Args, const std::string& File) {
    Args.insert(Args.begin(), {"--potency", "--format", "json"});
    Args.push_back(File);
    const ToolRun R = Tool(Args);
    EXPECT_LE(R.Status, ExitSomePlateFailed) << R.Err;
    return R.Json()["assays"][0];
  };
  const json Plain = Assay({}, Sample);
  EXPECT_EQ(Plain["settings"], json::parse(R"({"model": "parallel-line", "design": "cr", "y_transform": "none",
                                             "doses": "all", "equivalence": "none"})"));
  EXPECT_TRUE(Plain["curve"].is_null());

  // Models: the shared curve with its 4 or 5 shape parameters and the parallelism F test.
  for (const auto& [Model, Parameters] : {std::pair<const char*, std::size_t>{"4pl", 4}, {"5pl", 5}}) {
    const json A = Assay({"--model", Model}, Sample);
    EXPECT_TRUE(A["line"].is_null());
    EXPECT_EQ(A["curve"]["shape"].size(), Parameters);
    EXPECT_TRUE(A["curve"]["parallelism"]["p"].is_number());
  }
  // Designs: the blocks' line of the analysis of variance, or the rows' and columns'.
  const auto Sources = [](const json& A) {
    std::vector<std::string> Out;
    for (const json& Row : A["line"]["anova"]) Out.push_back(Row["source"]);
    return Out;
  };
  const std::vector<std::string> PlainSources{"preparations", "regression", "non-parallelism", "non-linearity",
                                        "treatments",   "residual",   "total"};
  EXPECT_EQ(Sources(Assay({"--design", "cr"}, Blocks)), PlainSources);
  EXPECT_EQ(Sources(Assay({}, Blocks))[5], "blocks");
  const std::string Square = Write("latin.csv", LatinSquare());
  const std::vector<std::string> Latin = Sources(Assay({"--design", "latin"}, Square));
  EXPECT_EQ(std::vector<std::string>(Latin.begin() + 5, Latin.end()),
            (std::vector<std::string>{"rows", "columns", "residual", "total"}));
  EXPECT_EQ(Assay({"--design", "latin"}, Square)["flags"], json::array());

  // The response transform: every mean as analysed is the mean of the transformed responses.
  const json Log = Assay({"--y-transform", "log10"}, Sample);
  EXPECT_EQ(Log["settings"]["y_transform"], "log10");
  const json& Group = Log["preparations"][0]["groups"][0];  // S at 0.0625: 0.172 and 0.163
  EXPECT_CLOSE(Group["mean_y"].get<double>(), (std::log10(0.172) + std::log10(0.163)) / 2, 1e-14);
  EXPECT_NE(Log["tests"][0]["m"], Plain["tests"][0]["m"]);

  // Doses: ranks for every preparation, or for one by its name (the standard also as std).
  const auto Used = [](const json& Prep) {
    std::string Out;
    for (const json& G : Prep["groups"]) Out += G["used"].get<bool>() ? 'x' : '.';
    return Out;
  };
  const json Middle = Assay({"--doses", "4-6"}, Sample);
  EXPECT_EQ(Used(Middle["preparations"][0]), "...xxx..");
  EXPECT_EQ(Middle["settings"]["doses"], "4-6");
  const json Each = Assay({"--doses", "3-", "--doses", "T-A=2-4", "--doses", "std=1-5"}, Sample);
  EXPECT_EQ(Used(Each["preparations"][0]), "xxxxx...");
  EXPECT_EQ(Used(Each["preparations"][1]), ".xxx....");
  EXPECT_EQ(Used(Each["preparations"][2]), "..xxxxxx");

  // The level: t of the level's two-sided quantile, t(42, 0.95) by scipy.optimize.brentq on scipy.stats.t.sf
  // (scipy's t.ppf is off by 1E-9 here).
  const json Ninety = Assay({"--model", "4pl", "--level", "0.9"}, Sample);
  EXPECT_CLOSE(Ninety["tests"][0]["t"].get<double>(), 1.681952357467534, 1e-12);

  // Margins: the equivalence test on every ratio, or on one.
  const json Margins = Assay({"--model", "4pl", "--equivalence", "0.8,1.25"}, Sample);
  const json& Equivalence = Margins["tests"][0]["equivalence"];
  EXPECT_TRUE(Equivalence["run"].get<bool>());
  EXPECT_EQ(Equivalence["ratios"][0]["name"], "slope");
  EXPECT_EQ(Equivalence["ratios"][0]["margin"], json::parse("[0.8, 1.25]"));
  EXPECT_FALSE(Plain["tests"][0]["equivalence"]["run"].get<bool>());
  const json Slope = Assay({"--model", "4pl", "--equivalence", "slope=0.9,1.1"}, Sample);
  EXPECT_TRUE(Slope["tests"][0]["equivalence"]["ratios"][1]["margin"].is_null());  // range: no margin

  // Assigned potencies: over the file's column; the estimate scales with the test's.
  const json Assigned = Assay({"--assigned", "T-A=250", "--assigned", "std=2000"}, Sample);
  EXPECT_EQ(Assigned["preparations"][0]["assigned"], 2000);
  EXPECT_EQ(Assigned["tests"][0]["assumed"], 250);
  EXPECT_EQ(Assigned["tests"][0]["r"], Plain["tests"][0]["r"]);
  EXPECT_EQ(Assigned["tests"][0]["potency"].get<double>(), Plain["tests"][0]["r"].get<double>() * 250);

  // Combination: only when asked.
  const ToolRun Alone = Tool({"--potency", "--format", "json", Sample});
  EXPECT_FALSE(Alone.Json()["combine"].get<bool>());
  EXPECT_EQ(Alone.Json()["combinations"], json::array());
  const ToolRun Combined = Tool({"--potency", "--combine", "--format", "json", Sample});
  EXPECT_EQ(Combined.Json()["combinations"].size(), 2u);
}

// A file's setting lines are the defaults of its plates; the command line wins.
TEST_F(ToolPotencyFiles, SettingLinesAreDefaultsAndTheCommandLineWins) {
  std::string Csv = testing::SourceBytes("samples/potency.csv");
  const std::string File = Write("set.csv", "# potency-model: 4pl\n# doses: 2-7\n# equivalence: 0.8,1.25\n" + Csv);
  const json FromFile = Tool({"--potency", "--format", "json", File}).Json()["assays"][0];
  EXPECT_EQ(FromFile["settings"], json::parse(R"({"model": "4pl", "design": "cr", "y_transform": "none",
      "doses": "2-7", "equivalence": "slope=0.8,1.25; range=0.8,1.25; asymmetry=0.8,1.25"})"));
  const json Options = Tool({"--potency", "--model", "parallel-line", "--doses", "all", "--equivalence", "none",
                             "--format", "json", File})
                           .Json()["assays"][0];
  EXPECT_EQ(Options["settings"]["model"], "parallel-line");
  EXPECT_EQ(Options["settings"]["doses"], "all");
  EXPECT_EQ(Options["settings"]["equivalence"], "none");
  // A misspelt key is refused at its place, with the nearest key.
  const ToolRun Misspelt = Tool({"--potency", Write("bad.csv", "# dosse: 2-7\n" + Csv)});
  EXPECT_EQ(Misspelt.Status, ExitBadInput);
  EXPECT_NE(Misspelt.Err.find("bad.csv:1:3: unknown setting 'dosse' (did you mean 'doses'?)"), std::string::npos)
      << Misspelt.Err;
}

TEST_F(ToolPotencyFiles, EveryFormatReadsBack) {
  // Text: the pharmacopoeia's terms of the analysis of variance, the blocks' line, the combination.
  const ToolRun Text = Tool({"--potency", Blocks});
  ASSERT_EQ(Text.Status, ExitFitted) << Text.Err;
  for (const std::string& Term : std::vector<std::string>{"制剂间", "回归", "偏离平行", "偏离直线", "处理间", "区组间",
                                                          "误差", "总和", "板号: B1    文件: " + Blocks})
    EXPECT_NE(Text.Out.find(Term), std::string::npos) << Term;
  EXPECT_NE(Tool({"--potency", "--combine", Sample}).Out.find("合并计算: 供试品 T-A"), std::string::npos);

  // CSV: a BOM, CR LF, as many cells in each row as in the header, an assay row per test, three combined rows
  // per test.
  const ToolRun Csv = Tool({"--potency", "--combine", "--format", "csv", Sample});
  ASSERT_EQ(Csv.Out.rfind("\xEF\xBB\xBF" "file,plate,record,test,", 0), 0u);
  std::vector<std::vector<std::string>> Rows;
  std::istringstream Lines(Csv.Out.substr(3));
  for (std::string Line; std::getline(Lines, Line);) {
    ASSERT_EQ(Line.back(), '\r');
    Line.pop_back();
    std::vector<std::string> Cells;
    std::istringstream Split(Line);
    for (std::string Cell; std::getline(Split, Cell, ',');) Cells.push_back(Cell);
    if (Line.back() == ',') Cells.emplace_back();
    Rows.push_back(Cells);
  }
  ASSERT_EQ(Rows.size(), 1u + 4 + 6);
  for (const auto& Row : Rows) EXPECT_EQ(Row.size(), Rows[0].size());
  const auto Column = [&](const char* Name) {
    return static_cast<std::size_t>(std::find(Rows[0].begin(), Rows[0].end(), Name) - Rows[0].begin());
  };
  EXPECT_EQ(Rows[1][Column("record")], "assay");
  EXPECT_EQ(Rows[1][Column("test")], "T-A");
  EXPECT_EQ(std::stod(Rows[1][Column("potency")]), std::stod(Rows[1][Column("r")]) * 500);
  EXPECT_EQ(Rows[5][Column("record")], "weighted");
  EXPECT_EQ(Rows[7][Column("record")], "unweighted");
  const json J = Tool({"--potency", "--combine", "--format", "json", Sample}).Json();
  EXPECT_EQ(std::stod(Rows[5][Column("potency")]), J["combinations"][0]["weighted"]["potency"].get<double>());

  // Pictures: one per plate, the assay's own.
  const std::string Folder = this->Folder + "/pictures";
  ASSERT_EQ(Tool({"--potency", "--model", "4pl", "--plot", Folder, Sample}).Status, ExitFitted);
  PotencyOptions Curve;
  Curve.Model = PotencyModel::Logistic4;
  const std::vector<Plate> Plates = PlatesOf(Sample);
  for (const Plate& P : Plates) {
    QImage Drawn;
    ASSERT_TRUE(Drawn.load(QString::fromStdString(Folder + "/" + P.Name + ".png")));
    const PlateAssay A = AnalysePlate(P, Curve);
    PotencyPictureOptions Look;
    Look.Title = "板 " + P.Name;
    EXPECT_EQ(Drawn.convertToFormat(QImage::Format_RGB32), DrawPotencyPicture(A.Input.Preparations, A.Result, Look));
  }
}

// g >= 1, a failed validity condition, a test at one dose, no replicates, a plate without tests: each with its
// message or flag, and a non-zero status exactly where a number cannot be given.
TEST_F(ToolPotencyFiles, EveryFaultSaysSoAndNoNumberGoesWithoutItsWarning) {
  const std::string Faults = testing::SourceFile("tests/tool/golden/potency-faults.csv");
  const ToolRun R = Tool({"--potency", "--format", "json", Faults});
  EXPECT_EQ(R.Status, ExitSomePlateFailed);
  const json J = R.Json();
  struct Case {
    const char* Plate;
    const char* Flags;     // of the assay
    const char* Missing;   // the test's reason, "" when it has its potency and interval
    const char* ErrLine;   // on standard error
  };
  const Case Cases[] = {
      {"G1", R"(["regression-not-significant", "unbounded"])", "g >= 1: interval unbounded",
       "plate G1: test T: no interval: g >= 1: interval unbounded"},
      {"NP", R"(["non-parallel"])", "", "plate NP: flags: non-parallel"},
      {"OD", R"(["one-dose", "validity-not-tested"])", "", "plate OD: flags: one-dose, validity-not-tested"},
      {"NR", R"(["no-replicates", "validity-not-tested"])", "no residual degrees of freedom",
       "plate NR: test T: no interval: no residual degrees of freedom"},
      {"NT", "[]", nullptr, "plate NT: 板 NT 没有供试品孔 (类型 test), 不能计算相对效价"}};
  ASSERT_EQ(J["assays"].size(), std::size(Cases));
  for (std::size_t I = 0; I < std::size(Cases); ++I) {
    const Case& C = Cases[I];
    SCOPED_TRACE(C.Plate);
    const json& A = J["assays"][I];
    EXPECT_EQ(A["plate"], C.Plate);
    EXPECT_EQ(A["flags"], json::parse(C.Flags));
    EXPECT_NE(R.Err.find(Faults + ": " + C.ErrLine + "\n"), std::string::npos) << R.Err;
    if (C.Missing == nullptr) {
      EXPECT_FALSE(A["analysed"].get<bool>());
      EXPECT_EQ(A["tests"], json::array());
      continue;
    }
    const json& T = A["tests"][0];
    EXPECT_EQ(T["reason"], *C.Missing ? json(C.Missing) : json());
    // A potency without its interval is null beside the reason; every number given carries the flags.
    EXPECT_TRUE(T["r"].is_number());
    EXPECT_EQ(T["r_low"].is_null(), *C.Missing != 0);
  }
  EXPECT_NE(R.Err.find("plate NP: 1 unk well, 1 blank well left out"), std::string::npos);

  // Only flags: status 0, the flags on standard error.
  const std::string Flagged = Write("np.csv",
                                    "plate,well,kind,sample,dose,response\n"
                                    "NP,A1,std,,1,2.01\nNP,A2,std,,1,2.05\nNP,A3,std,,2,4.12\nNP,A4,std,,2,4.07\n"
                                    "NP,A5,std,,4,6.18\nNP,A6,std,,4,6.11\nNP,B1,test,T,1,2.52\nNP,B2,test,T,1,2.49\n"
                                    "NP,B3,test,T,2,3.21\nNP,B4,test,T,2,3.25\nNP,B5,test,T,4,3.93\nNP,B6,test,T,4,3.88\n");
  const ToolRun Only = Tool({"--potency", Flagged});
  EXPECT_EQ(Only.Status, ExitFitted);
  EXPECT_EQ(Only.Err, Flagged + ": plate NP: flags: non-parallel\n");
  EXPECT_NE(Only.Out.find("本次测定的标记                偏离平行显著"), std::string::npos);
}

TEST_F(ToolPotencyFiles, ADesignThatDoesNotMatchTheDataIsRefusedOrFlagged) {
  // Blocks without a block column: no assay, with the reason.
  const ToolRun NoBlocks = Tool({"--potency", "--design", "blocks", "--format", "csv", Sample});
  EXPECT_EQ(NoBlocks.Status, ExitSomePlateFailed);
  EXPECT_NE(NoBlocks.Err.find("plate P1: 随机区组设计: 制剂 S 的孔 A1 没有区组"), std::string::npos) << NoBlocks.Err;
  EXPECT_NE(NoBlocks.Out.find(",P1,assay,,parallel-line,blocks,none,"), std::string::npos);
  // A block that lacks a treatment: analysed, with the flag.
  std::string Csv = testing::SourceBytes("samples/potency-blocks.csv");
  Csv.erase(Csv.find("B1,D6,std"));
  const ToolRun Incomplete = Tool({"--potency", "--format", "json", Write("incomplete.csv", Csv)});
  EXPECT_EQ(Incomplete.Status, ExitFitted) << Incomplete.Err;
  EXPECT_EQ(Incomplete.Json()["assays"][0]["flags"], json::parse(R"(["incomplete-design"])"));
  // Blocks the design does not use: a note, never silence.
  const ToolRun Unused = Tool({"--potency", "--design", "cr", Blocks});
  EXPECT_EQ(Unused.Err, Blocks + ": plate B1: the wells have blocks, not used by the design cr (--design blocks uses "
                                 "them)\n");
}

TEST_F(ToolPotencyFiles, UsageErrorsStopBeforeAnythingIsWritten) {
  const std::string Output = Folder + "/out.json";
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } Cases[] = {
      {{"--design", "blocks"}, "--design needs --potency"},
      {{"--combine"}, "--combine needs --potency"},
      {{"--potency", "--background", "blank"}, "--background does not apply to --potency"},
      {{"--potency", "--x-transform", "log10"}, "--x-transform does not apply to --potency"},
      {{"--potency", "--model", "line"}, "--model: unknown potency model 'line' (parallel-line, 4pl or 5pl)"},
      // The run acceptance belongs to the curve fit.
      {{"--potency", "--qc", "20,25"}, "--qc does not apply to --potency"},
      {{"--potency", "--exclude-outliers"}, "--exclude-outliers does not apply to --potency"},
      {{"--potency", "--model", "auto"}, "--model: unknown potency model 'auto'"},
      {{"--potency", "--doses", "5-2"}, "--doses: doses must be ranks"},
      {{"--potency", "--equivalence", "1.25,0.8"}, "--equivalence: equivalence must be LOW,HIGH"},
      {{"--potency", "--assigned", "T-A"}, "--assigned must be NAME=VALUE"},
      {{"--potency", "--assigned", "T-A=-1"}, "--assigned must be NAME=VALUE"},
  };
  for (const auto& C : Cases) {
    std::vector<std::string> Args = C.Args;
    Args.insert(Args.end(), {"--format", "json", "-o", Output, Sample});
    const ToolRun R = Tool(Args);
    EXPECT_EQ(R.Status, ExitBadInput) << C.Message;
    EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
  }
  EXPECT_FALSE(std::filesystem::exists(Output));
  // A name no plate has changes nothing: a warning.
  const ToolRun Unknown = Tool({"--potency", "--assigned", "T-X=5", "--doses", "T-Y=2-4", Sample});
  EXPECT_EQ(Unknown.Status, ExitFitted) << Unknown.Err;
  EXPECT_NE(Unknown.Err.find("quorvel-fit: --assigned T-X: no plate has a preparation of that name\n"),
            std::string::npos);
  EXPECT_NE(Unknown.Err.find("quorvel-fit: doses T-Y: no plate has a preparation of that name\n"), std::string::npos);
}

// --combine: the assays of a test over plates and files; a test with one assay cannot be combined.
TEST_F(ToolPotencyFiles, CombinationSpansFilesAndSaysWhenItCannotBeMade) {
  const std::string Copy = Write("again.csv", testing::SourceBytes("samples/potency.csv"));
  const ToolRun R = Tool({"--potency", "--combine", "--format", "json", Sample, Copy, Blocks});
  EXPECT_EQ(R.Status, ExitSomePlateFailed);
  const json C = R.Json()["combinations"];
  ASSERT_EQ(C.size(), 3u);
  // The same plate names in two files: labelled by the file's stem as well.
  EXPECT_EQ(C[0]["assays"].size(), 4u);
  EXPECT_EQ(C[0]["assays"][0]["label"], "potency/P1");
  EXPECT_EQ(C[0]["assays"][2]["label"], "again/P1");
  EXPECT_EQ(C[0]["chi_df"], 3);
  EXPECT_EQ(C[2]["test"], "T1");
  EXPECT_EQ(C[2]["reason"], "fewer than two assays");
  EXPECT_TRUE(C[2]["weighted"]["m"].is_null());
  EXPECT_NE(R.Err.find("combination: test T1: no weighted combination: fewer than two assays\n"), std::string::npos);
}

TEST(ToolPotency, EveryFlagIsDocumentedInTheReadme) {
  const std::string Readme = testing::SourceBytes("README.md");
  ASSERT_FALSE(Readme.empty());
  for (const std::string& Key : PotencyFlagKeys(~0u)) EXPECT_NE(Readme.find("`" + Key + "`"), std::string::npos) << Key;
}

}  // namespace
}  // namespace quorvel
