#pragma once

// What the billing screen shows of Stripe and does there. The saved cards and the invoices are two providers
// (stripePaymentMethodsProvider, stripeInvoicesProvider), in the service's order and dropped when no screen
// watches them. StripeBillingNotifier (stripeBillingProvider) makes a card the default, removes one, asks for
// Stripe's hosted card setup and opens it, and opens an invoice's page: each card change is this notifier's
// own work and holds its card busy until the service answered and the cards reloaded, and a second change
// of the same card (or a second card setup) meanwhile does nothing. Every hosted link passes the Stripe-link
// check first; one that fails it is refused with a log line and never opened.
//
//   engine::Task<bool> removing = ref.read(stripeBillingProvider.notifier()).removeCard(id);

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/billing/stripe_invoice.h"
#include "clientcore/core/models/billing/stripe_payment_method.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::billing {

extern const engine::FutureProvider<std::vector<StripePaymentMethod>> stripePaymentMethodsProvider;
extern const engine::FutureProvider<std::vector<StripeInvoice>> stripeInvoicesProvider;

struct StripeBillingState {
  // The cards whose change is on its way.
  std::set<std::string> busyCards;
  // The card setup page is being asked for and opened.
  bool addingCard = false;

  bool operator==(const StripeBillingState&) const = default;
};

class StripeBillingNotifier : public engine::Notifier<StripeBillingState> {
 public:
  static constexpr std::string_view kLogName = "Billing";

  explicit StripeBillingNotifier(engine::Ref ref);

  // Loads both lists again.
  void reloadAll();
  // Makes the card the default one. False, sending nothing, while the card's change is on its way; a
  // failure is thrown.
  engine::Task<bool> makeDefault(std::string paymentMethodId);
  // Removes the card. As makeDefault.
  engine::Task<bool> removeCard(std::string paymentMethodId);
  // Asks for a card setup page returning to `returnRoute` and opens it; whether it opened, nothing while a
  // setup runs. The cards load again after it. A failure to get the page is thrown.
  engine::Task<std::optional<bool>> addCard(std::string returnRoute);
  // Opens a billing page (an invoice, the card setup) that passes the Stripe-link check; false when it was
  // refused or did not open.
  engine::Task<bool> openPage(std::string link);

 private:
  engine::Task<bool> changeCard(std::string paymentMethodId, engine::Task<void> change,
                                std::string_view label);
  engine::Task<void> whileBusy(std::string paymentMethodId, engine::Task<void> change);
  engine::Task<bool> setUpCard(std::string returnRoute);

  std::shared_ptr<ApiClient> api_;
};

inline const engine::NotifierProvider<StripeBillingNotifier> stripeBillingProvider{"stripeBillingProvider",
                                                                                   engine::autoDispose};

}  // namespace velmora::billing
