// main() of the headless test programs. Runs are hermetic: the C locale, and HOME and the XDG folders inside
// the build tree so that no test reads or writes the developer's own files.
#include <dlfcn.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_environment.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
std::size_t threadCount() {
  std::error_code error;
  std::size_t count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

// The leak check at exit stops every thread to read its stack, and a thread that is ending in that moment
// crashes the check ("Tracer caught signal 11"), as does the thread-local storage of an idle media thread.
// The media libraries end their worker threads lazily: GLib's thread pools keep idle ones and let others go
// as they finish. So the idle ones are told to go, and the program returns once the number of its threads has
// stayed the same for a while. Nothing signals a thread's end to its pool's user, so this looks (bounded, and
// only in the sanitized build).
void letWorkerThreadsEnd() {
  // GStreamer keeps its streaming threads in a pool of its own, which it frees for test programs on asking.
  // Looked up rather than linked: most programs never load it.
  using Cleanup = void (*)();
  if (auto cleanup = reinterpret_cast<Cleanup>(dlsym(RTLD_DEFAULT, "gst_task_cleanup_all"))) cleanup();
  g_thread_pool_set_max_unused_threads(0);
  g_thread_pool_stop_unused_threads();
  std::size_t last = threadCount();
  int steady = 0;
  for (int look = 0; look < 500 && steady < 5; ++look) {
    g_usleep(10 * 1000);
    const std::size_t now = threadCount();
    steady = now == last ? steady + 1 : 0;
    last = now;
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  velmora::testing::prepareHermeticEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
  letWorkerThreadsEnd();
#endif
  return velmora::testing::finishHermeticEnvironment(result);
}
