/*
 * Shows the value of securityActivityProvider and keeps no copy of the events. Each change of the
 * provider's value runs render(), which replaces the whole column with the view that fits it, and
 * listView() supplies that view when there are events to show or the list is empty. The refresh
 * action and the retry button both just invalidate the provider; the result comes back through the
 * same watch.
 */
#include "clientcore/features/security/security_activity_screen.h"

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/security/state/security_activity_provider.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::security {

// The refresh callback is handed to the base before ref_ is constructed, so it must not be called
// until the constructor is past its initialisers. The title is likewise read through texts before
// the pointer is moved into texts_.
SecurityActivityScreen::SecurityActivityScreen(std::shared_ptr<const AppLocalizations> texts,
                                               RouteContext context, engine::ProviderContainer& container)
    : SecurityPage(*texts, context, texts->securityActivityTitle(), "security.activity",
                   [this] { ref_.invalidate(securityActivityProvider); }),
      texts_(std::move(texts)),
      ref_(container) {
  engine::watchWidget(
      ref_, securityActivityProvider, GTK_WIDGET(gobj()),
      [this](const engine::AsyncValue<std::vector<SecurityActivityItem>>& value) { render(value); });
  show_all();
}

void SecurityActivityScreen::render(const engine::AsyncValue<std::vector<SecurityActivityItem>>& value) {
  clearColumn();
  const AppLocalizations& t = *texts_;
  // recoverableWhen() chooses between the callbacks, so the loading and failure cases are not told
  // apart here. The data callback can also run for a failed refresh, when the previous events are
  // shown under the error, so listView() must not assume that the load succeeded.
  Gtk::Widget* view = widgets::recoverableWhen<std::vector<SecurityActivityItem>>(
      value,
      {.data = [this](const std::vector<SecurityActivityItem>& items) { return listView(items); },
       .loading = [] { return Gtk::make_managed<widgets::ListRowSkeleton>(3); },
       .retry = [this] { ref_.invalidate(securityActivityProvider); },
       .errorTitle = t.securityActivityLoadFailed()},
      t);
  column().pack_start(*view, Gtk::PACK_SHRINK);
  view->show_all();
}

// Returns a managed widget that the caller has to put into a container, which then owns it. Rows
// keep the order of items; nothing is sorted or filtered here.
Gtk::Widget* SecurityActivityScreen::listView(const std::vector<SecurityActivityItem>& items) {
  const AppLocalizations& t = *texts_;
  if (items.empty()) {
    auto* empty = Gtk::make_managed<widgets::EmptyState>(
        widgets::EmptyStateOptions{.icon = widgets::Glyph::shieldCheck,
                                   .title = t.securityActivityEmpty(),
                                   .message = t.securityActivityEmptyBody(),
                                   .padding = {0, 24, 0, 0}});
    widgets::setAutomationId(*empty, "security.activity.empty");
    return empty;
  }
  // Taken once for the whole list, so rows built around the turn of a year are all formatted
  // against the same moment.
  const auto now = std::chrono::system_clock::now();
  const i18n::FormatScope scope{.catalog = &t};
  std::vector<Gtk::Widget*> rows;
  for (const SecurityActivityItem& item : items) {
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = parts::body(securityEventTitle(t, item.eventType));
    theme::applyTextRole(*title, theme::TextRole::bodyLarge);
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    texts->pack_start(*parts::small(i18n::formatDateTimeOutsideThisYear(scope, item.createdAt, now),
                                    theme::css::kTextSecondary),
                      Gtk::PACK_SHRINK);
    // The warning joins the column of texts below the time, so only the rows that have one grow
    // taller.
    if (item.alertNotSent()) {
      auto* warning = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      Gtk::Image* icon = widgets::makeGlyph(parts::kWarningIcon, 14);
      icon->get_style_context()->add_class(std::string(theme::css::kWarningText));
      warning->pack_start(*icon, Gtk::PACK_SHRINK);
      warning->pack_start(*parts::small(t.securityActivityAlertNotSent(), theme::css::kWarningText),
                          Gtk::PACK_SHRINK);
      texts->pack_start(*warning, Gtk::PACK_SHRINK);
    }
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    // GTK does not count margins in the size request, so the 12 above and 12 below are subtracted:
    // 32 requested plus 24 of margin makes 56. If the vertical margins change, the 24 has to
    // change with them. It is a minimum, so a row with a warning line can still grow, and -1
    // leaves the width to the layout.
    row->set_size_request(-1, 56 - 24);  // at least 56 with its margins
    row->set_margin_start(16);
    row->set_margin_end(16);
    row->set_margin_top(12);
    row->set_margin_bottom(12);
    Gtk::Image* icon = parts::rowIcon(parts::glyphOf(securityEventIcon(item.eventType)));
    // Keeps the icon level with the title when the texts take several lines, instead of centring
    // it on the row.
    icon->set_valign(Gtk::ALIGN_START);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    // Every row has the same id, so a lookup by id alone does not single out an event.
    widgets::setAutomationId(*row, "security.activity.row");
    rows.push_back(row);
  }
  return Gtk::make_managed<widgets::AppGroupedCard>(rows);
}

}  // namespace velmora::security
