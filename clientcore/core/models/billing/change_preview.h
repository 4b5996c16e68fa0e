#pragma once

// ChangePreview: the service's preview of one plan change, identified by the quote that a confirmation
// accepts. The quote is the one member the client relies on here; the rest of the answer (expiry, action,
// timing, money, credits, entitlement, steps, warnings, affected numbers) is kept as the service sent it, for
// the plan-change screens to read.

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace velmora {

class ChangePreview {
 public:
  // Throws FormatError "Missing plan change quote" unless "quote_id" is a non-empty string.
  static ChangePreview fromJson(const nlohmann::json& object);

  const std::string& quoteId() const { return quoteId_; }
  // The whole answer object.
  const nlohmann::json& json() const { return json_; }

 private:
  ChangePreview(std::string quoteId, nlohmann::json json)
      : quoteId_(std::move(quoteId)), json_(std::move(json)) {}

  std::string quoteId_;
  nlohmann::json json_;
};

}  // namespace velmora
