#pragma once

// SaveTemplateSheet: the content of the "Save as template" sheet of the create-job wizard. For a draft built
// from one of the user's own templates it first offers a new template or an update of that one; then the
// name (required), the description, the icon and the category. "Save template" hands the choice, trimmed,
// to `onSave`; with a blank name it says "Enter a template name" and hands nothing until a name is typed.
// The sheet owns its fields; showSaveTemplateSheet opens it and answers the choice, or nothing when the
// sheet was closed another way.
//
//   engine::Task<std::optional<TemplateSaveChoice>> asking =
//       showSaveTemplateSheet(modal, texts, initialSaveChoice(draft), replaceableName);

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/jobs/state/create_job_draft.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"

namespace velmora::widgets {
class AppTextField;
class WrapBox;
}  // namespace velmora::widgets

namespace velmora::jobs {
class SaveTemplateSheet : public Gtk::Box {
 public:
  // `replaceable`: the name of the template an update would replace ("" for an untitled one); none offers
  // no update.
  SaveTemplateSheet(std::shared_ptr<const AppLocalizations> texts, TemplateSaveChoice initial,
                    std::optional<std::string> replaceable, std::function<void(TemplateSaveChoice)> onSave);

  const TemplateSaveChoice& choice() const { return choice_; }
  void save();

 private:
  void renderChoices();

  std::shared_ptr<const AppLocalizations> texts_;
  TemplateSaveChoice choice_;
  std::optional<std::string> replaceable_;
  std::function<void(TemplateSaveChoice)> onSave_;
  std::shared_ptr<widgets::TextController> name_;
  std::shared_ptr<widgets::TextController> description_;
  widgets::AppTextField* nameField_ = nullptr;
  Gtk::Box replaceSlot_{Gtk::ORIENTATION_VERTICAL};
  widgets::WrapBox* categories_ = nullptr;
  Gtk::Button save_;
  engine::Subscription typing_;
  engine::CoalescedIdle queuedChoices_{[this] { renderChoices(); }};
};

engine::Task<std::optional<TemplateSaveChoice>> showSaveTemplateSheet(
    const widgets::ModalContext& modal, std::shared_ptr<const AppLocalizations> texts,
    TemplateSaveChoice initial, std::optional<std::string> replaceable);

}  // namespace velmora::jobs
