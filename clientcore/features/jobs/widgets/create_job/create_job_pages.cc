/*
 * Turns the wizard's state into widgets and puts the keyboard focus back after a render. A section
 * value picks one page class, which gets the wizard handle and just the callbacks it uses; the
 * recovery panel is built from the submission flow's state instead. Focus goes by automation id,
 * so the page must already be in the tree under `root` when focusWizardControl() runs. The
 * builders return managed widgets, which belong to the container they are added to.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_pages.h"

#include <string>
#include <string_view>
#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_details_page.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_draft_page.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_list_page.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_plan_page.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_style_page.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_templates_page.h"
#include "clientcore/features/jobs/widgets/create_job/recipient_chips.h"
#include "clientcore/features/jobs/widgets/job_submission_recovery_panel.h"

namespace velmora::jobs {

Gtk::Widget* makeCreateJobRecoveryPanel(const AppLocalizations& texts, const JobSubmissionFlowState& state,
                                        CreateJobRecoveryActions actions) {
  // Stays empty without an error, so the panel gets no message. A storage failure has its own text
  // and is tested first; other errors go through getErrorMessage().
  std::optional<std::string> message;
  if (state.error) {
    message = state.storageFailed() ? texts.jobsSubmissionStorageUnavailable()
                                    : getErrorMessage(state.error, texts);
  }
  // Loading the pending request and recovering it both count as busy. `actions` came in by value,
  // so its callbacks can be moved out here.
  return Gtk::make_managed<JobSubmissionRecoveryPanel>(
      texts, JobSubmissionRecoveryOptions{.pending = state.pending,
                                          .busy = state.loadingPending || state.recovering,
                                          .notReceived = state.notReceived,
                                          .errorMessage = message,
                                          .discardable = state.discardable(),
                                          .onLoad = std::move(actions.onLoad),
                                          .onCheck = std::move(actions.onCheck),
                                          .onRetry = std::move(actions.onRetry),
                                          .onDiscard = std::move(actions.onDiscard)});
}

void focusWizardControl(Gtk::Widget& root, Gtk::Box& page, Gtk::Box& footer,
                        const std::string& automationId) {
  // A recipient's chip may not be built yet: the chips build it and hand it the focus.
  constexpr std::string_view kChip = "create_job.people.chip.";
  // The trailing dot keeps the container's own id, "create_job.people.chips", from matching this
  // prefix.
  if (automationId.starts_with(kChip)) {
    auto* chips = dynamic_cast<RecipientChips*>(widgets::findByAutomationId(root, "create_job.people.chips"));
    if (chips) {
      // The rest of the id must begin with digits, as std::stoul throws otherwise:
      // "create_job.people.chip.3" passes 3 to focusChip().
      chips->focusChip(std::stoul(automationId.substr(kChip.size())));
      return;
    }
  }
  // The lookup may find nothing. The casts below then yield null as well, and `target` stays null
  // until the mapped check.
  Gtk::Widget* target = widgets::findByAutomationId(root, automationId);
  // These wrappers are not what takes the focus, so each is swapped for its inner control. A chip
  // without a delete button stays the target itself.
  if (auto* field = dynamic_cast<widgets::AppTextField*>(target)) target = &field->editable();
  if (auto* tile = dynamic_cast<widgets::IntegrationToolsTile*>(target)) target = &tile->row().target();
  if (auto* chip = dynamic_cast<widgets::AppChip*>(target); chip && chip->deleteButton())
    target = chip->deleteButton();
  if (target && target->get_mapped()) {
    target->grab_focus();
  } else if (automationId == "create_job.back" && !page.child_focus(Gtk::DIR_TAB_FORWARD)) {
    // Reached when child_focus() on the page, called in the condition above, found nothing to
    // focus. Other ids that are missing or unmapped leave the focus where it is.
    static_cast<void>(footer.child_focus(Gtk::DIR_TAB_FORWARD));
  }
}

Gtk::Widget* makeCreateJobPage(TaskSection section, const CreateJobPage& wizard,
                               const CreateJobPageActions& actions) {
  switch (section) {
    case TaskSection::draft:
      return Gtk::make_managed<CreateJobDraftPage>(wizard, actions.editDetail);
    case TaskSection::templates:
      return Gtk::make_managed<CreateJobTemplatesPage>(wizard, actions.selectTemplate,
                                                       actions.retryTemplates);
    case TaskSection::people:
      return Gtk::make_managed<CreateJobPeoplePage>(wizard, actions.selectRecipient);
    case TaskSection::details:
      return Gtk::make_managed<CreateJobDetailsPage>(wizard);
    case TaskSection::plan:
      return Gtk::make_managed<CreateJobPlanPage>(wizard, actions.pickTools);
    case TaskSection::timing:
      return Gtk::make_managed<CreateJobTimingPage>(wizard, actions.timing);
    case TaskSection::style:
      return Gtk::make_managed<CreateJobStylePage>(wizard);
    // Four sections share one page class, so the section is passed on to tell them apart.
    case TaskSection::questions:
    case TaskSection::outcomes:
    case TaskSection::data:
    case TaskSection::limits:
      return Gtk::make_managed<CreateJobListPage>(wizard, section);
    case TaskSection::review:
      return Gtk::make_managed<CreateJobReviewPage>(wizard, actions.review);
  }
  // With no default label, compilers can warn about a section left out of the switch. A value that
  // matches no case gets the draft page.
  return Gtk::make_managed<CreateJobDraftPage>(wizard, actions.editDetail);
}

}  // namespace velmora::jobs
