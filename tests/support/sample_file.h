// The source tree's files for the tests that read the shipped samples.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace quorvel::testing {

// The source tree's file: above this header (when __FILE__ is absolute), the test executable (built inside
// the tree) or the working folder; "" when none has it.
inline std::string SampleFile(const std::string& Relative) {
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

}  // namespace quorvel::testing
