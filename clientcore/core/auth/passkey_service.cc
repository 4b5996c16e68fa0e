#include "clientcore/core/auth/passkey_service.h"

#include <stdexcept>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"

namespace velmora {

namespace {

constexpr std::string_view kComponent = "PasskeyService";

}  // namespace

PasskeyService::PasskeyService(std::shared_ptr<AuthService> auth,
                               std::shared_ptr<PasskeyAuthenticator> authenticator)
    : auth_(std::move(auth)), authenticator_(std::move(authenticator)) {}

void PasskeyService::patchAuthenticatorSelection(nlohmann::json& creationOptions) {
  if (!creationOptions.is_object()) return;
  const auto found = creationOptions.find("authenticatorSelection");
  if (found == creationOptions.end() || !found->is_object()) return;
  nlohmann::json& selection = *found;
  if (!selection.contains("requireResidentKey")) selection["requireResidentKey"] = false;
  if (!selection.contains("residentKey")) {
    const auto verification = selection.find("userVerification");
    selection["residentKey"] = verification != selection.end() ? *verification : nlohmann::json("preferred");
  }
}

engine::Task<void> PasskeyService::registerPasskey() {
  devLog("Passkey register: starting", kComponent);
  // Held by the chain, so that a provider rebuilt meanwhile takes neither away mid-registration.
  const std::shared_ptr<AuthService> auth = auth_;
  const std::shared_ptr<PasskeyAuthenticator> authenticator = authenticator_;
  nlohmann::json begin = co_await auth->passkeyRegisterBegin();
  const nlohmann::json session = begin.value("session_id", nlohmann::json());
  begin.erase("session_id");
  if (session.is_null()) throw std::runtime_error("Missing session ID from passkey register begin");

  nlohmann::json options = begin.contains("publicKey") ? begin.at("publicKey") : begin;
  patchAuthenticatorSelection(options);

  devLog("Passkey register: invoking platform API", kComponent);
  std::exception_ptr failure;
  try {
    if (!authenticator || !authenticator->isAvailable()) throw PasskeyUnavailableError();
    co_await authenticator->createCredential(std::move(options));
    // No step of this build sends a credential to the service, so a registration can never be finished.
    throw PasskeyUnavailableError();
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  devLog("Passkey register: platform error", kComponent, {.error = engine::describeException(failure)});
  std::rethrow_exception(failure);
}

}  // namespace velmora
