/*
 * Holds the form state for one call task template and turns it back into a template to store. The
 * constructor copies the passed template into members, the editors write every edit back to those
 * members through callbacks, and draft() builds the outgoing template from them. Edits to texts
 * that can name variables go through changed(), which renews the keys the fields know; other edits
 * go straight to refreshActions(), which sets the save button. A signature taken before the
 * widgets exist is the baseline that the button and back() compare with. save() hands the draft to
 * the store in a spawned task, with saving_ set meanwhile.
 */
#include "clientcore/features/jobs/templates/edit_job_template_screen.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/ai_model_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/ai_model_pickers.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/state/template_variables.h"
#include "clientcore/features/jobs/templates/state/job_template_form.h"
#include "clientcore/features/jobs/templates/state/job_template_labels.h"
#include "clientcore/features/jobs/templates/state/job_templates_notifier.h"
#include "clientcore/features/jobs/widgets/confirm_then.h"
#include "clientcore/features/jobs/widgets/editors/constraints_editor.h"
#include "clientcore/features/jobs/widgets/editors/job_form_labels.h"
#include "clientcore/features/jobs/widgets/editors/job_record_editors.h"
#include "clientcore/features/jobs/widgets/editors/variable_text_field.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::jobs {
namespace {

// These ids are stored in the template as they stand and are also the keys for the chip labels. A
// template whose tone is not in this list shows no chip selected and keeps its tone until a chip
// is tapped.
constexpr const char* kTones[] = {"professional", "friendly", "formal", "casual", "empathetic", "warm"};

// Only a text of no characters becomes none; a text of blanks would be kept, so draft() trims what
// comes from the typed fields before calling this.
std::optional<std::string> unlessEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// The template passed along with the navigation; none when the location was reached another way (typed, or
// restored), whatever its id says.
const JobTemplate* passedTemplate(const RouteContext& context) {
  // The result may be null and is only borrowed from the route state, which is why the constructor
  // copies the template into original_.
  return context.routeState() ? context.routeState()->extraAs<JobTemplate>() : nullptr;
}

}  // namespace

// Adds declared keys before referenced ones and skips a key already in the list, so the first
// appearance fixes its place. With "name" and "city" declared and a text that refers to "city" and
// then "date", the result is name, city, date. The search is linear.
std::vector<std::string> derivedDynamicInfoKeys(const std::vector<std::string>& declared,
                                                const std::vector<std::string>& texts) {
  std::vector<std::string> keys;
  const auto add = [&keys](const std::string& key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  };
  for (const std::string& key : declared) add(key);
  for (const std::string& text : texts) {
    for (const std::string& key : referencedVariableKeys(text)) add(key);
  }
  return keys;
}

// The base class is built before the members, so the options can still read `texts` although it is
// moved into texts_ further down. The back callback captures `this` at that point too and may only
// run once construction is over. The title depends on whether a template was passed at all, while
// the save button's label follows isUpdate(): a built-in template opens under the edit title but
// is saved as a new one.
EditJobTemplateScreen::EditJobTemplateScreen(std::shared_ptr<const AppLocalizations> texts,
                                             RouteContext context, engine::ProviderContainer& container)
    : AppPage(*texts, context,
              widgets::AppPageOptions{
                  .title = passedTemplate(context) ? texts->jobsEditTemplate() : texts->jobsNewTemplate(),
                  .automationId = "job_template_editor",
                  .fallbackLocation = routes::jobTemplates.str(),
                  .onBack = [this] { back(); },
                  .spacing = 16,
                  .footerAlign = Gtk::ALIGN_CENTER}),
      texts_(std::move(texts)),
      container_(container) {
  if (const JobTemplate* passed = passedTemplate(context)) original_ = *passed;
  // Without a passed template the members keep their initial values: empty texts and lists, and
  // the tone "professional".
  if (original_) {
    name_->setText(original_->name.value_or(""));
    description_->setText(original_->description.value_or(""));
    icon_ = original_->icon;
    if (const std::optional<MissionTemplate>& mission = original_->missionTemplate) {
      objective_->setText(mission->objective.value_or(""));
      context_->setText(mission->context.value_or(""));
      // A missing tone is shown as "professional" and draft() will write it out. As the baseline
      // signature is taken later, this filled-in value does not count as a change.
      tone_ = mission->tone.value_or("professional");
      persona_ = mission->persona.value_or("");
      // Kept apart from the keys found in the texts, so that a declared key survives even when no
      // text refers to it.
      initialDeclaredKeys_ = mission->dynamicInfoKeys;
      questions_ = mission->questions;
      dataFields_ = mission->dataToCollect;
    }
    if (original_->successCriteriaTemplate) outcomes_ = original_->successCriteriaTemplate->possibleOutcomes;
    constraints_ = original_->constraintsTemplate.value_or(JobConstraints{});
    aiModel_ = original_->aiModel.value_or("");
    aiVoice_ = original_->aiVoice.value_or("");
    mcpServerSelections_ = original_->mcpServerSelections;
  }
  // Must come after the members are loaded and before buildForm(): the last step of building the
  // form asks dirty() through refreshActions(), and against an empty baseline an untouched
  // template would look changed.
  initialSignature_ = signature();
  buildForm();
  show_all();
}

