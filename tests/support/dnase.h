// The DNase ELISA, run 2 (a public data set; samples/dnase.csv holds the same plate): 8 standard levels in
// duplicate, wells A1..B8 in file order.
#pragma once

#include <string>
#include <vector>

namespace quorvel::testing {

struct DnaseWell {
  std::string Well;
  double Dose, Response;
};

inline const std::vector<DnaseWell>& DnaseRun2() {
  static const std::vector<DnaseWell> Wells{
      {"A1", 0.04882812, 0.045}, {"A2", 0.04882812, 0.05}, {"A3", 0.1953125, 0.137}, {"A4", 0.1953125, 0.123},
      {"A5", 0.390625, 0.225},   {"A6", 0.390625, 0.207},  {"A7", 0.78125, 0.401},   {"A8", 0.78125, 0.383},
      {"B1", 1.5625, 0.672},     {"B2", 1.5625, 0.681},    {"B3", 3.125, 1.116},     {"B4", 3.125, 1.078},
      {"B5", 6.25, 1.554},       {"B6", 6.25, 1.526},      {"B7", 12.5, 1.932},      {"B8", 12.5, 1.914},
  };
  return Wells;
}

}  // namespace quorvel::testing
