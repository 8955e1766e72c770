#include "assay/calculator.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "assay/curve.h"
#include "assay/numtext.h"
#include "assay/sheet.h"
#include "models/modeltable.h"
#include "numeric/fmath.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

// The entry list of a calculator state; null outside states 2 and 3.
std::vector<std::string>* EntriesOf(Workspace& W) {
  if (W.ViewState == 2) return &W.XFromYEntries;
  if (W.ViewState == 3) return &W.YFromXEntries;
  return nullptr;
}

// A dose found in transformed coordinates, as the user reads it, times the dilution; one undefined root of a
// polynomial leaves the others standing.
std::string RootText(double V, int XTransform, double Dilution) {
  if (!UndoTransform(V, XTransform)) return NoResult;
  // Only a dilution above 1 can carry the product beyond the double range.
  if (Dilution > 1 && std::fabs(V) > std::numeric_limits<double>::max() / Dilution) return NoResult;
  return FormatCompact(V * Dilution);
}

// State 2: the dose for the response Y (background and transforms already applied to Y).
bool DoseText(const Workspace& W, const PanelInputs& Inputs, double Y, double Dilution, std::string& Result) {
  CurveDoses Doses;
  if (!DosesForResponse(W, Y, Doses)) return false;
  Result = RootText(Doses.Dose[0], Inputs.XTransform, Dilution);
  for (int K = 1; K < Doses.Count; ++K)
    Result += ",  " + RootText(Doses.Dose[static_cast<std::size_t>(K)], Inputs.XTransform, Dilution);
  return true;
}

std::string XFromY(const Workspace& W, const PanelInputs& Inputs, double Background, double Y, double Dilution) {
  std::string Result;
  const bool Done = RunGuarded([&] {
    Y = Y - Background;
    return ApplyTransform(Y, Inputs.YTransform) && DoseText(W, Inputs, Y, Dilution, Result);
  });
  return Done ? Result : NoResult;
}

// The curves with a power of the dose, (x / C)^B and (B1 / x)^B2, are not defined where the power's base is
// negative. GuardedPower gives 0 there, which would show an asymptote as the response to a negative dose.
bool PowerOfDoseDefined(const Workspace& W, double X) {
  const TVector& B = W.FitParams;
  double Scale;
  switch (W.CurrentModel) {
    case HillModel:
      if (std::fabs(X) < 1E-8) return true;  // the curve's own value at dose 0
      Scale = B[1];
      break;
    case Logistic4Model:
    case Logistic5Model: Scale = B[2]; break;
    default: return true;
  }
  return !((X < 0 && Scale > 0) || (X > 0 && Scale < 0));
}

std::string YFromX(const Workspace& W, const PanelInputs& Inputs, double Background, double X) {
  std::string Result;
  const bool Done = RunGuarded([&] {
    double Y;
    if (!ResponseAtDose(W, Inputs, Background, X, Y)) return false;
    Result = FormatCompact(Y);
    return true;
  });
  return Done ? Result : NoResult;
}

}  // namespace

bool ResponseAtDose(const Workspace& W, const PanelInputs& Inputs, double Background, double X, double& Y) {
  if (!ApplyTransform(X, Inputs.XTransform)) return false;
  if (W.CurrentModel == LogitLogModel) X = GuardedLog10(X);
  CheckArithmetic();
  if (!PowerOfDoseDefined(W, X)) return false;
  double Value;
  if (!EvaluateCurve(W, Value, X)) return false;
  if (W.CurrentModel == LogitLogModel) {
    const double E = std::exp(Value);
    Value = E / (E + 1) * W.ZeroDoseMean;
  }
  if (!UndoTransform(Value, Inputs.YTransform)) return false;
  Value = Value + Background;
  CheckArithmetic();
  Y = Value;
  return true;
}

int FirstSeparatorPos(std::string_view Text) {
  for (std::size_t I = 0; I < Text.size(); ++I)
    if (static_cast<unsigned char>(Text[I]) <= 32) return static_cast<int>(I) + 1;
  return -1;
}

bool ParseDilution(std::string_view Text, double& Dilution) {
  const std::string_view Trimmed = TrimControl(Text);
  if (Trimmed.empty()) {
    Dilution = 1;
    return true;
  }
  double Value;
  if (!ParseNumber(Trimmed, Value) || !(Value > 0)) return false;
  Dilution = Value;
  return true;
}

double EntryDilution(const Workspace& W, std::size_t I) {
  return I < W.XFromYDilutions.size() ? W.XFromYDilutions[I] : 1;
}

CalcRow Calculate(const Workspace& W, const PanelInputs& Inputs, const std::string& Text, double Dilution) {
  CalcRow Row{Text, NoResult, W.ViewState == 2 ? Dilution : 1};
  double Value, Background;
  if (!ParseNumber(TrimControl(Text), Value) || !BackgroundValue(Inputs, Background)) return Row;
  if (W.ViewState == 2) Row.Result = XFromY(W, Inputs, Background, Value, Row.Dilution);
  if (W.ViewState == 3) Row.Result = YFromX(W, Inputs, Background, Value);
  return Row;
}

void CalculateLine(Workspace& W, const PanelInputs& Inputs, std::string_view Line, double Dilution) {
  std::vector<std::string>* Entries = EntriesOf(W);
  if (Entries == nullptr) return;
  while (!Line.empty()) {
    const int P = FirstSeparatorPos(Line);
    std::string_view Token = Line;
    if (P < 1) {
      Line = {};
    } else {
      Token = Line.substr(0, P - 1);
      Line.remove_prefix(P);
    }
    if (Token.empty()) continue;
    if (W.ViewState == 2) {
      // The dilutions stay aligned with the entries, however the list was filled before.
      W.XFromYDilutions.resize(Entries->size(), 1);
      W.XFromYDilutions.push_back(Dilution);
    }
    Entries->emplace_back(Token);
    W.CalcRows.push_back(Calculate(W, Inputs, Entries->back(), Dilution));
  }
}

void RebuildCalculator(Workspace& W, const PanelInputs& Inputs) {
  W.CalcRows.clear();
  if (const std::vector<std::string>* Entries = EntriesOf(W))
    for (std::size_t I = 0; I < Entries->size(); ++I)
      W.CalcRows.push_back(Calculate(W, Inputs, (*Entries)[I], EntryDilution(W, I)));
}

void ClearCalculator(Workspace& W) {
  W.CalcRows.clear();
  if (std::vector<std::string>* Entries = EntriesOf(W)) Entries->clear();
  if (W.ViewState == 2) W.XFromYDilutions.clear();
}

}  // namespace quorvel