// True only for a template the user owns. It decides three things together: the button's label,
// whether the button needs a change first, and whether save() calls update or create.
bool EditJobTemplateScreen::isUpdate() const { return original_ && !original_->isSystem; }

// Compares contents and keeps no flag of edits, so typing a word and deleting it again makes the
// form unchanged once more.
bool EditJobTemplateScreen::dirty() const { return signature() != initialSignature_; }

// Must cover every value the user can edit. A field that draft() writes but this leaves out could
// be edited without enabling the save button of an existing template, and could be lost on leaving
// without a question.
std::string EditJobTemplateScreen::signature() const {
  return jobTemplateFormSignature(JobTemplateFormValues{.name = name_->text(),
                                                        .description = description_->text(),
                                                        .icon = icon_,
                                                        .objective = objective_->text(),
                                                        .context = context_->text(),
                                                        .tone = tone_,
                                                        .persona = persona_,
                                                        .model = aiModel_,
                                                        .voice = aiVoice_,
                                                        .tools = mcpServerSelections_,
                                                        .questions = questions_,
                                                        .outcomes = outcomes_,
                                                        .dataFields = dataFields_,
                                                        .constraints = constraints_});
}

// Collects the texts in which variables count: objective, context, persona, then questions, data
// fields and outcomes. That order decides the order of keys that are not declared. The template's
// name, its description and the limits are not read, which is why their callbacks can skip
// changed().
std::vector<std::string> EditJobTemplateScreen::dynamicKeys() const {
  std::vector<std::string> texts = {objective_->text(), context_->text(), persona_};
  for (const JobQuestion& question : questions_) {
    texts.push_back(question.question);
    texts.push_back(question.purpose.value_or(""));
    texts.push_back(question.followUp.value_or(""));
  }
  for (const JobDataField& field : dataFields_) texts.push_back(field.description.value_or(""));
  for (const JobOutcome& outcome : outcomes_) {
    texts.push_back(outcome.description.value_or(""));
    texts.push_back(outcome.nextAction.value_or(""));
  }
  return derivedDynamicInfoKeys(initialDeclaredKeys_, texts);
}

