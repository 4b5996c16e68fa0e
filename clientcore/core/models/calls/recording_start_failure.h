#pragma once

// The service's refusal of a recording start, as the short code that the call service keeps until the
// in-call screen reports the outcome, and the text the screen shows for it. Only a refusal of the paid side
// has a code: funds held by another call or request ("funds_reserved", or "credits_held" when the service
// says the credits themselves are held), too few credits, no price, no billing.
//
//   catch (const std::exception& error) { failureCode_ = recordingStartFailureCode(error); }
//   ...
//   std::optional<std::string> body = recordingStartFailureMessage(l10n, failureCode_);   // else the plain
//   text

#include <exception>
#include <optional>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

inline constexpr const char* kRecordingFundsReserved = "funds_reserved";
inline constexpr const char* kRecordingCreditsHeld = "credits_held";
inline constexpr const char* kRecordingInsufficientCredits = "insufficient_credits";
inline constexpr const char* kRecordingPricingUnavailable = "pricing_unavailable";
inline constexpr const char* kRecordingBillingUnavailable = "billing_unavailable";

// The refusal code of a failed recording start: read from the answer of an HttpError whose body is a JSON
// object; nothing for any other failure, body or code.
std::optional<std::string> recordingStartFailureCode(const std::exception& error);

// True for the refusal that says another call or request holds the funds for a moment ("funds_reserved"
// with no reason or the reason "busy"): worth asking again shortly, unlike credits that are held.
bool isRecordingBusyRefusal(const std::exception& error);

// The body text of the failure notice: the catalog's busy text for "funds_reserved", nothing otherwise (the
// screen then shows its plain failure text).
std::optional<std::string> recordingStartFailureMessage(const AppLocalizations& l10n,
                                                        const std::optional<std::string>& code);

}  // namespace velmora
