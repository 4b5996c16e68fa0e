#pragma once

// ChangeResult: what the service says happens next after a plan change was confirmed, continued, undone or
// resumed. One kind per answer "state"; a state the client does not know, a missing state, or a kind that
// the announced platform may not offer (a Stripe payment step or checkout page on a store platform) gives
// ChangeUnrecognized carrying the state text. Reading never fails: members of the wrong JSON type read as
// absent. Times are kept as the service's texts; the store and manage routes and the preconditions are kept
// as the service's objects, for the plan-change screens to read.
//
//   ChangeResult result = ChangeResult::fromJson(answer, PlanChangePlatform::web);
//   if (const auto* payment = result.as<ChangePaymentActionRequired>())
//   openInvoice(payment->hostedInvoiceUrl);

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "clientcore/core/models/billing/plan_change_platform.h"

namespace velmora {

struct ChangePendingConfirmation {
  std::optional<std::string> attemptId;
  bool operator==(const ChangePendingConfirmation&) const = default;
};

// The card payment needs the user (a Stripe invoice page); only where Stripe routes are allowed.
struct ChangePaymentActionRequired {
  std::optional<std::string> attemptId;
  std::optional<std::string> hostedInvoiceUrl;
  // A secret of the payment: never logged.
  std::optional<std::string> confirmationClientSecret;
  std::optional<std::string> expiresAt;
  bool operator==(const ChangePaymentActionRequired&) const = default;
};

struct ChangeScheduled {
  std::optional<std::string> attemptId;
  std::optional<std::string> effectiveAt;
  bool operator==(const ChangeScheduled&) const = default;
};

struct ChangeApplied {
  std::optional<std::string> effectiveAt;
  bool operator==(const ChangeApplied&) const = default;
};

struct ChangeStorePurchaseRequired {
  // The "route" object; an empty object when the answer has none.
  nlohmann::json route = nlohmann::json::object();
  bool operator==(const ChangeStorePurchaseRequired&) const = default;
};

struct ChangePreconditionRequired {
  std::optional<std::string> attemptId;
  // The object elements of "preconditions", in order.
  std::vector<nlohmann::json> preconditions;
  bool operator==(const ChangePreconditionRequired&) const = default;
};

// A checkout page to open; only where Stripe routes are allowed.
struct ChangeCheckout {
  std::optional<std::string> url;
  bool operator==(const ChangeCheckout&) const = default;
};

struct ChangeReleased {
  bool operator==(const ChangeReleased&) const = default;
};

struct ChangeStoreManage {
  // The "manage" object; an empty object when the answer has none.
  nlohmann::json manage = nlohmann::json::object();
  bool operator==(const ChangeStoreManage&) const = default;
};

struct ChangeResumed {
  bool operator==(const ChangeResumed&) const = default;
};

struct ChangeUnrecognized {
  // The answer's "state"; empty when it had none.
  std::string state;
  bool operator==(const ChangeUnrecognized&) const = default;
};

class ChangeResult {
 public:
  using Kind =
      std::variant<ChangePendingConfirmation, ChangePaymentActionRequired, ChangeScheduled, ChangeApplied,
                   ChangeStorePurchaseRequired, ChangePreconditionRequired, ChangeCheckout, ChangeReleased,
                   ChangeStoreManage, ChangeResumed, ChangeUnrecognized>;

  explicit ChangeResult(Kind kind) : kind_(std::move(kind)) {}

  // Never throws; `object` that is not a JSON object reads as an answer without a state.
  static ChangeResult fromJson(const nlohmann::json& object, PlanChangePlatform platform);

  const Kind& kind() const { return kind_; }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(kind_);
  }
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&kind_);
  }
  // The state text of the kind ("applied", ...); the kept text for an unrecognised one.
  std::string state() const;

  bool operator==(const ChangeResult&) const = default;

 private:
  Kind kind_;
};

}  // namespace velmora
