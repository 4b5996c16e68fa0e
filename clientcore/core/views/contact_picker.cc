/*
 * Opens a bottom sheet with one check row per known contact and completes with the text of the row
 * that was chosen. The build function makes the sheet's content, in which followingChoices gets
 * the provider, the text for a failed load and a function that turns a list of contacts into rows.
 * Choosing a row closes the dialog handle with that contact's text, and the awaited sheet passes
 * it on as the coroutine's result.
 */
#include "clientcore/core/views/contact_picker.h"

#include <gtkmm/box.h>

#include <algorithm>
#include <any>
#include <memory>
#include <utility>
#include <vector>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/views/choice_sheet_rows.h"
#include "clientcore/core/views/state/contact_label.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/app_dialogs.h"

namespace velmora::widgets {

engine::Task<std::optional<std::string>> showContactPicker(const ModalContext& context, engine::Ref ref,
                                                           std::string title, std::string current,
                                                           ContactNameResolver resolver) {
  // This copy lives in the coroutine's frame until the sheet is done, which keeps the texts alive
  // for the row builder below: it holds them by reference.
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  const auto build = [texts, ref, current, resolver](engine::DialogHandle handle) mutable -> Gtk::Widget* {
    const AppLocalizations& t = *texts;
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->set_margin_bottom(16);
    column->pack_start(
        *followingChoices(
            ref, t, actionsEventsActorsProvider, t.actionsContactsLoadFailed(),
            [&t, handle, current, resolver](const std::vector<std::string>& known) mutable -> Gtk::Widget* {
              // Copied because the list received is const and may need one more entry. An empty
              // list thus still gives one row, and a personal entry that is already present keeps
              // its place.
              std::vector<std::string> actors = known;
              if (std::none_of(actors.begin(), actors.end(),
                               [](const std::string& actor) { return isPersonalActor(actor); }))
                actors.insert(actors.begin(), std::string(kPersonalActor));
              auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
              const std::string personal = t.dashboardActionitemdetailsheetPersonalActor();
              for (const std::string& actor : actors) {
                const ContactLabel shown = contactLabel(actor, resolver, personal);
                // The isolate keeps a number's digits and plus sign in order within right-to-left
                // text.
                const std::string label = shown.isNumber ? PhoneNumberService::ltrIsolate(shown.label)
                                                         : outsideDisplayText(shown.label);
                std::optional<std::string> number;
                if (shown.secondLine) number = PhoneNumberService::ltrIsolate(*shown.secondLine);
                // The personal contact is matched by isPersonalActor and not by its exact text;
                // others must equal the stored text, not the label. A current contact missing from
                // the list leaves all rows unchecked.
                const bool selected = isPersonalActor(current) ? isPersonalActor(actor) : actor == current;
                // The handler copies actor, since the vector it comes from is gone once the rows
                // are built. The std::any must hold exactly a std::string, the type the sheet is
                // opened for.
                rows->pack_start(
                    *choiceCheckRow(
                        t, label, number, selected,
                        [handle, actor]() mutable { handle.close(std::make_any<std::string>(actor)); },
                        "actions.contact_picker." + actor),
                    Gtk::PACK_SHRINK);
              }
              return rows;
            }),
        Gtk::PACK_SHRINK);
    column->show_all();
    return column;
  };
  engine::Task<std::optional<std::string>> sheet =
      showAppBottomSheet<std::string>(context, build, {.title = std::move(title)});
  co_return co_await std::move(sheet);
}

}  // namespace velmora::widgets
