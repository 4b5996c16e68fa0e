/*
 * Lays out a page as a header above a scrolling column and a footer, and routes the back and
 * refresh actions. The constructor builds the whole frame once; afterwards the owner fills
 * column() and footer() and may change the title or the back handler. The refresh button and F5
 * share one callback, and without it neither does anything here. The back button prefers the
 * handler that was set and otherwise leaves by the route.
 */
#include "clientcore/features/receptionist/widgets/receptionist_page.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/page_frame.h"

namespace velmora::receptionist {

// The fallback and the refresh callback are moved out of `options` first, so the body must use the
// members for these two; the remaining options are read below.
ReceptionistPage::ReceptionistPage(const AppLocalizations& texts, RouteContext context,
                                   ReceptionistPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      context_(std::move(context)),
      fallback_(std::move(options.fallbackLocation)),
      onRefresh_(std::move(options.onRefresh)) {
  // Prefix for the ids of the parts: a page "x" has a back button "x.back" and a refresh button
  // "x.refresh".
  const std::string id = options.automationId;
  widgets::setAutomationId(*this, id);
  auto* back = Gtk::make_managed<widgets::AppBackButton>(
      texts, widgets::AppBackButtonOptions{.onPressed =
                                               [this] {
                                                 // Looked up at each press, so a handler set or
                                                 // replaced after construction takes effect.
                                                 if (backHandler_) {
                                                   backHandler_();
                                                 } else {
                                                   leave();
                                                 }
                                               },
                                           .hideUnderTitleBar = true});
  widgets::setAutomationId(*back, id + ".back");
  auto* title = Gtk::make_managed<Gtk::Label>(options.title);
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*title);
  // Kept so that setTitle can change the label after it was handed to the header.
  title_ = title;
  std::vector<Gtk::Widget*> actions = std::move(options.actions);
  if (onRefresh_) {
    auto* refresh = Gtk::make_managed<Gtk::Button>();
    refresh->set_image(*widgets::makeGlyph(widgets::Glyph::arrowClockwise, 16));
    refresh->get_style_context()->add_class(std::string(theme::css::kIconButton));
    refresh->set_tooltip_text(texts.deviceNotificationsRefresh());
    widgets::setAccessibleName(*refresh, texts.deviceNotificationsRefresh());
    widgets::setAutomationId(*refresh, id + ".refresh");
    refresh->signal_clicked().connect([this] { onRefresh_(); });
    // Refresh comes before the page's own actions: {a, b} becomes {refresh, a, b}.
    actions.insert(actions.begin(), refresh);
  }
  auto* header = Gtk::make_managed<widgets::AppPageHeader>(
      texts, widgets::AppPageHeaderOptions{.title = title,
                                           .leading = back,
                                           .actions = std::move(actions),
                                           .overflowActions = std::move(options.overflow),
                                           .maxWidth = widgets::ConstrainedContent::kPageWidth});
  pack_start(*header, Gtk::PACK_SHRINK);

  column_.set_margin_start(16);
  column_.set_margin_end(16);
  column_.set_margin_top(8);
  column_.set_margin_bottom(24);
  auto* constrained =
      Gtk::make_managed<widgets::ConstrainedContent>(column_, widgets::ConstrainedContent::kPageWidth);
  scroll_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Without horizontal scrolling the column has to fit the width of the window; a vertical bar
  // appears only when needed.
  scroll_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_->add(*constrained);
  scroll_->set_vexpand(true);
  auto* stack = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The scroller takes all spare height, which keeps the footer at the bottom even when the column
  // is short.
  stack->pack_start(*scroll_, Gtk::PACK_EXPAND_WIDGET);
  footer_.set_margin_start(16);
  footer_.set_margin_end(16);
  footer_.set_margin_bottom(12);
  footer_.set_spacing(8);
  footer_.set_halign(Gtk::ALIGN_END);
  stack->pack_start(footer_, Gtk::PACK_SHRINK);
  auto* background = Gtk::make_managed<widgets::GradientBackground>(*stack);
  pack_start(*background, Gtk::PACK_EXPAND_WIDGET);
}

// True stops the key from going further up the widgets. F5 on a page without a refresh callback is
// treated like any other key and left to the base class.
bool ReceptionistPage::on_key_press_event(GdkEventKey* event) {
  if (onRefresh_ && event->keyval == GDK_KEY_F5) {
    onRefresh_();
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

// Does not ask the back handler, so a handler can call this to really leave without calling itself
// again. An empty fallback is passed on as no fallback at all.
void ReceptionistPage::leave() {
  BackNavigation::popOrGo(context_, fallback_.empty() ? std::nullopt : std::optional<std::string>(fallback_));
}

// Set as plain text, so characters such as & or < in a title appear as they are.
void ReceptionistPage::setTitle(const std::string& title) { title_->set_text(title); }

// Empties only the scrolling column; header and footer stay.
void ReceptionistPage::clearColumn() { widgets::clear(column_); }

}  // namespace velmora::receptionist
