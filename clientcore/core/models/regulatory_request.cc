/*
 * Makes, checks and serialises the journaled identity of a regulatory submission. Both fromJson
 * and starting pass through create, so its checks hold for a request read from the journal and for
 * one with a raised attempt count alike. A request is therefore valid from the moment a caller can
 * hold it, and toJson writes its fields without checking them again.
 */
#include "clientcore/core/models/regulatory_request.h"

#include <optional>
#include <string_view>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/contract_values.h"
#include "clientcore/core/models/journaled_request_fields.h"

namespace velmora {

namespace {

constexpr const char* kInvalid = "Invalid original regulatory submission";

// Compares with the ASCII letters directly, so the result does not depend on the locale: "DE"
// passes, "de" and "DEU" do not.
bool isCountry(std::string_view country) {
  return country.size() == 2 && country[0] >= 'A' && country[0] <= 'Z' && country[1] >= 'A' &&
         country[1] <= 'Z';
}

bool isDigest(std::string_view digest) {
  if (digest.size() != 64) return false;
  for (const char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

template <typename T>
T required(std::optional<T> value) {
  // Gives an unreadable or missing member the same error as a badly formed one. Since each
  // argument of create fails alike, the order in which the compiler evaluates them does not show.
  if (!value) throw FormatError(kInvalid);
  return std::move(*value);
}

}  // namespace

RegulatoryRequest RegulatoryRequest::create(std::string apiBaseUrl, std::string userId, std::string requestId,
                                            std::string country, std::string inputDigest,
                                            std::int64_t createdAtMs, std::int64_t attempts) {
  // The checks have to come before the moves below, which leave the parameters without their text.
  if (!journal_fields::isApiBaseUrl(apiBaseUrl) || !journal_fields::isUserId(userId) ||
      !journal_fields::isRequestId(requestId) || !isCountry(country) || !isDigest(inputDigest) ||
      !journal_fields::isCreatedAtMs(createdAtMs) || !journal_fields::isAttempts(attempts)) {
    throw FormatError(kInvalid);
  }
  RegulatoryRequest request;
  request.apiBaseUrl_ = std::move(apiBaseUrl);
  request.userId_ = std::move(userId);
  request.requestId_ = std::move(requestId);
  request.country_ = std::move(country);
  request.inputDigest_ = std::move(inputDigest);
  request.createdAtMs_ = createdAtMs;
  request.attempts_ = attempts;
  return request;
}

RegulatoryRequest RegulatoryRequest::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw JsonTypeError("a JSON object");
  using contract::member;
  return create(required(contract::text(member(json, "api_base_url"))),
                required(contract::text(member(json, "user_id"))),
                required(contract::text(member(json, "request_id"))),
                required(contract::text(member(json, "country"))),
                required(contract::text(member(json, "input_digest"))),
                required(contract::integerIn(member(json, "created_at_ms"), 1)),
                required(contract::integerIn(member(json, "attempts"), 0, journal_fields::kMaxAttempts)));
}

nlohmann::json RegulatoryRequest::toJson() const {
  return {{"api_base_url", apiBaseUrl_}, {"user_id", userId_},           {"request_id", requestId_},
          {"country", country_},         {"input_digest", inputDigest_}, {"created_at_ms", createdAtMs_},
          {"attempts", attempts_}};
}

// Leaves out the attempts, so a request and the result of its starting() are the same submission
// although operator== tells them apart.
bool RegulatoryRequest::same(const RegulatoryRequest& other) const {
  return apiBaseUrl_ == other.apiBaseUrl_ && userId_ == other.userId_ && requestId_ == other.requestId_ &&
         country_ == other.country_ && inputDigest_ == other.inputDigest_ &&
         createdAtMs_ == other.createdAtMs_;
}

RegulatoryRequest RegulatoryRequest::starting() const {
  // The raised count passes through isAttempts in create, which is what makes a request at its
  // limit throw instead of starting again.
  return create(apiBaseUrl_, userId_, requestId_, country_, inputDigest_, createdAtMs_, attempts_ + 1);
}

}  // namespace velmora
