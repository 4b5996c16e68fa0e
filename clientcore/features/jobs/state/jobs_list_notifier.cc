/*
 * Keeps one jobs list per status filter current from three sources: loads, local changes and live
 * events. Loads go from load() through the filter's paged list to landed(), while local changes
 * and events become mutations that apply() runs over the loaded lists. Both paths meet in the
 * journal: apply() records a mutation while some load runs, and landed() replays it on the fetched
 * rows. Bookkeeping such as loading flags, load times and waiting refreshes lives in filters_, and
 * what views see goes out through setState on a changed copy of the state.
 */
#include "clientcore/features/jobs/state/jobs_list_notifier.h"

#include <algorithm>
#include <chrono>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/features/jobs/api/jobs_requests.h"
#include "clientcore/features/jobs/templates/state/job_templates_notifier.h"
#include "engine/async/errors.h"
#include "engine/async/wakeup.h"

namespace velmora::jobs {
namespace {

constexpr std::string_view kLog = "JobsList";

utils::UtcInstant wallNow() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

std::string filterName(const JobFilter& filter) { return filter ? *filter : std::string("all"); }

// Where the summary goes in a filter's list, or none when the list stays as it is.
std::optional<std::vector<JobSummary>> upserted(const std::vector<JobSummary>& list,
                                                const JobSummary& summary, const JobFilter& filter) {
  // Gives none when nothing would change, which lets apply() skip publishing. A row is looked up
  // by job id before its status is judged, since the same job may have to leave this list, be
  // replaced in it or enter it.
  const auto at = std::find_if(list.begin(), list.end(),
                               [&](const JobSummary& row) { return row.jobId == summary.jobId; });
  if (!summary.matches(filter)) {
    if (at == list.end()) return std::nullopt;
    std::vector<JobSummary> next = list;
    next.erase(next.begin() + (at - list.begin()));
    return next;
  }
  // A known job is replaced where it stands, so a status change does not make rows jump.
  if (at != list.end()) {
    if (*at == summary) return std::nullopt;
    std::vector<JobSummary> next = list;
    next[at - list.begin()] = summary;
    return next;
  }
  // Rows run newest first, so a new job goes in front of the first strictly older row; among equal
  // creation times it lands behind those already there. For rows created at 9, 7 and 4, a job
  // created at 7 becomes the third of four.
  const auto older = std::find_if(list.begin(), list.end(),
                                  [&](const JobSummary& row) { return row.createdAt < summary.createdAt; });
  std::vector<JobSummary> next = list;
  if (older != list.end()) {
    next.insert(next.begin() + (older - list.begin()), summary);
    // Only this insertion can take a list past a page: the 201st row pushes out the last, which is
    // the oldest.
    if (next.size() > JobsListNotifier::kMaxRows) next.pop_back();
  } else if (list.size() < JobsListNotifier::kPageSize) {
    // A list shorter than a page has room for a job older than all its rows: with 30 rows it
    // becomes the 31st, while with 50 it is left out.
    next.push_back(summary);
  } else {
    return std::nullopt;  // a full page, and the job is older than every row
  }
  return next;
}

}  // namespace

engine::AsyncValue<std::vector<JobSummary>> JobsListEntry::asAsyncValue() const {
  using Value = engine::AsyncValue<std::vector<JobSummary>>;
  // The error is tested first, so rows that survived a failed load travel along as its previous
  // value. isLoading plays no part here: a reload over rows still reads as data.
  if (error) {
    const Value failed = Value::error(error);
    return jobs ? failed.withPrevious(Value::data(*jobs)) : failed;
  }
  if (!jobs) return Value::loading();
  return Value::data(*jobs);
}

// Returns a copy. A filter never seen gives the empty entry, which asAsyncValue() turns into
// loading.
JobsListEntry JobsListState::operator[](const JobFilter& filter) const {
  for (const auto& [key, entry] : entries) {
    if (key == filter) return entry;
  }
  return {};
}

JobsListNotifier::JobsListNotifier(engine::Ref ref, Fetch fetch)
    : Notifier(std::move(ref), {}), fetch_(std::move(fetch)) {
  const std::shared_ptr<AppLifecycle> lifecycle = this->ref().read(appLifecycleProvider);
  // Coming back to the foreground refreshes the attached lists, because events may have been
  // missed meanwhile.
  resumed_ = lifecycle->changes().listen([this](AppLifecycleState state) {
    if (state == AppLifecycleState::resumed && mounted())
      engine::spawn(refresh(), alive(), "jobs list resume");
  });
  // Stops every source that could still call into the notifier: the delayed refresh, the lifecycle
  // listener and the running page loads.
  this->ref().onDispose([this] {
    eventRefresh_.cancel();
    resumed_ = {};
    for (auto& [key, filter] : filters_) {
      if (filter.pages) filter.pages->stop();
    }
  });
}

// A refresh() still suspended on a load that will not land is woken here, otherwise its caller
// would wait forever. After waking it touches only its own local wakeups.
JobsListNotifier::~JobsListNotifier() {
  eventRefresh_.cancel();
  for (auto& [key, filter] : filters_) {
    for (auto& wake : filter.waiting) wake();
  }
}

// Creates the bookkeeping and its paged list on first use. filters_ is a std::map, so the returned
// reference stays valid when other filters are added, which load() relies on while it publishes.
JobsListNotifier::Filter& JobsListNotifier::filterOf(const JobFilter& key) {
  Filter& filter = filters_[key];
  if (!filter.pages) {
    filter.pages = std::make_unique<engine::PagedList<JobSummary, int>>(
        "jobs list " + filterName(key),
        [this, key](std::optional<int>) -> engine::Task<engine::Page<JobSummary, int>> {
          engine::Task<std::vector<JobSummary>> fetching = fetch_(key);
          std::vector<JobSummary> rows = co_await std::move(fetching);
          // No next key is given, so the list ends after this one page.
          co_return engine::Page<JobSummary, int>{std::move(rows), std::nullopt};
        },
        [this, key](const engine::PagedListState<JobSummary>& pages) { landed(key, pages); });
  }
  return filter;
}

JobsListEntry JobsListNotifier::entryOf(const JobFilter& filter) const { return state()[filter]; }

// Replaces the filter's entry in a copy of the state or appends it when the filter is new, so
// existing entries keep their position, the order find() searches in.
void JobsListNotifier::publish(const JobFilter& filter, JobsListEntry entry) {
  JobsListState next = state();
  for (auto& [key, held] : next.entries) {
    if (key == filter) {
      held = std::move(entry);
      setState(std::move(next));
      return;
    }
  }
  next.entries.emplace_back(filter, std::move(entry));
  setState(std::move(next));
}

std::size_t JobsListNotifier::attachedCount(const JobFilter& filter) const {
  const auto found = filters_.find(filter);
  return found == filters_.end() ? 0 : static_cast<std::size_t>(found->second.attached);
}

void JobsListNotifier::attach(const JobFilter& key) {
  Filter& filter = filterOf(key);
  filter.attached += 1;
  // The running load will serve this view too, so a second one is not started.
  if (filter.loading) return;
  // The last event outranks the last load once there has been one: after an event without counts,
  // a load with counts does not make the list fresh. With neither known, the list counts as stale.
  const std::optional<bool> counts = lastEventHadCounts_ ? lastEventHadCounts_ : lastLoadHadCounts_;
  const JobsListEntry entry = entryOf(key);
  // Freshness needs rows, no error and a successful load less than 30 s old; at exactly 30 s the
  // list loads again.
  if (counts.value_or(false) && entry.jobs && !entry.error && filter.loadedAt &&
      engine::Clock::current().now() - *filter.loadedAt < kFreshFor) {
    return;
  }
  load(key, false);
}

void JobsListNotifier::detach(const JobFilter& key) {
  const auto found = filters_.find(key);
  if (found == filters_.end()) return;
  // Only the count changes: a running load goes on and the rows stay, so attaching again soon can
  // reuse them. The count stops at zero when detach outnumbers attach.
  found->second.attached = std::max(0, found->second.attached - 1);
}

void JobsListNotifier::reload(const JobFilter& filter) { load(filter, true); }

// Marks the filter as loading before the paged list starts, since landed() ignores results for a
// filter that is not loading. The entry is published with its old rows and any old error, so the
// view keeps them until the load ends.
void JobsListNotifier::load(const JobFilter& key, bool userInitiated) {
  if (!mounted()) return;
  Filter& filter = filterOf(key);
  filter.loading = true;
  filter.userInitiated = userInitiated;
  // Mutations numbered up to here were applied before this load began; only later ones are
  // replayed on its result.
  filter.readsFrom = journalSequence_;
  JobsListEntry entry = entryOf(key);
  entry.isLoading = true;
  publish(key, std::move(entry));
  filter.pages->refresh();
}

// Runs on each state change of the paged list but acts once per load: changes while the first page
// is still loading return at once, and clearing the loading flag shuts out later ones.
void JobsListNotifier::landed(const JobFilter& key, const engine::PagedListState<JobSummary>& pages) {
  if (pages.loadingFirstPage || !mounted()) return;
  Filter& filter = filters_.at(key);
  if (!filter.loading) return;
  filter.loading = false;
  // The waiters are taken out before anything is published, so a load started in response to the
  // new state collects its own.
  std::vector<std::function<void()>> waiting = std::move(filter.waiting);
  filter.waiting.clear();
  if (pages.firstPageError) {
    // This filter's flag is already down, so the journal shrinks to what the other running loads
    // still need.
    trimJournal();
    JobsListEntry entry = entryOf(key);
    entry.isLoading = false;
    // A quiet background failure leaves the entry's error as it was, and loadedAt too, since only
    // a success sets it.
    if (filter.userInitiated || !entry.jobs) entry.error = pages.firstPageError;
    devWarn("Jobs list load failed", kLog, {{"filter", filterName(key)}},
            engine::describeException(pages.firstPageError));
    publish(key, std::move(entry));
  } else {
    std::vector<JobSummary> rows = pages.items;
    // An empty page says nothing about counts, so the earlier answer stands.
    if (!rows.empty()) {
      lastLoadHadCounts_ =
          std::all_of(rows.begin(), rows.end(), [](const JobSummary& row) { return row.countsReported; });
    }
    // Replays, in order, what changed while the page was on its way. With readsFrom 4 and entries
    // 4, 5 and 6, only 5 and 6 run, each on the rows the one before it left.
    for (const auto& [sequence, mutation] : journal_) {
      if (sequence <= filter.readsFrom) continue;
      if (std::optional<std::vector<JobSummary>> changed = mutation(rows, key)) rows = std::move(*changed);
    }
    trimJournal();
    filter.loadedAt = engine::Clock::current().now();
    publish(key, JobsListEntry{.jobs = std::move(rows), .isLoading = false, .error = nullptr});
  }
  for (auto& wake : waiting) wake();
}

// Drops the entries no running load will replay. With loads started at 3 and 7, everything up to 3
// goes and 4 onwards stays for the slower one; with no load running, the journal empties.
void JobsListNotifier::trimJournal() {
  std::optional<std::uint64_t> oldest;
  for (const auto& [key, filter] : filters_) {
    if (filter.loading) oldest = std::min(oldest.value_or(filter.readsFrom), filter.readsFrom);
  }
  if (!oldest) {
    journal_.clear();
    return;
  }
  std::erase_if(journal_, [&](const auto& entry) { return entry.first <= *oldest; });
}

// Records the mutation even when no shown list changes, because the page still loading may hold
// the job. A filter without rows is passed over and gets the change when its load replays the
// journal. Mutations outlive this call in the journal, so they must capture by value.
void JobsListNotifier::apply(const Mutation& mutation) {
  if (!mounted()) return;
  const bool anyLoading =
      std::any_of(filters_.begin(), filters_.end(), [](const auto& f) { return f.second.loading; });
  if (anyLoading) journal_.emplace_back(++journalSequence_, mutation);
  JobsListState next = state();
  bool changed = false;
  for (auto& [key, entry] : next.entries) {
    if (!entry.jobs) continue;
    if (std::optional<std::vector<JobSummary>> rows = mutation(*entry.jobs, key)) {
      entry.jobs = std::move(*rows);
      changed = true;
    }
  }
  if (changed) setState(std::move(next));
}

// Replaces a pending delayed refresh, then loads the attached filters side by side and waits for
// them all.
engine::Task<void> JobsListNotifier::refresh() {
  eventRefresh_.cancel();
  std::vector<engine::Wakeup> ends;
  std::vector<JobFilter> attached;
  for (auto& [key, filter] : filters_) {
    // Detached filters lose their freshness as well, so the next view to attach loads instead of
    // showing old rows.
    filter.loadedAt.reset();
    if (filter.attached > 0) attached.push_back(key);
  }
  // The keys were collected first because load() publishes, and listeners may add filters
  // meanwhile.
  for (const JobFilter& key : attached) {
    load(key, false);
    Filter& filter = filters_.at(key);
    // The load may have ended already, or never begun when unmounted; waiting for it would then
    // never finish.
    if (!filter.loading) continue;
    engine::Wakeup end;
    filter.waiting.push_back([end] { end.fireLater(); });
    ends.push_back(end);
  }
  for (engine::Wakeup& end : ends) co_await end;
}

void JobsListNotifier::upsert(const JobSummary& summary) {
  apply([summary](const std::vector<JobSummary>& list, const JobFilter& filter) {
    return upserted(list, summary, filter);
  });
}

void JobsListNotifier::remove(const std::string& jobId) {
  apply([jobId](const std::vector<JobSummary>& list,
                const JobFilter&) -> std::optional<std::vector<JobSummary>> {
    if (std::none_of(list.begin(), list.end(), [&](const JobSummary& row) { return row.jobId == jobId; }))
      return std::nullopt;
    std::vector<JobSummary> next;
    for (const JobSummary& row : list) {
      if (row.jobId != jobId) next.push_back(row);
    }
    return next;
  });
}

std::optional<JobSummary> JobsListNotifier::find(const std::string& jobId) const {
  for (const auto& [key, entry] : state().entries) {
    if (!entry.jobs) continue;
    for (const JobSummary& row : *entry.jobs) {
      if (row.jobId == jobId) return row;
    }
  }
  return std::nullopt;
}

void JobsListNotifier::applyJobStatusEvent(const nlohmann::json& event) {
  if (!mounted() || !event.is_object()) return;
  const nlohmann::json* id = nullptr;
  // A null under the first name falls through to the second. The first value that is not null
  // decides, and the event is ignored unless that value is a non-empty string.
  for (const char* name : {"job_id", "JobId"}) {
    const auto found = event.find(name);
    if (found != event.end() && !found->is_null()) {
      id = &*found;
      break;
    }
  }
  if (!id || !id->is_string() || id->get_ref<const std::string&>().empty()) return;
  const std::string jobId = id->get<std::string>();
  // Noted even when no list is loaded yet, since attach() uses it to judge freshness.
  lastEventHadCounts_ = JobSummary::eventHasCounts(event);
  const bool anyLoaded = std::any_of(state().entries.begin(), state().entries.end(),
                                     [](const auto& entry) { return entry.second.jobs.has_value(); });
  if (!anyLoaded) return;
  const utils::UtcInstant now = wallNow();
  // A row from any list serves as the base for lists without the job, so an event can move a job
  // from one filter's list to another's although it carries only part of the row.
  const std::optional<JobSummary> existing = find(jobId);
  const std::optional<JobSummary> fresh = existing ? std::nullopt : JobSummary::fromEvent(event, now);
  if (!existing && !fresh) {
    devInfo("Job status event for a job no list holds; refreshing the lists", kLog, {{"jobId", jobId}});
    eventRefresh_.start(kEventRefreshDelay, [this] {
      if (mounted()) engine::spawn(refresh(), alive(), "jobs list event refresh");
    });
    return;
  }
  // The base is looked up again in the list at hand: on a replay the fetched page may hold a newer
  // row than the one found earlier. When neither gives a base, fresh is set, because the check
  // above returned otherwise.
  apply([jobId, existing, fresh, event, now](
            const std::vector<JobSummary>& list,
            const JobFilter& filter) -> std::optional<std::vector<JobSummary>> {
    const auto own =
        std::find_if(list.begin(), list.end(), [&](const JobSummary& row) { return row.jobId == jobId; });
    std::optional<JobSummary> base = own != list.end() ? std::optional<JobSummary>(*own) : existing;
    const JobSummary next = base ? base->withEvent(event, now) : *fresh;
    return upserted(list, next, filter);
  });
}

const engine::NotifierProvider<JobsListNotifier> jobsListProvider{
    "jobsListProvider", [](engine::Ref& ref) {
      std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
      return std::make_unique<JobsListNotifier>(
          ref, [api](JobFilter filter) { return listJobSummaries(api, std::move(filter)); });
    }};

void registerJobsResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::jobsList, {jobsListProvider, jobTemplatesProvider});
}

// The handler keeps a plain pointer to the container, so the container must outlive the returned
// subscription.
engine::Subscription applyJobStatusEventsToJobsList(engine::ProviderContainer& container) {
  engine::ProviderContainer* c = &container;
  return live::jobEvents.on<live::JobStatusChanged>(container, [c](const live::JobStatusChanged& event) {
    if (!event.jobId || event.jobId->empty()) {
      devWarn("Skipped a job status event without a job id", kLog);
      return;
    }
    // A payload that makes the notifier throw costs only this event: the exception is logged and
    // goes no further.
    try {
      c->read(jobsListProvider.notifier()).applyJobStatusEvent(event.body);
    } catch (const std::exception& e) {
      devError("Job status event not applied", {.name = std::string(kLog), .error = std::string(e.what())});
    }
  });
}

}  // namespace velmora::jobs
