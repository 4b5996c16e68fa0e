/*
 * Keeps one conversation's record and its live transcript current as fetched records, updates,
 * transcript chunks and tool events come in. Changes are made on a copy of the state and handed
 * over whole by setState, so a reading that throws before that leaves the held state alone.
 * Records pass through setConversation, which keeps the raw JSON and its parsed detail in step.
 * Turns arrive by chunk or by a fetch of the live transcript, both stored by turn order. latestSeq
 * shows repeats and gaps, and a gap leaves its start in gapSince_ for hydrateFromGap.
 */
#include "clientcore/features/conversations/state/conversation_detail_notifier.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/billing/truncated_integer.h"
#include "clientcore/features/conversations/api/conversations_requests.h"
#include "clientcore/features/conversations/records/conversation_record.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/json/json_reader.h"

namespace velmora::conversations {
namespace {

constexpr std::string_view kLogger = "ConvDetail";
// The fetch of the full record logs as the detail page always has.
constexpr std::string_view kDetailLogger = "ConversationDetail";

// The live turns one conversation keeps until its final transcript comes: the latest ones. A call that runs
// for hours, or an update that never comes, must not grow the buffer (and its copy per chunk) without end.
constexpr std::size_t kMaxLiveTurns = 500;

// The map is sorted by turn order, so the lowest turn goes first, whenever it arrived: with turns
// 0 to 500 held, turn 0 is dropped.
void keepLatestTurns(std::map<std::int64_t, LiveTurn>& turns) {
  while (turns.size() > kMaxLiveTurns) turns.erase(turns.begin());
}

using nlohmann::json;

std::int64_t integerOr(const engine::JsonReader& in, std::string_view name, std::int64_t fallback) {
  const std::optional<std::int64_t> value = in.optional<std::int64_t>(name);
  return value.value_or(fallback);
}

}  // namespace

bool ConversationDetailState::isInProgress() const {
  return conversation.is_object() && conversations::isInProgress(conversation);
}

ConversationDetailNotifier::ConversationDetailNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api,
                                                       std::string conversationId)
    : Notifier(std::move(ref), ConversationDetailState{}),
      api_(std::move(api)),
      id_(std::move(conversationId)),
      gapFetches_("live transcript", [this] { return hydrateFromGap(); }) {
  // The gap fetch calls back through a bare `this`, so it is cancelled when the notifier is
  // disposed.
  this->ref().onDispose([this] { gapFetches_.cancel(); });
}

engine::Task<void> ConversationDetailNotifier::fetchIfNeeded(json seed) {
  // A seed that does not read leaves the record null, so a later call with another seed tries
  // again.
  if (!state().conversation.is_null()) co_return;
  try {
    // A summary that is present but no text makes the record unreadable.
    (void)textOr(seed, "TranscriptSummary");
    ConversationDetailState next = state();
    setConversation(next, std::move(seed));
    next.loading = false;
    next.error = nullptr;
    setState(std::move(next));
    // hydrateLiveBuffer logs its own failures, so a failed fetch of the live turns does not reach
    // the catch below or end up in `error`.
    if (state().isInProgress()) {
      engine::Task<void> hydrate = hydrateLiveBuffer(0);
      co_await std::move(hydrate);
    }
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    devError("ConversationDetail fetch failed",
             {.name = std::string(kLogger), .error = engine::describeException(failure)});
    ConversationDetailState next = state();
    next.loading = false;
    next.error = failure;
    setState(std::move(next));
  }
}

void ConversationDetailNotifier::setConversation(ConversationDetailState& next, json record) {
  // Parsed before either field is set: if fromJson throws, `next` still holds the old record with
  // the detail that belongs to it.
  ConversationDetail detail = ConversationDetail::fromJson(record);
  next.conversation = std::move(record);
  next.detail = std::move(detail);
}

