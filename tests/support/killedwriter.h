// killedwriter: a writer in a child process, killed with SIGKILL once it has written, and the folder it
// wrote into, to see what such a kill leaves behind.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel::testing {

class KilledWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Pattern = (std::filesystem::temp_directory_path() / "killedwriter_XXXXXX").string();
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

  // A child process that runs Write(Wait); Wait reports through a pipe that it has written and waits to be
  // killed. Returns once the child has reported (or ended).
  template <class F>
  pid_t StartWriter(F Write) {
    int Pipe[2];
    EXPECT_EQ(::pipe(Pipe), 0);
    const pid_t Child = ::fork();
    if (Child == 0) {
      ::close(Pipe[0]);
      Write([&] {
        const char Ready = 'r';
        if (::write(Pipe[1], &Ready, 1) != 1) std::_Exit(3);
        for (;;) ::pause();
      });
      std::_Exit(0);
    }
    ::close(Pipe[1]);
    char Ready = 0;
    EXPECT_EQ(::read(Pipe[0], &Ready, 1), 1);
    ::close(Pipe[0]);
    return Child;
  }

  static void Kill(pid_t Child) {
    ::kill(Child, SIGKILL);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
  }

  std::string Folder;
};

}  // namespace quorvel::testing
