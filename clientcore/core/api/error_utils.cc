#include "clientcore/core/api/error_utils.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <variant>

#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/errors/account_locked_exception.h"
#include "clientcore/core/errors/auth_error_messages.h"
#include "clientcore/core/errors/auth_exception.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/errors/passkey_authenticator_error.h"
#include "clientcore/core/errors/platform_error.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/utils/text_trim.h"
#include "engine/async/errors.h"
#include "engine/http/http_error.h"
#include "engine/json/json_reader.h"

namespace velmora {
namespace {

using engine::http::HttpError;
using engine::http::HttpErrorKind;
using Message = const std::string& (AppLocalizations::*)() const;

constexpr std::array<std::string_view, 5> kPrepaidCodes{"insufficient_credits", "funds_reserved",
                                                        "pricing_unavailable", "billing_unavailable",
                                                        "processing_interrupted"};
constexpr std::array<std::string_view, 3> kAISelectionCodes{"ai_model_not_offered", "ai_voice_not_offered",
                                                            "ai_model_unavailable"};

// The service's codes that have a message of their own ("funds_reserved" is decoded apart, by its reason).
const std::pair<std::string_view, Message> kServiceCodes[] = {
    {"funded_request_account_changed", &AppLocalizations::prepaidRequestAccountChanged},
    {"job_request_account_changed", &AppLocalizations::jobsSubmissionAccountChanged},
    {"insufficient_credits", &AppLocalizations::prepaidInsufficientCredits},
    {"billing_capacity_exceeded", &AppLocalizations::prepaidCapacityExceeded},
    {"billing_rate_limited", &AppLocalizations::billingRateLimited},
    {"pricing_unavailable", &AppLocalizations::prepaidPricingUnavailable},
    {"billing_unavailable", &AppLocalizations::prepaidBalanceUnavailable},
    {"processing_interrupted", &AppLocalizations::prepaidProcessingInterrupted},
    {"upgrade_required", &AppLocalizations::prepaidClientUpdateRequired},
    {"phone_rental_unavailable", &AppLocalizations::prepaidPhoneRentalUnavailable},
    {"subscription_required", &AppLocalizations::prepaidSubscriptionRequired},
    {"did_reconciliation_required", &AppLocalizations::prepaidNumberReviewRequired},
    {"payment_review_required", &AppLocalizations::prepaidPaymentReviewRequired},
    {"destination_unsupported", &AppLocalizations::prepaidDestinationUnsupported},
    {"did_limit_reached", &AppLocalizations::profileDIDLimitReached},
    {"job_history_retained", &AppLocalizations::jobsDeleteNotAllowed},
    {"ai_model_not_offered", &AppLocalizations::aiSelectionErrorModelNotOffered},
    {"ai_voice_not_offered", &AppLocalizations::aiSelectionErrorVoiceNotOffered},
    {"ai_model_unavailable", &AppLocalizations::aiSelectionErrorModelUnavailable},
    {"OWNER_SMS_PHONE_NOT_VERIFIED", &AppLocalizations::inboundAgentOutcomeSmsPhoneNotVerified},
};

constexpr std::string_view kExceptionPrefix = "Exception: ";

// The JSON object body of an HTTP error's response, or null.
const nlohmann::json* bodyOf(const HttpError& error) {
  if (!error.response() || !error.response()->isJson()) return nullptr;
  const nlohmann::json& body = error.response()->json();
  return body.is_object() ? &body : nullptr;
}

// A member of `body`; null when absent.
const nlohmann::json& member(const nlohmann::json& body, const char* name) {
  static const nlohmann::json absent;
  const auto found = body.find(name);
  return found == body.end() ? absent : *found;
}

std::string textMember(const nlohmann::json* body, const char* name) {
  if (!body) return {};
  const nlohmann::json& value = member(*body, name);
  return value.is_string() ? value.get<std::string>() : std::string();
}

std::string codeOf(const HttpError& error) { return textMember(bodyOf(error), "code"); }

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& codes, std::string_view code) {
  for (std::string_view c : codes) {
    if (c == code) return true;
  }
  return false;
}

// A refusal because other work holds the account's credits or call slots: the decoded reason says which.
std::string fundsReservedMessage(const HttpError& error, const nlohmann::json& body,
                                 const AppLocalizations& catalog) {
  const std::optional<PrepaidRefusal> refusal =
      PrepaidRefusal::fromStatusCode(error.statusCode(), member(body, "code"), member(body, "reason"),
                                     member(body, "limit"), member(body, "raisable"));
  if (!refusal) return catalog.prepaidBusy();
  switch (refusal->kind()) {
    case PrepaidRefusalKind::creditsHeld:
      return catalog.prepaidFundsReserved();
    case PrepaidRefusalKind::concurrencyLimit:
    case PrepaidRefusalKind::peerBusy:
      return refusal->callMessage(catalog);
    default:
      return catalog.prepaidBusy();
  }
}

// The message of an HTTP error: the service code table, else the service's own text, else "unexpected".
std::string httpErrorMessage(const HttpError& error, const AppLocalizations& catalog) {
  const nlohmann::json* body = bodyOf(error);
  if (!body) return catalog.coreErrorUnexpected();
  const std::string code = textMember(body, "code");
  if (code == "funds_reserved") return fundsReservedMessage(error, *body, catalog);
  for (const auto& [known, message] : kServiceCodes) {
    if (known == code) return (catalog.*message)();
  }
  const std::string text(utils::trimWhiteSpace(textMember(body, "error")));
  if (text.empty()) return catalog.coreErrorUnexpected();
  if (error.statusCode() == 429) {
    if (const std::optional<std::string> header = error.response()->headers.get("retry-after")) {
      const std::string seconds(utils::trimWhiteSpace(*header));
      if (!seconds.empty()) return catalog.coreErrorRateLimitedRetryAfter(text, seconds);
    }
  }
  return text;
}

// The passkey authenticator's refusals; the desktop has no authenticator of its own, but the passkey
// service raises these all the same.
std::string getPasskeyErrorMessage(PasskeyFailure failure, const AppLocalizations& catalog) {
  switch (failure) {
    case PasskeyFailure::timedOut:
      return catalog.passkeyErrorTimedOut();
    case PasskeyFailure::noCreateOption:
      return catalog.passkeyErrorNoProvider();
    case PasskeyFailure::deviceNotSupported:
      return catalog.passkeyErrorDeviceNotSupported();
    case PasskeyFailure::domainNotAssociated:
      return catalog.passkeyErrorDomainNotAssociated();
    case PasskeyFailure::noCredentials:
    case PasskeyFailure::cancelled:
      return catalog.passkeyErrorNoCredentialsOrCancelled();
    case PasskeyFailure::alreadyRegistered:
      return catalog.passkeyErrorAlreadyRegistered();
    case PasskeyFailure::syncAccountUnavailable:
      return catalog.passkeyErrorSyncUnavailable();
    case PasskeyFailure::missingGoogleSignIn:
      return catalog.passkeyErrorMissingGoogleSignIn();
    case PasskeyFailure::other:
      break;
  }
  return catalog.authErrorPasskeyLoginFailed();
}

// A native platform's failure: the codes of a cancelled or unsupported request have the passkey texts (the
// passkey requests are the platform calls that reach the user this way); any other shows its own message.
std::string platformErrorMessage(const PlatformError& error, const AppLocalizations& catalog) {
  if (error.code() == "user-cancelled" || error.code() == "cancelled")
    return catalog.passkeyErrorNoCredentialsOrCancelled();
  if (error.code() == "not-supported") return catalog.passkeyErrorDeviceNotSupported();
  // A blank message would be an empty notification: the platform's generic text stands in for it.
  if (error.message() && !utils::trimWhiteSpace(*error.message()).empty()) return *error.message();
  return catalog.coreErrorUnknownPlatform();
}

// Any other failure: a text of the form "Exception: <message>" carries a message for the user.
std::string otherErrorMessage(std::string_view text, const AppLocalizations& catalog) {
  if (text.starts_with(kExceptionPrefix)) {
    const std::string_view rest = utils::trimWhiteSpace(text.substr(kExceptionPrefix.size()));
    if (!rest.empty()) return std::string(rest);
  }
  return catalog.coreErrorUnexpected();
}

// The text for an HTTP error in the user-safe mapping, or nothing when the error falls through to the last
// rules.
// A client error (4xx) whose JSON object body says the text-summary number is not a verified one.
bool ownerTextNumberRefused(const HttpError& error) {
  const std::optional<int> status = error.statusCode();
  if (!status || *status < 400 || *status >= 500) return false;
  return codeOf(error) == "OWNER_SMS_PHONE_NOT_VERIFIED";
}

std::optional<std::string> publicHttpMessage(const HttpError& error, const AppLocalizations& catalog) {
  const std::string code = codeOf(error);
  if (contains(kPrepaidCodes, code) || contains(kAISelectionCodes, code))
    return httpErrorMessage(error, catalog);
  if (ownerTextNumberRefused(error)) return catalog.inboundAgentOutcomeSmsPhoneNotVerified();
  switch (error.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
    case HttpErrorKind::connectionError:
      return catalog.commonConnectionErrorRetry();
    default:
      break;
  }
  const std::optional<int> status = error.statusCode();
  if (status == 429 && code == "billing_rate_limited") return catalog.billingRateLimited();
  if (status == 400 || status == 422) return catalog.uiErrorCheckInput();
  if (status == 401 || status == 403) return catalog.uiErrorPermissionDenied();
  return std::nullopt;
}

template <std::size_t N>
bool httpCodeIn(const std::exception_ptr& error, const std::array<std::string_view, N>& codes) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const HttpError& http) {
    return contains(codes, codeOf(http));
  } catch (...) {
  }
  return false;
}

}  // namespace

