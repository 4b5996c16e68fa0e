#include "clientcore/features/billing/state/number_rental_rules.h"

#include <algorithm>
#include <cctype>

#include "clientcore/core/models/subscriptions_data.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"
#include "engine/json/json_number.h"

namespace velmora::billing {

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::vector<RentalPlanEntry> rentalPlanEntries(const std::vector<nlohmann::json>& plans,
                                               std::optional<std::int64_t> moreThan) {
  std::vector<RentalPlanEntry> entries;
  for (const nlohmann::json& plan : plans) {
    if (!plan.is_object()) continue;
    const auto id = plan.find("plan_id");
    const std::string planId = id != plan.end() && id->is_string() ? lowered(id->get<std::string>()) : "";
    const std::optional<std::int64_t> count = phoneRentalCountFromPlanId(planId);
    if (!count) continue;
    if (moreThan && *count <= *moreThan) continue;
    RentalPlanEntry entry{.planId = planId, .count = *count};
    if (const auto price = plan.find("monthly_price"); price != plan.end() && price->is_number())
      entry.monthlyPrice = price->get<double>();
    const auto limit = plan.find("phone_limit");
    entry.numbers =
        limit != plan.end() && limit->is_number() ? *engine::saturatedInteger<std::int64_t>(*limit) : *count;
    entries.push_back(std::move(entry));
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
