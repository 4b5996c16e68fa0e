/*
 * Keeps one job's detail state in step with the service. Timer ticks, status events, a return to
 * the front, user refreshes and finished changes all end in load(), which takes a ticket, awaits
 * the answer and lands it only while that ticket is current. Operations edit state_ and publish it
 * through changed(). The public change methods wrap private coroutines in runOwnWork; on success
 * these refresh the lists and, except after a delete, reload the job, and on failure they rethrow.
 * The lifecycle, event and session listeners exist only once start() has run.
 */
#include "clientcore/features/jobs/state/job_detail_notifier.h"

#include <algorithm>
#include <charconv>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/features/jobs/api/jobs_requests.h"
#include "clientcore/features/jobs/records/job_summary.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora::jobs {
namespace {

constexpr std::string_view kLog = "JobDetail";

// An absent time becomes JSON null, so that setting or clearing a time alters the signature it
// goes into.
nlohmann::json timeText(const std::optional<utils::UtcInstant>& when) {
  return when ? nlohmann::json(utils::formatUtcInstant(*when)) : nlohmann::json();
}

// An absent list and an empty one both become [], so an answer that switches between the two does
// not count as a change.
template <typename Record>
nlohmann::json listJson(const std::optional<std::vector<Record>>& records) {
  nlohmann::json out = nlohmann::json::array();
  for (const Record& record : records.value_or(std::vector<Record>{})) out.push_back(record.toJson());
  return out;
}

}  // namespace

bool deleteRefusedToKeepHistory(const std::exception_ptr& error) {
  return engine::http::httpErrorCodeOf(error) == "job_history_retained";
}

// The totals are asked first, then each attempt; one pending flag is enough. needsPolling() relies
// on this, so a job that is no longer active is still polled while its cost is open.
bool jobCostPending(const JobResponse& job) {
  if (job.aggregateResults && job.aggregateResults->costPending) return true;
  for (const JobTarget& target : job.targets) {
    if (!target.attempts) continue;
    for (const JobAttempt& attempt : *target.attempts) {
      if (attempt.costPending) return true;
    }
  }
  return false;
}

// Sends no request; start() does that. The parameter hides the inherited ref(), hence this->ref()
// in the initializer. Status events get a background load as their work, so a loaded job stays on
// screen while they are answered.
JobDetailNotifier::JobDetailNotifier(engine::Ref& ref, const std::string& jobId)
    : Notifier(ref, JobDetailState{}),
      jobId_(jobId),
      api_(this->ref().read(apiClientProvider)),
      statusReloads_("job detail status event", [this] { return load(true, false); }) {}

JobDetailNotifier::~JobDetailNotifier() {
  loads_.reset();
  poll_.stop();
}

// Edits to state_ stay unseen by the listeners until this runs, so fields that belong together are
// set first and published in one step.
void JobDetailNotifier::changed() { setState(state_); }

void JobDetailNotifier::start() {
  // A second call would subscribe every listener again and send another first load.
  if (started_) return;
  started_ = true;
  const std::shared_ptr<AppLifecycle> lifecycle = ref().read(appLifecycleProvider);
  // At the start anything but hidden counts as in front; from the first lifecycle change on, only
  // resumed does.
  foreground_ = lifecycle->state() != AppLifecycleState::hidden;
  lifecycle_ = lifecycle->changes().listen([this](AppLifecycleState next) {
    foreground_ = next == AppLifecycleState::resumed;
    if (!foreground_) {
      poll_.stop();
      return;
    }
    // The job may have moved on while the timer stood still, so it is loaded at once instead of
    // being left to the timer. A job that needs no polling is not loaded again.
    if (needsPolling()) engine::spawn(load(true, false), alive(), "job detail resume");
    syncPolling();
  });
  statusMarker_ = ref().listen(
      jobStatusChangedIdProvider,
      [this](const std::optional<std::optional<std::string>>&, const std::optional<std::string>& marked) {
        // An empty marker never equals jobId_, so the reset below, which is itself a change, asks
        // for no further reload.
        if (marked != jobId_) return;
        // Reset, so that the next event for this job is a change again; the listeners after this one still
        // hear this change.
        ref().read(jobStatusChangedIdProvider.notifier()).set(std::nullopt);
        statusReloads_.request();
      });
  const std::shared_ptr<SessionPresence> session = ref().read(sessionPresenceProvider);
  // The callback holds the session weakly: a shared pointer in it would let the session's own
  // listener keep the session alive.
  std::weak_ptr<SessionPresence> weak = session;
  session_ = session->changes().listen([this, weak] {
    const std::shared_ptr<SessionPresence> presence = weak.lock();
    if (presence && presence->present() == false) {
      clearLoadedJob();
      changed();
    }
  });
  engine::spawn(load(false, false), alive(), "job detail load");
}

