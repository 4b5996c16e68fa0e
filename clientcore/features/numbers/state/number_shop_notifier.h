#pragma once

// NumberShopNotifier (numberShopProvider): what the number search page finds: the chosen country, the
// search and its answer or failure, and, for a country whose numbers need regulatory documents, its
// requirements and where the user's documents stand. Only the answer of a search for the country still
// chosen lands; a failed search keeps no results and holds its failure (none for a session the service no
// longer accepts, which the sign-in handles). A country's requirements are read once and kept; its documents
// status is read again whenever the page says the documents may have changed. The provider lets the state go
// with the page.
//
//   NumberShopNotifier& shop = container.read(numberShopProvider.notifier());
//   shop.chooseCountry("GB");                         // reads its requirements and documents status
//   engine::spawn(shop.search({.endsWith = "0100"}), alive_, "number search");

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/numbers/rental_country.h"
#include "clientcore/features/numbers/api/numbers_requests.h"
#include "clientcore/features/numbers/state/number_requirements_list.h"
#include "clientcore/features/numbers/state/number_search_results.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::numbers {

struct NumberShopState {
  std::string country = "US";
  bool searching = false;
  std::exception_ptr searchFailure;
  std::optional<AvailableNumbersResponse> results;
  // Read requirements and documents statuses, by country.
  std::map<std::string, std::vector<NumberRequirement>> requirements;
  std::map<std::string, std::string> documentsStatus;
  // Reads of a country's requirements or documents status still running, by country (its notice waits).
  std::map<std::string, int> documentReads;

  // Whether the chosen country's numbers need documents, by the country list (`selected`) or the answer.
  bool requiresDocuments(const std::optional<RentalCountry>& selected) const;
  // Where the chosen country's documents stand: the last status read, the answer's, the country list's.
  std::string documentsStatusOf(const std::optional<RentalCountry>& selected) const;
  // Documents are needed and not approved: no number of the country can be ordered.
  bool orderBlocked(const std::optional<RentalCountry>& selected) const;
  bool readingDocuments() const { return documentReads.count(country) > 0; }
};

class NumberShopNotifier : public engine::Notifier<NumberShopState> {
 public:
  explicit NumberShopNotifier(engine::Ref ref);

  // The chosen country in the rental countries list, once that list is loaded.
  std::optional<RentalCountry> selectedCountry();
  // Searches the chosen country; nothing while a search runs. A country that needs documents has its
  // requirements read after the answer.
  engine::Task<void> search(NumberSearchFilters filters);
  // Another country: the results and the failure go; a country that needs documents has its requirements
  // read, and its documents status unless approved.
  void chooseCountry(std::string country);
  // The rental countries changed: the chosen country's requirements are read when it needs documents.
  void countriesChanged();
  // The user was on the requirements page: the results go, the countries and the documents status are read
  // again.
  engine::Task<void> documentsChanged();
  // Reads the country's requirements unless they are known; a failure keeps none (a later call reads again).
  engine::Task<void> loadRequirements(std::string country);
  // Reads the country's documents status; with `settling`, its notice waits for it.
  engine::Task<void> refreshDocumentsStatus(std::string country, bool settling = false);

 private:
  void readsChanged(const std::string& country, int by);

  std::shared_ptr<ApiClient> api_;
};

inline const engine::NotifierProvider<NumberShopNotifier> numberShopProvider{"numberShopProvider",
                                                                             engine::autoDispose};

}  // namespace velmora::numbers
