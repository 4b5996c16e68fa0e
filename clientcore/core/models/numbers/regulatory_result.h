#pragma once

// RegulatoryResult: the service's answer about one regulatory submission, verified against the journaled
// request it answers (same request id and country). A requirement group moves through the operations
// "prepared", "creating", "created", "submitting", "accepted", "publishing", "completed" and "cancelled";
// its status is the provider's review: "unknown", "unapproved", "pending-approval", "approved",
// "declined", "expired" or "cancelled". The client never moves a group; it accepts only these pairs:
//   cancelled  with cancelled
//   completed  with unapproved, pending-approval, approved, declined, expired or unknown
//   created    with unknown or unapproved
//   the rest   with unknown
// A completed group with a known status must show when it was decided ("updated_at").
//
// Failures: FormatError "Unverified regulatory result" for any broken rule, "Missing submission evidence"
// for a completed, reviewed group without a UTC "updated_at".

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "clientcore/core/models/numbers/regulatory_request.h"

namespace velmora {

class RegulatoryResult {
 public:
  // Reads "request_id", "country", "phone_number_type" (a non-empty text, checked and not kept),
  // "operation", "status" and, where the pair needs it, "updated_at" (checked and not kept).
  static RegulatoryResult fromJson(const nlohmann::json& json, const RegulatoryRequest& request);
  // The members this result holds: "request_id", "country", "operation" and "status".
  nlohmann::json toJson() const;

  const RegulatoryRequest& request() const { return request_; }
  const std::string& operation() const { return operation_; }
  const std::string& status() const { return status_; }

  // Cancelled, or completed with a known status: the submission is settled.
  bool isTerminal() const;
  // Created and unapproved: the group exists but was never handed on, so it may be resumed.
  bool canResume() const;

  bool operator==(const RegulatoryResult&) const = default;

 private:
  RegulatoryResult(RegulatoryRequest request, std::string operation, std::string status)
      : request_(std::move(request)), operation_(std::move(operation)), status_(std::move(status)) {}

  RegulatoryRequest request_;
  std::string operation_;
  std::string status_;
};

}  // namespace velmora
