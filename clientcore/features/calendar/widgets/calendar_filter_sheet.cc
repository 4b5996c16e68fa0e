/*
 * Lets the user pick a calendar and applies the pick to the calendar notifier as its category. The
 * sheet's rows are built once from the calendars held in state, and a click closes the sheet with
 * a string. That string is decoded after the await: no value means dismissed, an empty one clears
 * the category, and any other carries a name behind one leading character.
 */
#include "clientcore/features/calendar/widgets/calendar_filter_sheet.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <any>
#include <optional>
#include <string>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "clientcore/features/calendar/state/calendars_notifier.h"

namespace velmora::calendar {

engine::Task<void> showCalendarFilterSheet(const widgets::ModalContext& modal,
                                           engine::ProviderContainer& container) {
  const AppLocalizations& t = *modal.texts;
  widgets::ModalContext context = modal;
  engine::Task<std::optional<std::string>> sheet = widgets::showAppBottomSheet<std::string>(
      context,
      [&container, &t](engine::DialogHandle handle) -> Gtk::Widget* {
        auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
        // Read once as the sheet is built, so the check mark does not follow later changes while
        // it is open.
        const std::optional<std::string> current =
            container.read(calendarProvider.notifier()).state().category;
        // Captures by reference and is called only while the builder runs; the click handler
        // inside outlives it and therefore copies the handle and the value.
        const auto option = [&](const std::string& title, const std::string& value, bool marked) {
          auto* button = Gtk::make_managed<Gtk::Button>();
          button->set_relief(Gtk::RELIEF_NONE);
          button->get_style_context()->add_class(std::string(theme::css::kListTile));
          auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
          auto* label = Gtk::make_managed<Gtk::Label>(title);
          label->set_xalign(0);
          row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
          if (marked) row->pack_start(*widgets::makeGlyph(widgets::Glyph::check, 20), Gtk::PACK_SHRINK);
          button->add(*row);
          widgets::setAccessibleName(*button, title);
          button->signal_clicked().connect([handle, value] {
            // Closed from the main loop, so that the button is not destroyed while its own click
            // signal is still being handled.
            Glib::signal_idle().connect_once([handle, value] { handle.close(std::any(value)); });
          });
          column->pack_start(*button, Gtk::PACK_SHRINK);
        };
        option(t.calendarFilterAll(), "", !current);
        for (const Calendar& c : container.read(calendarsProvider.notifier()).state().calendars) {
          // The trimmed name is for display only. The value and the comparison with the current
          // category keep the name exactly as the calendar has it, or a name with outer spaces
          // would match nothing.
          const std::string name = widgets::trimmedText(c.name);
          option(name.empty() || name == kUncategorized ? t.actionsUncategorized() : name, "=" + c.name,
                 current == c.name);
        }
        column->show_all();
        return column;
      },
      widgets::BottomSheetOptions{.title = t.activityFilter()});
  const std::optional<std::string> chosen = co_await std::move(sheet);
  if (!chosen) co_return;
  // Dropping the first character undoes the mark added above: "=Work" sets Work, and a lone "="
  // sets a category with an empty name, which differs from no category.
  container.read(calendarProvider.notifier())
      .setCategory(chosen->empty() ? std::nullopt : std::optional<std::string>(chosen->substr(1)));
}

}  // namespace velmora::calendar
