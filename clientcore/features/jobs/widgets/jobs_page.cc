/*
 * Builds a page from a replaceable header above a fixed body of three parts: the top box, the
 * scroller with the column, and the footer. Pages fill the boxes through the accessors, while the
 * header is destroyed and built again whenever its menu, subtitle or form changes. The page owns
 * the top, column and footer boxes as fields; the header and scrollers belong to their containers,
 * and the raw pointers here only follow the current ones. setList swaps the scroller that
 * scroller() returns.
 */
#include "clientcore/features/jobs/widgets/jobs_page.h"

#include <gtkmm/button.h>

#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/page_frame.h"

namespace velmora::jobs {

// The texts are kept by reference and must outlive the page. The context and the options are moved
// into fields, so the body reads options_ and not the emptied parameter.
JobsPage::JobsPage(const AppLocalizations& texts, RouteContext context, JobsPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(texts),
      context_(std::move(context)),
      options_(std::move(options)) {
  widgets::setAutomationId(*this, options_.automationId);
  buildHeader({}, "");
  column_.set_margin_start(16);
  column_.set_margin_end(16);
  column_.set_margin_top(8);
  column_.set_margin_bottom(24);
  column_.set_spacing(16);
  auto* constrained =
      Gtk::make_managed<widgets::ConstrainedContent>(column_, widgets::ConstrainedContent::kPageWidth);
  scroll_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Never scrolling sideways makes the column follow the page's width; only the height scrolls.
  scroll_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_->add(*constrained);
  scroll_->set_vexpand(true);
  auto* stack = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  top_.set_margin_start(16);
  top_.set_margin_end(16);
  auto* topConstrained =
      Gtk::make_managed<widgets::ConstrainedContent>(top_, widgets::ConstrainedContent::kPageWidth);
  // The order top, scroller, footer is relied on by setList, which puts its own scroller at index
  // 1. Only the scroller expands, so the footer stays at the bottom edge however short the content
  // is.
  stack->pack_start(*topConstrained, Gtk::PACK_SHRINK);
  stack->pack_start(*scroll_, Gtk::PACK_EXPAND_WIDGET);
  body_ = stack;
  footer_.set_margin_start(16);
  footer_.set_margin_end(16);
  footer_.set_margin_bottom(12);
  footer_.set_spacing(8);
  footer_.set_halign(Gtk::ALIGN_CENTER);
  stack->pack_start(footer_, Gtk::PACK_SHRINK);
  auto* background = Gtk::make_managed<widgets::GradientBackground>(*stack);
  pack_start(*background, Gtk::PACK_EXPAND_WIDGET);
}

// Everything in the header is created anew on each call from options_, so the title is always
// options_.title and a title given to setCustomHeader does not survive. Handlers capture the page
// and look their callbacks up in options_ at the time of the click.
void JobsPage::buildHeader(std::vector<widgets::AppHeaderAction> overflow, const std::string& subtitle) {
  const std::string& id = options_.automationId;
  auto* back = Gtk::make_managed<widgets::AppBackButton>(
      texts_, widgets::AppBackButtonOptions{.onPressed =
                                                [this] {
                                                  // onBack replaces leaving completely: a page that
                                                  // sets it stays open until it calls leave() or
                                                  // navigates itself.
                                                  if (options_.onBack) {
                                                    options_.onBack();
                                                  } else {
                                                    leave();
                                                  }
                                                },
                                            .hideUnderTitleBar = true});
  widgets::setAutomationId(*back, id + ".back");
  auto* title = Gtk::make_managed<Gtk::Label>(options_.title);
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*title);
  std::vector<Gtk::Widget*> actions;
  if (options_.action) {
    auto* own = Gtk::make_managed<Gtk::Button>();
    own->set_image(*widgets::makeGlyph(options_.action->icon, 16));
    own->get_style_context()->add_class(std::string(theme::css::kIconButton));
    own->set_tooltip_text(options_.action->label);
    widgets::setAccessibleName(*own, options_.action->label);
    widgets::setAutomationId(*own, id + ".action");
    own->signal_clicked().connect([this] {
      if (options_.action->onPressed) options_.action->onPressed();
    });
    actions.push_back(own);
  }
  // The button exists only when there is something to reload, which is why its handler calls
  // onRefresh without testing it.
  if (options_.onRefresh) {
    auto* refresh = Gtk::make_managed<Gtk::Button>();
    refresh->set_image(*widgets::makeGlyph(widgets::Glyph::arrowClockwise, 16));
    refresh->get_style_context()->add_class(std::string(theme::css::kIconButton));
    refresh->set_tooltip_text(texts_.deviceNotificationsRefresh());
    widgets::setAccessibleName(*refresh, texts_.deviceNotificationsRefresh());
    widgets::setAutomationId(*refresh, id + ".refresh");
    refresh->signal_clicked().connect([this] { options_.onRefresh(); });
    actions.push_back(refresh);
  }
  Gtk::Widget* bottom = nullptr;
  if (!subtitle.empty()) {
    auto* line = Gtk::make_managed<Gtk::Label>(subtitle);
    line->set_xalign(0);
    line->set_ellipsize(Pango::ELLIPSIZE_END);
    line->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    line->set_margin_start(widgets::AppPageHeader::metadataStartInset(*this));
    line->set_margin_end(16);
    line->set_margin_bottom(4);
    widgets::setAutomationId(*line, id + ".subtitle");
    bottom = line;
  }
  // Destroying the old header also destroys its children, so a pointer got from header() or to one
  // of its buttons is invalid after any header change. On the first call, from the constructor,
  // header_ is still null.
  if (header_) gtk_widget_destroy(GTK_WIDGET(header_->gobj()));
  header_ = Gtk::make_managed<widgets::AppPageHeader>(
      texts_, widgets::AppPageHeaderOptions{.title = title,
                                            .leading = back,
                                            .actions = std::move(actions),
                                            .bottom = bottom,
                                            .overflowActions = std::move(overflow),
                                            .maxWidth = widgets::ConstrainedContent::kPageWidth});
  widgets::setAutomationId(*header_, id + ".header");
  pack_start(*header_, Gtk::PACK_SHRINK);
  // pack_start appends, which would put a replacement header below the body; moving it to index 0
  // brings it back to the top.
  reorder_child(*header_, 0);
  header_->show_all();
}

// Takes newly made widgets: the old header is destroyed before the new one receives leading and
// actions, so a widget still inside the old one would be gone by then. The refresh and action
// buttons of options_ are not added here; whatever the form needs must be in actions.
void JobsPage::setCustomHeader(const std::string& title, Gtk::Widget* leading,
                               std::vector<Gtk::Widget*> actions) {
  auto* shown = Gtk::make_managed<Gtk::Label>(title);
  shown->set_xalign(0);
  shown->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*shown);
  if (header_) gtk_widget_destroy(GTK_WIDGET(header_->gobj()));
  header_ = Gtk::make_managed<widgets::AppPageHeader>(
      texts_, widgets::AppPageHeaderOptions{.title = shown,
                                            .leading = leading,
                                            .actions = std::move(actions),
                                            .localBack = true,
                                            .maxWidth = widgets::ConstrainedContent::kPageWidth});
  widgets::setAutomationId(*header_, options_.automationId + ".header");
  pack_start(*header_, Gtk::PACK_SHRINK);
  reorder_child(*header_, 0);
  header_->show_all();
}

