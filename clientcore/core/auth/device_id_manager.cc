#include "clientcore/core/auth/device_id_manager.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <exception>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/platform_utils.h"
#include "clientcore/core/utils/uuid.h"

namespace velmora {
namespace {

constexpr const char* kLogName = "DeviceIdManager";

std::string prefixOf(const std::string& id) { return id.substr(0, 8); }

}  // namespace

DeviceIdManager::DeviceIdManager(engine::platform::SecureStore& store, std::string fallbackFilePath)
    : store_(store), fallbackFilePath_(std::move(fallbackFilePath)) {}

std::string DeviceIdManager::defaultFallbackFilePath() {
  return PlatformUtils::applicationSupportDirectory() + "/device_id";
}

engine::Task<std::string> DeviceIdManager::getOrCreateDeviceId() {
  if (!cachedDeviceId_.empty() && !cachedIsFallback_) co_return cachedDeviceId_;
  auto turn = co_await oneAtATime_.acquire();
  if (!cachedDeviceId_.empty() && !cachedIsFallback_) co_return cachedDeviceId_;

  std::string failure;
  std::string id;
  try {
    std::optional<std::string> stored = co_await store_.read(std::string(kStorageKey));
    if (stored && !stored->empty()) {
      id = *stored;
      devLog("Retrieved existing device ID", kLogName, {.payload = {{"prefix", prefixOf(id)}}});
    } else {
      // There is no platform-stable device id on this desktop. An id kept in the file (from a launch without
      // a keyring) or handed out earlier in this run stays the id, so that the device does not change.
      const auto kept = readFallbackFile();
      const bool reused = kept || !cachedDeviceId_.empty();
      id = kept ? *kept : (!cachedDeviceId_.empty() ? cachedDeviceId_ : utils::uuidV4());
      co_await store_.write(std::string(kStorageKey), id);
      if (reused) {
        devLog("Stored kept device ID in secure storage", kLogName, {.payload = {{"prefix", prefixOf(id)}}});
      } else {
        devLog("Generated new device ID", kLogName,
               {.payload = {{"prefix", prefixOf(id)}, {"derivedFromAndroidId", false}}});
      }
    }
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown failure";
  }
  if (!failure.empty()) co_return idFromKeyringFailure(failure);

  cachedDeviceId_ = id;
  cachedIsFallback_ = false;
  if (readFallbackFile() != id && !writeFallbackFile(id)) {
    devLog("Could not keep the device ID in the data folder", kLogName,
           {.payload = {{"prefix", prefixOf(id)}}});
  }
  co_return id;
}

std::string DeviceIdManager::idFromKeyringFailure(const std::string& error) {
  devError("Error accessing storage", {.name = kLogName, .error = error});
  if (!cachedDeviceId_.empty()) return cachedDeviceId_;
  cachedIsFallback_ = true;
  if (const auto kept = readFallbackFile()) {
    cachedDeviceId_ = *kept;
    devWarn("Using device ID kept in the data folder; secure storage unavailable", kLogName,
            {{"prefix", prefixOf(cachedDeviceId_)}}, error);
    return cachedDeviceId_;
  }
  cachedDeviceId_ = utils::uuidV4();
  if (writeFallbackFile(cachedDeviceId_)) {
    devWarn("Using device ID kept in the data folder; secure storage unavailable", kLogName,
            {{"prefix", prefixOf(cachedDeviceId_)}}, error);
  } else {
    devWarn("Using non-persistent fallback device ID; storage unavailable", kLogName,
            {{"prefix", prefixOf(cachedDeviceId_)}}, error);
  }
  return cachedDeviceId_;
}

std::optional<std::string> DeviceIdManager::readFallbackFile() const {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(fallbackFilePath_.c_str(), &contents, &length, nullptr)) return std::nullopt;
  std::string text(contents, length);
  g_free(contents);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // Anything but a well-formed id (a truncated or foreign file) is ignored and replaced.
  if (!utils::isCanonicalUuidV4(text)) return std::nullopt;
  return text;
}

bool DeviceIdManager::writeFallbackFile(const std::string& id) const {
  gchar* folder = g_path_get_dirname(fallbackFilePath_.c_str());
  const bool folderReady = g_mkdir_with_parents(folder, 0700) == 0;
  g_free(folder);
  if (!folderReady) return false;
  const std::string contents = id + "\n";
  GError* error = nullptr;
  const bool written = g_file_set_contents_full(
      fallbackFilePath_.c_str(), contents.data(), static_cast<gssize>(contents.size()),
      static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE), 0600,
      &error);
  if (error) g_error_free(error);
  return written;
}

}  // namespace velmora
