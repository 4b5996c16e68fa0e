// Reads the input as the answers of a plan change and a journaled credit-pack checkout. Line 1 is a preview
// answer, line 2 a change-options answer, line 3 a change result, line 4 the stored text of a journaled
// checkout of user "user_1" and pack "pack_1", line 5 a plans catalogue list.
//
// Properties: a preview fails only for a missing quote (FormatError); every record written back reads back
// to itself; the desktop's platform leaves the options unchanged, and on a store platform no Stripe option
// stays actionable; the parts of a result read without failing; a journaled text is either refused as
// unreadable or a record whose stored form reads back to itself; the catalogue keeps one plan per object,
// each with a lower-case id and a phone limit only where the object holds a number.

#include "clientcore/features/billing/records/plan_change_records.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/billing/records/catalog_plan.h"
#include "clientcore/features/billing/state/pack_checkout_journal.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using nlohmann::json;
using velmora::fuzz::parseAnswer;
using velmora::fuzz::require;

namespace {

void checkPreview(const json& answer) {
  try {
    const velmora::billing::ChangePreviewRecord preview =
        velmora::billing::ChangePreviewRecord::fromJson(answer);
    require(!preview.quoteId.empty(), "a preview has its quote");
    require(velmora::billing::ChangePreviewRecord::fromJson(preview.toJson()) == preview,
            "a preview reads back to itself");
  } catch (const velmora::FormatError& error) {
    require(std::strcmp(error.what(), "Missing plan change quote") == 0,
            "a preview fails only for its quote");
  }
}

void checkOptions(const json& answer) {
  const velmora::billing::ChangeOptionsRecord options = velmora::billing::ChangeOptionsRecord::of(
      velmora::ChangeOptions::fromJson(answer, velmora::PlanChangePlatform::web));
  require(options.forPlatform(velmora::PlanChangePlatform::web) == options, "the desktop keeps every option");
  require(velmora::billing::ChangeOptionsRecord::of(velmora::ChangeOptions::fromJson(
              options.toJson(), velmora::PlanChangePlatform::web)) == options,
          "options read back to themselves");
  for (const auto platform : {velmora::PlanChangePlatform::ios, velmora::PlanChangePlatform::android}) {
    for (const velmora::billing::ChangeOption& option : options.forPlatform(platform).options) {
      if (option.target.provider != velmora::BillingProvider::stripe) continue;
      require(option.effectiveAction() == velmora::billing::ChangeAction::unavailable && !option.route &&
                  !option.alternative,
              "no Stripe option stays actionable on a store platform");
    }
  }
}

void checkResult(const json& answer) {
  const velmora::ChangeResult result =
      velmora::ChangeResult::fromJson(answer, velmora::PlanChangePlatform::web);
  if (const auto* required = result.as<velmora::ChangePreconditionRequired>()) {
    const std::vector<velmora::billing::ChangePrecondition> preconditions =
        velmora::billing::preconditionsOf(*required, velmora::PlanChangePlatform::web);
    for (const velmora::billing::ChangePrecondition& precondition : preconditions) {
      require(velmora::billing::ChangePrecondition::fromJson(precondition.toJson()) == precondition,
              "a precondition reads back to itself");
    }
  }
  if (const auto* store = result.as<velmora::ChangeStorePurchaseRequired>())
    (void)velmora::billing::storePurchaseRouteOf(*store);
  if (const auto* manage = result.as<velmora::ChangeStoreManage>()) {
    (void)velmora::billing::storeManageRouteOf(*manage, velmora::PlanChangePlatform::ios);
  }
}

void checkJournaled(const std::string& text) {
  const velmora::billing::StripeCreditPackCheckoutStore store(nullptr, "https://api.velmora.example/api/v1");
  try {
    const velmora::billing::PendingStripeCreditPackCheckout checkout = store.decode(text, "user_1", "pack_1");
    require(store.decode(checkout.storedText(), "user_1", "pack_1") == checkout,
            "a journaled checkout reads back to itself");
    require(text.size() <= velmora::billing::kMaxPackCheckoutRecordBytes,
            "an oversized record is never read");
  } catch (const velmora::billing::UnreadablePackCheckoutRecord&) {
  }
}

}  // namespace

namespace {

void checkCatalogue(const json& answer) {
  const std::vector<velmora::billing::CatalogPlan> plans =
      velmora::billing::CatalogPlan::listFromJson(answer);
  const std::size_t objects =
      answer.is_array() ? static_cast<std::size_t>(std::count_if(answer.begin(), answer.end(),
                                                                 [](const json& e) { return e.is_object(); }))
                        : 0;
  velmora::fuzz::require(plans.size() == objects, "one catalogue plan per object");
  for (std::size_t i = 0, at = 0; answer.is_array() && i < answer.size(); ++i) {
    if (!answer[i].is_object()) continue;
    const velmora::billing::CatalogPlan& plan = plans[at++];
    velmora::fuzz::require(std::none_of(plan.planId.begin(), plan.planId.end(),
                                        [](char c) { return std::isupper(static_cast<unsigned char>(c)); }),
                           "a plan id is lower-case");
    const auto limit = answer[i].find("phone_limit");
    velmora::fuzz::require(plan.phoneLimit.has_value() == (limit != answer[i].end() && limit->is_number()),
                           "a phone limit only from a number");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  const auto field = [&](std::size_t i) { return i < lines.size() ? parseAnswer(lines[i]) : std::nullopt; };
  if (const auto answer = field(0)) checkPreview(*answer);
  if (const auto answer = field(1)) checkOptions(*answer);
  if (const auto answer = field(2)) checkResult(*answer);
  if (lines.size() > 3) checkJournaled(lines[3]);
  if (const auto answer = field(4)) checkCatalogue(*answer);
  return 0;
}
