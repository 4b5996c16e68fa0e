/*
 * Answers where the application may keep its files, using GLib's user data and temporary folders.
 */
#include "plugins/engine_context/installation_context.h"

#include <glib.h>

#include <cerrno>
#include <stdexcept>

namespace velmora::plugins {

InstallationContext::InstallationContext(engine::platform::PackageInfo package)
    : package_(std::move(package)) {}

std::string InstallationContext::applicationSupportDirectory() const {
  std::string folder = std::string(g_get_user_data_dir()) + "/" + package_.applicationId;
  // An existing folder counts as success, so repeated calls are fine; the mode 0700 applies only
  // to folders created here.
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    throw std::runtime_error("Cannot create the application folder " + folder + ": " + g_strerror(errno));
  }
  return folder;
}

std::string InstallationContext::temporaryDirectory() const { return g_get_tmp_dir(); }

}  // namespace velmora::plugins
