// sourcefile: files of the source tree (samples, fixtures) for the tests, wherever the test runs.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quorvel::testing {

// The source tree's file at Relative: found above this header (when __FILE__ is absolute), the test
// executable (built inside the tree) or the working folder; "" when none holds it.
inline std::string SourceFile(const std::string& Relative) {
  namespace fs = std::filesystem;
  std::error_code Ignored;
  for (fs::path Start : {fs::path(__FILE__).parent_path(), fs::read_symlink("/proc/self/exe", Ignored).parent_path(),
                         fs::current_path(Ignored)}) {
    for (fs::path Dir = Start; !Dir.empty(); Dir = Dir.parent_path()) {
      if (fs::exists(Dir / Relative, Ignored) && fs::exists(Dir / "src/plate/plate.h", Ignored))
        return (Dir / Relative).string();
      if (Dir == Dir.parent_path()) break;
    }
  }
  return {};
}

// The bytes of the source tree's file at Relative ("" when it is not found).
inline std::string SourceBytes(const std::string& Relative) {
  std::ifstream In(SourceFile(Relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

}  // namespace quorvel::testing
