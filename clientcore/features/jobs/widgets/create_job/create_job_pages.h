#pragma once

// makeCreateJobPage(): the page of a section of the create-job wizard, with the screen's actions the pages
// call back into (their work outlives a page, which goes with the next render); the recovery panel that
// stands in their place; and where the focus lands after a render.

#include <gtkmm/box.h>
#include <gtkmm/widget.h>

#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/models/jobs/job_template.h"
#include "clientcore/features/jobs/state/job_submission_flow.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_people_page.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_review_page.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_timing_page.h"

namespace velmora::jobs {

struct CreateJobPageActions {
  // The hub's chips: the details on a variable's field.
  std::function<void(const std::string& key)> editDetail;
  // The templates page: a template chosen (none: the blank draft), and a refresh after a failed one.
  std::function<void(std::optional<JobTemplate>)> selectTemplate;
  std::function<void()> retryTemplates;
  // The recipients page: a number chosen in, or typed into, the search.
  CreateJobPeoplePage::Select selectRecipient;
  // The plan page: the picker of connected tools.
  std::function<void()> pickTools;
  CreateJobTimingPageOptions timing;
  CreateJobReviewPageOptions review;
};

// The recovery panel that replaces the pages while the journal holds a request that needs the user.
struct CreateJobRecoveryActions {
  std::function<void()> onLoad;
  std::function<void()> onCheck;
  std::function<void()> onRetry;
  std::function<void()> onDiscard;
};
Gtk::Widget* makeCreateJobRecoveryPanel(const AppLocalizations& texts, const JobSubmissionFlowState& state,
                                        CreateJobRecoveryActions actions);

// Gives the focus to the control of `automationId` under `root` (the editable of a field, the row of the
// tools tile, the remove button of a recipient's chip) once it is mapped; a recipient's chip is built and
// brought into view first, after the page's first layout when it has none yet. The back button, which the
// desktop's title bar may have taken, falls back to the page's first control, else the bottom bar's.
void focusWizardControl(Gtk::Widget& root, Gtk::Box& page, Gtk::Box& footer, const std::string& automationId);

Gtk::Widget* makeCreateJobPage(TaskSection section, const CreateJobPage& wizard,
                               const CreateJobPageActions& actions);

}  // namespace velmora::jobs