void ConversationDetailNotifier::applyFetchedConversation(json record) {
  ConversationDetailState next = state();
  setConversation(next, std::move(record));
  next.error = nullptr;
  setState(std::move(next));
}

engine::Task<void> ConversationDetailNotifier::fetchDetails() {
  return runOwnWork(fetchRecord(), "conversation details");
}

engine::Task<void> ConversationDetailNotifier::fetchRecord() {
  devLog("Fetching details", kDetailLogger, {.payload = LogPayload{{"id", id_}}});
  const engine::LatestWins::Ticket ticket = recordFetches_.begin();
  ConversationDetailState asking = state();
  asking.fetching = true;
  asking.fetchError = nullptr;
  setState(std::move(asking));
  engine::Task<json> fetch = api_->getConversation(id_);
  const engine::JobOutcome<json> outcome = co_await engine::settle(std::move(fetch));
  // A stale answer leaves without touching `fetching` or `fetchError`, which by now belong to the
  // newer fetch.
  if (!ticket.current()) co_return;
  if (outcome.failed()) {
    devLog("Failed to fetch details", kDetailLogger,
           {.level = LogLevel::error, .error = engine::describeException(outcome.error())});
    ConversationDetailState next = state();
    next.fetching = false;
    next.fetchError = outcome.error();
    setState(std::move(next));
    co_return;
  }
  const json& reply = outcome.value();
  devLog("Fetch details success", kDetailLogger,
         {.payload = LogPayload{{"id", id_},
                                {"hasSummary", reply.contains("TranscriptSummary")},
                                {"summaryLength", textAt(reply, "TranscriptSummary").value_or("").size()}}});
  // Read again after the wait: chunks and updates may have changed the state while the request was
  // out, and an older copy would undo them.
  ConversationDetailState next = state();
  setConversation(next, reply);
  next.error = nullptr;
  next.fetching = false;
  next.fetchError = nullptr;
  setState(std::move(next));
}

void ConversationDetailNotifier::applyTranscriptChunk(const json& payload) {
  const engine::JsonReader in(payload);
  const std::int64_t seq = truncatedInteger(in, "seq", 0);
  const std::int64_t latest = state().latestSeq;
  // A seq of 0, also the value when the key is absent, means unnumbered: neither a repeat nor a
  // gap. With latest at 7, chunk 7 is dropped, 8 is simply applied, and 10 asks for the turns
  // since 7. While latest is 0 there is nothing to measure from, so a first chunk of 5 is no gap.
  if (seq != 0 && seq <= latest) return;
  if (seq != 0 && latest != 0 && seq > latest + 1) {
    // The earliest start wins, because latestSeq moves on with the chunk that showed the gap:
    // after 7 and 10, a jump to 13 gives 10, yet turns after 7 may still be missing. It is set
    // before the request because hydrateFromGap does nothing without it.
    gapSince_ = std::min(gapSince_.value_or(latest), latest);
    gapFetches_.request();
  }

  const bool isFinal = in.optionalOr<bool>("is_final", false);
  std::string text = in.optionalOr<std::string>("text", "");
  const std::int64_t turnOrder = integerOr(in, "turn_order", 0);
  std::string speaker = in.optionalOr<std::string>("speaker", "");
  const std::int64_t start = truncatedInteger(in, "start_ms", 0);
  const auto now = std::chrono::system_clock::now();

  ConversationDetailState next = state();
  if (!isFinal) {
    next.pendingPartial = std::move(text);
    next.pendingSpeaker = std::move(speaker);
    next.pendingArrivedAt = now;
  } else {
    // A second final for the same turn order replaces the first. An empty final adds no turn but
    // still ends the partial and moves latestSeq.
    if (!text.empty()) next.liveChunks[turnOrder] = LiveTurn{std::move(text), std::move(speaker), start, now};
    keepLatestTurns(next.liveChunks);
    next.pendingPartial.clear();
    next.pendingSpeaker.clear();
  }
  next.latestSeq = std::max(next.latestSeq, seq);
  next.error = nullptr;
  setState(std::move(next));
}

