/*
 * Turns a refused answer into a typed refusal, and the refusal into the message and button label
 * for the user. One table pairs HTTP status, code and, for some kinds, a reason; fromStatusCode
 * searches it, while fromError only unpacks the JSON body of an HTTP error for that search.
 * isDefinitivePreAdmissionRefusal uses the same search with status and code alone. An answer that
 * fits no row is not a refusal.
 */
#include "clientcore/core/api/prepaid_refusal.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/utils/text_trim.h"
#include "engine/http/http_error.h"

namespace velmora {
namespace {

// Code and reason are compared with the wire text exactly, so case and spaces count; name serves
// only toString.
struct KindRow {
  PrepaidRefusalKind kind;
  std::string_view name;
  std::string_view code;
  int status;
  std::string_view reason;  // empty: the kind has none
};

// Four rows share 409 "funds_reserved". The one without a reason catches a missing or unknown
// reason, so it must stay for such answers to be recognised at all. The status has to fit too:
// "funds_reserved" with 402 matches nothing.
constexpr std::array<KindRow, 10> kKinds{{
    {PrepaidRefusalKind::insufficientCredits, "insufficientCredits", "insufficient_credits", 402, ""},
    {PrepaidRefusalKind::creditsPaced, "creditsPaced", "credits_paced", 402, ""},
    {PrepaidRefusalKind::unpaidUsageLimit, "unpaidUsageLimit", "unpaid_usage_limit", 402, ""},
    {PrepaidRefusalKind::fundsReserved, "fundsReserved", "funds_reserved", 409, ""},
    {PrepaidRefusalKind::creditsHeld, "creditsHeld", "funds_reserved", 409, "credits_held"},
    {PrepaidRefusalKind::concurrencyLimit, "concurrencyLimit", "funds_reserved", 409, "concurrency_limit"},
    {PrepaidRefusalKind::peerBusy, "peerBusy", "funds_reserved", 409, "peer_busy"},
    {PrepaidRefusalKind::pricingUnavailable, "pricingUnavailable", "pricing_unavailable", 503, ""},
    {PrepaidRefusalKind::billingUnavailable, "billingUnavailable", "billing_unavailable", 503, ""},
    {PrepaidRefusalKind::clientUpdateRequired, "clientUpdateRequired", "upgrade_required", 426, ""},
}};

// A whole number within the limits, from an integer or a finite number without a fraction.
std::optional<std::int64_t> limitOf(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    // An unsigned value above INT64_MAX would not fit the signed type, so it is capped first and
    // the range check then decides.
    const std::int64_t whole =
        value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
            ? INT64_MAX
            : value.get<std::int64_t>();
    if (whole < PrepaidRefusal::kMinLimit || whole > PrepaidRefusal::kMaxLimit) return std::nullopt;
    return whole;
  }
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  // Infinity equals its own truncation and needs its own test. 3.0 goes on as 3, while 3.5 gives
  // nothing.
  if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
  // The range is checked before the cast, because converting a double that does not fit the
  // integer type is undefined.
  if (number < static_cast<double>(PrepaidRefusal::kMinLimit) ||
      number > static_cast<double>(PrepaidRefusal::kMaxLimit)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(number);
}

const nlohmann::json& member(const nlohmann::json& body, const char* name) {
  // A missing member reads as a shared null, which fails the callers' type tests just as a wrong
  // type does. Being static, it keeps the returned reference valid; a found member lives only as
  // long as the body.
  static const nlohmann::json absent;
  const auto found = body.find(name);
  return found == body.end() ? absent : *found;
}

}  // namespace

std::string toString(PrepaidRefusalKind kind) {
  for (const KindRow& row : kKinds) {
    if (row.kind == kind) return "PrepaidRefusalKind." + std::string(row.name);
  }
  return "PrepaidRefusalKind.unknown";
}

std::optional<PrepaidRefusal> PrepaidRefusal::fromStatusCode(
    std::optional<int> status, const nlohmann::json& code, const nlohmann::json& reason,
    const nlohmann::json& limit, const nlohmann::json& raisable, const nlohmann::json& availableAt,
    std::optional<utils::UtcInstant> at) {
  if (!status || !code.is_string()) return std::nullopt;
  const std::string& wireCode = code.get_ref<const std::string&>();
  std::optional<PrepaidRefusalKind> chosen;
  // A row without a reason is only a provisional choice. For 409 "funds_reserved" with
  // "peer_busy", fundsReserved is chosen first, the next two rows are passed over, and peerBusy
  // replaces it and ends the search. With an unknown reason fundsReserved stays.
  for (const KindRow& row : kKinds) {
    if (row.status != *status || row.code != wireCode) continue;
    if (!row.reason.empty()) {
      if (reason.is_string() && reason.get_ref<const std::string&>() == row.reason) {
        chosen = row.kind;
        break;
      }
      continue;
    }
    if (!chosen) chosen = row.kind;
  }
  if (!chosen) return std::nullopt;
  // A given moment replaces the clock. The cast is explicit because the system clock may tick
  // finer than microseconds, and that conversion loses precision.
  const utils::UtcInstant decodedAt =
      at ? *at : std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  // Limit and raisable are kept for this kind only. An unusable limit does not undo the refusal,
  // and a raisable that is not a boolean counts as false.
  if (*chosen == PrepaidRefusalKind::concurrencyLimit) {
    return PrepaidRefusal(*chosen, limitOf(limit), raisable.is_boolean() && raisable.get<bool>(),
                          std::nullopt, decodedAt);
  }
  std::optional<utils::UtcInstant> moment;
  // Only these two kinds carry a moment. Without a text to parse it stays empty and the refusal
  // still stands.
  if ((*chosen == PrepaidRefusalKind::creditsPaced || *chosen == PrepaidRefusalKind::unpaidUsageLimit) &&
      availableAt.is_string()) {
    moment = utils::parseDateTime(utils::trimWhiteSpace(availableAt.get_ref<const std::string&>()));
  }
  return PrepaidRefusal(*chosen, std::nullopt, false, moment, decodedAt);
}

std::optional<PrepaidRefusal> PrepaidRefusal::fromError(const std::exception_ptr& error) {
  // Rethrowing a null pointer is undefined, so it is answered first.
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    // An HTTP error may come without a response, which is tested before its body is read.
    if (!http.response() || !http.response()->isJson()) return std::nullopt;
    const nlohmann::json& body = http.response()->json();
    if (!body.is_object()) return std::nullopt;
    return fromStatusCode(http.statusCode(), member(body, "code"), member(body, "reason"),
                          member(body, "limit"), member(body, "raisable"), member(body, "available_at"));
  } catch (...) {
  }
  return std::nullopt;
}

