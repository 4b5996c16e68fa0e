#include "plugins/local_timezone/system_local_time_zone.h"

#include <glib.h>

#include <memory>

namespace velmora::plugins {

SystemLocalTimeZone::SystemLocalTimeZone(std::string etcDir, std::string zoneInfoDir)
    : etcDir_(std::move(etcDir)), zoneInfoDir_(std::move(zoneInfoDir)) {}

std::string SystemLocalTimeZone::ianaName() const {
  if (auto name = fromGlib()) return *name;
  if (auto name = fromLocaltimeLink()) return *name;
  if (auto name = fromTimezoneFile()) return *name;
  return "UTC";
}

bool SystemLocalTimeZone::isUsableName(const std::string& name) const {
  if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/') return false;
  if (name.find("..") != std::string::npos || name.find("//") != std::string::npos) return false;
  for (unsigned char c : name) {
    if (!(g_ascii_isalnum(c) || c == '/' || c == '_' || c == '-' || c == '+')) return false;
  }
  if (!g_file_test(zoneInfoDir_.c_str(), G_FILE_TEST_IS_DIR)) return true;
  return g_file_test((zoneInfoDir_ + "/" + name).c_str(), G_FILE_TEST_IS_REGULAR);
}

std::optional<std::string> SystemLocalTimeZone::fromGlib() const {
  std::unique_ptr<GTimeZone, decltype(&g_time_zone_unref)> zone(g_time_zone_new_local(), &g_time_zone_unref);
  const char* identifier = g_time_zone_get_identifier(zone.get());
  if (!identifier) return std::nullopt;
  std::string name = identifier;
  // TZ may name a zone file with a leading colon (":Europe/Berlin"), and GLib passes that on.
  if (!name.empty() && name.front() == ':') name.erase(0, 1);
  if (!isUsableName(name)) return std::nullopt;
  return name;
}

std::optional<std::string> SystemLocalTimeZone::fromLocaltimeLink() const {
  std::unique_ptr<char, decltype(&g_free)> target(g_file_read_link((etcDir_ + "/localtime").c_str(), nullptr),
                                                  &g_free);
  if (!target) return std::nullopt;
  std::string path = target.get();
  const std::string marker = "zoneinfo/";
  auto at = path.rfind(marker);
  if (at == std::string::npos) return std::nullopt;
  std::string name = path.substr(at + marker.size());
  // Some systems link into the "posix/" or "right/" copies of the database.
  for (const char* prefix : {"posix/", "right/"}) {
    if (g_str_has_prefix(name.c_str(), prefix)) name.erase(0, std::string(prefix).size());
  }
  if (!isUsableName(name)) return std::nullopt;
  return name;
}

std::optional<std::string> SystemLocalTimeZone::fromTimezoneFile() const {
  gchar* contents = nullptr;
  if (!g_file_get_contents((etcDir_ + "/timezone").c_str(), &contents, nullptr, nullptr)) return std::nullopt;
  std::string text = contents;
  g_free(contents);
  std::string name = text.substr(0, text.find('\n'));
  name.erase(0, name.find_first_not_of(" \t"));
  name.erase(name.find_last_not_of(" \t\r") + 1);
  if (!isUsableName(name)) return std::nullopt;
  return name;
}

}  // namespace velmora::plugins
