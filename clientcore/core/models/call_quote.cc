/*
 * Turns a quote answer into a CallQuote in stages: the basic members, the priced parts, the free
 * or paid rules, then the extra rules of a job estimate. The first rule that does not hold throws
 * with its stage's text, so the order of the stages decides which message a body with several
 * faults gets. Later stages dereference optionals that earlier ones proved present, so a check
 * cannot move up freely. The quote object is filled only after the last rule, and the accessors at
 * the end rely on what was proved.
 */
#include "clientcore/core/models/call_quote.h"

#include <set>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/contract_values.h"
#include "clientcore/core/utils/utf16_text.h"

namespace velmora {

namespace {

using contract::kMaxSafeInteger;
using contract::member;

// The condition is evaluated before the call, so a value may be dereferenced in it only when an
// earlier require, or an && to its left, has proved it present.
void require(bool holds, const char* message) {
  if (!holds) throw FormatError(message);
}

// Exactly 64 lower-case hexadecimal digits; an upper-case "A" refuses the text.
bool isPriceVersion(const std::optional<std::string>& text) {
  if (!text || text->size() != 64) return false;
  for (const char c : *text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// True when the key is present with the JSON value true.
bool isTrue(const nlohmann::json& body, std::string_view key) {
  return contract::boolean(member(body, key)) == true;
}

// Separates the two kinds of job estimate: an existing job was updated after this instant, a draft
// carries this instant or an earlier one.
const utils::UtcInstant kEpoch{};

}  // namespace

bool isLiveComponent(std::string_view name) {
  constexpr std::string_view kLive = "_live:";
  // For "ai_live:voice" the scan stops at i = 2 and the rest starts with "_live:". The scan ends
  // at the first underscore, so "my_ai_live:voice" is refused, as is a name with nothing before
  // "_live:".
  std::size_t i = 0;
  while (i < name.size() && ((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= '0' && name[i] <= '9'))) ++i;
  return i > 0 && name.substr(i).starts_with(kLive);
}

bool CallQuote::isQuoteText(const nlohmann::json* value) {
  // Must come first: get_ref below throws nlohmann's own type error for a value that is not a
  // string.
  if (!contract::textOfLength(value, 1, 256)) return false;
  // UTF-8 writes the control characters as the bytes themselves and uses no byte below 0x80 inside a
  // longer sequence, so a byte scan finds exactly them.
  for (const char c : value->get_ref<const std::string&>()) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass as
    // <= 0x1f and every non-ASCII text would be refused.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x1f || byte == 0x7f) return false;
  }
  return true;
}

CallQuote CallQuote::fromJson(const nlohmann::json& body, const CallQuoteTarget& target, bool insufficient) {
  constexpr const char* kInvalid = "Invalid call quote";
  require(body.is_object(), kInvalid);

  const std::optional<std::string> service = contract::text(member(body, "service"));
  // A missing service compares unequal here and is refused by the first rule on the basic members.
  const bool inApp = service == "in_app_call";
  const std::optional<std::int64_t> estimated = contract::integerIn(member(body, "estimated_credits"), 0);
  const std::optional<std::int64_t> minimum =
      contract::integerIn(member(body, "minimum_required_credits"), 0);
  const std::optional<std::int64_t> maxDuration =
      contract::integerIn(member(body, "max_duration_seconds"), 0);
  // Services other than the in-app call have no shared limit, so the maximum is read again and
  // both durations are equal, which lets the later rules treat all services alike.
  const std::optional<std::int64_t> sharedDuration =
      contract::integerIn(member(body, inApp ? "shared_max_duration_seconds" : "max_duration_seconds"), 0);
  const std::optional<std::int64_t> finalization =
      contract::integerIn(member(body, "finalization_credits"), 0);
  const std::optional<utils::UtcInstant> expiresAt = contract::instant(member(body, "expires_at"));
  const nlohmann::json* recordingBudgeted = member(body, "recording_budgeted");
  const nlohmann::json* recordingUnavailable = member(body, "recording_unavailable");
  const nlohmann::json* components = member(body, "components");

  // The basic members.
  require(service && target.acceptsService(*service), kInvalid);
  // From here on these five values may be dereferenced.
  require(estimated && minimum && maxDuration && sharedDuration && finalization, kInvalid);
  require(*maxDuration <= kMaxDurationSeconds && *maxDuration >= *sharedDuration, kInvalid);
  require(isPriceVersion(contract::text(member(body, "price_version"))), kInvalid);
  require(expiresAt.has_value(), kInvalid);
  require(!recordingBudgeted || recordingBudgeted->is_boolean(), kInvalid);
  // A reason why recording is unavailable contradicts a budget for it; "recording_budgeted" may
  // still be present as false.
  require(!recordingUnavailable || (isQuoteText(recordingUnavailable) && !isTrue(body, "recording_budgeted")),
          kInvalid);
  // The caller's flag and the body must agree: an unfunded answer names its code, while a funded
  // one carries no code at all.
  if (insufficient) {
    require(contract::text(member(body, "code")) == "insufficient_credits", kInvalid);
  } else {
    require(!contract::has(body, "code"), kInvalid);
  }
  require(components && components->is_array() && components->size() <= kMaxComponents, kInvalid);
  require(!contract::has(body, "reservation_id") && !contract::has(body, "deadline"), kInvalid);
  if (!insufficient) {
    // A funded quote must offer at least one second. An unfunded one is exempt, since its estimate
    // and durations may be 0.
    require(*maxDuration >= 1 && *sharedDuration >= 1 && *estimated >= *minimum, kInvalid);
  }

  // The priced parts, with their running total from the credits set aside for completing the call.
  std::vector<CallQuoteComponent> parts;
  // Only detects duplicates: insert reports false for a name already seen. The order received is
  // kept in parts.
  std::set<std::string> names;
  std::int64_t total = *finalization;
  for (const nlohmann::json& entry : *components) {
    constexpr const char* kInvalidPart = "Invalid call quote component";
    require(entry.is_object(), kInvalidPart);
    const nlohmann::json* name = member(entry, "component");
    const std::optional<std::int64_t> credits = contract::integerIn(member(entry, "credits"), 0);
    // A part's own price version needs only to be a quote text, not the 64 digits asked of the
    // whole quote's.
    require(isQuoteText(name) && isQuoteText(member(entry, "price_version")) && credits, kInvalidPart);
    require(!contract::has(entry, "branch"), kInvalidPart);
    require(names.insert(name->get<std::string>()).second, kInvalidPart);
    // Compares by subtraction so that the sum is never formed before it is known to fit: with
    // total at 5 below the limit, 5 credits pass and 6 are refused.
    require(*credits <= kMaxSafeInteger - total, "Call quote component total overflow");
    total += *credits;
    parts.push_back(CallQuoteComponent(name->get<std::string>(), *credits));
  }

  const bool budgetsRecording = isTrue(body, "recording_budgeted");
  // A minimum of 0 means free, which only an in-app call without any amounts, parts or recording
  // budget may be.
  if (*minimum == 0) {
    require(inApp && *estimated == 0 && *finalization == 0 && !budgetsRecording && parts.empty(),
            "Unqualified free call quote");
  } else {
    constexpr const char* kIncomplete = "Incomplete paid call quote";
    require(!parts.empty() && *finalization <= *minimum, kIncomplete);
    require(!inApp || budgetsRecording, kIncomplete);
    // With finalization 2 and parts of 5 and 3 the total is 10: an estimate of 12 covers it, 9
    // does not. An estimate of 0, allowed only when unfunded, leaves the minimum as the ceiling.
    require(total <= (*estimated != 0 ? *estimated : *minimum), kIncomplete);
    require(insufficient || *estimated != 0, kIncomplete);
  }

  if (inApp && insufficient) require(*sharedDuration == 0, "Unfunded shared duration");

  if (*service == "job_call") {
    constexpr const char* kMismatch = "Incomplete or mismatched job estimate";
    const std::optional<utils::UtcInstant> updatedAt = contract::instant(member(body, "job_updated_at"));
    require(updatedAt.has_value(), kMismatch);
    // acceptsService let "job_call" through, so the target is a job or a draft; without a job id
    // it is a draft.
    if (target.jobId()) {
      require(!isTrue(body, "draft"), kMismatch);
      require(contract::text(member(body, "job_id")) == target.jobId(), kMismatch);
      require(contract::text(member(body, "target_id")) == target.targetId(), kMismatch);
      require(*updatedAt > kEpoch, kMismatch);
    } else {
      require(isTrue(body, "draft"), kMismatch);
      require(contract::text(member(body, "job_id")) == "" && contract::text(member(body, "target_id")) == "",
              kMismatch);
      require(*updatedAt <= kEpoch, kMismatch);
    }
    require(isTrue(body, "estimate_only") && isTrue(body, "requires_execution_reservation"), kMismatch);
    require(*updatedAt <= *expiresAt, kMismatch);
    if (insufficient) require(*estimated == 0 && *maxDuration == 0, kMismatch);
    // Stricter than the ceiling for other paid quotes: finalization 2 and parts of 5 and 3 need an
    // amount of exactly 10.
    require(total == (insufficient ? *minimum : *estimated), kMismatch);
    bool carrier = false;
    bool live = false;
    for (const CallQuoteComponent& part : parts) {
      carrier = carrier || part.component() == "carrier:primary";
      live = live || isLiveComponent(part.component());
    }
    // Names are unique and "carrier:primary" is no live name, so two parts with both flags set are
    // exactly one of each.
    require(parts.size() == 2 && carrier && live, kMismatch);
  }

  CallQuote quote(target);
  quote.service_ = *service;
  quote.estimatedCredits_ = *estimated;
  quote.minimumRequiredCredits_ = *minimum;
  quote.maxDurationSeconds_ = *maxDuration;
  quote.sharedMaxDurationSeconds_ = *sharedDuration;
  quote.finalizationCredits_ = *finalization;
  quote.components_ = std::move(parts);
  quote.expiresAt_ = *expiresAt;
  quote.insufficient_ = insufficient;
  if (recordingUnavailable) quote.recordingUnavailable_ = recordingUnavailable->get<std::string>();
  return quote;
}

// fromJson would not accept this output as it stands, because it requires the "price_version" that
// a quote does not keep.
nlohmann::json CallQuote::toJson() const {
  nlohmann::json parts = nlohmann::json::array();
  for (const CallQuoteComponent& part : components_) parts.push_back(part.toJson());
  nlohmann::json json{{"service", service_},
                      {"estimated_credits", estimatedCredits_},
                      {"minimum_required_credits", minimumRequiredCredits_},
                      {"max_duration_seconds", maxDurationSeconds_},
                      {"finalization_credits", finalizationCredits_},
                      {"components", std::move(parts)},
                      {"expires_at", utils::formatUtcInstant(expiresAt_)}};
  if (service_ == "in_app_call") json["shared_max_duration_seconds"] = sharedMaxDurationSeconds_;
  if (recordingUnavailable_) json["recording_unavailable"] = *recordingUnavailable_;
  return json;
}

bool CallQuote::isFreeParticipant() const {
  // The minimum alone is enough, because fromJson ties a minimum of 0 to a zero estimate and no
  // parts.
  return service_ == "in_app_call" && minimumRequiredCredits_ == 0;
}

std::int64_t CallQuote::displaySeconds() const {
  return service_ == "in_app_call" ? sharedMaxDurationSeconds_ : maxDurationSeconds_;
}

}  // namespace velmora
