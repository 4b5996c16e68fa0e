/*
 * Turns a server's JSON answer about one user into a checked WorkflowReadiness and works out from
 * it the single next step that stands between a capability and its use. Parsing comes first: the
 * fromJson functions test presence and type before reading a field and throw on a malformed
 * required one, so stage() can work on plain members without checking types again. stage() then
 * combines service availability, eligibility, numbers, capacity and credits in a fixed order. The
 * age of an answer is judged separately by checkReadinessFreshness, which parsing does not call.
 * parseHttpDate yields the same optional instant type that this check takes as the service's
 * clock.
 */
#include "clientcore/core/models/workflow_readiness.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/json/json_number.h"

namespace velmora::onboarding {

namespace {

constexpr std::string_view kUnconfirmedReadiness = "Unconfirmed workflow readiness";
constexpr std::string_view kUnconfirmedEligibility = "Unconfirmed workflow eligibility";
constexpr std::string_view kUnconfirmedNumber = "Unconfirmed workflow number";

[[noreturn]] void fail(std::string_view message) { throw FormatError(std::string(message)); }

// The parser stores non-negative integers as unsigned, while a json value built from a signed C++
// integer is not, hence the second test. Floats are refused even when whole: 3 passes, 3.0 and -1
// do not.
bool isCount(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return true;
  return value.is_number_integer() && value.get<std::int64_t>() >= 0;
}

// The pointer aims into the object and is good only while that object lives unchanged. A missing
// key gives nullptr, but a key holding JSON null gives a pointer to a null value, so callers with
// optional fields test for both.
const nlohmann::json* member(const nlohmann::json& object, std::string_view name) {
  const auto found = object.find(std::string(name));
  return found == object.end() ? nullptr : &*found;
}

// Accepting nullptr lets callers treat a missing field and one of the wrong type alike.
bool isText(const nlohmann::json* value) { return value && value->is_string(); }
bool isBool(const nlohmann::json* value) { return value && value->is_boolean(); }

bool needsNumber(VelmoraCapability capability) {
  return capability == VelmoraCapability::aiReceptionist || capability == VelmoraCapability::sms;
}

// No capability is in both this set and the one in needsNumber; aiAssistant and meetingRecorder
// are in neither, so stage() asks them for no number at all.
bool needsCallerId(VelmoraCapability capability) {
  return capability == VelmoraCapability::liveCallNotes || capability == VelmoraCapability::calling ||
         capability == VelmoraCapability::recruitingOutreach;
}

}  // namespace

// The enum's numeric value is the index, so the names must stay in the enum's order and a new
// stage needs a name here. Index 10 gives "WorkflowStage.ready".
std::string toString(WorkflowStage stage) {
  static constexpr std::array<std::string_view, 11> kNames = {
      "unavailable", "checking",     "coverage", "number",    "numberPending", "numberReview",
      "callerId",    "subscription", "credits",  "configure", "ready"};
  return "WorkflowStage." + std::string(kNames[static_cast<std::size_t>(stage)]);
}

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
  // Reached only by a value outside the listed enumerators.
  return "pstn_outbound";
}

WorkflowNumber WorkflowNumber::fromJson(const nlohmann::json& value) {
  if (!value.is_object()) fail(kUnconfirmedNumber);
  const nlohmann::json* phone = member(value, "phone");
  const nlohmann::json* label = member(value, "label");
  const nlohmann::json* reason = member(value, "reason");
  const nlohmann::json* purchased = member(value, "purchased");
  const nlohmann::json* callerReady = member(value, "caller_ready");
  const nlohmann::json* didReady = member(value, "did_ready");
  if (!isText(phone) || !isText(label) || !isBool(purchased) || !isBool(callerReady) || !isBool(didReady)) {
    fail(kUnconfirmedNumber);
  }
  // The reason is optional: absent and null both end up as an empty string, while a number or an
  // object rejects the entry.
  if (reason && !reason->is_null() && !reason->is_string()) fail(kUnconfirmedNumber);
  return WorkflowNumber{.phone = phone->get<std::string>(),
                        .label = label->get<std::string>(),
                        .reason = isText(reason) ? reason->get<std::string>() : std::string(),
                        .purchased = purchased->get<bool>(),
                        .callerReady = callerReady->get<bool>(),
                        .didReady = didReady->get<bool>()};
}

