#pragma once

// The live events of a call's transcript: a chunk of the transcript, and the assistant's tools at work
// (started, an activity, a web search). Their consumers, the softphone's live transcript and the
// conversation detail, do not exist yet: each record carries the event's data as sent.

#include <nlohmann/json.hpp>
#include <variant>

#include "clientcore/core/events/live_event_domain.h"

namespace velmora::live {

// "transcript_chunk".
struct TranscriptChunk {
  nlohmann::json body;
  static TranscriptChunk fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const TranscriptChunk&) const = default;
};

// "transcript_tool_started" and "transcript_tool_activity" alike: a tool's activity, as the transcript
// timeline shows it (TranscriptToolActivity in core/models reads the body).
struct TranscriptToolEvent {
  nlohmann::json body;
  static TranscriptToolEvent fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const TranscriptToolEvent&) const = default;
};

// "transcript_web_search".
struct TranscriptWebSearch {
  nlohmann::json body;
  static TranscriptWebSearch fromJson(const nlohmann::json& payload) { return {payload}; }
  bool operator==(const TranscriptWebSearch&) const = default;
};

using TranscriptEvent = std::variant<TranscriptChunk, TranscriptToolEvent, TranscriptWebSearch>;

inline const LiveEventDomain<TranscriptEvent> transcriptEvents{
    "transcriptEvents",
    {
        liveEvent<TranscriptChunk>("transcript_chunk"),
        liveEvent<TranscriptToolEvent>("transcript_tool_started"),
        liveEvent<TranscriptToolEvent>("transcript_tool_activity"),
        liveEvent<TranscriptWebSearch>("transcript_web_search"),
    }};

}  // namespace velmora::live
