#include "plate/platepotency.h"

#include <algorithm>
#include <map>

#include "assay/potencytext.h"
#include "models/texts.h"

namespace quorvel {

namespace {

std::string PlaceOf(const Plate& P, const PlateWell& W) {
  std::string Place = Args(Tr("Plate", "板 %1 第 %2 行"), {P.Name, std::to_string(W.Line)});
  if (!W.Well.empty()) Place += Args(Tr("Plate", " (孔 %1)"), {W.Well});
  return Place;
}

PotencyWell WellOf(const PlateWell& W) {
  PotencyWell Out;
  Out.Well = W.Well;
  // A well without a dose keeps 0, which the analysis refuses by its well's name.
  Out.Dose = W.HasDose ? W.Dose : 0;
  Out.Response = W.Response;
  Out.Block = W.Block;
  Out.Row = W.RowName;
  Out.Column = W.ColumnName;
  return Out;
}

}  // namespace

bool HasTestWells(const Plate& P) {
  return std::any_of(P.Wells.begin(), P.Wells.end(), [](const PlateWell& W) { return W.Kind == WellKind::Test; });
}

bool PlatePreparations(const Plate& P, PlatePotencyInput& Out, std::string& Problem) {
  Out = PlatePotencyInput{};
  const PlateWell* Named = nullptr;
  const PlateWell* Unnamed = nullptr;
  for (const PlateWell& W : P.Wells) {
    if (W.Kind != WellKind::Test || W.Excluded) continue;
    const PlateWell*& First = W.Sample.empty() ? Unnamed : Named;
    if (!First) First = &W;
  }
  if (Named && Unnamed) {
    Problem = PlaceOf(P, *Unnamed) + Tr("Plate", ": 供试品孔没有样品名, 而本板其他供试品孔有样品名");
    return false;
  }

  // Wells of each preparation, with the well that gave each one's assigned potency first.
  struct Gathered {
    Preparation Prep;
    const PlateWell* AssignedBy = nullptr;
  };
  Gathered Standard;
  std::vector<Gathered> Tests;
  std::map<std::string, std::size_t> TestIndex;
  std::string StandardSample;
  bool CommonSample = true, AnyStandard = false;
  for (const PlateWell& W : P.Wells) {
    const bool IsStandard = W.Kind == WellKind::Standard;
    if ((!IsStandard && W.Kind != WellKind::Test) || W.Excluded) continue;
    if (!W.HasResponse) {
      Out.Notes.push_back(PlaceOf(P, W) + ": " + (IsStandard ? Tr("Plate", "标准品") : Tr("Plate", "供试品")) + Tr("Plate", "孔没有读数, 未用于计算"));
      continue;
    }
    Gathered* G = &Standard;
    if (IsStandard) {
      if (!AnyStandard) StandardSample = W.Sample;
      CommonSample = CommonSample && W.Sample == StandardSample;
      AnyStandard = true;
    } else {
      const std::string Name = W.Sample.empty() ? UnnamedTestName : W.Sample;
      const auto [At, New] = TestIndex.emplace(Name, Tests.size());
      if (New) {
        Tests.emplace_back();
        Tests.back().Prep.Name = Name;
      }
      G = &Tests[At->second];
    }
    if (W.HasAssigned) {
      if (!G->AssignedBy) {
        G->AssignedBy = &W;
        G->Prep.Assigned = W.Assigned;
      } else if (W.Assigned != G->Prep.Assigned) {
        const std::string Whose =
            IsStandard ? Tr("Plate", "标准品") : Args(Tr("Plate", "供试品 %1 "), {G->Prep.Name});
        Problem = Args(Tr("Plate", "板 %1: %2的标示效价不一致 (第 %3 行 %4, 第 %5 行 %6)"),
                       {P.Name, Whose, std::to_string(G->AssignedBy->Line), G->AssignedBy->AssignedText,
                        std::to_string(W.Line), W.AssignedText});
        return false;
      }
    }
    G->Prep.Wells.push_back(WellOf(W));
  }
  if (Standard.Prep.Wells.empty()) {
    Problem = Args(Tr("Plate", "板 %1 没有标准品孔 (类型 std), 不能计算相对效价"), {P.Name});
    return false;
  }
  if (Tests.empty()) {
    Problem = Args(Tr("Plate", "板 %1 没有供试品孔 (类型 test), 不能计算相对效价"), {P.Name});
    return false;
  }
  std::string Name = CommonSample && !StandardSample.empty() ? StandardSample : StandardPreparationName;
  if (TestIndex.count(Name)) Name = Tr("Plate", "标准品");
  Standard.Prep.Name = Name;
  Out.Preparations.push_back(std::move(Standard.Prep));
  for (Gathered& T : Tests) Out.Preparations.push_back(std::move(T.Prep));
  return true;
}

bool AssignPotency(std::vector<Preparation>& Preparations, const std::string& Name, double Value) {
  for (std::size_t I = 0; I < Preparations.size(); ++I) {
    const bool StandardWord = I == 0 && (Name == "std" || Name == "standard" || Name == "标准品");
    if (Preparations[I].Name == Name || StandardWord) {
      Preparations[I].Assigned = Value;
      return true;
    }
  }
  return false;
}

PlateAssay AnalysePlate(const Plate& P, const PotencyOptions& Options) {
  PlateAssay A;
  A.Plate = P.Name;
  if (PlatePreparations(P, A.Input, A.Problem)) A.Result = AnalysePotency(A.Input.Preparations, Options);
  return A;
}

std::string PlateAssayReport(const PlateAssay& A) {
  std::string Text = Tr("Plate", "板 ") + A.Plate + "\r\n";
  if (!A.Problem.empty()) return Text + A.Problem + "\r\n";
  for (const std::string& Note : A.Input.Notes) Text += Tr("Plate", "说明: ") + Note + "\r\n";
  return Text + BuildPotencyReport(A.Result);
}

std::vector<TestCombination> CombinePlateAssays(const std::vector<PlateAssay>& Assays, double Level) {
  std::vector<std::string> Tests;
  std::map<std::string, std::vector<AssayLogPotency>> Of;
  for (const PlateAssay& A : Assays) {
    if (!A.Problem.empty() || !A.Result.Ok) continue;
    for (const PotencyEstimate& E : A.Result.Tests) {
      auto& List = Of[E.Test];
      if (List.empty()) Tests.push_back(E.Test);
      List.push_back(LogPotencyOf(E, A.Plate));
    }
  }
  std::vector<TestCombination> Out;
  for (const std::string& Test : Tests) Out.push_back({Test, CombineAssays(Of[Test], Level)});
  return Out;
}

}  // namespace quorvel
