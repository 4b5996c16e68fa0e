/*
 * Builds the targets a quote can be asked for and decides whether a service answer is a valid
 * quote for one of them. Parsing fills one quote in a fixed order: amounts, then components, whose
 * total starts from the finalization credits, then the funding rules and, for job calls, a
 * stricter comparison of that total. Later steps use fields that earlier ones stored, so the order
 * matters. The first broken rule throws, and the unfinished quote is dropped with it.
 */
#include "clientcore/core/models/calls/call_quote.h"

#include <functional>
#include <limits>
#include <set>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "clientcore/core/utils/canonical_json.h"
#include "clientcore/core/utils/utf16_text.h"

namespace velmora {

namespace {

constexpr std::size_t kMaxQuoteTextUnits = 256;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "^\+[1-9][0-9]{6,14}$"
bool isE164(std::string_view number) {
  // Testing the length first makes number[0] and number[1] valid to read. The range of 8 to 16
  // counts the plus sign, and a second plus fails in the loop, which starts after the first.
  if (number.size() < 8 || number.size() > 16 || number[0] != '+' || number[1] == '0') return false;
  for (std::size_t i = 1; i < number.size(); ++i) {
    if (!isDigit(number[i])) return false;
  }
  return true;
}

// "^[a-zA-Z0-9_-]{1,128}$"
bool isJobIdentifier(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (const char c : id) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !isDigit(c) && c != '_' && c != '-') return false;
  }
  return true;
}

// "^[0-9a-f]{64}$"
bool isPriceVersion(const nlohmann::json* value) {
  if (!value || !value->is_string()) return false;
  const std::string& text = value->get_ref<const std::string&>();
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!isDigit(c) && !(c >= 'a' && c <= 'f')) return false;
  }
  return true;
}

void check(bool holds, const char* message) {
  if (!holds) throw FormatError(message);
}

template <typename T>
T require(std::optional<T> value, const char* message) {
  if (!value) throw FormatError(message);
  return std::move(*value);
}

// Anything but a JSON true gives false, including a missing member, the number 1 and the text
// "true". A caller that must refuse a wrong type tests for it separately.
bool isTrue(const nlohmann::json* value) { return value && value->is_boolean() && value->get<bool>(); }

void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

CallQuoteTarget::CallQuoteTarget(std::string destination, std::string callerId)
    : destination_(std::move(destination)), callerId_(std::move(callerId)) {
  // The checks read the members, since the parameters have been moved from by then.
  check(isE164(destination_) && isE164(callerId_), kInvalidTarget);
}

// Checks nothing itself: the fixed targets pass words such as "ai" that are no phone number, and
// jobCall and jobDraft test their parts afterwards.
CallQuoteTarget::CallQuoteTarget(std::string destination, std::string callerId,
                                 std::optional<std::string> jobId, std::optional<std::string> targetId,
                                 std::optional<std::string> draft,
                                 std::optional<std::int64_t> draftTargetIndex, std::int64_t index)
    : destination_(std::move(destination)),
      callerId_(std::move(callerId)),
      jobId_(std::move(jobId)),
      targetId_(std::move(targetId)),
      draft_(std::move(draft)),
      draftTargetIndex_(draftTargetIndex),
      index_(index) {}

const CallQuoteTarget& CallQuoteTarget::aiNumber() {
  static const CallQuoteTarget target("ai", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0);
  return target;
}

const CallQuoteTarget& CallQuoteTarget::recordingNumber() {
  static const CallQuoteTarget target("recording", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      0);
  return target;
}

CallQuoteTarget CallQuoteTarget::jobCall(std::int64_t index, std::string jobId, std::string targetId) {
  CallQuoteTarget target("job_call", "", std::move(jobId), std::move(targetId), std::nullopt, std::nullopt,
                         index);
  check(isJobIdentifier(*target.jobId_) && isJobIdentifier(*target.targetId_) && index >= 0,
        kInvalidJobTarget);
  return target;
}

