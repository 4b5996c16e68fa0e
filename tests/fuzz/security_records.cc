// Reads the input as the service's answers about the account's security, one per line: each line as the
// recent security events, the account's deletion status, the list of API keys and the list of OAuth grants,
// and each text of the line's "scheduled_for" as the date the deletion notice shows.
//
// Properties: each reader fails only with the JSON reader's decode error; the events hold no more rows than
// the objects of the answer's list; the keys and grants are those of the answer's list, keys unrevoked first
// and each part newest first, grants by last activity, newest first; a deletion status always names a status.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/account/developer_access.h"
#include "clientcore/features/security/state/deletion_status.h"
#include "clientcore/features/security/state/security_activity.h"
#include "engine/json/json_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using nlohmann::json;
using velmora::fuzz::require;

namespace {

// Runs `read`; a throw other than the reader's decode error breaks the property.
bool reads(const std::function<void()>& read) {
  try {
    read();
    return true;
  } catch (const velmora::engine::JsonDecodeError&) {
    return false;
  } catch (...) {
    require(false, "a reader fails only with a decode error");
    return false;
  }
}

// The number of elements of the list `key` of `answer`, when it has one.
std::optional<std::size_t> listSize(const json& answer, const char* key, bool objectsOnly) {
  if (!answer.is_object() || !answer.contains(key) || !answer.at(key).is_array()) return std::nullopt;
  std::size_t count = 0;
  for (const json& element : answer.at(key)) count += !objectsOnly || element.is_object() ? 1 : 0;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::chrono::system_clock::time_point clock{std::chrono::seconds(1'700'000'000)};
  const velmora::utils::UtcInstant now{std::chrono::seconds(1'700'000'000)};
  for (const std::string& line : velmora::fuzz::splitFields(velmora::fuzz::asText(data, size))) {
    const std::optional<json> value = velmora::fuzz::parseAnswer(line);
    if (!value) continue;

    std::vector<velmora::security::SecurityActivityItem> events;
    if (reads([&] { events = velmora::security::securityActivityFromJson(*value, clock); })) {
      require(events.size() <= listSize(*value, "items", true).value_or(0), "no more rows than events");
      for (const velmora::security::SecurityActivityItem& event : events) {
        (void)event.alertNotSent();
        (void)velmora::security::securityEventIcon(event.eventType);
      }
      require(velmora::security::collapseEmailPairs(events).size() <= events.size(),
              "folding never adds rows");
    }

    velmora::security::DeletionStatus deletion;
    if (reads([&] { deletion = velmora::security::DeletionStatus::fromJson(*value); })) {
      require(!deletion.status.empty() || value->at("status") == json(""),
              "a deletion status names a status");
      (void)deletion.body();
    }
    if (value->is_object() && value->contains("scheduled_for") && value->at("scheduled_for").is_string())
      (void)velmora::security::deletionDateText(value->at("scheduled_for").get<std::string>());

    std::vector<velmora::APIKey> keys;
    if (reads([&] { keys = velmora::apiKeysOf(*value, now); })) {
      require(keys.size() == listSize(*value, "keys", false).value_or(0), "the keys are those of the list");
      for (std::size_t i = 1; i < keys.size(); ++i) {
        const velmora::APIKey& before = keys[i - 1];
        const velmora::APIKey& after = keys[i];
        require(!before.revokedAt || after.revokedAt, "unrevoked keys come first");
        require(before.revokedAt.has_value() != after.revokedAt.has_value() ||
                    before.createdAt >= after.createdAt,
                "keys are newest first");
      }
      for (const velmora::APIKey& key : keys) (void)key.isActive(now);
    }

    std::vector<velmora::OAuthGrant> grants;
    if (reads([&] { grants = velmora::oauthGrantsOf(*value, now); })) {
      require(grants.size() == listSize(*value, "grants", false).value_or(0),
              "the grants are those of the list");
      for (std::size_t i = 1; i < grants.size(); ++i)
        require(grants[i - 1].lastActivity() >= grants[i].lastActivity(), "grants are by last activity");
      for (const velmora::OAuthGrant& grant : grants) (void)grant.displayName();
    }
  }
  return 0;
}
