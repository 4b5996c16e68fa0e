#include "clientcore/core/storage/journal_store.h"

#include <glib.h>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/json/bounded_parse.h"

namespace velmora {
namespace {

constexpr std::string_view kLogName = "Journal";

bool withinLength(std::string_view text, const JournalRecordShape& shape) {
  if (shape.length == JournalRecordShape::Length::bytes) return text.size() <= shape.maxLength;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
  return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size()))) <=
         shape.maxLength;
}

}  // namespace

std::optional<nlohmann::json> readJournalObject(std::string_view text, const JournalRecordShape& shape) {
  if (!withinLength(text, shape)) return std::nullopt;
  engine::BoundedJson<> parsed = engine::parseJsonWithin(text, 4);
  if (parsed.outcome != engine::JsonParseOutcome::parsed) return std::nullopt;
  nlohmann::json& object = parsed.value;
  if (!object.is_object() || object.size() != shape.members) return std::nullopt;
  const auto version = object.find("version");
  if (version == object.end() || !version->is_number_integer() ||
      version->get<std::int64_t>() != kJournalRecordVersion) {
    return std::nullopt;
  }
  return std::move(object);
}

namespace journal_detail {

void warnUnreadable(std::string_view journal) {
  // The record's text is never logged: it holds account ids, numbers and return addresses.
  devWarn("A journaled record cannot be read; it is kept until the user discards it", kLogName,
          {{"journal", std::string(journal)}});
}

}  // namespace journal_detail

}  // namespace velmora
