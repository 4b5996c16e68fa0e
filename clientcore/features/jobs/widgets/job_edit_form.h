#pragma once

// JobEditForm: the job detail's edit form of a task that has not ended ("Edit call task"): the objective and
// context, the tone, the persona, the questions, outcomes, data to collect and limits while the task is
// neither over nor calling, and, while its schedule may change, when to call and the recipients' names. It
// edits the page's JobEditDraft in place and says so through `onChanged`; the page owns the draft, the text
// controllers and the date and time picker, and is built once when editing starts.

#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/jobs/state/job_edit_draft.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {
class AppCapsuleTabs;
}  // namespace velmora::widgets

namespace velmora::jobs {

struct JobEditFormOptions {
  std::shared_ptr<widgets::TextController> objective;
  std::shared_ptr<widgets::TextController> context;
  // The recipients' name fields, by target id.
  std::map<std::string, std::shared_ptr<widgets::TextController>> targetNames;
  // The draft changed.
  std::function<void()> onChanged;
  // Opens the date and time picker of the start.
  std::function<void()> pickSchedule;
};

class JobEditForm : public Gtk::Box {
 public:
  // The page's draft outlives the form.
  JobEditForm(std::shared_ptr<const AppLocalizations> texts, const JobResponse& job, JobEditDraft& draft,
              JobEditFormOptions options);

  // Shows the draft's start (after the picker answered, or went).
  void showScheduleTime();

 private:
  void textFields();
  void toneChips();
  void missionLists();
  void schedule();
  void recipientNames(const JobResponse& job);

  std::shared_ptr<const AppLocalizations> texts_;
  JobEditDraft& draft_;
  JobEditFormOptions options_;
  widgets::AppCapsuleTabs* scheduleTabs_ = nullptr;
  Gtk::Box* scheduleTime_ = nullptr;
};

}  // namespace velmora::jobs
