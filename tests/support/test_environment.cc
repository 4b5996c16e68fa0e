#include "tests/support/test_environment.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace velmora::testing {
namespace {
std::string& root() {
  static std::string path;
  return path;
}
}  // namespace

void prepareHermeticEnvironment() {
  std::setlocale(LC_ALL, "C");
  g_setenv("LC_ALL", "C", TRUE);
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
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
