#pragma once

// Finding the application's own files at run time: the tray icon, the ringtone. They sit in a folder
// "assets" beside the program in a build tree (build/assets/icons/tray_icon.png next to build/velmora), and
// in the installation's data folder once installed (<prefix>/share/velmora/assets). The folder beside the
// program wins, so that a build run from the tree uses its own files even when an older installation exists.
//
// A name is a relative path inside the assets folder ("icons/tray_icon.png"). Names that could leave the
// folder (absolute, "..", empty segments, backslashes, control characters) are refused, so that no reference
// that reaches here from elsewhere can name another file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The path of the asset `name`, or nullopt when the name is refused or no folder holds it.
std::optional<std::string> assetPath(std::string_view name);

// The folders assetPath looks in, in order: the program's folder followed by "/assets" (found through
// /proc/self/exe), then the installed assets folder.
std::vector<std::string> assetFolders();

// assetPath over the given folders, for tests.
std::optional<std::string> findAsset(std::string_view name, const std::vector<std::string>& folders);

// Whether `name` is a plain relative path that stays inside the assets folder.
bool isSafeAssetName(std::string_view name);

}  // namespace velmora
