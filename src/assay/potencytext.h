// potencytext: the relative-potency report in Chinese, in the report's fixed-width style (a Chinese
// character two cells wide, lines ending in CR LF) with the pharmacopoeia's terms: the preparations' means
// and CVs, the analysis of variance or the shared curve, each test's potency with its limits, relative to
// the assumed potency and to the estimate, g, the validity flags, the equivalence test; and the combination
// of several assays of one test.
#pragma once

#include <string>

#include "assay/potency.h"

namespace quorvel {

// The whole report of one assay; a refused analysis is its message.
std::string BuildPotencyReport(const PotencyResult& Result);

// The combination of the assays of Test.
std::string BuildCombinationReport(const std::string& Test, const Combination& C, double Level = 0.95);

// The model and the response transform as the report's heading names them ("平行线法 (反应对剂量的对数)",
// "log10"; "" for a transform code out of range).
std::string PotencyModelChinese(PotencyModel Model);
std::string PotencyTransformChinese(int Code);

// A PotencyReason in Chinese words; an unknown reason as it is.
std::string PotencyReasonChinese(const std::string& Reason);
// The flags in Chinese, joined by "、": 回归不显著, 偏离平行显著, 偏离直线显著, g>=1 可信限无界, 只有一个剂量,
// 没有重复, 设计不完整, 不等效, 拟合失败, 可靠性未能检验.
std::string PotencyFlagTextChinese(unsigned Flags);
// The analysis of variance's source in the pharmacopoeia's term (制剂间 ... 总和).
std::string AnovaSourceChinese(const std::string& Source);

}  // namespace quorvel
