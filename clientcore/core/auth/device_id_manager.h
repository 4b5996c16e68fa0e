#pragma once

// DeviceIdManager: the stable id of this installation (a version-4 UUID in canonical lower-case form), sent
// with device registration, sign-in, the event stream and notification approvals. The start-up owns the one
// instance and asks for the id before anything else does.
//
// The id lives in the desktop keyring under "velmora_device_id". A desktop without a keyring must not become
// a new device at every launch, so the id is also kept in a file readable only by the user under the user's
// data folder (it is an identifier, not a secret): when the keyring does not answer the file's id is used,
// and when the keyring answers but is empty the file's id moves into it. Only when neither can be read or
// written does the id live in memory for this run; every later call then tries the keyring again.
//
// getOrCreateDeviceId never fails. Concurrent first calls wait for one another, so one process never hands
// out two ids.

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/storage/async_turn_queue.h"
#include "engine/async/task.h"
#include "engine/platform/secure_store.h"

namespace velmora {

class DeviceIdManager {
 public:
  static constexpr std::string_view kStorageKey = "velmora_device_id";

  // `fallbackFilePath` is where the id is kept beside the keyring; by default defaultFallbackFilePath().
  explicit DeviceIdManager(engine::platform::SecureStore& store,
                           std::string fallbackFilePath = defaultFallbackFilePath());

  engine::Task<std::string> getOrCreateDeviceId();

  // True while the id handed out was not stored in the keyring.
  bool isFallback() const { return cachedIsFallback_; }

  // The application-support folder followed by "/device_id".
  static std::string defaultFallbackFilePath();

 private:
  std::string idFromKeyringFailure(const std::string& error);
  std::optional<std::string> readFallbackFile() const;
  bool writeFallbackFile(const std::string& id) const;

  engine::platform::SecureStore& store_;
  std::string fallbackFilePath_;
  std::string cachedDeviceId_;
  bool cachedIsFallback_ = false;
  AsyncTurnQueue oneAtATime_;
};

}  // namespace velmora
