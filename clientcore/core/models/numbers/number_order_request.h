#pragma once

// NumberOrderRequest: the journaled identity of one phone-number order. The phone-number feature keeps the
// one pending order of a user in its journal and sends it through NumberOrderApi, always under `requestId` as
// the idempotency key, so that an order is carried out at most once even when the client restarts between
// sending it and reading the answer. The record is an immutable value; it is made only by create() or
// fromJson(), which check every field, so a held request is always one that may be sent.
//
//   NumberOrderRequest order = NumberOrderRequest::create(api.baseUrl(), userId, utils::uuidV7(),
//                                                         "+4930123456", nowMs);
//   order = order.starting();           // before each send: one attempt more, at most 32
//
// Every broken rule throws FormatError "Invalid original number order".

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace velmora {

class NumberOrderRequest {
 public:
  // apiBaseUrl: the API base URL of the client that created the order (journal_fields::isApiBaseUrl);
  // userId: the signed-in user; requestId: a lower-case version-7 UUID; phoneNumber: E.164 with 8 to 15
  // digits; createdAtMs: when the order was prepared, above 0; attempts: sends started so far, 0 to 32.
  static NumberOrderRequest create(std::string apiBaseUrl, std::string userId, std::string requestId,
                                   std::string phoneNumber, std::int64_t createdAtMs,
                                   std::int64_t attempts = 0);

  // The journal's form: "api_base_url", "user_id", "request_id", "phone_number", "created_at_ms" and
  // "attempts", each required and of its type (integers written without fraction or exponent). JsonTypeError
  // when `json` is not an object.
  static NumberOrderRequest fromJson(const nlohmann::json& json);
  nlohmann::json toJson() const;

  const std::string& apiBaseUrl() const { return apiBaseUrl_; }
  const std::string& userId() const { return userId_; }
  const std::string& requestId() const { return requestId_; }
  const std::string& phoneNumber() const { return phoneNumber_; }
  std::int64_t createdAtMs() const { return createdAtMs_; }
  std::int64_t attempts() const { return attempts_; }

  // The same order: every field equal but `attempts`.
  bool same(const NumberOrderRequest& other) const;
  // This order with one attempt more; a request that used all 32 fails.
  NumberOrderRequest starting() const;

  bool operator==(const NumberOrderRequest&) const = default;

 private:
  NumberOrderRequest() = default;

  std::string apiBaseUrl_;
  std::string userId_;
  std::string requestId_;
  std::string phoneNumber_;
  std::int64_t createdAtMs_ = 0;
  std::int64_t attempts_ = 0;
};

}  // namespace velmora
