#pragma once

// CreateJobScreen ("/job/create"): the create-job wizard. Every entry starts a blank draft on its hub page
// ("New call task"), which sums up the draft and leads into one section at a time: templates, recipients,
// details (the values of variables), the call plan with its questions, data, outcomes and limits, when to
// call and the caller id, voice and style, and the review with the cost estimate, from which the task is
// launched. A back move (the header's back button, Escape) climbs one level; leaving a changed draft asks
// first. While the journal holds an unresolved job request the recovery panel replaces the pages.
//
// The draft's rules are CreateJobDraft's (state/create_job_draft.h); sending and recovery are
// JobSubmissionFlow's (state/job_submission_flow.h).

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/views/tool_picker_cover.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/jobs/state/create_job_draft.h"
#include "clientcore/features/jobs/state/job_caller_id.h"
#include "clientcore/features/jobs/state/job_submission_flow.h"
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
  const JobSubmissionFlowState& submission() const { return flow_->state(); }

 private:
  bool on_key_press_event(GdkEventKey* event) override;
  void render();
  void renderNow();
  void renderHeader();
  void renderFooter();
  void open(TaskSection section, std::optional<std::string> focusKey = std::nullopt, bool manageKeys = false);
  void back();
  void leave();
  void confirmDiscard();
  bool jobsAvailable() const;
  std::optional<std::string> profileName() const;
  std::string phoneRegion() const;

  // Pages.
  void draftPage(Gtk::Box& page);
  void templatesPage(Gtk::Box& page);
  void peoplePage(Gtk::Box& page);
  void detailsPage(Gtk::Box& page);
  void planPage(Gtk::Box& page);
  void listPage(Gtk::Box& page, TaskSection section);
  void timingPage(Gtk::Box& page);
  void stylePage(Gtk::Box& page);
  void reviewPage(Gtk::Box& page);
  void costEstimate(Gtk::Box& page);
  void callerIdSelector(Gtk::Box& page);
  Gtk::Widget* callerIdField(const std::string& text, Gtk::Widget* leading, std::function<void()> onTap);
  void showCallerIdSheet(const CallerIdBlock& block);
  Gtk::Widget* sectionRow(const std::string& title, std::optional<std::string> subtitle, widgets::Glyph icon,
                          TaskSection section, const std::string& id);
  std::string recipientSummary() const;
  std::string detailsSummary() const;
  std::string recipientLabel(const CreateJobTarget& target) const;

  // Actions.
  void selectTemplate(std::optional<JobTemplate> chosen);
  // Opens the details on `key`, listing it first when it is a shared variable not listed yet.
  void editDetail(const std::string& key);
  void applySelection(const std::string& text, const std::optional<std::string>& name);
  void previewOrAddNumbers();
  void pickSchedule();
  void openToolPicker();
  void handleSubmit();
  void testCall();
  void showFailure(const DraftFailure& failure);
  void finish(const nlohmann::json& reply);
  void saveAsTemplate();
  void loadPending();
  void recover(bool resend);
  void discardPending();
  JobSubmissionFlow::Confirm callingWindowConfirm();

  struct NumbersPreview {
    std::vector<std::string> accepted;
    struct Skipped {
      std::string input;
      std::string reason;
      bool duplicate = false;
    };
    std::vector<Skipped> skipped;
  };

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::shared_ptr<JobSubmissionFlow> flow_;
  CreateJobDraft draft_;
  DraftSeed seed_;
  TaskSection section_ = TaskSection::draft;
  std::shared_ptr<widgets::TextController> objective_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> context_text_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> number_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> bulk_ = std::make_shared<widgets::TextController>();
  std::optional<std::string> objectiveError_;
  std::optional<std::string> recipientError_;
  std::optional<std::string> focusKey_;
  std::optional<std::string> missingKey_;
  bool manageKeys_ = false;
  bool editingObjective_ = false;
  bool contextOpen_ = false;
  std::optional<NumbersPreview> preview_;
  bool handlingSubmit_ = false;
  bool testCalling_ = false;
  bool savingTemplate_ = false;
  bool quoteRequested_ = false;
  bool allowExit_ = false;
  std::optional<std::string> focusAfterRender_;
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
