#pragma once

// The folders the program keeps its own files in, under the user's data and cache folders, and their
// tightening at start: what an earlier version made readable by other local users (folders 0755, files
// 0644) is made private before anything opens it.

#include <string>
#include <vector>

namespace velmora {

// The application's data folder, the preferences' own folder and the cache folder of recordings and clips.
std::vector<std::string> privateFolders();

// Tightens every folder of privateFolders() to 0700 and every file in them to 0600.
void tightenPrivateFolders();

}  // namespace velmora
