// The tool's tests draw pictures: a QGuiApplication on the offscreen platform first.
#include <gtest/gtest.h>

#include "canvas/picture.h"

int main(int Argc, char** Argv) {
  ::testing::InitGoogleTest(&Argc, Argv);
  quorvel::EnsureImageSupport();
  return RUN_ALL_TESTS();
}
