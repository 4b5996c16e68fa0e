/*
 * Carries a passkey registration from the service's creation options to the desktop authenticator,
 * and ends by throwing on every path. The begin reply is split into its session and its options,
 * the options are patched, and the authenticator is asked last. Failures of that last step are
 * logged and passed on unchanged, while earlier ones leave directly.
 */
#include "clientcore/features/security/state/passkey_service.h"

#include <stdexcept>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::security {

namespace {

constexpr std::string_view kComponent = "PasskeyService";

// Asks the desktop's authenticator for a credential. It always fails: no step of this build sends a
// credential to the service, so a registration can never be finished.
engine::Task<void> createOnThisDesktop(std::shared_ptr<PasskeyAuthenticator> authenticator,
                                       nlohmann::json options) {
  // A null authenticator counts as an unavailable one.
  if (!authenticator || !authenticator->isAvailable()) throw PasskeyUnavailableError();
  co_await authenticator->createCredential(std::move(options));
  throw PasskeyUnavailableError();
}

}  // namespace

PasskeyService::PasskeyService(std::shared_ptr<AuthService> auth,
                               std::shared_ptr<PasskeyAuthenticator> authenticator)
    : auth_(std::move(auth)), authenticator_(std::move(authenticator)) {}

void PasskeyService::patchAuthenticatorSelection(nlohmann::json& creationOptions) {
  // Replies of another shape are left untouched, and a missing selection is not created.
  if (!creationOptions.is_object()) return;
  const auto found = creationOptions.find("authenticatorSelection");
  if (found == creationOptions.end() || !found->is_object()) return;
  nlohmann::json& selection = *found;
  if (!selection.contains("requireResidentKey")) selection["requireResidentKey"] = false;
  if (!selection.contains("residentKey")) {
    const auto verification = selection.find("userVerification");
    // With "userVerification": "required" and no "residentKey", the latter becomes "required";
    // with neither present it becomes "preferred".
    selection["residentKey"] = verification != selection.end() ? *verification : nlohmann::json("preferred");
  }
}

engine::Task<void> PasskeyService::registerPasskey() {
  devLog("Passkey register: starting", kComponent);
  // Held by the chain, so that a provider rebuilt meanwhile takes neither away mid-registration.
  const std::shared_ptr<AuthService> auth = auth_;
  const std::shared_ptr<PasskeyAuthenticator> authenticator = authenticator_;
  nlohmann::json begin = co_await auth->passkeyRegisterBegin();
  // The null default makes an absent session and an explicit null look alike, and both fail below.
  const nlohmann::json session = begin.value("session_id", nlohmann::json());
  // Removed before the options are chosen, because an unwrapped reply is itself used as the
  // options and would carry the session along.
  begin.erase("session_id");
  if (session.is_null()) throw std::runtime_error("Missing session ID from passkey register begin");

  // Accepts both shapes: {"publicKey": {...}} gives the inner object, a reply without that key is
  // taken whole.
  nlohmann::json options = begin.contains("publicKey") ? begin.at("publicKey") : begin;
  patchAuthenticatorSelection(options);

  devLog("Passkey register: invoking platform API", kComponent);
  const engine::JobOutcome<void> created =
      co_await engine::settle(createOnThisDesktop(authenticator, std::move(options)));
  // The error is read without asking whether there is one, which relies on createOnThisDesktop
  // always throwing. If it ever returned normally, this line and the rethrow would need a success
  // branch before them.
  devLog("Passkey register: platform error", kComponent,
         {.error = engine::describeException(created.error())});
  std::rethrow_exception(created.error());
}

}  // namespace velmora::security