// False until a job has loaded, so a failed first load starts no timer.
bool JobDetailNotifier::needsPolling() const {
  return state_.job && (state_.job->isActive() || jobCostPending(*state_.job));
}

// Brings the timer in line with foreground_ and the loaded job, and may be called repeatedly: a
// running timer is not restarted, so a load that lands between two ticks does not put off the next
// one. Call it after either of the two changes.
void JobDetailNotifier::syncPolling() {
  if (foreground_ && needsPolling()) {
    if (!poll_.running()) {
      // A tick that meets a running load is skipped, not queued. A new load would take a later
      // ticket and drop the answer under way, so with answers slower than the interval none would
      // land.
      poll_.start(kPollInterval, [this] {
        // The edit form keeps the values it copied: the polling waits until it closes.
        if (state_.isLoading || state_.isRefreshing || editing_) return;
        engine::spawn(load(true, false), alive(), "job detail poll");
      });
    }
  } else {
    poll_.stop();
  }
}

// Resetting the tickets first keeps a load in flight from putting the job back after a sign-out or
// a 401. That load then returns before it reaches the lines that lower the flags, so they are
// lowered here. The caller publishes the result.
void JobDetailNotifier::clearLoadedJob() {
  loads_.reset();
  poll_.stop();
  state_.job.reset();
  // Without an old signature the next job counts as a first load, not as a change of price.
  lastQuoteSignature_.reset();
  state_.loadError = nullptr;
  state_.refreshError = nullptr;
  state_.isLoading = false;
  state_.isRefreshing = false;
}

// Two answers with the same text need no new quote. Status, attempts, results and recipients'
// names stay out, so a poll that only reports progress leaves quoteRevision alone. A field that
// starts to influence the price has to be added here.
std::string JobDetailNotifier::quoteSignature(const JobResponse& job) {
  const JobMission mission = job.mission.value_or(JobMission{});
  nlohmann::json targets = nlohmann::json::array();
  for (const JobTarget& target : job.targets) {
    targets.push_back({target.targetId, target.phone,
                       target.targetVariables ? nlohmann::json(*target.targetVariables) : nlohmann::json(),
                       timeText(target.scheduledAt), target.ignoreCallingWindow});
  }
  // Absent texts and lists count as empty, whereas absent variables, constraints and times are
  // written as null. The JSON object sorts its keys, so the order of these lines does not affect
  // the text.
  const nlohmann::json signature{
      {"objective", mission.objective.value_or("")},
      {"context", mission.context.value_or("")},
      {"tone", mission.tone.value_or("")},
      {"persona", mission.persona.value_or("")},
      {"share", mission.userInfoToShare ? nlohmann::json(*mission.userInfoToShare) : nlohmann::json()},
      {"questions", listJson(mission.questions)},
      {"data", listJson(mission.dataToCollect)},
      {"outcomes", listJson(job.successCriteria ? job.successCriteria->possibleOutcomes : std::nullopt)},
      {"constraints", job.constraints ? job.constraints->toJson() : nlohmann::json()},
      {"variables", job.jobVariables ? nlohmann::json(*job.jobVariables) : nlohmann::json()},
      {"model", job.aiModel.value_or("")},
      {"voice", job.aiVoice.value_or("")},
      {"callerId", job.callerId.value_or("")},
      {"startAt", timeText(job.scheduling ? job.scheduling->startAt : std::nullopt)},
      {"ignoreWindow", job.scheduling && job.scheduling->ignoreCallingWindow},
      {"targets", targets},
  };
  return signature.dump();
}