// Does not check the form: the name can come out empty here, and it is save() that refuses it
// beforehand. Nothing in the screen is altered, so it can be called at any time.
JobTemplate EditJobTemplateScreen::draft() const {
  // Over the template being edited, so that what the form does not show goes back as it came.
  JobTemplate out = original_.value_or(JobTemplate{});
  // Only a template started from nothing gets a new creation time; one based on a passed template
  // keeps the time it came with. The cast is needed because the system clock may tick finer than
  // microseconds, and chrono does not drop precision implicitly.
  if (!original_)
    out.createdAt = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  out.name = utils::trimmedCopy(name_->text());
  out.description = unlessEmpty(utils::trimmedCopy(description_->text()));
  out.icon = icon_;
  // A copy made from a built-in template must not be marked as built-in itself.
  out.isSystem = false;
  // Starts from the mission that came in, so its members without a field on the form survive. The
  // mission is set on every draft, even with all texts empty, because the tone is part of it.
  MissionTemplate mission = out.missionTemplate.value_or(MissionTemplate{});
  mission.objective = unlessEmpty(utils::trimmedCopy(objective_->text()));
  mission.context = unlessEmpty(utils::trimmedCopy(context_->text()));
  mission.tone = tone_;
  mission.persona = unlessEmpty(utils::trimmedCopy(persona_));
  // Worked out anew from the current texts. A key that was only referenced disappears with its
  // last reference, while one from the initial declaration stays.
  mission.dynamicInfoKeys = dynamicKeys();
  mission.questions = questions_;
  mission.dataToCollect = dataFields_;
  out.missionTemplate = std::move(mission);
  // The success criteria's other members stay; without outcomes or anything else there are none.
  SuccessCriteriaTemplate criteria = out.successCriteriaTemplate.value_or(SuccessCriteriaTemplate{});
  criteria.possibleOutcomes = outcomes_;
  // Compared after the outcomes are put in: removing the last outcome drops the whole object only
  // if its other members are at their defaults too.
  if (criteria == SuccessCriteriaTemplate{}) {
    out.successCriteriaTemplate.reset();
  } else {
    out.successCriteriaTemplate = std::move(criteria);
  }
  // Limits worth keeping: a topic, a maximum of a second or more, or the verification the form keeps.
  JobConstraints limits = constraints_;
  // The clean-up has to come before the comparison with a default JobConstraints, since an
  // optional holding 0 or an empty value is not equal to an unset one. A maximum of 0 is dropped
  // and 1 is kept. The work is done on a copy, so constraints_ and the signature stay as they are.
  if (limits.maxDurationSeconds && *limits.maxDurationSeconds < 1) limits.maxDurationSeconds.reset();
  if (limits.doNotShare && limits.doNotShare->empty()) limits.doNotShare.reset();
  if (limits.doNotDiscuss && limits.doNotDiscuss->empty()) limits.doNotDiscuss.reset();
  if (limits == JobConstraints{}) {
    out.constraintsTemplate.reset();
  } else {
    out.constraintsTemplate = std::move(limits);
  }
  // Model and voice are ids from the dropdowns or the loaded template, not typed text, so they are
  // not trimmed. Empty means that none was chosen.
  out.aiModel = unlessEmpty(aiModel_);
  out.aiVoice = unlessEmpty(aiVoice_);
  out.mcpServerSelections = mcpServerSelections_;
  return out;
}

// Returns a managed widget that the caller has to pack into a container, which then owns it.
// variableFields_ keeps a plain pointer so that changed() can pass new keys on. shownKeys_ must be
// filled before this is called, as the field starts out with it.
VariableTextField* EditJobTemplateScreen::variableField(std::shared_ptr<widgets::TextController> controller,
                                                        const std::string& label, const std::string& hint,
                                                        const char* id) {
  auto* field = Gtk::make_managed<VariableTextField>(
      texts_, VariableTextFieldOptions{.field = {.label = label,
                                                 .controller = std::move(controller),
                                                 .hint = hint,
                                                 .capitalization = widgets::Capitalization::sentences},
                                       .variableKeys = shownKeys_,
                                       .onChanged = [this](const std::string&) { changed(); }});
  widgets::setAutomationId(field->field(), std::string("job_template_editor.") + id);
  variableFields_.push_back(field);
  return field;
}

void EditJobTemplateScreen::buildForm() {
  Gtk::Box& box = column();
  box.set_spacing(16);
  // Has to precede the parts below, because the variable fields, the persona editor and the record
  // editors are created with these keys.
  shownKeys_ = dynamicKeys();
  identityFields(box);
  styleFields(box);
  planEditors(box);
  // Comes last: until saveButton_ is set, refreshActions() does nothing, so a callback that fires
  // while the form is being built is harmless to the button.
  saveBar();
}

