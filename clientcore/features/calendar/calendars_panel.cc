/*
 * Shows the calendars in a bottom sheet, where a calendar can be hidden, shown or recoloured and a
 * new one made. showCalendarsPanel opens the sheet and waits for it to end; inside, the panel
 * watches calendarsProvider and rebuilds its rows on a state change. Changes go through run, which
 * calls the notifier in a spawned task and shows a notice on failure, so the click handlers do not
 * alter the rows directly.
 */
#include "clientcore/features/calendar/calendars_panel.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include <any>
#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/calendar/state/calendars_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/ref.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::calendar {
namespace {

// The colours a calendar can take (the service keeps any; these are the ones offered).
constexpr Argb kPalette[] = {0xFF1E88E5, 0xFF43A047, 0xFFE53935, 0xFFFB8C00,
                             0xFF8E24AA, 0xFF00897B, 0xFF6D4C41, 0xFF546E7A};

// Draws a calendar's colour as a dot; the panel asks for a filled one when the calendar is shown
// and a ring when it is hidden.
class Swatch : public Gtk::DrawingArea {
 public:
  Swatch(Argb color, bool hollow) : color_(color), hollow_(hollow) { set_size_request(24, 24); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The 2 taken off keeps the ring inside the widget: at 24 by 24 the radius is 10, and a stroke
    // 2 wide reaches 11 of the 12 available.
    const double r = std::min(get_allocated_width(), get_allocated_height()) / 2.0 - 2;
    // The alpha byte is dropped and the dot is drawn opaque. 0xFF1E88E5 gives red 0x1E, 30 / 255
    // or about 0.12, green 136 / 255 and blue 229 / 255.
    cr->set_source_rgba(((color_ >> 16) & 0xFF) / 255.0, ((color_ >> 8) & 0xFF) / 255.0,
                        (color_ & 0xFF) / 255.0, 1);
    cr->arc(get_allocated_width() / 2.0, get_allocated_height() / 2.0, r, 0, 2 * M_PI);
    if (hollow_) {
      cr->set_line_width(2);
      cr->stroke();
    } else {
      cr->fill();
    }
    return true;
  }

 private:
  Argb color_;
  bool hollow_;
};

class CalendarsPanel : public Gtk::Box {
 public:
  // navigator_ and container_ are kept as references, so both must outlive the panel. list_ goes
  // in first and stays in place; render swaps its children, which leaves the two buttons below
  // untouched.
  CalendarsPanel(const widgets::ModalContext& modal, engine::ProviderContainer& container)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
        texts_(modal.texts),
        navigator_(modal.navigator),
        container_(container),
        ref_(container) {
    widgets::setAutomationId(*this, "calendar.calendarsPanel");
    pack_start(list_, Gtk::PACK_SHRINK);
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* showAll = Gtk::make_managed<Gtk::Button>(texts_->calendarShowAll());
    showAll->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*showAll, "calendar.calendarsPanel.showAll");
    showAll->signal_clicked().connect([this] {
      run([](CalendarsNotifier& n) { return n.showAll(); }, texts_->calendarsPanelShowAllFailed());
    });
    auto* create = Gtk::make_managed<Gtk::Button>();
    widgets::setGlyphAndLabel(*create, widgets::Glyph::plus, 16, texts_->calendarNewCalendar());
    create->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*create, "calendar.calendarsPanel.create");
    create->signal_clicked().connect([this] { engine::spawn(createCalendar(), alive_, "calendar create"); });
    actions->pack_start(*showAll, Gtk::PACK_SHRINK);
    actions->pack_end(*create, Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
    engine::watchWidget(ref_, calendarsProvider, GTK_WIDGET(gobj()),
                        [this](const CalendarsState&) { render(); });
    show_all();
  }

 private:
  widgets::ModalContext modal() { return widgets::ModalContext{navigator_, texts_, *this}; }

