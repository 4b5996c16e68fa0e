/*
 * Builds the wizard's hub in one pass from the constructor: heading, objective, context, then the
 * rows that lead to the sections. Changes of layout go through the shared marks: a handler sets a
 * mark and calls render, and the next page built reads it. The rows instead call open to move to a
 * section. Both text blocks get the same variable keys and sample values, and the summaries are
 * worked out from the draft at each build. The page's copy of the wizard still refers to the
 * screen's draft and marks, which therefore have to outlive it.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_draft_page.h"

#include <algorithm>
#include <set>
#include <utility>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/features/jobs/state/template_variables.h"
#include "clientcore/features/jobs/templates/state/job_template_labels.h"
#include "clientcore/features/jobs/widgets/editors/variable_text_field.h"
#include "clientcore/features/jobs/widgets/job_goal_brief.h"

namespace velmora::jobs {

// The wizard is copied before the body runs because every block method reads wizard_. The copy
// duplicates the texts pointer and the callbacks, but its reference members still name the same
// draft and marks.
CreateJobDraftPage::CreateJobDraftPage(const CreateJobPage& wizard,
                                       std::function<void(const std::string& key)> editDetail)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), wizard_(wizard), editDetail_(std::move(editDetail)) {
  const CreateJobDraft& draft = wizard_.draft;
  if (draft.selectedTemplate) {
    // A missing name and an empty one are treated alike. Without a template there is no heading at
    // all.
    const std::string name = draft.selectedTemplate->name && !draft.selectedTemplate->name->empty()
                                 ? *draft.selectedTemplate->name
                                 : wizard_.texts->jobsTemplateUntitled();
    auto* heading = wizardText(name, theme::TextRole::headlineSmall);
    widgets::setAutomationId(*heading, "create_job.template_name");
    pack_start(*heading, Gtk::PACK_SHRINK);
  }
  // The variables the texts may name, and their sample values with the shown recipient's.
  std::vector<std::string> keys = draft.variableKeys;
  // Recipient fields go after the shared variables and a key present in both is kept once: shared
  // a, b with fields b, c gives a, b, c.
  for (const TargetField& field : targetFields(draft)) {
    if (std::find(keys.begin(), keys.end(), field.key) == keys.end()) keys.push_back(field.key);
  }
  const TextMap samples = withRecipientValues(draft, draft.variableValues);
  objectiveBlock(keys, samples);
  contextBlock(keys, samples);
  sectionRows();
}

// The objective has two forms. The brief shows the draft's text; the field is bound to the
// controller kept in the marks. Without a template it is the field in every case, and
// editingObjective then makes no difference.
void CreateJobDraftPage::objectiveBlock(const std::vector<std::string>& keys, const TextMap& samples) {
  const AppLocalizations& t = *wizard_.texts;
  CreateJobDraft& draft = wizard_.draft;
  CreateJobMarks& marks = wizard_.marks;
  // The text is trimmed only for this test: an objective of nothing but spaces would give an empty
  // brief, so it falls through to the field.
  if (draft.selectedTemplate && !marks.editingObjective && !utils::trimmedCopy(draft.objective).empty()) {
    // labelOf outlives this method, and its reference to draft stays good because it names the
    // screen's draft and not a local object.
    auto* brief = Gtk::make_managed<JobGoalBrief>(
        wizard_.texts,
        JobGoalBriefOptions{
            .objective = draft.objective,
            .values = samples,
            .labelOf = [&draft](std::string_view key) { return keyLabel(draft.selectedTemplate, key); },
            .onEdit =
                [wizard = wizard_] {
                  // The handler owns a copy of the wizard, so it does not depend on this page,
                  // which render replaces. The copy is const inside the lambda, yet marks is a
                  // reference member, so the write reaches the screen's marks.
                  wizard.marks.editingObjective = true;
                  // This is the automation id given to the field below; the two strings have to
                  // change together.
                  wizard.marks.focusAfterRender = "create_job.objective";
                  wizard.render();
                },
            .onChip = [edit = editDetail_](const std::string& key) { edit(key); }});
    pack_start(*Gtk::make_managed<widgets::AppCard>(*brief), Gtk::PACK_SHRINK);
    return;
  }
  // The controller belongs to the marks, so typed text survives when the page is built again. The
  // error is read from the marks too, and a new one shows at the next build.
  auto* objective = Gtk::make_managed<VariableTextField>(
      wizard_.texts, VariableTextFieldOptions{.field = {.label = t.jobsCreateJobObjective(),
                                                        .controller = marks.objective,
                                                        .hint = t.jobsCreateJobObjectiveHint(),
                                                        .error = marks.objectiveError,
                                                        .capitalization = widgets::Capitalization::sentences,
                                                        .minLines = 1},
                                              .variableKeys = keys,
                                              .variableValues = samples});
  widgets::setAutomationId(objective->field(), "create_job.objective");
  pack_start(*objective, Gtk::PACK_SHRINK);
  // Done leads back to the brief, which exists only with a template. If the objective is blank by
  // then, the test above fails and the field is built again.
  if (draft.selectedTemplate) {
    auto* done = wizardTextButton(t.commonDone(), std::nullopt, "create_job.objective.done");
    done->set_halign(Gtk::ALIGN_END);
    done->signal_clicked().connect([wizard = wizard_] {
      wizard.marks.editingObjective = false;
      wizard.render();
    });
    pack_start(*done, Gtk::PACK_SHRINK);
  }
}

// The fold row is built every time, the field only while contextOpen is set. Folding loses no
// text, because the field's controller lives in the marks.
void CreateJobDraftPage::contextBlock(const std::vector<std::string>& keys, const TextMap& samples) {
  // The context, folded away until asked for.
  const AppLocalizations& t = *wizard_.texts;
  CreateJobMarks& marks = wizard_.marks;
  auto* caret =
      widgets::makeGlyph(marks.contextOpen ? widgets::Glyph::caretDown : widgets::Glyph::caretRight, 18);
  auto* fold = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = widgets::Glyph::notePencil,
                                     .title = t.jobsCreateJobContextOptional(),
                                     .trailing = caret,
                                     .onTap =
                                         [wizard = wizard_] {
                                           // This name hides the outer marks on purpose of
                                           // lifetime: the handler reaches them through its own
                                           // copy of the wizard, after the method has returned.
                                           CreateJobMarks& marks = wizard.marks;
                                           marks.contextOpen = !marks.contextOpen;
                                           // The flag has already been flipped here, so it holds
                                           // the new state. Opening sends the focus to the field
                                           // about to appear; closing sends it to the fold row,
                                           // since the field will be gone.
                                           marks.focusAfterRender = marks.contextOpen
                                                                        ? "create_job.context"
                                                                        : "create_job.context.fold";
                                           wizard.render();
                                         },
                                     .selected = false});
  widgets::setAutomationId(*fold, "create_job.context.fold");
  widgets::setAccessibleName(*fold, t.jobsCreateJobContextOptional());
  std::vector<Gtk::Widget*> folded{fold};
  // The open field joins the fold row in one card, so the vector holds one widget when folded and
  // two when open.
  if (marks.contextOpen) {
    auto* context = Gtk::make_managed<VariableTextField>(
        wizard_.texts,
        VariableTextFieldOptions{.field = {.label = t.jobsCreateJobContextOptional(),
                                           .controller = marks.context,
                                           .hint = t.jobsCreateJobContextHint(),
                                           .capitalization = widgets::Capitalization::sentences,
                                           .minLines = 1},
                                 .variableKeys = keys,
                                 .variableValues = samples});
    widgets::setAutomationId(context->field(), "create_job.context");
    context->set_margin_start(16);
    context->set_margin_end(16);
    context->set_margin_bottom(12);
    folded.push_back(context);
  }
  pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(folded, widgets::kDividerIndentPlain),
             Gtk::PACK_SHRINK);
}

// The first card says who is called and with which details, the second how the call goes. Every
// row opens its section without naming a field.
void CreateJobDraftPage::sectionRows() {
  const AppLocalizations& t = *wizard_.texts;
  const CreateJobDraft& draft = wizard_.draft;
  std::vector<Gtk::Widget*> who;
  // With neither recipient fields nor shared variables there is nothing to fill in, so the details
  // row is left out and the people row stands alone.
  if (!targetFields(draft).empty() || !draft.variableKeys.empty()) {
    who.push_back(wizardSectionRow(wizard_, t.jobsDetailDetailsHeader(), detailsSummary(),
                                   widgets::Glyph::notePencil, TaskSection::details, "details"));
  }
  who.push_back(wizardSectionRow(wizard_, t.jobsCreateJobAddContact(), recipientSummary(),
                                 widgets::Glyph::users, TaskSection::people, "people"));
  pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(who), Gtk::PACK_SHRINK);

  auto* plan =
      Gtk::make_managed<widgets::AppSectionHeader>(t.jobsCallPlan(), nullptr, widgets::Insets{4, 8, 4, 0});
  widgets::markHeading(plan->titleView());
  pack_start(*plan, Gtk::PACK_SHRINK);
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  // No scheduled time means that the call goes out now, just as no caller id on the draft means an
  // automatic one.
  const std::string when = draft.scheduledAt ? i18n::formatDateTime(scope, wallTime(*draft.scheduledAt))
                                             : t.jobsCreatejobscreenCallNow();
  const std::string caller = draft.callerId ? PhoneNumberService::formatForDisplayLtr(*draft.callerId)
                                            : t.jobsCreatejobscreenCallerIdAuto();
  std::string voice = jobToneLabel(t, draft.tone);
  // The timing row carries two settings in one subtitle, the time and then the number. The
  // instructions row lists the names of its four parts and does not depend on what the draft holds
  // in them.
  std::vector<Gtk::Widget*> rows = {
      wizardSectionRow(wizard_, t.jobsCreatejobscreenWhenToCallLabel(), when + " · " + caller,
                       widgets::Glyph::clock, TaskSection::timing, "timing"),
      wizardSectionRow(wizard_, t.jobsVoiceAndStyle(), voice, widgets::Glyph::waveform, TaskSection::style,
                       "style"),
      wizardSectionRow(wizard_, t.jobsCallInstructions(),
                       t.jobsTabQuestions() + " · " + t.jobsTabData() + " · " + t.jobsTabOutcomes() + " · " +
                           t.jobsTabConstraints(),
                       widgets::Glyph::listChecks, TaskSection::plan, "plan")};
  pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
}

// Three forms by count: no recipients gives the two ways to add some, one or two are listed by
// name, and from three on only the count is shown, which keeps the subtitle short.
std::string CreateJobDraftPage::recipientSummary() const {
  const AppLocalizations& t = *wizard_.texts;
  const CreateJobDraft& draft = wizard_.draft;
  if (draft.targets.empty()) return t.jobsAddFromContacts() + " · " + t.jobsBulkImportFieldLabel();
  if (draft.targets.size() > 2)
    return t.jobsDetailRecipientCount(static_cast<std::int64_t>(draft.targets.size()));
  std::string joined;
  for (const CreateJobTarget& target : draft.targets) {
    if (!joined.empty()) joined += ", ";
    // A target without a usable name is shown by its number, so a named and an unnamed one read as
    // "name, number".
    joined += target.name && !target.name->empty() ? *target.name
                                                   : PhoneNumberService::formatForDisplayLtr(target.phone);
  }
  return joined;
}

// Gives a prompt for the first required value still missing, or, when none is, the labels of all
// the details. Shared variables are checked before recipient fields, so they are also asked for
// first.
std::string CreateJobDraftPage::detailsSummary() const {
  const CreateJobDraft& draft = wizard_.draft;
  const TextMap values = withRecipientValues(draft, draft.variableValues);
  std::vector<std::string> mustHave;
  for (const std::string& key : draft.variableKeys) {
    // Optional variables are left out here: they never cause the prompt, but they do appear in the
    // list of labels below.
    if (needsValue(draft, key)) mustHave.push_back(key);
  }
  const std::vector<TargetField> fields = targetFields(draft);
  for (const TargetField& field : fields) {
    if (field.required) mustHave.push_back(field.key);
  }
  for (const std::string& key : mustHave) {
    const auto found = values.find(key);
    // A key with an empty value counts as missing, the same as an absent key. With a filled, b
    // empty and c absent, the prompt names b; c has its turn once b is filled.
    if (found == values.end() || found->second.empty()) {
      return wizard_.texts->jobsCreateJobFillDynamicInfo(keyLabel(draft.selectedTemplate, key));
    }
  }
  std::string joined;
  std::set<std::string> seen;
  const auto add = [&](const std::string& key) {
    // insert reports false for a key already seen, so shared keys a, b and fields b, c give three
    // labels, in the order a, b, c. The return comes before the separator is added, so a repeat
    // leaves no stray dot.
    if (!seen.insert(key).second) return;
    if (!joined.empty()) joined += " · ";
    joined += keyLabel(draft.selectedTemplate, key);
  };
  for (const std::string& key : draft.variableKeys) add(key);
  for (const TargetField& field : fields) add(field.key);
  return joined;
}

}  // namespace velmora::jobs
