/*
 * Lays a page out as a vertical box: the header first, then a background holding a body box with
 * an optional top band, the scroller and an optional footer. The constructor builds the header,
 * column and scroller, while the bands wait until a caller asks for them. A header is not edited
 * piecemeal: both header setters build a new one and hand it to one shared step that swaps it in,
 * and only the title text changes in place. Button and key handlers read the stored options when
 * they fire.
 */
#include "clientcore/core/widgets/app_page.h"

#include <gtkmm/button.h>

#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/page_frame.h"

namespace velmora::widgets {
namespace {

// Header, column, top band and footer all take this one width, which keeps their edges in line.
constexpr int kWidth = ConstrainedContent::kPageWidth;

Gtk::Button* iconButton(Glyph glyph, const std::string& label, const std::string& automationId) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image(*makeGlyph(glyph, 16));
  theme::setCssClass(*button, theme::css::kIconButton);
  button->set_tooltip_text(label);
  setAccessibleName(*button, label);
  if (!automationId.empty()) setAutomationId(*button, automationId);
  return button;
}

Gtk::Label* titleLabel(const std::string& title) {
  auto* label = Gtk::make_managed<Gtk::Label>(title);
  label->set_xalign(0);
  // A long title is cut instead of raising the page's minimum width.
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  markHeading(*label);
  return label;
}

// A band of the column's width and side margins outside the scrolling column.
Gtk::Box* columnBand(Gtk::Orientation orientation) {
  // The same 16 as the column's own margins in the constructor; the two must change together or
  // the bands no longer line up with the column.
  auto* band = Gtk::make_managed<Gtk::Box>(orientation);
  band->set_margin_start(16);
  band->set_margin_end(16);
  return band;
}

}  // namespace

