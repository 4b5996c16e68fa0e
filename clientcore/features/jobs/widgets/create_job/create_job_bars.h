#pragma once

// The create-job wizard's header and bottom bar, built again with every render. The header: the back
// button, the section's title and, on the hub, the templates and the overflow actions (details, save as
// template). The bottom bar: the section's primary action (done, review, launch, look at or add the pasted
// numbers) under the hub's rehearsal call.

#include <gtkmm/box.h>

#include <functional>

#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

namespace velmora::jobs {

struct CreateJobHeaderOptions {
  TaskSection section = TaskSection::draft;
  // The recovery panel stands in place of the pages: no actions.
  bool blocked = false;
  // The draft may be saved as a template now.
  bool canSave = false;
  std::function<void()> onBack;
  std::function<void()> onSave;
};

widgets::AppPageHeader* makeCreateJobHeader(const CreateJobPage& wizard, CreateJobHeaderOptions options);

struct CreateJobFooterOptions {
  TaskSection section = TaskSection::draft;
  bool submitting = false;
  bool testCalling = false;
  // The service takes calling jobs now.
  bool available = true;
  std::function<void()> onTestCall;
  std::function<void()> onSubmit;
  std::function<void()> onPreviewOrAdd;
};

// Fills the emptied `footer`.
void fillCreateJobFooter(Gtk::Box& footer, const CreateJobPage& wizard, CreateJobFooterOptions options);

}  // namespace velmora::jobs