void JobsPage::setHeader(std::vector<widgets::AppHeaderAction> overflow, const std::string& subtitle) {
  buildHeader(std::move(overflow), subtitle);
}

// The key arrives here on its way up from the focused widget, so a child that handles F5 itself
// keeps it. Returning true stops it from going further. The test looks only at options_.onRefresh,
// so F5 works the same under a custom header, which has no refresh button.
bool JobsPage::on_key_press_event(GdkEventKey* event) {
  if (options_.onRefresh && event->keyval == GDK_KEY_F5) {
    options_.onRefresh();
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

void JobsPage::leave() {
  // An empty location is passed as no location at all, so that it is not taken for a route to go
  // to.
  BackNavigation::popOrGo(context_, options_.fallbackLocation.empty()
                                        ? std::nullopt
                                        : std::optional<std::string>(options_.fallbackLocation));
}

// Call it before keeping any reference from scroller(), which changes here. The old scroller still
// holds column_, so widgets put into column() afterwards are not visible; top() and footer() go on
// working. Its no-show-all flag matters because a later show_all on the page would otherwise bring
// it back and split the height between the two.
void JobsPage::setList(Gtk::Widget& list) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_vexpand(true);
  scroller->add(list);
  // The column's scroller stays, empty and out of sight; scroller() is the list's from now on.
  scroll_->set_no_show_all(true);
  scroll_->hide();
  body_->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  // The new scroller was appended after the footer. At index 1 the order becomes top, list, hidden
  // scroller, footer, so the bottom bar stays last.
  body_->reorder_child(*scroller, 1);
  scroller->show_all();
  scroll_ = scroller;
}

// Empties the column alone: what a page has put into the top box and the footer stays and has to
// be cleared separately.
void JobsPage::clearColumn() { widgets::clear(column_); }

}  // namespace velmora::jobs
