/*
 * Sorts the exception of a failed AI text request into one AiTextFailure through a chain of checks
 * where the first match returns. Errors without a response are settled first, then exact status
 * and code pairs, then prepaid refusals, then broader codes, and the last return takes whatever is
 * left. The order matters because a later check is wider than the ones before it. The three flags
 * at the end of each result are, in order, needsCredits, reuseRequestId and retryRepeatsNothing.
 */
#include "clientcore/core/views/state/ai_text_failure.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/views/state/ai_text_input.h"
#include "engine/http/http_error.h"

namespace velmora {
namespace {

using nlohmann::json;

const engine::http::HttpError* httpErrorOf(const std::exception_ptr& error) {
  if (!error) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    return &http;  // the exception object lives as long as `error`
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

AiTextFailure AiTextFailure::of(const std::exception_ptr& error, const AppLocalizations& catalog,
                                bool retrying, const std::string& fallback) {
  const engine::http::HttpError* http = httpErrorOf(error);
  // An HttpError without a response may have been sent, so the retry keeps its request id and the
  // note is shown. Any other exception, or a null one, sets neither flag.
  if (!http || !http->response()) {
    const bool sent = http != nullptr;
    return {fallback, AiTextFailureKind::other, false, sent, sent};
  }
  const engine::http::HttpResponse& response = *http->response();
  const int status = response.statusCode;
  const json& body = response.json();
  std::string code;
  // If the body is not an object or its code is not text, `code` stays empty and matches no
  // comparison below.
  if (body.is_object()) {
    if (const auto found = body.find("code"); found != body.end() && found->is_string()) code = *found;
  }
  if (status == 400 && (code == "MESSAGE_TOO_LONG" || code == "QUESTION_TOO_LONG")) {
    auto limit = static_cast<std::int64_t>(kAiTextInputLimit);
    // The service's own limit wins only when it is an integer of at least 1; a max_characters of 0
    // or "4000" in quotes leaves kAiTextInputLimit in the message.
    if (const auto found = body.find("max_characters");
        found != body.end() && found->is_number_integer() && found->get<std::int64_t>() >= 1)
      limit = found->get<std::int64_t>();
    return {catalog.aiTextTooLong(limit), AiTextFailureKind::tooLong, false, false, false};
  }
  if (status == 404 && code == "CHAT_NOT_FOUND")
    return {catalog.aiChatErrorChatNotFound(), AiTextFailureKind::chatNotFound, false, false, false};
  if (status == 403 && code == "AI_CHAT_NOT_AVAILABLE")
    return {catalog.aiChatErrorUpgradeRequired(), AiTextFailureKind::planRequired, false, false, false};

  const std::optional<PrepaidRefusal> refusal = PrepaidRefusal::fromError(error);
  if (refusal) {
    switch (refusal->kind()) {
      case PrepaidRefusalKind::creditsPaced:
        return {creditPaceAdmissionText(refusal->availableAt(), catalog, catalog.localeName()),
                AiTextFailureKind::other, true, false, true};
      case PrepaidRefusalKind::unpaidUsageLimit:
        return {unpaidUsageLimitText(refusal->availableAt(), catalog, catalog.localeName()),
                AiTextFailureKind::other, true, false, true};
      case PrepaidRefusalKind::insufficientCredits:
      case PrepaidRefusalKind::creditsHeld:
        return {getErrorMessage(error, catalog), AiTextFailureKind::other, true, false, true};
      case PrepaidRefusalKind::fundsReserved:
        // Only a retry under an earlier id that was not answered by a replay counts as still
        // running, and it keeps that id. Every other reserved-funds refusal reads as busy and
        // retries with a new id.
        if (retrying && !response.headers.contains("idempotency-replayed"))
          return {catalog.aiTextStillRunning(), AiTextFailureKind::stillRunning, false, true, false};
        return {catalog.aiTextBusy(), AiTextFailureKind::other, false, false, true};
      default:
        break;
    }
  }
  if (status == 409 && code == "billing_capacity_exceeded")
    return {catalog.aiTextTooManyStarts(), AiTextFailureKind::other, false, false, true};
  if (code == "processing_interrupted")
    return {catalog.prepaidProcessingInterrupted(), AiTextFailureKind::other, false, false, false};
  // A refusal kind that fell through the switch still gets the service's wording here. The id is
  // not reused: a 503 with an unknown code gives the fallback text and the retry note, a 400 gives
  // the text alone.
  const bool serviceWords = isPrepaidFailure(error) || refusal.has_value();
  return {serviceWords ? getErrorMessage(error, catalog) : fallback, AiTextFailureKind::other, false, false,
          status == 402 || status == 409 || status >= 500};
}

}  // namespace velmora
