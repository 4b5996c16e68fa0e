#pragma once

// runApart(work, what): runs `work` in a child process of its own and returns its figures, a trivially
// copyable record that comes back through a pipe. Each run then starts from a fresh process (its memory, the
// library's caches), so that runs of several shapes compare. `what` names a run in the message of a child
// that ended without its figures, after which the benchmark exits.
//
//   const Run run = bench::runApart([&] { return runFlood(shape, length); }, "a run");

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace velmora::bench {

template <typename Work>
auto runApart(Work work, const char* what) {
  using Figures = decltype(work());
  static_assert(std::is_trivially_copyable_v<Figures>, "the figures cross a pipe byte by byte");
  int ends[2];
  if (pipe(ends) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const Figures figures = work();
    const bool written = write(ends[1], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
    _exit(written ? 0 : 1);
  }
  close(ends[1]);
  Figures figures;
  const bool read = ::read(ends[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!read) {
    std::fprintf(stderr, "%s's process ended without its figures\n", what);
    std::exit(1);
  }
  return figures;
}

}  // namespace velmora::bench
