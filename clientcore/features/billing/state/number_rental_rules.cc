/*
 * Filters the plan catalogue down to the number plans, orders them and words each as a row. A plan
 * belongs here when a count can be read from its id; no other field decides that. The entries
 * carry what a row needs, while the caller adds the current plan and whether the entry is offered.
 */
#include "clientcore/features/billing/state/number_rental_rules.h"

#include <algorithm>
#include <cctype>

#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"

namespace velmora::billing {

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative char values, hence the cast to unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::vector<RentalPlanEntry> rentalPlanEntries(const std::vector<CatalogPlan>& plans,
                                               std::optional<std::int64_t> moreThan) {
  std::vector<RentalPlanEntry> entries;
  for (const CatalogPlan& plan : plans) {
    const std::optional<std::int64_t> count = phoneRentalCountFromPlanId(plan.planId);
    if (!count) continue;
    if (moreThan && *count <= *moreThan) continue;
    // The count from the id drives filter and order, but the title shows numbers: a count of 3
    // with a phone limit of 4 sorts as 3 and reads as 4.
    entries.push_back(RentalPlanEntry{.planId = plan.planId,
                                      .count = *count,
                                      .monthlyPrice = plan.monthlyPrice,
                                      .numbers = plan.phoneLimit.value_or(*count)});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const RentalPlanEntry& a, const RentalPlanEntry& b) {
    if (a.count != b.count) return a.count < b.count;
    return a.monthlyPrice < b.monthlyPrice;
  });
  return entries;
}

RentalRow rentalRow(const RentalPlanEntry& entry, std::string_view currentPlanId, bool offered,
                    const AppLocalizations& texts, std::string_view localeName) {
  RentalRow row;
  row.title = texts.profilePhoneRentalPlanTitle(entry.numbers);
  row.priceLine = texts.profileChangePlanMonthlyPrice(formatUsd(entry.monthlyPrice, localeName));
  // Only the current id is lowered, as entry.planId is expected in lower case; an empty id matches
  // no plan.
  row.current = !currentPlanId.empty() && lowered(currentPlanId) == entry.planId;
  if (row.current) {
    row.buttonLabel = texts.profileChangePlanCurrentPlan();
  } else {
    row.buttonLabel = offered ? texts.profilePhoneRentalChooseAction() : texts.prepaidPlanNotAvailable();
  }
  row.enabled = !row.current && offered;
  return row;
}

}  // namespace velmora::billing
