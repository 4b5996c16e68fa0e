#include "tests/support/test_environment.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <pthread.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace velmora::testing {
namespace {
std::string& root() {
  static std::string path;
  return path;
}

// Which fatal messages end the program: all of them but one fault of GStreamer 1.22's RTP session (its
// RTCP thread, "rtpsession-rtcp", walks the session's sources while a source is added to them, and GLib's
// walk reports the change and stops). It comes and goes with the threads' timing once media flows, nothing
// of ours touches those sources, and the walk only ends early for that one report. The message is still
// printed.
gboolean fatalUnlessKnownLibraryFault(const gchar* domain, GLogLevelFlags level, const gchar* message,
                                      gpointer) {
  if (!(level & G_LOG_LEVEL_CRITICAL) || !domain || std::string_view(domain) != "GLib" || !message)
    return TRUE;
  char thread[16] = {};
  if (pthread_getname_np(pthread_self(), thread, sizeof thread) != 0) return TRUE;
  return !(std::string_view(thread) == "rtpsession-rtcp" &&
           std::string_view(message) ==
               "g_hash_table_foreach: assertion 'version == hash_table->version' failed");
}
}  // namespace

void prepareHermeticEnvironment() {
  std::setlocale(LC_ALL, "C");
  g_setenv("LC_ALL", "C", TRUE);
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
  g_test_log_set_fatal_handler(&fatalUnlessKnownLibraryFault, nullptr);
  const char* base = g_getenv("VELMORA_TEST_TMP");
  std::string parent = base && *base ? base : g_get_tmp_dir();
  g_mkdir_with_parents(parent.c_str(), 0700);
  std::string pattern = parent + "/run-XXXXXX";
  char* made = g_mkdtemp(pattern.data());
  if (!made) throw std::runtime_error("cannot create the test folder under " + parent);
  root() = made;
  for (const char* sub : {"home", "data", "config", "cache"}) {
    g_mkdir_with_parents((root() + "/" + sub).c_str(), 0700);
  }
  g_setenv("HOME", (root() + "/home").c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (root() + "/data").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", (root() + "/config").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (root() + "/cache").c_str(), TRUE);
}

int finishHermeticEnvironment(int result) {
  if (root().empty()) return result;
  if (result != 0 || g_getenv("VELMORA_KEEP_TEST_TMP")) {
    std::fprintf(stderr, "the test's files are kept in %s\n", root().c_str());
    return result;
  }
  std::error_code error;
  std::filesystem::remove_all(root(), error);
  if (error) std::fprintf(stderr, "could not remove %s: %s\n", root().c_str(), error.message().c_str());
  root().clear();
  return result;
}

std::string makeTempDir(const std::string& prefix) {
  if (root().empty()) prepareHermeticEnvironment();
  std::string pattern = root() + "/" + prefix + "-XXXXXX";
  char* made = g_mkdtemp(pattern.data());
  if (!made) throw std::runtime_error("cannot create a test folder");
  return made;
}

}  // namespace velmora::testing
