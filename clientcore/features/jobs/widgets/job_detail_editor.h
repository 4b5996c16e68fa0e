#pragma once

// JobDetailEditor: the job detail's edit mode for a task that has not ended: the draft and the form's text
// controllers, the page's own header meanwhile (close and save), the question before edits are dropped, and
// the save, which asks first outside the recipients' calling hours. The save itself is the job detail
// notifier's (JobDetailNotifier::saveEdit); this only starts it and shows how it went. The page owns it and
// asks it for the form when the mode starts; the job's reloads meanwhile leave the form as it is.
//
//   JobDetailEditor editor(texts, page, {.notifier = ..., .render = ..., .failed = ...});
//   editor.enter(job);                            // then the page renders: editor.takeForm(job)

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "clientcore/core/widgets/app_page.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/jobs/state/job_detail_notifier.h"
#include "clientcore/features/jobs/state/job_edit_draft.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"

namespace Gtk {
class Button;
class Widget;
}  // namespace Gtk

namespace velmora::widgets {
class BusyButton;
}  // namespace velmora::widgets

namespace velmora::jobs {
class JobEditForm;

struct JobDetailEditorHooks {
  // The page's notifier, read when needed.
  std::function<JobDetailNotifier&()> notifier;
  // The mode began or ended: the page draws itself again.
  std::function<void()> render;
  // A save failed: the page tells it.
  std::function<void(std::exception_ptr)> failed;
};

class JobDetailEditor {
 public:
  JobDetailEditor(std::shared_ptr<const AppLocalizations> texts, widgets::AppPage& page,
                  JobDetailEditorHooks hooks);

  // Starts editing `job` (nothing for a task that ended) and has the page render.
  void enter(const JobResponse& job);
  bool editing() const { return editing_; }
  bool dirty() const { return dirty_; }
  const JobEditDraft& draft() const { return draft_; }
  // The form, managed, the first time the page renders in this mode; null afterwards.
  Gtk::Widget* takeForm(const JobResponse& job);
  // The job went (sign-out, refused session): so does the mode, without a question.
  void drop();
  // Close or Back: leaves at once without edits, else asks first.
  void requestExit();

 private:
  void updateHeader();
  void refreshButtons();
  void changed();
  void pickSchedule();
  void cancel();
  void save();
  widgets::ModalContext modal();
  void run(engine::Task<void> task, std::string name);

  std::shared_ptr<const AppLocalizations> texts_;
  widgets::AppPage& page_;
  JobDetailEditorHooks hooks_;
  bool editing_ = false;
  bool saving_ = false;
  bool dirty_ = false;
  bool formShown_ = false;
  JobEditDraft draft_;
  std::shared_ptr<widgets::TextController> objective_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> context_ = std::make_shared<widgets::TextController>();
  std::map<std::string, std::shared_ptr<widgets::TextController>> targetNames_;
  widgets::BusyButton* save_ = nullptr;
  Gtk::Button* close_ = nullptr;
  JobEditForm* form_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::jobs
