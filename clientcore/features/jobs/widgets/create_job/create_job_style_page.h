#pragma once

// CreateJobStylePage: the voice and style of the call: the tone, the persona, the AI model and its voice
// (the template's model and voice shown as inherited).

#include <gtkmm/box.h>

#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

namespace velmora::jobs {

class CreateJobStylePage : public Gtk::Box {
 public:
  explicit CreateJobStylePage(const CreateJobPage& wizard);

 private:
  void tones();
  void modelAndVoice();

  CreateJobPage wizard_;
};

}  // namespace velmora::jobs
