/*
 * Turns a caught exception into a short refusal code, and a code into a catalog text. Both
 * questions about an exception go through refusalBody, which yields the JSON object of an HTTP
 * error's answer or null. They then read "code" and "reason" through textMember, so a missing or
 * mistyped member counts as absent instead of throwing.
 */
#include "clientcore/core/models/calls/recording_start_failure.h"

#include <string_view>

#include "engine/http/http_error.h"

namespace velmora {

namespace {

std::optional<std::string> textMember(const nlohmann::json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

const nlohmann::json* refusalBody(const std::exception& error) {
  const auto* http = dynamic_cast<const engine::http::HttpError*>(&error);
  if (!http || !http->response() || !http->response()->isJson()) return nullptr;
  const nlohmann::json& body = http->response()->json();
  // Callers use this pointer only while the error is still in scope, and copy the texts out of it.
  return body.is_object() ? &body : nullptr;
}

}  // namespace

std::optional<std::string> recordingStartFailureCode(const std::exception& error) {
  const nlohmann::json* found = refusalBody(error);
  if (!found) return std::nullopt;
  const nlohmann::json& body = *found;
  const std::optional<std::string> code = textMember(body, "code");
  if (code == kRecordingFundsReserved) {
    return textMember(body, "reason") == kRecordingCreditsHeld ? kRecordingCreditsHeld
                                                               : kRecordingFundsReserved;
  }
  if (code == kRecordingInsufficientCredits || code == kRecordingPricingUnavailable ||
      code == kRecordingBillingUnavailable) {
    return code;
  }
  return std::nullopt;
}

bool isRecordingBusyRefusal(const std::exception& error) {
  const nlohmann::json* body = refusalBody(error);
  if (!body || textMember(*body, "code") != kRecordingFundsReserved) return false;
  const auto reason = body->find("reason");
  // The lookup tells an absent reason from a mistyped one: a number here is neither absent nor
  // null, and textMember yields nothing for it, so the answer is false.
  return reason == body->end() || reason->is_null() || textMember(*body, "reason") == "busy";
}

std::optional<std::string> recordingStartFailureMessage(const AppLocalizations& l10n,
                                                        const std::optional<std::string>& code) {
  if (code == kRecordingFundsReserved) return l10n.prepaidBusy();
  return std::nullopt;
}

}  // namespace velmora