AppPage::AppPage(const AppLocalizations& texts, RouteContext context, AppPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(texts),
      context_(std::move(context)),
      options_(std::move(options)) {
  // F5 is bound once, here, and only if a refresh callback is present at construction.
  if (options_.onRefresh) refreshOnF5(*this, [this] { options_.onRefresh(); });
  setAutomationId(*this, options_.automationId);
  setHeader(options_.overflow, "");

  column_.set_spacing(options_.spacing);
  column_.set_margin_start(16);
  column_.set_margin_end(16);
  column_.set_margin_top(8);
  column_.set_margin_bottom(24);
  auto* constrained = Gtk::make_managed<ConstrainedContent>(column_, kWidth);
  scroll_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Never a stop of Tab itself (GTK stops on a scroller with nothing to focus inside, an invisible one): the
  // controls inside are.
  scroll_->set_can_focus(false);
  scroll_->add(*constrained);
  scroll_->set_vexpand(true);
  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body_->pack_start(*scroll_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*Gtk::make_managed<GradientBackground>(*body_), Gtk::PACK_EXPAND_WIDGET);
}

// Looks the handler up at each press, so setBackHandler takes effect without a new header, and an
// empty handler falls through to leave().
void AppPage::runBack() {
  if (options_.onBack) {
    options_.onBack();
  } else {
    leave();
  }
}

// Destroying the old header takes its title label and buttons with it. Callers therefore point
// title_ at the new label first, and a pointer taken earlier from header() must not be used
// afterwards.
void AppPage::placeHeader(AppPageHeader* header) {
  if (header_) gtk_widget_destroy(GTK_WIDGET(header_->gobj()));
  header_ = header;
  setAutomationId(*header_, options_.automationId + ".header");
  pack_start(*header_, Gtk::PACK_SHRINK);
  // pack_start appends, so a header placed after construction would land below the background
  // without this move.
  reorder_child(*header_, 0);
  header_->show_all();
}

// The title comes from the options, so one set through setTitle survives the rebuild. The menu and
// subtitle are not stored: a call that passes an empty menu drops the earlier entries.
void AppPage::setHeader(std::vector<AppHeaderAction> overflow, const std::string& subtitle) {
  const std::string& id = options_.automationId;
  auto* back = Gtk::make_managed<AppBackButton>(
      texts_, AppBackButtonOptions{.onPressed = [this] { runBack(); }, .hideUnderTitleBar = true});
  setAutomationId(*back, id + ".back");
  title_ = titleLabel(options_.title);
  std::vector<Gtk::Widget*> actions;
  if (options_.onRefresh) {
    Gtk::Button* refresh =
        iconButton(Glyph::arrowClockwise, texts_.deviceNotificationsRefresh(), id + ".refresh");
    refresh->signal_clicked().connect([this] { options_.onRefresh(); });
    actions.push_back(refresh);
  }
  for (const AppHeaderAction& action : options_.actions) {
    Gtk::Button* button = iconButton(action.icon, action.label, action.automationId);
    // The handler holds its own copy of the callback; an action without one gives a button that
    // does nothing.
    button->signal_clicked().connect([pressed = action.onPressed] {
      if (pressed) pressed();
    });
    actions.push_back(button);
  }
  Gtk::Widget* bottom = nullptr;
  if (!subtitle.empty()) {
    auto* line = Gtk::make_managed<Gtk::Label>(subtitle);
    line->set_xalign(0);
    line->set_ellipsize(Pango::ELLIPSIZE_END);
    theme::setCssClass(*line, theme::css::kTextSecondary);
    line->set_margin_start(AppPageHeader::metadataStartInset(*this));
    line->set_margin_end(16);
    line->set_margin_bottom(4);
    setAutomationId(*line, id + ".subtitle");
    bottom = line;
  }
  placeHeader(
      Gtk::make_managed<AppPageHeader>(texts_, AppPageHeaderOptions{.title = title_,
                                                                    .leading = back,
                                                                    .actions = std::move(actions),
                                                                    .bottom = bottom,
                                                                    .overflowActions = std::move(overflow),
                                                                    .maxWidth = kWidth}));
}

// Leaves options_.title alone, which lets setHeader bring the page's own title back later.
void AppPage::setCustomHeader(const std::string& title, Gtk::Widget* leading,
                              std::vector<Gtk::Widget*> actions) {
  title_ = titleLabel(title);
  placeHeader(Gtk::make_managed<AppPageHeader>(texts_, AppPageHeaderOptions{.title = title_,
                                                                            .leading = leading,
                                                                            .actions = std::move(actions),
                                                                            .localBack = true,
                                                                            .maxWidth = kWidth}));
}

void AppPage::setTitle(const std::string& title) {
  // Stored as well as shown, because the next setHeader reads it from here.
  options_.title = title;
  if (title_) title_->set_text(title);
}

Gtk::Box& AppPage::top() {
  if (!top_) {
    top_ = columnBand(Gtk::ORIENTATION_VERTICAL);
    auto* band = Gtk::make_managed<ConstrainedContent>(*top_, kWidth);
    body_->pack_start(*band, Gtk::PACK_SHRINK);
    // Goes before whichever scroller is there, so top() works before or after setList.
    body_->reorder_child(*band, 0);
    band->show();
  }
  return *top_;
}

Gtk::Box& AppPage::footer() {
  if (!footer_) {
    footer_ = columnBand(Gtk::ORIENTATION_HORIZONTAL);
    footer_->set_margin_bottom(12);
    footer_->set_spacing(8);
    footer_->set_halign(options_.footerAlign);
    auto* band = Gtk::make_managed<ConstrainedContent>(*footer_, kWidth);
    // Packed from the end, the footer stays last even when setList adds its scroller later.
    body_->pack_end(*band, Gtk::PACK_SHRINK);
    band->show();
  }
  return *footer_;
}

// The old scroller is hidden rather than removed because it still contains column_, which column()
// keeps handing out. Its no-show-all flag stops a later show_all on the page from revealing it.
void AppPage::setList(Gtk::Widget& list) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_can_focus(false);
  scroller->set_vexpand(true);
  scroller->add(list);
  // The column's scroller stays, empty and out of sight; scroller() is the list's from now on.
  scroll_->set_no_show_all(true);
  scroll_->hide();
  body_->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  // With a top band the body holds band 0, old scroller 1, and the new one moves to 1, right under
  // the band; without a band it moves to 0.
  body_->reorder_child(*scroller, top_ ? 1 : 0);
  scroller->show_all();
  scroll_ = scroller;
}

void AppPage::clearColumn() { clear(column_); }

// An explicit argument wins over the page's fallback location, even an empty string, since only a
// missing value is replaced. If neither is given, popOrGo receives no fallback.
void AppPage::leave(std::optional<std::string> fallback) {
  if (!fallback && !options_.fallbackLocation.empty()) fallback = options_.fallbackLocation;
  BackNavigation::popOrGo(context_, std::move(fallback));
}

}  // namespace velmora::widgets
