/*
 * Holds the template list and changes it after the service has answered. The public changes wrap
 * private coroutines in runOwned; each of those sends its request, waits, then publishes an
 * altered copy of the state. A failed request throws at the wait, before setState, while refresh
 * catches its failure and stores it in the state.
 */
#include "clientcore/features/jobs/templates/state/job_templates_notifier.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/jobs/api/jobs_requests.h"
#include "engine/async/errors.h"
#include "engine/async/run_owned.h"
#include "engine/async/settle.h"

namespace velmora::jobs {
namespace {

// Copies the templates whose flag equals the one asked for, keeping their order; the calls with
// true and false split the list without overlap.
std::vector<JobTemplate> withSystem(const std::vector<JobTemplate>& all, bool system) {
  std::vector<JobTemplate> out;
  std::copy_if(all.begin(), all.end(), std::back_inserter(out),
               [system](const JobTemplate& one) { return one.isSystem == system; });
  return out;
}

JobTemplate templateOf(const nlohmann::json& reply) {
  return JobTemplate::fromJson(engine::JsonReader(reply));
}

}  // namespace

std::vector<JobTemplate> JobTemplatesState::systemTemplates() const { return withSystem(templates, true); }
std::vector<JobTemplate> JobTemplatesState::userTemplates() const { return withSystem(templates, false); }

// Returns a copy, which stays valid when a later setState replaces the list.
std::optional<JobTemplate> JobTemplatesState::byId(const std::string& templateId) const {
  for (const JobTemplate& one : templates) {
    if (one.templateId == templateId) return one;
  }
  return std::nullopt;
}

// The parameter has been moved into the base by the time api_ is set, so the client is read
// through this->ref(); a plain ref would name the emptied parameter.
JobTemplatesNotifier::JobTemplatesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), JobTemplatesState{}), api_(this->ref().watch(apiClientProvider)) {}

engine::Task<void> JobTemplatesNotifier::refresh() {
  // Keeps the old list while loading, so a screen can go on showing it, and drops the former
  // error.
  setState(JobTemplatesState{.templates = state().templates, .isLoading = true, .error = nullptr});
  engine::Task<std::vector<JobTemplate>> request = listJobTemplates(api_);
  engine::JobOutcome<std::vector<JobTemplate>> outcome = co_await engine::settle(std::move(request));
  if (outcome.failed()) {
    devWarn("Job templates load error: " + engine::describeException(outcome.error()), kLogName);
    // Reads the list again after the wait, so a template created meanwhile survives a failed load.
    setState(JobTemplatesState{.templates = state().templates, .isLoading = false, .error = outcome.error()});
    co_return;
  }
  setState(JobTemplatesState{.templates = outcome.take(), .isLoading = false, .error = nullptr});
}

engine::Task<JobTemplate> JobTemplatesNotifier::create(JobTemplate jobTemplate) {
  return engine::runOwned(alive(), created(std::move(jobTemplate)), "create template");
}

engine::Task<JobTemplate> JobTemplatesNotifier::update(std::string templateId, JobTemplate jobTemplate) {
  return engine::runOwned(alive(), updated(std::move(templateId), std::move(jobTemplate)), "update template");
}

engine::Task<void> JobTemplatesNotifier::remove(std::string templateId) {
  return engine::runOwned(alive(), removed(std::move(templateId)), "delete template");
}

engine::Task<JobTemplate> JobTemplatesNotifier::clone(std::string templateId) {
  return engine::runOwned(alive(), cloned(std::move(templateId)), "clone template");
}

engine::Task<JobTemplate> JobTemplatesNotifier::created(JobTemplate jobTemplate) {
  engine::Task<nlohmann::json> request = api_->createJobTemplate(jobTemplate.toJson());
  const nlohmann::json reply = co_await std::move(request);
  // The list gets the service's reply, not the draft that was sent, so the entry carries what the
  // service stored.
  JobTemplate made = templateOf(reply);
  JobTemplatesState next = state();
  next.templates.push_back(made);
  setState(std::move(next));
  co_return made;
}

engine::Task<JobTemplate> JobTemplatesNotifier::updated(std::string templateId, JobTemplate jobTemplate) {
  engine::Task<nlohmann::json> request = api_->updateJobTemplate(templateId, jobTemplate.toUpdateJson());
  const nlohmann::json reply = co_await std::move(request);
  JobTemplate updated = templateOf(reply);
  JobTemplatesState next = state();
  // There is no early exit, as duplicates of an id must all change; with no match the list is
  // published unaltered.
  for (JobTemplate& one : next.templates) {
    if (one.templateId == templateId) one = updated;
  }
  setState(std::move(next));
  co_return updated;
}

engine::Task<void> JobTemplatesNotifier::removed(std::string templateId) {
  engine::Task<void> request = deleteJobTemplate(api_, templateId);
  co_await std::move(request);
  JobTemplatesState next = state();
  // Runs once the service has deleted the template, so a failure leaves the entry in place.
  std::erase_if(next.templates, [&](const JobTemplate& one) { return one.templateId == templateId; });
  setState(std::move(next));
}

// Fetches the template anew rather than taking it from the list, so the copy has the service's
// current content and the id need not be listed.
engine::Task<JobTemplate> JobTemplatesNotifier::cloned(std::string templateId) {
  // Read before the first wait; the shared pointer keeps these texts alive until the name is made.
  const std::shared_ptr<const AppLocalizations> texts = ref().read(i18n::appLocalizationsProvider);
  engine::Task<nlohmann::json> request = api_->getJobTemplate(templateId);
  const nlohmann::json reply = co_await std::move(request);
  const JobTemplate source = templateOf(reply);
  const std::string name = source.name ? *source.name : texts->jobsCreateJobTemplate();
  // Calls created, not create, because this coroutine already runs under runOwned; appending to
  // the list happens there.
  engine::Task<JobTemplate> creating = created(source.copyWith(texts->jobsTemplateCopyOfName(name)));
  co_return co_await std::move(creating);
}

const engine::NotifierProvider<JobTemplatesNotifier> jobTemplatesProvider{"jobTemplatesProvider"};

}  // namespace velmora::jobs
