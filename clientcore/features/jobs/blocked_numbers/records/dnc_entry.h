#pragma once

// DNCEntry: one number of the do-not-call list ("Blocked numbers"), which AI calls never go to. The service
// adds numbers itself (a callee asked not to be called, a complaint); the user adds and unblocks numbers.
//
//   std::vector<DNCEntry> entries = dncEntriesOf(body);   // a malformed entry is left out
//
// Each member ("phone", "reason", "note", "created_at", and "source", which is checked and not kept) must
// be a text or absent; anything else fails the read of that entry, which the list leaves out, as it leaves
// out elements of "entries" that are not objects; no "entries" is an empty list.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/json/json_reader.h"

namespace velmora::jobs {

struct DNCEntry {
  std::string phone;
  std::string reason;  // "callee_request", "complaint", anything else: blocked manually
  std::string note;
  std::string createdAt;  // ISO 8601, as sent

  bool operator==(const DNCEntry&) const = default;
  static DNCEntry fromJson(const engine::JsonReader& in);
};

std::vector<DNCEntry> dncEntriesOf(const nlohmann::json& body);

}  // namespace velmora::jobs
