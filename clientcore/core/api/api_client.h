#pragma once

// ApiClient: the one client of the service's JSON REST interface. Every feature reaches the service through
// it: the endpoint operations of its groups (those two features or more send: AccountEndpoints,
// ConversationEndpoints, PlanningEndpoints, IntegrationEndpoints, NumberEndpoints, BillingEndpoints), the
// typed request wrappers built on httpClient(), and the generic operations by path of its ApiTransport, on
// which a feature builds the requests only it sends (features/<feature>/api/). The transport owns the one
// HttpClient and its hooks; each group holds only a reference to it, so the groups are parts of the client
// and go with it. apiClientProvider, which wires the client to the account service's session, is declared
// with the session (core/auth/api_client_provider.h).
//
//   std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
//   nlohmann::json profile = co_await api->getProfile();
//
// Conventions of the endpoint operations:
//   - each sends exactly one request (a delegating one says so) and returns after the client's hooks;
//     HttpError passes to the caller unless the operation says otherwise;
//   - every identifier placed in a path is one percent-encoded segment (segment()), so that no outside
//     value can reach another endpoint;
//   - the answer is unwrapped as an object (the body must be a JSON object), a list (a JSON array), a
//     member list (an array member of the object body, empty when absent) or not at all; a body of another
//     JSON type fails with JsonTypeError, which carries no service text.

#include <memory>

#include "clientcore/core/api/account_endpoints.h"
#include "clientcore/core/api/api_session.h"
#include "clientcore/core/api/api_transport.h"
#include "clientcore/core/api/billing_endpoints.h"
#include "clientcore/core/api/conversation_endpoints.h"
#include "clientcore/core/api/integration_endpoints.h"
#include "clientcore/core/api/number_endpoints.h"
#include "clientcore/core/api/planning_endpoints.h"
#include "clientcore/core/models/account/profile_update.h"
#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "clientcore/core/models/agents/receptionist_call_result.h"
#include "clientcore/core/models/billing/change_attempt_status.h"
#include "clientcore/core/models/billing/change_options.h"
#include "clientcore/core/models/billing/change_preview.h"
#include "clientcore/core/models/billing/change_requests.h"
#include "clientcore/core/models/billing/change_result.h"
#include "clientcore/core/models/billing/number_keep_result.h"
#include "clientcore/core/models/billing/plan_change_api_exception.h"
#include "clientcore/core/models/billing/stripe_invoice.h"
#include "clientcore/core/models/billing/stripe_payment_method.h"
#include "clientcore/core/models/calls/call_quote.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/models/jobs/job_budget.h"
#include "clientcore/core/models/numbers/number_order_request.h"
#include "clientcore/core/models/numbers/number_order_result.h"
#include "clientcore/core/models/numbers/number_release.h"
#include "clientcore/core/models/numbers/number_release_schedule.h"
#include "clientcore/core/models/numbers/number_release_target.h"
#include "clientcore/core/models/numbers/number_restore_status.h"
#include "clientcore/core/models/numbers/regulatory_request.h"
#include "clientcore/core/models/numbers/regulatory_result.h"
#include "engine/state/provider_container.h"

namespace velmora {

class ApiClient final : public ApiTransport,
                        public AccountEndpoints,
                        public ConversationEndpoints,
                        public PlanningEndpoints,
                        public IntegrationEndpoints,
                        public NumberEndpoints,
                        public BillingEndpoints {
 public:
  // The transport is the first base, so it stands before the groups that keep a reference to it.
  ApiClient(engine::ProviderContainer& container, std::shared_ptr<ApiSession> session,
            ApiClientSettings settings = {})
      : ApiTransport(container, std::move(session), std::move(settings)),
        AccountEndpoints(transport()),
        ConversationEndpoints(transport()),
        PlanningEndpoints(transport()),
        IntegrationEndpoints(transport()),
        NumberEndpoints(transport()),
        BillingEndpoints(transport()) {}

 private:
  ApiTransport& transport() { return *this; }
};

}  // namespace velmora
