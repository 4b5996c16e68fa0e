/*
 * Makes rows for sheets that offer a choice among names. A check row is built once for the state
 * it is given, so a changed choice needs a new row. The following section instead keeps one holder
 * box and refills it from the provider's current value, first directly and then through a watch
 * tied to that box.
 */
#include "clientcore/core/views/choice_sheet_rows.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::widgets {

namespace css = theme::css;
using theme::TextRole;

Gtk::Widget* choiceCheckRow(const AppLocalizations& t, const std::string& label,
                            std::optional<std::string> subtitle, bool selected, std::function<void()> onTap,
                            const std::string& id) {
  // Stays null for a row that is not chosen, which leaves the tile without a trailing widget.
  Gtk::Widget* trailing = nullptr;
  if (selected) {
    Gtk::Image* check = makeGlyph(Glyph::check, 20);
    theme::setCssClass(*check, css::kAccentText);
    trailing = check;
  }
  auto* row = Gtk::make_managed<AppListTile>(t, AppListTileOptions{.title = label,
                                                                   .subtitle = std::move(subtitle),
                                                                   .trailing = trailing,
                                                                   .onTap = std::move(onTap),
                                                                   .padding = Insets::symmetric(24, 12),
                                                                   .selected = selected});
  setAutomationId(*row, id);
  return row;
}

Gtk::Widget* followingChoices(engine::Ref ref, const AppLocalizations& t,
                              const engine::FutureProvider<std::vector<std::string>>& provider,
                              std::string failure,
                              std::function<Gtk::Widget*(const std::vector<std::string>&)> build) {
  auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The closures keep this address and a reference to `t`, not copies, so the provider and the
  // texts must outlive the section.
  const engine::FutureProvider<std::vector<std::string>>* source = &provider;
  auto show = [holder, &t, failure, build, ref,
               source](const engine::AsyncValue<std::vector<std::string>>& value) mutable {
    // Emptying the holder first makes `show` repeatable: a new value replaces the earlier rows
    // instead of adding to them.
    widgets::clear(*holder);
    // Names are tried before the error, so a value that carries both still shows its rows.
    if (const std::vector<std::string>* names = value.valueOrNull()) {
      holder->pack_start(*build(*names), Gtk::PACK_SHRINK);
    } else if (value.hasError()) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->pack_start(*makeDomainLabel(failure, TextRole::bodyMedium, css::kTextSecondary),
                      Gtk::PACK_EXPAND_WIDGET);
      auto* retry = Gtk::make_managed<Gtk::Button>(t.commonRetry());
      theme::setCssClass(*retry, css::kTextButton);
      // Retry touches no widget itself: it invalidates the provider, and the watch below brings
      // the new state to `show`.
      retry->signal_clicked().connect([ref, source]() mutable { ref.invalidate(*source); });
      row->pack_start(*retry, Gtk::PACK_SHRINK);
      holder->pack_start(*row, Gtk::PACK_SHRINK);
    } else {
      holder->pack_start(*makeDomainLabel("…", TextRole::bodyMedium, css::kTextTertiary), Gtk::PACK_SHRINK);
    }
    // GTK 3 widgets start hidden, so children added after the sheet was shown need this call.
    holder->show_all();
  };
  // Fills the section at once from the present state, so that it is not blank until the provider
  // next changes.
  show(ref.read(provider));
  engine::watchWidget(ref, provider, GTK_WIDGET(holder->gobj()), show);
  return holder;
}

}  // namespace velmora::widgets