// Any exception leaves the caller with no object, so a partly read answer is never seen. One bad
// number or eligibility entry rejects the whole answer.
WorkflowReadiness WorkflowReadiness::fromJson(const nlohmann::json& answer,
                                              std::optional<bool> pendingNumberOrder) {
  if (!answer.is_object()) fail(kUnconfirmedReadiness);
  const nlohmann::json* userId = member(answer, "user_id");
  const nlohmann::json* checkedAt = member(answer, "checked_at");
  const nlohmann::json* available = member(answer, "available_credits");
  const nlohmann::json* reserved = member(answer, "reserved_credits");
  const nlohmann::json* capacity = member(answer, "did_capacity");
  const nlohmann::json* numbers = member(answer, "numbers");
  const nlohmann::json* eligibility = member(answer, "service_eligibility");
  // The time has to parse, but it is not stored in the result; a caller that cares about age
  // passes the text to checkReadinessFreshness itself.
  const std::string checkedText = isText(checkedAt) ? checkedAt->get<std::string>() : std::string();
  if (!isText(userId) || userId->get<std::string>().empty() || !utils::parseDateTime(checkedText) ||
      !available || !isCount(*available) || !reserved || !isCount(*reserved) || !capacity ||
      !isCount(*capacity) || !numbers || !numbers->is_array() || !eligibility || !eligibility->is_object()) {
    fail(kUnconfirmedReadiness);
  }

  WorkflowReadiness out;
  for (const auto& [service, entry] : eligibility->items()) {
    if (!entry.is_object()) fail(kUnconfirmedEligibility);
    const nlohmann::json* eligible = member(entry, "eligible");
    const nlohmann::json* reason = member(entry, "reason");
    if (!isBool(eligible)) fail(kUnconfirmedEligibility);
    if (reason && !reason->is_null() && !reason->is_string()) fail(kUnconfirmedEligibility);
    out.serviceEligibility_.emplace(
        service, ServiceEligibility{eligible->get<bool>(), isText(reason) ? reason->get<std::string>() : ""});
  }
  for (const nlohmann::json& number : *numbers) out.numbers_.push_back(WorkflowNumber::fromJson(number));

  // Countries are read more leniently than the rest: absent or null leaves the list empty, and
  // entries that are not strings are skipped, so ["US", 5, "CA"] gives US and CA. A value that is
  // not an array still throws, with the decoder's error type instead of FormatError.
  const nlohmann::json* countries = member(answer, "number_countries");
  if (countries && !countries->is_null()) {
    if (!countries->is_array()) {
      throw engine::JsonDecodeError("$.number_countries", "expected an array");
    }
    for (const nlohmann::json& country : *countries) {
      if (country.is_string()) out.numberCountries_.push_back(country.get<std::string>());
    }
  }
  const nlohmann::json* services = member(answer, "service_availability");
  out.serviceAvailability_ = ServiceAvailability::fromJson(services ? *services : nlohmann::json());
  // Three states are kept: an order is pending, none is, or nullopt for not known. stage() treats
  // the last two differently.
  out.pendingNumberOrder_ = pendingNumberOrder;
  out.userId_ = userId->get<std::string>();
  // Counts past the 64-bit range stand at its largest value rather than wrapping into negatives.
  out.availableCredits_ = *engine::saturatedInteger<std::int64_t>(*available);
  out.reservedCredits_ = *engine::saturatedInteger<std::int64_t>(*reserved);
  out.didCapacity_ = *engine::saturatedInteger<std::int64_t>(*capacity);
  return out;
}

// Returns copies in the answer's order. A number can appear both here and in callers(), since the
// two flags are independent.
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

// An unknown order compares unequal to true and falls through to the numbers, as does a known
// false. A purchased number that is not yet didReady and carries the reason "number_pending" is
// then enough.
bool WorkflowReadiness::pendingNumber() const {
  if (pendingNumberOrder_ == true) return true;
  for (const WorkflowNumber& number : numbers_) {
    if (number.purchased && !number.didReady && number.reason == "number_pending") return true;
  }
  return false;
}

