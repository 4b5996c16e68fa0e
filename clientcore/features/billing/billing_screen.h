#pragma once

// BillingScreen ("/settings/billing"): what Stripe holds for the account: the saved cards, with actions to
// make one the default, remove one or add one through Stripe's hosted card setup, and the invoices, each of
// which opens its hosted page (or PDF) in the browser. Each section loads on its own; a failed load shows the
// section's error with a retry and leaves the other section as it is. Both lists load again when the window
// comes back to the front (the user returns from Stripe's pages) and after each card action.
//
// Every hosted link (card setup, invoice) passes the Stripe-link check first; one that fails it is refused
// with a log line and never opened. The lists and the card actions are StripeBillingNotifier's; this screen
// shows them and asks before a card goes.

#include <gtkmm/box.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/models/billing/stripe_invoice.h"
#include "clientcore/core/models/billing/stripe_payment_method.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/features/billing/state/stripe_billing_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::billing {

// The brand name shown for a card brand code ("amex" -> "American Express"); nothing for an unknown code.
std::optional<std::string> cardBrandName(std::string_view brandCode);
// The expiry month or year as two digits ("03", "31").
std::string twoDigits(std::int64_t value);
// The status label of an invoice; nothing for a status without one.
std::optional<std::string> invoiceStatusLabel(std::string_view status, const AppLocalizations& texts);
// The link an invoice row opens: the hosted page, else the PDF.
std::optional<std::string> invoiceLink(const StripeInvoice& invoice);

class BillingScreen : public Gtk::Box {
 public:
  BillingScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                engine::ProviderContainer& container);

 private:
  void showPaymentMethods(const engine::AsyncValue<std::vector<StripePaymentMethod>>& value);
  void showInvoices(const engine::AsyncValue<std::vector<StripeInvoice>>& value);
  Gtk::Widget* paymentMethodRow(const StripePaymentMethod& method);
  Gtk::Widget* addCardButton(bool primary, bool enabled);
  Gtk::Widget* invoiceRow(const StripeInvoice& invoice);
  engine::Task<void> setDefault(std::string id);
  engine::Task<void> remove(std::string id, std::string last4);
  engine::Task<void> addCard();
  engine::Task<void> openInvoice(std::string link);
  void showBusy();
  void setRowBusy(Gtk::Widget* row, bool busy);
  void markAddBusy();
  void reloadAll();
  StripeBillingNotifier& notifier();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box methods_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box invoices_{Gtk::ORIENTATION_VERTICAL};
  std::vector<StripePaymentMethod> shownMethods_;
  // The rows of the cards shown, by card id, and the add button shown with them.
  std::map<std::string, Gtk::Widget*> rows_;
  widgets::BusyButton* addButton_ = nullptr;
  bool addEnabled_ = false;
  StripeBillingState state_;
  engine::Subscription lifecycle_;
  engine::AliveToken alive_;
};

}  // namespace velmora::billing
