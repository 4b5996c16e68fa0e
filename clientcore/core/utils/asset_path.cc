/*
 * Turns a relative asset name into the path of an existing regular file. assetPath passes the list
 * from assetFolders to findAsset, which checks the name with isSafeAssetName before it touches a
 * folder, then probes the folders in order and returns the first hit. Nothing is kept between
 * calls, so each lookup reads the program's link and the file system again.
 */
#include "clientcore/core/utils/asset_path.h"

#include <glib.h>

namespace velmora {

bool isSafeAssetName(std::string_view name) {
  if (name.empty() || name.size() > 1024 || name.front() == '/') return false;
  std::size_t start = 0;
  // The bound includes start == size so that a trailing slash is seen: "icons/" sets start to 6,
  // which yields an empty segment and a refusal.
  while (start <= name.size()) {
    const std::size_t slash = name.find('/', start);
    const std::string_view segment =
        name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    for (const char c : segment) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f || c == '\\') return false;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr);
}

std::vector<std::string> assetFolders() {
  std::vector<std::string> folders;
  if (char* program = g_file_read_link("/proc/self/exe", nullptr)) {
    char* folder = g_path_get_dirname(program);
    folders.push_back(std::string(folder) + "/assets");
    g_free(folder);
    g_free(program);
  }
  folders.emplace_back(VELMORA_INSTALLED_ASSETS_DIR);
  return folders;
}

std::optional<std::string> findAsset(std::string_view name, const std::vector<std::string>& folders) {
  if (!isSafeAssetName(name)) return std::nullopt;
  for (const auto& folder : folders) {
    if (folder.empty()) continue;
    std::string path = folder + "/" + std::string(name);
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> assetPath(std::string_view name) { return findAsset(name, assetFolders()); }

}  // namespace velmora
