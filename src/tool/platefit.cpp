#include "tool/platefit.h"
#include "models/texts.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <string_view>
#include <utility>

#include "assay/calculator.h"
#include "assay/curve.h"
#include "assay/fitcommands.h"
#include "assay/report.h"
#include "assay/sheet.h"
#include "models/models.h"
#include "models/modeltable.h"
#include "numeric/fmath.h"
#include "numeric/fpguard.h"
#include "plate/sheetplate.h"
#include "plate/wellflags.h"
#include "tool/review.h"

namespace quorvel {

namespace {

// The window's message boxes, kept in order instead of shown.
class MessageLog final : public MessageSink {
 public:
  std::vector<std::string> Lines;
  void ShowError(const std::string& Text) override { Lines.push_back(Text); }
  void ShowInfo(const std::string& /*Caption*/, const std::string& Text) override { Lines.push_back(Text); }
  bool AskYesNo(const std::string& /*Caption*/, const std::string& /*Text*/) override { return false; }
};

std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines) Text += (Text.empty() ? "" : "; ") + Line;
  return Text;
}

// The plate's background; false (with the reason) when it asks for blanks and the plate has none.
bool BackgroundOf(const Plate& Source, const PlateSettings& Settings, double& Value, std::string& Reason) {
  Value = 0;
  if (Settings.BackgroundKind == PlateSettings::Background::Value) Value = Settings.BackgroundValue;
  if (Settings.BackgroundKind != PlateSettings::Background::Blank) return true;
  switch (BlankWellMean(Source, Value)) {
    case BlankMeanResult::Found: return true;
    case BlankMeanResult::NoBlankWells: Reason = Tr("Plate", NoBlankWellsMessage) + " (--background blank)"; break;
    case BlankMeanResult::NotFinite: Reason = Tr("Tool", "空白孔的均值不是有限的数"); break;
  }
  return false;
}

std::string WellName(const PlateWell& Well) {
  return Well.Well.empty() ? Args(Tr("Plate", "第%1行"), {std::to_string(Well.Line)}) : Well.Well;
}

// The standards (and anchors) into W exactly as ReadSheet reads them from a sheet holding the plate's
// standards in file order (excluded ones marked): the same doubles, the same messages with the same row numbers.
bool LoadStandards(Workspace& W, const Plate& Source, const PlateSettings& Settings, double Background,
                   MessageSink& Messages) {
  std::vector<const PlateWell*> Rows;
  for (const PlateWell& Well : Source.Wells)
    if (IsCurveStandard(Well.Kind)) Rows.push_back(&Well);
  W.StdCount = 0;
  AllocVector(W.StdX, static_cast<int>(Rows.size()));
  AllocVector(W.StdY, static_cast<int>(Rows.size()));
  const auto Fail = [&Messages](const std::string& Text) {
    Messages.ShowError(Text);
    return false;
  };
  if (Rows.size() < 2) return Fail(Tr("Sheet", TooFewStandards));
  for (std::size_t I = 0; I < Rows.size(); ++I) {
    const PlateWell& Well = *Rows[I];
    if (Well.Excluded) continue;
    const int Row = static_cast<int>(I) + 1;
    const int K = ++W.StdCount;
    W.StdX[K] = Well.Dose;
    if (!ApplyTransform(W.StdX[K], Settings.XTransform)) return Fail(NoTransform('X', Row));
    W.StdY[K] = Well.Response - Background;
    if (!std::isfinite(W.StdY[K])) throw ArithmeticFault();
    if (!ApplyTransform(W.StdY[K], Settings.YTransform)) return Fail(NoTransform('Y', Row));
    if (Settings.Weights != WeightRule::None && !std::isfinite(WeightOf(Settings.Weights, W.StdY[K])))
      return Fail(Args(Tr("Tool", "加权拟合时反应值不能为0 (板 %1, 孔 %2)"), {Source.Name, WellName(Well)}));
  }
  if (W.StdCount < 2) return Fail(Tr("Sheet", TooFewStandards));
  return true;
}

// A response as the calculator reads it: background subtracted, Y transform applied. False when undefined.
bool FittedResponse(double Response, double Background, int YTransform, double& Y) {
  Y = Response - Background;
  return std::isfinite(Y) && ApplyTransform(Y, YTransform);
}

