/*
 * Ties a uniquely named folder to an object's lifetime, with removeTree doing the recursive
 * deletion.
 */
#include "clientcore/core/utils/temporary_folder.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <stdexcept>

namespace velmora::utils {

TemporaryFolder::TemporaryFolder(const std::string& parent, const std::string& prefix) {
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  // g_mkdtemp_full replaces the X characters in place, so pattern holds the real name afterwards.
  if (!g_mkdtemp_full(pattern.data(), 0700)) {
    throw std::runtime_error("cannot create a temporary folder in " + parent);
  }
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() { removeTree(path_); }

void removeTree(const std::string& path) {
  GStatBuf info;
  // lstat reports a link itself, so a link to a folder is unlinked, not entered.
  if (g_lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
      while (const char* name = g_dir_read_name(dir)) removeTree(path + "/" + name);
      g_dir_close(dir);
    }
    // g_rmdir removes only an empty folder, so the contents go first.
    g_rmdir(path.c_str());
  } else {
    g_unlink(path.c_str());
  }
}

}  // namespace velmora::utils
