/*
 * Carries calls between the softphone and the rest of the application, in both directions.
 * Inwards, live events, notification buttons and the quick action each look the softphone up
 * through softphoneOf at the moment they fire, and do nothing when there is none. Outwards, the
 * softphone calls the hooks that connectSoftphone installs, which reach the alerts, the ring
 * approval, the contacts and the router. The closures made here hold the container or the alert
 * service by reference, so both have to outlive them. Work that has to wait runs as a spawned
 * task, so an event handler or a hook returns at once.
 */
#include "clientcore/app/softphone_wiring.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "clientcore/app/router_provider.h"
#include "clientcore/core/auth/device_id_manager_provider.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/numbers_events.h"
#include "clientcore/core/events/sse_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/top_up_over_call.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

constexpr std::string_view kMain = "Main";

// Waits for a notification button's step and logs its failure. The step is the softphone's own work, which
// runs on without the notification and goes with the softphone: holding the softphone here would keep it, and
// that work, running past the container it reads.
engine::Task<void> logFailure(engine::Task<void> step, std::string what) {
  // settle turns a failure into a value, so nothing is thrown out of this task. With `what` as
  // "Declining from the notification", the log reads "Declining from the notification failed".
  const engine::JobOutcome<void> done = co_await engine::settle(std::move(step));
  if (done.failed()) devWarn(what + " failed", kMain, nullptr, engine::describeException(done.error()));
}

// "call_answered" and "call_declined" tell the acting device; the softphone compares it with this one.
template <typename Event>
engine::Task<void> ringOutcome(engine::ProviderContainer& container, Event event,
                               void (VoIPService::*handler)(const Event&, const std::string&)) {
  // The event is a by-value parameter because this coroutine can suspend below, when a reference
  // to the emitted event could already be dangling. Without a device id manager `thisDevice` stays
  // empty and the handler is still called. The softphone is looked up only after the wait, so none
  // is held during it.
  std::shared_ptr<DeviceIdManager> devices = container.read(deviceIdManagerProvider);
  std::string thisDevice;
  if (devices) {
    engine::Task<std::string> id = devices->getOrCreateDeviceId();
    thisDevice = co_await std::move(id);
  }
  if (const std::shared_ptr<VoIPService> voip = softphoneOf(container)) ((*voip).*handler)(event, thisDevice);
}

// Boils the approval down to yes or no: any metadata means the ring may go on, none means it may
// not. `approve` is taken by value so that it stays in the coroutine frame until the answer is
// there.
engine::Task<bool> approvedAgain(NotificationServices::RingApproval approve, nlohmann::json offer,
                                 std::optional<std::string> streamOwner) {
  engine::Task<std::optional<nlohmann::json>> approval = approve(std::move(offer), std::move(streamOwner));
  const std::optional<nlohmann::json> metadata = co_await std::move(approval);
  co_return metadata.has_value();
}

// The app's router; nothing (logged) where the run has none.
std::shared_ptr<engine::Router> routerOf(engine::ProviderContainer& container) {
  try {
    return container.read(routerProvider);
  } catch (const std::exception& error) {
    devWarn("No router for the call's page", kMain, nullptr, error.what());
  }
  return nullptr;
}

// The same, with the failure passed on to the one who started it.
engine::Task<void> holding(std::shared_ptr<VoIPService> voip, engine::Task<void> step) {
  // The `voip` parameter lives in the coroutine frame, which keeps the softphone alive until the
  // step has ended. The cast below only marks it as used. Nothing is caught, so an exception of
  // the step reaches whoever awaits this task.
  co_await std::move(step);
  (void)voip;
}

}  // namespace

