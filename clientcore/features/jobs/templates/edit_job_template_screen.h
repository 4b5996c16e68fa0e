#pragma once

// EditJobTemplateScreen ("/job-templates/new", "/job-templates/edit/:id" with the JobTemplate passed along
// as the navigation's extra): the name, description, icon, objective, context, tone, persona, AI model and
// voice, connected tools, questions, outcomes, data to collect and limits of a call task template. The
// connected tools are chosen in the tool picker, which stands in place of the form until it is left. The
// variable fields know the template's declared keys and every key its texts use. The user's own template is
// saved in place ("Save template", enabled once something changed); a new one, or a built-in one, is
// created as a template of the user ("Create template"). Every member the form does not show (recipients,
// scheduling, follow-up actions, the success criteria's other members, the verification setting, ...) is
// kept as it came. Leaving with unsaved changes asks first.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/jobs/job_template.h"
#include "clientcore/core/views/tool_picker_cover.h"
#include "clientcore/core/widgets/app_page.h"
#include "clientcore/core/widgets/text_controller.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora {
class AIVoiceDropdown;
}  // namespace velmora

namespace velmora::widgets {
class AppChip;
class AppTextField;
class BusyButton;
class IntegrationToolsTile;
}  // namespace velmora::widgets

namespace velmora::jobs {
class ConstraintsEditor;
class DataFieldsEditor;
class OutcomesEditor;
class PersonaEditor;
class QuestionsEditor;
class TemplateIconPicker;
class VariableTextField;

// The variable keys a template's texts know: the declared ones first, then those the texts refer to, in
// order and without repeats.
std::vector<std::string> derivedDynamicInfoKeys(const std::vector<std::string>& declared,
                                                const std::vector<std::string>& texts);

class EditJobTemplateScreen : public widgets::AppPage {
 public:
  EditJobTemplateScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                        engine::ProviderContainer& container);

  // The template a save would send, built from the form over the one being edited.
  JobTemplate draft() const;
  bool dirty() const;
  bool isUpdate() const;

 private:
  void buildForm();
  // The form's parts, in their order: name, description, icon, objective and context; voice and style with
  // the connected tools; questions, outcomes, data and limits; the save button.
  void identityFields(Gtk::Box& box);
  void styleFields(Gtk::Box& box);
  void planEditors(Gtk::Box& box);
  void saveBar();
  void sectionHeader(Gtk::Box& box, const std::string& title, const char* id);
  void changed();
  void refreshActions();
  VariableTextField* variableField(std::shared_ptr<widgets::TextController> controller,
                                   const std::string& label, const std::string& hint, const char* id);
  std::string signature() const;
  std::vector<std::string> dynamicKeys() const;
  void save();
  void back();
  void openToolPicker();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  std::optional<JobTemplate> original_;
  std::shared_ptr<widgets::TextController> name_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> description_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> objective_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> context_ = std::make_shared<widgets::TextController>();
  std::string persona_;
  std::string tone_ = "professional";
  std::optional<std::string> icon_;
  std::string aiModel_;
  std::string aiVoice_;
  std::vector<MCPServerSelection> mcpServerSelections_;
  std::vector<JobQuestion> questions_;
  std::vector<JobOutcome> outcomes_;
  std::vector<JobDataField> dataFields_;
  JobConstraints constraints_;
  std::vector<std::string> initialDeclaredKeys_;
  std::string initialSignature_;
  bool saving_ = false;
  bool allowExit_ = false;
  widgets::AppTextField* nameField_ = nullptr;
  std::vector<std::pair<std::string, widgets::AppChip*>> toneChips_;
  TemplateIconPicker* iconPicker_ = nullptr;
  std::vector<VariableTextField*> variableFields_;
  PersonaEditor* personaEditor_ = nullptr;
  QuestionsEditor* questionsEditor_ = nullptr;
  OutcomesEditor* outcomesEditor_ = nullptr;
  DataFieldsEditor* dataFieldsEditor_ = nullptr;
  AIVoiceDropdown* voiceField_ = nullptr;
  std::vector<std::string> shownKeys_;
  widgets::BusyButton* saveButton_ = nullptr;
  widgets::IntegrationToolsTile* toolsTile_ = nullptr;
  ToolPickerCover toolPicker_{*this};
  engine::AliveToken alive_;
};

}  // namespace velmora::jobs
