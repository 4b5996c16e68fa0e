#pragma once

// RecordingOptOutEntry: a caller who asked the receptionist not to record them. Snake case only, every member
// a text (empty by default); "call_id" and "agent_id" must be texts or null when present and are not kept.
// A member of another type fails the read.

#include <string>

#include "engine/json/json_reader.h"

namespace velmora::receptionist {

struct RecordingOptOutEntry {
  std::string phone;
  std::string note;
  // As the service wrote it; formatted where it is shown.
  std::string createdAt;

  bool operator==(const RecordingOptOutEntry&) const = default;
  static RecordingOptOutEntry fromJson(const engine::JsonReader& in);
};

}  // namespace velmora::receptionist
