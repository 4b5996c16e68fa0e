#pragma once

// CreateJobTimingPage: when to call (now, or at a time picked) and the caller id: automatic, or one of the
// numbers the account may show, as the registered numbers stand (a ring while they load, a retry after a
// failure, the way to the profile's numbers when none may be shown). A choice that can no longer be shown
// falls back to automatic.

#include <gtkmm/box.h>

#include <functional>
#include <string>

#include "clientcore/features/jobs/state/job_caller_id.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

namespace velmora::jobs {

struct CreateJobTimingPageOptions {
  // Opens the date and time picker.
  std::function<void()> pickSchedule;
  // Opens the choice of the caller id among the block's numbers.
  std::function<void(const CallerIdBlock& block)> chooseCallerId;
};

class CreateJobTimingPage : public Gtk::Box {
 public:
  CreateJobTimingPage(const CreateJobPage& wizard, CreateJobTimingPageOptions options);

 private:
  void whenToCall();
  void callerIdSelector();
  // Read only, in the look of a text field; with `onTap` the whole field is one button.
  Gtk::Widget* callerIdField(const std::string& text, Gtk::Widget* leading, std::function<void()> onTap);

  CreateJobPage wizard_;
  CreateJobTimingPageOptions options_;
};

}  // namespace velmora::jobs
