#pragma once

// ConversationDetail: what one conversation's detail page shows of the service's record, read once into
// typed members with the same lenient rules the page has always used: a member that is absent or of
// another type reads as its empty value and the page shows what it shows for a missing one (the fallback
// title, no date, no recording, no captured details, "No summary available").
//
//   ConversationDetail shown = ConversationDetail::fromJson(record);
//   if (shown.hasFinalTranscript()) ...                  // "Transcript" is a list of at least one turn
//
// The turns of "Transcript" keep their places in the list (an entry that is no object is a turn with no
// member, which no row shows and no offset finds); the timeline is the turns with the saved tool uses
// between them by time (buildTranscriptTimeline). ConversationSeed is what a detail opens with: the
// record a feed row or a link hands over, or only an id.

#include <any>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/models/calls/transcript_tool_activity.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/conversations/records/conversation_record.h"

namespace velmora::conversations {

// The entries of "collected_data" whose value is not null, as texts in the object's order (a value that is
// no text as its JSON form); nothing for any other value.
using CollectedData = std::vector<std::pair<std::string, std::string>>;
CollectedData parseCollectedData(const nlohmann::json& value);

// One turn of a transcript; each member is set when the turn has it as a text.
struct TranscriptTurn {
  std::optional<std::string> role;        // "Role"
  std::optional<std::string> rawSpeaker;  // "RawSpeaker"
  std::optional<std::string> text;        // "Text"
  std::optional<std::string> offset;      // "Offset", "m:ss"

  static TranscriptTurn fromJson(const nlohmann::json& turn);
  // "m:ss" as milliseconds; nothing for any other form or a time past what milliseconds hold.
  std::optional<std::int64_t> offsetMs() const;
  bool operator==(const TranscriptTurn&) const = default;
};

// A row of the final transcript: the turn at `turnIndex` of ConversationDetail::turns, or a tool use.
struct TranscriptLine {
  std::optional<std::size_t> turnIndex;
  std::optional<TranscriptToolActivity> activity;
  bool operator==(const TranscriptLine&) const = default;
};

struct ConversationDetail {
  std::string id;                      // conversationIdOf, else empty
  std::optional<std::string> callSid;  // "CallSid"
  bool hasTitle = false;               // "Title" is present, of whatever type
  std::string title;                   // conversationTitle
  std::optional<utils::UtcInstant> createdAt;
  std::string type;                  // "conversation_type" as written
  std::optional<std::string> actor;  // "Actor" as written
  ConversationSummaryState summaryState = ConversationSummaryState::none;
  std::string summary;  // "TranscriptSummary"
  std::string recordingUrl;
  std::optional<std::chrono::seconds> duration;  // "DurationSeconds", when a whole number not below zero
  std::string outcome;                           // "outcome", the receptionist's outcome code
  CollectedData collectedData;
  std::vector<TranscriptTurn> turns;
  std::vector<TranscriptLine> timeline;

  static ConversationDetail fromJson(const nlohmann::json& record);

  // The call its action items and events belong to: "CallSid", else the conversation's id.
  std::string callId() const { return callSid.value_or(id); }
  bool hasFinalTranscript() const { return !turns.empty(); }
  bool isAiTalk() const { return type == "ai_talk"; }
  // An AI receptionist's call ("conversation_type" in any letter case), which shows its captured details.
  bool isReceptionistCall() const;
  // The index in `turns` of the last turn whose offset is not later than `position`.
  std::optional<std::size_t> turnAt(std::chrono::milliseconds position) const;
  bool operator==(const ConversationDetail&) const = default;
};

// What a detail page opens with: the record as handed over (a feed row, a link's extra) and its reading.
struct ConversationSeed {
  ConversationSeed(nlohmann::json given);  // NOLINT(google-explicit-constructor): a record is a seed
  // The record of a page opened by its address: `given` when it is this conversation's (its id or its
  // call's), else a record of only the id.
  static ConversationSeed forRoute(const std::string& id, const std::any& given);

  // The record's "ConversationId" when a text: the key a selection is known by.
  std::optional<std::string> selectionId() const { return textAt(record, "ConversationId"); }
  // Opened from the actions list ("_openedFromActions" true): its back goes there.
  bool openedFromActions() const;
  // The record as a route's extra.
  std::any asExtra() const { return record; }
  bool operator==(const ConversationSeed& other) const { return record == other.record; }

  nlohmann::json record;
  ConversationDetail detail;
};

}  // namespace velmora::conversations
