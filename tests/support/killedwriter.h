// killedwriter: a writer in a child process, killed with SIGKILL once it has written, and the folder it
// wrote into, to see what such a kill leaves behind.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/tempfolder.h"

namespace quorvel::testing {

class KilledWriter : public TempFolder {
 protected:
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

};

}  // namespace quorvel::testing
