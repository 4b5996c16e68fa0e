/*
 * Condenses a job's recipients into what a results view shows: counted outcomes, the leading
 * failure causes and the collected answers, along with a readable reason for a failure. Raw codes
 * are counted or looked up first and put into the user's language through the wording helpers.
 * JobResultsCache keeps the latest overview, so that repeated calls for an unchanged job skip the
 * counting.
 */
#include "clientcore/features/jobs/state/job_results.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "clientcore/features/jobs/state/job_wording.h"

namespace velmora::jobs {
namespace {

using Count = JobResultsOverview::Count;

// Highest count first. The map yields labels in alphabetical order and the stable sort keeps it
// for ties: b 2, a 2, c 5 becomes c, a, b.
std::vector<Count> sorted(const std::map<std::string, std::int64_t>& counts) {
  std::vector<Count> out;
  for (const auto& [label, count] : counts) out.push_back({label, count});
  std::stable_sort(out.begin(), out.end(), [](const Count& a, const Count& b) { return a.count > b.count; });
  return out;
}

}  // namespace

// Looks from the newest attempt back, first for a message in any attempt and only then for a
// disposition. An older attempt's message therefore wins over a newer attempt's bare disposition;
// the recipient's outcome is the last resort.
std::optional<std::string> jobTargetFailureReason(const AppLocalizations& t, const JobTarget& target) {
  if (target.attempts) {
    for (auto at = target.attempts->rbegin(); at != target.attempts->rend(); ++at) {
      if (std::optional<std::string> message = jobAttemptFailureMessage(t, *at)) return message;
    }
    for (auto at = target.attempts->rbegin(); at != target.attempts->rend(); ++at) {
      if (at->disposition && !at->disposition->empty()) return humanizeJobDisposition(t, *at->disposition);
    }
  }
  if (target.result && target.result->outcome && !target.result->outcome->empty())
    return humanizeJobOutcome(t, *target.result->outcome);
  return std::nullopt;
}

std::optional<std::string> jobSingleFailureReason(const AppLocalizations& t, const JobResponse& job) {
  for (const JobTarget& target : job.targets) {
    if (!target.isFailed()) continue;
    // A failed recipient without a known reason is passed over, so the reason may come from a
    // later one.
    if (std::optional<std::string> reason = jobTargetFailureReason(t, target)) return reason;
  }
  return std::nullopt;
}

// Rounds halves up: 1 of 8 is 12.5 and gives 13, 1 of 3 gives 33. A total below 1 gives 0 and
// avoids the division.
std::int64_t percentOf(std::int64_t count, std::int64_t total) {
  if (total < 1) return 0;
  return static_cast<std::int64_t>(
      std::floor(static_cast<double>(count) * 100.0 / static_cast<double>(total) + 0.5));
}

JobResultsOverview aggregateJobResults(const AppLocalizations& t, const JobResponse& job,
                                       std::string_view localeTag) {
  JobResultsOverview overview;
  overview.total = static_cast<std::int64_t>(job.targets.size());
  overview.finished = job.finishedTargets();
  std::map<std::string, std::int64_t> outcomes;
  std::vector<Count> failures;  // by disposition, in the order first met
  std::map<std::string, std::map<std::string, std::int64_t>> collected;
  for (const JobTarget& target : job.targets) {
    if (target.result && target.result->outcome && !target.result->outcome->empty())
      outcomes[humanizeJobOutcome(t, *target.result->outcome)] += 1;
    // Counts attempts, not recipients: one failed recipient with three attempts that carry a
    // disposition adds 3 to failedAttempts.
    if (target.isFailed() && target.attempts) {
      for (const JobAttempt& attempt : *target.attempts) {
        if (!attempt.disposition || attempt.disposition->empty()) continue;
        const auto found = std::find_if(failures.begin(), failures.end(),
                                        [&](const Count& one) { return one.label == *attempt.disposition; });
        if (found == failures.end()) {
          failures.push_back({*attempt.disposition, 1});
        } else {
          ++found->count;
        }
        ++overview.failedAttempts;
      }
    }
    if (target.result && target.result->collectedData && target.result->collectedData->is_object()) {
      // Counts equal answers per field by their formatted text, so values that read the same in
      // this locale share one count. Values without a text are skipped.
      for (const auto& [key, value] : target.result->collectedData->items()) {
        if (const std::optional<std::string> text = formatCollectedValue(t, value, localeTag))
          collected[key][*text] += 1;
      }
    }
  }
  // The service's totals, where it keeps them, stand for the whole job (it may hold more recipients than
  // one answer lists).
  if (job.aggregateResults) {
    const JobAggregateResults& totals = *job.aggregateResults;
    // A total of 0 leaves the figures counted from the listed recipients in place.
    if (totals.totalTargets > 0) {
      overview.total = totals.totalTargets;
      overview.finished = totals.completed + totals.failed;
    }
    // The counted outcomes are replaced, since adding the totals would count the listed recipients
    // twice. The += joins different codes that share one wording.
    if (totals.outcomes && !totals.outcomes->empty()) {
      outcomes.clear();
      for (const auto& [outcome, count] : *totals.outcomes) outcomes[humanizeJobOutcome(t, outcome)] += count;
    }
  }
  overview.outcomes = sorted(outcomes);
  std::stable_sort(failures.begin(), failures.end(),
                   [](const Count& a, const Count& b) { return a.count > b.count; });
  // Cut after the sort, so the three most frequent stay, with ties in the order first met.
  // failedAttempts still includes the dropped ones.
  if (failures.size() > 3) failures.resize(3);
  for (Count& one : failures) one.label = humanizeJobDisposition(t, one.label);
  overview.failures = std::move(failures);
  for (const auto& [key, values] : collected)
    overview.collected.push_back({humanizeJobToken(key), sorted(values)});
  return overview;
}

// Holds what tells one state of a job from another, plus the locale, because the texts depend on
// it. A new input of the overview that can change without updatedAt needs a place here.
std::string JobResultsCache::keyOf(const JobResponse& job, std::string_view localeTag) {
  return job.jobId + '\n' + utils::formatUtcInstant(job.updatedAt) + '\n' + job.status + '\n' +
         std::to_string(job.targets.size()) + '\n' + std::to_string(job.finishedTargets()) + '\n' +
         std::string(localeTag);
}

// Holds a single overview, so switching between two jobs computes each time. The returned
// reference lasts until a call with another key replaces the held value.
const JobResultsOverview& JobResultsCache::get(const AppLocalizations& t, const JobResponse& job,
                                               std::string_view localeTag) {
  std::string key = keyOf(job, localeTag);
  if (!held_ || held_->first != key) {
    held_.emplace(std::move(key), aggregateJobResults(t, job, localeTag));
    ++computations_;
  }
  return held_->second;
}

}  // namespace velmora::jobs
