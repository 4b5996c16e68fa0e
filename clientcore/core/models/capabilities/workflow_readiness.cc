/*
 * Reads the service's answer about an account's numbers, credits and service eligibility, and
 * works out from it the one stage a capability's setup is at. WorkflowReadiness::fromJson() fills
 * the object, throwing on content it cannot accept; stage() then runs an ordered list of checks
 * over the stored state, in which the first that applies decides. Missing knowledge mostly leads
 * to the checking stage rather than to a guess. The date helpers at the end are separate from the
 * object: one parses an HTTP date, the other rejects an answer whose time lies too far from the
 * present.
 */
#include "clientcore/core/models/capabilities/workflow_readiness.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/json_contract.h"
#include "engine/json/json_number.h"
#include "engine/json/json_reader.h"

namespace velmora::onboarding {

namespace {

constexpr std::string_view kUnconfirmedReadiness = "Unconfirmed workflow readiness";
constexpr std::string_view kUnconfirmedEligibility = "Unconfirmed workflow eligibility";
constexpr std::string_view kUnconfirmedNumber = "Unconfirmed workflow number";

[[noreturn]] void fail(std::string_view message) { throw FormatError(std::string(message)); }

// Unsigned values are accepted before any conversion, because reading one above the signed 64-bit
// maximum as int64_t could make it look negative. The signed test serves integers stored as
// signed: 0 passes, -1 does not.
bool isCount(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return true;
  return value.is_number_integer() && value.get<std::int64_t>() >= 0;
}

// A required count: a whole JSON number of at least 0 (a fraction is none); past the 64-bit range it stands
// at the range's end rather than wrapping into negatives.
std::int64_t count(const engine::JsonReader& in, std::string_view key) {
  const engine::JsonReader value = in.member(key);
  if (!isCount(value.raw())) value.fail("expected a count");
  return *engine::saturatedInteger<std::int64_t>(value.raw());
}

// Capabilities for which stage() asks for a number with didReady set.
bool needsNumber(VelmoraCapability capability) {
  return capability == VelmoraCapability::aiReceptionist || capability == VelmoraCapability::sms;
}

// Capabilities for which stage() asks for a number with callerReady set. No capability is in both
// groups, and aiAssistant and meetingRecorder are in neither.
bool needsCallerId(VelmoraCapability capability) {
  return capability == VelmoraCapability::liveCallNotes || capability == VelmoraCapability::calling ||
         capability == VelmoraCapability::recruitingOutreach;
}

}  // namespace

std::string toString(WorkflowStage stage) {
  // Indexed by the stage's numeric value, so the names must keep the order of the enumeration.
  static constexpr std::array<std::string_view, 11> kNames = {
      "unavailable", "checking",     "coverage", "number",    "numberPending", "numberReview",
      "callerId",    "subscription", "credits",  "configure", "ready"};
  return "WorkflowStage." + std::string(kNames[static_cast<std::size_t>(stage)]);
}

// Gives the key under which stage() looks up availability and eligibility when the caller selects
// no service. Calling and liveCallNotes share one key and so share both answers.
std::string_view workflowService(VelmoraCapability capability) {
  switch (capability) {
    case VelmoraCapability::aiReceptionist:
      return "receptionist";
    case VelmoraCapability::aiAssistant:
      return "ai_live";
    case VelmoraCapability::meetingRecorder:
      return "recording";
    case VelmoraCapability::recruitingOutreach:
      return "job_call";
    case VelmoraCapability::calling:
    case VelmoraCapability::liveCallNotes:
      return "pstn_outbound";
    case VelmoraCapability::sms:
      return "sms";
  }
  return "pstn_outbound";
}

WorkflowNumber WorkflowNumber::fromJson(const nlohmann::json& value) {
  return readContract(kUnconfirmedNumber, [&] {
    const engine::JsonReader in(value);
    requireJsonObject(in);
    // Only `reason` may be absent; it then becomes "", which equals none of the reasons that
    // pendingNumber() and stage() look for.
    return WorkflowNumber{.phone = in.required<std::string>("phone"),
                          .label = in.required<std::string>("label"),
                          .reason = in.optionalOr<std::string>("reason", ""),
                          .purchased = in.required<bool>("purchased"),
                          .callerReady = in.required<bool>("caller_ready"),
                          .didReady = in.required<bool>("did_ready")};
  });
}

WorkflowReadiness WorkflowReadiness::fromJson(const nlohmann::json& answer,
                                              std::optional<bool> pendingNumberOrder) {
  const engine::JsonReader in(answer);
  WorkflowReadiness out;
  // The whole answer is checked before any part of it is read.
  const std::pair<engine::JsonReader, engine::JsonReader> head = readContract(kUnconfirmedReadiness, [&] {
    requireJsonObject(in);
    out.userId_ = in.required<std::string>("user_id");
    if (out.userId_.empty()) in.fail("expected a user");
    // The time is only checked for being readable and is not stored; comparing it with a clock is
    // left to checkReadinessFreshness().
    if (!utils::parseDateTime(in.required<std::string>("checked_at"))) in.fail("expected a time");
    out.availableCredits_ = count(in, "available_credits");
    out.reservedCredits_ = count(in, "reserved_credits");
    out.didCapacity_ = count(in, "did_capacity");
    // Only the outer shape of the two collections is checked here. Their entries are read further
    // down, each under its own message for a number or an eligibility.
    const engine::JsonReader numbers = in.member("numbers");
    if (!numbers.isArray()) numbers.fail("expected a list");
    const engine::JsonReader eligibility = in.member("service_eligibility");
    requireJsonObject(eligibility);
    return std::pair(numbers, eligibility);
  });
  const engine::JsonReader& numbers = head.first;
  const engine::JsonReader& eligibility = head.second;

  for (const auto& [service, entry] : eligibility.raw().items()) {
    // The path handed to the reader names the entry, the parent's path followed by ".sms" for
    // example, so a failure can point at it.
    out.serviceEligibility_.emplace(service, readContract(kUnconfirmedEligibility, [&] {
                                      const engine::JsonReader one(entry, eligibility.path() + "." + service);
                                      requireJsonObject(one);
                                      return ServiceEligibility{one.required<bool>("eligible"),
                                                                one.optionalOr<std::string>("reason", "")};
                                    }));
  }
  for (const engine::JsonReader& number : numbers.elements())
    out.numbers_.push_back(WorkflowNumber::fromJson(number.raw()));

  // The list may be absent, which leaves no countries. If present it must be an array, but an
  // element that is not a string is skipped instead of failing the answer.
  if (const std::optional<engine::JsonReader> countries = in.optionalMember("number_countries")) {
    if (!countries->isArray()) countries->fail("expected an array");
    for (const engine::JsonReader& country : countries->elements()) {
      if (country.raw().is_string()) out.numberCountries_.push_back(country.get<std::string>());
    }
  }
  // find() relies on the answer having been confirmed as an object above. An absent member is
  // passed on as a JSON null.
  const auto services = answer.find("service_availability");
  out.serviceAvailability_ =
      ServiceAvailability::fromJson(services != answer.end() ? *services : nlohmann::json());
  // Three states are kept apart: an order is pending, none is pending, or it is not known. stage()
  // treats the last one differently from the second.
  out.pendingNumberOrder_ = pendingNumberOrder;
  return out;
}

std::vector<WorkflowNumber> WorkflowReadiness::dids() const {
  std::vector<WorkflowNumber> out;
  for (const WorkflowNumber& number : numbers_) {
    if (number.didReady) out.push_back(number);
  }
  return out;
}

std::vector<WorkflowNumber> WorkflowReadiness::callers() const {
  std::vector<WorkflowNumber> out;
  for (const WorkflowNumber& number : numbers_) {
    if (number.callerReady) out.push_back(number);
  }
  return out;
}

bool WorkflowReadiness::pendingNumber() const {
  // Comparing with true matters: testing the optional itself would also accept a known false.
  if (pendingNumberOrder_ == true) return true;
  for (const WorkflowNumber& number : numbers_) {
    // Without a reported order, a number can still show one: purchased, not yet didReady, and with
    // the reason "number_pending".
    if (number.purchased && !number.didReady && number.reason == "number_pending") return true;
  }
  return false;
}

WorkflowStage WorkflowReadiness::stage(VelmoraCapability capability, bool configured,
                                       std::optional<std::string_view> selectedService) const {
  // A selected service replaces only the lookup key; whether a number or caller id is needed still
  // follows from the capability.
  const std::string_view service = selectedService.value_or(workflowService(capability));
  // Both the availability and the eligibility of the service must be known before anything is
  // concluded, even that it is unavailable.
  if (!serviceAvailability_.isReported(service)) return WorkflowStage::checking;
  const auto eligibility = serviceEligibility_.find(service);
  if (eligibility == serviceEligibility_.end()) return WorkflowStage::checking;
  if (!serviceAvailability_.isAvailable(service)) return WorkflowStage::unavailable;
  const bool number = needsNumber(capability);
  const bool noDids = dids().empty();
  const bool pending = pendingNumber();
  // `!pendingNumberOrder_` asks whether the order state is unknown, not whether it is false.
  // Offering a new number is held back until it is known that no order is under way.
  if (number && noDids && !pendingNumberOrder_ && !pending) return WorkflowStage::checking;
  // A new number would have to be provisioned, so that service must be up as well. With an order
  // already pending this is not asked.
  if (number && noDids && !pending) {
    if (!serviceAvailability_.isReported(kNumberProvisionService)) return WorkflowStage::checking;
    if (!serviceAvailability_.isAvailable(kNumberProvisionService)) return WorkflowStage::unavailable;
  }
  if (number && didCapacity_ == 0) return WorkflowStage::coverage;
  if (number && noDids) {
    if (pending) return WorkflowStage::numberPending;
    // A purchased number that is being released or is unconfirmed leads to review, ahead of the
    // plain number stage. One such entry is enough.
    for (const WorkflowNumber& one : numbers_) {
      if (one.purchased && (one.reason == "number_releasing" || one.reason == "number_unconfirmed")) {
        return WorkflowStage::numberReview;
      }
    }
    return WorkflowStage::number;
  }
  if (needsCallerId(capability) && callers().empty()) return WorkflowStage::callerId;
  // For a receptionist that passed the number checks and is eligible: 0 credits gives credits, 5
  // credits without configuration gives configure, and 5 with it gives ready. Reserved credits
  // play no part.
  if (eligibility->second.eligible) {
    if (availableCredits_ == 0) return WorkflowStage::credits;
    if (capability == VelmoraCapability::aiReceptionist && !configured) return WorkflowStage::configure;
    return WorkflowStage::ready;
  }
  // Only this reason leads to the subscription stage; an ineligible service with another reason,
  // or with none, stays at checking.
  if (eligibility->second.reason == "subscription_required") return WorkflowStage::subscription;
  return WorkflowStage::checking;
}

std::optional<utils::UtcInstant> parseHttpDate(std::string_view text) {
  // IMF-fixdate only, which is what servers send: "Sun, 06 Nov 1994 08:49:37 GMT" (29 characters).
  if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT") return std::nullopt;
  static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Reads a fixed-width field and accepts digits only, so a sign or a padding blank fails. The
  // length check above keeps every index in range: digits(12, 4) on the sample date reads "1994"
  // as 1994.
  auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const auto day = digits(5, 2);
  const auto year = digits(12, 4);
  const auto hour = digits(17, 2);
  const auto minute = digits(20, 2);
  const auto second = digits(23, 2);
  if (!day || !year || !hour || !minute || !second || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':') {
    return std::nullopt;
  }
  // 0 stands for no match, as real months start at 1. Letter case counts, so "NOV" is refused.
  unsigned month = 0;
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (text.substr(8, 3) == kMonths[i]) month = static_cast<unsigned>(i + 1);
  }
  // Second 60 is let through for a leap second; the sum below then carries it over, so 23:59:60
  // becomes 00:00:00 of the next day.
  if (month == 0 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(month),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // Catches days the month does not have, such as 30 Feb or day 00, which the digit checks let
  // pass.
  if (!date.ok()) return std::nullopt;
  const auto instant = std::chrono::sys_days(date) + std::chrono::hours(*hour) +
                       std::chrono::minutes(*minute) + std::chrono::seconds(*second);
  // Going from seconds to microseconds loses nothing and gives the instant type that
  // checkReadinessFreshness() compares.
  return std::chrono::time_point_cast<std::chrono::microseconds>(instant);
}

void checkReadinessFreshness(std::string_view checkedAt, std::optional<utils::UtcInstant> serviceNow,
                             utils::UtcInstant localNow) {
  const std::optional<utils::UtcInstant> checked = utils::parseDateTime(checkedAt);
  if (!checked) fail(kUnconfirmedReadiness);
  // The service's own time is preferred, so a wrong device clock matters only when that time is
  // absent.
  const utils::UtcInstant now = serviceNow.value_or(localNow);
  // The distance is taken in either direction, so a check time ahead of the clock is judged like
  // one behind it. A distance of exactly kReadinessTolerance still passes.
  const auto apart = *checked > now ? *checked - now : now - *checked;
  if (apart > kReadinessTolerance) fail("Stale workflow readiness");
}

}  // namespace velmora::onboarding
