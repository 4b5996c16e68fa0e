#pragma once

// Folders for what a benchmark writes (preferences, journals, caches): all inside one folder of the system's
// temporary folder, made at the first ask and removed when the process that made it ends, so that runs leave
// nothing behind. A forked run's child shares its parent's folder and leaves it alone.

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace velmora::bench {

namespace folder_detail {
// Kept on the heap for the life of the process: the exit handler runs after function-local statics go.
inline std::string* root = nullptr;
inline pid_t maker = 0;

inline void removeRoot() {
  if (!root || getpid() != maker) return;
  std::error_code error;
  std::filesystem::remove_all(*root, error);
}
}  // namespace folder_detail

// A new empty folder named after `name`, unique per call.
inline std::string benchFolder(const std::string& name) {
  if (!folder_detail::root) {
    char* made = g_dir_make_tmp("velmora-bench-XXXXXX", nullptr);
    if (!made) throw std::runtime_error("cannot make a folder in the temporary folder");
    folder_detail::root = new std::string(made);
    g_free(made);
    folder_detail::maker = getpid();
    std::atexit(&folder_detail::removeRoot);
  }
  std::string pattern = *folder_detail::root + "/" + name + "-XXXXXX";
  if (!g_mkdtemp(pattern.data())) throw std::runtime_error("cannot make the folder " + pattern);
  return pattern;
}

}  // namespace velmora::bench
