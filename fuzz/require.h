// require: the invariant checks of the fuzz targets. A broken invariant aborts, so libFuzzer keeps the
// input as a crash and prints the reason.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_REQUIRE(Condition)                                                                  \
  do {                                                                                           \
    if (!(Condition)) {                                                                          \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #Condition); \
      std::abort();                                                                              \
    }                                                                                            \
  } while (false)