std::shared_ptr<VoIPService> softphoneOf(engine::ProviderContainer& container) {
  // Kept across calls, since this function runs for every routed event: without it, each ICE
  // candidate of a call would log the same warning again.
  static bool reported = false;
  try {
    // A missing stack is thrown so that it ends in the same catch as a softphone that fails to
    // build. Callers see null in both cases, and the next call tries again.
    if (!container.read(webrtcStackProvider)) throw std::runtime_error("the WebRTC plugin is not registered");
    return container.read(voipServiceProvider);
  } catch (const std::exception& error) {
    if (!reported) {
      reported = true;
      devWarn("No softphone on this desktop: calls are off", kMain, nullptr, error.what());
    }
  }
  return nullptr;
}

std::vector<engine::Subscription> routeCallEventsToSoftphone(engine::ProviderContainer& container,
                                                             engine::AliveToken& owner) {
  std::vector<engine::Subscription> routes;
  // One entry point per event; the softphone of the moment the event arrives.
  const auto to = [&container]<typename Event>(void (VoIPService::*handler)(const Event&)) {
    // `Event` is deduced from the handler's parameter, so passing &VoIPService::onCallEnded also
    // picks the event to listen for. A handler passed to `to` therefore must not be overloaded, or
    // the deduction fails.
    return live::callEvents.on<Event>(container, [&container, handler](const Event& event) {
      if (const std::shared_ptr<VoIPService> voip = softphoneOf(container)) ((*voip).*handler)(event);
    });
  };
  routes.push_back(to(&VoIPService::onWebRTCOffer));
  routes.push_back(to(&VoIPService::onWebRTCOfferAvailable));
  routes.push_back(to(&VoIPService::onWebRTCIce));
  routes.push_back(to(&VoIPService::onCallRinging));
  routes.push_back(to(&VoIPService::onCallConnected));
  routes.push_back(to(&VoIPService::onCallEnded));
  routes.push_back(to(&VoIPService::onRecordingStarted));
  routes.push_back(to(&VoIPService::onRecordingStopped));
  routes.push_back(to(&VoIPService::onRecordingUnavailable));
  // Answered and declined cannot go through `to`: their handlers also need this device's id, which
  // has to be awaited. `owner` is captured by reference and must live at least as long as these
  // subscriptions.
  routes.push_back(live::callEvents.on<live::CallAnswered>(
      container, [&container, &owner](const live::CallAnswered& event) {
        engine::spawn(ringOutcome(container, event, &VoIPService::onCallAnswered), owner, "call answered");
      }));
  routes.push_back(live::callEvents.on<live::CallDeclined>(
      container, [&container, &owner](const live::CallDeclined& event) {
        engine::spawn(ringOutcome(container, event, &VoIPService::onCallDeclined), owner, "call declined");
      }));
  routes.push_back(live::numbersEvents.on<live::PreferredNumberChanged>(
      container, [&container](const live::PreferredNumberChanged& event) {
        devInfo("SSE: Preferred number changed", kMain);
        if (const std::shared_ptr<VoIPService> voip = softphoneOf(container))
          voip->onPreferredNumberChanged(event);
      }));
  return routes;
}

