/*
 * Turns a failed order, held as an exception_ptr, into a code or a text. Both lookups rethrow the
 * error to learn its type: a NumberOrderRejected carries its code itself, while an HttpError is
 * searched for one in its JSON body. An error of another type ends as an empty optional and not as
 * an exception.
 */
#include "clientcore/features/numbers/state/number_order_messages.h"

#include <vector>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "engine/http/http_error.h"

namespace velmora::numbers {
namespace {

const nlohmann::json* errorBody(const engine::http::HttpError& error) {
  // The pointer refers into the error's own response, so it is good only while that error lives.
  // Callers use it inside their catch block and copy the code out.
  if (!error.response() || !error.response()->isJson()) return nullptr;
  const nlohmann::json& body = error.response()->json();
  return body.is_object() ? &body : nullptr;
}

}  // namespace

std::optional<std::string> orderErrorCode(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const NumberOrderRejected& rejected) {
    return rejected.code();
  } catch (const engine::http::HttpError& http) {
    const nlohmann::json* body = errorBody(http);
    if (!body) return std::nullopt;
    const auto code = body->find("code");
    if (code != body->end() && code->is_string()) return code->get<std::string>();
  } catch (...) {
  }
  return std::nullopt;
}

std::string numberOrderRejectedMessage(const AppLocalizations& texts, const NumberOrderRejected& rejected) {
  if (rejected.code() == "did_limit_reached") return texts.selectNumberScreenErrorNumberLimit();
  if (rejected.code() == "did_slot_cooldown") return texts.numberRentalSlotRule();
  // A missing reason counts as different from "credits_held": funds_reserved with no reason gives
  // the prepaid text, while funds_reserved with credits_held falls through to the general refusal.
  if (rejected.code() == "funds_reserved" && rejected.reason().value_or("") != "credits_held") {
    return texts.prepaidBusy();
  }
  return texts.numberOrderRejected();
}

std::optional<std::string> localizedOrderError(const std::exception_ptr& error,
                                               const AppLocalizations& texts) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const NumberOrderRejected& rejected) {
    // Taken before the general mapping, whose cooldown text has no time; here the moment the next
    // slot opens can be passed along.
    if (rejected.code() == "did_slot_cooldown")
      return numberRentalCooldownRefusal(texts, rejected.didNextSlotAvailableAt());
    return numberOrderRejectedMessage(texts, rejected);
  } catch (const engine::http::HttpError& http) {
    const nlohmann::json* body = errorBody(http);
    if (!body) return std::nullopt;
    const auto found = body->find("code");
    if (found == body->end() || !found->is_string()) return std::nullopt;
    const std::string code = found->get<std::string>();
    if (code == "did_slot_cooldown") {
      // Stays empty when the body has no string time, so the cooldown text is still chosen from
      // the code alone.
      std::optional<utils::UtcInstant> next;
      const auto at = body->find("did_next_slot_available_at");
      if (at != body->end() && at->is_string()) next = utils::parseDateTime(at->get<std::string>());
      return numberRentalCooldownRefusal(texts, next);
    }
    if (code == "REGULATORY_REQUIREMENTS_NOT_MET") return texts.selectNumberScreenErrorDocsRequired();
    if (code == "TOLL_FREE_NOT_SUPPORTED") return texts.selectNumberScreenErrorTollFree();
    if (code == "UNSUPPORTED_COUNTRY") return texts.selectNumberScreenErrorUnsupportedCountry();
    if (code == "REGULATORY_CHECK_FAILED") return texts.selectNumberScreenErrorRegulatoryCheckFailed();
    if (code == "REGULATORY_APPROVAL_PENDING") return texts.selectNumberScreenErrorApprovalPending();
    if (code == "MONTHLY_ATTEMPT_LIMIT") return texts.selectNumberScreenErrorMonthlyAttemptLimit();
    if (code == "DID_LIMIT_REACHED") return texts.selectNumberScreenErrorNumberLimit();
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace velmora::numbers
