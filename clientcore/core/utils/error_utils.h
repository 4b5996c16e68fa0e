#pragma once

// Failures turned into the short text a screen shows inline (the recovery block of a failed load). The text
// is always one of the catalog's own: the service's "error" text never reaches the user here, except the
// refusals whose codes the catalog has a message for.
//
//   getPublicErrorMessage(error, texts)               the rule below, coreErrorUnexpected as the last resort
//   getPublicErrorMessage(error, texts, fallback)     the same with the screen's own last resort
//
// First match wins: a UserFacingException's message; a time-out (engine TimeoutError) as "check your
// connection"; for an HTTP error, the message of a prepaid or AI-selection refusal, the owner-text-number
// refusal, connection failures and time-outs as "check your connection", 429 "billing_rate_limited", 400
// and 422 as "check your input", 401 and 403 as "permission denied"; a locked account; then the fallback.

#include <exception>
#include <optional>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

std::string getPublicErrorMessage(const std::exception_ptr& error, const AppLocalizations& catalog,
                                  const std::optional<std::string>& fallback = std::nullopt);

// An HTTP error whose JSON body carries a "code" of a paid-work refusal: "insufficient_credits",
// "funds_reserved", "pricing_unavailable", "billing_unavailable", "processing_interrupted".
bool isPrepaidFailure(const std::exception_ptr& error);
// An HTTP error whose JSON body carries a "code" that refuses the chosen AI model or voice.
bool isAISelectionRefusal(const std::exception_ptr& error);

}  // namespace velmora
