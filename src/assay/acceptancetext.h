// acceptancetext: the run's verdict, the model comparison and the outliers as sections of the report, in its
// fixed-width style (Chinese labels, a Chinese character two cells wide, lines ending in CR LF, "------" for an
// undefined number with the reason in words). Each section shows its evidence: the rule, the counts, the
// limits and every reason.
#pragma once

#include <string>

#include "assay/acceptance.h"
#include "assay/comparison.h"
#include "assay/outliers.h"

namespace quorvel {

// "运行判定": the verdict and every reason, the standards' levels with their limits and verdicts and the
// count ("8 个水平中 7 个合格"), the QC wells with nominal, found, recovery, limit and verdict, and the counts
// ("6 个质控孔中 5 个合格; LQC 2/2, MQC 1/2, HQC 2/2"), each rule stated with the rules' own numbers.
std::string BuildAcceptanceSection(const RunVerdict& Verdict, const AcceptanceRules& Rules);

// "模型比较": per fit n, p, RSS, AICc, delta AICc and Akaike weight; the F test of the 4PL against the 5PL when
// both are there; lack of fit per fit; with Auto, which model "auto" kept and why.
std::string BuildComparisonSection(const ModelComparison& Comparison, const AutoChoice* Auto = nullptr);

// "离群值": the curve test's rule and critical value, Grubbs' groups, the hook, every flagged well with its test,
// value and critical value; with Refit, the exclusions and whether the refit was made.
std::string BuildOutlierSection(const OutlierReport& Report, const OutlierRefit* Refit = nullptr);

// A reason of acceptance.h, comparison.h or outliers.h (or of stats.h) in Chinese words.
std::string QualityReasonChinese(const std::string& Reason);
// A rejected run's reason in a sentence, with its counts ("合格的质控孔不足 2/3 (6 个中 3 个)").
std::string RunReasonChinese(const RunReason& Reason, const AcceptanceRules& Rules);
// Why "auto" kept its model, in a sentence ("F 检验 P = 0.6250 >= 0.05: 5PL 没有显著改进, 保留 4PL").
std::string AutoReasonChinese(const AutoChoice& Choice);

}  // namespace quorvel
