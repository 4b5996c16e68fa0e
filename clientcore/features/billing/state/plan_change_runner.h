#pragma once

// PlanChangeRunner sends the requests of one plan change flow (the priced preview, the numbers to keep and
// the candidates for them) and carries out what the service's answer to a plan change asks for: says that the
// change is applied or scheduled, opens Stripe's hosted checkout, opens a store's subscription management,
// hands over to the provider switch when a store subscription must stop renewing first, and follows a change
// attempt that the service is still settling by polling it. Every answer ends in a PlanChangeFlowResult that
// the plan tab acts on (show the message, reload the plan data, offer new numbers, open the provider switch).
//
//   PlanChangeRunner runner(PlanChangeServices::from(container), catalog, "en");
//   std::optional<PlanChangeFlowResult> result = co_await runner.follow(answer, {.planName = "Pro"});
//   if (!result) {  // the attempt is still open
//     PlanChangeFinished finished = co_await runner.waitForAttempt("bundle", attemptId, {.planName = "Pro"});
//   }
//
// The poll waits on the engine clock (Clock::current()) with the delays 1, 2, 4, 8, 15, 30, 30 and 30 s;
// wake() cuts the current delay short (the subscriptions changed: a live event says the change moved on).
// A failed poll is not an answer: the next delay follows. Eight polls without an end state finish with the
// "processing" message. On this desktop the platform is web: store purchases are not offered (a store route
// the service sends anyway ends in the store adapter's answer, "unavailable" or "invalid route", and its
// message) and the App Store and Google Play managers are not on this build, so a route to them ends in their
// "couldn't open" message.
//
// The runner holds no state but the invoice it opened and the current wake; its owner keeps it for the flow,
// and tearing the owner's chain down stops a poll at its next step.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/models/billing/change_attempt_status.h"
#include "clientcore/core/models/billing/change_options.h"
#include "clientcore/core/models/billing/change_preview.h"
#include "clientcore/core/models/billing/change_requests.h"
#include "clientcore/core/models/billing/change_result.h"
#include "clientcore/core/models/billing/number_keep_candidate.h"
#include "clientcore/core/models/billing/number_keep_result.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/features/billing/records/plan_change_records.h"
#include "clientcore/features/billing/state/google_subscription_manager.h"
#include "clientcore/features/billing/state/store_adapters.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/cancel_token.h"
#include "engine/async/clock.h"
#include "engine/async/task.h"
#include "engine/state/async_value.h"
#include "engine/state/future_provider.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"
#include "engine/state/provider_family.h"

namespace velmora::billing {

// Opens a hosted billing page; true when it opened.
using PlanChangeUrlLauncher = std::function<engine::Task<bool>(std::string uri)>;

// How hosted billing pages are opened: through the desktop's URL launcher (launchHostedBillingLink).
extern const engine::Provider<PlanChangeUrlLauncher> planChangeUrlLauncherProvider;

// The change options of one subscription group ("bundle", "phone_rental"), for the account signed in: fetched
// after the subscriptions, and again whenever they are fetched again (so a new account never sees another's).
// Dropped when nothing follows the group.
//
//   const engine::AsyncValue<ChangeOptions> options = container.read(changeOptionsProvider("bundle"));
extern const engine::FutureProviderFamily<ChangeOptions, std::string> changeOptionsProvider;

// What a screen makes of the change options it follows: the options as this platform may offer them (none
// while they load or after they failed), failed (in error with nothing earlier and not loading again) and
// pending (nothing yet, not failed). Null (not followed) is none of these.
struct ChangeOptionsState {
  std::optional<ChangeOptionsRecord> options;
  bool failed = false;
  bool pending = false;
  std::exception_ptr error;
};
ChangeOptionsState changeOptionsState(const engine::AsyncValue<ChangeOptions>* value,
                                      PlanChangePlatform platform);

// The delays between polls of a change attempt.
std::vector<engine::Clock::Duration> planChangePollDelays();

// The flow is over.
struct PlanChangeFinished {
  std::optional<OutcomeMessage> message;
  // Reload the plan data.
  bool refresh = false;
  // New numbers to offer.
  std::int64_t numberSlots = 0;
  // The change took effect now.
  bool applied = false;

