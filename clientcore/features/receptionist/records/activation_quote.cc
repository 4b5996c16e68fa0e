/*
 * Turns a quote body into a checked price and derives from it whether the credits fall short and
 * which whole number to confirm. Parsing rejects a body without both counts, so a parsed quote
 * never carries a defaulted price.
 */
#include "clientcore/features/receptionist/records/activation_quote.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "clientcore/core/errors/contract_errors.h"

namespace velmora::receptionist {
namespace {

// A missing key, a text such as "5" and a non-finite number all give nullopt, which fromJson turns
// into a FormatError.
std::optional<double> countOf(const nlohmann::json& body, const char* key) {
  const auto found = body.find(key);
  if (found == body.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

bool ActivationQuote::lacksCredits() const {
  // The service's code can overrule the numbers: 100 available against 40 required still lacks
  // credits when the code is "funds_reserved".
  return availableCredits < minimumRequiredCredits || code == "insufficient_credits" ||
         code == "funds_reserved";
}

std::int64_t ActivationQuote::creditsToConfirm() const {
  // Negative quotes are raised to 0 before rounding, so -3 gives 0 and 12.2 gives 13.
  const double credits = std::ceil(std::max(minimumRequiredCredits, 0.0));
  // 2^63 is the first double past the largest count: a bigger quote saturates instead of wrapping.
  constexpr double kPastLargest = 9223372036854775808.0;
  if (credits >= kPastLargest) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(credits);
}

ActivationQuote ActivationQuote::fromJson(const nlohmann::json& body) {
  if (!body.is_object()) throw FormatError(kUnconfirmed);
  const std::optional<double> minimum = countOf(body, "minimum_required_credits");
  const std::optional<double> available = countOf(body, "available_credits");
  if (!minimum || !available) throw FormatError(kUnconfirmed);
  const auto code = body.find("code");
  return {.minimumRequiredCredits = *minimum,
          .availableCredits = *available,
          .code = code != body.end() && code->is_string() ? code->get<std::string>() : std::string()};
}

}  // namespace velmora::receptionist
