#pragma once

// LibsecretSecureStore: the SecureStore on the desktop keyring (the Secret Service on the session bus,
// reached through libsecret). Entries live in the default collection under the application's own schema,
// named after the application id, with one attribute "key"; other programs' entries are never read or
// touched.
//
// Every call is asynchronous and has a time limit: a keyring that is absent, locked away or hung gives a
// SecureStoreError, never a hang. Values are stored as bytes, so any text round-trips unchanged. Error
// messages name the operation and the key, never the value.
//
// The keyring daemon may restart while the program runs. libsecret keeps one connection to the Secret Service
// for the whole process, with the session it opened on the daemon it first reached; stores share it. So the
// stores drop that connection when the daemon leaves the bus, and a call that fails because the daemon or its
// session is gone drops it and is made once more on a fresh one, within the same time limit. Any other
// failure, and a second one, is reported; a cancelled call is never made again.

#include <libsecret/secret.h>

#include <chrono>
#include <string>

#include "engine/platform/secure_store.h"

namespace velmora::plugins {

class LibsecretSecureStore : public engine::platform::SecureStore {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{15000};

  explicit LibsecretSecureStore(std::string schemaName,
                                std::chrono::milliseconds timeLimit = kDefaultTimeLimit);
  ~LibsecretSecureStore() override;
  LibsecretSecureStore(const LibsecretSecureStore&) = delete;
  LibsecretSecureStore& operator=(const LibsecretSecureStore&) = delete;

  engine::Task<std::optional<std::string>> read(std::string key) override;
  engine::Task<void> write(std::string key, std::string value) override;
  engine::Task<void> remove(std::string key) override;
  engine::Task<std::map<std::string, std::string>> readAll() override;

  const std::string& schemaName() const { return schemaName_; }

 private:
  std::string schemaName_;
  std::chrono::milliseconds timeLimit_;
  SecretSchema* schema_;
};

}  // namespace velmora::plugins
