#include "tool/outputs.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <xlsxwriter.h>

#include "assay/statstext.h"
#include "models/modeltable.h"
#include "plate/atomicfile.h"
#include "plate/csvrecords.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* LineBreak = "\r\n";
constexpr const char* Utf8Bom = "\xEF\xBB\xBF";

std::string Join(const std::vector<std::string>& Parts, const std::string& Separator) {
  std::string Text;
  for (std::size_t I = 0; I < Parts.size(); ++I) Text += (I ? Separator : "") + Parts[I];
  return Text;
}

std::string PlateTitle(const PlateOutcome& P) {
  return "板号: " + P.Source->Name + "    文件: " + P.File;
}

const char* RouteText(const FitPath& Path) { return Path.Route.empty() ? "window" : Path.Route.c_str(); }

// The values of every root, joined; one number in the usual case.
template <class Member>
std::string RootsText(const UnknownStat& Stat, Member Field) {
  std::vector<std::string> Parts;
  for (const RootStat& Root : Stat.Roots) Parts.push_back(ShortestNumberText(Root.*Field));
  return Join(Parts, ";");
}

Json Number(double V) { return std::isfinite(V) ? Json(V) : Json(nullptr); }

Json Text(const std::string& S) { return S.empty() ? Json(nullptr) : Json(S); }

// The model's key in the model table ("4pl").
std::string ModelKey(int Item) {
  const ModelEntry* Model = ModelByItem(Item);
  return Model ? std::string(Model->Key) : std::string();
}

Json SettingsJson(const PlateOutcome& P) {
  const PlateSettings& S = P.Settings;
  Json J;
  J["model"] = ModelKey(S.ModelItem);
  J["const_term"] = S.ConstTerm;
  J["general"] = S.GeneralForm;
  J["x_transform"] = TransformName(S.XTransform);
  J["y_transform"] = TransformName(S.YTransform);
  J["background"] = S.BackgroundKind == PlateSettings::Background::Blank ? Json("blank") : Json(nullptr);
  J["background_value"] = P.Background;
  J["engine"] = EngineName(S.Engine);
  J["weights"] = WeightsName(S.Weights);
  return J;
}

Json RootJson(const RootStat& Root) {
  Json J;
  J["concentration"] = Number(Root.Concentration);
  J["ci"] = {Number(Root.CiLo), Number(Root.CiHi)};
  J["pi"] = {Number(Root.PiLo), Number(Root.PiHi)};
  J["cv"] = Number(Root.Cv);
  J["reason"] = Text(Root.Reason);
  return J;
}

Json StatsJson(const CurveStats& S) {
  Json J;
  J["n"] = S.N;
  J["p"] = S.P;
  J["nu"] = S.Nu;
  J["t"] = Number(S.T);
  J["rss"] = Number(S.Rss);
  J["s"] = Number(S.S);
  J["r_squared"] = Number(S.RSquared);
  J["window_r_squared"] = Number(S.WindowRatio);
  J["condition_number"] = Number(S.Condition);
  J["ill_conditioned"] = S.IllConditioned;
  J["parameter_reason"] = Text(ParamRemark(S));
  return J;
}

Json MatrixJson(const TMatrix& M) {
  Json J = Json::array();
  for (const TVector& Row : M) {
    Json R = Json::array();
    for (const double V : Row) R.push_back(Number(V));
    J.push_back(R);
  }
  return J;
}

