#pragma once

// PasskeyInfo: one passkey registered for the account, as the passkeys screen lists it.

#include <chrono>
#include <optional>
#include <string>

#include "engine/json/json_reader.h"

namespace velmora {

struct PasskeyInfo {
  std::string credentialId;
  std::string displayName;
  std::string createdAt;  // ISO 8601
  std::optional<std::string> lastUsedAt;

  // The timestamps as points in time; nullopt when absent or unreadable.
  std::optional<std::chrono::system_clock::time_point> createdAtTime() const;
  std::optional<std::chrono::system_clock::time_point> lastUsedAtTime() const;

  bool operator==(const PasskeyInfo&) const = default;

  static PasskeyInfo fromJson(const engine::JsonReader& in) {
    return {in.required<std::string>("credential_id"), in.required<std::string>("display_name"),
            in.required<std::string>("created_at"), in.optional<std::string>("last_used_at")};
  }
};

// An ISO 8601 timestamp (with its offset, or in local time without one) as a point in time.
std::optional<std::chrono::system_clock::time_point> parseIsoTimestamp(const std::string& text);

}  // namespace velmora
