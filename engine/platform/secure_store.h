#pragma once

// The secure credential store: small secrets kept in the desktop keyring under the application's schema.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/async/task.h"

namespace velmora::engine::platform {

// The keyring did not answer or refused the operation. The message says which and why (never the value).
class SecureStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SecureStore {
 public:
  virtual ~SecureStore() = default;
  // The stored value, or nullopt when the key has none.
  virtual Task<std::optional<std::string>> read(std::string key) = 0;
  virtual Task<void> write(std::string key, std::string value) = 0;
  // Deleting a key that has no value is not an error.
  virtual Task<void> remove(std::string key) = 0;
  virtual Task<std::map<std::string, std::string>> readAll() = 0;
};

}  // namespace velmora::engine::platform
