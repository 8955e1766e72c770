// The whole command path without widgets: the sheet and the panel as the window would hand them over, the
// fit button (press and click), the picture on a recording canvas, the report and the calculator in both
// directions, then back to the curve and the sheet.
//
// Input, lines separated by LF:
//   line 1  the panel, one character per setting (taken as c - '0'): [0] model item (mod 10), [1] bits
//           1 general form, 2 no constant term, 4 subtract background, 8 Ctrl, 16 Alt, 32 Shift held on
//           the fit button, [2] X transform (mod 7), [3] Y transform (mod 7);
//   line 2  the background box;
//   line 3  a line typed into the X-from-Y calculator;
//   line 4  a line typed into the Y-from-X calculator;
//   then    the sheet from row 1, "x<TAB>y"; a line starting with '#' is an excluded row.
// A review request is answered by no reviewer (the estimates stay), as with a dialog closed unchanged.
// For the nonlinear models only the first 48 rows are filled: their 4000 iterations over 127 noisy
// standards take up to 0.4 s natively and some 15 times longer instrumented, beyond the one second an
// input may take; 48 rows keep them well inside it without changing any path through the code.
//
// Invariants: no exception leaves a command; only the program's own messages appear; the fit leaves the
// sheet as it was; report and calculator show no "nan" or "inf", every calculator result is "------" or
// numbers the program reads back; the report's lines end in CR LF; replaying the stored entries gives the
// same rows; the fit button leads back to the curve and the sheet without a message.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assay/calculator.h"
#include "assay/fitcommands.h"
#include "assay/numtext.h"
#include "assay/report.h"
#include "assay/sheet.h"
#include "models/modeltable.h"
#include "require.h"
#include "support/recorders.h"

using namespace quorvel;
using testing::RecordingCanvas;
using testing::RecordingMessages;

namespace {

// Every text the sheet, the fit and the logit-log line can show, written out again here.
const std::set<std::string>& OwnErrors() {
  static const std::set<std::string> Texts = [] {
    std::set<std::string> T{
        "必须有两对以上数据才能进行回归计算.",
        "错误: 本底输入框中的内容不是有效的数字格式 (扣除本底)",
        "错误: 剂量太小 (小于1E-7), 会被当作零剂量. 请改用较大的单位输入剂量.",
        "回归计算时出现运算错误, 可能您的数据不适合此回归模型. ",
        "必须有一个或几个X值为0的点, 该点的Y值为最大, 才能进行Logit-ln直线回归",
        "X值为0的点, 其Y值不能为0",
    };
    for (int Row = 1; Row <= SheetLastRow; ++Row)
      for (const char* Column : {"X", "Y"}) {
        const std::string Cell = Column + std::to_string(Row) + ")";
        T.insert("错误: 您输入的不是有效的数字格式 (" + Cell);
        T.insert("错误: 不能进行函数转换 (" + Cell);
      }
    return T;
  }();
  return Texts;
}

void CheckMessages(const RecordingMessages& Messages) {
  for (const RecordingMessages::Message& M : Messages.Shown) {
    if (M.What == RecordingMessages::Kind::Error) {
      FUZZ_REQUIRE(OwnErrors().count(M.Text) == 1);
    } else {
      FUZZ_REQUIRE(M.What == RecordingMessages::Kind::Info && M.Caption == "Info" &&
                   M.Text == "程序计算时没有敛到预定的范围");
    }
  }
}

bool ShowsNonNumber(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return std::tolower(C); });
  return Text.find("nan") != std::string::npos || Text.find("inf") != std::string::npos;
}

void CheckResult(const std::string& Result) {
  FUZZ_REQUIRE(!ShowsNonNumber(Result));
  std::string_view Rest = Result;
  for (;;) {
    const std::size_t Comma = Rest.find(",  ");
    const std::string_view Piece = Rest.substr(0, Comma);
    double V = 0;
    FUZZ_REQUIRE(Piece == NoResult || ParseNumber(Piece, V));
    if (Comma == std::string_view::npos) break;
    Rest.remove_prefix(Comma + 3);
  }
}

