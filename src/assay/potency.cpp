/*
 * Turns the raw wells of a relative potency assay into checked, indexed data and dispatches them
 * to the chosen model. ReadAssay comes first: it validates the input, ranks the doses, numbers the
 * design labels and fills AssayData along with one summary per preparation. DesignComplete and the
 * line or curve analysis then work from that AssayData, so they depend on its ranks and label
 * indices. AnalysePotency runs all of this under the arithmetic guard and finally gathers the
 * flags of preparations and tests into the result. The remaining functions are shared numeric
 * steps on ratios, intervals and equivalence verdicts.
 */
#include "models/texts.h"
#include "assay/potency.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <map>
#include <set>
#include <utility>

#include "assay/potency_internal.h"
#include "assay/sheet.h"
#include "numeric/distributions.h"
#include "numeric/fmath.h"
#include "numeric/fpguard.h"

namespace quorvel {

using namespace potency_detail;

namespace {

std::size_t At(int I) { return static_cast<std::size_t>(I); }

// A well without a name is called by its 1-based position in its preparation, so index 0 becomes
// "#1" and a message can still point at it.
std::string WellName(const PotencyWell& W, std::size_t Index) {
  if (!W.Well.empty()) return W.Well;
  std::string Name(1, '#');  // appended, not concatenated: GCC 12 warns falsely on "#" + string
  Name += std::to_string(Index + 1);
  return Name;
}

std::string WellPlace(const Preparation& P, const PotencyWell& W, std::size_t Index) {
  return Tr("Potency", "制剂 ") + P.Name + Tr("Potency", " 的孔 ") + WellName(W, Index);
}

// A plate well's name: its row letters and column digits ("AB12" -> "AB", "12"); false when it is not one.
bool SplitWellName(const std::string& Well, std::string& Row, std::string& Column) {
  std::size_t I = 0;
  while (I < Well.size() && std::isalpha(static_cast<unsigned char>(Well[I]))) ++I;
  // Both parts are required: "12" stops at I == 0 and "AB" at the end of the string. Row and
  // Column are written only after every check has passed, so a false return leaves them untouched.
  if (I == 0 || I == Well.size()) return false;
  for (std::size_t J = I; J < Well.size(); ++J)
    if (!std::isdigit(static_cast<unsigned char>(Well[J]))) return false;
  Row = Well.substr(0, I);
  Column = Well.substr(I);
  // Upper-casing makes "b7" and "B7" fall in the same row.
  for (char& C : Row) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return true;
}

// Numbers labels from 0 in order of first appearance; a label seen before keeps its number. The
// map's size is therefore both the next free index and the final count of labels.
int LabelIndex(std::map<std::string, int>& Labels, const std::string& Label) {
  const auto Found = Labels.find(Label);
  if (Found != Labels.end()) return Found->second;
  const int Index = static_cast<int>(Labels.size());
  Labels.emplace(Label, Index);
  return Index;
}

// Uses the sample standard deviation (n - 1). Responses 9 and 11 have mean 10 and squared
// deviations summing to 2, so the result is sqrt(2) / 10 * 100 = 14.1.
double CvOf(const std::vector<double>& V, double Mean) {
  if (V.size() < 2 || Mean == 0) return PotencyNaN;
  double Sq = 0;
  for (double Y : V) Sq += (Y - Mean) * (Y - Mean);
  return std::sqrt(Sq / static_cast<double>(V.size() - 1)) / std::fabs(Mean) * 100;
}

// Complete blocks hold every treatment once; a Latin square has as many rows and columns as treatments and
// every treatment once in each row and each column.
bool DesignComplete(const AssayData& Data, AssayDesign Design) {
  std::map<std::pair<int, int>, int> Treatments;  // (prep, dose rank) -> index
  // Emplace ignores a key already present, so each treatment keeps the index it got first and the
  // indices run from 0 to T - 1 without gaps.
  for (const AnalysedWell& W : Data.Wells)
    if (W.Used) Treatments.emplace(std::make_pair(W.Prep, W.DoseRank), static_cast<int>(Treatments.size()));
  const int T = static_cast<int>(Treatments.size());
  std::map<std::pair<int, int>, int> Count;  // (label, treatment) -> wells
  // Every label and treatment pair must have exactly one well: an absent pair fails as a missing
  // treatment, a count of 2 as a repeated one.
  const auto Once = [&](int Labels) {
    for (int L = 0; L < Labels; ++L)
      for (int K = 0; K < T; ++K) {
        const auto Found = Count.find({L, K});
        if (Found == Count.end() || Found->second != 1) return false;
      }
    return true;
  };
  const auto Tally = [&](auto Label) {
    Count.clear();
    for (const AnalysedWell& W : Data.Wells)
      if (W.Used) ++Count[{Label(W), Treatments.at({W.Prep, W.DoseRank})}];
  };
  if (Design == AssayDesign::RandomisedBlocks) {
    Tally([](const AnalysedWell& W) { return W.Block; });
    return Once(Data.Blocks);
  }
  // Checked before any counting. With 2 preparations of 2 used doses T is 4, so the square needs 4
  // rows and 4 columns, and the two tallies below then imply 16 used wells.
  if (Data.Rows != T || Data.Columns != T) return false;
  Tally([](const AnalysedWell& W) { return W.Row; });
  if (!Once(Data.Rows)) return false;
  Tally([](const AnalysedWell& W) { return W.Column; });
  return Once(Data.Columns);
}

// The wells as analysed, with the checks of the input; false with the message.
bool ReadAssay(const std::vector<Preparation>& Preps, const PotencyOptions& Options, AssayData& Data,
               std::vector<PreparationSummary>& Summaries, std::string& Message) {
  if (Preps.size() < 2) {
    Message = Tr("Potency", "相对效价测定需要一个标准品和至少一个供试品");
    return false;
  }
  // Written as a negated range so that a NaN level is refused too.
  if (!(Options.Level > 0 && Options.Level < 1)) {
    Message = Tr("Potency", "置信水平必须在0和1之间");
    return false;
  }
  if (Options.Transform < 0 || Options.Transform > 6) {
    Message = Tr("Potency", "反应值的变换无效");
    return false;
  }
  const bool Curves = Options.Model != PotencyModel::ParallelLine;
  if (Curves && Options.Design != AssayDesign::CompletelyRandomised) {
    Message = Tr("Potency", "随机区组和拉丁方设计只用于平行线模型");
    return false;
  }
  std::set<std::string> Names;
  for (const Preparation& P : Preps)
    if (!Names.insert(P.Name).second) {
      Message = Tr("Potency", "制剂名称重复: ") + P.Name;
      return false;
    }
  // A dose choice under an unknown name would otherwise go unnoticed, because the lookup further
  // down falls back to the general ranks.
  for (const auto& [Name, Ranks] : Options.DosesOf)
    if (!Names.count(Name)) {
      Message = Args(Tr("Potency", "剂量选择中的制剂 %1 不存在"), {Name});
      return false;
    }
  // These maps are shared by all preparations, so the same block, row or column label means the
  // same index whichever preparation the well belongs to.
  std::map<std::string, int> Blocks, Rows, Columns;
  Data.Preps = static_cast<int>(Preps.size());
  for (std::size_t P = 0; P < Preps.size(); ++P) {
    const Preparation& Prep = Preps[P];
    Data.Names.push_back(Prep.Name);
    if (Prep.Wells.empty()) {
      Message = Tr("Potency", "制剂 ") + Prep.Name + Tr("Potency", " 没有数据");
      return false;
    }
    const bool HasAssigned = !std::isnan(Prep.Assigned);
    if (HasAssigned && !(Prep.Assigned > 0 && std::isfinite(Prep.Assigned))) {
      Message = Tr("Potency", "制剂 ") + Prep.Name + Tr("Potency", " 的标示效价必须是大于0的数");
      return false;
    }
    // This check must precede Factor below, which would otherwise be NaN and spoil every dose of
    // the preparation.
    if (Options.DosesAreDilutions && !HasAssigned) {
      Message = Args(Tr("Potency", "剂量按稀释度给出时, 制剂 %1 必须有标示效价"), {Prep.Name});
      return false;
    }
    Data.Assumed.push_back(HasAssigned ? Prep.Assigned : 1.0);
    const double Factor = Options.DosesAreDilutions ? Prep.Assigned : 1.0;

    std::set<double> Doses;
    for (std::size_t I = 0; I < Prep.Wells.size(); ++I) {
      const PotencyWell& W = Prep.Wells[I];
      if (!(W.Dose > 0 && std::isfinite(W.Dose))) {
        Message = WellPlace(Prep, W, I) + Tr("Potency", ": 剂量必须是大于0的数");
        return false;
      }
      Doses.insert(W.Dose);
    }
    const std::vector<double> Distinct(Doses.begin(), Doses.end());
    const int Count = static_cast<int>(Distinct.size());
    const auto Choice = Options.DosesOf.find(Prep.Name);
    const DoseRanks Ranks = Choice != Options.DosesOf.end() ? Choice->second : Options.Doses;
    int First = 0, Last = Count - 1;
    // The curve models ignore the dose ranks and keep the full range 0 to Count - 1.
    if (!Curves) {
      if (Ranks.First < 1 || Ranks.Last < 0 || (Ranks.Last > 0 && Ranks.Last < Ranks.First)) {
        Message = Tr("Potency", "制剂 ") + Prep.Name + Tr("Potency", " 的剂量选择无效");
        return false;
      }
      if (Ranks.First > Count) {
        Message = Args(Tr("Potency", "所选的剂量使制剂 %1 没有数据"), {Prep.Name});
        return false;
      }
      // Ranks are 1-based, indices 0-based. A last rank beyond the doses present is cut back: with
      // 5 doses, ranks 2 to 9 become indices 1 to 4.
      First = Ranks.First - 1;
      if (Ranks.Last > 0) Last = std::min(Ranks.Last, Count) - 1;
    }

    PreparationSummary Summary;
    Summary.Name = Prep.Name;
    // Position alone makes a preparation the standard: it is the first one.
    Summary.Standard = P == 0;
    Summary.Assigned = Prep.Assigned;
    std::vector<std::vector<double>> Measured(Distinct.size()), Analysed(Distinct.size());
    for (std::size_t I = 0; I < Prep.Wells.size(); ++I) {
      const PotencyWell& W = Prep.Wells[I];
      AnalysedWell A;
      A.Prep = static_cast<int>(P);
      // Distinct holds this very dose, so the search lands on it exactly; with doses 1, 2, 4 a
      // well at 4 gets rank 2. The rank comes from the dose as given, before Factor is applied.
      A.DoseRank = static_cast<int>(std::lower_bound(Distinct.begin(), Distinct.end(), W.Dose) - Distinct.begin());
      A.Used = A.DoseRank >= First && A.DoseRank <= Last;
      A.Z = W.Dose * Factor;
      A.X = std::log(A.Z);
      A.Y = W.Response;
      // ApplyTransform changes A.Y in place, and W.Response stays as measured. The test of A.X
      // catches a product of dose and potency that overflowed or sank to zero. Wells outside the
      // chosen doses are checked as well.
      if (!std::isfinite(W.Response) || !ApplyTransform(A.Y, Options.Transform) || !std::isfinite(A.X)) {
        Message = WellPlace(Prep, W, I) + Tr("Potency", ": 反应值不能做所选的变换");
        return false;
      }
      // Only used wells get a label, so a block that occurs solely at excluded doses neither needs
      // a name nor enters the block count.
      if (A.Used && Options.Design == AssayDesign::RandomisedBlocks) {
        if (W.Block.empty()) {
          Message = Tr("Potency", "随机区组设计: ") + WellPlace(Prep, W, I) + Tr("Potency", " 没有区组");
          return false;
        }
        A.Block = LabelIndex(Blocks, W.Block);
      }
      if (A.Used && Options.Design == AssayDesign::LatinSquare) {
        std::string Row = W.Row, Column = W.Column;
        if (Row.empty() || Column.empty()) {
          std::string FromRow, FromColumn;
          if (SplitWellName(W.Well, FromRow, FromColumn)) {
            // Labels given explicitly win, each on its own: a well "B7" with Row "X" and no column
            // ends up in row "X", column "7".
            if (Row.empty()) Row = FromRow;
            if (Column.empty()) Column = FromColumn;
          }
        }
        if (Row.empty() || Column.empty()) {
          Message = Tr("Potency", "拉丁方设计: ") + WellPlace(Prep, W, I) + Tr("Potency", " 没有行和列");
          return false;
        }
        A.Row = LabelIndex(Rows, Row);
        A.Column = LabelIndex(Columns, Column);
      }
      Measured[At(A.DoseRank)].push_back(W.Response);
      Analysed[At(A.DoseRank)].push_back(A.Y);
      // Excluded wells are stored too, with Used false, so code that walks Data.Wells has to test
      // Used.
      Data.Wells.push_back(A);
    }
    bool Replicated = false;
    for (int D = 0; D < Count; ++D) {
      DoseGroup G;
      G.Dose = Distinct[At(D)];
      G.Wells = static_cast<int>(Measured[At(D)].size());
      double Sum = 0, SumY = 0;
      for (std::size_t K = 0; K < Measured[At(D)].size(); ++K) {
        Sum += Measured[At(D)][K];
        SumY += Analysed[At(D)][K];
      }
      // No group is empty, since each distinct dose came from at least one well.
      G.MeanResponse = Sum / G.Wells;
      G.MeanY = SumY / G.Wells;
      // The variation is taken from the measured responses, not the transformed ones.
      G.Cv = CvOf(Measured[At(D)], G.MeanResponse);
      G.Used = D >= First && D <= Last;
      if (G.Used) {
        Summary.Wells += G.Wells;
        ++Summary.Doses;
        Replicated = Replicated || G.Wells >= 2;
      }
      Summary.Groups.push_back(G);
    }
    if (Summary.Doses == 1) Summary.Flags |= FlagOneDose;
    // One used dose with two wells is enough to count as replicated; replicates at excluded doses
    // do not help.
    if (!Replicated) Summary.Flags |= FlagNoReplicates;
    Summaries.push_back(std::move(Summary));
  }
  Data.Blocks = static_cast<int>(Blocks.size());
  Data.Rows = static_cast<int>(Rows.size());
  Data.Columns = static_cast<int>(Columns.size());
  return true;
}

}  // namespace

namespace potency_detail {

// The tail is split over both sides: Level 0.95 asks for the 0.975 quantile.
double TwoSidedT(int Nu, double Level) { return Nu >= 1 ? StudentQuantile(Nu, 1 - (1 - Level) / 2) : PotencyNaN; }

// Fills the estimate in two stages, from M and then from its limits. A stage that cannot be done
// leaves its fields as they were, so a point estimate can stand without an interval.
void CompleteEstimate(PotencyEstimate& E) {
  if (!std::isfinite(E.M)) return;
  // ln R, its limits and ln of the potency must stay where e^x is a number and R / R is defined.
  const double LnAssumed = std::log(E.Assumed);
  const auto InRange = [&](double L) { return std::fabs(L) < RealMaxLn && std::fabs(L + LnAssumed) < RealMaxLn; };
  if (!InRange(E.M)) {
    // A reason set earlier is kept, as it lies nearer to the cause.
    if (E.Reason.empty()) E.Reason = PotencyReason::OutOfRange;
    return;
  }
  E.R = std::exp(E.M);
  E.Potency = E.R * E.Assumed;
  E.Relative = 100 * E.R;
  if (!std::isfinite(E.MLo) || !std::isfinite(E.MHi)) return;
  if (!InRange(E.MLo) || !InRange(E.MHi)) {
    if (E.Reason.empty()) E.Reason = PotencyReason::OutOfRange;
    return;
  }
  E.RLo = std::exp(E.MLo);
  E.RHi = std::exp(E.MHi);
  E.PotencyLo = E.RLo * E.Assumed;
  E.PotencyHi = E.RHi * E.Assumed;
  E.RelativeLo = 100 * E.RLo;
  E.RelativeHi = 100 * E.RHi;
  // The difference is taken on the log scale, so the assumed potency plays no part.
  E.OfEstimateLo = 100 * std::exp(E.MLo - E.M);
  E.OfEstimateHi = 100 * std::exp(E.MHi - E.M);
  // Half the interval's width as a percentage of R: for R = 1 with limits 0.8 and 1.25 it is 22.5.
  E.LimitRate = 100 * (E.RHi - E.RLo) / (2 * E.R);
}

EquivalenceRatio JudgeRatio(const std::string& Name, double Ratio, double Lo, double Hi, const Margin& Limits,
                            const std::string& Reason) {
  EquivalenceRatio E;
  E.Name = Name;
  E.Ratio = Ratio;
  E.Lo = Lo;
  E.Hi = Hi;
  E.Limits = Limits;
  if (!Limits.Given()) {
    E.Reason = PotencyReason::NoMargins;
  } else if (!std::isfinite(Lo) || !std::isfinite(Hi)) {
    E.Reason = Reason.empty() ? PotencyReason::NoInterval : Reason;
  } else {
    E.Tested = true;
    // The bounds are inclusive and the point ratio plays no part. Against margins 0.8 to 1.25, an
    // interval of 0.85 to 1.2 passes, while 0.79 to 1.1 is tested and fails.
    E.Equivalent = Limits.Lo <= Lo && Hi <= Limits.Hi;
  }
  return E;
}

// Untested ratios are skipped. With none tested the verdict is not equivalent, but the flag stays
// clear, as it reports a failed test and not a lacking one.
void ConcludeEquivalence(PotencyEstimate& E) {
  bool Any = false, All = true;
  for (const EquivalenceRatio& R : E.Equivalence.Ratios) {
    if (!R.Tested) continue;
    Any = true;
    All = All && R.Equivalent;
  }
  E.Equivalence.Equivalent = Any && All;
  if (Any && !All) E.Flags |= FlagNotEquivalent;
}

}  // namespace potency_detail

std::vector<std::string> PotencyFlagKeys(unsigned Flags) {
  // The position of a key is its bit number in PotencyFlag, so both lists must change together.
  // Flags 5 (bits 0 and 2) gives "regression-not-significant" and "non-linear".
  static constexpr const char* Keys[] = {"regression-not-significant", "non-parallel",  "non-linear",
                                         "unbounded",                  "one-dose",      "no-replicates",
                                         "incomplete-design",          "not-equivalent", "fit-failed",
                                         "validity-not-tested"};
  std::vector<std::string> Out;
  for (unsigned Bit = 0; Bit < std::size(Keys); ++Bit)
    if (Flags & (1u << Bit)) Out.emplace_back(Keys[Bit]);
  return Out;
}

FiellerInterval Fieller(double A, double B, double V11, double V22, double V12, double S, double T) {
  FiellerInterval F;
  if (!(B != 0) || !std::isfinite(B)) {
    F.Reason = PotencyReason::ZeroSlope;
    return F;
  }
  const double M = A / B;
  // The ratio is stored before the interval checks, so it survives when only the interval is
  // undefined.
  F.Ratio = M;
  if (!std::isfinite(S) || !std::isfinite(T)) {
    F.Reason = PotencyReason::NoResidual;
    return F;
  }
  F.G = T * T * S * S * V22 / (B * B);
  // As G reaches 1 the divisor 1 - G below is no longer positive and the roots stop enclosing a
  // finite interval. The negation sends a NaN here too.
  if (!(F.G < 1)) {
    F.Reason = PotencyReason::Unbounded;
    return F;
  }
  // The limits are the roots of a quadratic, generally not symmetric about M. For A = 2, B = 4,
  // V11 = V22 = 1, V12 = 0, S = 1, T = 2: M = 0.5, G = 0.25, Inner = 1, Half = 0.5, giving limits
  // 0 and 1.33.
  const double Centre = M - F.G * V12 / V22;
  const double Inner = V11 - 2 * M * V12 + M * M * V22 - F.G * (V11 - V12 * V12 / V22);
  // Rounding can push Inner slightly below zero, where the root would be undefined.
  const double Half = T * S / std::fabs(B) * std::sqrt(std::max(Inner, 0.0));
  F.Lo = (Centre - Half) / (1 - F.G);
  F.Hi = (Centre + Half) / (1 - F.G);
  return F;
}

PotencyResult AnalysePotency(const std::vector<Preparation>& Preparations, const PotencyOptions& Options) {
  PotencyResult Result;
  Result.Options = Options;
  AssayData Data;
  bool Done = false;
  // The guarded function returns true even for refused input; Done alone tells whether the
  // analysis succeeded, and NoFault whether the arithmetic did.
  const bool NoFault = RunGuarded([&] {
    if (!ReadAssay(Preparations, Options, Data, Result.Preparations, Result.Message)) return true;
    if (Options.Design != AssayDesign::CompletelyRandomised && !DesignComplete(Data, Options.Design))
      Result.Flags |= FlagIncompleteDesign;
    Done = Options.Model == PotencyModel::ParallelLine ? AnalyseParallelLine(Data, Options, Result)
                                                       : AnalyseParallelCurves(Data, Options, Result);
    return true;
  });
  if (!NoFault) {
    // A fault may strike midway, so the partly filled result is dropped and only the options are
    // put back.
    Result = PotencyResult{};
    Result.Options = Options;
    Result.Message = Tr("Potency", "计算时出现运算错误");
    return Result;
  }
  Result.Ok = Done;
  // Refused input keeps its message and the summaries read so far, but the flags of preparations
  // and tests are not merged.
  if (!Done) return Result;
  for (const PreparationSummary& P : Result.Preparations) Result.Flags |= P.Flags;
  for (PotencyEstimate& E : Result.Tests) Result.Flags |= E.Flags;
  return Result;
}

}  // namespace quorvel
