// tempfolder: a fresh folder under /tmp for a test's files, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel::testing {

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char Template[] = "/tmp/plate_test_XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Folder = Template;
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> Out;
    for (const auto& E : std::filesystem::directory_iterator(Folder)) Out.push_back(E.path().filename().string());
    std::sort(Out.begin(), Out.end());
    return Out;
  }
  // Writes Bytes to the file Name in the folder; its path.
  std::string Write(const std::string& Name, const std::string& Bytes) const {
    const std::string Path = Folder + "/" + Name;
    std::ofstream(Path, std::ios::binary) << Bytes;
    return Path;
  }
  static std::string Contents(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
  std::string Folder;
};

}  // namespace quorvel::testing
