#pragma once

// The account's deletion status as the restore screen shows it, and which of its three bodies it shows.

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace velmora::security {

struct DeletionStatus {
  enum class Body { pending, inProgress, noPending };

  std::string status = "none";
  std::optional<std::chrono::system_clock::time_point> scheduledFor;
  std::optional<std::chrono::system_clock::time_point> requestedAt;

  // "pending"; "in_progress" or "completed"; anything else.
  Body body() const;

  // The body must be a JSON object, and each member absent, null or a text (JsonDecodeError otherwise); an
  // absent status reads as "none", and a date text that does not read as a date-time the system clock
  // holds as unknown.
  static DeletionStatus fromJson(const nlohmann::json& body);
  bool operator==(const DeletionStatus&) const = default;
};

// The notice screen's date: the long local date when the text is an ISO 8601 timestamp, else the text as
// received (empty when there is none).
std::string deletionDateText(const std::string& scheduledFor);

}  // namespace velmora::security
