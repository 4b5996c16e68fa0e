#pragma once

// The views of a call task's totals on the job detail page: the overview card (finished, successful,
// failed, calling and pending recipients, credits, call time and when calls were placed), the outcome
// breakdown with each outcome's share, one card per collected data key (yes/no counts, number statistics,
// the most frequent values or sample answers), and why calls failed. All are built from the loaded job
// alone and never fail on missing values: an absent number reads "–", a share of nothing 0 %.

#include <gtkmm/box.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/features/jobs/state/job_results.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

struct JobOverviewCardOptions {
  std::optional<std::int64_t> totalTargets;  // none: no recipient rows (a single call)
  std::int64_t finishedTargets = 0;
  std::int64_t successful = 0;
  std::int64_t failed = 0;
  std::int64_t inProgress = 0;
  std::int64_t pending = 0;
  std::optional<std::int64_t> creditsUsed;
  bool costPending = false;
  std::optional<std::int64_t> callTimeSeconds;
  std::optional<utils::UtcInstant> firstCallAt;
  std::optional<utils::UtcInstant> lastCallAt;
  std::optional<std::string> note;
};

// A label and its value, one row of a card; the value in `valueCss` (a text colour class).
Gtk::Widget* makeJobFactRow(const std::string& label, const std::string& value, bool tabular = false,
                            std::string_view valueCss = {}, Gtk::Widget* badge = nullptr);

// The heading, the card and its footers; null when there is nothing to show.
Gtk::Widget* makeJobOverviewCard(const AppLocalizations& t, const JobOverviewCardOptions& options);

// When the calls were placed: the first call's date and time, and the last call's time (its date too on
// another day) when it came a minute or more later.
std::string jobCallRange(const AppLocalizations& t, utils::UtcInstant start,
                         std::optional<utils::UtcInstant> end);

// Null when there is no outcome or their counts add up to 0.
Gtk::Widget* makeOutcomesBreakdown(const AppLocalizations& t,
                                   const std::vector<std::pair<std::string, std::int64_t>>& outcomes,
                                   const std::optional<std::vector<JobOutcome>>& possibleOutcomes,
                                   const std::function<std::string(const std::string&)>& labelFor);

Gtk::Widget* makeAggregatedFieldCard(const AppLocalizations& t, const std::string& fieldKey,
                                     const AggregatedField& field);

// "Why calls failed" with each disposition's count and share; null without counted attempts.
Gtk::Widget* makeFailureBreakdownCard(const AppLocalizations& t, const JobResultsOverview& results);

}  // namespace velmora::jobs
