/*
 * Finds out from a failed request why a recording could not start, and gives the user's text for
 * it. The code comes from the JSON body of the HTTP error, and a code that is not recognised is
 * dropped.
 */
#include "clientcore/core/models/recording_start_failure.h"

#include <string_view>

#include "engine/http/http_error.h"

namespace velmora {

namespace {

std::optional<std::string> textMember(const nlohmann::json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::optional<std::string> recordingStartFailureCode(const std::exception& error) {
  // The pointer form of the cast gives null for another kind of exception instead of throwing.
  const auto* http = dynamic_cast<const engine::http::HttpError*>(&error);
  if (!http || !http->response() || !http->response()->isJson()) return std::nullopt;
  const nlohmann::json& body = http->response()->json();
  if (!body.is_object()) return std::nullopt;
  const std::optional<std::string> code = textMember(body, "code");
  if (code == kRecordingFundsReserved) {
    // The reason splits this code in two: credits held has a code of its own, and a missing or
    // different reason keeps the general one.
    return textMember(body, "reason") == kRecordingCreditsHeld ? kRecordingCreditsHeld
                                                               : kRecordingFundsReserved;
  }
  if (code == kRecordingInsufficientCredits || code == kRecordingPricingUnavailable ||
      code == kRecordingBillingUnavailable) {
    return code;
  }
  return std::nullopt;
}

std::optional<std::string> recordingStartFailureMessage(const AppLocalizations& l10n,
                                                        const std::optional<std::string>& code) {
  // The other codes, credits held among them, have no text here.
  if (code == kRecordingFundsReserved) return l10n.prepaidBusy();
  return std::nullopt;
}

}  // namespace velmora
