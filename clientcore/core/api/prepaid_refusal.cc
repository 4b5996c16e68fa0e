#include "clientcore/core/api/prepaid_refusal.h"

#include <array>
#include <cmath>

#include "engine/http/http_error.h"

namespace velmora {
namespace {

struct KindRow {
  PrepaidRefusalKind kind;
  std::string_view name;
  std::string_view code;
  int status;
  std::string_view reason;  // empty: the kind has none
};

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
    const std::int64_t whole =
        value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
            ? INT64_MAX
            : value.get<std::int64_t>();
    if (whole < PrepaidRefusal::kMinLimit || whole > PrepaidRefusal::kMaxLimit) return std::nullopt;
    return whole;
  }
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
  if (number < static_cast<double>(PrepaidRefusal::kMinLimit) ||
      number > static_cast<double>(PrepaidRefusal::kMaxLimit)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(number);
}

const nlohmann::json& member(const nlohmann::json& body, const char* name) {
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

std::optional<PrepaidRefusal> PrepaidRefusal::fromStatusCode(std::optional<int> status,
                                                             const nlohmann::json& code,
                                                             const nlohmann::json& reason,
                                                             const nlohmann::json& limit,
                                                             const nlohmann::json& raisable) {
  if (!status || !code.is_string()) return std::nullopt;
  const std::string& wireCode = code.get_ref<const std::string&>();
  std::optional<PrepaidRefusalKind> chosen;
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
  if (*chosen != PrepaidRefusalKind::concurrencyLimit) return PrepaidRefusal(*chosen, std::nullopt, false);
  return PrepaidRefusal(*chosen, limitOf(limit), raisable.is_boolean() && raisable.get<bool>());
}

std::optional<PrepaidRefusal> PrepaidRefusal::fromError(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    if (!http.response() || !http.response()->isJson()) return std::nullopt;
    const nlohmann::json& body = http.response()->json();
    if (!body.is_object()) return std::nullopt;
    return fromStatusCode(http.statusCode(), member(body, "code"), member(body, "reason"),
                          member(body, "limit"), member(body, "raisable"));
  } catch (...) {
  }
  return std::nullopt;
}

std::string PrepaidRefusal::callMessage(const AppLocalizations& catalog) const {
  switch (kind_) {
    case PrepaidRefusalKind::insufficientCredits:
      return catalog.prepaidCallRefusedInsufficient();
    case PrepaidRefusalKind::creditsPaced:
      return catalog.planChangePaceAdmissionNoTime();
    case PrepaidRefusalKind::unpaidUsageLimit:
      return catalog.prepaidUnpaidUsageLimit();
    case PrepaidRefusalKind::fundsReserved:
      return catalog.prepaidCallRefusedBusy();
    case PrepaidRefusalKind::creditsHeld:
      return catalog.prepaidCallRefusedReserved();
    case PrepaidRefusalKind::concurrencyLimit:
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
  return catalog.prepaidCallRefusedBusy();
}

}  // namespace velmora
