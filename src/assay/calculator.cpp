#include "assay/calculator.h"

#include <cmath>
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

// A dose found in transformed coordinates, as the user reads it; one undefined root of a polynomial
// leaves the others standing.
std::string RootText(double V, int XTransform) { return UndoTransform(V, XTransform) ? FormatCompact(V) : NoResult; }

// State 2: the dose for the response Y (background and transforms already applied to Y).
bool DoseText(const Workspace& W, const PanelInputs& Inputs, double Y, std::string& Result) {
  CurveDoses Doses;
  if (!DosesForResponse(W, Y, Doses)) return false;
  Result = RootText(Doses.Dose[0], Inputs.XTransform);
  for (int K = 1; K < Doses.Count; ++K)
    Result += ",  " + RootText(Doses.Dose[static_cast<std::size_t>(K)], Inputs.XTransform);
  return true;
}

std::string XFromY(const Workspace& W, const PanelInputs& Inputs, double Background, double Y) {
  std::string Result;
  const bool Done = RunGuarded([&] {
    Y = Y - Background;
    return ApplyTransform(Y, Inputs.YTransform) && DoseText(W, Inputs, Y, Result);
  });
  return Done ? Result : NoResult;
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

CalcRow Calculate(const Workspace& W, const PanelInputs& Inputs, const std::string& Text) {
  CalcRow Row{Text, NoResult};
  double Value, Background;
  if (!ParseNumber(TrimControl(Text), Value) || !BackgroundValue(Inputs, Background)) return Row;
  if (W.ViewState == 2) Row.Result = XFromY(W, Inputs, Background, Value);
  if (W.ViewState == 3) Row.Result = YFromX(W, Inputs, Background, Value);
  return Row;
}

void CalculateLine(Workspace& W, const PanelInputs& Inputs, std::string_view Line) {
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
    Entries->emplace_back(Token);
    W.CalcRows.push_back(Calculate(W, Inputs, Entries->back()));
  }
}

void RebuildCalculator(Workspace& W, const PanelInputs& Inputs) {
  W.CalcRows.clear();
  if (const std::vector<std::string>* Entries = EntriesOf(W))
    for (const std::string& Entry : *Entries) W.CalcRows.push_back(Calculate(W, Inputs, Entry));
}

void ClearCalculator(Workspace& W) {
  W.CalcRows.clear();
  if (std::vector<std::string>* Entries = EntriesOf(W)) Entries->clear();
}

}  // namespace quorvel
