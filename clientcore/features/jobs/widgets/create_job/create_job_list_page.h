#pragma once

// CreateJobListPage: one section of the call plan as the draft holds it, read only: its questions, data to
// collect, outcomes, or limits (what not to share, what not to discuss), with the variables filled in; the
// section's title alone when it is empty.

#include <gtkmm/box.h>

#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

namespace velmora::jobs {

class CreateJobListPage : public Gtk::Box {
 public:
  CreateJobListPage(const CreateJobPage& wizard, TaskSection section);
};

}  // namespace velmora::jobs
