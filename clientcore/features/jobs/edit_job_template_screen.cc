/*
 * Shows one form for a job template and sends the result to JobTemplatesNotifier as an update or a
 * new entry. The constructor copies the template passed with the navigation into the text
 * controllers, icon_ and tone_, records their signature, and only then builds the widgets over the
 * same controllers. Edits run refreshActions(), which compares the current signature with the
 * recorded one to decide whether an update may be saved. Saving lays the form's values over the
 * original template, so the questions, data fields and outcomes that the form leaves out travel
 * along. While a save runs, saving_ blocks a second one, and allowExit_ lets the screen close
 * without asking once the user has saved or agreed to discard.
 */
#include "clientcore/features/jobs/edit_job_template_screen.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/template_icons.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/state/job_template_labels.h"
#include "clientcore/features/jobs/state/job_templates_notifier.h"
#include "clientcore/features/jobs/state/template_variables.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

// These ids are what the template stores and what the chips' automation ids end in; the words on
// screen come from jobToneLabel(). The chips appear in this order. A template whose tone is not
// listed shows no chip selected and keeps its tone until one is tapped.
constexpr const char* kTones[] = {"professional", "friendly", "formal", "casual", "empathetic", "warm"};

// Turns an empty text into an absent value. It does not trim, so callers trim first: "  " passed
// as it is would count as a text.
std::optional<std::string> unlessEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

Gtk::Label* fieldLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  return label;
}

// The template passed along with the navigation; none when the location was reached another way (typed, or
// restored), whatever its id says.
const JobTemplate* passedTemplate(const RouteContext& context) {
  return context.routeState() ? context.routeState()->extraAs<JobTemplate>() : nullptr;
}

}  // namespace

// Merges the declared keys with those the texts refer to, each once and in order of first
// appearance. With declared {a, b} and a text that refers to b and then c, the result is {a, b,
// c}. A declared key stays even when no text refers to it.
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

// The base class is initialized before the members, so `*texts` is still valid there, although the
// pointer is moved into texts_ right after. The title depends on whether a template was passed,
// not on isUpdate(), so a system template gets the edit title too.
EditJobTemplateScreen::EditJobTemplateScreen(std::shared_ptr<const AppLocalizations> texts,
                                             RouteContext context, engine::ProviderContainer& container)
    : JobsPage(*texts, context,
               JobsPageOptions{
                   .title = passedTemplate(context) ? texts->jobsEditTemplate() : texts->jobsNewTemplate(),
                   .automationId = "job_template_editor",
                   .fallbackLocation = routes::jobTemplates.str(),
                   .onBack = [this] { back(); }}),
      texts_(std::move(texts)),
      container_(container) {
  // Copied, because the pointer leads into the route's state while original_ is needed for as long
  // as the screen is in use.
  if (const JobTemplate* passed = passedTemplate(context)) original_ = *passed;
  if (original_) {
    name_->setText(original_->name.value_or(""));
    description_->setText(original_->description.value_or(""));
    icon_ = original_->icon;
    if (const std::optional<MissionTemplate>& mission = original_->missionTemplate) {
      objective_->setText(mission->objective.value_or(""));
      context_->setText(mission->context.value_or(""));
      // A mission without a tone shows "professional" as chosen. Since this happens before the
      // signature is taken, the default does not count as a change by the user.
      tone_ = mission->tone.value_or("professional");
      persona_->setText(mission->persona.value_or(""));
      initialDeclaredKeys_ = mission->dynamicInfoKeys;
    }
  }
  // Has to come after the fields are filled and before buildForm(), whose closing refreshActions()
  // already compares against it. Taken earlier, an untouched template would look edited.
  initialSignature_ = signature();
  buildForm();
  show_all();
}

// A system template fills the form like any other, but saving it creates a new template instead of
// changing the system one.
bool EditJobTemplateScreen::isUpdate() const { return original_ && !original_->isSystem; }

bool EditJobTemplateScreen::dirty() const { return signature() != initialSignature_; }