  // Starts one change on the notifier without waiting for it; failed becomes the prefix of the
  // notice. The coroutine lambda takes parameters and no captures: parameters are copied into the
  // coroutine frame, whereas captures would stay in the lambda object, which is gone after this
  // statement while the task may still be suspended. self remains a raw pointer, which is why the
  // task is given alive_.
  void run(std::function<engine::Task<void>(CalendarsNotifier&)> change, std::string failed) {
    engine::spawn(
        [](CalendarsPanel* self, std::function<engine::Task<void>(CalendarsNotifier&)> change,
           std::string failed) -> engine::Task<void> {
          engine::Task<void> work = change(self->container_.read(calendarsProvider.notifier()));
          const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(work));
          if (outcome.failed())
            widgets::showApiErrorNotification(*self, *self->texts_, outcome.error(), {.prefix = failed});
        }(this, std::move(change), std::move(failed)),
        alive_, "calendars change");
  }

  // Asks for a name, then hands the work to run. Without a name it ends here and nothing is sent.
  // It does not wait for the new calendar, since run spawns a task of its own with its own notice.
  engine::Task<void> createCalendar() {
    engine::Task<std::optional<std::string>> asking = widgets::showAppTextInputDialog(
        modal(), widgets::TextInputDialog{.title = texts_->calendarNewCalendar(),
                                          .label = texts_->calendarNameHint(),
                                          .submitLabel = texts_->calendarCreateAction()});
    const std::optional<std::string> name = co_await std::move(asking);
    if (!name) co_return;
    run([name = *name](CalendarsNotifier& n) { return n.createCalendar(name); },
        texts_->calendarsPanelCreateFailed());
  }

  void render() {
    widgets::clear(list_);
    const CalendarsState& state = container_.read(calendarsProvider.notifier()).state();
    // The error line appears when there is nothing else to show; if calendars are still held,
    // their rows are drawn without it.
    if (state.error && state.calendars.empty()) {
      auto* error = Gtk::make_managed<Gtk::Label>(texts_->calendarLoadCalendarsFailed());
      error->get_style_context()->add_class(std::string(theme::css::kDangerText));
      list_.pack_start(*error, Gtk::PACK_SHRINK);
    }
    for (const Calendar& c : state.calendars) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* toggle = Gtk::make_managed<Gtk::Button>();
      toggle->set_relief(Gtk::RELIEF_NONE);
      toggle->get_style_context()->add_class(std::string(theme::css::kListTile));
      auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      body->pack_start(*Gtk::make_managed<Swatch>(c.color, !c.visible), Gtk::PACK_SHRINK);
      // Trimmed for display; an empty name or kUncategorized is replaced by a translated text.
      const std::string name = widgets::trimmedText(c.name);
      auto* label = Gtk::make_managed<Gtk::Label>(
          name.empty() || name == kUncategorized ? texts_->actionsUncategorized() : name);
      label->set_xalign(0);
      label->get_style_context()->add_class(
          std::string(c.visible ? theme::css::kTextPrimary : theme::css::kTextTertiary));
      body->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
      if (c.visible)
        body->pack_start(*widgets::makeGlyph(widgets::Glyph::eye, 18), Gtk::PACK_SHRINK);
      else
        body->pack_start(*widgets::makeGlyph(widgets::Glyph::eyeSlash, 18), Gtk::PACK_SHRINK);
      toggle->add(*body);
      widgets::setAccessibleName(*toggle, std::string(label->get_text()));
      widgets::setAutomationId(*toggle, "calendar.calendarsPanel.toggle." + c.key());
      // The notifier gets the name as stored, not the label, which may be trimmed or translated
      // and so differ from it.
      const std::string stored = c.name;
      toggle->signal_clicked().connect([this, stored] {
        run([stored](CalendarsNotifier& n) { return n.toggleVisibility(stored); },
            texts_->calendarsPanelUpdateFailed());
      });
      row->pack_start(*toggle, Gtk::PACK_EXPAND_WIDGET);
      auto* colour = Gtk::make_managed<Gtk::Button>();
      colour->add(*widgets::makeGlyph(widgets::Glyph::palette, 18));
      colour->get_style_context()->add_class(std::string(theme::css::kIconButton));
      colour->set_tooltip_text(texts_->calendarChangeColorTooltip());
      widgets::setAccessibleName(*colour, texts_->calendarColorTitle(std::string(label->get_text())));
      const Argb current = c.color;
      colour->signal_clicked().connect([this, stored, current] {
        // The next colour of the palette: one key press per step, no pointer needed.
        std::size_t next = 0;
        for (std::size_t i = 0; i < std::size(kPalette); ++i) {
          // Alpha is left out of the comparison. 0xFF43A047 is entry 1, so next becomes 2, which
          // is 0xFFE53935; the last entry, 7, wraps to (7 + 1) % 8 = 0. A colour not in the
          // palette leaves next at 0 and so moves to the first one.
          if ((kPalette[i] & 0xFFFFFF) == (current & 0xFFFFFF)) next = (i + 1) % std::size(kPalette);
        }
        const Argb color = kPalette[next];
        run([stored, color](CalendarsNotifier& n) { return n.updateColor(stored, color); },
            texts_->calendarsPanelUpdateFailed());
      });
      row->pack_start(*colour, Gtk::PACK_SHRINK);
      list_.pack_start(*row, Gtk::PACK_SHRINK);
    }
    list_.show_all();
  }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::RootNavigator& navigator_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 2};
  // Declared last and so destroyed first, while the members that spawned tasks use through the
  // panel still exist.
  engine::AliveToken alive_;
};

}  // namespace

engine::Task<void> showCalendarsPanel(const widgets::ModalContext& modal,
                                      engine::ProviderContainer& container) {
  // The builder lambda captures this copy by value, so it does not depend on the caller's modal
  // staying alive while the sheet is open.
  widgets::ModalContext context = modal;
  engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
      context,
      [context, &container](engine::DialogHandle) -> Gtk::Widget* {
        return Gtk::make_managed<CalendarsPanel>(context, container);
      },
      widgets::BottomSheetOptions{.title = context.texts->calendarCalendarsTitle()});
  // The sheet's optional result is dropped: changes are sent from the panel as they are made, so
  // closing it has nothing to confirm.
  co_await std::move(sheet);
}

}  // namespace velmora::calendar
