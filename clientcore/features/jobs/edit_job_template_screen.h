#pragma once

// EditJobTemplateScreen ("/job-templates/new", "/job-templates/edit/:id" with the JobTemplate passed along
// as the navigation's extra): the name, description, icon, objective, context, tone and persona of a call
// task template. The user's own template is saved in place ("Save template", enabled once something
// changed); a new one, or a built-in one, is created as a template of the user ("Create template"). Every
// member the form does not show (questions, outcomes, data, limits, recipients, scheduling, model, voice,
// tools, ...) is kept as it came. Leaving with unsaved changes asks first.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/job_template.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/jobs/widgets/jobs_page.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace Gtk {
class ToggleButton;
}

namespace velmora {
namespace widgets {
class AppChip;
class AppTextField;
class BusyButton;
}  // namespace widgets

// The variable keys a template's texts know: the declared ones first, then those the texts refer to, in
// order and without repeats.
std::vector<std::string> derivedDynamicInfoKeys(const std::vector<std::string>& declared,
                                                const std::vector<std::string>& texts);

class EditJobTemplateScreen : public JobsPage {
 public:
  EditJobTemplateScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                        engine::ProviderContainer& container);

  // The template a save would send, built from the form over the one being edited.
  JobTemplate draft() const;
  bool dirty() const;
  bool isUpdate() const;

 private:
  void buildForm();
  void refreshActions();
  std::string signature() const;
  std::vector<std::string> dynamicKeys() const;
  void save();
  void back();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  std::optional<JobTemplate> original_;
  std::shared_ptr<widgets::TextController> name_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> description_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> objective_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> context_ = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> persona_ = std::make_shared<widgets::TextController>();
  std::string tone_ = "professional";
  std::optional<std::string> icon_;
  std::vector<std::string> initialDeclaredKeys_;
  std::string initialSignature_;
  bool saving_ = false;
  bool allowExit_ = false;
  widgets::AppTextField* nameField_ = nullptr;
  std::vector<std::pair<std::string, widgets::AppChip*>> toneChips_;
  std::vector<std::pair<std::string, Gtk::ToggleButton*>> iconButtons_;
  widgets::BusyButton* saveButton_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora
