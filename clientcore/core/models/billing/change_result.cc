/*
 * Turns the service's answer to a plan change into one typed alternative chosen by its "state"
 * text, and gives that text back from the alternative held. Parsing reads the shared members
 * first, then tests the states in turn, two of which also depend on the platform. Whatever matches
 * no test is kept as unrecognized with its text, so an unknown state is not an error.
 */
#include "clientcore/core/models/billing/change_result.h"

#include "clientcore/core/models/billing/lenient_json.h"

namespace velmora {

namespace {

// A missing or non-object member becomes {}, not null, so holders can look up keys in it without a
// null check.
nlohmann::json objectOrEmpty(const nlohmann::json& answer, std::string_view key) {
  return lenient_json::object(answer, key).value_or(nlohmann::json::object());
}

// Each text has to equal the one fromJson compares with, or state() would differ from what was
// received. There is no catch-all overload, so a new alternative needs its own here for std::visit
// to compile.
struct StateOf {
  std::string operator()(const ChangePendingConfirmation&) const { return "pending_confirmation"; }
  std::string operator()(const ChangePaymentActionRequired&) const { return "payment_action_required"; }
  std::string operator()(const ChangeScheduled&) const { return "scheduled"; }
  std::string operator()(const ChangeApplied&) const { return "applied"; }
  std::string operator()(const ChangeStorePurchaseRequired&) const { return "store_purchase_required"; }
  std::string operator()(const ChangePreconditionRequired&) const { return "precondition_required"; }
  std::string operator()(const ChangeCheckout&) const { return "checkout"; }
  std::string operator()(const ChangeReleased&) const { return "released"; }
  std::string operator()(const ChangeStoreManage&) const { return "store_manage"; }
  std::string operator()(const ChangeResumed&) const { return "resumed"; }
  std::string operator()(const ChangeUnrecognized& unrecognized) const { return unrecognized.state; }
};

}  // namespace

ChangeResult ChangeResult::fromJson(const nlohmann::json& object, PlanChangePlatform platform) {
  using lenient_json::text;
  // A state that is present but not a string reads as absent, like every other member.
  const std::string state = text(object, "state").value_or("");
  const std::optional<std::string> attemptId = text(object, "attempt_id");
  const bool stripe = allowsStripeRoutes(platform);

  if (state == "pending_confirmation") return ChangeResult(ChangePendingConfirmation{attemptId});
  // Without Stripe routes this test fails and the answer ends as
  // ChangeUnrecognized{"payment_action_required"}: the invoice link and client secret are dropped,
  // while state() still reports the text.
  if (state == "payment_action_required" && stripe) {
    return ChangeResult(ChangePaymentActionRequired{attemptId, text(object, "hosted_invoice_url"),
                                                    text(object, "confirmation_client_secret"),
                                                    text(object, "expires_at")});
  }
  if (state == "scheduled") return ChangeResult(ChangeScheduled{attemptId, text(object, "effective_at")});
  if (state == "applied") return ChangeResult(ChangeApplied{text(object, "effective_at")});
  if (state == "store_purchase_required") {
    return ChangeResult(ChangeStorePurchaseRequired{objectOrEmpty(object, "route")});
  }
  if (state == "precondition_required") {
    return ChangeResult(
        ChangePreconditionRequired{attemptId, lenient_json::objectList(object, "preconditions")});
  }
  if (state == "checkout" && stripe) return ChangeResult(ChangeCheckout{text(object, "url")});
  if (state == "released") return ChangeResult(ChangeReleased{});
  if (state == "store_manage") return ChangeResult(ChangeStoreManage{objectOrEmpty(object, "manage")});
  if (state == "resumed") return ChangeResult(ChangeResumed{});
  // An answer with no state arrives here with an empty text, and state() then returns "".
  return ChangeResult(ChangeUnrecognized{state});
}

std::string ChangeResult::state() const { return std::visit(StateOf{}, kind_); }

}  // namespace velmora