void EditJobTemplateScreen::sectionHeader(Gtk::Box& box, const std::string& title, const char* id) {
  auto* header = Gtk::make_managed<JobFormSectionHeader>(title);
  widgets::setAutomationId(*header, std::string("job_template_editor.section.") + id);
  box.pack_start(*header, Gtk::PACK_SHRINK);
}

void EditJobTemplateScreen::identityFields(Gtk::Box& box) {
  const AppLocalizations& t = *texts_;
  nameField_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.jobDetailScreenTargetNameLabel(),
                                           .controller = name_,
                                           .hint = t.jobsTemplateNameExampleHint(),
                                           .inputAction = widgets::InputAction::next,
                                           .capitalization = widgets::Capitalization::sentences,
                                           .onChanged = [this](const std::string&) {
                                             // The error goes away at the first edit, even if the
                                             // name is still blank; save() checks it again.
                                             nameField_->setError(std::nullopt);
                                             refreshActions();
                                           }});
  widgets::setAutomationId(*nameField_, "job_template_editor.name");
  box.pack_start(*nameField_, Gtk::PACK_SHRINK);

  auto* description = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.jobsTemplateLabelDescription(),
                                           .controller = description_,
                                           .hint = t.jobsTemplateDescriptionHint(),
                                           .capitalization = widgets::Capitalization::sentences,
                                           .maxLines = 2,
                                           .onChanged = [this](const std::string&) { refreshActions(); }});
  widgets::setAutomationId(*description, "job_template_editor.description");
  box.pack_start(*description, Gtk::PACK_SHRINK);

  // The callback reads iconPicker_ when it runs, by which time the assignment is done. The picker
  // is told the new icon explicitly, after icon_ has been updated.
  iconPicker_ = Gtk::make_managed<TemplateIconPicker>(t, icon_, [this](const std::string& name) {
    icon_ = name;
    iconPicker_->setIcon(icon_);
    refreshActions();
  });
  iconPicker_->set_margin_bottom(8);
  box.pack_start(*iconPicker_, Gtk::PACK_SHRINK);

  box.pack_start(
      *variableField(objective_, t.jobsCreateJobObjective(), t.jobsCreateJobObjectiveHint(), "objective"),
      Gtk::PACK_SHRINK);
  box.pack_start(
      *variableField(context_, t.jobsCreateJobContextOptional(), t.jobsCreateJobContextHint(), "context"),
      Gtk::PACK_SHRINK);
}

