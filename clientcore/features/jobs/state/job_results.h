#pragma once

// The aggregated results of a call task as its overview shows them: how many recipients finished, how
// many calls came to each outcome, why calls failed (the three most frequent dispositions of the failed
// recipients' attempts, out of all their attempts with a disposition), and the values collected per data key.
// Computed once for a loaded job (the page keeps it until the next load), from the service's totals where it
// sends them and from the recipients otherwise. Outcome and failure labels are the catalog's wording of the
// codes.
//
//   const JobResultsOverview overview = aggregateJobResults(texts, job, "en");

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

struct JobResultsOverview {
  struct Count {
    std::string label;
    std::int64_t count = 0;
    bool operator==(const Count&) const = default;
  };
  struct Collected {
    std::string label;  // the data key, humanised
    std::vector<Count> values;
    bool operator==(const Collected&) const = default;
  };
  std::int64_t finished = 0;
  std::int64_t total = 0;
  std::vector<Count> outcomes;      // most frequent first, then by label
  std::vector<Count> failures;      // at most three dispositions, most frequent first (ties: first met)
  std::int64_t failedAttempts = 0;  // the attempts counted for the failures' shares
  std::vector<Collected> collected;

  bool started() const { return finished > 0; }
  bool operator==(const JobResultsOverview&) const = default;
};

// Why a failed recipient's call failed: the failure message of its latest attempt that has one, else the
// label of its latest disposition, else its result's outcome; none when nothing says.
std::optional<std::string> jobTargetFailureReason(const AppLocalizations& t, const JobTarget& target);
// Why a failed single call failed: the reason of the first failed recipient that has one; none when nothing
// says.
std::optional<std::string> jobSingleFailureReason(const AppLocalizations& t, const JobResponse& job);

// count x 100 / total rounded to a whole number, halves up; 0 without a total.
std::int64_t percentOf(std::int64_t count, std::int64_t total);

JobResultsOverview aggregateJobResults(const AppLocalizations& t, const JobResponse& job,
                                       std::string_view localeTag);

// The overview of the job a page shows, computed again only when the job changed (another job, its update
// time, status, recipients or their progress) or the language did: the page's rebuilds in between (a poll
// that brings the same job back, a filter chip, a recipient opened) reuse it.
//
//   const JobResultsOverview& shown = cache.get(texts, job, "en");
class JobResultsCache {
 public:
  const JobResultsOverview& get(const AppLocalizations& t, const JobResponse& job,
                                std::string_view localeTag);
  // How many times it computed (for the page's tests and the bench).
  std::int64_t computations() const { return computations_; }

 private:
  static std::string keyOf(const JobResponse& job, std::string_view localeTag);

  std::optional<std::pair<std::string, JobResultsOverview>> held_;
  std::int64_t computations_ = 0;
};

}  // namespace velmora::jobs
