// quorvel-fit's quality review end to end: the numbers it reports are the ones an independent computation gives
// on the same wells, each option changes what it should (the command line winning over the file's lines key by
// key), every output form carries the review, and a plate that asks for none is written as before.
//
// Expected values: tests/tool/review_expected.py (numpy and scipy 1.10 on the plate files, without the program;
// its output is quoted below), unless a test derives them by hand from those.
#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "canvas/platemap.h"
#include "plate/plate.h"
#include "support/expect_close.h"
#include "support/sourcefile.h"
#include "support/tempfolder.h"
#include "support/toolcli.h"
#include "tool/run.h"

namespace quorvel {
namespace {

using nlohmann::json;
using testing::RunCli;
using testing::RunResult;
using testing::SourceFile;

const std::string QcRun = SourceFile("samples/qc-run.csv");
const std::string Asymmetric = SourceFile("tests/tool/asymmetric-5pl.csv");

// review_expected.py on samples/qc-run.csv.
const double Scipy4pl[] = {2.8234029560947285, -1.0491523358421575, 14.215521713674484, 0.022919680441430005};
const double ScipyQcRecovery[] = {96.04335132994044, 105.08995804036697, 97.9899684646979,
                                  69.98894478895102, 102.75617792721638, 94.00651937156769};
const double ScipyQcFound[] = {4.32195080984732, 4.729048111816513, 39.19598738587916,
                               27.995577915580405, 164.4098846835462, 150.4104309945083};
const double ScipyWithoutA8[] = {2.8132438670796676, -1.0902746523961064, 14.6766875827388, 0.04225967575050727};

json Plate0(const RunResult& R) {
  EXPECT_EQ(R.Status, ExitFitted) << R.Err;
  return json::parse(R.Out)["plates"][0];
}

std::vector<double> Estimates(const json& Plate) {
  std::vector<double> Out;
  for (const json& P : Plate["parameters"]) Out.push_back(P["estimate"].get<double>());
  return Out;
}

// The CSV's rows as cells by column name (numbers as their text).
struct CsvTable {
  std::vector<std::string> Header;
  std::vector<std::vector<std::string>> Rows;
  std::string At(std::size_t Row, const std::string& Column) const {
    for (std::size_t C = 0; C < Header.size(); ++C)
      if (Header[C] == Column) return Rows.at(Row).at(C);
    ADD_FAILURE() << "no column " << Column;
    return {};
  }
  std::size_t RowOf(const std::string& Well, const std::string& Fit = "first") const {
    for (std::size_t R = 0; R < Rows.size(); ++R)
      if (At(R, "well") == Well && (Fit.empty() || At(R, "fit") == Fit)) return R;
    ADD_FAILURE() << "no row of " << Well;
    return 0;
  }
};

// Cells without quotes or commas inside, as the tool writes these plates.
CsvTable ReadCsv(std::string Text) {
  CsvTable T;
  EXPECT_EQ(Text.rfind("\xEF\xBB\xBF", 0), 0u);
  Text.erase(0, 3);
  std::istringstream Lines(Text);
  for (std::string Line; std::getline(Lines, Line);) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    std::vector<std::string> Cells;
    std::string Cell;
    std::istringstream Split(Line);
    while (std::getline(Split, Cell, ',')) Cells.push_back(Cell);
    if (!Line.empty() && Line.back() == ',') Cells.emplace_back();
    if (T.Header.empty()) T.Header = Cells;
    else T.Rows.push_back(Cells);
  }
  return T;
}

TEST(ToolReview, TheSampleRunsVerdictAndNumbersAreScipys) {
  const json P = Plate0(RunCli({QcRun, "--format", "json"}));
  const std::vector<double> Params = Estimates(P);
  ASSERT_EQ(Params.size(), 4u);
  for (std::size_t K = 0; K < 4; ++K) EXPECT_CLOSE(Params[K], Scipy4pl[K], 1e-6) << K;
  EXPECT_EQ(P["goodness"]["n"], 20);  // the sixteen standards and the four anchors
  // Anchors fitted, not judged: the range is that of the standards (1.5625 to 200), not the anchors' 0.39 to 800.
  EXPECT_EQ(P["quantification_range"]["lloq"], 1.5625);
  EXPECT_EQ(P["quantification_range"]["uloq"], 200);

  const json& Q = P["quality"];
  EXPECT_EQ(Q["fit"], "first");
  EXPECT_EQ(Q["verdict"]["result"], "accepted");
  EXPECT_EQ(Q["verdict"]["reasons"], json::array());
  EXPECT_EQ(Q["standards"]["count"], "8 of 8 levels");
  EXPECT_EQ(Q["standards"]["levels"][0]["anchor"], true);
  EXPECT_EQ(Q["qcs"]["count"], "5 of 6 QCs; LQC 2/2, MQC 1/2, HQC 2/2");
  ASSERT_EQ(Q["qcs"]["wells"].size(), 6u);
  for (std::size_t K = 0; K < 6; ++K) {
    const json& W = Q["qcs"]["wells"][K];
    EXPECT_CLOSE(W["found"].get<double>(), ScipyQcFound[K], 1e-6) << K;
    EXPECT_CLOSE(W["recovery"].get<double>(), ScipyQcRecovery[K], 1e-6) << K;
    EXPECT_EQ(W["accepted"], K != 3) << K;  // C4: 69.99 % of nominal
  }

  // 4PL against 5PL: rss 0.025341838607827186 0.025245796338441286; F 0.05706431365743354 p 0.8144305667257872
  // on 1 and 15; AICc -119.1349021691784 -115.03501938486666, weights 0.885941696589723 0.11405830341027696.
  const json& C = Q["comparison"];
  ASSERT_EQ(C["fits"].size(), 2u);
  EXPECT_CLOSE(C["fits"][0]["rss"].get<double>(), 0.025341838607827186, 1e-9);
  EXPECT_CLOSE(C["fits"][1]["rss"].get<double>(), 0.025245796338441286, 1e-8);
  EXPECT_CLOSE(C["f_test"]["f"].get<double>(), 0.05706431365743354, 1e-5);
  EXPECT_CLOSE(C["f_test"]["p"].get<double>(), 0.8144305667257872, 1e-6);
  EXPECT_EQ(C["f_test"]["nu2"], 15);
  EXPECT_CLOSE(C["fits"][0]["aicc"].get<double>(), -119.1349021691784, 1e-9);
  EXPECT_CLOSE(C["fits"][1]["aicc"].get<double>(), -115.03501938486666, 1e-9);
  EXPECT_CLOSE(C["fits"][0]["weight"].get<double>(), 0.885941696589723, 1e-7);
  EXPECT_EQ(Q["auto"], nullptr);

  // Studentized A8 6.068769516847881 against 3.6239176066202763; Grubbs S3 1.4974593003158012 against
  // 1.4812499999999997.
  const json& Flags = Q["outliers"]["flags"];
  ASSERT_EQ(Flags.size(), 2u);
  EXPECT_EQ(Flags[0]["well"], "A8");
  EXPECT_EQ(Flags[0]["test"], "studentized-residual");
  EXPECT_CLOSE(Flags[0]["value"].get<double>(), 6.068769516847881, 1e-6);
  EXPECT_CLOSE(Flags[0]["critical"].get<double>(), 3.6239176066202763, 1e-8);
  EXPECT_EQ(Flags[1]["well"], "D8");
  EXPECT_EQ(Flags[1]["test"], "grubbs");
  EXPECT_CLOSE(Flags[1]["value"].get<double>(), 1.4974593003158012, 1e-12);
  EXPECT_CLOSE(Flags[1]["critical"].get<double>(), 1.4812499999999997, 1e-9);
  EXPECT_EQ(Q["refit"], nullptr);
  // The sample of the odd replicate carries its flag.
  EXPECT_EQ(P["samples"][2]["sample"], "S3");
  EXPECT_EQ(P["samples"][2]["flags"], json::array({"replicate-outlier"}));
}

TEST(ToolReview, TextAndCsvCarryTheReview) {
  const RunResult Text = RunCli({QcRun});
  ASSERT_EQ(Text.Status, ExitFitted) << Text.Err;
  EXPECT_EQ(Text.Err, "");  // QCs and anchors are no longer left out
  for (const char* Line : {"运行判定\r\n", "结论: 接受\r\n", "8 个判定水平中 8 个合格: 通过\r\n",
                           "6 个质控孔中 5 个合格; LQC 2/2, MQC 1/2, HQC 2/2: 通过\r\n", "模型比较\r\n",
                           "F 检验 (4pl 对 5pl, 额外平方和): F = 0.05706, 自由度 1, 15, P = 0.8144\r\n",
                           "A8                  学生化残差       6.06877     3.62392  离群值\r\n",
                           "定量上限 ULOQ                       200\r\n"})
    EXPECT_NE(Text.Out.find(Line), std::string::npos) << Line;
  // The review follows the statistics and precedes the unknowns.
  EXPECT_LT(Text.Out.find("精密度曲线"), Text.Out.find("运行判定"));
  EXPECT_LT(Text.Out.find("离群值\r\n"), Text.Out.find("样品浓度"));

  const RunResult Csv = RunCli({QcRun, "--format", "csv"});
  ASSERT_EQ(Csv.Status, ExitFitted) << Csv.Err;
  const CsvTable T = ReadCsv(Csv.Out);
  const std::vector<std::string> Tail(T.Header.end() - 10, T.Header.end());
  EXPECT_EQ(Tail, (std::vector<std::string>{"flags", "reason", "qc_recovery", "qc_limit", "qc_verdict", "outlier_test",
                                            "outlier_value", "outlier_critical", "run_verdict", "fit"}));
  ASSERT_EQ(T.Rows.size(), 36u);
  const std::size_t C4 = T.RowOf("C4");
  EXPECT_CLOSE(std::stod(T.At(C4, "concentration")), ScipyQcFound[3], 1e-6);
  EXPECT_CLOSE(std::stod(T.At(C4, "qc_recovery")), ScipyQcRecovery[3], 1e-6);
  EXPECT_EQ(T.At(C4, "qc_limit"), "20");
  EXPECT_EQ(T.At(C4, "qc_verdict"), "rejected");
  EXPECT_EQ(T.At(T.RowOf("C1"), "qc_verdict"), "accepted");
  const std::size_t A8 = T.RowOf("A8");
  EXPECT_EQ(T.At(A8, "flags"), "outlier");
  EXPECT_EQ(T.At(A8, "outlier_test"), "studentized-residual");
  EXPECT_CLOSE(std::stod(T.At(A8, "outlier_value")), 6.068769516847881, 1e-6);
  EXPECT_EQ(T.At(T.RowOf("D8"), "outlier_test"), "grubbs");
  EXPECT_EQ(T.At(T.RowOf("D7"), "outlier_test"), "");
  // The anchors are fitted standards: back-calculated like them.
  EXPECT_FALSE(T.At(T.RowOf("B7"), "back_calculated").empty());
  for (std::size_t R = 0; R < T.Rows.size(); ++R) {
    EXPECT_EQ(T.At(R, "run_verdict"), "accepted") << R;
    EXPECT_EQ(T.At(R, "fit"), "first") << R;
  }
}

class ToolReviewFiles : public testing::TempFolder {};

TEST_F(ToolReviewFiles, APlateNotAskedIsWrittenAsBeforeAndAnyQualityLineAsks) {
  const std::string Dnase = SourceFile("samples/dnase.csv");
  const RunResult Plain = RunCli({Dnase, "--format", "csv"});
  EXPECT_EQ(Plain.Out.find("qc_recovery"), std::string::npos);
  EXPECT_FALSE(Plate0(RunCli({Dnase, "--format", "json"})).contains("quality"));
  EXPECT_EQ(RunCli({Dnase}).Out.find("运行判定"), std::string::npos);

  // Asked on the command line or by a line of the file: without QC wells the run gets no verdict.
  const std::string Lined = Write("lined.csv", "# guideline: lba\n" + Contents(Dnase));
  for (const std::vector<std::string>& Args : {std::vector<std::string>{Dnase, "--guideline", "lba"},
                                               std::vector<std::string>{Lined}}) {
    std::vector<std::string> WithFormat = Args;
    WithFormat.insert(WithFormat.end(), {"--format", "json"});
    const json Q = Plate0(RunCli(WithFormat))["quality"];
    EXPECT_EQ(Q["verdict"]["result"], "undecided");
    EXPECT_EQ(Q["qcs"]["reasons"][0]["key"], "no-qcs");
  }

  // A run with one reviewed plate: every row has the quality columns, those of the plate not reviewed empty.
  const CsvTable T = ReadCsv(RunCli({Dnase, QcRun, "--format", "csv"}).Out);
  EXPECT_EQ(T.Header.back(), "fit");
  EXPECT_EQ(T.At(0, "plate"), "DNase-2");
  EXPECT_EQ(T.At(0, "run_verdict"), "");
  EXPECT_EQ(T.At(0, "fit"), "first");
  EXPECT_EQ(T.At(T.RowOf("C4"), "qc_verdict"), "rejected");
}

// The file's lines say qc 20,25 and qc-fraction 67,50; each option changes its own rule only.
TEST_F(ToolReviewFiles, OptionsChangeTheirRuleAndTheCommandLineWinsKeyByKey) {
  const auto Quality = [](std::vector<std::string> Args) {
    Args.insert(Args.end(), {"--format", "json"});
    return Plate0(RunCli(Args))["quality"];
  };
  // +-5 %: of the recoveries above, 96.04, 97.99 and 102.76 pass; 3 of 6 is below two thirds, one well of each
  // level is half of it.
  json Q = Quality({QcRun, "--qc", "5"});
  EXPECT_EQ(Q["rules"]["qc_limit"], 5);
  EXPECT_EQ(Q["verdict"]["result"], "rejected");
  ASSERT_EQ(Q["verdict"]["reasons"].size(), 1u);
  EXPECT_EQ(Q["verdict"]["reasons"][0]["key"], "qc-share");
  EXPECT_EQ(Q["verdict"]["reasons"][0]["accepted"], 3);
  EXPECT_EQ(Q["verdict"]["reasons"][0]["total"], 6);
  // 5 of 6 QCs: "83" is five sixths and passes, 84 % does not.
  EXPECT_EQ(Quality({QcRun, "--qc-fraction", "83,50"})["verdict"]["result"], "accepted");
  Q = Quality({QcRun, "--qc-fraction", "84,50"});
  EXPECT_EQ(Q["verdict"]["reasons"][0]["key"], "qc-share");
  EXPECT_EQ(Q["rules"]["qc_share"], "21/25");
  // MQC has 1 of 2: half passes a 50 % level rule and fails a 51 % one.
  Q = Quality({QcRun, "--qc-fraction", "67,51"});
  ASSERT_EQ(Q["verdict"]["reasons"].size(), 1u);
  EXPECT_EQ(Q["verdict"]["reasons"][0]["key"], "qc-level-share");
  EXPECT_EQ(Q["verdict"]["reasons"][0]["level"], "MQC");

  // The chromatographic preset sets the standards' limits (15, 20 at the ends), the file's qc line keeps the
  // QCs' 20, 25; the statistics section prints the limits the levels were judged with.
  Q = Quality({QcRun, "--guideline", "chromatography"});
  EXPECT_EQ(Q["rules"]["standard_recovery"], 15);
  EXPECT_EQ(Q["rules"]["standard_edge_cv"], 20);
  EXPECT_EQ(Q["rules"]["qc_limit"], 20);
  EXPECT_NE(RunCli({QcRun, "--guideline", "chromatography"}).Out.find("合格: |回收率 - 100| <= 15 且 CV <= 15 (* 20, 20)"),
            std::string::npos);

  // --recovery wins over the file's line. The judged levels' recoveries are 94.28 (lowest), 94.84, 105.91,
  // 100.23, 96.71, 98.73, 108.28, 101.01 (highest): within 10 all, within 5 only 100.23, 96.71, 98.73, 101.01.
  const std::string Lined = Write("recovery.csv", "# recovery: 30\n" + Contents(QcRun));
  EXPECT_EQ(Quality({Lined})["rules"]["standard_recovery"], 30);
  Q = Quality({Lined, "--recovery", "10"});
  EXPECT_EQ(Q["rules"]["standard_edge_recovery"], 10);
  EXPECT_EQ(Q["standards"]["count"], "8 of 8 levels");
  Q = Quality({Lined, "--recovery", "5"});
  EXPECT_EQ(Q["standards"]["count"], "4 of 8 levels");
  std::vector<std::string> Keys;
  for (const json& R : Q["verdict"]["reasons"]) Keys.push_back(R["key"]);
  EXPECT_EQ(Keys, (std::vector<std::string>{"standards-share", "standards-count", "lowest-level"}));
  // A rejected run is a result, not a failure of the tool.
  EXPECT_EQ(RunCli({Lined, "--recovery", "5"}).Status, ExitFitted);
}

TEST(ToolReview, AutoKeepsTheFivePlOnlyWhenTheFTestSaysSo) {
  json P = Plate0(RunCli({QcRun, "--model", "auto", "--format", "json"}));
  EXPECT_EQ(P["settings"]["model"], "4pl");
  EXPECT_EQ(P["quality"]["auto"]["model"], "4pl");
  EXPECT_EQ(P["quality"]["auto"]["reason"], "5pl-not-significant");
  EXPECT_CLOSE(P["quality"]["auto"]["f_test"]["p"].get<double>(), 0.8144305667257872, 1e-6);
  EXPECT_NE(RunCli({QcRun, "--model", "auto"}).Out.find("自动选择: F 检验 P = 0.8144 >= 0.05: 5pl 没有显著改进, 保留 4pl\r\n"),
            std::string::npos);

  // A strongly asymmetric curve: 4PL rss 0.010281757344170629, 5PL 0.0009604771643501552 (from B < 0, the
  // engine's orientation); F 184.3920188736764 on 1 and 19, p 3.126269879915248e-11.
  P = Plate0(RunCli({Asymmetric, "--model", "AUTO", "--format", "json"}));
  EXPECT_EQ(P["settings"]["model"], "5pl");
  EXPECT_EQ(P["quality"]["auto"]["reason"], "5pl-significant");
  EXPECT_CLOSE(P["quality"]["auto"]["f_test"]["f"].get<double>(), 184.3920188736764, 1e-6);
  EXPECT_CLOSE(P["quality"]["auto"]["f_test"]["p"].get<double>(), 3.126269879915248e-11, 1e-5);
  const double Scipy5pl[] = {2.6421545911769186, -0.8229447964481221, 2.188793773960068, 0.05305896155530254,
                             4.164710143240682};
  const std::vector<double> Params = Estimates(P);
  ASSERT_EQ(Params.size(), 5u);
  for (std::size_t K = 0; K < 5; ++K) EXPECT_CLOSE(Params[K], Scipy5pl[K], 1e-5) << K;
  EXPECT_CLOSE(P["quality"]["comparison"]["fits"][1]["weight"].get<double>(), 0.9999999999973179, 1e-12);
  // The kept fit is the plate's fit with that model.
  EXPECT_EQ(Estimates(Plate0(RunCli({Asymmetric, "--model", "5pl", "--format", "json"}))), Params);
}

TEST(ToolReview, ExcludingTheOutliersRefitsOnceAndKeepsTheFirstFit) {
  const json P = Plate0(RunCli({QcRun, "--exclude-outliers", "--format", "json"}));
  const std::vector<double> Refit = Estimates(P);
  for (std::size_t K = 0; K < 4; ++K) EXPECT_CLOSE(Refit[K], ScipyWithoutA8[K], 1e-6) << K;
  EXPECT_EQ(P["goodness"]["n"], 19);
  const json& Q = P["quality"];
  EXPECT_EQ(Q["fit"], "refit");
  ASSERT_EQ(Q["refit"]["exclusions"].size(), 1u);  // D8 is an unknown's well: flagged, never excluded
  EXPECT_EQ(Q["refit"]["exclusions"][0]["well"], "A8");
  EXPECT_EQ(Q["refit"]["exclusions"][0]["test"], "studentized-residual");
  EXPECT_EQ(P["wells"][7]["well"], "A8");
  EXPECT_EQ(P["wells"][7]["excluded"], true);
  const json& First = P["first_fit"];
  const std::vector<double> Params = Estimates(First);
  for (std::size_t K = 0; K < 4; ++K) EXPECT_CLOSE(Params[K], Scipy4pl[K], 1e-6) << K;
  EXPECT_EQ(First["quality"]["fit"], "first");
  EXPECT_EQ(First["wells"][7]["excluded"], false);
  EXPECT_FALSE(First.contains("first_fit"));

  const CsvTable T = ReadCsv(RunCli({QcRun, "--exclude-outliers", "--format", "csv"}).Out);
  ASSERT_EQ(T.Rows.size(), 72u);  // the first fit's rows, then the refit's
  EXPECT_EQ(T.At(0, "fit"), "first");
  EXPECT_EQ(T.At(36, "fit"), "refit");
  const std::size_t A8 = T.RowOf("A8", "refit");
  EXPECT_EQ(T.At(A8, "excluded"), "x");
  EXPECT_EQ(T.At(A8, "flags"), "excluded;outlier");
  EXPECT_EQ(T.At(A8, "outlier_test"), "studentized-residual");

  const std::string Text = RunCli({QcRun, "--exclude-outliers"}).Out;
  const std::size_t Kept = Text.find("已重新拟合; 第一次拟合的结果一并保留\r\n");
  const std::size_t Heading = Text.find("剔除离群值后重新拟合 (排除 A8); 以下为重新拟合的结果\r\n");
  ASSERT_NE(Kept, std::string::npos);
  ASSERT_NE(Heading, std::string::npos);
  EXPECT_LT(Kept, Heading);
  EXPECT_NE(Text.find("A    =        2.81324\r\n", Heading), std::string::npos);
  EXPECT_LT(Text.find("A    =        2.82340\r\n"), Heading);

  // Nothing flagged among the standards: no refit, said so, one fit.
  const json D = Plate0(RunCli({SourceFile("samples/dnase.csv"), "--exclude-outliers", "--format", "json"}));
  EXPECT_EQ(D["quality"]["refit"]["refitted"], false);
  EXPECT_EQ(D["quality"]["refit"]["reason"], "no flagged standard");
  EXPECT_FALSE(D.contains("first_fit"));
}

TEST_F(ToolReviewFiles, APlateThatFailsIsRejectedWithItsQcs) {
  const std::string File = Write("fail.csv", "well,kind,sample,dose,response\nA1,std,,1,0.1\nA2,std,,10,1.0\n"
                                             "A3,std,,100,2.0\nB1,qc,LQC,2,0.2\nB2,qc,HQC,50,1.8\nC1,unk,S1,,0.5\n");
  const RunResult R = RunCli({File, "--format", "json"});
  EXPECT_EQ(R.Status, ExitSomePlateFailed);
  const json Q = json::parse(R.Out)["plates"][0]["quality"];
  EXPECT_EQ(Q["verdict"]["result"], "rejected");
  // The failure alone: no standards judged and no QC accepted follow from it.
  ASSERT_EQ(Q["verdict"]["reasons"].size(), 1u);
  EXPECT_EQ(Q["verdict"]["reasons"][0]["key"], "fit-not-converged");
  ASSERT_EQ(Q["qcs"]["wells"].size(), 2u);
  EXPECT_EQ(Q["qcs"]["wells"][0]["found"], nullptr);
  EXPECT_EQ(Q["qcs"]["wells"][0]["reason"], "no fitted model");
  EXPECT_EQ(Q["comparison"], nullptr);
  EXPECT_EQ(Q["outliers"], nullptr);
  const std::string Text = RunCli({File}).Out;
  EXPECT_LT(Text.find("拟合失败: 标准品只有 3 个, 少于模型的 4 个参数\r\n"), Text.find("结论: 拒绝\r\n"));
  EXPECT_NE(Text.find("  原因: 标准曲线拟合没有收敛\r\n"), std::string::npos);
  EXPECT_EQ(Text.find("  原因: ", Text.find("  原因: ") + 1), std::string::npos);
  EXPECT_NE(Text.find("\r\nHQC         B2 "), std::string::npos);
}

TEST(ToolReview, BadQualityOptionsAreUsageErrors) {
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } Cases[] = {
      {{"--qc", "120"}, "--qc: qc must be one or two percentages 0..100, e.g. 20,25, not '120'"},
      {{"--qc-fraction", "two thirds"}, "--qc-fraction: qc-fraction must be one or two percentages 0..100"},
      {{"--compare", "4pl"}, "--compare: compare needs two models or more, e.g. 4pl,5pl"},
      {{"--compare", "4pl,spline"}, "--compare: model 'spline' cannot be compared"},
      {{"--guideline", "fda"}, "--guideline"},
  };
  for (const auto& C : Cases) {
    std::vector<std::string> Args = C.Args;
    Args.insert(Args.begin(), QcRun);
    const RunResult R = RunCli(Args);
    EXPECT_EQ(R.Status, ExitBadInput) << C.Message;
    EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
    EXPECT_EQ(R.Out, "");
  }
}

