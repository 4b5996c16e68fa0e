/*
 * Turns the service's answer into blocked-number records. A body that is no object, or one without
 * "entries", gives an empty list, while "entries" of another type fails the whole read.
 */
#include "clientcore/features/jobs/blocked_numbers/records/dnc_entry.h"

#include "clientcore/core/models/json/page_reader.h"

namespace velmora::jobs {

DNCEntry DNCEntry::fromJson(const engine::JsonReader& in) {
  (void)in.optional<std::string>("source");
  // Aggregate initialization: the values must stay in the order in which the struct declares its
  // members.
  return {in.optionalOr<std::string>("phone", ""), in.optionalOr<std::string>("reason", ""),
          in.optionalOr<std::string>("note", ""), in.optionalOr<std::string>("created_at", "")};
}

std::vector<DNCEntry> dncEntriesOf(const nlohmann::json& body) {
  const engine::JsonReader answer(body);
  std::vector<DNCEntry> entries;
  if (!answer.isObject()) return entries;
  const std::optional<engine::JsonReader> list = answer.optional<engine::JsonReader>("entries");
  if (!list) return entries;
  if (!list->isArray())
    list->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(list->raw()));
  return readPageElements(*list, "dnc", UnreadableItems::skip, [](const engine::JsonReader& row) {
    if (!row.isObject()) row.fail("expected an object");
    return DNCEntry::fromJson(row);
  });
}

}  // namespace velmora::jobs