// The curve's response at Dose in response units, as the calculator's Y-from-X direction computes it.
double PredictResponse(const Workspace& W, const PanelInputs& Inputs, double Background, double Dose) {
  double Result = NotANumber;
  RunGuarded([&] { return ResponseAtDose(W, Inputs, Background, Dose, Result); });
  return Result;
}

// The standards the fit uses: not excluded.
int StandardsOf(const Plate& Source) {
  int Count = 0;
  for (const PlateWell& Well : Source.Wells) Count += IsCurveStandard(Well.Kind) && !Well.Excluded;
  return Count;
}

// The parameters the catalogue's model of these inputs fits, set up as the fit sets it up; -1 for the spline
// and the logit-log line, whose own routines check their standards.
int FittedParameterCount(int Model, const PanelInputs& Inputs) {
  const ModelEntry* Entry = ModelByNumber(Model);
  if (Entry == nullptr || !Entry->Catalogue) return -1;
  TVector Options;
  AllocVector(Options, 4);
  if (Model == PolynomialModel) Options[0] = Inputs.ModelItem + 1;
  if (Model == RisingExpModel || Model == LogisticModel) Options[0] = Inputs.ConstTerm ? 1.0 : 0.0;
  if (Model == LogisticModel) Options[1] = Inputs.GeneralForm ? 1.0 : 0.0;
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(Model, Options);
  return Catalogue.ModelParamHigh() - Catalogue.ModelParamLow() + 1;
}

void CollectParams(const Workspace& W, PlateOutcome& Out) {
  Out.ModelNumber = W.CurrentModel;
  Out.ZeroDoseMean = W.ZeroDoseMean;
  const ParamRange Range = FittedParamRange(W);
  Out.ParamLow = Range.Low;
  Out.ParamHigh = Range.High;
  Out.Params = W.FitParams;
}

// The unknown wells grouped into samples (same sample name and dilution; a well without a sample name goes
// by its well name), in the order of their first well, with each sample's responses as the calculator takes
// them.
std::vector<std::vector<double>> GroupSamples(PlateOutcome& Out) {
  const Plate& Source = Out.Source;
  // Keys view the names in the plate's wells, which stay where they are meanwhile.
  std::map<std::pair<std::string_view, double>, int> SampleIndex;
  std::vector<std::vector<double>> Responses;
  for (std::size_t I = 0; I < Source.Wells.size(); ++I) {
    const PlateWell& Well = Source.Wells[I];
    if (Well.Kind != WellKind::Unknown || Well.Excluded || !Well.HasResponse) continue;
    const std::string_view Key = Well.Sample.empty() ? Well.Well : Well.Sample;
    // A well without sample and well name is named after its line, which no other well has.
    const auto Found = Key.empty() ? SampleIndex.end() : SampleIndex.find({Key, Well.Dilution});
    int Index = 0;
    if (Found == SampleIndex.end()) {
      Index = static_cast<int>(Out.Samples.size());
      SampleOutcome Sample;
      Sample.Name = Well.Sample.empty() ? WellName(Well) : Well.Sample;
      Sample.Dilution = Well.Dilution;
      Sample.Row.Sample = Sample.Name;
      Out.Samples.push_back(std::move(Sample));
      Responses.emplace_back();
      if (!Key.empty()) SampleIndex.emplace(std::pair<std::string_view, double>{Key, Well.Dilution}, Index);
    } else {
      Index = Found->second;
    }
    SampleOutcome& Sample = Out.Samples[static_cast<std::size_t>(Index)];
    Sample.WellIndices.push_back(static_cast<int>(I));
    Sample.Row.Wells.push_back(WellName(Well));
    Out.Wells[I].Sample = Index;
    double Y;
    if (FittedResponse(Well.Response, Out.Background, Out.Settings.YTransform, Y))
      Responses[static_cast<std::size_t>(Index)].push_back(Y);
  }
  return Responses;
}