std::string PrepaidRefusal::callMessage(const AppLocalizations& catalog) const {
  switch (kind_) {
    case PrepaidRefusalKind::insufficientCredits:
      return catalog.prepaidCallRefusedInsufficient();
    case PrepaidRefusalKind::creditsPaced:
      return creditPaceAdmissionText(availableAt_, catalog, catalog.localeName());
    case PrepaidRefusalKind::unpaidUsageLimit:
      return unpaidUsageLimitText(availableAt_, catalog, catalog.localeName());
    case PrepaidRefusalKind::fundsReserved:
      return catalog.prepaidCallRefusedBusy();
    case PrepaidRefusalKind::creditsHeld:
      return catalog.prepaidCallRefusedReserved();
    case PrepaidRefusalKind::concurrencyLimit:
      // A limit of 3 gives the raisable text or the maximum text with that number; without a
      // limit, raisable_ is not looked at.
      if (!limit_) return catalog.prepaidCallRefusedConcurrencyUnknown();
      return raisable_ ? catalog.prepaidCallRefusedConcurrency(*limit_)
                       : catalog.prepaidCallRefusedConcurrencyMax(*limit_);
    case PrepaidRefusalKind::peerBusy:
      return catalog.prepaidCallRefusedPeerBusy();
    case PrepaidRefusalKind::pricingUnavailable:
      return catalog.prepaidCallRefusedPricing();
    case PrepaidRefusalKind::billingUnavailable:
      return catalog.prepaidCallRefusedUnavailable();
    case PrepaidRefusalKind::clientUpdateRequired:
      return catalog.prepaidClientUpdateRequired();
  }
  // Reached only for a value without a case above; as the switch has no default, a compiler can
  // warn about a kind that was left out.
  return catalog.prepaidCallRefusedBusy();
}

std::optional<std::string> PrepaidRefusal::actionLabel(const AppLocalizations& catalog) const {
  switch (kind_) {
    case PrepaidRefusalKind::insufficientCredits:
    case PrepaidRefusalKind::creditsPaced:
    case PrepaidRefusalKind::unpaidUsageLimit:
    case PrepaidRefusalKind::creditsHeld:
      return catalog.prepaidAddCredits();
    case PrepaidRefusalKind::concurrencyLimit:
      // Plans are no help against a known limit that cannot be raised. With an unknown limit they
      // are offered even when raisable_ is false.
      if (limit_ && !raisable_) return std::nullopt;
      return catalog.prepaidViewPlans();
    case PrepaidRefusalKind::pricingUnavailable:
    case PrepaidRefusalKind::billingUnavailable:
      return catalog.prepaidViewCredits();
    case PrepaidRefusalKind::fundsReserved:
    case PrepaidRefusalKind::peerBusy:
    case PrepaidRefusalKind::clientUpdateRequired:
      return std::nullopt;
  }
  return std::nullopt;
}

bool callStartErrorNeedsOwnMessage(const std::exception_ptr& error) {
  // Also true for a null error and for one that is not an HTTP error, since fromError gives
  // nothing for them.
  return !PrepaidRefusal::fromError(error).has_value();
}

bool isDefinitivePreAdmissionRefusal(std::optional<int> status, const nlohmann::json& body,
                                     const std::vector<PrepaidRefusalKind>& kinds) {
  if (!body.is_object()) return false;
  // The mere presence of one of these keys, even with a null value, rules out a definitive
  // refusal, because it suggests that the service has already recorded something for the request.
  for (const char* taken :
       {"message_id", "request_id", "reservation_id", "status", "job_id", "purchase_id"}) {
    if (body.contains(taken)) return false;
  }
  // The body's reason is not passed on, so 409 "funds_reserved" with "peer_busy" counts as
  // fundsReserved here, and that is the kind the caller's list has to name.
  const std::optional<PrepaidRefusal> refusal = PrepaidRefusal::fromStatusCode(status, member(body, "code"));
  // These two kinds are never definitive, even when the caller lists them.
  if (!refusal || refusal->kind() == PrepaidRefusalKind::billingUnavailable ||
      refusal->kind() == PrepaidRefusalKind::clientUpdateRequired) {
    return false;
  }
  // An empty list accepts no kind.
  return std::find(kinds.begin(), kinds.end(), refusal->kind()) != kinds.end();
}

}  // namespace velmora
