/*
 * Lays out a page as a fixed header above a scrolling column and routes its back and refresh
 * actions. The header holds the back button, the title and, when there is a refresh callback, a
 * refresh button; F5 runs the same callback. The back button asks backHandler_ first and calls
 * leave() only without one. Page content belongs in column_, which clearColumn() empties for a new
 * draw while the frame around it stays.
 */
#include "clientcore/core/views/settings_page.h"

#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>

#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/page_frame.h"

namespace velmora {

// `automationId` names the page and is the stem of its buttons' ids: "example" gives
// "example.back" and "example.refresh".
SettingsPage::SettingsPage(const AppLocalizations& texts, RouteContext context, const std::string& title,
                           std::string automationId, std::function<void()> onRefresh)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), context_(std::move(context)), onRefresh_(std::move(onRefresh)) {
  widgets::setAutomationId(*this, automationId);
  auto* back = Gtk::make_managed<widgets::AppBackButton>(
      texts, widgets::AppBackButtonOptions{.onPressed =
                                               [this] {
                                                 // Looked up at each press, so a handler set after
                                                 // construction still counts. It replaces leaving
                                                 // altogether: a handler that wants the page closed
                                                 // has to call leave() itself.
                                                 if (backHandler_) {
                                                   backHandler_();
                                                 } else {
                                                   leave();
                                                 }
                                               },
                                           .hideUnderTitleBar = true});
  widgets::setAutomationId(*back, automationId + ".back");
  auto* titleLabel = Gtk::make_managed<Gtk::Label>(title);
  titleLabel->set_xalign(0);
  // A long title is cut with an ellipsis instead of forcing the page wider.
  titleLabel->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*titleLabel);
  std::vector<Gtk::Widget*> actions;
  // Tests the member, since the parameter was moved from in the initialiser list and must not be
  // used here.
  if (onRefresh_) {
    auto* refresh = Gtk::make_managed<Gtk::Button>();
    refresh->set_image(*widgets::makeGlyph(widgets::Glyph::arrowClockwise, 16));
    refresh->get_style_context()->add_class(std::string(theme::css::kIconButton));
    refresh->set_tooltip_text(texts.deviceNotificationsRefresh());
    widgets::setAccessibleName(*refresh, texts.deviceNotificationsRefresh());
    widgets::setAutomationId(*refresh, automationId + ".refresh");
    refresh->signal_clicked().connect([this] { onRefresh_(); });
    actions.push_back(refresh);
  }
  auto* header = Gtk::make_managed<widgets::AppPageHeader>(
      texts, widgets::AppPageHeaderOptions{.title = titleLabel,
                                           .leading = back,
                                           .actions = std::move(actions),
                                           .maxWidth = widgets::ConstrainedContent::kPageWidth});
  pack_start(*header, Gtk::PACK_SHRINK);

  column_.set_spacing(0);
  column_.set_margin_start(16);
  column_.set_margin_end(16);
  column_.set_margin_top(8);
  column_.set_margin_bottom(24);
  auto* constrained =
      Gtk::make_managed<widgets::ConstrainedContent>(column_, widgets::ConstrainedContent::kPageWidth);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // No horizontal scrolling: the content has to fit the width, and only the height scrolls.
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*constrained);
  scroll->set_vexpand(true);
  auto* background = Gtk::make_managed<widgets::GradientBackground>(*scroll);
  pack_start(*background, Gtk::PACK_EXPAND_WIDGET);
}

// Key presses travel from the focused widget up through its parents, so F5 works while the focus
// is inside the page. Returning true ends that journey; without a refresh callback F5 goes on like
// any other key.
bool SettingsPage::on_key_press_event(GdkEventKey* event) {
  if (onRefresh_ && event->keyval == GDK_KEY_F5) {
    onRefresh_();
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

// `fallback` is where to go when there is no page to pop back to.
void SettingsPage::leave(std::optional<std::string> fallback) {
  BackNavigation::popOrGo(context_, std::move(fallback));
}

void SettingsPage::clearColumn() { widgets::clear(column_); }

}  // namespace velmora
