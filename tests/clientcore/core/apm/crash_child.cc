// A program that ends in a crash, for the crash-report tests: it installs the fatal handlers into <folder>,
// then ends as <how> says.
//
//   crash_child <folder> terminate   an exception that nothing catches (its text holds a token)
//   crash_child <folder> segv        a segmentation fault
//   crash_child <folder> abort       abort()
//   crash_child <folder> overflow    a runaway recursion on a worker thread of a BackgroundQueue

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "clientcore/core/apm/crash_reports.h"
#include "engine/async/background_queue.h"

namespace {

[[noreturn]] void throwUncaught() {
  throw std::runtime_error("disk full, see https://files.example.test/upload?token=s3cr3t-value");
}

// Never false: the compiler cannot prove the recursion endless, and keeps it as written.
volatile bool deeper = true;

// Each frame holds a page that the call after it still reads, so that no frame is folded away.
int recurse(int depth) {
  volatile char page[1024];
  page[0] = static_cast<char>(depth);
  if (!deeper) return depth;
  return recurse(depth + 1) + page[0];
}

[[noreturn]] void overflowOnAWorker() {
  auto* queue = new velmora::engine::BackgroundQueue("overflow");
  queue->post([] { return recurse(0); });
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: crash_child <folder> terminate|segv|abort|overflow\n");
    return 2;
  }
  // No core file left behind by the test.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  velmora::crash::installFatalHandlers(argv[1]);
  const std::string how = argv[2];
  if (how == "terminate") throwUncaught();
  if (how == "segv") std::raise(SIGSEGV);
  if (how == "abort") std::abort();
  if (how == "overflow") overflowOnAWorker();
  std::fprintf(stderr, "crash_child: unknown way to end %s\n", argv[2]);
  return 2;
}
