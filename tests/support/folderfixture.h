// folderfixture: a test with a fresh folder of its own, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel::testing {

class FolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Pattern = (std::filesystem::temp_directory_path() / "quorvel_test_XXXXXX").string();
    ASSERT_NE(::mkdtemp(Pattern.data()), nullptr);
    Folder = Pattern;
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  // Every name in the folder (hidden ones too), sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> Out;
    for (const auto& E : std::filesystem::directory_iterator(Folder)) Out.push_back(E.path().filename().string());
    std::sort(Out.begin(), Out.end());
    return Out;
  }

  std::string Folder;
};

}  // namespace quorvel::testing
