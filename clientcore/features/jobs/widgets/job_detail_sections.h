#pragma once

// The job detail's sections that only show the loaded task, and the small parts the page builds its rows
// from: the hero (objective, status, recipients, progress), the pause banner, a batch's overview (totals,
// outcomes, collected data, why calls failed), the details (start, tone, persona), a single call's overview,
// the recipients with their filter, and the results of one recipient's call (outcome, summary, analysis,
// collected data, answers, transcript). The page decides which it shows and handles what they lead to.

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/jobs/state/job_results.h"
#include "clientcore/features/jobs/widgets/job_recipient_rows.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

Gtk::Widget* makeJobDetailHero(const AppLocalizations& t, const JobResponse& job);
// `viewPlans` opens the plans, for a pause that offers them.
Gtk::Widget* makeJobPauseBanner(const AppLocalizations& t, const JobResponse& job, const std::string& message,
                                std::function<void()> viewPlans);
// Read once per loaded job through `cache`: a poll that brings the same job back reuses it.
Gtk::Widget* makeJobDetailOverview(const AppLocalizations& t, const JobResponse& job, JobResultsCache& cache);
Gtk::Widget* makeJobDetailFacts(const AppLocalizations& t, const JobResponse& job);
// A single call's overview from its attempts: the credits of the settled ones, the call time and when the
// calls were placed; null before any attempt while nothing is pending.
Gtk::Widget* makeSingleCallOverview(const AppLocalizations& t, const JobResponse& job);
// Why a failed single call failed ("No reason was reported." when nothing says).
Gtk::Widget* makeJobSingleFailureCard(const AppLocalizations& t, const JobResponse& job);
// `openLink` opens an address of the summary. A failed recipient without a result says why it failed unless
// `explainFailure` is false (a single call's page says it above, for the whole call).
Gtk::Widget* makeJobTargetResults(const AppLocalizations& t, const JobTarget& target,
                                  std::function<void(const std::string& url)> openLink,
                                  bool explainFailure = true);

// The recipients section: the filter chips from a few recipients on, and a row per recipient the filter
// keeps, in the job's order, with the detail of the open ones (`rows`, kept by the page across its renders).
struct JobRecipientsOptions {
  const std::string& filter;
  const std::set<std::size_t>& expanded;
  std::function<void(std::string filter)> selectFilter;
  JobRecipientRows& rows;
};
Gtk::Widget* makeJobRecipients(const AppLocalizations& t, const JobResponse& job,
                               const JobRecipientsOptions& options);

// The parts.
Gtk::Label* jobDetailText(const std::string& text, std::string_view css = theme::css::kTextPrimary,
                          bool wrap = true);
Gtk::Widget* jobDetailCard(Gtk::Widget& child, const std::string& id);
// A label and its value, one row of a card.
Gtk::Widget* jobDetailFactRow(const std::string& label, const std::string& value);
Gtk::Button* jobDetailButton(const std::string& label, std::string_view css,
                             std::optional<widgets::Glyph> icon, const std::string& id);
std::chrono::system_clock::time_point jobDetailWall(utils::UtcInstant instant);
std::string jobDetailLocaleTag(const AppLocalizations& t);

}  // namespace velmora::jobs
