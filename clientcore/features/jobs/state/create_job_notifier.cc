/*
 * Connects the wizard to one JobSubmissionFlow at a time and mirrors that flow's state into
 * CreateJobState. begin() builds the flow and hooks its change callback to followFlow().
 * loadPending(), launch(), recover() and discard() hold on to the flow they started with and await
 * its operation; launch() and recover() then hand the reply to created(), which updates the lists.
 * Template saving and test calls go past the flow, and a flag in the state for each turns a second
 * call away while the first one runs.
 */
#include "clientcore/features/jobs/state/create_job_notifier.h"

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/features/jobs/api/jobs_requests.h"
#include "clientcore/features/jobs/records/job_summary.h"
#include "clientcore/features/jobs/state/job_creation_submission.h"
#include "clientcore/features/jobs/state/job_quote_loader.h"
#include "clientcore/features/jobs/state/job_submission_store.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"
#include "clientcore/features/jobs/templates/state/job_templates_notifier.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::jobs {

// begin() runs here so that flow_ is set from construction on; the other methods dereference it
// without a check.
CreateJobNotifier::CreateJobNotifier(engine::Ref ref)
    : Notifier(std::move(ref), CreateJobState{}), api_(this->ref().read(apiClientProvider)) {
  begin();
}

CreateJobNotifier::~CreateJobNotifier() {
  // The callback captures a raw `this`, and a running operation can keep the flow alive longer
  // than this notifier, so it is unhooked here.
  if (flow_) flow_->setOnChange({});
}

void CreateJobNotifier::begin() {
  // An operation of the previous draft may still be running on the old flow; unhooked, it can no
  // longer write its state over the new draft's.
  if (flow_) flow_->setOnChange({});
  // The flow's callbacks capture these shared pointers instead of `this`, so an operation that
  // outlives the notifier still has its client and tokens.
  std::shared_ptr<ApiClient> api = api_;
  std::shared_ptr<AuthTokens> tokens = ref().read(authTokensProvider);
  flow_ = JobSubmissionFlow::make(
      ref().read(jobSubmissionStoreProvider), [tokens] { return tokens->getUserId(); },
      [api](std::string id) { return getJobRequest(api, std::move(id)); },
      [api](nlohmann::json body) { return createJob(api, std::move(body)); });
  flow_->setOnChange([this] { followFlow(); });
  // Publishes the new flow's starting state at once, which replaces what the previous draft left
  // in `submission`.
  followFlow();
}

// Copies the whole state first so that the two flags keep their values. The revision goes up on
// every call, even when the flow's state compares equal to the last one.
void CreateJobNotifier::followFlow() {
  CreateJobState next = state();
  next.submission = flow_->state();
  ++next.submissionRevision;
  setState(std::move(next));
}

void CreateJobNotifier::setFlag(bool CreateJobState::*which, bool value) {
  CreateJobState next = state();
  next.*which = value;
  setState(std::move(next));
}

const std::string& CreateJobNotifier::requestId() const { return flow_->requestId(); }

engine::Task<void> CreateJobNotifier::loadPending() {
  // begin() may replace flow_ during the await; the local pointer keeps the flow that was started
  // alive until it finishes.
  std::shared_ptr<JobSubmissionFlow> flow = flow_;
  engine::Task<void> loading = flow->loadPending();
  co_await std::move(loading);
}

engine::Task<std::optional<CreatedJob>> CreateJobNotifier::launch(CreateJobDraft draft,
                                                                  std::optional<std::string> profileName,
                                                                  Confirm confirm) {
  std::shared_ptr<JobSubmissionFlow> flow = flow_;
  // The id comes from the same flow that launches the body, so the two agree even if begin() runs
  // later. A draft that makes no request throws here, before the flow is touched.
  nlohmann::json body = buildJobRequest(draft, flow->requestId(), profileName).toJson();
  engine::Task<std::optional<JobCreationReply>> launching = flow->launch(std::move(body), std::move(confirm));
  const std::optional<JobCreationReply> reply = co_await std::move(launching);
  co_return created(reply);
}

engine::Task<std::optional<CreatedJob>> CreateJobNotifier::recover(
    bool resend, Confirm confirm, std::function<engine::Task<bool>()> consent) {
  std::shared_ptr<JobSubmissionFlow> flow = flow_;
  engine::Task<std::optional<JobCreationReply>> recovering =
      flow->recover(resend, std::move(confirm), std::move(consent));
  const std::optional<JobCreationReply> reply = co_await std::move(recovering);
  co_return created(reply);
}