engine::Task<void> ConversationDetailNotifier::hydrateFromGap() {
  if (!gapSince_) co_return;
  const std::int64_t since = *gapSince_;
  // Cleared before the wait, so a gap found while this fetch runs is noted afresh and serves the
  // queued run.
  gapSince_.reset();
  engine::Task<void> hydrate = hydrateLiveBuffer(since);
  co_await std::move(hydrate);
}

engine::Task<void> ConversationDetailNotifier::hydrateLiveBuffer(std::int64_t since) {
  engine::Task<void> merging = mergeLiveBuffer(since);
  const engine::JobOutcome<void> merged = co_await engine::settle(std::move(merging));
  if (merged.failed())
    devError("live-transcript hydrate failed",
             {.name = std::string(kLogger), .error = engine::describeException(merged.error())});
}

engine::Task<void> ConversationDetailNotifier::mergeLiveBuffer(std::int64_t since) {
  engine::Task<LiveTranscript> request = getLiveTranscript(api_, id_, since);
  const LiveTranscript live = co_await std::move(request);
  if (!live.active) co_return;
  ConversationDetailState next = state();
  next.error = nullptr;
  std::int64_t highest = next.latestSeq;
  const auto now = std::chrono::system_clock::now();
  for (const LiveChunk& chunk : live.finalChunks) {
    // A chunk without a turn order takes the number of turns held as its key: with turns 0, 1 and
    // 2 held it becomes 3.
    const std::int64_t order = chunk.turnOrder.value_or(static_cast<std::int64_t>(next.liveChunks.size()));
    if (!chunk.text.empty()) next.liveChunks[order] = LiveTurn{chunk.text, chunk.speaker, chunk.startMs, now};
    highest = std::max(highest, chunk.seq);
  }
  keepLatestTurns(next.liveChunks);
  next.latestSeq = live.latestSeq.value_or(highest);
  // Read after the answer: turns applied while it was on its way stay, its own win for their order.
  setState(std::move(next));
}

void ConversationDetailNotifier::applyConversationUpdated(const json& update) {
  const bool hasFinal = hasFinalTranscript(update);
  json record = state().conversation.is_object() ? state().conversation : json::object();
  // Copied before the merge below can overwrite it. That merge is shallow: a top-level key of the
  // update replaces the held value whole, and keys it lacks stay.
  const json oldTranscript = record.contains("Transcript") ? record["Transcript"] : json();
  const bool hadTranscript = record.contains("Transcript");
  if (update.is_object()) {
    for (const auto& [key, value] : update.items()) record[key] = value;
  }
  if (!hasFinal && hadTranscript) record["Transcript"] = oldTranscript;
  ConversationDetailState next = state();
  setConversation(next, std::move(record));
  // The final transcript takes the place of the live buffer. latestSeq stays, so a late repeat of
  // an old chunk is still dropped and does not refill the buffer.
  if (hasFinal) {
    next.liveChunks.clear();
    next.liveActivities = emptyToolActivityList();
    next.pendingPartial.clear();
    next.pendingSpeaker.clear();
  }
  next.error = nullptr;
  setState(std::move(next));
}

void ConversationDetailNotifier::applyToolActivity(const json& payload) {
  if (hasFinalTranscript(state().conversation)) return;
  // The anchor is the highest turn order held, so 4 when turns 0 to 4 are there; -1 stands for no
  // turn yet.
  const std::int64_t anchor = state().liveChunks.empty() ? -1 : state().liveChunks.rbegin()->first;
  ToolActivityList merged = TranscriptToolActivity::merge(state().liveActivities, payload, anchor);
  if (merged == state().liveActivities) return;
  ConversationDetailState next = state();
  next.liveActivities = std::move(merged);
  next.error = nullptr;
  setState(std::move(next));
}

}  // namespace velmora::conversations
