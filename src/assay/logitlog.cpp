#include "assay/logitlog.h"

#include <cmath>
#include <string>

#include "models/texts.h"
#include "numeric/fmath.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

// Doses at most this far from 0 are zero-dose standards.
constexpr double ZeroDoseWidth = 1E-7;

// The routine goes on after its messages and relies on the fault check for what follows, so no flag may
// be pending when a message box opens, nor left behind by its event loop.
void ShowAndGoOn(MessageSink& Messages, const std::string& Text) {
  CheckArithmetic();
  Messages.ShowError(Text);
  ClearArithmeticFlags();
}

}  // namespace

bool FitLogitLog(Workspace& W, MessageSink& Messages) {
  const int N = W.StdCount;
  AllocVector(W.FitParams, 3);
  W.ZeroDoseMean = 0;
  int ZeroCount = 0;
  int KeptCount = 0;
  TVector KeptX, KeptY;
  AllocVector(KeptX, N);
  AllocVector(KeptY, N);
  for (int I = 1; I <= N; ++I) {
    if (std::fabs(W.StdX[I]) <= ZeroDoseWidth) {
      ++ZeroCount;
      W.ZeroDoseMean += W.StdY[I];
    } else {
      ++KeptCount;
      KeptX[KeptCount] = W.StdX[I];
      KeptY[KeptCount] = W.StdY[I];
    }
  }
  CheckArithmetic();

  if (ZeroCount == 0)
    ShowAndGoOn(Messages, Tr("Fit", "必须有一个或几个X值为0的点, 该点的Y值为最大, 才能进行Logit-ln直线回归"));
  W.ZeroDoseMean = W.ZeroDoseMean / ZeroCount;  // 0/0 without zero-dose standards
  CheckArithmetic();
  if (W.ZeroDoseMean == 0) ShowAndGoOn(Messages, Tr("Fit", "X值为0的点, 其Y值不能为0"));

  W.StdCount = KeptCount;
  double Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
  for (int I = 1; I <= KeptCount; ++I) {
    W.StdX[I] = GuardedLog10(KeptX[I]);  // -RealMax for a negative dose: its square overflows below
    const double P = KeptY[I] / W.ZeroDoseMean;
    W.StdY[I] = std::log(P / (1 - P));
    Sx += W.StdX[I];
    Sy += W.StdY[I];
    Sxx += W.StdX[I] * W.StdX[I];
    Sxy += W.StdX[I] * W.StdY[I];
    CheckArithmetic();
  }

  // With one kept standard, or all at the same dose, the slope's denominator is zero apart from rounding
  // error and the slope would be that error's: a numeric failure like the others. (No kept standard at
  // all divides 0 by 0 below.)
  bool AllSameDose = KeptCount >= 1;
  for (int I = 2; I <= KeptCount; ++I)
    if (W.StdX[I] != W.StdX[1]) AllSameDose = false;
  if (AllSameDose) throw ArithmeticFault();

  const double Kept = KeptCount;
  const double B = (Sx * Sy / Kept - Sxy) / (Sx * Sx / Kept - Sxx);
  W.FitParams[1] = B;
  W.FitParams[0] = (Sy - B * Sx) / Kept;
  CheckArithmetic();
  return false;
}

}  // namespace quorvel
