#pragma once

// RegulatoryRequest: the journaled identity of one regulatory submission, the creation of the requirement
// group that a country asks for before a number can be rented there. The phone-number feature journals it
// before it sends it through RegulatorySubmissionApi, always under `requestId` as the idempotency key, so
// that a group is created at most once even across restarts. It is bound to the digest of the exact form
// input (regulatoryInputDigest), so a form edited after journaling is never sent under the old key.
// Immutable; made only by create() or fromJson(), which check every field.
//
//   RegulatoryRequest submission = RegulatoryRequest::create(api.baseUrl(), userId, utils::uuidV7(), "DE",
//                                                            regulatoryInputDigest("DE", values), nowMs);
//
// Every broken rule throws FormatError "Invalid original regulatory submission".

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace velmora {

class RegulatoryRequest {
 public:
  // apiBaseUrl, userId, requestId, createdAtMs and attempts as journal_fields says; country: two upper-case
  // ASCII letters; inputDigest: 64 lower-case hexadecimal digits.
  static RegulatoryRequest create(std::string apiBaseUrl, std::string userId, std::string requestId,
                                  std::string country, std::string inputDigest, std::int64_t createdAtMs,
                                  std::int64_t attempts = 0);

  // The journal's form: "api_base_url", "user_id", "request_id", "country", "input_digest", "created_at_ms"
  // and "attempts", each required and of its type. JsonTypeError when `json` is not an object.
  static RegulatoryRequest fromJson(const nlohmann::json& json);
  nlohmann::json toJson() const;

  const std::string& apiBaseUrl() const { return apiBaseUrl_; }
  const std::string& userId() const { return userId_; }
  const std::string& requestId() const { return requestId_; }
  const std::string& country() const { return country_; }
  const std::string& inputDigest() const { return inputDigest_; }
  std::int64_t createdAtMs() const { return createdAtMs_; }
  std::int64_t attempts() const { return attempts_; }

  // The same submission: every field equal but `attempts`.
  bool same(const RegulatoryRequest& other) const;
  // This submission with one attempt more; a request that used all 32 fails.
  RegulatoryRequest starting() const;

  bool operator==(const RegulatoryRequest&) const = default;

 private:
  RegulatoryRequest() = default;

  std::string apiBaseUrl_;
  std::string userId_;
  std::string requestId_;
  std::string country_;
  std::string inputDigest_;
  std::int64_t createdAtMs_ = 0;
  std::int64_t attempts_ = 0;
};

}  // namespace velmora