  bool operator==(const PlanChangeFinished&) const = default;
};

// The change waits for a store subscription to stop renewing: the provider switch takes over.
struct PlanChangeNeedsSwitch {
  ChangePreconditionRequired required;
  bool operator==(const PlanChangeNeedsSwitch&) const = default;
};

// The store refused before payment: its subscription belongs to another account.
struct PlanChangeOwnedElsewhere {
  bool operator==(const PlanChangeOwnedElsewhere&) const = default;
};

using PlanChangeFlowResult =
    std::variant<PlanChangeFinished, PlanChangeNeedsSwitch, PlanChangeOwnedElsewhere>;

// What the runner uses of the process.
struct PlanChangeServices {
  std::shared_ptr<ApiClient> api;
  PlanChangeUrlLauncher launch;
  PlanChangePlatform platform = kDesktopPlanChangePlatform;
  StripeLinkSettings links = stripeLinkSettings();
  // The store adapters; fresh ones when not given (they hold nothing that a flow would share).
  std::shared_ptr<AppleIapService> apple = nullptr;
  std::shared_ptr<AppleSubscriptionManager> appleManager = nullptr;
  std::shared_ptr<GoogleSubscriptionManager> googleManager = nullptr;

  // The API client and the launcher of the container.
  static PlanChangeServices from(engine::ProviderContainer& container);
};

// What the messages of a followed change name.
struct PlanChangeNames {
  // The new cadence of a change that changes only the cadence.
  std::optional<BillingCadence> cadence = std::nullopt;
  std::optional<std::string> planName = std::nullopt;
  // A store purchase that keeps the current plan to cancel a scheduled change.
  bool keepCurrent = false;
};

// How a change attempt is followed.
struct AttemptFollow {
  std::optional<BillingCadence> cadence = std::nullopt;
  std::optional<std::string> planName = std::nullopt;
  // The preview's effective moment, for the scheduled and cancelled messages.
  std::optional<utils::UtcInstant> effectiveAt = std::nullopt;
  // The change is a cancellation: a scheduled end says the plan is cancelled.
  bool cancellation = false;
  // New numbers an applied change offers.
  std::int64_t numberSlots = 0;
  // The hosted invoice of a payment that needs the user, opened before the first poll.
  std::optional<std::string> invoiceUrl = std::nullopt;
  // Told when the invoice page could not be opened.
  std::function<void(const OutcomeMessage&)> notice = nullptr;
};

class PlanChangeRunner {
 public:
  PlanChangeRunner(PlanChangeServices services, std::shared_ptr<const AppLocalizations> catalog,
                   std::string localeTag, std::optional<std::string> storeGroupId = std::nullopt);

  PlanChangePlatform platform() const { return services_.platform; }

  // The priced preview of a change of `group`; a refusal is a PlanChangeApiException.
  engine::Task<ChangePreview> preview(std::string group, ChangePreviewRequest request);
  // The rented numbers that may stay, from the registered numbers; none (logged) when they cannot be loaded.
  engine::Task<std::vector<NumberKeepCandidate>> keepCandidates();
  // Keeps the chosen numbers of `group`; a refusal is a PlanChangeApiException.
  engine::Task<NumberKeepResult> keepNumbers(std::vector<std::string> assignmentIds, std::string group);
  // The state of a change attempt of `group`, and the continuation of a provider switch that waited for it.
  engine::Task<ChangeAttemptStatus> attempt(std::string group, std::string attemptId);
  engine::Task<ChangeResult> continueSwitch(std::string group, std::string attemptId);

  // The outcome of an answer; nothing for the two answers that leave the attempt open (pending
  // confirmation, payment action required): the caller follows the attempt.
  engine::Task<std::optional<PlanChangeFlowResult>> follow(ChangeResult result, PlanChangeNames names = {});
  // Opens a manage route; an error message when it could not, nothing when it opened or there was nothing
  // to open.
  engine::Task<std::optional<OutcomeMessage>> openManage(ManageRoute route);
  // A store purchase of a change; on this desktop always the store's unavailable (or invalid-route) answer.
  engine::Task<PlanChangeFlowResult> purchase(ChangeRoute route, PlanChangeNames names);
  // Undoes a scheduled change (or resumes a cancelled subscription) and follows the answer; never fails.
  engine::Task<PlanChangeFlowResult> undo(std::string group, std::optional<std::string> planName,
                                          bool resume);

  // Polls the attempt until it ends or the delays run out.
  engine::Task<PlanChangeFinished> waitForAttempt(std::string group, std::optional<std::string> attemptId,
                                                  AttemptFollow follow);
  // Ends the current poll delay at once (the subscriptions changed).
  void wake();
  // A poll delay is running.
  bool waiting() const { return pollWake_.has_value(); }

 private:
  engine::Task<bool> openInvoice(std::optional<std::string> link, const AttemptFollow& follow);
  OutcomeMessage cancelledMessage(std::optional<utils::UtcInstant> at) const;
  PlanChangeFinished failed() const;

  PlanChangeServices services_;
  std::shared_ptr<const AppLocalizations> catalog_;
  std::string localeTag_;
  std::optional<std::string> storeGroupId_;
  bool invoiceOpened_ = false;
  std::optional<engine::CancelToken> pollWake_;
  std::vector<engine::Clock::Duration> delays_ = planChangePollDelays();
};

}  // namespace velmora::billing
