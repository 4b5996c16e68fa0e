/*
 * Builds the style page: tone chips, the persona field and the model and voice dropdowns. Edits go
 * straight into the draft, which all copies of the wizard handle share. A tone or a model changes
 * what other controls show, so those handlers also call render(); persona and voice are just
 * stored, and the page stays as it is.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_style_page.h"

#include <memory>
#include <string>

#include "clientcore/core/providers/ai_model_providers.h"
#include "clientcore/core/views/ai_model_pickers.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/templates/state/job_template_labels.h"

namespace velmora::jobs {

namespace {

// The order here is the order of the chips. Each string is at once the value stored in the draft,
// the key for the label and the end of the chip's automation id, so changing one affects all
// three.
constexpr const char* kTones[] = {"professional", "friendly", "formal", "casual", "empathetic", "warm"};

}  // namespace

CreateJobStylePage::CreateJobStylePage(const CreateJobPage& wizard)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), wizard_(wizard) {
  tones();
  const AppLocalizations& t = *wizard_.texts;
  auto* persona = Gtk::make_managed<widgets::AppTextField>(
      wizard_.texts,
      widgets::AppTextFieldOptions{
          .label = t.jobsTemplateEditorPersonaLabel(),
          .controller = std::make_shared<widgets::TextController>(wizard_.draft.persona),
          .hint = t.jobsTemplateEditorPersonaHint(),
          .capitalization = widgets::Capitalization::sentences,
          .maxLines = 4,
          .minLines = 1,
          .onChanged = [&draft = wizard_.draft](const std::string& text) { draft.persona = text; }});
  widgets::setAutomationId(*persona, "create_job.style.persona");
  pack_start(*persona, Gtk::PACK_SHRINK);
  modelAndVoice();
}

void CreateJobStylePage::tones() {
  const AppLocalizations& t = *wizard_.texts;
  pack_start(*wizardFormLabel(t.jobsCreatejobscreenToneLabel()), Gtk::PACK_SHRINK);
  auto* tones = Gtk::make_managed<widgets::WrapBox>(8, 8);
  widgets::setAutomationId(*tones, "create_job.style.tones");
  // At most one chip is selected, as the ids differ. If the draft's tone is not in the list, none
  // is.
  for (const char* tone : kTones) {
    const std::string id = tone;
    auto* chip =
        Gtk::make_managed<widgets::AppChip>(t, widgets::AppChipOptions{.label = jobToneLabel(t, id),
                                                                       .selected = wizard_.draft.tone == id,
                                                                       .onTap = [wizard = wizard_, id] {
                                                                         // The draft is set before the render, which builds
                                                                         // the chips again and moves the selection. Tapping
                                                                         // "warm" while "formal" is set stores "warm";
                                                                         // tapping the selected chip stores the same id
                                                                         // again, so a tone cannot be cleared here.
                                                                         wizard.draft.tone = id;
                                                                         wizard.render();
                                                                       }});
    widgets::setAutomationId(*chip, "create_job.style.tone." + id);
    tones->append(*chip);
  }
  pack_start(*tones, Gtk::PACK_SHRINK);
}

void CreateJobStylePage::modelAndVoice() {
  const AppLocalizations& t = *wizard_.texts;
  const CreateJobDraft& draft = wizard_.draft;
  // The template's model, when there is a template and it names one. Both dropdowns get the same
  // value, so they agree on what applies when the draft has no model of its own.
  const std::string inherited =
      draft.selectedTemplate ? draft.selectedTemplate->aiModel.value_or("") : std::string();
  auto* model = Gtk::make_managed<AIModelDropdown>(
      wizard_.texts, wizard_.container,
      AIModelDropdownOptions{.service = "job_call",
                             .label = t.aiVoiceSettingsScreenModelLabel(),
                             .value = draft.aiModel,
                             .inherited = inherited,
                             .onChanged = [wizard = wizard_](const std::string& chosen) {
                               // The voice follows the model when the catalogue is at hand; nothing waits for
                               // it.
                               const engine::AsyncValue<AIModelsResponse> catalogue =
                                   wizard.container.read(aiModelOptionsProvider("job_call"));
                               // The catalogue pointer is null while no value is loaded, and the
                               // choice is passed on all the same.
                               selectAIModel(wizard.draft, catalogue.valueOrNull(), chosen);
                               // The voice dropdown below was built for the old model; the render
                               // builds it again from the changed draft.
                               wizard.render();
                             }});
  pack_start(*model, Gtk::PACK_SHRINK);
  // Built from the draft's model and voice as they are now. A new voice changes no other control
  // here, so its handler stores it without a render.
  auto* voice = Gtk::make_managed<AIVoiceDropdown>(
      wizard_.texts, wizard_.container,
      AIVoiceDropdownOptions{
          .service = "job_call",
          .label = t.aiVoicePickerLabel(),
          .model = draft.aiModel,
          .inherited = inherited,
          .voice = draft.aiVoice,
          .onChanged = [&draft = wizard_.draft](const std::string& chosen) { draft.aiVoice = chosen; }});
  pack_start(*voice, Gtk::PACK_SHRINK);
}

}  // namespace velmora::jobs