// The picture of the plate marks the review's flags: A8 (a curve outlier), C4 (a QC at 69.99 %), D8 (Grubbs),
// D9 and D10 (S4 at 407.8, above the standards' range up to 200: the anchors at 800 are not judged); the refit's
// picture crosses A8 out and still marks it.
TEST_F(ToolReviewFiles, ThePlatesPictureMarksWhatTheReviewFlags) {
  const PlateFile File = ReadPlateText(testing::SourceBytes("samples/qc-run.csv"), "qc-run.csv");
  for (const bool Refit : {false, true}) {
    std::vector<std::string> Args{QcRun, "--plot", Folder + "/pics", "--format", "csv"};
    if (Refit) Args.push_back("--exclude-outliers");
    ASSERT_EQ(RunCli(Args).Status, ExitFitted);
    const QImage Written(QString::fromStdString(Folder + "/pics/QC-1-plate.png"));
    ASSERT_FALSE(Written.isNull());
    Plate P = File.Plates.at(0);
    PlateMapOptions Expected;
    Expected.Shape = {8, 12};
    for (PlateWell& Well : P.Wells) {
      Expected.Flagged.push_back(Well.Well == "A8" || Well.Well == "C4" || Well.Well == "D8" || Well.Well == "D9" ||
                                 Well.Well == "D10");
      if (Refit && Well.Well == "A8") Well.Excluded = true;
    }
    EXPECT_EQ(Written.convertToFormat(QImage::Format_RGB32), DrawPlateMap(P, Expected).convertToFormat(QImage::Format_RGB32))
        << Refit;
  }
}

TEST(ToolReview, TheSameBytesForAnyJobs) {
  for (const char* Format : {"text", "csv", "json"}) {
    const RunResult One = RunCli({QcRun, Asymmetric, QcRun, "--model", "auto", "--exclude-outliers", "--format", Format,
                                  "--jobs", "1"});
    const RunResult Three = RunCli({QcRun, Asymmetric, QcRun, "--model", "auto", "--exclude-outliers", "--format",
                                    Format, "--jobs", "3"});
    EXPECT_EQ(One.Status, ExitFitted);
    EXPECT_EQ(One.Out, Three.Out) << Format;
  }
}

}  // namespace
}  // namespace quorvel
