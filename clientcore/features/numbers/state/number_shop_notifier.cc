/*
 * Keeps the state behind the number search: the search itself, the requirements and document
 * statuses by country, and a count of running document reads. chooseCountry() and search() can
 * both start the reading of requirements, the first from the country list and the second from the
 * answer as well. The coroutines hold their own copy of the country while they wait, because
 * another may be chosen meanwhile.
 */
#include "clientcore/features/numbers/state/number_shop_notifier.h"

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/features/numbers/state/number_order_messages.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora::numbers {
namespace {

constexpr std::string_view kLog = "SelectNumber";

}  // namespace

bool NumberShopState::requiresDocuments(const std::optional<RentalCountry>& selected) const {
  return (selected && selected->requiresDocuments) || (results && results->requiresDocuments);
}

// A cached "approved" wins over "pending" in the answer, and the answer wins over the country
// list. An empty status in the first two counts as unknown and passes the question on.
std::string NumberShopState::documentsStatusOf(const std::optional<RentalCountry>& selected) const {
  if (auto cached = documentsStatus.find(country); cached != documentsStatus.end() && !cached->second.empty())
    return cached->second;
  if (results && !results->documentsStatus.empty()) return results->documentsStatus;
  if (selected) return selected->documentsStatus;
  return "";
}

// An unknown status blocks as well, since "" is not "approved".
bool NumberShopState::orderBlocked(const std::optional<RentalCountry>& selected) const {
  return requiresDocuments(selected) && documentsStatusOf(selected) != "approved";
}

NumberShopNotifier::NumberShopNotifier(engine::Ref ref)
    : Notifier(std::move(ref), NumberShopState{}), api_(this->ref().read(apiClientProvider)) {}

// Gives nothing both while the list has no value and when the chosen code is not in it.
std::optional<RentalCountry> NumberShopNotifier::selectedCountry() {
  const engine::AsyncValue<std::vector<RentalCountry>> countries = ref().read(rentalCountriesProvider);
  if (!countries.hasValue()) return std::nullopt;
  for (const RentalCountry& c : countries.value()) {
    if (c.code == state().country) return c;
  }
  return std::nullopt;
}

engine::Task<void> NumberShopNotifier::search(NumberSearchFilters filters) {
  if (state().searching) co_return;
  const std::string country = state().country;
  NumberShopState started = state();
  started.searching = true;
  started.searchFailure = nullptr;
  setState(std::move(started));
  engine::Task<AvailableNumbersResponse> asking = searchNumbers(api_, country, std::move(filters));
  engine::JobOutcome<AvailableNumbersResponse> outcome = co_await engine::settle(std::move(asking));
  NumberShopState next = state();
  next.searching = false;
  // After a search for "US" and a change to "GB", the late answer or failure is not stored, yet
  // searching still falls; otherwise no further search could start.
  const bool current = country == next.country;
  if (current && !outcome.failed()) {
    next.results = outcome.take();
  } else if (current) {
    const std::exception_ptr failure = outcome.error();
    if (orderErrorCode(failure) == "did_slot_cooldown") ref().invalidate(registeredNumbersProvider);
    devWarn("Number search failed", kLog, nullptr, engine::describeException(failure));
    if (!engine::http::hasHttpStatus(failure, 401)) next.searchFailure = failure;
  }
  // Worked out here because next is moved into setState on the following line.
  const bool needsDocuments = current && next.results && next.results->requiresDocuments;
  setState(std::move(next));
  if (needsDocuments) {
    engine::Task<void> loading = loadRequirements(country);
    co_await std::move(loading);
  }
}

void NumberShopNotifier::chooseCountry(std::string country) {
  if (country == state().country) return;
  NumberShopState next = state();
  next.country = std::move(country);
  next.results.reset();
  next.searchFailure = nullptr;
  setState(std::move(next));
  // The new country and the cleared results must be in the state first: selectedCountry() looks up
  // state().country, and the old answer could otherwise decide that documents are needed.
  const std::optional<RentalCountry> selected = selectedCountry();
  if (!state().requiresDocuments(selected)) return;
  engine::spawn(loadRequirements(state().country), alive(), "number requirements");
  if (state().documentsStatusOf(selected) != "approved")
    engine::spawn(refreshDocumentsStatus(state().country, true), alive(), "documents status");
}

void NumberShopNotifier::countriesChanged() {
  if (state().requiresDocuments(selectedCountry()))
    engine::spawn(loadRequirements(state().country), alive(), "number requirements");
}

// The status read is not a settling one, so it leaves readingDocuments() unchanged, and a status
// cached before counts until a new one arrives.
engine::Task<void> NumberShopNotifier::documentsChanged() {
  const std::string country = state().country;
  NumberShopState next = state();
  next.results.reset();
  setState(std::move(next));
  ref().invalidate(rentalCountriesProvider);
  engine::Task<void> refreshing = refreshDocumentsStatus(country);
  co_await std::move(refreshing);
}

// Two running reads for "DE" bring the count to 2, and the entry goes when the second ends. It
// must be erased at zero, since readingDocuments() asks only whether the entry exists.
void NumberShopNotifier::readsChanged(const std::string& country, int by) {
  NumberShopState next = state();
  int& reads = next.documentReads[country];
  reads += by;
  if (reads <= 0) next.documentReads.erase(country);
  setState(std::move(next));
}

engine::Task<void> NumberShopNotifier::loadRequirements(std::string country) {
  if (state().requirements.count(country)) co_return;
  readsChanged(country, 1);
  engine::Task<std::vector<NumberRequirement>> asking = numberRequirements(api_, country);
  engine::JobOutcome<std::vector<NumberRequirement>> outcome = co_await engine::settle(std::move(asking));
  if (!outcome.failed()) {
    NumberShopState next = state();
    next.requirements[country] = outcome.take();
    setState(std::move(next));
  } else {
    devWarn("Number requirements not read", kLog, nullptr, engine::describeException(outcome.error()));
  }
  // Reached after a failed read too, because settle() turns the failure into an outcome. Without
  // this step readingDocuments() would stay true for the country.
  readsChanged(country, -1);
}

// A failed read or an empty status leaves the cached one in place. The answer is filed under the
// country it was asked for, even if another is chosen by then.
engine::Task<void> NumberShopNotifier::refreshDocumentsStatus(std::string country, bool settling) {
  if (settling) readsChanged(country, 1);
  engine::Task<RequirementGroupStatus> asking = requirementGroupStatus(api_, country);
  engine::JobOutcome<RequirementGroupStatus> outcome = co_await engine::settle(std::move(asking));
  if (!outcome.failed() && !outcome.value().status.empty()) {
    NumberShopState next = state();
    next.documentsStatus[country] = outcome.value().status;
    setState(std::move(next));
  }
  if (settling) readsChanged(country, -1);
}

}  // namespace velmora::numbers
