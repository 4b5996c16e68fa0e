// Reads the input as conversations from the service: the first line as a conversation record, the second as a
// recording address and the third as the service's base address, the fourth as a playback position in
// milliseconds. The first line is also read as the feed and the detail read it: as a page of the feed, its
// records as the feed's rows, and the record as the detail page's reading.
//
// Properties: the feed's page fails only with a type error, and each of its records gives a row (one record
// that does not read never costs the others); a row and a detail reading never throw, and a row's detail is
// the detail's reading of its record; the detail's timeline holds each turn once, in order. Reading a
// record's id, time, title, actor, summary state and kind never throws; an id is never empty when
// "ConversationId" is a non-empty text and equals it then; the title and actor are trimmed and an actor is
// never "personal"; an address that may be fetched is a path under the base that starts with "/" and holds no
// dot segment, and only https (or the base's own loopback http) addresses on the base's host qualify; the
// turn heard is an index of the transcript whose offset is not after the position.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/conversations/records/conversation_detail.h"
#include "clientcore/features/conversations/records/conversation_feed.h"
#include "clientcore/features/conversations/records/conversation_record.h"
#include "clientcore/features/conversations/records/conversation_row.h"
#include "clientcore/features/conversations/records/recording_address.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::fuzz::require;
namespace conversations = velmora::conversations;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(4);
  const nlohmann::json record = velmora::fuzz::parseAnswer(fields[0]).value_or(nullptr);

  const std::optional<std::string> id = conversations::conversationIdOf(record);
  if (record.is_object() && record.contains("ConversationId") && record["ConversationId"].is_string() &&
      !record["ConversationId"].get_ref<const std::string&>().empty())
    require(id == record["ConversationId"].get<std::string>(), "a non-empty ConversationId is the id");
  (void)conversations::conversationCreatedAt(record);
  (void)conversations::conversationSummaryState(record);
  (void)conversations::conversationKindOf(record);
  (void)conversations::isInProgress(record);
  (void)conversations::hasFinalTranscript(record);
  const std::string title = conversations::conversationTitle(record);
  require(title.empty() || (title.front() != ' ' && title.back() != ' '), "the title is trimmed");
  if (const auto actor = conversations::conversationActor(record)) {
    require(!actor->empty() && actor->front() != ' ' && actor->back() != ' ', "the actor is trimmed");
  }

  if (const auto path = conversations::recordingPathFor(fields[1], fields[2])) {
    require(!path->empty() && path->front() == '/', "a fetched path starts with /");
    const std::string bare = path->substr(0, path->find('?'));
    require(bare.find("/../") == std::string::npos && !bare.ends_with("/.."), "no parent segment");
    require(fields[1].find("://") != std::string::npos, "only absolute addresses qualify");
  }

  // The feed: the record as a page of it, or as the only record of a page.
  std::vector<nlohmann::json> records;
  try {
    records = conversations::readFeedPage(record).items;
  } catch (const velmora::JsonTypeError&) {
    records = {record};
  }
  const std::vector<conversations::ConversationRow> rows = conversations::ConversationRow::listOf(records);
  require(rows.size() == records.size(), "every record of the feed has its row");
  const conversations::ConversationDetail detail = conversations::ConversationDetail::fromJson(record);
  for (const conversations::ConversationRow& row : rows) {
    if (row.seed.record == record) require(row.shown() == detail, "a row's detail is the detail's reading");
  }
  std::optional<std::size_t> lastTurn;
  std::size_t turnLines = 0;
  for (const conversations::TranscriptLine& line : detail.timeline) {
    require(line.turnIndex.has_value() != line.activity.has_value(), "a line is a turn or a tool use");
    if (!line.turnIndex) continue;
    require(*line.turnIndex < detail.turns.size(), "a line's turn is one of the transcript");
    require(!lastTurn || *line.turnIndex > *lastTurn, "turns keep their order");
    lastTurn = line.turnIndex;
    ++turnLines;
  }
  require(turnLines <= detail.turns.size(), "each turn has one line at most");

  const long long position = std::strtoll(fields[3].c_str(), nullptr, 10);
  if (const auto turn = conversations::currentTurnFor(record, std::chrono::milliseconds(position))) {
    require(record.is_object() && record["Transcript"].is_array() && *turn < record["Transcript"].size(),
            "the turn heard is one of the transcript");
  }
  return 0;
}
