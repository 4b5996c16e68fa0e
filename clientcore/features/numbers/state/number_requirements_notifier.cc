/*
 * Runs the country's two loads and the user's actions, and gathers their outcomes in one
 * NumberRequirementsState. The submission object is the source of pending, held, lastError and the
 * two can-flags, which publish() copies over; the loading, busy and uploading flags are set here.
 * submit, recover and upload hand runOwnWork a private coroutine that raises a flag, settles the
 * request and lowers the flag again, also after a failure. The state is copied anew after each
 * wait, because other work may have changed it meanwhile.
 */
#include "clientcore/features/numbers/state/number_requirements_notifier.h"

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora::numbers {
namespace {

constexpr std::string_view kLog = "NumberRequirements";

// Builds the submission over a record store that is given the service's base URL. The user id is
// not read here: the submission gets a callback that asks the tokens for it when called.
std::shared_ptr<RegulatorySubmission> openSubmission(engine::Ref& ref, const ApiClient& api,
                                                     const std::string& country) {
  std::shared_ptr<TransactionalRecordStorage> storage = createRecordStorage(kRegulatoryStoreName);
  auto store = std::make_shared<RegulatorySubmissionStore>(storage, api.baseUrl());
  std::shared_ptr<AuthTokens> tokens = ref.read(authTokensProvider);
  return std::make_shared<RegulatorySubmission>(
      store,
      [tokens]() -> engine::Task<std::optional<std::string>> { co_return co_await tokens->getUserId(); },
      country);
}

}  // namespace

// api_ has to stay declared before submission_, since members are initialised in declaration order
// and openSubmission gets the dereferenced client. The listener is set before the loads are
// spawned, so a change reported during loading already reaches the state.
NumberRequirementsNotifier::NumberRequirementsNotifier(engine::Ref& ref, const std::string& country)
    : Notifier(ref, NumberRequirementsState{}),
      country_(country),
      api_(this->ref().read(apiClientProvider)),
      submission_(openSubmission(this->ref(), *api_, country_)) {
  submission_->setListener([this] { publish(); });
  engine::spawn(loadSubmission(), alive(), "regulatory journal");
  engine::spawn(loadRequirements(), alive(), "number requirements");
}

void NumberRequirementsNotifier::publish() {
  NumberRequirementsState next = state();
  next.pending = submission_->pendingRequest();
  next.held = submission_->heldResult();
  next.lastError = submission_->lastError();
  next.canRetryOriginal = submission_->canRetryOriginal();
  next.canDiscard = submission_->canDiscard();
  setState(std::move(next));
}

// A 401 leaves the earlier list and loadError as they were. Another failure sets loadError but
// keeps a list read before, so both can be present after a reload.
engine::Task<void> NumberRequirementsNotifier::loadRequirements() {
  engine::Task<std::vector<NumberRequirement>> asking = numberRequirements(api_, country_);
  engine::JobOutcome<std::vector<NumberRequirement>> outcome = co_await engine::settle(std::move(asking));
  NumberRequirementsState next = state();
  if (!outcome.failed()) {
    next.requirements = outcome.take();
    next.loadError = nullptr;
  } else if (!engine::http::hasHttpStatus(outcome.error(), 401)) {
    // A list it cannot read (a member of the wrong type) is not trusted either: the retry view stands.
    next.loadError = outcome.error();
    devWarn("Number requirements not read", kLog, nullptr, engine::describeException(next.loadError));
  }
  setState(std::move(next));
}

void NumberRequirementsNotifier::reloadRequirements() {
  NumberRequirementsState next = state();
  next.loadError = nullptr;
  setState(std::move(next));
  engine::spawn(loadRequirements(), alive(), "number requirements");
}

// A failure of load() does not leave this coroutine; publish() shows what the submission then
// reports as its last error. The loading flag must fall either way, since canEdit() and
// runRecovery() refuse while it is set.
engine::Task<void> NumberRequirementsNotifier::loadSubmission() {
  NumberRequirementsState started = state();
  started.loadingSubmission = true;
  setState(std::move(started));
  engine::Task<void> loading = submission_->load();
  (void)co_await engine::settle(std::move(loading));
  NumberRequirementsState next = state();
  next.loadingSubmission = false;
  setState(std::move(next));
  publish();
}

engine::Task<void> NumberRequirementsNotifier::submit(std::vector<RequirementValue> values) {
  return runOwnWork(send(std::move(values)), "regulatory submit");
}

engine::Task<void> NumberRequirementsNotifier::send(std::vector<RequirementValue> values) {
  // Ends without an error when the form is locked, for example by a pending request. No co_await
  // lies between this check and setting busy, so a second send finds the form locked.
  if (!state().canEdit()) co_return;
  std::vector<nlohmann::json> form;
  // The pair {"req_1", "doc_1"} becomes {"requirement_id": "req_1", "field_value": "doc_1"}; the
  // order of the values is kept.
  for (auto& [id, value] : values) form.push_back({{"requirement_id", id}, {"field_value", value}});
  NumberRequirementsState started = state();
  started.busy = true;
  setState(std::move(started));
  std::shared_ptr<ApiClient> api = api_;
  engine::Task<RegulatoryResult> sending = submission_->submit(
      std::move(form), [api](RegulatoryRequest request, std::vector<nlohmann::json> items) {
        return createRequirementGroup(api, std::move(request), std::move(items));
      });
  engine::JobOutcome<RegulatoryResult> outcome = co_await engine::settle(std::move(sending));
  NumberRequirementsState ended = state();
  ended.busy = false;
  setState(std::move(ended));
  publish();
  // Thrown last, so that busy has fallen and the submission's values are published before the
  // failure goes on.
  if (outcome.failed()) std::rethrow_exception(outcome.error());
}

engine::Task<bool> NumberRequirementsNotifier::recover(RegulatoryRecovery action) {
  return runOwnWork(runRecovery(action), "regulatory recovery");
}

// Unlike send(), this runs with a request pending or a last error set, the states that recovery is
// for; a running action or the journal's load holds it back.
engine::Task<bool> NumberRequirementsNotifier::runRecovery(RegulatoryRecovery action) {
  if (state().busy || state().loadingSubmission) co_return false;
  // Decided before the step, from the result held at that time. Acknowledging a held "completed"
  // result gives true if the step succeeds; acknowledging another operation, or a successful
  // check, gives false.
  const bool completing = action == RegulatoryRecovery::acknowledge && submission_->heldResult() &&
                          submission_->heldResult()->operation() == "completed";
  NumberRequirementsState started = state();
  started.busy = true;
  setState(std::move(started));
  // A failure is the submission's last error, which the panel shows.
  engine::Task<void> step = recoveryStep(action);
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(step));
  NumberRequirementsState ended = state();
  ended.busy = false;
  setState(std::move(ended));
  publish();
  co_return completing && !outcome.failed();
}