// A text snapshot of what the form can change, used only for comparison. Values are trimmed, so
// adding a space at the end of the name is no change. Named keys keep the fields apart: moving a
// text from the objective to the context does alter the result. No icon is written as null. A new
// input on the form must be added here, or editing it will not count as a change.
std::string EditJobTemplateScreen::signature() const {
  nlohmann::ordered_json shown;
  shown["name"] = utils::trimmedCopy(name_->text());
  shown["description"] = utils::trimmedCopy(description_->text());
  shown["icon"] = icon_ ? nlohmann::ordered_json(*icon_) : nlohmann::ordered_json();
  shown["objective"] = utils::trimmedCopy(objective_->text());
  shown["context"] = utils::trimmedCopy(context_->text());
  shown["tone"] = tone_;
  shown["persona"] = utils::trimmedCopy(persona_->text());
  return shown.dump();
}

// Collects keys from the live text of the form and from the original's questions, data fields and
// outcomes, which may refer to variables too. The keys declared at opening go first, so their
// order survives each save.
std::vector<std::string> EditJobTemplateScreen::dynamicKeys() const {
  std::vector<std::string> texts = {objective_->text(), context_->text(), persona_->text()};
  if (original_ && original_->missionTemplate) {
    for (const QuestionTemplate& question : original_->missionTemplate->questions) {
      texts.push_back(question.question);
      texts.push_back(question.purpose.value_or(""));
      texts.push_back(question.followUp.value_or(""));
    }
    for (const DataFieldTemplate& field : original_->missionTemplate->dataToCollect)
      texts.push_back(field.description.value_or(""));
  }
  if (original_ && original_->successCriteriaTemplate) {
    for (const OutcomeTemplate& outcome : original_->successCriteriaTemplate->possibleOutcomes) {
      texts.push_back(outcome.description.value_or(""));
      texts.push_back(outcome.nextAction.value_or(""));
    }
  }
  return derivedDynamicInfoKeys(initialDeclaredKeys_, texts);
}

JobTemplate EditJobTemplateScreen::draft() const {
  // Over the template being edited, so that what the form does not show goes back as it came.
  JobTemplate out = original_.value_or(JobTemplate{});
  // Only a template started from nothing gets its creation time here; one laid over an original
  // keeps the time it came with.
  if (!original_)
    out.createdAt = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  out.name = utils::trimmedCopy(name_->text());
  // A description of blanks only is stored as absent, not as an empty text. The same goes for the
  // objective, context and persona below.
  out.description = unlessEmpty(utils::trimmedCopy(description_->text()));
  out.icon = icon_;
  out.isSystem = false;
  // Starts from the existing mission, so its questions and data fields are kept while the form's
  // values replace the rest.
  MissionTemplate mission = out.missionTemplate.value_or(MissionTemplate{});
  mission.objective = unlessEmpty(utils::trimmedCopy(objective_->text()));
  mission.context = unlessEmpty(utils::trimmedCopy(context_->text()));
  mission.tone = tone_;
  mission.persona = unlessEmpty(utils::trimmedCopy(persona_->text()));
  mission.dynamicInfoKeys = dynamicKeys();
  out.missionTemplate = std::move(mission);
  return out;
}