void connectSoftphone(VoIPService& voip, engine::ProviderContainer& container,
                      NotificationServices& notifications) {
  IncomingCallAlertService& alerts = notifications.alerts();
  VoIPServiceHooks hooks;
  hooks.showRingAlert = [&alerts](const IncomingRingAlert& ring) {
    engine::spawn(alerts.show(ring.callId, ring.title, ring.body, ring.acceptLabel, ring.rejectLabel),
                  "incoming call alert");
  };
  hooks.dismissRingAlert = [&alerts](const std::string& callId) {
    engine::spawn(alerts.dismiss(callId), "incoming call alert dismissal");
  };
  hooks.playWaitingChime = [&alerts] { engine::spawn(alerts.playSecondaryChime(), "call waiting chime"); };
  // The approval function is fetched once, when the hooks are wired, while the stream's owner is
  // asked for at each ring. Without an event service the owner stays empty and the approval is
  // still requested.
  hooks.approveRing = [&container, approve = notifications.ringApproval()](nlohmann::json offer) {
    std::optional<std::string> streamOwner;
    if (const std::shared_ptr<SSEService> events = container.read(sseServiceProvider))
      streamOwner = events->streamOwner();
    return approvedAgain(approve, std::move(offer), std::move(streamOwner));
  };
  hooks.lookupContact = [&container](const std::string& number) -> std::optional<CallContact> {
    const ContactLookupResult found = container.read(contactsCacheProvider.notifier()).lookupByPhone(number);
    // A lookup without a definite contact id counts as no contact, so `contactId` is never
    // dereferenced while empty.
    if (found.unknown || !found.contactId) return std::nullopt;
    return CallContact{*found.contactId, found.displayName};
  };
  // The call's marker page ("/call") on top of whatever is shown, and away again wherever it is by then.
  auto callPage = std::make_shared<std::optional<std::string>>();
  // The push and pop hooks are separate closures that outlive this function, so they share the
  // pushed page's id through one heap slot. Without a router nothing is pushed and the slot keeps
  // what it had.
  hooks.pushCallRoute = [&container, callPage] {
    if (const std::shared_ptr<engine::Router> router = routerOf(container))
      *callPage = router->push(routes::call.str());
  };
  hooks.popCallRoute = [&container, callPage] {
    // Takes the id and empties the slot in one step. After one push, the first pop removes that
    // page and a second finds the slot empty and returns, as does a pop with no push before it.
    const std::optional<std::string> page = std::exchange(*callPage, std::nullopt);
    if (!page) return;
    if (const std::shared_ptr<engine::Router> router = routerOf(container)) router->remove(*page);
  };
  hooks.openHandoff = [&container](const FirstResultHandoff& handoff) {
    if (const std::shared_ptr<engine::Router> router = routerOf(container))
      router->go(handoff.activityRoute());
  };
  // The hooks go in as one complete set. SignedInServices::start() calls this before it starts the
  // softphone, so they are in place by then.
  voip.setHooks(std::move(hooks));
}

// Making the slots does not touch the softphone: the buttons look it up when clicked. They can
// therefore be handed to the notification handler before connectSoftphone has run, as
// SignedInServices::start() does.
NotificationCallSlots softphoneCallSlots(engine::ProviderContainer& container) {
  NotificationCallSlots slots;
  slots.answerCall = [&container](const std::string& callId) {
    if (const std::shared_ptr<VoIPService> voip = softphoneOf(container))
      engine::spawn(logFailure(voip->answerCall(callId), "Answering from the notification"), "answer call");
  };
  slots.rejectCall = [&container](const std::string& callId) {
    if (const std::shared_ptr<VoIPService> voip = softphoneOf(container))
      engine::spawn(logFailure(voip->rejectCall(callId), "Declining from the notification"), "reject call");
  };
  slots.callActive = [&container] {
    // Every status except disconnected counts as an active call, including one that is still being
    // set up. This reads the call state directly and does not go through softphoneOf.
    return container.read(voipStateProvider).status != VoIPCallStatus::disconnected;
  };
  slots.openTopUpOverCall = [&container] { container.read(topUpOverCallProvider.notifier()).set(true); };
  return slots;
}

widgets::StandaloneQuickActionStarters softphoneQuickActions(engine::ProviderContainer& container) {
  widgets::StandaloneQuickActionStarters starters;
  starters.callInternalAI = [&container]() -> engine::Task<void> {
    const std::shared_ptr<VoIPService> voip = softphoneOf(container);
    // The caller gets a task it can await in either case; without a softphone it is one that
    // finishes with no work done. The lambda captures nothing, so its coroutine does not depend on
    // the temporary closure, which is gone after this statement.
    if (!voip) return []() -> engine::Task<void> { co_return; }();
    return holding(voip, voip->callInternalAI());
  };
  return starters;
}

}  // namespace velmora
