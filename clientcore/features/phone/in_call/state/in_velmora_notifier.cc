/*
 * Keeps one entry of AI state per call and moves it by two inputs: the answers to add and drop
 * requests, and the service's events, which routeInVelmoraEvents passes on. Every change goes
 * through put, which publishes a changed copy of the whole map. Events can arrive while a request
 * is suspended, so generations_ counts them per call, and a request compares the count from before
 * and after its wait. An accepted add only opens the wait for the AI to join; an event, a drop or
 * the join timer ends it. aiControlFor turns an entry into the control to show.
 */
#include "clientcore/features/phone/in_call/state/in_velmora_notifier.h"

#include <optional>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"
#include "engine/http/uri_encoding.h"

namespace velmora::phone {
namespace {

constexpr std::string_view kComponent = "InVelmora";

// The id is encoded so that a "/" or "?" in it cannot change the path; "call-1" with "add" gives
// "/me/calls/call-1/ai/add".
std::string callPath(const std::string& callId, const char* action) {
  return "/me/calls/" + engine::http::encodePathSegment(callId) + "/ai/" + action;
}

// A missing member, one that is not a string and an empty string all give nullopt, so callers need
// a single check.
std::optional<std::string> textMember(const nlohmann::json& body, const char* name) {
  if (!body.is_object()) return std::nullopt;
  const auto found = body.find(name);
  if (found == body.end() || !found->is_string() || found->get<std::string>().empty()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

// Returns a copy and inserts nothing: reading an unknown call does not grow the map, and changes
// count only once handed to put.
InVelmoraState inVelmoraStateOf(const InVelmoraStates& all, const std::string& callId) {
  const auto found = all.find(callId);
  return found == all.end() ? InVelmoraState{} : found->second;
}

// Sorts failures by whether the AI may be joining after all. No status, 409 and most server errors
// leave that open; a refusal or another status, such as 400, is a definite no. error must not be
// null, since rethrowing a null pointer is undefined.
InVelmoraFailure addAIFailureFor(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    const std::optional<int> status = http.statusCode();
    if (!status) return InVelmoraFailure::uncertain;
    if (*status == 409) return InVelmoraFailure::uncertain;
    if (*status >= 500) {
      std::string code;
      try {
        // A body that is not JSON can throw here; the catch leaves code empty, and the failure
        // then counts as uncertain.
        const nlohmann::json& body = http.response()->json();
        if (body.is_object() && body.contains("code") && body["code"].is_string())
          code = body["code"].get<std::string>();
      } catch (...) {
      }
      // "billing_unavailable" is the one server error taken as definite, so it goes on to the
      // refusal check below.
      if (code != "billing_unavailable") return InVelmoraFailure::uncertain;
    }
    if (const std::optional<PrepaidRefusal> refusal = PrepaidRefusal::fromError(error)) {
      if (refusal->kind() == PrepaidRefusalKind::insufficientCredits)
        return InVelmoraFailure::insufficientCredits;
      if (refusal->kind() == PrepaidRefusalKind::billingUnavailable) return InVelmoraFailure::unavailable;
    }
    return InVelmoraFailure::addFailed;
  } catch (...) {
    return InVelmoraFailure::addFailed;
  }
}

std::string addAIFailureMessage(const AppLocalizations& texts, InVelmoraFailure failure) {
  switch (failure) {
    case InVelmoraFailure::didNotJoin:
      return texts.prepaidAddAiDidNotJoin();
    case InVelmoraFailure::uncertain:
      return texts.prepaidAddAiUncertain();
    default:
      return texts.prepaidAddAiFailed();
  }
}

bool callAssistantOffered(const ServiceAvailability& availability, bool connected, bool funded) {
  // Unknown availability is answered first, so the AI is offered then whatever connected and
  // funded say.
  if (availability.isUnknown()) return true;
  if (!connected || !funded) return false;
  const bool base = availability.isAvailable("ai_live") && availability.isAvailable("pstn_outbound");
  // "call_assistant" counts only if the service reports it; otherwise the two base capabilities
  // decide alone.
  if (!availability.isReported("call_assistant")) return base;
  return base && availability.isAvailable("call_assistant");
}

std::optional<AiControl> aiControlFor(const InVelmoraState& state, const AiControlInputs& inputs) {
  // A funded telephone call is the user's own until the first phase report.
  const std::string phase = state.phaseKnown || !inputs.funded ? state.phase : "owner";
  if (phase == "ai") return std::nullopt;
  if (phase == "handoff") return AiControl::handoff;
  // Comes before the "owner" case so that add is not offered again while an earlier add is still
  // open. A handoff takes precedence over both.
  if (state.connecting || state.uncertain) return AiControl::pending;
  if (phase == "owner") {
    if (state.addUnavailable || !callAssistantOffered(inputs.availability, inputs.connected, inputs.funded))
      return std::nullopt;
    return AiControl::add;
  }
  if (phase == "owner+ai") return AiControl::remove;
  return std::nullopt;
}

void InVelmoraNotifier::put(const std::string& callId, InVelmoraState next) {
  InVelmoraStates all = state();
  all[callId] = std::move(next);
  // changes_ only grows, so each stamp is unique and the smallest marks the entry left alone
  // longest.
  changedAt_[callId] = ++changes_;
  if (all.size() > kMaxCalls) {
    // A call whose end never came goes: the one changed longest ago that nothing waits on.
    std::optional<std::string> oldest;
    std::uint64_t at = 0;
    for (const auto& [id, held] : all) {
      // Busy entries stay because a suspended request will still compare their generation and
      // write them back. Exempting callId also keeps the timer callback in startJoinWait from
      // destroying the timer it runs in.
      if (id == callId || held.busy || held.connecting) continue;
      const std::uint64_t changed = changedAt_[id];
      if (!oldest || changed < at) {
        oldest = id;
        at = changed;
      }
    }
    if (oldest) {
      // The side maps share the call's key and must be cleared with it, or they would grow without
      // limit.
      all.erase(*oldest);
      changedAt_.erase(*oldest);
      generations_.erase(*oldest);
      joinWaits_.erase(*oldest);
    }
  }
  setState(std::move(all));
}

void InVelmoraNotifier::startJoinWait(const std::string& callId) {
  auto& timer = joinWaits_[callId];
  if (!timer) timer = std::make_unique<engine::Timer>();
  timer->start(kJoinWait, [this, callId] {
    // Reads the state when the timer fires, not when it starts, because an event or a drop may
    // have ended the wait by then.
    InVelmoraState now = inVelmoraStateOf(state(), callId);
    if (!now.connecting) return;
    devLog("addAI: no join event within 30 s", kComponent);
    now.connecting = false;
    // aiControlFor shows pending for uncertain as for connecting, so the control does not change
    // here, and addAI stays blocked.
    now.uncertain = true;
    now.failure = InVelmoraFailure::uncertain;
    put(callId, std::move(now));
  });
}

void InVelmoraNotifier::cancelJoinWait(const std::string& callId) {
  if (const auto found = joinWaits_.find(callId); found != joinWaits_.end() && found->second)
    found->second->cancel();
}

// callId is taken by value because the coroutine uses it after suspending, when a caller's string
// may be gone.
engine::Task<void> InVelmoraNotifier::addAI(std::string callId) {
  InVelmoraState now = inVelmoraStateOf(state(), callId);
  if (now.busy || now.connecting || now.uncertain) co_return;
  // Must be read before the request is sent, or an event during the wait could go unnoticed.
  const std::uint64_t generation = generations_[callId];
  now.busy = true;
  now.error.reset();
  now.failure.reset();
  // Published before the wait, so a second tap finds busy set and returns at the top.
  put(callId, now);
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<engine::http::HttpResponse> posting =
      api->post(callPath(callId, "add"), nlohmann::json::object());
  const engine::JobOutcome<engine::http::HttpResponse> answer = co_await engine::settle(std::move(posting));
  // Events may have changed the entry during the wait; writing back the earlier copy would undo
  // them.
  InVelmoraState after = inVelmoraStateOf(state(), callId);
  const bool eventMeanwhile = generations_[callId] != generation;
  if (!answer.failed()) {
    after.busy = false;
    // If onAIAdded ran first, the count went from, say, 3 to 4. Waiting now would be for an event
    // that has already come, so neither connecting nor the timer is set.
    after.connecting = !eventMeanwhile;
    put(callId, after);
    if (!eventMeanwhile) startJoinWait(callId);
    co_return;
  }
  const std::string why = engine::describeException(answer.error());
  devLog("addAI failed: " + why, kComponent);
  std::optional<InVelmoraFailure> failure = addAIFailureFor(answer.error());
  // An event has settled an open outcome meanwhile.
  if (*failure == InVelmoraFailure::uncertain && eventMeanwhile) failure.reset();
  after.busy = false;
  after.error = why;
  after.uncertain = failure == InVelmoraFailure::uncertain;
  // No method here sets this back, so aiControlFor stops offering the add for this call while the
  // entry is kept.
  if (failure == InVelmoraFailure::unavailable) after.addUnavailable = true;
  after.failure = failure;
  put(callId, after);
}

engine::Task<void> InVelmoraNotifier::dropAI(std::string callId) {
  InVelmoraState now = inVelmoraStateOf(state(), callId);
  if (now.busy) co_return;
  // Unlike addAI, a drop is allowed while the add is still open, which gives the user a way out of
  // that state. Noted now because the flags may change during the wait.
  const bool wasPending = now.connecting || now.uncertain;
  const std::uint64_t generation = generations_[callId];
  now.busy = true;
  now.error.reset();
  now.failure.reset();
  put(callId, now);
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<engine::http::HttpResponse> posting =
      api->post(callPath(callId, "drop"), nlohmann::json::object());
  const engine::JobOutcome<engine::http::HttpResponse> answer = co_await engine::settle(std::move(posting));
  InVelmoraState after = inVelmoraStateOf(state(), callId);
  if (!answer.failed()) {
    // An accepted drop closes the open add itself. For an AI already in the call, phase and
    // aiCallId are left for the events to change.
    if (wasPending) {
      cancelJoinWait(callId);
      after.connecting = false;
      after.uncertain = false;
    }
    after.busy = false;
    put(callId, after);
    co_return;
  }
  const std::string why = engine::describeException(answer.error());
  devLog("dropAI failed: " + why, kComponent);
  const std::optional<int> status = engine::http::httpStatusOf(answer.error());
  // The drop has nothing left to do, so it counts as done and no error is recorded. A failure
  // without a status matches neither number.
  if (wasPending && (status == 404 || status == 409)) {
    // The AI is not in the call.
    cancelJoinWait(callId);
    after.busy = false;
    after.connecting = false;
    after.uncertain = false;
    put(callId, after);
    co_return;
  }
  // With no event since the request, nobody has said whether the AI joined. After an event, the
  // state it set stands and only error is added.
  const bool stillUncertain = wasPending && generations_[callId] == generation;
  if (wasPending) {
    cancelJoinWait(callId);
    after.connecting = false;
  }
  after.busy = false;
  after.error = why;
  if (stillUncertain) {
    after.uncertain = true;
    after.failure = InVelmoraFailure::uncertain;
  }
  put(callId, after);
}

void InVelmoraNotifier::onAIAdded(const std::string& callId, const std::string& aiCallId) {
  // Counted even when no request is out; a suspended addAI or dropAI learns from this that an
  // event came. busy is left alone, as the request clears it on its own answer.
  ++generations_[callId];
  cancelJoinWait(callId);
  InVelmoraState now = inVelmoraStateOf(state(), callId);
  now.aiCallId = aiCallId;
  now.connecting = false;
  now.uncertain = false;
  now.error.reset();
  now.failure.reset();
  put(callId, std::move(now));
}

void InVelmoraNotifier::onAIDropped(const std::string& callId) {
  ++generations_[callId];
  InVelmoraState now = inVelmoraStateOf(state(), callId);
  // Read before the flags are cleared: a drop during an open add means the AI never joined, while
  // one after a join is no failure.
  const bool wasPending = now.connecting || now.uncertain;
  cancelJoinWait(callId);
  now.aiCallId.clear();
  now.connecting = false;
  now.uncertain = false;
  now.error.reset();
  if (wasPending) now.failure = InVelmoraFailure::didNotJoin;
  put(callId, std::move(now));
}

void InVelmoraNotifier::onPhaseChanged(const std::string& callId, const std::string& phase) {
  ++generations_[callId];
  InVelmoraState now = inVelmoraStateOf(state(), callId);
  // "owner" during an open add means it came to nothing. With "owner+ai" the same add ends without
  // a failure.
  const bool refused = (now.connecting || now.uncertain) && phase == "owner";
  cancelJoinWait(callId);
  now.phase = phase;
  now.phaseKnown = true;
  now.connecting = false;
  now.uncertain = false;
  now.error.reset();
  // Unlike onAIDropped, a phase report also clears an earlier failure that it does not confirm.
  now.failure = refused ? std::optional<InVelmoraFailure>(InVelmoraFailure::didNotJoin) : std::nullopt;
  put(callId, std::move(now));
}

// The handlers hold container by reference, so it must outlive the returned subscriptions. Each
// reads the notifier when its event arrives instead of keeping a pointer to it.
std::vector<engine::Subscription> routeInVelmoraEvents(engine::ProviderContainer& container) {
  std::vector<engine::Subscription> routes;
  routes.push_back(
      live::callEvents.on<live::AIAddedToCall>(container, [&container](const live::AIAddedToCall& e) {
        const std::optional<std::string> callId = textMember(e.body, "call_id");
        if (!callId) return;
        devLog("SSE: AI added to call", "Main");
        container.read(inVelmoraProvider.notifier())
            .onAIAdded(*callId, textMember(e.body, "ai_call_id").value_or(""));
      }));
  routes.push_back(
      live::callEvents.on<live::AIDroppedFromCall>(container, [&container](const live::AIDroppedFromCall& e) {
        const std::optional<std::string> callId = textMember(e.body, "call_id");
        if (!callId) return;
        devLog("SSE: AI dropped from call", "Main");
        container.read(inVelmoraProvider.notifier()).onAIDropped(*callId);
      }));
  routes.push_back(
      live::callEvents.on<live::CallPhaseChanged>(container, [&container](const live::CallPhaseChanged& e) {
        const std::optional<std::string> callId = textMember(e.body, "call_id");
        const std::optional<std::string> phase = textMember(e.body, "phase");
        // Both members are needed. The phase text is not checked further; for one that
        // aiControlFor does not know, a settled call shows no control.
        if (!callId || !phase) return;
        devLog("SSE: Call phase changed", "Main");
        container.read(inVelmoraProvider.notifier()).onPhaseChanged(*callId, *phase);
      }));
  return routes;
}

}  // namespace velmora::phone