void EditJobTemplateScreen::styleFields(Gtk::Box& box) {
  const AppLocalizations& t = *texts_;
  sectionHeader(box, t.jobsVoiceAndStyle(), "style");
  auto* toneGroup = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  toneGroup->pack_start(*Gtk::make_managed<JobFormLabel>(t.jobsCreatejobscreenToneLabel()), Gtk::PACK_SHRINK);
  auto* tones = Gtk::make_managed<widgets::WrapBox>(8, 8);
  widgets::setAutomationId(*tones, "job_template_editor.tones");
  for (const char* tone : kTones) {
    // Copied into a string because the tap callback captures it by value and outlives the loop.
    const std::string id = tone;
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t,
        widgets::AppChipOptions{.label = jobToneLabel(t, id), .selected = tone_ == id, .onTap = [this, id] {
                                  tone_ = id;
                                  // Sets every chip and not only the tapped one, which keeps the
                                  // selection single: going from "formal" to "warm" turns the
                                  // first off and the second on, and tapping the selected chip
                                  // again leaves it selected. toneChips_ is still being filled
                                  // when the callback is created, but is complete by the time of a
                                  // tap.
                                  for (auto& [other, one] : toneChips_) one->setSelected(other == tone_);
                                  refreshActions();
                                }});
    widgets::setAutomationId(*chip, "job_template_editor.tone." + id);
    toneChips_.emplace_back(id, chip);
    tones->append(*chip);
  }
  toneGroup->pack_start(*tones, Gtk::PACK_SHRINK);
  box.pack_start(*toneGroup, Gtk::PACK_SHRINK);

  personaEditor_ = Gtk::make_managed<PersonaEditor>(
      texts_, persona_,
      [this](const std::string& text) {
        // persona_ must be stored before changed() runs, since dynamicKeys() reads it from the
        // member. Unlike the objective and context, the persona has no controller here to read
        // from.
        persona_ = text;
        changed();
      },
      shownKeys_);
  widgets::setAutomationId(personaEditor_->field().field(), "job_template_editor.persona");
  box.pack_start(*personaEditor_, Gtk::PACK_SHRINK);

  auto* model = Gtk::make_managed<AIModelDropdown>(
      texts_, container_,
      AIModelDropdownOptions{.service = "job_call",
                             .label = t.aiVoiceSettingsScreenModelLabel(),
                             .value = aiModel_,
                             .onChanged = [this](const std::string& id) {
                               // The voice follows the model where the catalogue knows both.
                               const engine::AsyncValue<AIModelsResponse> catalogue =
                                   container_.read(aiModelOptionsProvider("job_call"));
                               // The current voice is checked against the new model only when the
                               // catalogue has been loaded; otherwise it stays as it is.
                               if (catalogue.hasValue()) {
                                 const std::string voice = catalogue.value().reconcileVoice(id, aiVoice_);
                                 // An empty answer leaves the present voice in place instead of
                                 // clearing it.
                                 if (!voice.empty()) aiVoice_ = voice;
                               }
                               aiModel_ = id;
                               // The voice dropdown is created after this one, hence the null
                               // check. It is given both values at once, after both members are
                               // set, so that it does not show the new model with the old voice.
                               if (voiceField_) voiceField_->update(aiModel_, aiVoice_);
                               refreshActions();
                             }});
  widgets::setAutomationId(*model, "job_template_editor.model");
  box.pack_start(*model, Gtk::PACK_SHRINK);
  voiceField_ =
      Gtk::make_managed<AIVoiceDropdown>(texts_, container_,
                                         AIVoiceDropdownOptions{.service = "job_call",
                                                                .label = t.aiVoicePickerLabel(),
                                                                .model = aiModel_,
                                                                .voice = aiVoice_,
                                                                .onChanged = [this](const std::string& id) {
                                                                  aiVoice_ = id;
                                                                  refreshActions();
                                                                }});
  widgets::setAutomationId(*voiceField_, "job_template_editor.voice");
  box.pack_start(*voiceField_, Gtk::PACK_SHRINK);
  // Kept as a member because the tool picker's callbacks update the tile's choice and return the
  // focus to it.
  toolsTile_ = Gtk::make_managed<widgets::IntegrationToolsTile>(
      engine::Ref(container_), texts_,
      widgets::IntegrationToolsTileOptions{.choice = mcpServerSelections_,
                                           .onTap = [this] { openToolPicker(); }});
  widgets::setAutomationId(*toolsTile_, "template-integration-tools");
  box.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{toolsTile_}),
                 Gtk::PACK_SHRINK);
}

