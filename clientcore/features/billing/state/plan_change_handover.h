#pragma once

// planChangeHandOverProvider: where a plan change confirmation that outlived its sheet hands its answer. The
// sheet stays open while its confirmation is on its way, but it may still go meanwhile (the account signed
// out, the window closed its layers); the confirmation itself runs on as this notifier's work
// (confirmOutlivingSheet), and when the sheet is gone by the time the service answers, the answer's message
// lands here for the plan tab, which shows it and refreshes its plans. The attempt the answer may start is
// not followed here: the plan tab's refreshed subscription shows what is pending. The notifier goes with the
// account's data, and a confirmation still on its way with it.
//
//   // In the sheet:
//   ChangeResult answer = co_await handOver.confirmOutlivingSheet(group, request, alive_.weak(), texts,
//   names);
//   // In the plan tab:
//   ref.listen(planChangeHandOverProvider, [](const auto&, const PlanChangeHandOver& now) { ... });

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/billing/api/billing_requests.h"
#include "clientcore/features/billing/state/plan_change_messages.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/run_owned.h"
#include "engine/async/settle.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::billing {

struct PlanChangeHandOver {
  std::uint64_t answers = 0;  // how many answers were handed over so far
  std::optional<OutcomeMessage> message;
  bool operator==(const PlanChangeHandOver&) const = default;
};

class PlanChangeHandOverNotifier : public engine::Notifier<PlanChangeHandOver> {
 public:
  explicit PlanChangeHandOverNotifier(engine::Ref ref) : Notifier(std::move(ref), PlanChangeHandOver{}) {}

  // POSTs the confirmation as this notifier's own work and returns the service's answer to a sheet that is
  // still there; a sheet that went meanwhile only stops waiting, and the answer (or its failure: a refresh
  // without a message) is handed over instead.
  engine::Task<ChangeResult> confirmOutlivingSheet(std::string group, ChangeConfirmRequest request,
                                                   engine::AliveToken::Weak sheet,
                                                   std::shared_ptr<const AppLocalizations> texts,
                                                   PlanChangeNames names) {
    return engine::runOwned(alive(),
                            confirm(ref().read(apiClientProvider), std::move(group), std::move(request),
                                    std::move(sheet), std::move(texts), std::move(names)),
                            "plan change confirmation");
  }

  void handOver(std::optional<OutcomeMessage> message) {
    setState(PlanChangeHandOver{.answers = state().answers + 1, .message = std::move(message)});
  }

 private:
  engine::Task<ChangeResult> confirm(std::shared_ptr<ApiClient> api, std::string group,
                                     ChangeConfirmRequest request, engine::AliveToken::Weak sheet,
                                     std::shared_ptr<const AppLocalizations> texts, PlanChangeNames names) {
    engine::Task<ChangeResult> confirming = confirmSubscriptionChange(api, group, std::move(request));
    engine::JobOutcome<ChangeResult> answer = co_await engine::settle(std::move(confirming));
    if (answer.failed()) {
      if (!sheet) handOver(std::nullopt);
      std::rethrow_exception(answer.error());
    }
    if (!sheet) {
      std::optional<OutcomeMessage> message =
          changeResultMessage(answer.value(), *texts, texts->localeName(), names.cadence, names.planName);
      if (!message)
        message = OutcomeMessage{.text = texts->planChangeProcessing(), .tone = OutcomeTone::info};
      handOver(std::move(message));
    }
    co_return answer.take();
  }
};

inline const engine::NotifierProvider<PlanChangeHandOverNotifier> planChangeHandOverProvider{
    "planChangeHandOverProvider"};

}  // namespace velmora::billing
