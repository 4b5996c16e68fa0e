#pragma once

// SelectNumberScreen ("/profile/select-number"): where a signed-in user finds and orders a number to rent.
// They choose a country, optionally narrow the search by digits, search the service's stock, and order a
// number from the results after a confirmation that speaks of their number slots. Every order goes through
// the screen's NumberOrderSubmission, so it is journaled before it is sent and shown by the order recovery
// panel until its final result is acknowledged; a new order can start only while the panel holds nothing.
// The search, the results, the order and every dialog work from the keyboard alone.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/registered_numbers.h"
#include "clientcore/core/models/rental_country.h"
#include "clientcore/core/views/settings_page.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/features/numbers/state/number_order_submission.h"
#include "clientcore/features/numbers/state/number_requirements_list.h"
#include "clientcore/features/numbers/state/number_search_results.h"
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
  void render();
  void renderRestorable();
  void renderResults();
  void startSearch();
  engine::Task<void> searchNumbers();
  engine::Task<void> chooseCountry();
  engine::Task<void> loadRequirements(std::string country);
  // With `settling`, the documents notice shows its placeholder until the status is read.
  engine::Task<void> refreshDocsStatus(std::string country, bool settling = false);
  void docsReadStarted(const std::string& country);
  void docsReadFinished(const std::string& country);
  engine::Task<void> openRequirements();
  engine::Task<void> orderNumber(AvailableNumber number);
  void numberOrderFinished(const NumberOrderResult& result);
  bool canOrder() const;
  bool orderBlocked() const;
  std::string documentsStatus() const;
  bool requiresDocuments() const;
  std::optional<RentalCountry> selectedCountry() const;
  std::string displayNumber(const AvailableNumber& number) const;
  std::optional<std::string> location(const AvailableNumber& number, bool withVoiceOnly) const;

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  mutable engine::Ref ref_;
  std::shared_ptr<NumberOrderSubmission> submission_;
  std::string country_ = "US";
  bool searching_ = false;
  bool ordering_ = false;
  bool orderReady_ = false;
  std::optional<std::string> searchError_;
  std::optional<AvailableNumbersResponse> results_;
  std::map<std::string, std::vector<NumberRequirement>> requirements_;
  std::map<std::string, std::string> documentsStatus_;
  // Reads of a country's requirements or documents status still running, by country.
  std::map<std::string, int> docsReads_;
  widgets::AppTextField* startsWith_ = nullptr;
  widgets::AppTextField* endsWith_ = nullptr;
  widgets::AppTextField* contains_ = nullptr;
  Gtk::Box restorable_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Box notices_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box countrySection_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Box searchSection_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box resultsSection_{Gtk::ORIENTATION_VERTICAL, 8};
  NumberOrderRecoveryPanel* panel_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::numbers
