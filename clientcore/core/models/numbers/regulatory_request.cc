/*
 * Holds one regulatory submission as a record that can be written to JSON and read back. The
 * functions here make requests through create(), so the identity, country and digest rules hold
 * for new, reread and restarted requests alike. fromJson() collects the members and starting()
 * copies the current ones before both call create(), while toJson() writes the same fields out.
 */
#include "clientcore/core/models/numbers/regulatory_request.h"

#include <optional>
#include <string_view>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"

namespace velmora {

namespace {

constexpr const char* kInvalid = "Invalid original regulatory submission";

// Tests the shape only: "US" and "ZZ" pass, "us" and "USA" do not.
bool isCountry(std::string_view country) {
  return country.size() == 2 && country[0] >= 'A' && country[0] <= 'Z' && country[1] >= 'A' &&
         country[1] <= 'Z';
}

// Upper-case hex digits are refused, so a digest has one spelling and same() can compare the texts
// directly.
bool isDigest(std::string_view digest) {
  if (digest.size() != 64) return false;
  for (const char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

RegulatoryRequest RegulatoryRequest::create(std::string apiBaseUrl, std::string userId, std::string requestId,
                                            std::string country, std::string inputDigest,
                                            std::int64_t createdAtMs, std::int64_t attempts) {
  if (!journal_fields::isIdentity({apiBaseUrl, userId, requestId, createdAtMs, attempts}) ||
      !isCountry(country) || !isDigest(inputDigest)) {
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
  // A value that is not an object gives JsonTypeError, not the FormatError that create() throws
  // for a bad field.
  if (!json.is_object()) throw JsonTypeError("a JSON object");
  journal_fields::Identity identity = journal_fields::readIdentity(json, kInvalid);
  std::string country =
      journal_fields::requiredMember(contract::text(contract::member(json, "country")), kInvalid);
  std::string inputDigest =
      journal_fields::requiredMember(contract::text(contract::member(json, "input_digest")), kInvalid);
  return create(std::move(identity.apiBaseUrl), std::move(identity.userId), std::move(identity.requestId),
                std::move(country), std::move(inputDigest), identity.createdAtMs, identity.attempts);
}

nlohmann::json RegulatoryRequest::toJson() const {
  nlohmann::json json =
      journal_fields::identityJson({apiBaseUrl_, userId_, requestId_, createdAtMs_, attempts_});
  json["country"] = country_;
  json["input_digest"] = inputDigest_;
  return json;
}

// The attempt count is not compared, so a request and the result of its starting() count as the
// same.
bool RegulatoryRequest::same(const RegulatoryRequest& other) const {
  return apiBaseUrl_ == other.apiBaseUrl_ && userId_ == other.userId_ && requestId_ == other.requestId_ &&
         country_ == other.country_ && inputDigest_ == other.inputDigest_ &&
         createdAtMs_ == other.createdAtMs_;
}

// Returns a new request with the count one higher and leaves this one unchanged. The new count is
// checked again, so this throws if create() refuses it.
RegulatoryRequest RegulatoryRequest::starting() const {
  return create(apiBaseUrl_, userId_, requestId_, country_, inputDigest_, createdAtMs_, attempts_ + 1);
}

}  // namespace velmora
