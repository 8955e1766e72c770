// toolcli: quorvel-fit run in the test's process as its command line runs it, pictures drawn as the program
// draws them (tests only).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "canvas/picture.h"
#include "canvas/platemap.h"
#include "tool/options.h"
#include "tool/run.h"

namespace quorvel::testing {

struct RunResult {
  int Status = 0;
  std::string Out, Err;
};

// The tool's command line (without the program's name; --no-progress added), Stdin its standard input.
inline RunResult RunCli(std::vector<std::string> Args, const std::string& Stdin = "") {
  Args.insert(Args.begin(), "quorvel-fit");
  Args.push_back("--no-progress");
  std::vector<char*> Argv;
  for (std::string& A : Args) Argv.push_back(A.data());
  ToolOptions Options;
  RunResult R;
  R.Status = ParseCommandLine(static_cast<int>(Argv.size()), Argv.data(), Options, R.Out, R.Err);
  if (R.Status >= 0) return R;
  std::istringstream In(Stdin);
  std::ostringstream Out, Err;
  const PictureMaker Pictures = [](const Workspace& W, const PanelInputs& Inputs, bool LogX) {
    const QByteArray Png = PngBytes(DrawPlatePicture(W, Inputs, PlotOptions{LogX}));
    return std::string(Png.constData(), static_cast<std::size_t>(Png.size()));
  };
  const PlateMapMaker Maps = [](const Plate& P, const PlateShape& Shape, const std::vector<bool>& Flagged) {
    PlateMapOptions MapOptions;
    MapOptions.Shape = Shape;
    MapOptions.Flagged = Flagged;
    const QByteArray Png = PngBytes(DrawPlateMap(P, MapOptions));
    return std::string(Png.constData(), static_cast<std::size_t>(Png.size()));
  };
  R.Status = RunTool(Options, In, Out, Err, &Pictures, &Maps);
  R.Out = Out.str();
  R.Err = Err.str();
  return R;
}

}  // namespace quorvel::testing
