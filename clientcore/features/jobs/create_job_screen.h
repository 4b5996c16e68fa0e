#pragma once

// CreateJobScreen ("/job/create"): the create-job wizard. Every entry starts a blank draft on its hub page
// ("New call task"), which sums up the draft and leads into one section at a time: templates, recipients,
// details (the values of variables), the call plan with its questions, data, outcomes and limits, when to
// call and the caller id, voice and style, and the review with the cost estimate, from which the task is
// launched. A back move (the header's back button, Escape) climbs one level; leaving a changed draft asks
// first. While the journal holds an unresolved job request the recovery panel replaces the pages.
//
// The pages are the widgets of widgets/create_job/; the draft's rules are CreateJobDraft's
// (state/create_job_draft.h); sending, recovery, the template save and the rehearsal call are
// CreateJobNotifier's (state/create_job_notifier.h), which the screen watches.

#include <gtkmm/box.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/views/tool_picker_cover.h"
#include "clientcore/features/jobs/state/create_job_draft.h"
#include "clientcore/features/jobs/state/create_job_notifier.h"
#include "clientcore/features/jobs/state/job_caller_id.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class AppPageHeader;
}  // namespace velmora::widgets

namespace velmora::jobs {
class CreateJobScreen : public Gtk::Box {
 public:
  CreateJobScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                  engine::ProviderContainer& container);

  TaskSection section() const { return section_; }
  const CreateJobDraft& draft() const { return draft_; }
  bool dirty() const;
  const JobSubmissionFlowState& submission() const { return wizard().state().submission; }

 private:
  CreateJobNotifier& wizard() const { return container_.read(createJobProvider.notifier()); }
  void listenToFields();
  void buildLayout();
  void watchProviders();
  bool on_key_press_event(GdkEventKey* event) override;
  void render();
  void renderNow();
  void renderPage();
  void renderHeader();
  void renderFooter();
  void open(TaskSection section, std::optional<std::string> focusKey = std::nullopt);
  void back();
  void leave();
  void confirmDiscard();
  bool jobsAvailable() const;
  std::optional<std::string> profileName() const;
  std::string phoneRegion() const;
  CreateJobPage page();

  // Actions.
  void selectTemplate(std::optional<JobTemplate> chosen);
  // Opens the details on `key`, listing it first when it is a shared variable not listed yet.
  void editDetail(const std::string& key);
  void applySelection(const std::string& text, const std::optional<std::string>& name);
  void previewOrAddNumbers();
  void refreshTemplates(const char* label);
  void pickSchedule();
  void chooseCallerId(const CallerIdBlock& block);
  void openToolPicker();
  // Tells the user and opens the choice of a number to verify when none may be shown.
  bool sentToVerifyANumber(const std::string& fallback);
  void handleSubmit();
  void testCall();
  void showFailure(const DraftFailure& failure);
  void finish(const CreatedJob& created);
  void saveAsTemplate();
  void loadPending();
  void recover(bool resend);
  void discardPending();
  CreateJobNotifier::Confirm callingWindowConfirm();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  CreateJobDraft draft_;
  DraftSeed seed_;
  TaskSection section_ = TaskSection::draft;
  CreateJobMarks marks_;
  bool handlingSubmit_ = false;
  bool allowExit_ = false;
  // What of the wizard's state the screen has drawn: a change of the submission renders the page, one of the
  // rehearsal call only the bottom bar.
  std::uint64_t drawnSubmission_ = 0;
  bool drawnSaving_ = false;
  widgets::AppPageHeader* header_ = nullptr;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box* page_ = nullptr;
  Gtk::Box footer_{Gtk::ORIENTATION_VERTICAL};
  std::vector<engine::Subscription> listening_;
  ToolPickerCover toolPicker_{*this};
  engine::CoalescedIdle queuedRender_{[this] { renderNow(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::jobs
