#include "tool/platefit.h"

#include <cmath>
#include <exception>
#include <map>
#include <utility>

#include "assay/calculator.h"
#include "assay/curve.h"
#include "assay/fitcommands.h"
#include "assay/report.h"
#include "assay/sheet.h"
#include "models/modeltable.h"
#include "numeric/fmath.h"
#include "numeric/fpguard.h"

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
    case BlankMeanResult::NoBlankWells: Reason = std::string(NoBlankWellsMessage) + " (--background blank)"; break;
    case BlankMeanResult::NotFinite: Reason = "空白孔的均值不是有限的数"; break;
  }
  return false;
}

std::string WellName(const PlateWell& Well) {
  return Well.Well.empty() ? "第" + std::to_string(Well.Line) + "行" : Well.Well;
}

// The standards into W exactly as ReadSheet reads them from a sheet holding the plate's standards in file
// order (excluded ones marked): the same doubles, the same messages with the same row numbers.
bool LoadStandards(Workspace& W, const Plate& Source, const PlateSettings& Settings, double Background,
                   MessageSink& Messages) {
  std::vector<const PlateWell*> Rows;
  for (const PlateWell& Well : Source.Wells)
    if (Well.Kind == WellKind::Standard) Rows.push_back(&Well);
  W.StdCount = 0;
  AllocVector(W.StdX, static_cast<int>(Rows.size()));
  AllocVector(W.StdY, static_cast<int>(Rows.size()));
  const auto Fail = [&Messages](const std::string& Text) {
    Messages.ShowError(Text);
    return false;
  };
  if (Rows.size() < 2) return Fail(TooFewStandards);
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
      return Fail("加权拟合时反应值不能为0 (板 " + Source.Name + ", 孔 " + WellName(Well) + ")");
  }
  if (W.StdCount < 2) return Fail(TooFewStandards);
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

// The root nearest the given dose (the polynomials may give several).
const RootStat* NearestRoot(const UnknownStat& Stat, double Dose) {
  const RootStat* Best = nullptr;
  for (const RootStat& Root : Stat.Roots) {
    if (!std::isfinite(Root.Concentration)) continue;
    if (Best == nullptr || std::fabs(Root.Concentration - Dose) < std::fabs(Best->Concentration - Dose)) Best = &Root;
  }
  return Best;
}

void CollectParams(const Workspace& W, PlateOutcome& Out) {
  Out.ModelNumber = W.CurrentModel;
  Out.ZeroDoseMean = W.ZeroDoseMean;
  const ParamRange Range = FittedParamRange(W);
  Out.ParamLow = Range.Low;
  Out.ParamHigh = Range.High;
  Out.Params = W.FitParams;
}

void DescribeWells(const Workspace& W, const PanelInputs& Inputs, const StatOptions& Options, PlateOutcome& Out) {
  const Plate& Source = *Out.Source;
  const PlateSettings& S = Out.Settings;
  Out.Wells.assign(Source.Wells.size(), WellOutcome{});
  std::map<std::pair<std::string, double>, int> SampleIndex;
  std::vector<std::vector<double>> SampleResponses;
  for (std::size_t I = 0; I < Source.Wells.size(); ++I) {
    const PlateWell& Well = Source.Wells[I];
    WellOutcome& Result = Out.Wells[I];
    if ((Well.Kind == WellKind::Standard || Well.Kind == WellKind::Predict) && Well.HasDose)
      Result.Fitted = PredictResponse(W, Inputs, Out.Background, Well.Dose);
    if (Well.Kind == WellKind::Standard && Well.HasResponse) {
      double Y;
      if (FittedResponse(Well.Response, Out.Background, S.YTransform, Y)) {
        const UnknownStat Own = EstimateConcentration(W, S.XTransform, Out.Stats, Options, {Y});
        if (const RootStat* Root = NearestRoot(Own, Well.Dose)) {
          Result.BackCalculated = Root->Concentration;
          if (Well.Dose != 0) Result.Recovery = 100 * Root->Concentration / Well.Dose;
        }
      }
    }
    if (Well.Kind != WellKind::Unknown || Well.Excluded || !Well.HasResponse) continue;
    // Wells without a sample name stand alone.
    const std::string Name = Well.Sample.empty() ? WellName(Well) : Well.Sample;
    const auto [It, New] = SampleIndex.try_emplace({Name, Well.Dilution}, static_cast<int>(Out.Samples.size()));
    if (New) {
      SampleOutcome Sample;
      Sample.Name = Name;
      Sample.Dilution = Well.Dilution;
      Sample.Row.Sample = Name;
      Out.Samples.push_back(std::move(Sample));
      SampleResponses.emplace_back();
    }
    SampleOutcome& Sample = Out.Samples[static_cast<std::size_t>(It->second)];
    Sample.WellIndices.push_back(static_cast<int>(I));
    Sample.Row.Wells.push_back(WellName(Well));
    Result.Sample = It->second;
    double Y;
    if (FittedResponse(Well.Response, Out.Background, S.YTransform, Y))
      SampleResponses[static_cast<std::size_t>(It->second)].push_back(Y);
  }
  for (std::size_t K = 0; K < Out.Samples.size(); ++K) {
    SampleOutcome& Sample = Out.Samples[K];
    if (SampleResponses[K].empty()) {
      Sample.Row.Stat.Wells = static_cast<int>(Sample.WellIndices.size());
      Sample.Row.Stat.MeanResponse = Sample.Row.Stat.Cv = NotANumber;
      Sample.Row.Stat.Flags = FlagNoResult;
      Sample.Row.Stat.Reason = "response cannot be transformed";
      continue;
    }
    Sample.Row.Stat = EstimateConcentration(W, S.XTransform, Out.Stats, Options, SampleResponses[K], Sample.Dilution);
  }
}

}  // namespace

PlateOutcome FitPlate(const std::string& File, const Plate& Source, const PlateSettings& Settings,
                      const StatOptions& Stats, const PictureMaker* Picture, bool LogX) {
  PlateOutcome Out;
  Out.File = File;
  Out.Source = &Source;
  Out.Settings = Settings;
  ArithmeticScope Scope;
  if (!BackgroundOf(Source, Settings, Out.Background, Out.Reason)) return Out;

  Workspace W;
  W.CurrentModel = ModelForItem(Settings.ModelItem);
  const PanelInputs Inputs = PanelFor(Settings, Out.Background);
  MessageLog Messages;
  StatOptions Options = Stats;
  Options.Weights = Settings.Weights;
  try {
    if (LoadStandards(W, Source, Settings, Out.Background, Messages)) {
      RunFitWith(W, Inputs, Messages, Settings.Engine, Settings.Weights, Out.Path);
      CheckArithmetic();
    }
  } catch (const std::exception&) {  // ArithmeticFault, std::bad_alloc and the like
    Messages.Lines.push_back(GenericFitError);
  }
  ClearArithmeticFlags();
  Out.Messages = Messages.Lines;
  // The window goes on to draw whatever a failed fit left; a batch reports the plate as failed instead.
  if (!Out.Messages.empty()) {
    Out.Reason = JoinLines(Out.Messages);
    return Out;
  }
  Out.Fitted = true;
  CollectParams(W, Out);
  Out.Stats = ComputeCurveStats(W, Settings.XTransform, Options);
  DescribeWells(W, Inputs, Options, Out);
  Out.Report = BuildReport(W);
  if (Picture != nullptr && *Picture) Out.Png = (*Picture)(W, Inputs, LogX);
  ClearArithmeticFlags();
  return Out;
}

}  // namespace quorvel
