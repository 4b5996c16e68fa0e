/*
 * Builds the form for editing a job: objective, context, tone and persona, and, where the job
 * allows it, its mission lists, start time and recipient names. The constructor adds the sections
 * once, from top to bottom, and each is wired to one shared draft. An edit follows the same path
 * everywhere: the control's callback writes the new value into the draft, then calls `onChanged`.
 * Choosing a start time is the exception, since the form only asks for it through `pickSchedule`
 * and shows the outcome when `showScheduleTime` runs again.
 */
#include "clientcore/features/jobs/widgets/job_edit_form.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <utility>
#include <vector>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/templates/state/job_template_labels.h"
#include "clientcore/features/jobs/widgets/editors/constraints_editor.h"
#include "clientcore/features/jobs/widgets/editors/job_form_labels.h"
#include "clientcore/features/jobs/widgets/editors/job_record_editors.h"
#include "clientcore/features/jobs/widgets/editors/variable_text_field.h"

namespace velmora::jobs {
namespace {

// These ids are stored in the draft as they stand and also end the chips' automation ids, so
// "formal" gives "jobs.detail.edit.tone.formal". Their order here is the order of the chips.
constexpr const char* kEditTones[] = {"professional", "friendly", "formal", "casual", "empathetic", "warm"};

}  // namespace

// `job` is read only while the form is being built; the callbacks keep copies of what they need
// from it. `texts` and `options` are moved into the members first, so the body must use `texts_`
// and `options_`.
JobEditForm::JobEditForm(std::shared_ptr<const AppLocalizations> texts, const JobResponse& job,
                         JobEditDraft& draft, JobEditFormOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
      texts_(std::move(texts)),
      draft_(draft),
      options_(std::move(options)) {
  textFields();
  toneChips();
  auto* persona = Gtk::make_managed<PersonaEditor>(texts_, draft_.persona, [this](const std::string& text) {
    // The draft is written before `onChanged` runs, so a handler that reads the draft there sees
    // the new text. The other callbacks keep this order too.
    draft_.persona = text;
    options_.onChanged();
  });
  // The id goes on the inner text field, not on the editor around it.
  widgets::setAutomationId(persona->field().field(), "jobs.detail.edit.persona");
  persona->set_margin_top(8);
  pack_start(*persona, Gtk::PACK_SHRINK);
  // The two conditions are independent: a job can offer its mission lists without its schedule, or
  // the other way round. The start time and the recipient names share one condition and appear or
  // stay away together.
  if (jobMissionListsEditable(job)) missionLists();
  if (job.isScheduleEditable()) {
    schedule();
    recipientNames(job);
  }
}

// Both fields work on controllers handed in through `options_`. The draft's own text is not passed
// to them here, so the controllers have to hold the starting text already.
void JobEditForm::textFields() {
  const AppLocalizations& t = *texts_;
  auto* objective = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.jobsCreateJobObjective(),
                                           .controller = options_.objective,
                                           .hint = t.jobsCreateJobObjectiveHint(),
                                           .capitalization = widgets::Capitalization::sentences,
                                           .maxLines = 3,
                                           .minLines = 1,
                                           .onChanged = [this](const std::string& text) {
                                             draft_.objective = text;
                                             options_.onChanged();
                                           }});
  widgets::setAutomationId(*objective, "jobs.detail.edit.objective");
  pack_start(*objective, Gtk::PACK_SHRINK);
  auto* context = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.jobsCreateJobContextOptional(),
                                           .controller = options_.context,
                                           .hint = t.jobsCreateJobContextHint(),
                                           .capitalization = widgets::Capitalization::sentences,
                                           .maxLines = 5,
                                           .minLines = 2,
                                           .onChanged = [this](const std::string& text) {
                                             draft_.context = text;
                                             options_.onChanged();
                                           }});
  widgets::setAutomationId(*context, "jobs.detail.edit.context");
  pack_start(*context, Gtk::PACK_SHRINK);
}