void DescribeWells(const Workspace& W, const PanelInputs& Inputs, const StatOptions& Options, PlateOutcome& Out) {
  const Plate& Source = Out.Source;
  const PlateSettings& S = Out.Settings;
  Out.Wells.assign(Source.Wells.size(), WellOutcome{});
  for (std::size_t I = 0; I < Source.Wells.size(); ++I) {
    const PlateWell& Well = Source.Wells[I];
    WellOutcome& Result = Out.Wells[I];
    // The flags tested once a well, not around each value (fpguard.h).
    ComputeOptimistically(Result, [&] {
      if ((IsCurveStandard(Well.Kind) || Well.Kind == WellKind::Predict) && Well.HasDose) {
        Result.Fitted = PredictResponse(W, Inputs, Out.Background, Well.Dose);
        if (std::isnan(Result.Fitted)) Result.Reason = StatReason::Fault;
      }
      if (IsCurveStandard(Well.Kind) && Well.HasResponse) {
        double Y = NotANumber, Back = NotANumber;
        if (!FittedResponse(Well.Response, Out.Background, S.YTransform, Y)) {
          Result.Reason = StatReason::NoBackCalculation;
        } else if (!BackCalculatedDose(W, S.XTransform, Y, Well.Dose, Back) || std::isnan(Back)) {
          Result.Reason = StatReason::NoBackCalculation;
        } else {
          Result.BackCalculated = Back;
          if (Well.Dose != 0) Result.Recovery = 100 * Back / Well.Dose;
          else Result.Reason = StatReason::ZeroDose;
        }
      }
    });
  }
  const std::vector<std::vector<double>> Responses = GroupSamples(Out);
  for (std::size_t K = 0; K < Out.Samples.size(); ++K) {
    SampleOutcome& Sample = Out.Samples[K];
    if (Responses[K].empty()) {
      Sample.Row.Stat.Wells = static_cast<int>(Sample.WellIndices.size());
      Sample.Row.Stat.MeanResponse = Sample.Row.Stat.Cv = NotANumber;
      Sample.Row.Stat.Flags = FlagNoResult;
      Sample.Row.Stat.Reason = Sample.Row.Stat.CvReason = "response cannot be transformed";
      continue;
    }
    ComputeOptimistically(Sample.Row.Stat, [&] {
      Sample.Row.Stat = EstimateConcentration(W, S.XTransform, Out.Stats, Options, Responses[K], Sample.Dilution);
    });
  }
}

// A plate that could not be fitted: its unknowns with their responses and the plate's reason.
void DescribeUnfitted(PlateOutcome& Out) {
  Out.Wells.assign(Out.Source.Wells.size(), WellOutcome{});
  for (std::size_t I = 0; I < Out.Source.Wells.size(); ++I) {
    const PlateWell& Well = Out.Source.Wells[I];
    if (((IsCurveStandard(Well.Kind) || Well.Kind == WellKind::Predict) && Well.HasDose) ||
        (IsCurveStandard(Well.Kind) && Well.HasResponse))
      Out.Wells[I].Reason = StatReason::NotFitted;
  }
  const std::vector<std::vector<double>> Responses = GroupSamples(Out);
  for (std::size_t K = 0; K < Out.Samples.size(); ++K) {
    UnknownStat& Stat = Out.Samples[K].Row.Stat;
    Stat = UnfittedUnknown(Responses[K], Out.Reason);
    Stat.Wells = static_cast<int>(Out.Samples[K].WellIndices.size());
  }
}

// The plate's picture, when asked for: a plate that failed is drawn without flags.
void DrawMap(const PlateMapMaker* Map, const std::vector<bool>& Flagged, PlateOutcome& Out) {
  const PlateShape Shape = PictureShape(Out.Source);
  if (Map == nullptr || !*Map || Shape.Wells() == 0) return;  // no well on a plate: nothing to draw
  try {
    Out.MapPng = (*Map)(Out.Source, Shape, Flagged);
    if (Out.MapPng.empty() && Out.PictureProblem.empty()) Out.PictureProblem = "the plate's picture cannot be encoded";
  } catch (const std::exception& E) {
    if (Out.PictureProblem.empty()) Out.PictureProblem = E.what();
  }
}

}  // namespace

PlateShape PictureShape(const Plate& P) {
  int Rows = 0, Columns = 0;
  for (const PlateWell& Well : P.Wells) {
    int Row = 0, Column = 0;
    if (!ParseWellName(Well.Well, Row, Column)) continue;  // the picture notes the wells it cannot place
    Rows = std::max(Rows, Row + 1);
    Columns = std::max(Columns, Column + 1);
  }
  if (Rows == 0) return {};
  for (const PlateShape Shape : {PlateShape{8, 12}, PlateShape{16, 24}, PlateShape{32, 48}})
    if (Rows <= Shape.Rows && Columns <= Shape.Columns) return Shape;
  return {};
}