Json PlateJson(const PlateOutcome& P) {
  Json J;
  J["file"] = P.File;
  J["plate"] = P.Source->Name;
  J["fitted"] = P.Fitted;
  J["messages"] = P.Messages;
  J["reason"] = Text(P.Reason);
  J["settings"] = SettingsJson(P);
  Json Fit;
  Fit["route"] = RouteText(P.Path);
  Fit["lmder_info"] = P.Path.LmderInfo;
  Fit["evaluations"] = P.Path.Evaluations;
  Fit["code"] = P.Path.WindowCode;
  Fit["flags"] = P.Stats.IllConditioned ? Json::array({"ill-conditioned"}) : Json::array();
  J["fit"] = Fit;
  J["model_number"] = P.ModelNumber;
  if (P.ModelNumber == LogitLogModel) J["zero_dose_mean"] = Number(P.ZeroDoseMean);
  Json Params = Json::array();
  for (const ParamStat& Param : P.Stats.Params) {
    Json Q;
    Q["name"] = Param.Name;
    Q["label"] = Param.Label;
    Q["estimate"] = Number(Param.Estimate);
    Q["se"] = Number(Param.Se);
    Q["low"] = Number(Param.Lo);
    Q["high"] = Number(Param.Hi);
    Params.push_back(Q);
  }
  J["parameters"] = Params;
  J["covariance"] = MatrixJson(P.Stats.Covariance);
  J["correlation"] = MatrixJson(P.Stats.Correlation);
  J["goodness"] = StatsJson(P.Stats);

  Json Levels = Json::array();
  for (const LevelStat& L : P.Stats.Levels) {
    Json Q;
    Q["dose"] = Number(L.Dose);
    Q["wells"] = L.Wells;
    Q["mean_response"] = Number(L.MeanResponse);
    Q["cv"] = Number(L.Cv);
    Q["back_calculated"] = Number(L.BackCalculated);
    Q["recovery"] = Number(L.Recovery);
    Q["edge"] = L.Edge;
    Q["accepted"] = L.Accepted;
    Q["reason"] = Text(L.Reason);
    Levels.push_back(Q);
  }
  J["levels"] = Levels;
  Json Range;
  Range["lloq"] = P.Stats.HasRange ? Number(P.Stats.Lloq) : Json(nullptr);
  Range["uloq"] = P.Stats.HasRange ? Number(P.Stats.Uloq) : Json(nullptr);
  Range["reason"] = P.Stats.HasRange ? Json(nullptr) : Json(P.Fitted ? "no accepted level" : "not fitted");
  J["quantification_range"] = Range;
  Json Profile;
  Profile["replicates"] = P.Stats.ProfileReplicates;
  Profile["points"] = Json::array();
  for (const ProfilePoint& Point : P.Stats.Profile)
    Profile["points"].push_back(Json{{"dose", Number(Point.Dose)}, {"cv", Number(Point.Cv)}});
  J["precision_profile"] = Profile;

  Json Samples = Json::array();
  for (const SampleOutcome& S : P.Samples) {
    const UnknownStat& U = S.Row.Stat;
    Json Q;
    Q["sample"] = S.Name;
    Q["wells"] = S.Row.Wells;
    Q["dilution"] = S.Dilution;
    Q["mean_response"] = Number(U.MeanResponse);
    Q["cv"] = Number(U.Cv);
    Q["results"] = Json::array();
    for (const RootStat& Root : U.Roots) Q["results"].push_back(RootJson(Root));
    Q["flags"] = FlagKeys(U.Flags);
    Q["reason"] = Text(U.Reason);
    Samples.push_back(Q);
  }
  J["samples"] = Samples;

  Json Wells = Json::array();
  for (std::size_t I = 0; I < P.Source->Wells.size(); ++I) {
    const PlateWell& W = P.Source->Wells[I];
    const WellOutcome& O = I < P.Wells.size() ? P.Wells[I] : WellOutcome{};
    Json Q;
    Q["line"] = W.Line;
    Q["well"] = W.Well;
    Q["kind"] = WellKindKey(W.Kind);
    Q["sample"] = W.Sample;
    Q["dose"] = W.HasDose ? Number(W.Dose) : Json(nullptr);
    Q["response"] = W.HasResponse ? Number(W.Response) : Json(nullptr);
    Q["dilution"] = W.Dilution;
    Q["excluded"] = W.Excluded;
    Q["fitted"] = Number(O.Fitted);
    Q["back_calculated"] = Number(O.BackCalculated);
    Q["recovery"] = Number(O.Recovery);
    Q["sample_index"] = O.Sample >= 0 ? Json(O.Sample) : Json(nullptr);
    Wells.push_back(Q);
  }
  J["wells"] = Wells;
  J["report"] = P.Report;
  return J;
}

// The CSV/xlsx well table: the header and one row of texts per well.
const std::vector<std::string> WellColumns{
    "plate", "well", "kind", "sample", "dose", "response", "dilution", "excluded", "fitted", "back_calculated",
    "recovery", "concentration", "ci_low", "ci_high", "pi_low", "pi_high", "cv", "flags"};

std::vector<std::string> WellRow(const PlateOutcome& P, std::size_t I) {
  const PlateWell& W = P.Source->Wells[I];
  const WellOutcome O = I < P.Wells.size() ? P.Wells[I] : WellOutcome{};
  std::vector<std::string> Row{P.Source->Name, W.Well, WellKindKey(W.Kind), W.Sample,
                               W.HasDose ? ShortestNumberText(W.Dose) : "", W.HasResponse ? ShortestNumberText(W.Response) : "",
                               ShortestNumberText(W.Dilution), W.Excluded ? "x" : "", ShortestNumberText(O.Fitted),
                               ShortestNumberText(O.BackCalculated), ShortestNumberText(O.Recovery)};
  std::vector<std::string> Flags;
  if (!P.Fitted) Flags.push_back("fit-failed");
  if (W.Excluded) Flags.push_back("excluded");
  if (O.Sample >= 0) {
    const UnknownStat& U = P.Samples[static_cast<std::size_t>(O.Sample)].Row.Stat;
    for (const auto Field : {&RootStat::Concentration, &RootStat::CiLo, &RootStat::CiHi, &RootStat::PiLo,
                             &RootStat::PiHi, &RootStat::Cv})
      Row.push_back(RootsText(U, Field));
    for (const std::string& Key : FlagKeys(U.Flags)) Flags.push_back(Key);
  } else {
    Row.resize(Row.size() + 6);
  }
  Row.push_back(Join(Flags, ";"));
  return Row;
}

