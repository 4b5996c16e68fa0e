// Reads the input as the billing answers, the way the billing providers read them. Line 1 is a
// subscriptions answer, line 2 a catalogue answer (plans, packs and rates alike), line 3 a wallet answer,
// line 4 a refusal body (with the status from its "status" member), line 5 a recording-unavailable event.
//
// Properties: the subscriptions reader fails only for an invalid "billing_wallet" (FormatError, or
// JsonTypeError for one that is no object); the desktop's platform reads the answer unchanged; every
// subscription written back reads back to itself; a billing date-time written reads back to the same
// instant; the catalogue readers keep one entry per object; the availability blocks only a service it
// reports as unavailable; a refusal's limit lies within its bounds and its moment is kept only by the two
// kinds that carry one; a recording notice holds only clean texts.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/core/models/billing/billing_json.h"
#include "clientcore/core/models/billing/service_availability.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/models/calls/recording_unavailable_notice.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using nlohmann::json;
using velmora::fuzz::parseAnswer;
using velmora::fuzz::require;
namespace bj = velmora::billing_json;

namespace {

void checkDates(const json& value) {
  if (value.is_object()) {
    for (const auto& item : value.items()) checkDates(item.value());
  } else if (value.is_array()) {
    for (const json& element : value) checkDates(element);
  } else if (const std::optional<velmora::utils::UtcInstant> instant = bj::parseBillingDateTime(value)) {
    const std::string written = bj::formatBillingDateTime(*instant);
    require(bj::parseBillingDateTime(json(written)) == instant, "a billing date-time reads back to itself");
    require(!bj::isLegacyBillingDate(written), "a written date-time is in the ISO form");
  }
}

void checkSubscriptions(const json& answer) {
  require(velmora::SubscriptionsData::jsonForPlatform(answer, velmora::PlanChangePlatform::web) == answer,
          "the desktop reads the answer unchanged");
  for (const auto platform : {velmora::PlanChangePlatform::web, velmora::PlanChangePlatform::android}) {
    const json read = velmora::SubscriptionsData::jsonForPlatform(answer, platform);
    try {
      const velmora::SubscriptionsData data = velmora::SubscriptionsData::fromJson(read);
      for (const auto& [group, subscription] : data.subscriptions) {
        require(!group.empty(), "every group has a name");
        require(velmora::ProfileSubscription::fromJson(subscription.toJson()) == subscription,
                "a subscription written back reads back to itself");
        require(subscription.overlappingPlans.empty() || subscription.overlappingPlans.size() >= 2,
                "one plan alone is no overlap");
      }
      (void)data.currentPlanId();
      (void)data.hasEntitledPaidPlan();
    } catch (const velmora::FormatError& error) {
      require(std::string(error.what()) == velmora::BillingWallet::kInvalid,
              "only the wallet fails the answer");
    } catch (const velmora::JsonTypeError&) {
      require(read.is_object() && read.contains("billing_wallet") && !read["billing_wallet"].is_object(),
              "only a wallet that is no object is a type error");
    }
  }
  checkDates(answer);
}

void checkCatalogue(const json& answer) {
  std::size_t objects = 0;
  if (answer.is_array()) {
    for (const json& element : answer) objects += element.is_object() ? 1 : 0;
  } else if (answer.is_object()) {
    for (const auto& item : answer.items()) objects += item.value().is_object() ? 1 : 0;
  }
  require(velmora::readCatalogue<velmora::Bundle>(answer, "Plan", "Fuzz").size() == objects,
          "one plan per object");
  require(velmora::readCatalogue<velmora::CreditPack>(answer, "Pack", "Fuzz").size() == objects,
          "one pack per object");
  for (const velmora::CreditRate& rate :
       velmora::readCatalogue<velmora::CreditRate>(answer, "Rate", "Fuzz")) {
    const velmora::CreditRate::Cost cost = rate.cost();
    require(cost.perEvent ? cost.credits > 0 && rate.creditsPerMinute == 0
                          : cost.credits == rate.creditsPerMinute,
            "a rate costs per event only without a price per minute");
  }
  (void)velmora::readCatalogue<velmora::CataloguePlan>(answer, "Plan", "Fuzz");
}

void checkWallet(const json& answer) {
  const velmora::ServiceAvailability services = velmora::ServiceAvailability::fromWalletJson(answer);
  for (const auto& [service, status] : services.services()) {
    require(!service.empty(), "a reported service has an id");
    require(services.isReported(service) && services.isAvailable(service) == status.available,
            "a reported service answers its flag");
  }
  require(services.isAvailable("") && !services.isReported(""), "an empty id is never reported");
}

void checkRefusal(const json& body) {
  const std::optional<std::int64_t> status = bj::integer(bj::member(body, "status"));
  const std::optional<int> asked =
      status && *status >= 0 && *status < 1000 ? std::optional<int>(static_cast<int>(*status)) : std::nullopt;
  const auto refusal = velmora::PrepaidRefusal::fromStatusCode(
      asked, bj::member(body, "code"), bj::member(body, "reason"), bj::member(body, "limit"),
      bj::member(body, "raisable"), bj::member(body, "available_at"));
  if (refusal) {
    require(!refusal->limit() || (*refusal->limit() >= velmora::PrepaidRefusal::kMinLimit &&
                                  *refusal->limit() <= velmora::PrepaidRefusal::kMaxLimit),
            "a limit lies within its bounds");
    require(!refusal->availableAt() || refusal->kind() == velmora::PrepaidRefusalKind::creditsPaced ||
                refusal->kind() == velmora::PrepaidRefusalKind::unpaidUsageLimit,
            "only paced credits and the unpaid limit keep a moment");
  }
  (void)velmora::isDefinitivePreAdmissionRefusal(asked, body,
                                                 {velmora::PrepaidRefusalKind::insufficientCredits});
}

void checkNotice(const json& event) {
  const auto notice = velmora::RecordingUnavailableNotice::fromEvent(event);
  if (!notice) return;
  for (const std::string* text : {&notice->callId, &notice->reason}) {
    require(!text->empty(), "a notice's texts are not empty");
    for (const char c : *text) {
      const auto byte = static_cast<unsigned char>(c);
      require(byte >= 0x20 && byte != 0x7f, "a notice's texts hold no control character");
    }
  }
  require(notice->showsBannerFor({notice->callId}) == (notice->reason != "insufficient_credits"),
          "the banner shows for its own call unless only credits are short");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  const auto field = [&](std::size_t i) { return i < lines.size() ? parseAnswer(lines[i]) : std::nullopt; };
  if (const auto answer = field(0)) checkSubscriptions(*answer);
  if (const auto answer = field(1)) checkCatalogue(*answer);
  if (const auto answer = field(2)) checkWallet(*answer);
  if (const auto answer = field(3)) checkRefusal(*answer);
  if (const auto answer = field(4)) checkNotice(*answer);
  return 0;
}