CallQuoteTarget CallQuoteTarget::jobDraft(const nlohmann::json& draft) {
  check(draft.is_object(), kInvalidDraftTarget);
  std::string text;
  try {
    text = utils::canonicalJson(draft);
  } catch (const ArgumentError&) {
    throw FormatError(kInvalidDraftTarget);
  }
  CallQuoteTarget target("job_call", "", std::nullopt, std::nullopt, std::move(text), 0, 0);
  const std::optional<std::size_t> units = utils::utf16Length(*target.draft_);
  check(units && *units <= kMaxDraftUnits, kInvalidDraftTarget);
  return target;
}

std::string_view CallQuoteTarget::requestedService() const {
  if (jobId_ || draft_) return "job_call";
  if (destination_ == "ai") return "ai_live";
  if (destination_ == "recording") return "recording";
  return "webrtc_call";
}

bool CallQuoteTarget::acceptsService(std::string_view service) const {
  const std::string_view requested = requestedService();
  // "webrtc_call" is only what is asked for, so a quote that names it as its service is refused.
  if (requested == "webrtc_call") return service == "pstn_outbound" || service == "in_app_call";
  return service == requested;
}

// Takes in the same seven fields that operator== compares, so equal targets hash alike. An absent
// field adds a fixed number of its own; a clash with a real hash only costs a further comparison.
std::size_t CallQuoteTarget::hash() const {
  const std::hash<std::string> text;
  const std::hash<std::int64_t> number;
  std::size_t seed = text(destination_);
  combine(seed, text(callerId_));
  combine(seed, jobId_ ? text(*jobId_) : 1);
  combine(seed, targetId_ ? text(*targetId_) : 2);
  combine(seed, draft_ ? text(*draft_) : 3);
  combine(seed, draftTargetIndex_ ? number(*draftTargetIndex_) : 4);
  combine(seed, number(index_));
  return seed;
}

