// The DNase ELISA standards of the worked example (samples/dnase.csv): run 2 of the public DNase data
// (recombinant DNase I in rat serum, doses in ng/ml; R's datasets, after Davidian and Giltinan, 1995),
// eight doses in duplicate, wells A1..B8, as they are typed.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::testing {

// Dose and response texts, in the sample file's order (wells A1..A8, B1..B8).
inline constexpr std::array<std::pair<const char*, const char*>, 16> DnaseStandardTexts{{
    {"0.04882812", "0.045"}, {"0.04882812", "0.05"}, {"0.1953125", "0.137"}, {"0.1953125", "0.123"},
    {"0.390625", "0.225"},   {"0.390625", "0.207"},  {"0.78125", "0.401"},   {"0.78125", "0.383"},
    {"1.5625", "0.672"},     {"1.5625", "0.681"},    {"3.125", "1.116"},     {"3.125", "1.078"},
    {"6.25", "1.554"},       {"6.25", "1.526"},      {"12.5", "1.932"},      {"12.5", "1.914"},
}};

// The same as text pairs of the caller's string type (std::string, QString) in the caller's list type.
template <class Text = std::string, class List = std::vector<std::pair<Text, Text>>>
List DnaseStandardRows() {
  List Rows;
  for (const auto& [Dose, Response] : DnaseStandardTexts) Rows.emplace_back(Text(Dose), Text(Response));
  return Rows;
}

struct DnaseWell {
  std::string Well;
  double Dose, Response;
};

// The same as wells with their names and numbers.
inline const std::vector<DnaseWell>& DnaseRun2() {
  static const std::vector<DnaseWell> Wells = [] {
    std::vector<DnaseWell> Out;
    for (std::size_t I = 0; I < DnaseStandardTexts.size(); ++I)
      Out.push_back({std::string(1, I < 8 ? 'A' : 'B') + std::to_string(I % 8 + 1),
                     std::stod(DnaseStandardTexts[I].first), std::stod(DnaseStandardTexts[I].second)});
    return Out;
  }();
  return Wells;
}

}  // namespace quorvel::testing