bool isPrepaidFailure(const std::exception_ptr& error) { return httpCodeIn(error, kPrepaidCodes); }

bool isOwnerTextNumberRefusal(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const HttpError& http) {
    return ownerTextNumberRefused(http);
  } catch (...) {
  }
  return false;
}

bool isAISelectionRefusal(const std::exception_ptr& error) { return httpCodeIn(error, kAISelectionCodes); }

std::string getErrorMessage(const std::exception_ptr& error, const AppLocalizations& catalog) {
  if (!error) return catalog.coreErrorUnexpected();
  try {
    std::rethrow_exception(error);
  } catch (const UserFacingException& userFacing) {
    return userFacing.message();
  } catch (const FormatError&) {
    return catalog.coreErrorUnexpected();
  } catch (const std::logic_error&) {  // argument, state, domain, length and index errors
    return catalog.coreErrorUnexpected();
  } catch (const std::range_error&) {
    return catalog.coreErrorUnexpected();
  } catch (const std::bad_cast&) {
    return catalog.coreErrorUnexpected();
  } catch (const std::bad_optional_access&) {
    return catalog.coreErrorUnexpected();
  } catch (const std::bad_variant_access&) {
    return catalog.coreErrorUnexpected();
  } catch (const JsonTypeError&) {
    return catalog.coreErrorUnexpected();
  } catch (const engine::JsonDecodeError&) {
    return catalog.coreErrorUnexpected();
  } catch (const nlohmann::json::exception&) {
    return catalog.coreErrorUnexpected();
  } catch (const AuthException& auth) {
    return getAuthErrorMessage(catalog, auth.code());
  } catch (const AccountLockedException&) {
    return catalog.authErrorAccountLocked();
  } catch (const PasskeyAuthenticatorError& passkey) {
    return getPasskeyErrorMessage(passkey.failure(), catalog);
  } catch (const engine::TimeoutError&) {
    return catalog.coreErrorUnexpected();
  } catch (const PlatformError& platform) {
    return platformErrorMessage(platform, catalog);
  } catch (const HttpError& http) {
    return httpErrorMessage(http, catalog);
  } catch (const std::exception& other) {
    return otherErrorMessage(other.what(), catalog);
  } catch (...) {
  }
  return catalog.coreErrorUnexpected();
}

std::string getPublicErrorMessage(const std::exception_ptr& error, const AppLocalizations& catalog,
                                  const std::optional<std::string>& fallback) {
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const UserFacingException& userFacing) {
      return userFacing.message();
    } catch (const engine::TimeoutError&) {
      return catalog.commonConnectionErrorRetry();
    } catch (const HttpError& http) {
      if (std::optional<std::string> text = publicHttpMessage(http, catalog)) return *text;
    } catch (const AccountLockedException&) {
      return catalog.authErrorAccountLocked();
    } catch (...) {
    }
  }
  return fallback ? *fallback : catalog.coreErrorUnexpected();
}

}  // namespace velmora
