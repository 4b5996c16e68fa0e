/*
 * Lists the program's own folders and tightens each of them in turn.
 */
#include "clientcore/app/private_folders.h"

#include <glib.h>

#include "clientcore/core/utils/platform_utils.h"
#include "clientcore/core/utils/private_files.h"
#include "engine/platform/json_preferences.h"

namespace velmora {

// GLib owns the cache path, so it is copied, not freed; "/home/u/.cache" yields
// "/home/u/.cache/velmora".
std::vector<std::string> privateFolders() {
  return {PlatformUtils::applicationSupportDirectory(),
          engine::platform::JsonPreferences::defaultFolder("velmora"),
          std::string(g_get_user_cache_dir()) + "/velmora"};
}

void tightenPrivateFolders() {
  for (const std::string& folder : privateFolders()) utils::tightenPrivateTree(folder);
}

}  // namespace velmora
