#pragma once

// JobsHomeScreen ("/jobs"): the account's call tasks, newest first, with filter chips (all, scheduled,
// calling, completed, failed), one row per task (objective, status, progress or recipients, creation time)
// that opens its detail, the empty, loading and failed states, and "New call task" while outgoing AI calls
// are available. The list is the jobs list notifier's entry of the chosen filter: the screen attaches to the
// filter it shows and detaches when it goes or the filter changes. F5 and the refresh button reload.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/app_page.h"
#include "clientcore/core/widgets/lazy_rows.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/jobs/records/job_summary.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::jobs {

class JobsListNotifier;

class JobsHomeScreen : public widgets::AppPage {
 public:
  JobsHomeScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                 engine::ProviderContainer& container);
  ~JobsHomeScreen() override;

  // The filters of the chips, in order (none: all).
  static const std::vector<std::optional<std::string>>& filters();

 private:
  void render();
  void renderChips();
  void select(std::optional<std::string> filter);
  void syncAttachment();
  widgets::TapTarget* row(const JobSummary& summary);
  // Row `index` of the list: the job shown there in its place in the card.
  Gtk::Widget* rowAt(std::size_t index);
  // Rows of one place in the card and one kind of task (jobRowKind) are handed on to each other: a row that
  // scrolls away shows the next task of its kind.
  std::string rowKind(std::size_t index) const;
  bool rebindRow(Gtk::Widget& row, std::size_t index);
  Gtk::Widget* empty();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::optional<std::string> filter_;
  // The notifier and filter attached to, and the last list shown with its filter.
  JobsListNotifier* attached_ = nullptr;
  std::optional<std::string> attachedFilter_;
  std::optional<std::vector<JobSummary>> lastShown_;
  // The jobs the rows show now, and the rows, built as they come into view.
  std::vector<JobSummary> shownJobs_;
  widgets::LazyRows* rows_ = nullptr;
  Gtk::Box status_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* chips_ = nullptr;
  sigc::connection pendingAttach_;
};

}  // namespace velmora::jobs
