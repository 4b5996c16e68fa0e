#pragma once

// InVelmoraNotifier (inVelmoraProvider): what the client knows of the AI's presence in each ordinary phone
// call, keyed by call id. It asks the service to add the AI to a call or to drop it, waits up to 30 s for the
// service to say the AI joined ("ai_added_to_call"), and follows "ai_dropped_from_call" and
// "call_phase_changed" for the call they name; an event for another call changes nothing of this one. The
// service is the authority: an answer that leaves the outcome open (no response, 409, a server error) puts
// the call in "uncertain", which the next event or a drop settles. Per-call AI state is account data: the
// sign-in reset drops it (registerLiveCallResets). At most kMaxCalls calls are kept: one more pushes out the
// call changed longest ago that no add or drop is waiting on, so that events for calls without end do not
// grow the map (and its copy per event) for ever.
//
//   co_await container.read(inVelmoraProvider.notifier()).addAI("call-1");
//   std::optional<AiControl> control = aiControlFor(state, inputs);   // which control the in-call screen
//   shows

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/billing/service_availability.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/provider_container.h"

namespace velmora::phone {

enum class InVelmoraFailure { addFailed, didNotJoin, insufficientCredits, unavailable, uncertain };

struct InVelmoraState {
  std::string phase = "ai";
  bool phaseKnown = false;
  bool connecting = false;
  std::optional<InVelmoraFailure> failure;
  bool uncertain = false;
  bool addUnavailable = false;
  std::string aiCallId;
  bool busy = false;
  std::optional<std::string> error;
  bool operator==(const InVelmoraState&) const = default;
};

using InVelmoraStates = std::map<std::string, InVelmoraState>;

// The call's state, or the initial one.
InVelmoraState inVelmoraStateOf(const InVelmoraStates& all, const std::string& callId);

// The failure of a failed add request.
InVelmoraFailure addAIFailureFor(const std::exception_ptr& error);
std::string addAIFailureMessage(const AppLocalizations& texts, InVelmoraFailure failure);

// Whether the AI may be offered in a call.
bool callAssistantOffered(const ServiceAvailability& availability, bool connected, bool funded);

enum class AiControl { handoff, pending, add, remove };
struct AiControlInputs {
  // A telephone call paid from a prepaid reservation without a shared in-app limit.
  bool funded = false;
  bool connected = false;
  ServiceAvailability availability;
};
std::optional<AiControl> aiControlFor(const InVelmoraState& state, const AiControlInputs& inputs);

class InVelmoraNotifier : public engine::Notifier<InVelmoraStates> {
 public:
  static constexpr std::chrono::seconds kJoinWait{30};
  static constexpr std::size_t kMaxCalls = 16;

  explicit InVelmoraNotifier(engine::Ref ref) : Notifier(std::move(ref), InVelmoraStates{}) {}

  engine::Task<void> addAI(std::string callId);
  engine::Task<void> dropAI(std::string callId);
  void onAIAdded(const std::string& callId, const std::string& aiCallId);
  void onAIDropped(const std::string& callId);
  void onPhaseChanged(const std::string& callId, const std::string& phase);

 private:
  void put(const std::string& callId, InVelmoraState state);
  void startJoinWait(const std::string& callId);
  void cancelJoinWait(const std::string& callId);

  std::map<std::string, std::uint64_t> generations_;
  std::map<std::string, std::unique_ptr<engine::Timer>> joinWaits_;
  // When each call was last changed, in changes counted; the lowest was changed longest ago.
  std::map<std::string, std::uint64_t> changedAt_;
  std::uint64_t changes_ = 0;
};

inline const engine::NotifierProvider<InVelmoraNotifier> inVelmoraProvider{"inVelmoraProvider"};

// "ai_added_to_call", "ai_dropped_from_call" and "call_phase_changed" to the notifier, each for the call it
// names, for as long as the subscriptions are kept.
[[nodiscard]] std::vector<engine::Subscription> routeInVelmoraEvents(engine::ProviderContainer& container);

}  // namespace velmora::phone
