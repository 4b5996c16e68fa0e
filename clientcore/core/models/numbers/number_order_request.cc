/*
 * Makes phone-number orders through one gate: fromJson and starting both end in create, so a
 * record read back and a further attempt meet the same rules as a new order. toJson writes the
 * members that fromJson reads.
 */
#include "clientcore/core/models/numbers/number_order_request.h"

#include <optional>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"

namespace velmora {

namespace {

constexpr const char* kInvalid = "Invalid original number order";

// "+", a first digit 1 to 9, then 7 to 14 more digits.
bool isOrderPhoneNumber(std::string_view phone) {
  // The length includes the "+", so "+4930123456" counts 11 for its 10 digits. It is tested first
  // because phone[0] and phone[1] need those characters to exist.
  if (phone.size() < 9 || phone.size() > 16 || phone[0] != '+' || phone[1] < '1' || phone[1] > '9') {
    return false;
  }
  for (std::size_t i = 2; i < phone.size(); ++i) {
    if (phone[i] < '0' || phone[i] > '9') return false;
  }
  return true;
}

}  // namespace

NumberOrderRequest NumberOrderRequest::create(std::string apiBaseUrl, std::string userId,
                                              std::string requestId, std::string phoneNumber,
                                              std::int64_t createdAtMs, std::int64_t attempts) {
  // The braces copy the strings into a temporary Identity, which leaves the parameters whole for
  // the moves below.
  if (!journal_fields::isIdentity({apiBaseUrl, userId, requestId, createdAtMs, attempts}) ||
      !isOrderPhoneNumber(phoneNumber)) {
    throw FormatError(kInvalid);
  }
  NumberOrderRequest request;
  request.apiBaseUrl_ = std::move(apiBaseUrl);
  request.userId_ = std::move(userId);
  request.requestId_ = std::move(requestId);
  request.phoneNumber_ = std::move(phoneNumber);
  request.createdAtMs_ = createdAtMs;
  request.attempts_ = attempts;
  return request;
}

NumberOrderRequest NumberOrderRequest::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw JsonTypeError("a JSON object");
  journal_fields::Identity identity = journal_fields::readIdentity(json, kInvalid);
  std::string phoneNumber =
      journal_fields::requiredMember(contract::text(contract::member(json, "phone_number")), kInvalid);
  return create(std::move(identity.apiBaseUrl), std::move(identity.userId), std::move(identity.requestId),
                std::move(phoneNumber), identity.createdAtMs, identity.attempts);
}

nlohmann::json NumberOrderRequest::toJson() const {
  nlohmann::json json =
      journal_fields::identityJson({apiBaseUrl_, userId_, requestId_, createdAtMs_, attempts_});
  json["phone_number"] = phoneNumber_;
  return json;
}

// An order and the one its starting() returns are the same here, yet differ under operator==,
// which compares attempts too.
bool NumberOrderRequest::same(const NumberOrderRequest& other) const {
  return apiBaseUrl_ == other.apiBaseUrl_ && userId_ == other.userId_ && requestId_ == other.requestId_ &&
         phoneNumber_ == other.phoneNumber_ && createdAtMs_ == other.createdAtMs_;
}

// The count is checked by create: 31 becomes 32 and passes, 32 becomes 33 and throws. This object
// stays unchanged, so the caller must keep the returned one.
NumberOrderRequest NumberOrderRequest::starting() const {
  return create(apiBaseUrl_, userId_, requestId_, phoneNumber_, createdAtMs_, attempts_ + 1);
}

}  // namespace velmora