// Failures of the request or of reading its answer end up in the state or the log and are not
// thrown, so a caller that awaits this learns of them from loadError or refreshError.
engine::Task<void> JobDetailNotifier::load(bool background, bool userInitiated) {
  // A background load is silent only over a loaded job. When a status event follows a failed first
  // load, silent is false: the page shows loading, and a new failure goes to loadError.
  const bool silent = background && state_.job && state_.job->jobId == jobId_;
  const engine::LatestWins::Ticket ticket = loads_.begin();
  state_.isLoading = !silent;
  state_.isRefreshing = silent;
  state_.loadError = nullptr;
  changed();
  engine::Task<nlohmann::json> fetching = api_->getJob(jobId_);
  engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(fetching));
  // An overtaken load leaves the flags alone: they belong to the later load by now, or
  // clearLoadedJob() has lowered them.
  if (!ticket.current()) co_return;
  std::exception_ptr failure;
  std::optional<JobResponse> job;
  if (answer.failed()) {
    failure = answer.error();
  } else {
    try {
      job = JobResponse::fromJson(engine::JsonReader(answer.value()));
      // Thrown inside the try, so that a foreign job takes the same failure path as unreadable
      // JSON and never reaches state_.job.
      if (job->jobId != jobId_) throw FormatError("Mismatched saved job");
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    // The page's change was accepted even though the reload after it failed, so the revision still
    // moves. lastQuoteSignature_ keeps describing the old job, and the next good load is compared
    // with that.
    if (forceQuoteRefresh_) {
      ++state_.quoteRevision;
      forceQuoteRefresh_ = false;
    }
    devWarn("Job load failed", kLog, {{"background", background}}, engine::describeException(failure));
    if (engine::http::hasHttpStatus(failure, 401)) {
      clearLoadedJob();
      changed();
      co_return;
    }
    if (!silent) {
      state_.loadError = failure;
    } else if (userInitiated) {
      state_.refreshError = failure;
    }
    // The timer is left as it was, so a failed poll is simply followed by the next tick.
    state_.isLoading = false;
    state_.isRefreshing = false;
    changed();
    co_return;
  }
  const std::string signature = quoteSignature(*job);
  // The first load has nothing to compare with and leaves the revision at 0. A poll with the same
  // signature keeps it at 0, and one with a new objective makes it 1. A forced refresh whose
  // signature also differs still adds only 1.
  if (forceQuoteRefresh_ || (lastQuoteSignature_ && *lastQuoteSignature_ != signature))
    ++state_.quoteRevision;
  forceQuoteRefresh_ = false;
  lastQuoteSignature_ = signature;
  state_.job = std::move(job);
  state_.isLoading = false;
  state_.isRefreshing = false;
  state_.refreshError = nullptr;
  // Reads the job from state_, so it has to follow the move above. The list's row then matches the
  // page without a request of its own.
  ref().read(jobsListProvider.notifier()).upsert(JobSummary::fromJob(*state_.job));
  // Here a job that has ended with its cost settled stops the timer, and one that became active
  // starts it.
  syncPolling();
  changed();
}

void JobDetailNotifier::refresh() { engine::spawn(load(true, true), alive(), "job detail refresh"); }

// The flag is a member and not an argument of load(), because a later load may overtake this one;
// that load then finds the flag still set. A failed reload is not thrown, so the change before it
// still counts as done.
engine::Task<void> JobDetailNotifier::reloadAfterChange() {
  forceQuoteRefresh_ = true;
  engine::Task<void> reloading = load(true, true);
  co_await std::move(reloading);
}

// The jobs list, the activity feed and the category views all show the task. Their refreshes belong to their
// notifiers, which live with the session: a delete leaves the page at once, and the lists still catch up.
void JobDetailNotifier::refreshLists() {
  engine::spawn(ref().read(jobsListProvider.notifier()).refresh(), "jobs list refresh");
  engine::spawn(ref().read(actionsFeedProvider.notifier()).refresh(), "actions feed refresh");
  engine::spawn(ref().read(categorizedActionsProvider.notifier()).refresh(), "categorized actions refresh");
}

