/*
 * Maps a captured exception to a localized message and answers whether it belongs to one of two
 * refusal groups. getPublicErrorMessage rethrows the pointer to find its type; an HTTP error goes
 * to httpMessage, which looks at the body's code first, then the error kind, then the status.
 * Codes from the two lists go on to refusalMessage. The two predicates search the same lists
 * through httpCodeIn, so a code added to a list changes both the predicate and the message path.
 */
#include "clientcore/core/utils/error_utils.h"

#include <array>
#include <string_view>

#include "clientcore/core/errors/account_locked_exception.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "engine/async/errors.h"
#include "engine/http/http_error.h"

namespace velmora {
namespace {

using engine::http::HttpError;
using engine::http::HttpErrorKind;

// A code added here also needs a branch in refusalMessage; otherwise it is treated like
// "funds_reserved" and, without a known reason, shows prepaidBusy.
constexpr std::array<std::string_view, 5> kPrepaidCodes{"insufficient_credits", "funds_reserved",
                                                        "pricing_unavailable", "billing_unavailable",
                                                        "processing_interrupted"};
constexpr std::array<std::string_view, 3> kAISelectionCodes{"ai_model_not_offered", "ai_voice_not_offered",
                                                            "ai_model_unavailable"};

// The JSON object body of an HTTP error's response, or null.
const nlohmann::json* bodyOf(const HttpError& error) {
  // A body that is an array or a plain value counts as no body, because the lookups by member name
  // below need an object.
  if (!error.response() || !error.response()->isJson()) return nullptr;
  const nlohmann::json& body = error.response()->json();
  return body.is_object() ? &body : nullptr;
}

// A null body, a missing member and a member that is not a string all give the empty string, which
// matches none of the known codes or reasons.
std::string textMember(const nlohmann::json* body, const char* name) {
  if (!body) return {};
  auto found = body->find(name);
  return found != body->end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string codeOf(const HttpError& error) { return textMember(bodyOf(error), "code"); }

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& codes, std::string_view code) {
  for (std::string_view c : codes) {
    if (c == code) return true;
  }
  return false;
}

// The whole-number limit of a concurrency refusal, when it is one from 1 to 1000.
std::optional<std::int64_t> concurrencyLimitOf(const nlohmann::json* body) {
  if (!body) return std::nullopt;
  auto found = body->find("limit");
  if (found == body->end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  // The range is tested before the cast, since converting a double too large for int64 is
  // undefined. 3 and 3.0 both pass as 3, while 2.5 is refused because the cast gives 2; 0 and 1001
  // fail the range.
  if (value < 1 || value > 1000 || value != static_cast<double>(static_cast<std::int64_t>(value)))
    return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// The catalog's message for a paid-work or AI-selection refusal.
std::string refusalMessage(const HttpError& error, const AppLocalizations& catalog) {
  const nlohmann::json* body = bodyOf(error);
  const std::string code = codeOf(error);
  if (code == "insufficient_credits") return catalog.prepaidInsufficientCredits();
  if (code == "pricing_unavailable") return catalog.prepaidPricingUnavailable();
  if (code == "billing_unavailable") return catalog.prepaidBalanceUnavailable();
  if (code == "processing_interrupted") return catalog.prepaidProcessingInterrupted();
  if (code == "ai_model_not_offered") return catalog.aiSelectionErrorModelNotOffered();
  if (code == "ai_voice_not_offered") return catalog.aiSelectionErrorVoiceNotOffered();
  if (code == "ai_model_unavailable") return catalog.aiSelectionErrorModelUnavailable();
  // "funds_reserved": the reason tells which hold stands in the way.
  const std::string reason = textMember(body, "reason");
  if (reason == "credits_held") return catalog.prepaidFundsReserved();
  if (reason == "peer_busy") return catalog.prepaidCallRefusedPeerBusy();
  if (reason == "concurrency_limit") {
    const std::optional<std::int64_t> limit = concurrencyLimitOf(body);
    if (!limit) return catalog.prepaidCallRefusedConcurrencyUnknown();
    // The body cannot be null here, because a limit was read from it. A "raisable" that is missing
    // or not a boolean counts as false.
    auto raisable = body->find("raisable");
    const bool canRaise = raisable != body->end() && raisable->is_boolean() && raisable->get<bool>();
    return canRaise ? catalog.prepaidCallRefusedConcurrency(*limit)
                    : catalog.prepaidCallRefusedConcurrencyMax(*limit);
  }
  return catalog.prepaidBusy();
}

// The text for an HTTP error, or nothing when the error falls through to the last rules.
std::optional<std::string> httpMessage(const HttpError& error, const AppLocalizations& catalog) {
  const std::string code = codeOf(error);
  // The code is looked at before the status, so a refusal sent with status 403 gets its own
  // message and not the permission text.
  if (contains(kPrepaidCodes, code) || contains(kAISelectionCodes, code))
    return refusalMessage(error, catalog);
  if (code == "OWNER_SMS_PHONE_NOT_VERIFIED") return catalog.inboundAgentOutcomeSmsPhoneNotVerified();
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
  // An absent status equals none of these numbers, and a 429 with another code matches no line
  // either; both end in nullopt and so in the caller's fallback.
  if (status == 429 && code == "billing_rate_limited") return catalog.billingRateLimited();
  if (status == 400 || status == 422) return catalog.uiErrorCheckInput();
  if (status == 401 || status == 403) return catalog.uiErrorPermissionDenied();
  return std::nullopt;
}

// An exception_ptr can only be examined by rethrowing it. Other exception types are swallowed and
// answer false, as does a null pointer.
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

bool isAISelectionRefusal(const std::exception_ptr& error) { return httpCodeIn(error, kAISelectionCodes); }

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
      // When httpMessage has no text, control leaves the try block and reaches the fallback below.
      if (std::optional<std::string> text = httpMessage(http, catalog)) return *text;
    } catch (const AccountLockedException&) {
      return catalog.authErrorAccountLocked();
    } catch (...) {
    }
  }
  // A fallback that is present is used even when it is empty; only nullopt selects the catalog's
  // general text.
  return fallback ? *fallback : catalog.coreErrorUnexpected();
}

}  // namespace velmora
