// The fit command from the sheet to the picture: reading 127 standards, fitting a cubic and drawing the
// 429 x 405 picture, each alone and together (the fit button clicked in the sheet view).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "assay/engine.h"
#include "assay/fitcommands.h"
#include "assay/numtext.h"
#include "assay/plot.h"
#include "assay/sheet.h"
#include "models/modeltable.h"

namespace quorvel {
namespace {

// Draws nothing; text is 6 pixels per byte.
class NullCanvas : public Canvas {
 public:
  int Width() const override { return 429; }
  int Height() const override { return 405; }
  void SetPen(PenStyle, int, Rgb) override {}
  void SetBrush(Rgb) override {}
  void SetBold(bool) override {}
  void Rectangle(int, int, int, int) override {}
  void Ellipse(int, int, int, int) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void TextOut(int, int, const std::string&) override {}
  // A width that grows with the text lets layout code that measures strings get plausible numbers
  // without a font.
  int TextWidth(const std::string& Text) override { return 6 * static_cast<int>(Text.size()); }
  void TextOutVertical(int, int, const std::string&) override {}
};

class SilentMessages : public MessageSink {
 public:
  void ShowError(const std::string&) override {}
  void ShowInfo(const std::string&, const std::string&) override {}
  // Every question is answered yes, so a command that asks one goes on without waiting for a user.
  bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

// 127 standards on a cubic with a little deterministic scatter, typed with four decimals.
void TypeStandards(Workspace& W, PanelInputs& Inputs) {
  for (int Row = 1; Row <= SheetLastRow; ++Row) {
    // Steps of 0.25 give doses from 0.25 to 31.75, which two decimals hold exactly.
    const double X = Row * 0.25;
    // Row 4, for example, has X = 1 and Y = 0.4303 + 0.01 sin 6.8, typed as "1.00" and "0.4352".
    const double Y = 0.05 + 0.4 * X - 0.02 * X * X + 0.0003 * X * X * X + 0.01 * std::sin(Row * 1.7);
    W.Grid.Cell(1, Row) = FormatFixed(X, 0, 2);
    W.Grid.Cell(2, Row) = FormatFixed(Y, 0, 4);
  }
  Inputs.ModelItem = 2;  // "三次曲线回归"
  // The model is derived from the panel's item, so that the workspace and the panel name the same
  // one.
  W.CurrentModel = ModelForItem(Inputs.ModelItem);
}

void BM_ReadSheet127(benchmark::State& State) {
  Workspace W;
  PanelInputs Inputs;
  SilentMessages Messages;
  TypeStandards(W, Inputs);
  for (auto _ : State) benchmark::DoNotOptimize(ReadSheet(W, Inputs, Messages));
}
BENCHMARK(BM_ReadSheet127);

void BM_FitCubic127(benchmark::State& State) {
  Workspace W;
  PanelInputs Inputs;
  SilentMessages Messages;
  TypeStandards(W, Inputs);
  // The standards are read once before the loop, which leaves only the fit in the measured time.
  ReadSheet(W, Inputs, Messages);
  for (auto _ : State) benchmark::DoNotOptimize(RunFit(W, Inputs, Messages));
}
BENCHMARK(BM_FitCubic127);

void BM_DrawCubic429x405(benchmark::State& State) {
  Workspace W;
  PanelInputs Inputs;
  SilentMessages Messages;
  NullCanvas Picture;
  TypeStandards(W, Inputs);
  ReadSheet(W, Inputs, Messages);
  // Drawing needs a fitted curve, so reading and fitting run once, untimed, and each pass redraws
  // the same result.
  RunFit(W, Inputs, Messages);
  for (auto _ : State) DrawCurve(W, Inputs, Picture);
}
BENCHMARK(BM_DrawCubic429x405);

void BM_SheetFitDraw(benchmark::State& State) {
  Workspace W;
  PanelInputs Inputs;
  SilentMessages Messages;
  NullCanvas Picture;
  TypeStandards(W, Inputs);
  for (auto _ : State) {
    // A successful fit leaves state 1, where the next click would return to the sheet instead of
    // fitting; resetting to 0 makes every pass a full read, fit and draw.
    W.ViewState = 0;
    FitButtonClicked(W, Inputs, Messages, Picture);
    // A fit that stopped early would otherwise be reported as a very fast one.
    if (W.ViewState != 1) State.SkipWithError("the fit command did not reach the curve");
  }
}
BENCHMARK(BM_SheetFitDraw);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();