bool CallQuote::isQuoteText(std::string_view text) {
  const std::optional<std::size_t> units = utils::utf16Length(text);
  if (!units || *units < 1 || *units > kMaxQuoteTextUnits) return false;
  for (const char c : text) {
    // Without the cast, a signed char would make the bytes of non-ASCII text negative and so below
    // 0x20: "é" starts with 0xC3, which would read as -61.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

bool CallQuote::isQuoteTextValue(const nlohmann::json& value) {
  return value.is_string() && isQuoteText(value.get_ref<const std::string&>());
}

bool CallQuote::isLiveComponent(std::string_view name) {
  // "[a-z0-9]+" cannot take the "_", so the longest such run must be followed by "_live:" at once.
  std::size_t run = 0;
  while (run < name.size() && ((name[run] >= 'a' && name[run] <= 'z') || isDigit(name[run]))) ++run;
  // "openai_live:x" gives a run of 6 and the rest "_live:x" matches; "carrier:primary" gives 7 and
  // the rest ":primary" does not.
  return run > 0 && name.substr(run).starts_with("_live:");
}

CallQuote CallQuote::fromJson(const nlohmann::json& json, const CallQuoteTarget& target, bool insufficient) {
  if (!json.is_object()) throw JsonTypeError("a JSON object");
  CallQuote quote(target);
  // Set before readAmounts, which uses the flag to decide whether a "code" member is required or
  // forbidden.
  quote.insufficient_ = insufficient;
  const bool recordingBudgeted = quote.readAmounts(json);
  const nlohmann::json* components = contract::member(json, "components");
  check(components && components->is_array() && components->size() <= kMaxComponents, kInvalid);
  check(!contract::has(json, "reservation_id") && !contract::has(json, "deadline"), kInvalid);
  if (!insufficient) {
    check(quote.maxDurationSeconds_ >= 1 && quote.sharedMaxDurationSeconds_ >= 1 &&
              quote.estimatedCredits_ >= quote.minimumRequiredCredits_,
          kInvalid);
  }
  const std::int64_t total = quote.readComponents(*components);
  quote.checkFunding(recordingBudgeted, total);
  if (quote.service_ == "job_call") quote.checkJobEstimate(json, total);
  return quote;
}

bool CallQuote::readAmounts(const nlohmann::json& json) {
  using contract::integerIn;
  using contract::member;
  const std::optional<std::string> service = contract::text(member(json, "service"));
  check(service && target_.acceptsService(*service) &&
            integerIn(member(json, "estimated_credits"), std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::max()),
        kInvalid);
  service_ = *service;
  const bool inApp = service_ == "in_app_call";
  estimatedCredits_ = require(integerIn(member(json, "estimated_credits"), 0), kInvalid);
  minimumRequiredCredits_ = require(integerIn(member(json, "minimum_required_credits"), 0), kInvalid);
  maxDurationSeconds_ = require(integerIn(member(json, "max_duration_seconds"), 0), kInvalid);
  // Outside in-app calls the shared duration is read from the ordinary member, so the two are
  // equal and the comparison below holds for them. An in-app call with 600 seconds may share 300,
  // but not 900.
  sharedMaxDurationSeconds_ = require(
      integerIn(member(json, inApp ? "shared_max_duration_seconds" : "max_duration_seconds"), 0), kInvalid);
  finalizationCredits_ = require(integerIn(member(json, "finalization_credits"), 0), kInvalid);
  check(maxDurationSeconds_ <= kMaxDurationSeconds && maxDurationSeconds_ >= sharedMaxDurationSeconds_,
        kInvalid);
  check(isPriceVersion(member(json, "price_version")), kInvalid);
  expiresAt_ = require(contract::instant(member(json, "expires_at")), kInvalid);
  const nlohmann::json* budgeted = member(json, "recording_budgeted");
  check(!budgeted || budgeted->is_boolean(), kInvalid);
  const bool recordingBudgeted = isTrue(budgeted);
  if (const nlohmann::json* unavailable = member(json, "recording_unavailable")) {
    check(isQuoteTextValue(*unavailable) && !recordingBudgeted, kInvalid);
    recordingUnavailable_ = unavailable->get<std::string>();
  }
  if (insufficient_) {
    check(contract::text(member(json, "code")) == "insufficient_credits", kInvalid);
  } else {
    check(!contract::has(json, "code"), kInvalid);
  }
  return recordingBudgeted;
}

std::int64_t CallQuote::readComponents(const nlohmann::json& components) {
  using contract::member;
  // With 5 finalization credits and components of 10 and 20, the total comes to 35.
  std::int64_t total = finalizationCredits_;
  std::set<std::string> names;
  for (const nlohmann::json& entry : components) {
    check(entry.is_object(), kInvalidComponent);
    const nlohmann::json* name = member(entry, "component");
    const nlohmann::json* priceVersion = member(entry, "price_version");
    check(name && isQuoteTextValue(*name) && priceVersion && isQuoteTextValue(*priceVersion),
          kInvalidComponent);
    const std::int64_t credits = require(contract::integerIn(member(entry, "credits"), 0), kInvalidComponent);
    check(!contract::has(entry, "branch"), kInvalidComponent);
    // The insertion reports false for a name already seen, so the same part cannot be counted
    // twice.
    check(names.insert(name->get<std::string>()).second, kInvalidComponent);
    // Written as a subtraction so that the sum is formed only once it is known to fit.
    check(credits <= contract::kMaxSafeInteger - total, kComponentOverflow);
    total += credits;
    // The component's constructor is private with CallQuote as a friend, so it is called here and
    // not through emplace_back, which would have no access.
    components_.push_back(CallQuoteComponent(name->get<std::string>(), credits));
  }
  return total;
}

void CallQuote::checkFunding(bool recordingBudgeted, std::int64_t total) const {
  const bool inApp = service_ == "in_app_call";
  const std::int64_t estimated = estimatedCredits_;
  const std::int64_t minimum = minimumRequiredCredits_;
  // A minimum of 0 means free, which only an in-app call may be, and then no estimate,
  // finalization credits, components or budgeted recording may appear.
  if (minimum == 0) {
    check(inApp && estimated == 0 && finalizationCredits_ == 0 && !recordingBudgeted && components_.empty(),
          kUnqualifiedFree);
  } else {
    // The parts must fit in the estimate, or in the minimum when an insufficient answer estimates
    // 0. With finalization 2 and components 5 and 3, the total of 10 passes for an estimate of 12
    // and fails for 9. An in-app call can be paid only with its recording budgeted.
    check(!components_.empty() && finalizationCredits_ <= minimum && (!inApp || recordingBudgeted) &&
              total <= (estimated == 0 ? minimum : estimated) && (insufficient_ || estimated != 0),
          kIncompletePaid);
  }
  if (inApp && insufficient_) check(sharedMaxDurationSeconds_ == 0, kUnfundedShared);
}

void CallQuote::checkJobEstimate(const nlohmann::json& json, std::int64_t total) const {
  using contract::member;
  const std::optional<utils::UtcInstant> updatedAt = contract::instant(member(json, "job_updated_at"));
  check(updatedAt.has_value(), kMismatchedJobEstimate);
  const utils::UtcInstant epoch{};
  const nlohmann::json* draftFlag = member(json, "draft");
  const std::optional<std::string> jobId = contract::text(member(json, "job_id"));
  const std::optional<std::string> targetId = contract::text(member(json, "target_id"));
  // An existing job and a draft are told apart by the draft flag, the ids and the update time:
  // later than the default instant for a job, not later for a draft.
  if (target_.jobId()) {
    check(!isTrue(draftFlag) && jobId == target_.jobId() && targetId == target_.targetId() &&
              *updatedAt > epoch,
          kMismatchedJobEstimate);
  } else {
    check(isTrue(draftFlag) && jobId == "" && targetId == "" && *updatedAt <= epoch, kMismatchedJobEstimate);
  }
  check(isTrue(member(json, "estimate_only")) && isTrue(member(json, "requires_execution_reservation")),
        kMismatchedJobEstimate);
  check(*updatedAt <= expiresAt_, kMismatchedJobEstimate);
  if (insufficient_) check(estimatedCredits_ == 0 && maxDurationSeconds_ == 0, kMismatchedJobEstimate);
  bool carrier = false;
  bool live = false;
  for (const CallQuoteComponent& component : components_) {
    carrier = carrier || component.component() == "carrier:primary";
    live = live || isLiveComponent(component.component());
  }
  // checkFunding allows a total below the price, but here it must match exactly. Finalization 1,
  // carrier 4 and live 5 need an estimate of 10, or a minimum of 10 when credits are insufficient.
  // With two components and both kinds present, there is one of each, in either order.
  check(total == (insufficient_ ? minimumRequiredCredits_ : estimatedCredits_) && components_.size() == 2 &&
            carrier && live,
        kMismatchedJobEstimate);
}

nlohmann::json CallQuote::toJson() const {
  // Starting from array() makes a quote without components write an empty list; a default JSON
  // value would be written as null.
  nlohmann::json components = nlohmann::json::array();
  for (const CallQuoteComponent& component : components_) {
    components.push_back({{"component", component.component()}, {"credits", component.credits()}});
  }
  nlohmann::json out{{"service", service_},
                     {"estimated_credits", estimatedCredits_},
                     {"minimum_required_credits", minimumRequiredCredits_},
                     {"max_duration_seconds", maxDurationSeconds_},
                     {"finalization_credits", finalizationCredits_},
                     {"components", std::move(components)},
                     {"expires_at", utils::formatUtcInstant(expiresAt_)}};
  if (service_ == "in_app_call") out["shared_max_duration_seconds"] = sharedMaxDurationSeconds_;
  if (recordingUnavailable_) out["recording_unavailable"] = *recordingUnavailable_;
  return out;
}

}  // namespace velmora
