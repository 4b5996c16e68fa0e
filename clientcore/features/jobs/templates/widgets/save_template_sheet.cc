/*
 * Builds the sheet's widgets once in the constructor and afterwards rebuilds just the parts that
 * mark a selection, the replace rows and the category chips. A tap there writes into choice_ and
 * asks queuedChoices_ for a rebuild, while the icon picker writes choice_.icon and needs none.
 * Name and description live in their text controllers until save() reads them, so choice_ keeps
 * the initial values of both. save() joins the two sources in a copy and hands it to onSave_,
 * which showSaveTemplateSheet ties to closing the dialog with that copy.
 */
#include "clientcore/features/jobs/templates/widgets/save_template_sheet.h"

#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>

#include <any>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/templates/state/job_template_labels.h"
#include "clientcore/features/jobs/widgets/editors/job_form_labels.h"

namespace velmora::jobs {
namespace {

// A request of -1 leaves the width at its natural size, so just the height is set. The box is
// managed: the container it is packed into owns it.
Gtk::Widget* gap(int height) {
  auto* space = Gtk::make_managed<Gtk::Box>();
  space->set_size_request(-1, height);
  return space;
}

}  // namespace

// The initialisers read other members: both controllers take their text from choice_, and save_
// takes its label from texts_. These members must stay declared in this order in the class, and
// the body has to use them instead of the moved-from parameters.
SaveTemplateSheet::SaveTemplateSheet(std::shared_ptr<const AppLocalizations> texts,
                                     TemplateSaveChoice initial, std::optional<std::string> replaceable,
                                     std::function<void(TemplateSaveChoice)> onSave)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      texts_(std::move(texts)),
      choice_(std::move(initial)),
      replaceable_(std::move(replaceable)),
      onSave_(std::move(onSave)),
      name_(std::make_shared<widgets::TextController>(choice_.name)),
      description_(std::make_shared<widgets::TextController>(choice_.description.value_or(""))),
      save_(texts_->jobsCreateSaveTemplate()) {
  const AppLocalizations& t = *texts_;
  // Whatever the caller passed, the sheet starts on "new template". Without a replaceable name no
  // row exists to change this, so the result then carries replace = false.
  choice_.replace = false;
  set_margin_start(24);
  set_margin_end(24);
  set_margin_bottom(16);
  widgets::setAutomationId(*this, "save_template");
  // Packed first and still empty, so that the rows renderChoices() adds later appear above the
  // name field. It stays empty when there is nothing to replace.
  pack_start(replaceSlot_, Gtk::PACK_SHRINK);

  nameField_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.dashboardEditcategoriesscreenCategoryName(),
                                           .controller = name_,
                                           .hint = t.jobsTemplateNameExampleHint(),
                                           .capitalization = widgets::Capitalization::sentences});
  widgets::setAutomationId(*nameField_, "save_template.name");
  pack_start(*nameField_, Gtk::PACK_SHRINK);
  // Clears the error set by save() on the next change of the name, whatever the new text is; a
  // name that is still blank is caught again by the next save().
  typing_ = name_->changes().listen([this](const std::string&) { nameField_->setError(std::nullopt); });
  pack_start(*gap(16), Gtk::PACK_SHRINK);
  // No member points at this field: save() reads its text through description_, and an empty
  // description is allowed, so no error has to be set on it.
  auto* description = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.jobsTemplateLabelDescription(),
                                           .controller = description_,
                                           .hint = t.jobsTemplateDescriptionHint(),
                                           .capitalization = widgets::Capitalization::sentences,
                                           .maxLines = 2,
                                           .minLines = 2});
  widgets::setAutomationId(*description, "save_template.description");
  pack_start(*description, Gtk::PACK_SHRINK);
  pack_start(*gap(16), Gtk::PACK_SHRINK);
  // The picker lies outside the two containers that renderChoices() clears, so recording the icon
  // is enough here.
  auto* icons = Gtk::make_managed<TemplateIconPicker>(
      t, choice_.icon, [this](const std::string& icon) { choice_.icon = icon; });
  widgets::setAutomationId(*icons, "save_template.icons");
  pack_start(*icons, Gtk::PACK_SHRINK);
  pack_start(*gap(16), Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<JobFormLabel>(t.dashboardActionsscreenByCategory()), Gtk::PACK_SHRINK);
  // Has to exist before the renderChoices() call below, which dereferences it.
  categories_ = Gtk::make_managed<widgets::WrapBox>(8, 8);
  widgets::setAutomationId(*categories_, "save_template.categories");
  pack_start(*categories_, Gtk::PACK_SHRINK);
  pack_start(*gap(24), Gtk::PACK_SHRINK);
  save_.get_style_context()->add_class(std::string(theme::css::kFilledButton));
  widgets::setAutomationId(save_, "save_template.save");
  save_.signal_clicked().connect([this] { save(); });
  pack_start(save_, Gtk::PACK_SHRINK);
  renderChoices();
  show_all();
}