void Check(lxw_error Error, const char* What) {
  if (Error != LXW_NO_ERROR) throw std::runtime_error(std::string(What) + ": " + lxw_strerror(Error));
}

// A cell: a number when the text is one, else the text.
void WriteCell(lxw_worksheet* Sheet, lxw_row_t Row, lxw_col_t Col, const std::string& Text, double Value) {
  if (std::isfinite(Value))
    Check(worksheet_write_number(Sheet, Row, Col, Value, nullptr), "xlsx");
  else if (!Text.empty())
    Check(worksheet_write_string(Sheet, Row, Col, Text.c_str(), nullptr), "xlsx");
}

void WriteTextCell(lxw_worksheet* Sheet, lxw_row_t Row, lxw_col_t Col, const std::string& Text) {
  WriteCell(Sheet, Row, Col, Text, NotANumber);
}

void WriteHeader(lxw_worksheet* Sheet, const std::vector<std::string>& Names, lxw_format* Bold) {
  for (std::size_t C = 0; C < Names.size(); ++C)
    Check(worksheet_write_string(Sheet, 0, static_cast<lxw_col_t>(C), Names[C].c_str(), Bold), "xlsx");
}

void FillWorkbook(lxw_workbook* Book, const std::vector<PlateOutcome>& Plates) {
  lxw_format* Bold = workbook_add_format(Book);
  format_set_bold(Bold);

  lxw_worksheet* Wells = workbook_add_worksheet(Book, "wells");
  WriteHeader(Wells, WellColumns, Bold);
  lxw_row_t Row = 1;
  for (const PlateOutcome& P : Plates)
    for (std::size_t I = 0; I < P.Source->Wells.size(); ++I, ++Row) {
      const std::vector<std::string> Cells = WellRow(P, I);
      for (std::size_t C = 0; C < Cells.size(); ++C) {
        double Value = NotANumber;
        // Plate, well, kind and sample stay text even when they look like numbers.
        if (C >= 4 && C != 7 && C != Cells.size() - 1 && Cells[C].find(';') == std::string::npos && !Cells[C].empty())
          std::from_chars(Cells[C].data(), Cells[C].data() + Cells[C].size(), Value);
        WriteCell(Wells, Row, static_cast<lxw_col_t>(C), Cells[C], Value);
      }
    }

  lxw_worksheet* Params = workbook_add_worksheet(Book, "parameters");
  WriteHeader(Params, {"plate", "model", "parameter", "estimate", "se", "low", "high", "fitted", "reason"}, Bold);
  Row = 1;
  for (const PlateOutcome& P : Plates) {
    if (!P.Fitted || P.Stats.Params.empty()) {
      WriteTextCell(Params, Row, 0, P.Source->Name);
      WriteTextCell(Params, Row, 1, ModelKey(P.Settings.ModelItem));
      WriteTextCell(Params, Row, 7, P.Fitted ? "yes" : "no");
      WriteTextCell(Params, Row++, 8, P.Fitted ? ParamRemark(P.Stats) : P.Reason);
      continue;
    }
    for (const ParamStat& Q : P.Stats.Params) {
      WriteTextCell(Params, Row, 0, P.Source->Name);
      WriteTextCell(Params, Row, 1, ModelKey(P.Settings.ModelItem));
      WriteTextCell(Params, Row, 2, Q.Label.empty() ? Q.Name : Q.Label);
      WriteCell(Params, Row, 3, "", Q.Estimate);
      WriteCell(Params, Row, 4, "", Q.Se);
      WriteCell(Params, Row, 5, "", Q.Lo);
      WriteCell(Params, Row, 6, "", Q.Hi);
      WriteTextCell(Params, Row, 7, "yes");
      WriteTextCell(Params, Row++, 8, ParamRemark(P.Stats));
    }
  }

  lxw_worksheet* Standards = workbook_add_worksheet(Book, "standards");
  WriteHeader(Standards, {"plate", "dose", "wells", "mean_response", "cv", "back_calculated", "recovery", "accepted",
                          "reason", "lloq", "uloq"},
              Bold);
  Row = 1;
  for (const PlateOutcome& P : Plates)
    for (const LevelStat& L : P.Stats.Levels) {
      WriteTextCell(Standards, Row, 0, P.Source->Name);
      WriteCell(Standards, Row, 1, "", L.Dose);
      WriteCell(Standards, Row, 2, "", L.Wells);
      WriteCell(Standards, Row, 3, "", L.MeanResponse);
      WriteCell(Standards, Row, 4, "", L.Cv);
      WriteCell(Standards, Row, 5, "", L.BackCalculated);
      WriteCell(Standards, Row, 6, "", L.Recovery);
      WriteTextCell(Standards, Row, 7, L.Accepted ? "yes" : "no");
      WriteTextCell(Standards, Row, 8, L.Reason);
      if (P.Stats.HasRange) {
        WriteCell(Standards, Row, 9, "", P.Stats.Lloq);
        WriteCell(Standards, Row, 10, "", P.Stats.Uloq);
      }
      ++Row;
    }

  lxw_worksheet* Pictures = workbook_add_worksheet(Book, "pictures");
  Row = 0;
  for (const PlateOutcome& P : Plates) {
    WriteTextCell(Pictures, Row, 0, P.Source->Name + (P.Fitted ? "" : ": " + P.Reason));
    if (!P.Png.empty())
      Check(worksheet_insert_image_buffer(Pictures, Row + 1, 0, reinterpret_cast<const unsigned char*>(P.Png.data()),
                                          P.Png.size()),
            "xlsx picture");
    Row += 23;  // 405 pixels at the default row height of 20 pixels, and a line for the title
  }
}

}  // namespace

