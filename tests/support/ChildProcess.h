// Running a piece of a test in a child process of its own, for what must
// not touch the test process: a lowered limit, another user, a signal.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tabrix::testing {

// Runs `body` in a child process and answers its exit code (-signal when a
// signal ended it, -1000 when no child could be made or waited for).
inline int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace tabrix::testing
