// A replacement killed while it writes leaves nothing behind: its temporary file has no name, or one the
// next replacement in that folder recognises and removes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plate/atomicfile.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class KilledWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Pattern = (fs::temp_directory_path() / "atomicfile_test_XXXXXX").string();
    ASSERT_NE(::mkdtemp(Pattern.data()), nullptr);
    Folder = Pattern;
  }
  void TearDown() override { fs::remove_all(Folder); }

  std::vector<std::string> Entries() const {
    std::vector<std::string> Out;
    for (const auto& E : fs::directory_iterator(Folder)) Out.push_back(E.path().filename().string());
    std::sort(Out.begin(), Out.end());
    return Out;
  }

  // A child process that starts Write, reports through a pipe when it has written, and waits to be killed.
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

TEST_F(KilledWriter, LeavesNoFileBehind) {
  const std::string Path = Folder + "/out.csv";
  // Through the interface a library uses (it opens the file by name) and through pieces of bytes.
  Kill(StartWriter([&](auto Wait) {
    WriteFileAtomically(Path, [&](const std::string& Temporary) {
      std::ofstream(Temporary, std::ios::binary) << std::string(1 << 20, 'x');
      Wait();
    });
  }));
  EXPECT_EQ(Entries(), std::vector<std::string>{});
  Kill(StartWriter([&](auto Wait) {
    AtomicFile File(Path);
    File.Write(std::string(1 << 20, 'x'));
    Wait();
  }));
  EXPECT_EQ(Entries(), std::vector<std::string>{});
}

TEST_F(KilledWriter, NamedLeftoverIsRemovedByTheNextReplacementOnceItsProcessIsGone) {
  // A writer that still runs keeps its file.
  const pid_t Alive = StartWriter([&](auto Wait) {
    AtomicFile File(Folder + "/other.csv", AtomicFile::Temporary::Named);
    Wait();
  });
  Kill(StartWriter([&](auto Wait) {
    AtomicFile File(Folder + "/book.xlsx", AtomicFile::Temporary::Named);
    File.Write(std::string(1 << 20, 'x'));
    Wait();
  }));
  const std::vector<std::string> Before = Entries();
  WriteFileAtomically(Folder + "/book.xlsx", "new");
  const std::vector<std::string> After = Entries();
  Kill(Alive);
  ASSERT_EQ(Before.size(), 2u);
  EXPECT_EQ(Before[0].rfind(".book.xlsx.", 0), 0u) << Before[0];
  ASSERT_EQ(After.size(), 2u);
  EXPECT_EQ(After[0].rfind(".other.csv." + std::to_string(Alive) + ".", 0), 0u) << After[0];
  EXPECT_EQ(After[1], "book.xlsx");
}

}  // namespace
}  // namespace quorvel