void JobEditForm::toneChips() {
  const AppLocalizations& t = *texts_;
  auto* tones = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  tones->set_margin_top(8);
  tones->pack_start(*Gtk::make_managed<JobFormLabel>(t.jobsCreatejobscreenToneLabel()), Gtk::PACK_SHRINK);
  auto* chips = Gtk::make_managed<widgets::WrapBox>(8, 8);
  // Each chip's callback has to reach all the chips, including those made after it. The callbacks
  // therefore share one list that the loop is still filling, and the shared pointer keeps it alive
  // after this method returns.
  auto held = std::make_shared<std::vector<std::pair<std::string, widgets::AppChip*>>>();
  // A draft whose tone is not among these ids opens with no chip selected and keeps its tone until
  // one is tapped.
  for (const char* tone : kEditTones) {
    const std::string id = tone;
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{
               .label = jobToneLabel(t, id), .selected = draft_.tone == id, .onTap = [this, id, held] {
                 draft_.tone = id;
                 // Exactly one chip ends up selected: going from "friendly" to "formal" passes
                 // true to "formal" and false to the other five.
                 for (auto& [other, one] : *held) one->setSelected(other == id);
                 options_.onChanged();
               }});
    widgets::setAutomationId(*chip, "jobs.detail.edit.tone." + id);
    held->emplace_back(id, chip);
    chips->append(*chip);
  }
  tones->pack_start(*chips, Gtk::PACK_SHRINK);
  pack_start(*tones, Gtk::PACK_SHRINK);
}

// Each editor starts from the draft's current items and reports its whole list on a change, so the
// callback replaces the draft's list instead of merging into it.
void JobEditForm::missionLists() {
  const auto list = [this](Gtk::Widget* editor) {
    editor->set_margin_top(8);
    pack_start(*editor, Gtk::PACK_SHRINK);
  };
  list(Gtk::make_managed<QuestionsEditor>(
      texts_, RecordEditorOptions<JobQuestion>{.items = draft_.questions,
                                               .onChanged =
                                                   [this](const std::vector<JobQuestion>& items) {
                                                     draft_.questions = items;
                                                     options_.onChanged();
                                                   },
                                               .showLabel = true}));
  list(Gtk::make_managed<OutcomesEditor>(
      texts_, RecordEditorOptions<JobOutcome>{.items = draft_.outcomes,
                                              .onChanged =
                                                  [this](const std::vector<JobOutcome>& items) {
                                                    draft_.outcomes = items;
                                                    options_.onChanged();
                                                  },
                                              .showLabel = true}));
  list(Gtk::make_managed<DataFieldsEditor>(
      texts_, RecordEditorOptions<JobDataField>{.items = draft_.dataFields,
                                                .onChanged =
                                                    [this](const std::vector<JobDataField>& items) {
                                                      draft_.dataFields = items;
                                                      options_.onChanged();
                                                    },
                                                .showLabel = true}));
  auto* limits =
      Gtk::make_managed<ConstraintsEditor>(texts_, draft_.constraints, [this](const JobConstraints& value) {
        draft_.constraints = value;
        options_.onChanged();
      });
  widgets::setAutomationId(*limits, "jobs.detail.edit.limits");
  list(limits);
}

