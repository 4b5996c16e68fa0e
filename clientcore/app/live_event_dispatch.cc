/*
 * Connects live events to the code that changes state for them, and supplies the session refresh
 * that the stream and the notification gate call. setupCallbacks() takes the stream from the
 * container, installs the refresh on it, then collects subscriptions in an order that matters:
 * billing invalidation before the subscription-update handler, the transcript before the
 * softphone, the softphone before recents. The handles stay in subscriptions_ until the object is
 * destroyed. Both refresh paths end in refreshSession(), which turns a failed refresh into false.
 */
#include "clientcore/app/live_event_dispatch.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "clientcore/app/router_provider.h"
#include "clientcore/app/softphone_wiring.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/device_id_manager_provider.h"
#include "clientcore/core/contacts/contacts_live_events.h"
#include "clientcore/core/events/billing_events.h"
#include "clientcore/core/events/sse_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/billing/truncated_integer.h"
#include "clientcore/core/providers/billing_live_events.h"
#include "clientcore/core/providers/change_marker_live_events.h"
#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/providers/numbers_live_events.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/features/actions/state/actions_live_events.h"
#include "clientcore/features/calendar/state/calendar_live_events.h"
#include "clientcore/features/conversations/state/conversation_live_events.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"
#include "clientcore/features/phone/in_call/state/in_velmora_notifier.h"
#include "clientcore/features/phone/in_call/state/live_transcript_notifier.h"
#include "clientcore/features/phone/state/phone_live_events.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/json/json_reader.h"

namespace velmora {
namespace {

constexpr std::string_view kMain = "Main";

}  // namespace

LiveEventDispatch::LiveEventDispatch(engine::ProviderContainer& container,
                                     NotificationServices* notifications)
    : container_(container), notifications_(notifications) {}

// The stream is shared and may live on, so the callback that holds `this` is cleared here. The
// members then go in reverse order of declaration: alive_ first, and subscriptions_ before
// account_ and events_. events_ is null when setupCallbacks() never ran.
LiveEventDispatch::~LiveEventDispatch() {
  if (events_) events_->onAuthRefresh = nullptr;
}

void LiveEventDispatch::setupCallbacks() {
  // events_ doubles as the mark that set-up has run. Without this return a second call would
  // subscribe every owner again, and one event would be handled twice.
  if (events_) return;
  devInfo("Setting up SSE callbacks", kMain);
  events_ = container_.read(sseServiceProvider);
  events_->onAuthRefresh = [this] { return refreshForStream(); };

  account_ = std::make_unique<AccountLiveEvents>(container_);
  // Where a function returns several handles, each is moved into subscriptions_, because the
  // returned collection ends with its loop and a handle left in it would end too.
  for (engine::Subscription& marker : markChangesOfLiveEvents(container_))
    subscriptions_.push_back(std::move(marker));
  subscriptions_.push_back(jobs::applyJobStatusEventsToJobsList(container_));
  for (engine::Subscription& items : actions::applyLiveItemEvents(container_))
    subscriptions_.push_back(std::move(items));
  for (engine::Subscription& calendar : calendar::followCalendarLiveEvents(container_))
    subscriptions_.push_back(std::move(calendar));
  subscriptions_.push_back(refetchNumbersOnBillingEvents(container_));
  subscriptions_.push_back(refreshBillingOnSubscriptionEvents(container_));
  // After the invalidations above: the handler's dialog reads fresh billing state.
  subscriptions_.push_back(live::billingEvents.on<live::SubscriptionUpdated>(
      container_, [this](const live::SubscriptionUpdated& event) {
        // The handler is looked up when the event arrives; with none set, the payload is passed
        // over.
        if (subscriptionUpdated_) subscriptionUpdated_(event.body);
      }));
  subscriptions_.push_back(refreshContactsOnContactEvents(container_));
  // The live transcript hears a call's end before the softphone does.
  for (engine::Subscription& transcript : phone::routeLiveTranscriptEvents(container_))
    subscriptions_.push_back(std::move(transcript));
  for (engine::Subscription& ai : phone::routeInVelmoraEvents(container_))
    subscriptions_.push_back(std::move(ai));
  // A created conversation of the call on the softphone binds that call to it.
  for (engine::Subscription& conversation : conversations::followConversationEvents(
           container_, [this](const std::string&callSid, const std::string&conversationId) {
             // The softphone is fetched for each event and may be absent. With call "A" on it, an
             // event for call "B" changes nothing, so a conversation cannot be bound to a
             // different call.
             const std::shared_ptr<VoIPService> voip = softphoneOf(container_);
             if (voip && voip->currentCallId() == callSid) voip->setActiveConversationId(conversationId);
           }))
    subscriptions_.push_back(std::move(conversation));
  for (engine::Subscription& call : routeCallEventsToSoftphone(container_, alive_))
    subscriptions_.push_back(std::move(call));
  // After the softphone's step: a finished call joins recents once the call is over.
  for (engine::Subscription& phone : phone::followPhoneLiveEvents(container_))
    subscriptions_.push_back(std::move(phone));
  // A null notifications_ skips both the gate's refresh and the presentation; the subscriptions
  // made above do not depend on it.
  if (notifications_) {
    notifications_->setSessionRefresh([this] { return refreshSession(); });
    // Read while each record is published: the user the event was sent for.
    std::weak_ptr<SSEService> stream = events_;
    // Holds the stream weakly, so the presentation does not prolong its life; once the stream is
    // gone the owner is nullopt.
    const auto streamOwner = [stream]() -> std::optional<std::string> {
      const std::shared_ptr<SSEService> events = stream.lock();
      if (!events) return std::nullopt;
      return events->streamOwner();
    };
    for (engine::Subscription& shown : notifications_->presentLiveEvents(container_, streamOwner)) {
      subscriptions_.push_back(std::move(shown));
    }
  }
}

engine::Task<bool> LiveEventDispatch::refreshSession() {
  std::shared_ptr<AuthService> auth = container_.read(authServiceProvider);
  // settle() hands an exception back as an outcome, so a failed refresh is logged and answered
  // with false instead of being thrown at the caller. `auth` stays in the coroutine's frame and
  // keeps the service alive across the wait.
  const engine::JobOutcome<std::optional<AuthTokenResponse>> session =
      co_await engine::settle(auth->refreshSession());
  if (session.failed()) {
    devLog("SSE auth refresh failed", kMain,
           {.level = LogLevel::error, .error = engine::describeException(session.error())});
    co_return false;
  }
  // A refresh that finishes without tokens also counts as false, but leaves no error in the log.
  co_return session.value().has_value();
}

// Adapts refreshSession() to the optional result the stream's callback has: the returned value is
// true or false, never an empty optional.
engine::Task<std::optional<bool>> LiveEventDispatch::refreshForStream() {
  engine::Task<bool> refresh = refreshSession();
  co_return co_await std::move(refresh);
}

}  // namespace velmora