void EditJobTemplateScreen::planEditors(Gtk::Box& box) {
  const AppLocalizations& t = *texts_;
  sectionHeader(box, t.jobsTabQuestions(), "questions");
  questionsEditor_ = Gtk::make_managed<QuestionsEditor>(
      texts_, RecordEditorOptions<JobQuestion>{.items = questions_,
                                               .onChanged =
                                                   [this](const std::vector<JobQuestion>& items) {
                                                     // The editor reports its whole list each time, so
                                                     // the member is replaced, not merged. This must
                                                     // happen before changed(), which looks for variables
                                                     // in the new items; the outcomes and data fields
                                                     // work the same way.
                                                     questions_ = items;
                                                     changed();
                                                   },
                                               .variableKeys = shownKeys_});
  box.pack_start(*questionsEditor_, Gtk::PACK_SHRINK);
  sectionHeader(box, t.jobsTabOutcomes(), "outcomes");
  outcomesEditor_ = Gtk::make_managed<OutcomesEditor>(
      texts_, RecordEditorOptions<JobOutcome>{.items = outcomes_,
                                              .onChanged =
                                                  [this](const std::vector<JobOutcome>& items) {
                                                    outcomes_ = items;
                                                    changed();
                                                  },
                                              .variableKeys = shownKeys_});
  box.pack_start(*outcomesEditor_, Gtk::PACK_SHRINK);
  sectionHeader(box, t.jobsTabData(), "data");
  dataFieldsEditor_ = Gtk::make_managed<DataFieldsEditor>(
      texts_, RecordEditorOptions<JobDataField>{.items = dataFields_,
                                                .onChanged =
                                                    [this](const std::vector<JobDataField>& items) {
                                                      dataFields_ = items;
                                                      changed();
                                                    },
                                                .variableKeys = shownKeys_});
  box.pack_start(*dataFieldsEditor_, Gtk::PACK_SHRINK);
  sectionHeader(box, t.jobsTabConstraints(), "limits");
  auto* limits =
      Gtk::make_managed<ConstraintsEditor>(texts_, constraints_, [this](const JobConstraints& value) {
        // The limits hold no text that is searched for variables, so only the save button needs
        // refreshing.
        constraints_ = value;
        refreshActions();
      });
  widgets::setAutomationId(*limits, "job_template_editor.limits");
  limits->set_margin_bottom(8);
  box.pack_start(*limits, Gtk::PACK_SHRINK);
}

void EditJobTemplateScreen::saveBar() {
  const AppLocalizations& t = *texts_;
  saveButton_ = Gtk::make_managed<widgets::BusyButton>(
      isUpdate() ? t.jobsCreateSaveTemplate() : t.jobsCreateTemplate(), theme::css::kFilledButton);
  saveButton_->set_hexpand(true);
  widgets::setAutomationId(*saveButton_, "job_template_editor.save");
  saveButton_->signal_clicked().connect([this] { save(); });
  // As wide as the form above it.
  auto* width =
      Gtk::make_managed<widgets::ConstrainedContent>(*saveButton_, widgets::ConstrainedContent::kPageWidth);
  // The page was set up with a centred footer; it has to fill the width here so that the
  // constrained content inside can grow to the page width.
  footer().set_halign(Gtk::ALIGN_FILL);
  footer().pack_start(*width, Gtk::PACK_EXPAND_WIDGET);
  // Gives the button its first state: disabled for the user's own template, which has no changes
  // yet, and enabled for one that will be created.
  refreshActions();
}

void EditJobTemplateScreen::changed() {
  // The keys the form knows follow the texts as they are typed.
  std::vector<std::string> keys = dynamicKeys();
  // Most typing leaves the keys alone, and then no field is touched. Order counts in the
  // comparison, so moving a reference can also trigger an update.
  if (keys != shownKeys_) {
    // Stored before the fields are told, so that a nested call of changed() with the same texts
    // finds nothing new and does not go round again.
    shownKeys_ = keys;
    for (VariableTextField* field : variableFields_) field->setVariableKeys(keys);
    // These pointers are null until their part of the form is built, and an earlier field could
    // report a change before that.
    if (personaEditor_) personaEditor_->setVariableKeys(keys);
    if (questionsEditor_) questionsEditor_->setVariableKeys(keys);
    if (outcomesEditor_) outcomesEditor_->setVariableKeys(keys);
    if (dataFieldsEditor_) dataFieldsEditor_->setVariableKeys(keys);
  }
  refreshActions();
}

void EditJobTemplateScreen::refreshActions() {
  if (!saveButton_) return;
  saveButton_->setBusy(saving_);
  // A template to be created can be saved without any edit, even with a blank name; save() then
  // points at the name field. The user's own template needs a difference from the baseline. While
  // a save runs, the button is off in both cases.
  saveButton_->set_sensitive(!saving_ && (!isUpdate() || dirty()));
}