// Maps the action to one call of the submission, with the API request to make where one is needed.
// Exceptions pass through to runRecovery(), which settles them. A new enum value needs its own
// case: without one the step does nothing and counts as a success.
engine::Task<void> NumberRequirementsNotifier::recoveryStep(RegulatoryRecovery action) {
  std::shared_ptr<ApiClient> api = api_;
  switch (action) {
    case RegulatoryRecovery::check: {
      engine::Task<std::optional<RegulatoryResult>> checking = submission_->check(
          [api](RegulatoryRequest r) { return regulatorySubmissionStatus(api, std::move(r)); });
      co_await std::move(checking);
      break;
    }
    case RegulatoryRecovery::retry: {
      engine::Task<RegulatoryResult> sending =
          submission_->retry([api](RegulatoryRequest r, std::vector<nlohmann::json> v) {
            return createRequirementGroup(api, std::move(r), std::move(v));
          });
      co_await std::move(sending);
      break;
    }
    case RegulatoryRecovery::resume: {
      engine::Task<RegulatoryResult> resuming = submission_->resume(
          [api](RegulatoryRequest r) { return resumeRegulatorySubmission(api, std::move(r)); });
      co_await std::move(resuming);
      break;
    }
    case RegulatoryRecovery::cancel: {
      engine::Task<std::optional<RegulatoryResult>> cancelling = submission_->cancel(
          [api](RegulatoryRequest r) { return cancelRegulatorySubmission(api, std::move(r)); });
      co_await std::move(cancelling);
      break;
    }
    case RegulatoryRecovery::acknowledge: {
      engine::Task<void> acknowledging = submission_->acknowledge();
      co_await std::move(acknowledging);
      // Reached only when the acknowledgement did not throw, so a failed one does not have the
      // countries read again.
      ref().invalidate(rentalCountriesProvider);
      break;
    }
    case RegulatoryRecovery::discard: {
      engine::Task<void> discarding = submission_->discard();
      co_await std::move(discarding);
      break;
    }
  }
}

engine::Task<RegulatoryDocument> NumberRequirementsNotifier::upload(std::string requirementId,
                                                                    std::string filePath) {
  return runOwnWork(sendDocument(std::move(requirementId), std::move(filePath)), "regulatory upload");
}

// The id is copied into the state, not moved, and cleared on success and failure alike before the
// outcome is passed on.
engine::Task<RegulatoryDocument> NumberRequirementsNotifier::sendDocument(std::string requirementId,
                                                                          std::string filePath) {
  NumberRequirementsState started = state();
  started.uploading = requirementId;
  setState(std::move(started));
  engine::Task<RegulatoryDocument> uploading = uploadRequirementDocument(api_, std::move(filePath));
  engine::JobOutcome<RegulatoryDocument> outcome = co_await engine::settle(std::move(uploading));
  NumberRequirementsState ended = state();
  ended.uploading.reset();
  setState(std::move(ended));
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  co_return outcome.take();
}

engine::Task<RegulatoryAddress> NumberRequirementsNotifier::createAddress(RegulatoryAddressDraft draft) {
  return runOwnWork(createRequirementAddress(api_, std::move(draft)), "regulatory address");
}

}  // namespace velmora::numbers
