// A replacement killed while it writes leaves nothing behind: its temporary file has no name, or one the
// next replacement in that folder recognises and removes.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plate/atomicfile.h"
#include "support/killedwriter.h"

namespace quorvel {
namespace {

using testing::KilledWriter;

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