void EditJobTemplateScreen::buildForm() {
  const AppLocalizations& t = *texts_;
  Gtk::Box& box = column();
  // Holds nothing but `this`, so each field can keep its own copy after buildForm() has returned.
  const auto changed = [this](const std::string&) { refreshActions(); };

  nameField_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.jobDetailScreenTargetNameLabel(),
                                           .controller = name_,
                                           .hint = t.jobsTemplateNameExampleHint(),
                                           .inputAction = widgets::InputAction::next,
                                           .capitalization = widgets::Capitalization::sentences,
                                           .onChanged = [this](const std::string&) {
                                             // Typing takes away the error that save() puts on an
                                             // empty name, which is why this field has a handler
                                             // of its own.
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
                                           .onChanged = changed});
  widgets::setAutomationId(*description, "job_template_editor.description");
  box.pack_start(*description, Gtk::PACK_SHRINK);

  box.pack_start(*fieldLabel(t.jobsTemplateLabelIcon()), Gtk::PACK_SHRINK);
  auto* icons = Gtk::make_managed<widgets::WrapBox>(4, 4);
  widgets::setAutomationId(*icons, "job_template_editor.icons");
  for (const JobTemplateIcon& one : kJobTemplateIcons()) {
    const std::string name(one.name);
    auto* button = Gtk::make_managed<Gtk::ToggleButton>();
    button->set_image(*widgets::makeGlyph(one.glyph, 20));
    button->get_style_context()->add_class(std::string(theme::css::kIconButton));
    const std::string label = jobTemplateIconLabel(t, name);
    button->set_tooltip_text(label);
    widgets::setAccessibleName(*button, label);
    widgets::setAutomationId(*button, "job_template_editor.icon." + name);
    // Set before the handler is connected, so that showing the stored icon does not run it. An
    // icon missing from the list leaves all buttons up, and icon_ keeps its value.
    button->set_active(icon_ == name);
    // Toggle buttons are independent in GTK, so the single choice is kept by hand, with no choice
    // allowed as well. Going from A to B sets icon_ to B and then releases A, which runs A's
    // handler in turn. That one finds icon_ is no longer A and leaves it alone. Pressing B again
    // releases it while icon_ is still B, so the icon is cleared.
    button->signal_toggled().connect([this, name, button] {
      if (button->get_active()) {
        icon_ = name;
      } else if (icon_ == name) {
        icon_.reset();
      }
      for (auto& [other, toggle] : iconButtons_) {
        // The check on icon_ makes only the newly pressed button release the others; the nested
        // handler of a released button must not release the new choice.
        if (other != name && toggle->get_active() && icon_ == name) toggle->set_active(false);
      }
      refreshActions();
    });
    iconButtons_.emplace_back(name, button);
    icons->append(*button);
  }
  box.pack_start(*icons, Gtk::PACK_SHRINK);

  // Captures the locals of buildForm() by reference, so it may be called only from within this
  // function.
  const auto multiline = [&](std::shared_ptr<widgets::TextController> controller, const std::string& label,
                             const std::string& hint, const char* id) {
    auto* field = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = label,
                                             .controller = std::move(controller),
                                             .hint = hint,
                                             .capitalization = widgets::Capitalization::sentences,
                                             .maxLines = 6,
                                             .minLines = 1,
                                             .onChanged = changed});
    widgets::setAutomationId(*field, std::string("job_template_editor.") + id);
    box.pack_start(*field, Gtk::PACK_SHRINK);
  };
  multiline(objective_, t.jobsCreateJobObjective(), t.jobsCreateJobObjectiveHint(), "objective");
  multiline(context_, t.jobsCreateJobContextOptional(), t.jobsCreateJobContextHint(), "context");

  auto* style = Gtk::make_managed<widgets::AppSectionHeader>(t.jobsVoiceAndStyle(), nullptr,
                                                             widgets::Insets{4, 8, 4, 0});
  widgets::markHeading(style->titleView());
  box.pack_start(*style, Gtk::PACK_SHRINK);
  box.pack_start(*fieldLabel(t.jobsCreatejobscreenToneLabel()), Gtk::PACK_SHRINK);
  auto* tones = Gtk::make_managed<widgets::WrapBox>(8, 8);
  widgets::setAutomationId(*tones, "job_template_editor.tones");
  for (const char* tone : kTones) {
    const std::string id = tone;
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t,
        widgets::AppChipOptions{.label = jobToneLabel(t, id), .selected = tone_ == id, .onTap = [this, id] {
                                  // A tone cannot be unset: tapping the selected chip chooses it
                                  // again. The loop walks toneChips_ at the time of the tap, when
                                  // the list is complete, though this handler is made before the
                                  // later chips exist.
                                  tone_ = id;
                                  for (auto& [other, one] : toneChips_) one->setSelected(other == tone_);
                                  refreshActions();
                                }});
    widgets::setAutomationId(*chip, "job_template_editor.tone." + id);
    toneChips_.emplace_back(id, chip);
    tones->append(*chip);
  }
  box.pack_start(*tones, Gtk::PACK_SHRINK);
  multiline(persona_, t.jobsTemplateEditorPersonaLabel(), t.jobsTemplateEditorPersonaHint(), "persona");

  saveButton_ = Gtk::make_managed<widgets::BusyButton>(
      isUpdate() ? t.jobsCreateSaveTemplate() : t.jobsCreateTemplate(), theme::css::kFilledButton);
  saveButton_->set_hexpand(true);
  widgets::setAutomationId(*saveButton_, "job_template_editor.save");
  saveButton_->signal_clicked().connect([this] { save(); });
  // As wide as the form above it.
  auto* width =
      Gtk::make_managed<widgets::ConstrainedContent>(*saveButton_, widgets::ConstrainedContent::kPageWidth);
  footer().set_halign(Gtk::ALIGN_FILL);
  footer().pack_start(*width, Gtk::PACK_EXPAND_WIDGET);
  // Sets the button's first state: disabled for an update, as nothing has changed yet, and enabled
  // for a new template.
  refreshActions();
}

