// The lmder adapter on NIST StRD reference problems: from both certified starting points a run either
// reaches the certified values to the digits claimed below, or says that it did not converge.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "numeric/fpguard.h"
#include "regress/minpack.h"
#include "nist_problems.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

struct NistCase {
  const nist::Problem* Problem;
  int Start;            // 0 or 1: the first or second certified starting point
  double ClaimedDigits;  // correct significant digits of the worst parameter; 0: the run must fail
};

std::string CaseName(const ::testing::TestParamInfo<NistCase>& Info) {
  return std::string(Info.param.Problem->Name) + "_start" + std::to_string(Info.param.Start + 1);
}

class NistProblems : public ::testing::TestWithParam<NistCase> {};

TEST_P(NistProblems, ReachesCertifiedValuesOrReportsFailure) {
  const NistCase& C = GetParam();
  const nist::Problem& P = *C.Problem;
  const int N = static_cast<int>(P.X.size());
  const int Params = static_cast<int>(P.Certified.size());
  TVector X{0}, Y{0};
  X.insert(X.end(), P.X.begin(), P.X.end());
  Y.insert(Y.end(), P.Y.begin(), P.Y.end());
  TVector B = P.Starts[static_cast<std::size_t>(C.Start)];
  const TModelValueGradientFunc Model = [&P](const TVector& Bv, TVector& D, double Xv) { return P.Model(Bv, D, Xv); };

  const LmderOutcome Out = LmderFit(Model, X, Y, TVector(), N, 0, Params - 1, B);
  const std::vector<double> Estimate(B.begin(), B.begin() + Params);
  const double Digits = nist::CorrectDigits(Estimate, P.Certified);
  if (C.ClaimedDigits == 0) {
    // Far from the solution the exponential overflows: the run must say so, not return its last point.
    EXPECT_FALSE(LmderConverged(Out.Info)) << Digits << " digits";
    return;
  }
  ASSERT_TRUE(LmderConverged(Out.Info)) << "info " << Out.Info;
  EXPECT_GE(Digits, C.ClaimedDigits);
  EXPECT_CLOSE(Out.Rss, P.CertifiedRss, 1E-9);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

INSTANTIATE_TEST_SUITE_P(Certified, NistProblems,
                         // MGH09 is ill-conditioned: along its flattest direction the sum of squares does
                         // not change even in extended precision over the last digits.
                         ::testing::Values(NistCase{&nist::Misra1a, 0, 10.9}, NistCase{&nist::Misra1a, 1, 10.9},
                                           NistCase{&nist::BoxBOD, 0, 0}, NistCase{&nist::BoxBOD, 1, 10.9},
                                           NistCase{&nist::Rat42, 0, 10.9}, NistCase{&nist::Rat42, 1, 10.9},
                                           NistCase{&nist::Rat43, 0, 10.9}, NistCase{&nist::Rat43, 1, 10.9},
                                           NistCase{&nist::MGH09, 0, 9}, NistCase{&nist::MGH09, 1, 8.9},
                                           NistCase{&nist::Eckerle4, 0, 10.4}, NistCase{&nist::Eckerle4, 1, 10.4}),
                         CaseName);

}  // namespace
}  // namespace quorvel
