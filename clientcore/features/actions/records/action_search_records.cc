/*
 * Turns the JSON of a search answer into typed records. The page parser walks the items and hands
 * each to the hit parser, which throws on a malformed member; the page then goes on without that
 * hit.
 */
#include "clientcore/features/actions/records/action_search_records.h"

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/page_reader.h"

namespace velmora::actions {

namespace {

// An absent member gives no value, but text that does not parse throws, with a message ending like
// ".start_time: not a date-time". Callers can thus tell missing from malformed.
std::optional<utils::UtcInstant> dateTimeMember(const engine::JsonReader& in, std::string_view key) {
  const std::optional<std::string> text = in.optional<std::string>(key);
  if (!text) return std::nullopt;
  const std::optional<utils::UtcInstant> when = utils::parseDateTime(*text);
  if (!when) throw FormatError(in.path() + "." + std::string(key) + ": not a date-time");
  return when;
}

}  // namespace

ActionEventSearchResult ActionEventSearchResult::fromUnifiedJson(const engine::JsonReader& in) {
  ActionEventSearchResult hit;
  hit.id = in.required<std::string>("id");
  hit.type = in.required<std::string>("type");
  hit.title = in.required<std::string>("title");
  hit.status = in.optional<std::string>("status");
  hit.category = in.optional<std::string>("category");
  hit.actor = in.optional<std::string>("actor");
  hit.startTime = dateTimeMember(in, "start_time");
  const std::optional<utils::UtcInstant> created = dateTimeMember(in, "created_at");
  // fail() must not return, as the next line dereferences created.
  if (!created) in.fail("created_at: required");
  hit.createdAt = *created;
  // Read only for the type check; the values are discarded.
  for (const char* key : {"description", "priority", "location", "outcome", "target_phone", "target_name"})
    (void)in.optional<std::string>(key);
  (void)in.optional<bool>("recurring");
  (void)dateTimeMember(in, "due_date");
  (void)dateTimeMember(in, "end_time");
  (void)in.optional<double>("score");
  return hit;
}

ActionsSearchPage ActionsSearchPage::fromJson(const engine::JsonReader& in) {
  ActionsSearchPage page;
  if (const std::optional<engine::JsonReader> items = in.optional<engine::JsonReader>("items")) {
    // An "items" of the wrong shape fails the whole page, unlike a single bad hit.
    if (!items->isArray()) items->fail("expected an array");
    page.hits = readPageElements(
        *items, "action-search", UnreadableItems::skip,
        [](const engine::JsonReader& hit) { return ActionEventSearchResult::fromUnifiedJson(hit); });
  }
  // Taken as sent and not derived from hits, so the two numbers can differ.
  page.totalHits = in.optionalOr<std::int64_t>("total_hits", 0);
  page.nextCursor = in.optional<std::string>("next_cursor");
  return page;
}

}  // namespace velmora::actions
