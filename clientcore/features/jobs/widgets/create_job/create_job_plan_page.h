#pragma once

// CreateJobPlanPage: the call plan's sections (questions, data, outcomes, limits) with their counts, and the
// connected tools the call may use.

#include <gtkmm/box.h>

#include <functional>

#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

namespace velmora::jobs {

class CreateJobPlanPage : public Gtk::Box {
 public:
  // `pickTools` opens the picker of connected tools.
  CreateJobPlanPage(const CreateJobPage& wizard, std::function<void()> pickTools);
};

}  // namespace velmora::jobs
