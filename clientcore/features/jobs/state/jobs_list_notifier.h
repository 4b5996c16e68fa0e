#pragma once

// JobsListNotifier (jobsListProvider): the signed-in user's jobs lists, one per status filter (none = all
// jobs), each the first page (at most 50 rows, newest first) as the service returns it, kept current between
// loads by local changes and by live "job_status" events.
//
//   JobsListNotifier& jobs = container.read(jobsListProvider.notifier());
//   jobs.attach(std::nullopt);                    // a view shows all jobs: loads unless fresh
//   jobs.reload("completed");                     // the user asked (F5, retry): errors show over the rows
//   jobs.upsert(JobSummary::fromJob(loaded));     // the detail loaded a job
//   jobs.applyJobStatusEvent(event.body);         // the live event's payload
//   container.read(jobsListProvider)["failed"].asAsyncValue()
//
// Rules worth knowing:
//  - Freshness: a view that attaches within 30 s of its filter's last successful load does not reload while
//    the counts come from the service (the last event, else the last load, carried them): the live events
//    keep such a list current.
//  - Journal: a local change or event applied while a load runs is recorded and replayed on that load's
//    result, so a list that arrives after the change still shows it.
//  - Only the latest load of a filter lands (each filter's loads run on a PagedList of one page).
//  - A failed background load over loaded rows keeps them and shows nothing new; a failed reload (user
//    initiated) or a failed first load shows its error (over the rows, when there are any).
//  - An event about a job that no list holds and that lacks the fields for a row refreshes every attached
//    list 2 s after the last such event.
//  - An unreadable row is logged and dropped; the rest of the page loads.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/features/jobs/records/job_summary.h"
#include "engine/async/clock.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/state/async_value.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/paged_list.h"

namespace velmora {
class ApiClient;
}  // namespace velmora

namespace velmora::jobs {

using JobFilter = std::optional<std::string>;

struct JobsListEntry {
  std::optional<std::vector<JobSummary>> jobs;  // none until the filter's first load succeeded
  bool isLoading = false;
  std::exception_ptr error;

  // No error and no jobs: loading; jobs and no error: data; an error: the error, with the jobs kept.
  engine::AsyncValue<std::vector<JobSummary>> asAsyncValue() const;
  bool operator==(const JobsListEntry&) const = default;
};

struct JobsListState {
  std::vector<std::pair<JobFilter, JobsListEntry>> entries;  // in the order the filters were first seen

  // The filter's entry, or the empty entry.
  JobsListEntry operator[](const JobFilter& filter) const;
  bool operator==(const JobsListState&) const = default;
};

class JobsListNotifier : public engine::Notifier<JobsListState> {
 public:
  using Fetch = std::function<engine::Task<std::vector<JobSummary>>(JobFilter filter)>;
  static constexpr std::size_t kPageSize = 50;
  // The rows one list holds at most: live events about new jobs push the oldest out, so that a flood of
  // them does not grow the list (and its copy per event) without end.
  static constexpr std::size_t kMaxRows = 200;
  static constexpr std::chrono::seconds kFreshFor{30};
  static constexpr std::chrono::seconds kEventRefreshDelay{2};

  JobsListNotifier(engine::Ref ref, Fetch fetch);
  ~JobsListNotifier() override;

  void attach(const JobFilter& filter);
  void detach(const JobFilter& filter);
  void reload(const JobFilter& filter);
  // Loads every attached filter again; completes when those loads have ended.
  engine::Task<void> refresh();
  void upsert(const JobSummary& summary);
  void remove(const std::string& jobId);
  void applyJobStatusEvent(const nlohmann::json& event);

  // The first row with the id in any list, in state order.
  std::optional<JobSummary> find(const std::string& jobId) const;
  std::size_t attachedCount(const JobFilter& filter) const;

 private:
  using Mutation =
      std::function<std::optional<std::vector<JobSummary>>(const std::vector<JobSummary>&, const JobFilter&)>;
  struct Filter {
    std::unique_ptr<engine::PagedList<JobSummary, int>> pages;
    int attached = 0;
    bool loading = false;
    bool userInitiated = false;
    std::uint64_t readsFrom = 0;  // the journal sequence when its running load started
    std::optional<engine::Clock::TimePoint> loadedAt;
    std::vector<std::function<void()>> waiting;  // refresh() calls waiting for the running load
  };

  Filter& filterOf(const JobFilter& filter);
  void load(const JobFilter& filter, bool userInitiated);
  void landed(const JobFilter& filter, const engine::PagedListState<JobSummary>& pages);
  void apply(const Mutation& mutation);
  void trimJournal();
  void publish(const JobFilter& filter, JobsListEntry entry);
  JobsListEntry entryOf(const JobFilter& filter) const;

  Fetch fetch_;
  std::map<JobFilter, Filter> filters_;
  std::vector<std::pair<std::uint64_t, Mutation>> journal_;
  std::uint64_t journalSequence_ = 0;
  std::optional<bool> lastEventHadCounts_;
  std::optional<bool> lastLoadHadCounts_;
  engine::Timer eventRefresh_;
  engine::Subscription resumed_;
};

// Kept for the process; reset with the user's data at sign-in (registerJobsResets).
extern const engine::NotifierProvider<JobsListNotifier> jobsListProvider;

// The jobs share of the reset at sign-in, in the jobsList slot: the jobs lists and the job templates.
void registerJobsResets(UserScopedResets& resets);

// The list step of the live "job_status" events: each event's payload goes to the jobs list; one without a
// readable job id is logged and skipped.
engine::Subscription applyJobStatusEventsToJobsList(engine::ProviderContainer& container);

}  // namespace velmora::jobs
