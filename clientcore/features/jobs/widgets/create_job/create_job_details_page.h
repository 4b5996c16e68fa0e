#pragma once

// CreateJobDetailsPage: the values of the draft's shared variables, then the template's recipient fields for
// one recipient (a chip per recipient chooses which, from two on). The field the wizard was opened on takes
// the focus; one that lacks a value says so.

#include <gtkmm/box.h>

#include <string>
#include <vector>

#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

namespace velmora::jobs {

class CreateJobDetailsPage : public Gtk::Box {
 public:
  explicit CreateJobDetailsPage(const CreateJobPage& wizard);

 private:
  // The fields of the shared variables; the one to focus lands in `focus`.
  void sharedFields(const std::vector<std::string>& keys, Gtk::Widget*& focus);
  void recipientChooser();
  void recipientFields(const std::vector<TargetField>& fields, Gtk::Widget*& focus);

  CreateJobPage wizard_;
};

}  // namespace velmora::jobs
