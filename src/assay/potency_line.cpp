// The parallel-line model: nested least-squares fits with the design's terms, the analysis of variance
// from their residual sums of squares, the common slope and Fieller's interval of each test's ln R.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

#include "assay/potency_internal.h"
#include "models/texts.h"
#include "numeric/distributions.h"
#include "regress/designfit.h"

namespace quorvel::potency_detail {

namespace {

// Converts the int indices used throughout to the containers' unsigned type; it checks nothing, so
// a label index of -1 must not get here.
std::size_t At(int I) { return static_cast<std::size_t>(I); }

// The groups of columns the nested fits are made of.
enum class Part { Mean, Preps, Slope, PrepSlopes, Treatments, Blocks, Rows, Columns };

struct LinePoints {
  std::vector<AnalysedWell> Wells;  // the linear part
  TVector Y;
  double XBar = 0;                  // the doses are centred: the contrasts do not change, the columns stay apart
  // Maps (preparation, dose rank) to an indicator column, numbered in order of first appearance
  // among the wells kept.
  std::map<std::pair<int, int>, int> Treatments;
  int Preps = 0, Blocks = 0, Rows = 0, Columns = 0;
};

struct Design {
  TMatrix X;
  int Cols = 0;
  std::map<Part, int> Offset;
};

// Slope is one column shared by the preparations, PrepSlopes one column for each. Build relies on
// these widths to lay the parts side by side.
int PartWidth(const LinePoints& L, Part P) {
  switch (P) {
    case Part::Mean:
    case Part::Slope: return 1;
    case Part::Preps:
    case Part::PrepSlopes: return L.Preps;
    case Part::Treatments: return static_cast<int>(L.Treatments.size());
    case Part::Blocks: return L.Blocks;
    case Part::Rows: return L.Rows;
    case Part::Columns: return L.Columns;
  }
  return 0;
}

// Full sets of indicators: the fits' ranks, not reference levels, take care of their overlap.
Design Build(const LinePoints& L, std::initializer_list<Part> Parts) {
  Design D;
  for (Part P : Parts) {
    // The parts' order in the list fixes their columns. With 3 preparations and 4 blocks, {Preps,
    // Slope, Blocks} puts Preps at 0, Slope at 3 and Blocks at 4, 8 columns in all.
    D.Offset[P] = D.Cols;
    D.Cols += PartWidth(L, P);
  }
  const int N = static_cast<int>(L.Wells.size());
  AllocMatrix(D.X, N - 1, D.Cols - 1);
  for (int I = 0; I < N; ++I) {
    const AnalysedWell& W = L.Wells[At(I)];
    TVector& Row = D.X[At(I)];
    const double X = W.X - L.XBar;
    for (Part P : Parts) {
      const int O = D.Offset[P];
      switch (P) {
        case Part::Mean: Row[At(O)] = 1; break;
        case Part::Preps: Row[At(O + W.Prep)] = 1; break;
        case Part::Slope: Row[At(O)] = X; break;
        case Part::PrepSlopes: Row[At(O + W.Prep)] = X; break;
        case Part::Treatments: Row[At(O + L.Treatments.at({W.Prep, W.DoseRank}))] = 1; break;
        // Block, Row and Column are -1 in a design without them, so these parts may be requested
        // only when the wells carry the labels.
        case Part::Blocks: Row[At(O + W.Block)] = 1; break;
        case Part::Rows: Row[At(O + W.Row)] = 1; break;
        case Part::Columns: Row[At(O + W.Column)] = 1; break;
      }
    }
  }
  return D;
}

struct Nested {
  Design D;
  DesignFit Fit;
};

// The inverse is requested for fits (3) and (4), whose coefficients need variances; the others
// give just their rank and residual sum of squares.
Nested FitParts(const LinePoints& L, std::initializer_list<Part> Parts, bool WithInverse = false) {
  Nested Out;
  Out.D = Build(L, Parts);
  Out.Fit = FitDesign(Out.D.X, L.Y, static_cast<int>(L.Wells.size()), Out.D.Cols, WithInverse);
  return Out;
}

// The extra sum of squares of the terms With adds to a smaller fit. Df is a difference of ranks,
// because overlapping indicators make column counts too large. Two preparations at three doses,
// without design terms, give ranks 1, 2, 3, 4, 6 for fits (1) to (5), so non-linearity has 6 - 4 =
// 2.
AnovaRow Row(const std::string& Source, double RssWithout, int RankWithout, const DesignFit& With) {
  AnovaRow R;
  R.Source = Source;
  R.Df = With.Rank - RankWithout;
  // Nested fits: a difference below zero is rounding.
  R.Ss = std::max(RssWithout - With.Rss, 0.0);
  return R;
}

// Sets either F and P or a Reason. The order matters: a row without degrees of freedom reports
// NoDf even when the residual is missing too, and the non-linearity check relies on that. The
// negated comparison also catches a NaN S2.
void Test(AnovaRow& R, double S2, int Nu) {
  if (R.Df > 0) R.Ms = R.Ss / R.Df;
  if (R.Df < 1) {
    R.Reason = PotencyReason::NoDf;
  } else if (Nu < 1) {
    R.Reason = PotencyReason::NoResidual;
  } else if (!(S2 > 0)) {
    R.Reason = PotencyReason::ZeroResidual;
  } else {
    R.F = R.Ms / S2;
    R.P = FisherUpperTail(R.Df, Nu, R.F);
  }
}

// The pointer refers into Rows, so it must not be kept across a push_back. Callers dereference it
// unchecked: the name has to match a row already added.
const AnovaRow* Find(const std::vector<AnovaRow>& Rows, const std::string& Source) {
  for (const AnovaRow& R : Rows)
    if (R.Source == Source) return &R;
  return nullptr;
}

TVector Unit(int Cols, int Index) {
  TVector E;
  AllocVector(E, Cols - 1);
  E[At(Index)] = 1;
  return E;
}

}  // namespace

bool AnalyseParallelLine(const AssayData& Data, const PotencyOptions& Options, PotencyResult& Result) {
  LinePoints L;
  L.Preps = Data.Preps;
  L.Blocks = Data.Blocks;
  L.Rows = Data.Rows;
  L.Columns = Data.Columns;
  double SumX = 0;
  for (const AnalysedWell& W : Data.Wells) {
    // Wells outside the linear part enter neither the fits nor the residual, the total or the
    // drawn lines.
    if (!W.Used) continue;
    L.Wells.push_back(W);
    L.Y.push_back(W.Y);
    SumX += W.X;
    // The size is taken before the insertion and a known key is left alone, so replicates share a
    // column: wells (0,0), (0,0), (0,1), (1,0) get columns 0, 0, 1, 2.
    L.Treatments.emplace(std::make_pair(W.Prep, W.DoseRank), static_cast<int>(L.Treatments.size()));
  }
  const int N = static_cast<int>(L.Wells.size());
  L.XBar = SumX / N;
  const int K = Data.Preps - 1;

  // The fits (1)..(5), each with the design's terms.
  const bool Blocks = Options.Design == AssayDesign::RandomisedBlocks;
  const bool Latin = Options.Design == AssayDesign::LatinSquare;
  // Each fit spans the one before: the preparation indicators sum to the mean column, the separate
  // slopes to the common slope, and the treatment indicators reproduce any line over their doses.
  // Row needs this nesting, or its differences of Rss and rank would have no meaning.
  Nested F1, F2, F3, F4, F5;
  if (Blocks) {
    F1 = FitParts(L, {Part::Mean, Part::Blocks});
    F2 = FitParts(L, {Part::Preps, Part::Blocks});
    F3 = FitParts(L, {Part::Preps, Part::Slope, Part::Blocks}, true);
    F4 = FitParts(L, {Part::Preps, Part::PrepSlopes, Part::Blocks}, true);
    F5 = FitParts(L, {Part::Treatments, Part::Blocks});
  } else if (Latin) {
    F1 = FitParts(L, {Part::Mean, Part::Rows, Part::Columns});
    F2 = FitParts(L, {Part::Preps, Part::Rows, Part::Columns});
    F3 = FitParts(L, {Part::Preps, Part::Slope, Part::Rows, Part::Columns}, true);
    F4 = FitParts(L, {Part::Preps, Part::PrepSlopes, Part::Rows, Part::Columns}, true);
    F5 = FitParts(L, {Part::Treatments, Part::Rows, Part::Columns});
  } else {
    F1 = FitParts(L, {Part::Mean});
    F2 = FitParts(L, {Part::Preps});
    F3 = FitParts(L, {Part::Preps, Part::Slope}, true);
    F4 = FitParts(L, {Part::Preps, Part::PrepSlopes}, true);
    F5 = FitParts(L, {Part::Treatments});
  }
  for (const Nested* F : {&F1, &F2, &F3, &F4, &F5}) {
    if (F->Fit.Code != 0) {
      Result.Message = Tr("Potency", "平行线模型的最小二乘计算没有收敛");
      return false;
    }
  }
  // The preparations must add K to the rank. If every block held a single preparation, their
  // indicators would be sums of block columns and add nothing, leaving the contrasts with the
  // standard inestimable.
  if (F2.Fit.Rank - F1.Fit.Rank < K) {
    Result.Message = Blocks ? Tr("Potency", "制剂与区组混杂, 设计与数据不符") : Tr("Potency", "制剂与行或列混杂, 设计与数据不符");
    return false;
  }
  // With one dose per preparation the slope column is a combination of the preparation indicators,
  // so the rank does not rise.
  if (F3.Fit.Rank - F2.Fit.Rank < 1) {
    Result.Message = Tr("Potency", "每个制剂都只有一个剂量, 不能估计斜率");
    return false;
  }

  LineAnalysis& Line = Result.Line;
  // The error is the scatter left after the treatment means and design terms, so curvature does
  // not inflate it. Two preparations at three doses with four replicates, completely randomised,
  // give 24 - 6 = 18 degrees of freedom.
  Line.Nu = N - F5.Fit.Rank;
  if (Line.Nu >= 1) Line.S2 = F5.Fit.Rss / Line.Nu;
  const double S = std::sqrt(Line.S2);

  double Total = 0, Mean = 0;
  for (double Y : L.Y) Mean += Y;
  Mean /= N;
  for (double Y : L.Y) Total += (Y - Mean) * (Y - Mean);

  std::vector<AnovaRow>& A = Line.Anova;
  // The first four rows split the treatments row: their differences telescope from fit (1) to fit
  // (5), in Ss as in Df. In the two-by-three case the Df are 1 + 1 + 1 + 2 = 5.
  A.push_back(Row("preparations", F1.Fit.Rss, F1.Fit.Rank, F2.Fit));
  A.push_back(Row("regression", F2.Fit.Rss, F2.Fit.Rank, F3.Fit));
  A.push_back(Row("non-parallelism", F3.Fit.Rss, F3.Fit.Rank, F4.Fit));
  A.push_back(Row("non-linearity", F4.Fit.Rss, F4.Fit.Rank, F5.Fit));
  A.push_back(Row("treatments", F1.Fit.Rss, F1.Fit.Rank, F5.Fit));
  if (Blocks) {
    // Design terms are judged by leaving them out of fit (5), which adjusts them for the
    // treatments.
    const Nested Plain = FitParts(L, {Part::Treatments});
    A.push_back(Row("blocks", Plain.Fit.Rss, Plain.Fit.Rank, F5.Fit));
  }
  if (Latin) {
    const Nested NoRows = FitParts(L, {Part::Treatments, Part::Columns});
    const Nested NoColumns = FitParts(L, {Part::Treatments, Part::Rows});
    A.push_back(Row("rows", NoRows.Fit.Rss, NoRows.Fit.Rank, F5.Fit));
    A.push_back(Row("columns", NoColumns.Fit.Rss, NoColumns.Fit.Rank, F5.Fit));
  }
  // The tests run before the residual and total rows are appended, so those two carry no F.
  for (AnovaRow& R : A) Test(R, Line.S2, Line.Nu);
  AnovaRow Residual;
  Residual.Source = "residual";
  Residual.Df = Line.Nu;
  Residual.Ss = F5.Fit.Rss;
  Residual.Ms = Line.S2;
  A.push_back(Residual);
  AnovaRow Sum;
  Sum.Source = "total";
  Sum.Df = N - 1;
  Sum.Ss = Total;
  A.push_back(Sum);

  // The common slope and its correlation within preparations (and design terms).
  const int SlopeAt = F3.D.Offset.at(Part::Slope);
  const int C3 = F3.D.Cols;
  Line.Slope = F3.Fit.Coef[At(SlopeAt)];
  // The inverse's entries are variances in units of the residual variance; S or S2 has to be
  // applied wherever they are used.
  const double V22 = F3.Fit.Inverse[At(SlopeAt)][At(SlopeAt)];
  Line.SlopeSe = S * std::sqrt(V22);
  const double Regression = Find(A, "regression")->Ss;
  // Share of the scatter within preparations that the common slope explains: Rss falling from 10
  // to 1 gives sqrt(9 / 10), about 0.95. The slope's sign is lost.
  if (F2.Fit.Rss > 0) Line.AbsR = std::sqrt(Regression / F2.Fit.Rss);

  // The lines to draw: design effects (blocks, rows, columns) average out of a preparation's means.
  {
    std::vector<double> SumX(At(Data.Preps), 0.0), SumY(At(Data.Preps), 0.0), Count(At(Data.Preps), 0.0);
    for (const AnalysedWell& W : L.Wells) {
      // These are uncentred ln doses, so each intercept belongs to ln dose 0 and not to XBar.
      SumX[At(W.Prep)] += W.X;
      SumY[At(W.Prep)] += W.Y;
      Count[At(W.Prep)] += 1;
    }
    for (int P = 0; P < Data.Preps; ++P)
      Line.Intercepts.push_back((SumY[At(P)] - Line.Slope * SumX[At(P)]) / Count[At(P)]);
  }

  // Each preparation's own slope, fit (4); a single dose leaves it out of the design's reach.
  const int SlopesAt = F4.D.Offset.at(Part::PrepSlopes);
  for (int P = 0; P < Data.Preps; ++P) {
    const bool Spread = !(Result.Preparations[At(P)].Flags & FlagOneDose);
    Line.Slopes.push_back(Spread ? F4.Fit.Coef[At(SlopesAt + P)] : PotencyNaN);
  }

  // Validity.
  const AnovaRow* Reg = Find(A, "regression");
  const AnovaRow* Par = Find(A, "non-parallelism");
  const AnovaRow* Lin = Find(A, "non-linearity");
  if (std::isnan(Reg->P)) {
    Result.Flags |= FlagNoValidityTest;
  } else if (!(Reg->P < 0.05)) {
    Result.Flags |= FlagRegressionNotSignificant;
  }
  if (std::isnan(Par->P)) {
    Result.Flags |= FlagNoValidityTest;
  } else if (Par->P < 0.05) {
    Result.Flags |= FlagNonParallel;
  }
  // Two doses leave no degrees of freedom for non-linearity: a design without that test, not a failure.
  if (std::isnan(Lin->P)) {
    if (Lin->Reason != PotencyReason::NoDf) Result.Flags |= FlagNoValidityTest;
  } else if (Lin->P < 0.05) {
    Result.Flags |= FlagNonLinear;
  }

  const double T = TwoSidedT(Line.Nu, Options.Level);
  // A 90% two-sided interval leaves 5% in each tail, whatever level the potency interval uses.
  const double TEquivalence = TwoSidedT(Line.Nu, 0.9);
  const int PrepsAt = F3.D.Offset.at(Part::Preps);
  const unsigned StandardFlags = Result.Preparations[0].Flags & (FlagOneDose | FlagNoReplicates);
  for (int P = 1; P <= K; ++P) {
    PotencyEstimate E;
    E.Test = Data.Names[At(P)];
    E.Assumed = Data.Assumed[At(P)];
    E.Nu = Line.Nu;
    E.T = T;
    E.Flags = StandardFlags | (Result.Preparations[At(P)].Flags & (FlagOneDose | FlagNoReplicates));
    TVector Contrast;
    AllocVector(Contrast, C3 - 1);
    // Test minus standard at the common slope; the design terms keep coefficient 0. This vertical
    // distance divided by the slope is ln R: 0.6 over a slope of 2 gives 0.3, a ratio of about
    // 1.35.
    Contrast[At(PrepsAt + P)] = 1;
    Contrast[At(PrepsAt)] = -1;
    const TVector SlopeUnit = Unit(C3, SlopeAt);
    double Alpha = 0;
    for (int J = 0; J < C3; ++J) Alpha += Contrast[At(J)] * F3.Fit.Coef[At(J)];
    const double V11 = InverseForm(F3.Fit, Contrast, Contrast);
    const double V12 = InverseForm(F3.Fit, Contrast, SlopeUnit);
    const FiellerInterval F = Fieller(Alpha, Line.Slope, V11, V22, V12, S, T);
    E.M = F.Ratio;
    E.MLo = F.Lo;
    E.MHi = F.Hi;
    E.G = F.G;
    E.Reason = F.Reason;
    if (F.Reason == PotencyReason::Unbounded) E.Flags |= FlagUnbounded;
    // Delta-method error of the ratio, separate from Fieller's limits, which need not be symmetric
    // about M. The clamp keeps rounding from putting a negative number under the root.
    if (std::isfinite(E.M) && std::isfinite(S))
      E.Se = S / std::fabs(Line.Slope) * std::sqrt(std::max(V11 - 2 * E.M * V12 + E.M * E.M * V22, 0.0));
    CompleteEstimate(E);

    if (Options.Margins.Any()) {
      E.Equivalence.Run = true;
      const bool OneDose = (Result.Preparations[At(P)].Flags | Result.Preparations[0].Flags) & FlagOneDose;
      FiellerInterval Ratio;
      // A slope ratio needs two doses or more on both sides, so a one-dose standard rules it out
      // for every test. The ratio is still recorded, with its reason.
      if (OneDose) {
        Ratio.Reason = PotencyReason::OneDose;
      } else {
        const int Bt = SlopesAt + P, Bs = SlopesAt;
        const TMatrix& V = F4.Fit.Inverse;
        // The covariance of the two slopes is passed because shared block, row or column terms can
        // correlate them.
        Ratio = Fieller(F4.Fit.Coef[At(Bt)], F4.Fit.Coef[At(Bs)], V[At(Bt)][At(Bt)], V[At(Bs)][At(Bs)],
                        V[At(Bt)][At(Bs)], S, TEquivalence);
      }
      E.Equivalence.Ratios.push_back(
          JudgeRatio("slope", Ratio.Ratio, Ratio.Lo, Ratio.Hi, Options.Margins.Slope, Ratio.Reason));
      ConcludeEquivalence(E);
    }
    Result.Tests.push_back(std::move(E));
  }
  return true;
}

}  // namespace quorvel::potency_detail