std::string TextOutput(const std::vector<PlateOutcome>& Plates, const StatOptions& Options) {
  std::string Text;
  const std::string Rule = std::string(66, '#') + LineBreak;
  for (const PlateOutcome& P : Plates) {
    Text += Rule + PlateTitle(P) + LineBreak + Rule;
    if (!P.Fitted) {
      Text += std::string("拟合失败: ") + P.Reason + LineBreak + LineBreak;
      continue;
    }
    Text += P.Report + LineBreak;
    Text += BuildStatsSection(P.Stats, Options) + LineBreak;
    std::vector<UnknownRow> Rows;
    for (const SampleOutcome& S : P.Samples) Rows.push_back(S.Row);
    if (!Rows.empty()) Text += BuildUnknownsTable(Rows, Options) + LineBreak;
    Text += std::string("拟合引擎: ") + RouteText(P.Path) + LineBreak + LineBreak;
  }
  return Text;
}

std::string CsvOutput(const std::vector<PlateOutcome>& Plates) {
  std::string Text = Utf8Bom + Join(WellColumns, ",") + LineBreak;
  for (const PlateOutcome& P : Plates)
    for (std::size_t I = 0; I < P.Source->Wells.size(); ++I) {
      std::vector<std::string> Cells = WellRow(P, I);
      for (std::size_t C = 0; C < Cells.size(); ++C) {
        if (C > 0) Text += ',';
        AppendCsvCell(Text, Cells[C]);
      }
      Text += LineBreak;
    }
  return Text;
}

std::string JsonOutput(const std::vector<PlateOutcome>& Plates, const StatOptions& Options) {
  Json Root;
  Root["program"] = "quorvel-fit";
  Root["version"] = "0.1";
  Root["level"] = Options.Level;
  Root["acceptance"] = {{"inner_recovery", Options.InnerRecovery},
                        {"inner_cv", Options.InnerCv},
                        {"edge_recovery", Options.EdgeRecovery},
                        {"edge_cv", Options.EdgeCv}};
  Root["plates"] = Json::array();
  for (const PlateOutcome& P : Plates) Root["plates"].push_back(PlateJson(P));
  // Invalid UTF-8 cannot reach here (the reader decodes), but a replacement beats an exception.
  return Root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void WriteXlsx(const std::string& Path, const std::vector<PlateOutcome>& Plates, const StatOptions& /*Options*/) {
  WriteFileAtomically(Path, [&](const std::string& Temporary) {
    lxw_workbook* Book = workbook_new(Temporary.c_str());
    if (Book == nullptr) throw std::runtime_error("cannot create " + Temporary);
    try {
      FillWorkbook(Book, Plates);
    } catch (...) {
      workbook_close(Book);
      throw;
    }
    const lxw_error Closed = workbook_close(Book);
    if (Closed != LXW_NO_ERROR) throw std::runtime_error(std::string("cannot write ") + Path + ": " + lxw_strerror(Closed));
  });
}

}  // namespace quorvel