void EditJobTemplateScreen::refreshActions() {
  // The change handlers are wired before the button is made, so a call that early has nothing to
  // refresh.
  if (!saveButton_) return;
  saveButton_->setBusy(saving_);
  // A new template can be saved untouched as far as the button goes; save() then checks the name.
  // An update also needs a change.
  saveButton_->set_sensitive(!saving_ && (!isUpdate() || dirty()));
}

void EditJobTemplateScreen::save() {
  if (saving_) return;
  // Tests the trimmed name, the same form draft() stores, so a name of blanks is refused and the
  // focus goes back to the field.
  if (utils::trimmedCopy(name_->text()).empty()) {
    nameField_->setError(texts_->jobsTemplateNameRequired());
    nameField_->editable().grab_focus();
    return;
  }
  saving_ = true;
  refreshActions();
  // The lambda captures nothing and takes the screen and the template as parameters. Coroutine
  // parameters are kept in the coroutine's frame, while captures would vanish with the temporary
  // lambda at the first suspension. draft() is evaluated at the call, so text typed during the
  // save is not part of the request.
  engine::spawn(
      [](EditJobTemplateScreen* self, JobTemplate jobTemplate) -> engine::Task<void> {
        JobTemplatesNotifier& store = self->container_.read(jobTemplatesProvider.notifier());
        engine::Task<JobTemplate> saving =
            self->isUpdate() ? store.update(self->original_->templateId, std::move(jobTemplate))
                             : store.create(std::move(jobTemplate));
        // settle() hands a failure back as an outcome to test, so the branch below can unlock the
        // form and report the error.
        engine::JobOutcome<JobTemplate> saved = co_await engine::settle(std::move(saving));
        if (saved.failed()) {
          // Only a failure unlocks the button, with the form left as typed for another try. After
          // a success saving_ stays set, so another click cannot store the template twice.
          self->saving_ = false;
          self->refreshActions();
          widgets::showApiErrorNotification(*self, *self->texts_, saved.error(),
                                            {.prefix = self->texts_->jobsFailedToSaveTemplate()});
          co_return;
        }
        self->allowExit_ = true;
        BackNavigation::popOrGo(self->routeContext(), routes::jobTemplates.str());
      }(this, draft()),
      alive_, "save job template");
}

// Leaves at once when there is nothing to lose, such as a form with no changes; otherwise a dialog
// decides.
void EditJobTemplateScreen::back() {
  if (allowExit_ || saving_ || !dirty()) {
    leave();
    return;
  }
  engine::spawn(
      [](EditJobTemplateScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        engine::Task<bool> asking =
            widgets::showAppConfirmDialog(modal, {.title = t.commonDiscardChangesTitle(),
                                                  .message = t.jobsTemplateDiscardBody(),
                                                  .confirmLabel = t.commonDiscard(),
                                                  .destructive = true,
                                                  .cancelText = t.commonKeepEditing()});
        // Declining the dialog ends the task here, and the form stays open with its edits.
        if (!co_await std::move(asking)) co_return;
        // Set before leaving, so that a further back() does not ask a second time about changes
        // already given up.
        self->allowExit_ = true;
        self->leave();
      }(this),
      alive_, "discard job template");
}

}  // namespace velmora
