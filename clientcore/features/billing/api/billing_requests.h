#pragma once

// The requests only billing sends, on ApiClient's generic operations and its HTTP client: the plans
// catalogue, the saved Stripe
// cards and invoices and the hosted card setup, the Stripe checkouts of a subscription and of a credit pack,
// the resumption of a Stripe subscription and the withdrawal of a scheduled downgrade, and the plan changes
// (each through a SubscriptionChangeApi made for the one call, on this desktop's platform, web: a refusal is
// a PlanChangeApiException, a 2xx body that is not an object the FormatError "Invalid plan change answer").
// `group` is the subscription group key ("bundle", "phone_rental"). Each identifier in a path is one
// percent-encoded segment.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/billing/change_attempt_status.h"
#include "clientcore/core/models/billing/change_options.h"
#include "clientcore/core/models/billing/change_preview.h"
#include "clientcore/core/models/billing/change_requests.h"
#include "clientcore/core/models/billing/change_result.h"
#include "clientcore/core/models/billing/number_keep_result.h"
#include "clientcore/core/models/billing/stripe_invoice.h"
#include "clientcore/core/models/billing/stripe_payment_method.h"
#include "clientcore/features/billing/records/catalog_plan.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"
#include "engine/async/task.h"

namespace velmora::billing {

// --- Catalogue -------------------------------------------------------------------------------------------

// GET "/me/plans": the answer's "plans" array, or the answer itself when it is a bare array (JsonTypeError
// for anything else, and for a "plans" member that is no array); elements that are no objects are left out.
engine::Task<std::vector<CatalogPlan>> getPlanCatalogue(std::shared_ptr<ApiClient> api);

// --- Stripe ---------------------------------------------------------------------------------------------

// The "methods" of the answer, in order; elements that are not objects are skipped.
engine::Task<std::vector<StripePaymentMethod>> listStripePaymentMethods(std::shared_ptr<ApiClient> api);
// PATCH "/me/purchases/stripe/default-payment-method".
engine::Task<void> setDefaultStripePaymentMethod(std::shared_ptr<ApiClient> api, std::string paymentMethodId);
// DELETE "/me/purchases/stripe/payment-methods/{id}".
engine::Task<void> detachStripePaymentMethod(std::shared_ptr<ApiClient> api, std::string paymentMethodId);
// The "checkout_url" of the hosted page for adding a card.
engine::Task<std::string> createStripeSetupSession(std::shared_ptr<ApiClient> api, std::string successUrl,
                                                   std::string cancelUrl);
// The "invoices" of the answer, in order; elements that are not objects are skipped.
engine::Task<std::vector<StripeInvoice>> listStripeInvoices(std::shared_ptr<ApiClient> api);
// The checkout of a subscription ("platform=linux"): the page to open, or the status of a change made in
// place.
engine::Task<CheckoutAnswer> purchaseStripeSubscription(std::shared_ptr<ApiClient> api, std::string productId,
                                                        std::string billingPeriod, std::string successUrl,
                                                        std::string cancelUrl);
// The hosted checkout page's "checkout_url". The key travels in the body (not as a header), so a journaled
// checkout repeated after a restart carries the same one.
engine::Task<std::string> purchaseStripeCreditPack(std::shared_ptr<ApiClient> api, std::string packId,
                                                   std::string successUrl, std::string cancelUrl,
                                                   std::string idempotencyKey);
// Resumes a Stripe subscription that is set to end; the answer is not read beyond being an object.
engine::Task<void> resumeStripeSubscription(std::shared_ptr<ApiClient> api);
// Withdraws a scheduled Stripe downgrade; the answer is not read beyond being an object.
engine::Task<void> cancelStripeDowngrade(std::shared_ptr<ApiClient> api);

// --- Plan changes ---------------------------------------------------------------------------------------

// FormatError "Missing plan change quote" for a preview without a quote.
engine::Task<ChangePreview> previewSubscriptionChange(std::shared_ptr<ApiClient> api, std::string group,
                                                      ChangePreviewRequest request);
engine::Task<ChangeResult> confirmSubscriptionChange(std::shared_ptr<ApiClient> api, std::string group,
                                                     ChangeConfirmRequest request);
engine::Task<ChangeAttemptStatus> getSubscriptionChangeAttempt(std::shared_ptr<ApiClient> api,
                                                               std::string group, std::string attemptId);
engine::Task<ChangeResult> continueSubscriptionChange(std::shared_ptr<ApiClient> api, std::string group,
                                                      std::string attemptId);
engine::Task<ChangeResult> undoSubscriptionChange(std::shared_ptr<ApiClient> api, std::string group);
engine::Task<ChangeResult> resumeSubscription(std::shared_ptr<ApiClient> api, std::string group);
engine::Task<ChangeOptions> getChangeOptions(std::shared_ptr<ApiClient> api, std::string group);
engine::Task<NumberKeepResult> keepNumbers(std::shared_ptr<ApiClient> api,
                                           std::vector<std::string> assignmentIds, std::string group);
// Whether the overlapping Stripe plan ended at once.
engine::Task<bool> cancelOverlappingStripePlan(std::shared_ptr<ApiClient> api, std::string group,
                                               std::optional<std::string> chainId);

}  // namespace velmora::billing
