// Running a piece of a test in a child process of its own, for what must
// not touch the test process: a lowered limit, another user, a signal.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tabrix::testing {

// Exit code of a child whose body threw.
inline constexpr int kChildThrew = 126;

// Runs `body` in a child process and answers its exit code (-signal when a
// signal ended it, kChildThrew when `body` threw, -1000 when no child could
// be made or waited for). Nothing thrown leaves the child: it would go on
// running the rest of the test program beside its parent.
inline int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    int code = kChildThrew;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace tabrix::testing