void JobEditForm::schedule() {
  const AppLocalizations& t = *texts_;
  auto* when = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  when->set_margin_top(8);
  when->pack_start(*Gtk::make_managed<JobFormLabel>(t.jobDetailScreenLabelWhenToCall()), Gtk::PACK_SHRINK);
  // Tab 0 stands for starting now and tab 1 for a set time; an empty `scheduledAt` is what means
  // "now".
  scheduleTabs_ = Gtk::make_managed<widgets::AppCapsuleTabs>(
      std::vector<widgets::AppCapsuleTab>{
          {.label = t.jobDetailScreenStartNow(), .identifier = "jobs.detail.edit.now"},
          {.label = t.jobDetailScreenScheduleButton(), .identifier = "jobs.detail.edit.schedule"}},
      draft_.scheduledAt ? 1 : 0, [this](int index) {
        if (index == 1) {
          // The draft is left alone here. Until `scheduledAt` is set and `showScheduleTime` runs,
          // the time below the tabs stays as it was.
          options_.pickSchedule();
          return;
        }
        // The time is cleared first because `showScheduleTime` reads it to decide whether the
        // button stays.
        draft_.scheduledAt.reset();
        options_.onChanged();
        showScheduleTime();
      });
  when->pack_start(*scheduleTabs_, Gtk::PACK_SHRINK);
  scheduleTime_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  when->pack_start(*scheduleTime_, Gtk::PACK_SHRINK);
  pack_start(*when, Gtk::PACK_SHRINK);
  // Needs both widgets in place. Without this call a job that already has a start time would open
  // without its time button.
  showScheduleTime();
}

// Brings the tabs and the time button in line with the draft. It can run repeatedly, since it
// empties the box before refilling it.
void JobEditForm::showScheduleTime() {
  if (!scheduleTime_) return;
  widgets::clear(*scheduleTime_);
  // The tab follows the draft, not the last tap: if the second tab was tapped but `scheduledAt` is
  // still empty, this selects index 0 again.
  if (scheduleTabs_) scheduleTabs_->setSelectedIndex(draft_.scheduledAt ? 1 : 0);
  if (!draft_.scheduledAt) return;
  const std::string when = i18n::formatDateTime(
      widgets::formatScopeOf(*texts_),
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(*draft_.scheduledAt));
  auto* change = Gtk::make_managed<Gtk::Button>();
  change->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->pack_start(*widgets::makeGlyph(widgets::Glyph::calendarBlank, 16), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(when), Gtk::PACK_SHRINK);
  change->add(*content);
  // The button's child is a box with a glyph and a label, so the time is also set as its
  // accessible name.
  widgets::setAccessibleName(*change, when);
  widgets::setAutomationId(*change, "jobs.detail.edit.start_time");
  change->set_halign(Gtk::ALIGN_START);
  change->signal_clicked().connect([this] { options_.pickSchedule(); });
  scheduleTime_->pack_start(*change, Gtk::PACK_SHRINK);
  // GTK 3 widgets start hidden, and this button may be added after the form was shown, so it has
  // to be shown here.
  scheduleTime_->show_all();
}

void JobEditForm::recipientNames(const JobResponse& job) {
  const AppLocalizations& t = *texts_;
  auto* recipients = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  recipients->set_margin_top(8);
  recipients->pack_start(*Gtk::make_managed<JobFormLabel>(t.jobDetailScreenRecipients()), Gtk::PACK_SHRINK);
  for (const JobTarget& target : job.targets) {
    const auto controller = options_.targetNames.find(target.targetId);
    // A recipient without a name controller gets no field.
    if (controller == options_.targetNames.end()) continue;
    // Copied because the callback outlives the loop and must not refer to the job's targets.
    const std::string id = target.targetId;
    // The phone number below the field tells apart recipients with similar names; it is isolated
    // as left-to-right so its digits keep their order in a right-to-left language.
    auto* name = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.jobDetailScreenTargetNameLabel(),
                                             .controller = controller->second,
                                             .helper = PhoneNumberService::ltrIsolate(
                                                 PhoneNumberService::formatForDisplay(target.phone)),
                                             .capitalization = widgets::Capitalization::words,
                                             .autofillHints = {"name"},
                                             .onChanged = [this, id](const std::string& text) {
                                               // Names are keyed by target id, and typing adds the
                                               // entry if the draft has none yet. A cleared field
                                               // stores an empty string and does not remove the
                                               // entry.
                                               draft_.targetNames[id] = text;
                                               options_.onChanged();
                                             }});
    widgets::setAutomationId(*name, "jobs.detail.edit.target." + id);
    recipients->pack_start(*name, Gtk::PACK_SHRINK);
  }
  pack_start(*recipients, Gtk::PACK_SHRINK);
}

}  // namespace velmora::jobs
