#pragma once

// SelectNumberScreen ("/profile/select-number"): where a signed-in user finds and orders a number to rent.
// They choose a country, optionally narrow the search by digits, search the service's stock, and order a
// number from the results after a confirmation that speaks of their number slots. Every order goes through
// the page's NumberOrderNotifier, so it is journaled before it is sent and shown by the order recovery panel
// until its final result is acknowledged; a new order can start only while the panel holds nothing. The
// search and the documents notice are the page's NumberShopNotifier's. The search, the results, the order and
// every dialog work from the keyboard alone.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/core/models/numbers/rental_country.h"
#include "clientcore/core/views/settings_page.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/features/numbers/state/number_order_notifier.h"
#include "clientcore/features/numbers/state/number_shop_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::numbers {

class NumberOrderRecoveryPanel;

class SelectNumberScreen : public SettingsPage {
 public:
  SelectNumberScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                     engine::ProviderContainer& container);

 private:
  void buildSearchFields();
  void render();
  void renderRestorable();
  void renderNotices();
  void renderCountry();
  // The documents notice of a country that needs documents (its placeholder while they are read).
  void renderDocuments();
  void renderResults();
  Gtk::Widget* searchButton(bool searching);
  Gtk::Widget* emptyResults();
  Gtk::Widget* resultRows(const AvailableNumbersResponse& results);
  void startSearch();
  engine::Task<void> chooseCountry();
  engine::Task<void> openRequirements();
  std::string confirmMessage(const AvailableNumber& number);
  engine::Task<void> orderNumber(AvailableNumber number);
  void numberOrderFinished(const AcknowledgedOrder& acknowledged);
  bool canOrder();
  bool orderBlocked();
  NumberShopNotifier& shop();
  const NumberShopState& shopState();
  std::string displayNumber(const AvailableNumber& number) const;
  std::optional<std::string> location(const AvailableNumber& number, bool withVoiceOnly) const;

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  mutable engine::Ref ref_;
  widgets::AppTextField* startsWith_ = nullptr;
  widgets::AppTextField* endsWith_ = nullptr;
  widgets::AppTextField* contains_ = nullptr;
  Gtk::Box restorable_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Box notices_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box countrySection_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Box searchSection_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box resultsSection_{Gtk::ORIENTATION_VERTICAL, 8};
  engine::AliveToken alive_;
};

}  // namespace velmora::numbers
