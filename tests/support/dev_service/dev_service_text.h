#pragma once

// Small helpers the demo account's endpoints share: lower-cased text, a text member of a request body,
// secrets compared in constant time, backup codes compared regardless of case, and the service's refusal
// body.

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_service {

inline std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The member `name` of a request body when it is a text; nothing otherwise.
inline std::optional<std::string> textOf(const nlohmann::json& body, const char* name) {
  if (!body.is_object()) return std::nullopt;
  const auto found = body.find(name);
  if (found == body.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Compares secrets in time that does not depend on where they differ.
inline bool sameSecret(const std::string& given, const std::string& expected) {
  return given.size() == expected.size() && sodium_memcmp(given.data(), expected.data(), given.size()) == 0;
}

// Backup codes as the service compares them: case does not matter (the app writes them in capitals, the
// codes may be printed in either case), the rest is compared as a secret.
inline bool sameBackupCode(std::string given, std::string expected) {
  const auto upper = [](std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  };
  upper(given);
  upper(expected);
  return sameSecret(given, expected);
}

inline void refuse(FakeReply& reply, int status, const std::string& code, const std::string& text) {
  reply.json({{"code", code}, {"error", text}}, status);
}

}  // namespace velmora::testing::dev_service
