/*
 * Turns the service's answer into a RegulatoryResult through a chain of checks that throws at the
 * first failure. The order matters, because later steps dereference optionals that earlier ones
 * proved to be set. The result keeps the journaled request itself, from which toJson takes the id
 * and the country, while isTerminal and canResume decide from the kept pair of operation and
 * status alone.
 */
#include "clientcore/core/models/numbers/regulatory_result.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"

namespace velmora {

namespace {

constexpr const char* kUnverified = "Unverified regulatory result";

constexpr std::array<std::string_view, 8> kOperations{"prepared", "creating",   "created",   "submitting",
                                                      "accepted", "publishing", "completed", "cancelled"};
constexpr std::array<std::string_view, 6> kReviewedStatuses{"unapproved", "pending-approval", "approved",
                                                            "declined",   "expired",          "unknown"};

bool pairFits(std::string_view operation, std::string_view status) {
  if (operation == "cancelled") return status == "cancelled";
  if (operation == "completed") {
    return std::find(kReviewedStatuses.begin(), kReviewedStatuses.end(), status) != kReviewedStatuses.end();
  }
  if (operation == "created") return status == "unknown" || status == "unapproved";
  return status == "unknown";
}

void require(bool holds) {
  if (!holds) throw FormatError(kUnverified);
}

}  // namespace

RegulatoryResult RegulatoryResult::fromJson(const nlohmann::json& json, const RegulatoryRequest& request) {
  using contract::member;
  require(json.is_object());
  // An empty optional never equals a string, so an id that cannot be read as text fails just as a
  // different id does.
  require(contract::text(member(json, "request_id")) == request.requestId());
  require(contract::text(member(json, "country")) == request.country());
  const std::optional<std::string> type = contract::text(member(json, "phone_number_type"));
  require(type && !type->empty());
  const std::optional<std::string> operation = contract::text(member(json, "operation"));
  // pairFits lets an operation it does not name pass with "unknown", so an unlisted operation has
  // to be turned away here first.
  require(operation && std::find(kOperations.begin(), kOperations.end(), *operation) != kOperations.end());
  const std::optional<std::string> status = contract::text(member(json, "status"));
  require(status.has_value());
  require(pairFits(*operation, *status));
  // For example, "completed" with "approved" throws here when the date cannot be read, while
  // "completed" with "unknown" passes without one.
  if (*operation == "completed" && *status != "unknown" && !contract::instant(member(json, "updated_at"))) {
    throw FormatError("Missing submission evidence");
  }
  return RegulatoryResult(request, *operation, *status);
}

nlohmann::json RegulatoryResult::toJson() const {
  return {{"request_id", request_.requestId()},
          {"country", request_.country()},
          {"operation", operation_},
          {"status", status_}};
}

bool RegulatoryResult::isTerminal() const {
  return operation_ == "cancelled" || (operation_ == "completed" && status_ != "unknown");
}

bool RegulatoryResult::canResume() const { return operation_ == "created" && status_ == "unapproved"; }

}  // namespace velmora
