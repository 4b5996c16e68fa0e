/*
 * Routes live events to the notifiers that hold the conversations: list changes go to the feed,
 * transcript chunks and tool events to the detail of their conversation, and updates to both. One
 * listener serves each of the two event streams, and the caller keeps the returned subscriptions
 * to go on following. Handlers that read a payload run inside guarded, so a failing one drops its
 * own event alone. Voicemails take a longer path: there is just an id to go by, so
 * prependVoicemail fetches the record before the feed gets it.
 */
#include "clientcore/features/conversations/state/conversation_live_events.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/events/conversation_events.h"
#include "clientcore/core/events/live_event_reading.h"
#include "clientcore/core/events/transcript_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/conversations/records/conversation_record.h"
#include "clientcore/features/conversations/state/conversation_detail_notifier.h"
#include "clientcore/features/conversations/state/conversations_notifier.h"
#include "engine/async/coalescing_refresh.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::conversations {
namespace {

constexpr std::string_view kLogger = "SSE";

using nlohmann::json;

// Runs one handler; a failure is logged and the event dropped.
template <typename F>
void guarded(std::string_view event, F&& handle) {
  // This catches what `handle` throws while it runs. Work that fails after a wait is not covered,
  // which is why prependVoicemail settles its fetch itself.
  try {
    std::forward<F>(handle)();
  } catch (...) {
    devLog("SSE event dispatch error", kLogger,
           {.level = LogLevel::error,
            .payload = LogPayload{{"event", std::string(event)}},
            .error = engine::describeException(std::current_exception())});
  }
}

bool knownConversation(engine::ProviderContainer& container, const std::string& id) {
  // The opened set is asked first, which spares a walk through the feed's rows. It also covers a
  // conversation that the feed's filters or loaded pages leave out.
  if (container.read(openedConversationsProvider)->contains(id)) return true;
  const ConversationsState feed = container.read(conversationsProvider);
  return std::any_of(feed.items().begin(), feed.items().end(),
                     [&](const json& row) { return conversationIdOf(row) == id; });
}

// The conversation id of a transcript event, when it names one the app shows; logs and skips otherwise.
std::optional<std::string> transcriptTarget(engine::ProviderContainer& container, const json& payload,
                                            std::string_view event) {
  const std::optional<std::string> id = textAt(payload, "conversation_id");
  if (!id || id->empty()) return std::nullopt;
  // The format is checked before the id is looked up or logged: this warning names just the event,
  // while the message for an unknown conversation below includes the id.
  if (!live::isEventIdentifier(*id)) {
    devWarn("SSE: Skipped a transcript event with a malformed conversation id", kLogger,
            LogPayload{{"event", std::string(event)}});
    return std::nullopt;
  }
  if (!knownConversation(container, *id)) {
    devLog("SSE: Skipped a transcript event of a conversation not shown", kLogger,
           {.payload = LogPayload{{"event", std::string(event)}, {"id", *id}}});
    return std::nullopt;
  }
  return id;
}

engine::Task<void> prependVoicemail(engine::ProviderContainer& container, std::string id) {
  // `id` is a by-value parameter, so it lives in the coroutine's frame and the lambda's reference
  // to it holds across the wait. The container is only referred to and must outlive the fetch.
  const auto fetching = [&container, &id] { return container.read(apiClientProvider)->getConversation(id); };
  const engine::JobOutcome<json> record = co_await engine::settle(fetching);
  if (record.failed()) {
    devLog("SSE: Failed to fetch voicemail conversation", kLogger,
           {.level = LogLevel::error, .error = engine::describeException(record.error())});
    co_return;
  }
  // The record still has to pass the feed's filters, and reading its fields may throw, so this
  // step has its own guard.
  guarded("voicemail_received",
          [&] { container.read(conversationsProvider.notifier()).prependItem(record.value()); });
}

}  // namespace