// The first unmet condition decides, so the order of the checks is the priority of the steps
// shown. A selected service replaces the capability's default for availability and eligibility;
// whether a number or caller ID is needed still follows the capability.
WorkflowStage WorkflowReadiness::stage(VelmoraCapability capability, bool configured,
                                       std::optional<std::string_view> selectedService) const {
  const std::string_view service = selectedService.value_or(workflowService(capability));
  // Missing information means checking, not unavailable: the service must be reported and have an
  // eligibility entry before its availability counts.
  if (!serviceAvailability_.isReported(service)) return WorkflowStage::checking;
  const auto eligibility = serviceEligibility_.find(service);
  if (eligibility == serviceEligibility_.end()) return WorkflowStage::checking;
  if (!serviceAvailability_.isAvailable(service)) return WorkflowStage::unavailable;
  const bool number = needsNumber(capability);
  const bool noDids = dids().empty();
  const bool pending = pendingNumber();
  // With no usable number and the order state unknown, the answer stays at checking. With the
  // state known to be false, the same numbers go on to the provisioning checks below.
  if (number && noDids && !pendingNumberOrder_ && !pending) return WorkflowStage::checking;
  if (number && noDids && !pending) {
    if (!serviceAvailability_.isReported(kNumberProvisionService)) return WorkflowStage::checking;
    if (!serviceAvailability_.isAvailable(kNumberProvisionService)) return WorkflowStage::unavailable;
  }
  // Zero capacity outranks a pending order and applies even when a ready number exists.
  if (number && didCapacity_ == 0) return WorkflowStage::coverage;
  if (number && noDids) {
    if (pending) return WorkflowStage::numberPending;
    // Reached with no ready number and nothing pending; a purchased number in one of these two
    // states leads to review instead of the step for getting a number.
    for (const WorkflowNumber& one : numbers_) {
      if (one.purchased && (one.reason == "number_releasing" || one.reason == "number_unconfirmed")) {
        return WorkflowStage::numberReview;
      }
    }
    return WorkflowStage::number;
  }
  if (needsCallerId(capability) && callers().empty()) return WorkflowStage::callerId;
  // Credits are looked at only once the service is eligible, so a missing subscription is reported
  // ahead of an empty balance. Reserved credits play no part.
  if (eligibility->second.eligible) {
    if (availableCredits_ == 0) return WorkflowStage::credits;
    if (capability == VelmoraCapability::aiReceptionist && !configured) return WorkflowStage::configure;
    return WorkflowStage::ready;
  }
  // Other reasons for being ineligible have no step of their own and fall back to checking.
  if (eligibility->second.reason == "subscription_required") return WorkflowStage::subscription;
  return WorkflowStage::checking;
}

std::optional<utils::UtcInstant> parseHttpDate(std::string_view text) {
  // IMF-fixdate only, which is what servers send: "Sun, 06 Nov 1994 08:49:37 GMT" (29 characters).
  if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT") return std::nullopt;
  static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Reads without bounds checks, relying on the length test above. In the sample date, digits(5,
  // 2) goes from 0 to 6 and digits(12, 4) gives 1994.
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
  // Zero marks a name that matched nothing; the comparison is case-sensitive. "Nov" sits at index
  // 10 and becomes 11.
  unsigned month = 0;
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (text.substr(8, 3) == kMonths[i]) month = static_cast<unsigned>(i + 1);
  }
  // Second 60 is let through for leap seconds and rolls over in the sum below: 23:59:60 becomes
  // 00:00:00 of the next day.
  if (month == 0 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(month),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // Must precede the conversion to sys_days, which would carry 30 Feb into March instead of
  // failing. Day 00 is refused here too.
  if (!date.ok()) return std::nullopt;
  const auto instant = std::chrono::sys_days(date) + std::chrono::hours(*hour) +
                       std::chrono::minutes(*minute) + std::chrono::seconds(*second);
  return std::chrono::time_point_cast<std::chrono::microseconds>(instant);
}

// Throws when the time does not parse or lies too far from now in either direction, so a time in
// the future can fail as well. The service's clock is preferred over the local one when known. A
// gap exactly equal to the tolerance passes.
void checkReadinessFreshness(std::string_view checkedAt, std::optional<utils::UtcInstant> serviceNow,
                             utils::UtcInstant localNow) {
  const std::optional<utils::UtcInstant> checked = utils::parseDateTime(checkedAt);
  if (!checked) fail(kUnconfirmedReadiness);
  const utils::UtcInstant now = serviceNow.value_or(localNow);
  const auto apart = *checked > now ? *checked - now : now - *checked;
  if (apart > kReadinessTolerance) fail("Stale workflow readiness");
}

}  // namespace velmora::onboarding
