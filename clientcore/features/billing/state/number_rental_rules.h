#pragma once

// The number plans as the number rental sheet lists them, decided without a widget: which entries of the
// plans list are number plans, in which order, and what each plain row (one without a plan tile decision)
// says and offers.
//
//   for (const RentalPlanEntry& entry : rentalPlanEntries(plans, std::nullopt)) rows.push_back(...);
//
// Pure functions of their arguments and the catalog.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/features/billing/records/catalog_plan.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::billing {

struct RentalPlanEntry {
  // Lower case.
  std::string planId;
  // The numbers the plan id covers.
  std::int64_t count = 0;
  // The plan's monthly price, 0 when the catalogue gives none.
  double monthlyPrice = 0;
  // The plan's phone limit, else the count.
  std::int64_t numbers = 1;
  bool operator==(const RentalPlanEntry&) const = default;
};

// The number plans of the catalogue, by count and then by monthly price; with `moreThan`, only those of
// more numbers.
std::vector<RentalPlanEntry> rentalPlanEntries(const std::vector<CatalogPlan>& plans,
                                               std::optional<std::int64_t> moreThan = std::nullopt);

struct RentalRow {
  std::string title;
  std::string priceLine;
  std::string buttonLabel;
  bool current = false;
  bool enabled = false;
  bool operator==(const RentalRow&) const = default;
};
// A plain row: "Current plan" on the current plan, "Choose plan" when offered, else "Not available".
RentalRow rentalRow(const RentalPlanEntry& entry, std::string_view currentPlanId, bool offered,
                    const AppLocalizations& texts, std::string_view localeName);

}  // namespace velmora::billing
