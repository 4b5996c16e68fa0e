#pragma once

// CreateJobPeoplePage: the wizard's recipients. A chip per recipient (removable), the search of contacts and
// recent calls and texts (or a typed number), the paste field for many numbers, and what the last look at
// the paste gave: the duplicates counted, the numbers refused with their reasons, the numbers to add.

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

namespace velmora::jobs {

class CreateJobPeoplePage : public Gtk::Box {
 public:
  using Select = std::function<void(const std::string& number, const std::optional<std::string>& name)>;

  // `select` adds a number chosen in, or typed into, the search.
  CreateJobPeoplePage(const CreateJobPage& wizard, Select select);

 private:
  void recipientChips();
  void searchAndPaste(Select select);
  void pastePreview(const BulkNumbersPreview& preview);

  CreateJobPage wizard_;
};

}  // namespace velmora::jobs
