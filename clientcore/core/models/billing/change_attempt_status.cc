/*
 * Translates plan-change attempt states to and from their wire texts through one table, and builds
 * a polled status from the service's answer without rejecting unknown states.
 */
#include "clientcore/core/models/billing/change_attempt_status.h"

#include <array>
#include <utility>

#include "clientcore/core/models/billing/lenient_json.h"

namespace velmora {

namespace {

// Both directions search this table, so a new state needs a row here.
// WireTexts<ChangeAttemptState> holds the same pairs and has to stay equal to it.
constexpr std::array<std::pair<ChangeAttemptState, std::string_view>, 7> kStates{{
    {ChangeAttemptState::pendingConfirmation, "pending_confirmation"},
    {ChangeAttemptState::pendingPayment, "pending_payment"},
    {ChangeAttemptState::applied, "applied"},
    {ChangeAttemptState::failed, "failed"},
    {ChangeAttemptState::retired, "retired"},
    {ChangeAttemptState::scheduled, "scheduled"},
    {ChangeAttemptState::awaitingPrecondition, "awaiting_precondition"},
}};

}  // namespace

std::string_view wire(ChangeAttemptState state) {
  for (const auto& [member, text] : kStates) {
    if (member == state) return text;
  }
  // Reached only by a value without a row in kStates; the caller then gets an empty text, not an
  // error.
  return {};
}

std::optional<ChangeAttemptState> changeAttemptStateFromWire(const nlohmann::json& value) {
  const std::optional<std::string> text = lenient_json::text(&value);
  if (!text) return std::nullopt;
  for (const auto& [member, wireText] : kStates) {
    if (wireText == *text) return member;
  }
  return std::nullopt;
}

ChangeAttemptStatus ChangeAttemptStatus::fromJson(const nlohmann::json& object, PlanChangePlatform platform) {
  ChangeAttemptStatus status;
  if (const nlohmann::json* state = lenient_json::member(object, "state")) {
    status.state = changeAttemptStateFromWire(*state);
  }
  // On other platforms the link stays absent even when the answer carries one.
  if (allowsStripeRoutes(platform))
    status.hostedInvoiceUrl = lenient_json::text(object, "hosted_invoice_url");
  return status;
}

}  // namespace velmora