// One visit of a calculator state: the stored rows replayed, then a typed line.
void UseCalculator(Workspace& W, const PanelInputs& Inputs, int State, std::string_view Line) {
  W.ViewState = State;
  RebuildCalculator(W, Inputs);
  const std::size_t Replayed = W.CalcRows.size();
  CalculateLine(W, Inputs, Line);
  for (const CalcRow& Row : W.CalcRows) CheckResult(Row.Result);
  const std::vector<CalcRow> Rows = W.CalcRows;
  RebuildCalculator(W, Inputs);
  FUZZ_REQUIRE(W.CalcRows == Rows);
  FUZZ_REQUIRE(Replayed <= Rows.size());
}

struct Press {
  bool Ctrl, Alt, Shift;
};

// Press and click of the fit button in state 0.
void Fit(Workspace& W, const PanelInputs& Inputs, const Press& Keys) {
  FUZZ_REQUIRE(W.ViewState == 0);
  RecordingMessages Messages;
  RecordingCanvas Picture;
  const Sheet Before = W.Grid;
  FitButtonPressed(W, Keys.Ctrl, Keys.Alt, Keys.Shift);
  FitButtonClicked(W, Inputs, Messages, Picture);
  CheckMessages(Messages);
  FUZZ_REQUIRE(W.Grid == Before);
  FUZZ_REQUIRE(W.ViewState == 0 || W.ViewState == 1);
  for (const RecordingCanvas::Op& Op : Picture.Ops) FUZZ_REQUIRE(!ShowsNonNumber(Op.Text));
}

std::vector<std::string_view> Lines(std::string_view Text) {
  std::vector<std::string_view> L;
  for (std::size_t End; (End = Text.find('\n')) != std::string_view::npos; Text.remove_prefix(End + 1))
    L.push_back(Text.substr(0, End));
  L.push_back(Text);
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::vector<std::string_view> L = Lines({reinterpret_cast<const char*>(Data), Size});
  const auto Setting = [&](std::size_t I) { return I < L[0].size() ? static_cast<unsigned char>(L[0][I] - '0') : 0; };
  const auto Line = [&](std::size_t I) { return I < L.size() ? L[I] : std::string_view(); };

  PanelInputs Inputs;
  Inputs.ModelItem = Setting(0) % 10;
  const unsigned Bits = Setting(1);
  Inputs.GeneralForm = (Bits & 1) != 0;
  Inputs.ConstTerm = (Bits & 2) == 0;
  Inputs.SubtractBackground = (Bits & 4) != 0;
  const Press Keys{(Bits & 8) != 0, (Bits & 16) != 0, (Bits & 32) != 0};
  Inputs.XTransform = Setting(2) % 7;
  Inputs.YTransform = Setting(3) % 7;
  Inputs.BackgroundText = std::string(Line(1));

  const bool Nonlinear = Inputs.ModelItem >= 4 && Inputs.ModelItem <= 8;
  const std::size_t Rows = Nonlinear ? 48 : SheetLastRow;
  Workspace W;
  for (std::size_t I = 4; I < L.size() && I - 3 <= Rows; ++I) {
    const int Row = static_cast<int>(I - 3);
    std::string_view Text = L[I];
    if (!Text.empty() && Text.front() == '#') {
      ToggleExclusion(W.Grid, Row);
      Text.remove_prefix(1);
    }
    const std::size_t Tab = Text.find('\t');
    W.Grid.Cell(1, Row) = std::string(Text.substr(0, Tab));
    if (Tab != std::string_view::npos) W.Grid.Cell(2, Row) = std::string(Text.substr(Tab + 1));
  }
  W.CurrentModel = ModelForItem(Inputs.ModelItem);

  Fit(W, Inputs, Keys);
  if (W.ViewState != 1) return 0;

  // The report is there for every model but the spline.
  if (W.CurrentModel != 100) {
    const std::string Report = BuildReport(W);
    FUZZ_REQUIRE(!ShowsNonNumber(Report));
    for (std::size_t At = Report.find('\n'); At != std::string::npos; At = Report.find('\n', At + 1))
      FUZZ_REQUIRE(At > 0 && Report[At - 1] == '\r');
  }
  UseCalculator(W, Inputs, 2, Line(2));
  UseCalculator(W, Inputs, 3, Line(3));
  UseCalculator(W, Inputs, 2, Line(3));

  // The fit button leads back to the curve and then to the sheet.
  RecordingMessages None;
  RecordingCanvas Unused;
  FitButtonClicked(W, Inputs, None, Unused);
  FUZZ_REQUIRE(W.ViewState == 1);
  FitButtonClicked(W, Inputs, None, Unused);
  FUZZ_REQUIRE(W.ViewState == 0 && None.Shown.empty());
  return 0;
}
