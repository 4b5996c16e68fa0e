#pragma once

// CreateJobTemplatesPage: the wizard's choice of a template. The way to the templates screen, the blank
// draft, and the user's and the service's templates as the templates notifier holds them (a bar while they
// load, a retry after a failed refresh); the one the draft was built from is marked.

#include <gtkmm/box.h>

#include <functional>
#include <optional>

#include "clientcore/core/models/jobs/job_template.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

namespace velmora::jobs {

class CreateJobTemplatesPage : public Gtk::Box {
 public:
  // `select` gets the chosen template, none for the blank draft; `retry` refreshes the templates (the
  // screen's work: the page goes with the next render).
  CreateJobTemplatesPage(const CreateJobPage& wizard, std::function<void(std::optional<JobTemplate>)> select,
                         std::function<void()> retry);
};

}  // namespace velmora::jobs
