/*
 * Runs the enrolment's two requests and publishes each change of the flow. Every method copies the
 * current flow, changes the copy and sets it as the new state. The requests are settled rather
 * than awaited bare, so the flow is updated before a failure is reported: start() stores it in the
 * flow, verify() throws it to the caller.
 */
#include "clientcore/features/security/state/mfa_setup_notifier.h"

#include <exception>
#include <utility>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/errors/auth_exception.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::security {

namespace {

bool alreadyEnabled(const std::exception_ptr& error) {
  try {
    // Rethrowing is how the stored exception's type is recovered, so that its code can be read.
    std::rethrow_exception(error);
  } catch (const AuthException& failure) {
    return failure.code() == "mfa_already_enabled";
  } catch (...) {
    return false;
  }
}

}  // namespace

MFASetupNotifier::MFASetupNotifier(engine::Ref ref)
    : Notifier(std::move(ref), MFASetupFlow{}), auth_(this->ref().watch(authServiceProvider)) {}

engine::Task<bool> MFASetupNotifier::start() {
  // Every start is a new enrolment: nothing of an earlier attempt carries over.
  setState(MFASetupFlow{});
  engine::JobOutcome<MFASetupResponse> outcome = co_await engine::settle(auth_->mfaSetup());
  // Copied after the wait, so the change applies to the flow as it stands now and not as it stood
  // before the request.
  MFASetupFlow next = state();
  if (!outcome.failed()) {
    MFASetupResponse setup = outcome.take();
    next.started(std::move(setup.secret), std::move(setup.provisioningUri));
    setState(std::move(next));
    co_return true;
  }
  devWarn("Failed to start MFA setup", kLogName, nullptr, engine::describeException(outcome.error()));
  if (alreadyEnabled(outcome.error())) {
    // The flow is finished but still says it is starting, so no step shows before the page leaves.
    next.finish();
    setState(std::move(next));
    co_return false;
  }
  next.startFailed(outcome.error());
  setState(std::move(next));
  co_return true;
}

engine::Task<bool> MFASetupNotifier::verify(std::string code) {
  // The verifying flag is set before the request goes out, so a second call during the check
  // returns false here and sends nothing.
  if (state().verifying() || state().step() != MFASetupFlow::Step::verify) co_return false;
  MFASetupFlow checking = state();
  checking.setVerifying(true);
  setState(std::move(checking));
  engine::JobOutcome<std::vector<std::string>> outcome =
      co_await engine::settle(auth_->mfaVerifySetup(std::move(code)));
  // Read again, since back() or setCodeError() may have changed the flow during the check. On
  // success verified() moves to the backup codes from whichever step it finds.
  MFASetupFlow next = state();
  next.setVerifying(false);
  if (!outcome.failed()) next.verified(outcome.take());
  setState(std::move(next));
  // Thrown only after the state is set; otherwise verifying would stay true and the guard above
  // would refuse every later attempt.
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  co_return true;
}

void MFASetupNotifier::next() {
  MFASetupFlow next = state();
  next.next();
  setState(std::move(next));
}

MFASetupFlow::Back MFASetupNotifier::back() {
  MFASetupFlow next = state();
  const MFASetupFlow::Back result = next.back();
  setState(std::move(next));
  return result;
}

void MFASetupNotifier::setCodeError(std::optional<std::string> error) {
  MFASetupFlow next = state();
  next.setCodeError(std::move(error));
  setState(std::move(next));
}

void MFASetupNotifier::finish() {
  MFASetupFlow next = state();
  next.finish();
  setState(std::move(next));
}

}  // namespace velmora::security