engine::Task<void> CreateJobNotifier::discard() {
  std::shared_ptr<JobSubmissionFlow> flow = flow_;
  engine::Task<void> discarding = flow->discard();
  co_await std::move(discarding);
}

std::optional<CreatedJob> CreateJobNotifier::created(const std::optional<JobCreationReply>& reply) {
  // No reply means that no job came out of the operation, so nothing is refreshed.
  if (!reply) return std::nullopt;
  // The new task shows in the activity feed and the category views as well as in the jobs list.
  engine::spawn(ref().read(actionsFeedProvider.notifier()).refresh(), "actions feed refresh");
  engine::spawn(ref().read(categorizedActionsProvider.notifier()).refresh(), "categorized actions refresh");
  JobsListNotifier& jobs = ref().read(jobsListProvider.notifier());
  // A reply that does not read as a row only waits for the refresh below.
  if (reply->row) jobs.upsert(*reply->row);
  // The list is passed as a parameter and not captured: the closure is a temporary that is gone
  // after this statement, while the coroutine's parameters live in its own frame.
  engine::spawn(
      [](JobsListNotifier* list) -> engine::Task<void> {
        engine::Task<void> refreshing = list->refresh();
        // A failed refresh is settled and dropped, since the job exists by now and launch() must
        // still report it.
        engine::JobOutcome<void> refreshed = co_await engine::settle(std::move(refreshing));
        static_cast<void>(refreshed);
      }(&jobs),
      "jobs refresh after create");
  return CreatedJob{.jobId = reply->jobId};
}

engine::Task<std::optional<JobTemplate>> CreateJobNotifier::saveTemplate(JobTemplate made, bool update) {
  if (state().savingTemplate) co_return std::nullopt;
  engine::Task<std::optional<JobTemplate>> saving = runOwnWork(save(std::move(made), update), "job template");
  co_return co_await std::move(saving);
}

engine::Task<std::optional<JobTemplate>> CreateJobNotifier::save(JobTemplate made, bool update) {
  setFlag(&CreateJobState::savingTemplate, true);
  JobTemplatesNotifier& templates = ref().read(jobTemplatesProvider.notifier());
  engine::Task<JobTemplate> saving =
      update ? templates.update(made.templateId, made) : templates.create(made);
  // Settling turns a throw into a value, so the flag is lowered on failure too, and a later
  // saveTemplate() is not turned away.
  engine::JobOutcome<JobTemplate> saved = co_await engine::settle(std::move(saving));
  setFlag(&CreateJobState::savingTemplate, false);
  if (saved.failed()) std::rethrow_exception(saved.error());
  co_return saved.take();
}

engine::Task<void> CreateJobNotifier::testCall(CreateJobDraft draft, std::optional<std::string> profileName) {
  if (state().testCalling) co_return;
  engine::Task<void> calling = placeTestCall(std::move(draft), std::move(profileName));
  co_await std::move(calling);
}

engine::Task<void> CreateJobNotifier::placeTestCall(CreateJobDraft draft,
                                                    std::optional<std::string> profileName) {
  setFlag(&CreateJobState::testCalling, true);
  const nlohmann::json request = buildTestCallRequest(draft, profileName).toJson();
  std::shared_ptr<VoIPService> voip = ref().read(voipServiceProvider);
  engine::Task<void> calling =
      voip->makeCall("job_test", MakeCallOptions{.jobTest = request, .surfaceStartupErrors = true});
  // Settled for the same reason as in save(): the flag goes down first, then the caller gets the
  // failure.
  engine::JobOutcome<void> called = co_await engine::settle(std::move(calling));
  setFlag(&CreateJobState::testCalling, false);
  if (called.failed()) std::rethrow_exception(called.error());
}

std::optional<CallQuoteTarget> CreateJobNotifier::quoteTarget(
    const CreateJobDraft& draft, const std::optional<std::string>& profileName) const {
  try {
    // Uses the same builder and request id as launch(), so the estimate is made for the request
    // that would be sent.
    return CallQuoteTarget::jobDraft(buildJobRequest(draft, flow_->requestId(), profileName).toJson());
  } catch (const FormatError&) {
    // A draft that is not complete enough for a request is an ordinary case here; exceptions of
    // other types still reach the caller.
    return std::nullopt;
  }
}

CallQuoteLoader CreateJobNotifier::quoteLoader() { return ref().read(jobQuoteLoaderProvider); }

}  // namespace velmora::jobs
