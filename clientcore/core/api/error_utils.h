#pragma once

// Failures turned into the short text a screen shows. Every text comes from the catalog, except the messages
// that a failure carries for the user (a UserFacingException, a native platform's own message) and, in
// getErrorMessage only, the service's "error" text of an answer whose code the catalog has no message for.
//
//   getErrorMessage(error, texts)                     the full mapping (the shared error notification)
//   getPublicErrorMessage(error, texts)               the user-safe one: never the service's own words
//   getPublicErrorMessage(error, texts, fallback)     the same with the screen's own last resort
//
// getErrorMessage, first match wins: a UserFacingException's message; a programming error (logic, range and
// type errors, a JSON value of the wrong type) or a contract FormatError as "unexpected"; an AuthException
// as the message of its code; a locked account; a passkey authenticator failure by its reason; a time-out
// as "unexpected"; a PlatformError by its code, else its own message; an HTTP error by the service code
// table (a "funds_reserved" refusal by its reason), else the service's trimmed "error" text (on a 429 with
// the seconds of its "retry-after"), else "unexpected"; any other failure whose text is "Exception: " and
// more shows the rest, else "unexpected".
//
// getPublicErrorMessage, first match wins: a UserFacingException's message; a time-out (engine TimeoutError)
// as "check your connection"; for an HTTP error, getErrorMessage of a prepaid or AI-selection refusal, the
// owner-text-number refusal, connection failures and time-outs as "check your connection", 429
// "billing_rate_limited", 400 and 422 as "check your input", 401 and 403 as "permission denied"; a locked
// account; then the fallback.

#include <exception>
#include <optional>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

std::string getErrorMessage(const std::exception_ptr& error, const AppLocalizations& catalog);

std::string getPublicErrorMessage(const std::exception_ptr& error, const AppLocalizations& catalog,
                                  const std::optional<std::string>& fallback = std::nullopt);

// An HTTP error whose JSON body carries a "code" of a paid-work refusal: "insufficient_credits",
// "funds_reserved", "pricing_unavailable", "billing_unavailable", "processing_interrupted".
bool isPrepaidFailure(const std::exception_ptr& error);

// The service refused a receptionist's text-summary number as none of the user's verified numbers: a 4xx
// answer whose JSON object body has "code" "OWNER_SMS_PHONE_NOT_VERIFIED" (a body of text never counts).
bool isOwnerTextNumberRefusal(const std::exception_ptr& error);
// An HTTP error whose JSON body carries a "code" that refuses the chosen AI model or voice.
bool isAISelectionRefusal(const std::exception_ptr& error);

}  // namespace velmora
