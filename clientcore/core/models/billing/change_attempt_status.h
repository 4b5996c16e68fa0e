#pragma once

// ChangeAttemptStatus: one reading of a plan-change attempt that the client follows (polls) while the
// service settles it. Reading never fails: a state that names no known state reads as absent, and the
// invoice link is kept only where the announced platform allows Stripe routes.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/billing/plan_change_platform.h"

namespace velmora {

enum class ChangeAttemptState {
  pendingConfirmation,
  pendingPayment,
  applied,
  failed,
  retired,
  scheduled,
  awaitingPrecondition,
};

// "pending_confirmation", "pending_payment", "applied", "failed", "retired", "scheduled",
// "awaiting_precondition".
std::string_view wire(ChangeAttemptState state);
// The state whose wire text `value` is exactly; nothing for anything else.
std::optional<ChangeAttemptState> changeAttemptStateFromWire(const nlohmann::json& value);

struct ChangeAttemptStatus {
  std::optional<ChangeAttemptState> state;
  std::optional<std::string> hostedInvoiceUrl;

  static ChangeAttemptStatus fromJson(const nlohmann::json& object, PlanChangePlatform platform);

  bool operator==(const ChangeAttemptStatus&) const = default;
};

}  // namespace velmora
