/*
 * Turns account security operations into coroutines that build a JSON body, await one signed-in
 * request and read the answer. Requests go through the service's sendSignedIn, apart from account
 * deletion, which calls the HTTP client itself so that it can read the body of a 409. Answers are
 * read strictly through requireObject where the data is essential, and leniently through objectOr
 * where a default will do. The tasks reach the service through this object, so both have to
 * outlive a running task. A "success" line is logged after the await, so a request that throws
 * leaves just its "request" line.
 */
#include "clientcore/core/auth/account_security_calls.h"

#include <utility>

#include "clientcore/core/auth/auth_log.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/errors/account_deletion_blocked_error.h"
#include "clientcore/core/models/json/page_reader.h"
#include "engine/async/errors.h"

namespace velmora {

namespace http = engine::http;

namespace {

// The body as a JSON object, or a JsonDecodeError naming what came instead.
const nlohmann::json& requireObject(const http::HttpResponse& response) {
  // The result is a reference, not a copy, so the response has to outlive it; callers hold the
  // response in a coroutine local for that reason.
  const nlohmann::json& body = response.json();
  if (!body.is_object()) {
    throw engine::JsonDecodeError(
        "$", std::string("expected an object, found ") + engine::detail::jsonTypeName(body));
  }
  return body;
}

// The lenient counterpart of requireObject: an array, a string or null yields the fallback instead
// of an exception. The result is a copy and does not depend on the response.
nlohmann::json objectOr(const http::HttpResponse& response, nlohmann::json fallback) {
  const nlohmann::json& body = response.json();
  return body.is_object() ? body : fallback;
}

std::vector<std::string> backupCodesOf(const http::HttpResponse& response) {
  return engine::JsonReader(requireObject(response)).required<std::vector<std::string>>("backup_codes");
}

}  // namespace

engine::Task<MFAStatusResponse> AccountSecurityCalls::mfaStatus() {
  http::HttpResponse answer = co_await service_.sendSignedIn("GET", "/auth/mfa/status");
  co_return MFAStatusResponse::fromJson(engine::JsonReader(requireObject(answer)));
}

engine::Task<MFASetupResponse> AccountSecurityCalls::mfaSetup() {
  http::HttpResponse answer = co_await service_.sendSignedIn("POST", "/auth/mfa/totp/setup");
  co_return MFASetupResponse::fromJson(engine::JsonReader(answer.json()));
}

engine::Task<std::vector<std::string>> AccountSecurityCalls::mfaVerifySetup(std::string code) {
  nlohmann::json body{{"totp_code", std::move(code)}};
  http::HttpResponse answer =
      co_await service_.sendSignedIn("POST", "/auth/mfa/totp/verify-setup", std::move(body));
  co_return backupCodesOf(answer);
}

// The proof travels as the body of the DELETE: the password plus either a TOTP code or a backup
// code, as MFAChangeProof::toJson() chooses.
engine::Task<void> AccountSecurityCalls::mfaDisable(MFAChangeProof proof) {
  co_await service_.sendSignedIn("DELETE", "/auth/mfa/totp", proof.toJson());
}

engine::Task<std::vector<std::string>> AccountSecurityCalls::mfaRegenerateBackupCodes(MFAChangeProof proof) {
  http::HttpResponse answer =
      co_await service_.sendSignedIn("POST", "/auth/mfa/backup-codes/regenerate", proof.toJson());
  co_return backupCodesOf(answer);
}

engine::Task<std::vector<PasskeyInfo>> AccountSecurityCalls::getPasskeys() {
  auth_log::debug("getPasskeys request");
  http::HttpResponse answer = co_await service_.sendSignedIn("GET", "/auth/passkeys");
  const engine::JsonReader in(requireObject(answer));
  // The "passkeys" member is required, while UnreadableItems::skip asks for an unreadable element
  // to be passed over, so that one malformed passkey does not cost the user the whole list.
  co_return readPageElements(
      in.required<engine::JsonReader>("passkeys"), "passkeys", UnreadableItems::skip,
      [](const engine::JsonReader& passkey) { return PasskeyInfo::fromJson(passkey); });
}

engine::Task<nlohmann::json> AccountSecurityCalls::passkeyRegisterBegin() {
  auth_log::debug("passkeyRegisterBegin request");
  http::HttpResponse answer = co_await service_.sendSignedIn("POST", "/auth/passkey/register/begin");
  // A copy, because the response body is const and a member is added below.
  nlohmann::json options = requireObject(answer);
  const std::optional<std::string> session = answer.headers.get("x-webauthn-session");
  // The key is written in either case, so a "session_id" already in the body is replaced, by null
  // when the header is missing.
  options["session_id"] = session ? nlohmann::json(*session) : nlohmann::json();
  auth_log::debug("passkeyRegisterBegin success");
  co_return options;
}

engine::Task<void> AccountSecurityCalls::deletePasskey(std::string credentialId) {
  // Has to come before the next statement, which moves the id away.
  auth_log::debug("deletePasskey request", {{"credentialId", credentialId}});
  nlohmann::json body{{"credential_id", std::move(credentialId)}};
  co_await service_.sendSignedIn("DELETE", "/auth/passkeys", std::move(body));
  auth_log::debug("deletePasskey success");
}

engine::Task<void> AccountSecurityCalls::changePassword(std::string currentPassword,
                                                        std::string newPassword) {
  // The log lines name the operation alone; neither password is passed to them.
  auth_log::debug("changePassword request");
  nlohmann::json body{{"current_password", std::move(currentPassword)},
                      {"new_password", std::move(newPassword)}};
  co_await service_.sendSignedIn("POST", "/auth/change-password", std::move(body));
  auth_log::debug("changePassword success");
}

engine::Task<void> AccountSecurityCalls::changeEmail(std::string newEmail, std::string password) {
  auth_log::debug("changeEmail request");
  nlohmann::json body{{"new_email", std::move(newEmail)}, {"password", std::move(password)}};
  co_await service_.sendSignedIn("POST", "/auth/change-email", std::move(body));
  auth_log::debug("changeEmail success");
}

engine::Task<bool> AccountSecurityCalls::confirmEmailChange(std::string code) {
  auth_log::debug("confirmEmailChange request");
  nlohmann::json body{{"code", std::move(code)}};
  http::HttpResponse answer =
      co_await service_.sendSignedIn("POST", "/auth/confirm-email-change", std::move(body));
  const nlohmann::json& data = answer.json();
  // Anything but a real boolean false means signing in again: a missing member, a body that is not
  // an object and the string "false" all give true. The checks run in this order because at()
  // throws on a missing key and get<bool>() on another type.
  const bool reauthenticate =
      !(data.is_object() && data.contains("reauthenticate") && data.at("reauthenticate").is_boolean() &&
        !data.at("reauthenticate").get<bool>());
  auth_log::debug("confirmEmailChange success");
  co_return reauthenticate;
}

engine::Task<nlohmann::json> AccountSecurityCalls::identityStatus() {
  http::HttpResponse answer = co_await service_.sendSignedIn("GET", "/auth/identities");
  co_return requireObject(answer);
}

engine::Task<bool> AccountSecurityCalls::emailChangeAvailable() {
  nlohmann::json status = co_await identityStatus();
  const auto found = status.find("email_change_available");
  // The default is the opposite of confirmEmailChange: a missing or non-boolean member counts as
  // not available. A body that is not an object has already thrown in identityStatus().
  co_return found != status.end() && found->is_boolean() && found->get<bool>();
}

engine::Task<nlohmann::json> AccountSecurityCalls::getDeletionStatus() {
  auth_log::debug("getDeletionStatus request");
  http::HttpResponse answer = co_await service_.sendSignedIn("GET", "/auth/account/deletion-status");
  auth_log::debug("getDeletionStatus success");
  co_return objectOr(answer, {{"status", "none"}});
}

engine::Task<nlohmann::json> AccountSecurityCalls::deleteAccount(bool acknowledgeCreditLoss) {
  auth_log::debug("deleteAccount request");
  http::HttpOptions options;
  options.headers = co_await service_.authHeaders();
  nlohmann::json body = nlohmann::json::object();
  // The member is sent only when the loss was acknowledged; otherwise the body is an empty object.
  if (acknowledgeCreditLoss) body["acknowledge_credit_loss"] = true;
  // The handlers below store their outcome here and the throw follows once they have ended. After
  // the try block exactly one of the three is set.
  std::optional<http::HttpResponse> answer;
  std::optional<AccountDeletionBlockedError> blocked;
  std::optional<AuthException> mapped;
  try {
    answer = co_await service_.httpClient().del("/auth/account", std::move(body), std::move(options));
  } catch (const engine::CancelledError&) {
    // This handler has to stay ahead of the HttpError one, which would otherwise take the
    // cancellation and map it to an AuthException.
    throw;  // a cancelled request is an HttpError too: it goes on up as a cancellation
  } catch (const http::HttpError& error) {
    // The order matters: an error may carry no response, and the body is parsed only once it is
    // known to be JSON.
    const bool objectBody =
        error.response() && error.response()->isJson() && error.response()->json().is_object();
    if (error.statusCode() == 409 && objectBody) {
      // Any JSON object on a 409 counts as a blocked deletion, even {}, which gives an empty code,
      // an empty message and no balance. A 409 with a plain text body takes the general mapping
      // below.
      const engine::JsonReader in(error.response()->json());
      blocked.emplace(in.optionalOr<std::string>("code", ""), in.optionalOr<std::string>("error", ""),
                      in.optional<std::int64_t>("credits_balance"));
    } else {
      mapped.emplace(service_.handleHttpError(error));
    }
  }
  if (blocked) throw *blocked;
  if (mapped) throw *mapped;
  // Reached only when the request succeeded, so a refused, failed or cancelled deletion leaves the
  // local session in place.
  co_await service_.clearLocalSession();
  auth_log::debug("deleteAccount success");
  co_return objectOr(*answer, nlohmann::json::object());
}

engine::Task<void> AccountSecurityCalls::cancelDeletion() {
  auth_log::debug("cancelDeletion request");
  co_await service_.sendSignedIn("POST", "/auth/account/cancel-deletion");
  auth_log::debug("cancelDeletion success");
}

engine::Task<nlohmann::json> AccountSecurityCalls::requestDataExport() {
  auth_log::debug("requestDataExport request");
  http::HttpResponse answer = co_await service_.sendSignedIn("POST", "/auth/account/data-export");
  auth_log::debug("requestDataExport success");
  co_return objectOr(answer, nlohmann::json::object());
}

engine::Task<nlohmann::json> AccountSecurityCalls::getDataExportStatus() {
  auth_log::debug("getDataExportStatus request");
  http::HttpResponse answer = co_await service_.sendSignedIn("GET", "/auth/account/data-export/status");
  co_return objectOr(answer, {{"status", "none"}});
}

engine::Task<std::optional<std::string>> AccountSecurityCalls::getDataExportDownloadUrl() {
  auth_log::debug("getDataExportDownloadUrl request");
  http::HttpOptions options;
  // The address is wanted, not the file behind it: the redirect is left unfollowed so that its
  // Location header can be read here.
  options.followRedirects = false;
  // Without this a redirect status could count as a failure; now 302 is an answer, while 404 still
  // is not.
  options.validateStatus = [](int status) { return status < 400; };
  http::HttpResponse answer =
      co_await service_.sendSignedIn("GET", "/auth/account/data-export/download", {}, std::move(options));
  const std::optional<std::string> location = answer.headers.get("location");
  // The header wins over the body. An empty Location is treated as missing, and then a text
  // "download_url" in the body is taken as it stands; with neither, the result is none.
  if (location && !location->empty()) co_return location;
  const nlohmann::json& data = answer.json();
  if (data.is_object()) {
    const auto found = data.find("download_url");
    if (found != data.end() && found->is_string()) co_return found->get<std::string>();
  }
  co_return std::nullopt;
}

}  // namespace velmora