// The status actions, the retries, the reschedule and the edit are this notifier's own work: the page that
// asked may go while the request is on its way, and the lists' refresh and the job's reload still follow.
engine::Task<void> JobDetailNotifier::act(std::string action) {
  return runOwnWork(acting(std::move(action)), "job action");
}

engine::Task<void> JobDetailNotifier::retryTargets(std::vector<std::size_t> positions) {
  return runOwnWork(retrying(std::move(positions)), "job retry");
}

engine::Task<void> JobDetailNotifier::reschedule(std::size_t position, RescheduleTargetRequest request) {
  return runOwnWork(rescheduling(position, std::move(request)), "job reschedule");
}

engine::Task<void> JobDetailNotifier::saveEdit(UpdateJobRequest request) {
  return runOwnWork(savingEdit(std::move(request)), "job edit");
}

engine::Task<void> JobDetailNotifier::acting(std::string action) {
  if (!state_.job) co_return;
  // Copied before the first await, since a sign-out can clear state_.job while the request is on
  // its way.
  const std::string jobId = state_.job->jobId;
  state_.isActing = true;
  changed();
  std::exception_ptr failure;
  try {
    // The service is told the status to reach, not the action: "resume" asks for "queued",
    // whatever the job was doing before the pause.
    if (action == "pause" || action == "resume" || action == "cancel") {
      const std::string status = action == "pause" ? "paused" : action == "resume" ? "queued" : "cancelled";
      engine::Task<void> sending = updateJobStatus(api_, jobId, status);
      co_await std::move(sending);
    } else if (action == "delete") {
      engine::Task<void> deleting = deleteJob(api_, jobId);
      co_await std::move(deleting);
    } else if (action.starts_with("retry:")) {
      // The number must fill the whole rest: "retry:2" gives position 2, while "retry:",
      // "retry:2x" and "retry:-1" send no retry.
      const std::string_view rest = std::string_view(action).substr(6);
      std::size_t position = 0;
      const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), position);
      if (error == std::errc() && end == rest.data() + rest.size() && !rest.empty()) {
        setBusy(position, true);
        engine::Task<void> retrying = retryJobTarget(api_, jobId, position);
        // Settling turns a failure into a value, so the busy mark is taken off before the failure
        // is thrown on.
        engine::JobOutcome<void> sent = co_await engine::settle(std::move(retrying));
        setBusy(position, false);
        if (sent.failed()) std::rethrow_exception(sent.error());
      }
    }
  } catch (...) {
    // Held back until isActing has been lowered and published; otherwise the page would stay in
    // its acting state.
    failure = std::current_exception();
  }
  state_.isActing = false;
  if (failure) {
    changed();
    std::rethrow_exception(failure);
  }
  // There is nothing left to reload after a delete. The row goes at once, ahead of the refreshed
  // lists.
  if (action == "delete") {
    ref().read(jobsListProvider.notifier()).remove(jobId);
    refreshLists();
    changed();
    co_return;
  }
  refreshLists();
  engine::Task<void> reloading = reloadAfterChange();
  co_await std::move(reloading);
}

// Positions count from 0 in the loaded list: if the second and fourth recipients failed, the
// result is 1 and 3. Without a job it is empty.
std::vector<std::size_t> JobDetailNotifier::failedTargets() const {
  std::vector<std::size_t> positions;
  if (!state_.job) return positions;
  for (std::size_t i = 0; i < state_.job->targets.size(); ++i) {
    if (state_.job->targets[i].isFailed()) positions.push_back(i);
  }
  return positions;
}

// Erasing before adding keeps each position in the list at most once, so one call with false
// always clears it.
void JobDetailNotifier::setBusy(std::size_t position, bool busy) {
  std::vector<std::size_t>& held = state_.busyTargets;
  std::erase(held, position);
  if (busy) held.push_back(position);
  changed();
}