// Empties both containers and fills them again from choice_, so the marks follow the state and are
// not kept up separately. The constructor calls it directly, as no tap handler is running then.
void SaveTemplateSheet::renderChoices() {
  const AppLocalizations& t = *texts_;
  widgets::clear(replaceSlot_);
  widgets::clear(*categories_);
  // The rows and chips that were tapped go with the rebuild, so it runs after their handlers.
  const auto rebuild = [this] { queuedChoices_.request(); };
  if (replaceable_) {
    std::vector<Gtk::Widget*> rows;
    // Captures by reference, as it is called just within this function; the tap handler inside
    // captures by value, because it runs long after these locals are gone. With choice_.replace ==
    // false the "new" row gets the check and the "replace" row a null trailing widget.
    const auto option = [&](const std::string& label, bool replace, const char* id) {
      const bool chosen = choice_.replace == replace;
      Gtk::Widget* mark = nullptr;
      if (chosen) {
        mark = widgets::makeGlyph(widgets::Glyph::check, 20);
        theme::setCssClass(*mark, theme::css::kTintText);
      }
      auto* row = Gtk::make_managed<widgets::AppListTile>(
          t,
          widgets::AppListTileOptions{.icon = replace ? widgets::Glyph::arrowClockwise : widgets::Glyph::plus,
                                      .title = label,
                                      .trailing = mark,
                                      .onTap =
                                          [this, replace, rebuild] {
                                            choice_.replace = replace;
                                            rebuild();
                                          },
                                      .selected = chosen,
                                      .titleMaxLines = 2});
      widgets::setAutomationId(*row, std::string("save_template.") + id);
      rows.push_back(row);
    };
    option(t.jobsCreateSaveAsNewTemplate(), false, "new");
    option(t.jobsCreateReplaceTemplate(replaceable_->empty() ? t.jobsTemplateUntitled() : *replaceable_),
           true, "replace");
    replaceSlot_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
    replaceSlot_.pack_start(*gap(8), Gtk::PACK_SHRINK);
  }
  for (const char* category : kTemplateCategories) {
    // The id is both compared with the choice and copied into the tap handler. A category in
    // choice_ that matches no chip leaves them all unselected and is still handed over on save.
    // Tapping the selected chip again keeps it selected.
    const std::string id = category;
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{.label = jobTemplateCategoryLabel(t, id),
                                   .selected = choice_.category == id,
                                   .onTap = [this, id, rebuild] {
                                     choice_.category = id;
                                     rebuild();
                                   }});
    widgets::setAutomationId(*chip, "save_template.category." + id);
    categories_->append(*chip);
  }
  // GTK 3 widgets start hidden, and the constructor's show_all() does not reach rows and chips
  // built by later rebuilds.
  replaceSlot_.show_all();
  categories_->show_all();
}

// Checks the trimmed name before anything is handed over, so a name of spaces counts as missing,
// while "  Follow-up " is saved as "Follow-up".
void SaveTemplateSheet::save() {
  const std::string name = utils::trimmedCopy(name_->text());
  if (name.empty()) {
    nameField_->setError(texts_->jobsTemplateNameRequired());
    return;
  }
  // Works on a copy: choice() does not reflect the typed name or description, even after a save.
  TemplateSaveChoice chosen = choice_;
  chosen.name = name;
  const std::string about = utils::trimmedCopy(description_->text());
  // A description of nothing but spaces becomes nullopt, not an empty string.
  chosen.description = about.empty() ? std::nullopt : std::optional(about);
  onSave_(std::move(chosen));
}

// Not a coroutine itself: it returns the task of the bottom sheet. The builder holds its own
// copies of the arguments, so it does not depend on this call's parameters still being there when
// it runs.
engine::Task<std::optional<TemplateSaveChoice>> showSaveTemplateSheet(
    const widgets::ModalContext& modal, std::shared_ptr<const AppLocalizations> texts,
    TemplateSaveChoice initial, std::optional<std::string> replaceable) {
  const std::string title = texts->jobsSaveAsTemplate();
  return widgets::showAppBottomSheet<TemplateSaveChoice>(
      modal,
      [texts, initial, replaceable](engine::DialogHandle handle) -> Gtk::Widget* {
        // The std::any must hold exactly the type given to showAppBottomSheet, TemplateSaveChoice;
        // change both together.
        return Gtk::make_managed<SaveTemplateSheet>(
            texts, initial, replaceable,
            [handle](TemplateSaveChoice chosen) { handle.close(std::any(chosen)); });
      },
      widgets::BottomSheetOptions{.title = title});
}

}  // namespace velmora::jobs
