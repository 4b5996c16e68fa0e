#pragma once

// JobDetailScreen ("/job/:id"): one call task: the hero (objective and status), the pause banner, the
// overview of a batch (finished recipients, outcomes, why calls failed, collected values), the details, the
// context, the recipients with their results (outcome, summary, analysis, collected data, call attempts and
// transcript, retry and change of the call time) and, for a single call, its results. The overflow menu
// pauses, exports, cancels and deletes; the bottom action resumes a paused task or retries its failed calls.
// The job is kept fresh by JobDetailNotifier (polling while calling, live status events), which the page
// watches; the polling ends with the page. The edit mode is JobDetailEditor's. The export is saved where the
// user chooses. F5 and the refresh button reload.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "clientcore/core/widgets/app_page.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/jobs/state/job_detail_notifier.h"
#include "clientcore/features/jobs/state/job_edit_draft.h"
#include "clientcore/features/jobs/state/job_results.h"
#include "clientcore/features/jobs/state/job_target_budget.h"
#include "clientcore/features/jobs/widgets/job_detail_editor.h"
#include "clientcore/features/jobs/widgets/job_recipient_rows.h"
#include "clientcore/features/jobs/widgets/job_target_budget_view.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::jobs {

class JobDetailScreen : public widgets::AppPage {
 public:
  JobDetailScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                  engine::ProviderContainer& container);
  ~JobDetailScreen() override;

  JobDetailNotifier& notifier() const { return container_.read(jobDetailProvider(jobId_).notifier()); }
  // Opens or closes the detail of the recipient at `position`.
  void toggleTarget(std::size_t position);
  // The recipients filter ("all", "success", "failed", "pending"); kept across the job's reloads.
  const std::string& targetFilter() const { return targetFilter_; }
  void selectTargetFilter(std::string filter);

  // The edit form of a task that has not ended ("Edit call task" in the menu).
  void enterEditMode();
  bool isEditing() const { return editor_.editing(); }
  bool isDirty() const { return editor_.dirty(); }
  const JobEditDraft& draft() const { return editor_.draft(); }

 private:
  void render();
  void updateHeader();
  void renderContent(const JobResponse& job);
  void renderFooter();
  Gtk::Widget* targetDetail(const JobResponse& job, std::size_t position, bool explainFailure = true);
  // The detail of the recipient at `position` of the job shown now.
  Gtk::Widget* shownTargetDetail(std::size_t position);
  Gtk::Widget* budgetView(const JobResponse& job, const JobTarget& target);
  void run(engine::Task<void> task, std::string name);
  // Dialogs open over this screen.
  widgets::ModalContext modal();
  void act(std::string action);
  void confirmCancel();
  void confirmDelete();
  void retryFailed();
  void retryTarget(std::size_t position);
  void changeCallTime(std::size_t position);
  void exportResults();
  void notifyFailure(std::exception_ptr error, const std::string& prefix = "");
  void back();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::string jobId_;
  std::set<std::size_t> expanded_;
  std::string targetFilter_ = "all";
  // The credit limit of each recipient whose detail was opened, kept across the page's rebuilds, and the
  // view that shows it now.
  struct Budget {
    std::unique_ptr<JobTargetBudget> state;
    JobTargetBudgetView* view = nullptr;
  };
  std::map<std::string, Budget> budgets_;
  // The recipients whose estimate was asked for.
  std::set<std::string> estimates_;
  JobResultsCache overview_;
  JobDetailEditor editor_{
      texts_, *this,
      JobDetailEditorHooks{.notifier = [this]() -> JobDetailNotifier& { return notifier(); },
                           .render = [this] { render(); },
                           .failed = [this](std::exception_ptr e) { notifyFailure(e); }}};
  engine::AliveToken alive_;
  // The recipients' rows, built as the page's view comes near them and kept across renders; the last member,
  // so that the rows go before what their details use.
  JobRecipientRows recipients_{
      texts_, JobRecipientRowsOptions{.toggle = [this](std::size_t i) { toggleTarget(i); },
                                      .detail = [this](std::size_t i) { return shownTargetDetail(i); }}};
};

}  // namespace velmora::jobs
