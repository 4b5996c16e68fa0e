#pragma once

// JobDetailNotifier (jobDetailProvider(jobId)): what the job detail page knows of one call task and what it
// does with it, without a widget: the loads (the first one, a silent one in the background, one the user
// asked for), polling every 6 s while the job is queued or calling or its cost is still pending and the app
// is in front, a silent reload when a live status event names this job (one at a time and one more queued, so
// that a burst of events costs two reloads), the status actions, retrying failed recipients, the reschedule
// of one recipient and the results export. It tells its owner of every change through `changed`.
//
//   JobDetailController detail(container, "J-7", [this] { render(); });
//   detail.start();
//   co_await detail.act("pause");                 // throws the request's failure; nothing changed locally
//
// Only the latest load lands: each load takes a LatestWins ticket, and a load overtaken by a later one, by
// the sign-out or by the controller's end is dropped. A failed first load is the page's error; a failed load
// the user asked for shows above the loaded job; a failed poll changes nothing. A job whose id is not the
// page's fails as "Mismatched saved job". HTTP 401 forgets the job. The provider lets the notifier go with
// the last page that watches it, which stops the polling and drops every load in flight.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/features/jobs/records/job_requests.h"
#include "engine/async/coalescing_refresh.h"
#include "engine/async/latest_wins.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/provider_family.h"

namespace velmora {
class ApiClient;
}  // namespace velmora

namespace velmora::jobs {

struct JobDetailState {
  std::optional<JobResponse> job;
  bool isLoading = true;
  bool isRefreshing = false;
  bool isActing = false;
  bool isRetrying = false;
  bool isExporting = false;
  std::exception_ptr loadError;
  std::exception_ptr refreshError;
  // Recipients whose retry or reschedule is on its way, by position.
  std::vector<std::size_t> busyTargets;
  // Counts the loads after which a recipient's price must be asked for again (what it depends on changed,
  // or the page changed the job).
  std::int64_t quoteRevision = 0;
};

// Whether the task's cost is not final yet: the service's totals say so, or an attempt still is.
bool jobCostPending(const JobResponse& job);
// The service refused a delete to keep the task's call history ("job_history_retained").
bool deleteRefusedToKeepHistory(const std::exception_ptr& error);

class JobDetailNotifier : public engine::Notifier<JobDetailState> {
 public:
  static constexpr std::string_view kLogName = "JobDetail";
  static constexpr std::chrono::seconds kPollInterval{6};

  JobDetailNotifier(engine::Ref& ref, const std::string& jobId);
  ~JobDetailNotifier() override;

  const std::string& jobId() const { return jobId_; }
  // The first load, and from then on the lifecycle, the live status events and the session; once.
  void start();
  // A load; `background` keeps the loaded job on screen while it runs.
  engine::Task<void> load(bool background, bool userInitiated);
  // The user asked (F5, the refresh button, the retry of the inline error).
  void refresh();
  bool needsPolling() const;
  bool polling() const { return poll_.running(); }

  // "pause", "resume", "cancel", "delete" or "retry:" and a recipient's position. Throws what the service
  // answered; the job is then as it was.
  engine::Task<void> act(std::string action);
  // The positions of the failed recipients, in list order.
  std::vector<std::size_t> failedTargets() const;
  // Retries the recipients one after the other; the first failure ends the run and is thrown.
  engine::Task<void> retryTargets(std::vector<std::size_t> positions);
  engine::Task<void> reschedule(std::size_t position, RescheduleTargetRequest request);
  // Sends the edit form's update; on success the lists refresh and the job reloads. Throws what the
  // service answered, the job then as it was. While the form is open the polling loads nothing.
  engine::Task<void> saveEdit(UpdateJobRequest request);
  void setEditing(bool editing);
  bool editing() const { return editing_; }
  // The results as CSV text.
  engine::Task<std::string> fetchExport();
  // "call-task-<id>-results.csv", the id reduced to letters, digits, "-" and "_".
  static std::string exportFileName(const std::string& jobId);
  // Where the picker of a recipient's new call time opens: the call's own time, else the task's start, as
  // long as that is after `now`; nothing (the picker's own default) otherwise or for no such recipient.
  static std::optional<utils::UtcInstant> rescheduleStart(const JobResponse& job, std::size_t position,
                                                          utils::UtcInstant now);

 private:
  void changed();
  void syncPolling();
  void clearLoadedJob();
  void setBusy(std::size_t position, bool busy);
  engine::Task<void> reloadAfterChange();
  void refreshLists();
  engine::Task<void> acting(std::string action);
  engine::Task<void> retrying(std::vector<std::size_t> positions);
  engine::Task<void> rescheduling(std::size_t position, RescheduleTargetRequest request);
  engine::Task<void> savingEdit(UpdateJobRequest request);
  static std::string quoteSignature(const JobResponse& job);

  std::string jobId_;
  std::shared_ptr<ApiClient> api_;
  // The state as the operations change it; changed() publishes it.
  JobDetailState state_;
  bool started_ = false;
  engine::LatestWins loads_;
  std::optional<std::string> lastQuoteSignature_;
  bool forceQuoteRefresh_ = false;
  bool foreground_ = true;
  bool editing_ = false;
  engine::PeriodicTimer poll_;
  engine::Subscription lifecycle_;
  engine::Subscription statusMarker_;
  engine::Subscription session_;
  // The silent reloads that the job's live status events ask for.
  engine::CoalescingRefresh<> statusReloads_;
};

inline const engine::NotifierProviderFamily<JobDetailNotifier, std::string> jobDetailProvider{
    "jobDetailProvider", engine::autoDispose};

}  // namespace velmora::jobs
