/*
 * Builds a release target from a phone number and a purchase id that both pass their checks, and
 * derives the two request paths from the phone alone.
 */
#include "clientcore/core/models/numbers/number_release_target.h"

#include <string_view>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/numbers/number_purchase_ids.h"
#include "engine/http/uri_encoding.h"

namespace velmora {

namespace {

// "+", a first digit 1 to 9, then 6 to 14 more digits.
bool isReleasePhone(std::string_view phone) {
  // The length test comes first so that the fixed indexes are in range. "+1234567" has 8
  // characters and passes; "+0234567" fails on its first digit.
  if (phone.size() < 8 || phone.size() > 16 || phone[0] != '+' || phone[1] < '1' || phone[1] > '9') {
    return false;
  }
  for (std::size_t i = 2; i < phone.size(); ++i) {
    if (phone[i] < '0' || phone[i] > '9') return false;
  }
  return true;
}

}  // namespace

NumberReleaseTarget NumberReleaseTarget::create(std::string phoneE164, std::string purchaseId) {
  // Both texts are checked before either is moved from.
  if (!isReleasePhone(phoneE164) || !isNumberPurchaseId(purchaseId)) {
    throw FormatError("Original number purchase unavailable");
  }
  return NumberReleaseTarget(std::move(phoneE164), std::move(purchaseId));
}

std::string NumberReleaseTarget::path() const {
  return "/me/numbers/" + engine::http::encodePathSegment(phoneE164_) + "/releases";
}

std::string NumberReleaseTarget::schedulePath() const {
  return "/me/numbers/" + engine::http::encodePathSegment(phoneE164_) + "/release-schedule";
}

}  // namespace velmora