void EditJobTemplateScreen::save() {
  if (saving_) return;
  // Trimmed as in draft(), so a name of blanks counts as missing and cannot be sent as an empty
  // one.
  if (utils::trimmedCopy(name_->text()).empty()) {
    nameField_->setError(texts_->jobsTemplateNameRequired());
    nameField_->editable().grab_focus();
    // The name field stands at the top of the form.
    scroller().get_vadjustment()->set_value(0);
    return;
  }
  // Set before the task is started, so that a second click returns at the top of this method.
  saving_ = true;
  refreshActions();
  // The lambda captures nothing and takes the screen and the draft as parameters, because a
  // coroutine copies its parameters into its own frame, while captures would vanish with the
  // temporary lambda object at the end of this statement. draft() is evaluated here, so edits made
  // while the save is running are not part of it. The body uses the screen after the wait, and
  // alive_ is passed to spawn along with it.
  engine::spawn(
      [](EditJobTemplateScreen* self, JobTemplate jobTemplate) -> engine::Task<void> {
        JobTemplatesNotifier& store = self->container_.read(jobTemplatesProvider.notifier());
        // isUpdate() implies that original_ is set, so reading its id is valid. Only one branch
        // runs, so the draft is moved once.
        engine::Task<JobTemplate> saving =
            self->isUpdate() ? store.update(self->original_->templateId, std::move(jobTemplate))
                             : store.create(std::move(jobTemplate));
        engine::JobOutcome<JobTemplate> saved = co_await engine::settle(std::move(saving));
        // A failure arrives as a value to test, not as an exception at this point. saving_ is
        // cleared only here: the form keeps its contents and the button works again for another
        // try. After a success it stays set, as the screen is being left.
        if (saved.failed()) {
          invalidateAIModelOptionsOnRefusal(self->container_, saved.error());
          self->saving_ = false;
          self->refreshActions();
          widgets::showApiErrorNotification(*self, *self->texts_, saved.error(),
                                            {.prefix = self->texts_->jobsFailedToSaveTemplate()});
          co_return;
        }
        // The form still differs from its baseline after a successful save, so this must be set
        // before navigating; otherwise back() could ask about discarding what was just stored.
        self->allowExit_ = true;
        BackNavigation::popOrGo(self->routeContext(), routes::jobTemplates.str());
      }(this, draft()),
      alive_, "save job template");
}

void EditJobTemplateScreen::openToolPicker() {
  toolPicker_.open(texts_, routeContext(), container_,
                   ToolPickerCoverOptions{.initialSelection = mcpServerSelections_,
                                          .audience = ConnectedToolsAudience::callTask,
                                          .fallbackRoute = routes::jobTemplates.str(),
                                          .keep =
                                              [this](std::vector<MCPServerSelection> choice) {
                                                // The member is replaced first and the tile is then
                                                // given the stored value, since `choice` has been
                                                // moved from. The new selection counts as an unsaved
                                                // change through signature().
                                                mcpServerSelections_ = std::move(choice);
                                                if (toolsTile_) toolsTile_->setChoice(mcpServerSelections_);
                                                refreshActions();
                                              },
                                          .onClosed =
                                              [this] {
                                                // Puts the keyboard focus back on the row that
                                                // opened the picker, whether or not a choice was
                                                // kept.
                                                if (toolsTile_) toolsTile_->row().target().grab_focus();
                                              }});
}

void EditJobTemplateScreen::back() {
  // Leaves without asking when leaving was already approved, when a save is under way, or when
  // nothing differs from the baseline. An untouched new template therefore closes at once.
  if (allowExit_ || saving_ || !dirty()) {
    leave();
    return;
  }
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::spawn(confirmDiscard(modal, texts_->commonDiscardChangesTitle(), texts_->jobsTemplateDiscardBody(),
                               [this] {
                                 // Set before leave(), so that if leaving comes through back()
                                 // again the first test lets it pass and the question is not
                                 // repeated. If the user declines, the flag stays false and the
                                 // form remains as it was.
                                 allowExit_ = true;
                                 leave();
                               }),
                alive_, "discard job template");
}

}  // namespace velmora::jobs
