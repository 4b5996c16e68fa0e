#pragma once

// SubscriptionChangeApi: the protocol of plan changes. It reads the account's subscriptions for a platform,
// previews a change of plan, confirms it, follows a change attempt, continues a provider switch, undoes a
// pending change, resumes a subscription that is set to end, lists the changes a group may make, keeps chosen
// numbers when a plan lowers the number allowance, and cancels an overlapping Stripe plan.
//
// Every answer of the service, an error answer included, is taken as one status and body and then decided
// by one rule: a 2xx object is the result, any other status is a PlanChangeApiException with the status and
// the body's code, and a 2xx body that is not an object is the FormatError "Invalid plan change answer". The
// calls that answer a ChangeResult also take a 402 whose state is "payment_action_required" as a result.
// Failures without an answer (time-outs, connection failures, cancellation) pass through unchanged. Nothing
// is retried here.
//
// It holds only the HTTP client of ApiClient (shared, not owned; its hooks add the token, the locale and the
// retries), has no state of its own, and serves one call: ApiClient makes one for every plan-change
// operation, and a screen that polls an attempt may make one the same way.
//
//   SubscriptionChangeApi changes(api.httpClient());
//   ChangeResult result = co_await changes.confirm("bundle", {.quoteId = preview.quoteId()}, platform);

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/billing/change_attempt_status.h"
#include "clientcore/core/models/billing/change_options.h"
#include "clientcore/core/models/billing/change_preview.h"
#include "clientcore/core/models/billing/change_requests.h"
#include "clientcore/core/models/billing/change_result.h"
#include "clientcore/core/models/billing/number_keep_result.h"
#include "clientcore/core/models/billing/plan_change_api_exception.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

class SubscriptionChangeApi {
 public:
  // `client` must outlive every call of this object.
  explicit SubscriptionChangeApi(engine::http::HttpClient& client) : client_(client) {}

  // GET "/me/subscriptions" with the usual status rule, so an error status is the HttpError. The answer
  // object; FormatError "Invalid subscriptions answer" for any other body.
  engine::Task<nlohmann::json> subscriptions(PlanChangePlatform platform);
  // FormatError "Missing plan change quote" for an answer without a quote.
  engine::Task<ChangePreview> preview(std::string group, ChangePreviewRequest request,
                                      PlanChangePlatform platform);
  engine::Task<ChangeResult> confirm(std::string group, ChangeConfirmRequest request,
                                     PlanChangePlatform platform);
  engine::Task<ChangeAttemptStatus> attempt(std::string group, std::string attemptId,
                                            PlanChangePlatform platform);
  engine::Task<ChangeResult> continueSwitch(std::string group, std::string attemptId,
                                            PlanChangePlatform platform);
  engine::Task<ChangeResult> undo(std::string group, PlanChangePlatform platform);
  engine::Task<ChangeResult> resume(std::string group, PlanChangePlatform platform);
  engine::Task<ChangeOptions> changeOptions(std::string group, PlanChangePlatform platform);
  // POST "/me/numbers/keep": no platform, outside the group's path.
  engine::Task<NumberKeepResult> keepNumbers(std::vector<std::string> assignmentIds, std::string group);
  // Whether the plan ended at once. An answer whose "success" is not true is a PlanChangeApiException that
  // holds only the status.
  engine::Task<bool> cancelOverlappingStripePlan(std::string group, std::optional<std::string> chainId);

 private:
  engine::http::HttpClient& client_;
};

}  // namespace velmora