PlateOutcome FitPlate(const std::string& File, Plate Source, const PlateSettings& Settings, const StatOptions& Stats,
                      const PictureMaker* Picture, bool LogX, const PlateMapMaker* Map,
                      const PlateReviewRequest* Review) {
  PlateOutcome Out;
  Out.File = File;
  Out.Source = std::move(Source);
  Out.Settings = Settings;
  Out.Options = Stats;
  Out.Options.Weights = Settings.Weights;
  Out.Standards = StandardsOf(Out.Source);
  Out.ModelNumber = ModelForItem(Settings.ModelItem);
  ArithmeticScope Scope;
  if (!BackgroundOf(Out.Source, Settings, Out.Background, Out.Reason)) {
    Out.Parameters = FittedParameterCount(Out.ModelNumber, PanelFor(Settings, Out.Background));
    DescribeUnfitted(Out);
    if (Review != nullptr) Out.Quality = ReviewUnfittedPlate(Out, *Review);
    DrawMap(Map, {}, Out);
    return Out;
  }

  Workspace W;
  W.CurrentModel = ModelForItem(Settings.ModelItem);
  const PanelInputs Inputs = PanelFor(Settings, Out.Background);
  MessageLog Messages;
  StatOptions Options = Stats;
  Options.Weights = Settings.Weights;
  try {
    if (LoadStandards(W, Out.Source, Settings, Out.Background, Messages)) {
      RunFitWith(W, Inputs, Messages, Settings.Engine, Settings.Weights, Out.Path);
      CheckArithmetic();
    }
  } catch (const std::exception&) {  // ArithmeticFault, std::bad_alloc and the like
    Messages.Lines.push_back(Tr("Fit", GenericFitError));
  }
  ClearArithmeticFlags();
  Out.Messages = Messages.Lines;
  // The window goes on to draw whatever a failed fit left; a batch reports the plate as failed instead. A fit
  // that failed on fewer standards than parameters says so rather than what the minimizer said (a polynomial
  // through fewer standards is fitted, and its statistics say that its parameters are not determined).
  if (!Out.Messages.empty()) {
    Out.Parameters = FittedParameterCount(W.CurrentModel, Inputs);
    Out.TooFewStandards = Out.Parameters > Out.Standards && Out.Standards >= 2;
    Out.Reason = Out.TooFewStandards ? std::to_string(Out.Standards) + " standards for " +
                                           std::to_string(Out.Parameters) + " parameters"
                                     : JoinLines(Out.Messages);
  }
  if (!Out.Reason.empty()) {
    DescribeUnfitted(Out);
    if (Review != nullptr) Out.Quality = ReviewUnfittedPlate(Out, *Review);
    DrawMap(Map, {}, Out);
    return Out;
  }
  Out.Fitted = true;
  CollectParams(W, Out);
  std::shared_ptr<PlateQuality> Quality;
  if (Review != nullptr) Quality = ReviewFittedPlate(W, Inputs, Out, *Review);
  if (Quality && Quality->Review.Problem.empty()) {
    Out.Stats = Quality->Review.Stats;
    Options = Quality->Review.Options;
    Out.Options = Options;
  } else {
    Out.Stats = ComputeCurveStats(W, Settings.XTransform, Options);
  }
  DescribeWells(W, Inputs, Options, Out);
  if (Quality) FlagReviewedSamples(*Quality, Out);
  Out.Quality = Quality;
  Out.Report = BuildReport(W);
  if (Picture != nullptr && *Picture) {
    try {
      Out.Png = (*Picture)(W, Inputs, LogX);
      if (Out.Png.empty()) Out.PictureProblem = "cannot be encoded";
    } catch (const std::exception& E) {  // ArithmeticFault: no axes for this curve
      Out.PictureProblem = E.what();
    }
  }
  if (Map != nullptr && *Map) {
    W.ViewState = 1;  // the flags are the fitted curve's
    std::vector<bool> Flagged;
    if (Quality && Quality->Review.Problem.empty()) {
      Flagged = ReviewedWellMarks(W, Inputs, *Quality, Out);  // from the review's statistics: anchors are not judged
    } else {
      for (const WellFlag& Flag : FittedWellFlags(W, Inputs, Out.Source)) Flagged.push_back(Flag.Flagged);
    }
    ClearArithmeticFlags();
    DrawMap(Map, Flagged, Out);
  }
  ClearArithmeticFlags();
  return Out;
}

}  // namespace quorvel