std::vector<engine::Subscription> followConversationEvents(engine::ProviderContainer& container,
                                                           BindActiveCall bindActiveCall) {
  // The listeners hold this pointer, so the container has to outlive the subscriptions.
  engine::ProviderContainer* c = &container;
  // One fetch per voicemail's conversation at a time, and one more queued: a burst of events for one
  // conversation costs two fetches, a flood of distinct ones a bounded number at once. Held by the
  // subscription, so its fetches end with it.
  auto voicemails = std::make_shared<engine::CoalescingRefresh<std::string>>(
      "voicemail conversation", [c](const std::string& id) { return prependVoicemail(*c, id); },
      engine::CoalescingLimits{.running = 4, .waiting = 64});
  std::vector<engine::Subscription> subscriptions;
  subscriptions.push_back(live::conversationEvents.listen(
      container, [c, voicemails, bind = std::move(bindActiveCall)](const live::ConversationEvent& event) {
        if (const auto* created = std::get_if<live::ConversationCreated>(&event)) {
          guarded("conversation_created", [&] {
            devInfo("SSE: Conversation created", kLogger);
            const json& body = created->body;
            const std::optional<std::string> id = conversationIdOf(body);
            // Only a malformed id stops the event; a record without one passes on to the feed.
            if (id && !live::isEventIdentifier(*id)) {
              devWarn("SSE: Skipped a conversation with a malformed id", kLogger);
              return;
            }
            // The feed comes first, so a record that throws here binds no call. One that the
            // filters turn away still gets its call bound, since prependItem then just returns.
            c->read(conversationsProvider.notifier()).prependItem(body);
            const std::optional<std::string> callSid = textAt(body, "CallSid");
            const std::string conversationId = textAt(body, "ConversationId").value_or("");
            if (bind && callSid && !conversationId.empty()) bind(*callSid, conversationId);
          });
        } else if (const auto* updated = std::get_if<live::ConversationUpdated>(&event)) {
          guarded("conversation_updated", [&] {
            const json& body = updated->body;
            const std::optional<std::string> id = conversationIdOf(body);
            if (id && !live::isEventIdentifier(*id)) {
              devWarn("SSE: Skipped an update with a malformed conversation id", kLogger);
              return;
            }
            c->read(conversationsProvider.notifier()).upsertItem(body);
            const std::string conversationId = textAt(body, "ConversationId").value_or("");
            // An update the feed turned away, by a filter or as too old for the loaded pages,
            // still reaches the detail when that conversation has been opened.
            if (!conversationId.empty() && knownConversation(*c, conversationId))
              c->read(conversationDetailProvider(conversationId).notifier()).applyConversationUpdated(body);
          });
        } else if (const auto* deleted = std::get_if<live::ConversationDeleted>(&event)) {
          // Only the feed changes: a detail already made for this conversation keeps its record.
          guarded("conversation_deleted",
                  [&] { c->read(conversationsProvider.notifier()).removeItem(deleted->itemId); });
        } else if (const auto* voicemail = std::get_if<live::VoicemailReceived>(&event)) {
          devInfo("SSE: Voicemail received", kLogger);
          const std::string& id = voicemail->conversationId;
          if (id.empty()) return;
          if (!live::isEventIdentifier(id)) {
            devWarn("SSE: Skipped a voicemail with a malformed conversation id", kLogger);
            return;
          }
          voicemails->request(id);
        }
      }));
  subscriptions.push_back(live::transcriptEvents.listen(container, [c](const live::TranscriptEvent& event) {
    if (const auto* chunk = std::get_if<live::TranscriptChunk>(&event)) {
      guarded("transcript_chunk", [&] {
        if (const auto id = transcriptTarget(*c, chunk->body, "transcript_chunk"))
          c->read(conversationDetailProvider(*id).notifier()).applyTranscriptChunk(chunk->body);
      });
    } else if (const auto* tool = std::get_if<live::TranscriptToolEvent>(&event)) {
      // Started and activity events are handled alike, and a failure of either is logged under
      // this name.
      guarded("transcript_tool_activity", [&] {
        if (const auto id = transcriptTarget(*c, tool->body, "transcript_tool_activity"))
          c->read(conversationDetailProvider(*id).notifier()).applyToolActivity(tool->body);
      });
    }
  }));
  return subscriptions;
}

}  // namespace velmora::conversations