engine::Task<void> JobDetailNotifier::retrying(std::vector<std::size_t> positions) {
  // A second run during the first ends quietly, without a request or an error.
  if (!state_.job || state_.isRetrying || positions.empty()) co_return;
  const std::string jobId = state_.job->jobId;
  state_.isRetrying = true;
  changed();
  std::exception_ptr failure;
  // With positions 1, 3 and 5 and a failure at 3, recipient 1 has been retried and 5 is not asked
  // for.
  for (std::size_t position : positions) {
    engine::Task<void> retrying = retryJobTarget(api_, jobId, position);
    engine::JobOutcome<void> sent = co_await engine::settle(std::move(retrying));
    if (sent.failed()) {
      failure = sent.error();
      break;
    }
  }
  if (!failure) {
    refreshLists();
    engine::Task<void> reloading = reloadAfterChange();
    co_await std::move(reloading);
  }
  // Lowered only after the reload, so that no second run starts from the failed positions of the
  // old job.
  state_.isRetrying = false;
  changed();
  if (failure) std::rethrow_exception(failure);
}

engine::Task<void> JobDetailNotifier::rescheduling(std::size_t position, RescheduleTargetRequest request) {
  if (!state_.job) co_return;
  const std::string jobId = state_.job->jobId;
  setBusy(position, true);
  engine::Task<void> sending = rescheduleJobTarget(api_, jobId, position, std::move(request));
  engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  // The mark covers the request alone; it is gone before a failure is thrown or the reload begins.
  setBusy(position, false);
  if (sent.failed()) std::rethrow_exception(sent.error());
  refreshLists();
  engine::Task<void> reloading = reloadAfterChange();
  co_await std::move(reloading);
}

engine::Task<void> JobDetailNotifier::savingEdit(UpdateJobRequest request) {
  if (!state_.job) co_return;
  const std::string jobId = state_.job->jobId;
  engine::Task<void> sending = updateJob(api_, jobId, std::move(request));
  // A failure leaves the coroutine here, so neither the lists nor the job are loaded again.
  co_await std::move(sending);
  refreshLists();
  engine::Task<void> reloading = reloadAfterChange();
  co_await std::move(reloading);
}

// The timer keeps running and skips its ticks, so polling resumes with the next tick after the
// form closes. Status events and the user's refresh still load meanwhile.
void JobDetailNotifier::setEditing(bool editing) { editing_ = editing; }

engine::Task<std::string> JobDetailNotifier::fetchExport() {
  // Empty text means that no export was made: no job is loaded, or another export is still
  // running.
  if (!state_.job || state_.isExporting) co_return std::string();
  state_.isExporting = true;
  changed();
  engine::Task<std::string> fetching = exportJobResults(api_, state_.job->jobId);
  engine::JobOutcome<std::string> csv = co_await engine::settle(std::move(fetching));
  state_.isExporting = false;
  changed();
  if (csv.failed()) std::rethrow_exception(csv.error());
  co_return csv.take();
}

// "J-7/a b" gives "call-task-J-7ab-results.csv"; an id of which nothing is kept gives
// "call-task-job-results.csv".
std::string JobDetailNotifier::exportFileName(const std::string& jobId) {
  std::string safe;
  for (const char c : jobId) {
    const bool kept =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (kept) safe += c;
  }
  if (safe.empty()) safe = "job";
  return "call-task-" + safe + "-results.csv";
}

// A recipient's own time hides the job's start even when it has passed: with 9:00 for the
// recipient, 11:00 for the job and 10:00 now, the result is nothing, not 11:00. A time equal to
// now gives nothing either.
std::optional<utils::UtcInstant> JobDetailNotifier::rescheduleStart(const JobResponse& job,
                                                                    std::size_t position,
                                                                    utils::UtcInstant now) {
  if (position >= job.targets.size()) return std::nullopt;
  std::optional<utils::UtcInstant> planned = job.targets[position].scheduledAt;
  if (!planned && job.scheduling) planned = job.scheduling->startAt;
  if (planned && *planned > now) return planned;
  return std::nullopt;
}

}  // namespace velmora::jobs
