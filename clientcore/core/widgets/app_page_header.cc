#include "clientcore/core/widgets/app_page_header.h"

#include <atk/atk.h>
#include <glib-object.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <cmath>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/page_frame.h"

namespace velmora::widgets {
namespace {

constexpr const char* kClearanceKey = "velmora-status-band-end-clearance";
constexpr int kLeadingWidth = 56;
constexpr int kTitleSpacing = 16;

Gtk::Button* menuItem(const AppHeaderAction& action, std::function<void()> chosen) {
  auto* item = Gtk::make_managed<Gtk::Button>();
  item->set_relief(Gtk::RELIEF_NONE);
  theme::setCssClass(*item, theme::css::kMenuItem);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  Gtk::Image* icon = makeGlyph(action.icon, 20);
  theme::setCssClass(*icon, action.destructive ? theme::css::kDangerText : theme::css::kTextSecondary);
  auto* label = Gtk::make_managed<Gtk::Label>(action.label);
  label->set_xalign(0);
  theme::applyTextRole(*label, theme::TextRole::bodyMedium);
  theme::setCssClass(*label, action.destructive ? theme::css::kDangerText : theme::css::kTextPrimary);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  item->add(*row);
  item->set_size_request(-1, 48);
  item->set_sensitive(static_cast<bool>(action.onPressed));
  setAccessibleName(*item, action.label);
  item->signal_clicked().connect(std::move(chosen));
  return item;
}

}  // namespace

double statusBandEndClearance(const Gtk::Widget& widget) {
  for (GtkWidget* w = const_cast<GtkWidget*>(widget.gobj()); w; w = gtk_widget_get_parent(w)) {
    if (auto* published = static_cast<double*>(g_object_get_data(G_OBJECT(w), kClearanceKey)))
      return *published;
  }
  return 0;
}

void publishStatusBandEndClearance(Gtk::Widget& holder, double clearance) {
  if (clearance < 0) {
    g_object_set_data(G_OBJECT(holder.gobj()), kClearanceKey, nullptr);
    return;
  }
  g_object_set_data_full(G_OBJECT(holder.gobj()), kClearanceKey, new double(clearance),
                         [](gpointer data) { delete static_cast<double*>(data); });
}

bool AppPageHeader::showsLeading(const Gtk::Widget& widget, bool showBack, bool localBack) {
  return showBack && (localBack || !desktopTitleBarShown(widget));
}

int AppPageHeader::metadataStartInset(const Gtk::Widget& widget, bool localBack, bool showBack) {
  return showsLeading(widget, showBack, localBack) ? kLeadingWidth + kTitleSpacing : kTitleSpacing;
}

AppPageHeader::AppPageHeader(const AppLocalizations& texts, AppPageHeaderOptions options)
    : options_(std::move(options)), watcher_(*this, [this](adaptive::WindowSizeClass) { follow(); }) {
  set_visible_window(false);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  theme::setCssClass(column_, theme::css::kPageHeader);
  theme::setCssClass(column_, "floating", options_.floating);

  bar_.set_size_request(-1, options_.toolbarHeight);
  leadingSlot_.set_size_request(kLeadingWidth, -1);
  leadingSlot_.set_no_show_all(true);
  if (options_.leading) {
    leading_ = options_.leading;
  } else {
    // The bar's own back button hides under the desktop title bar, unless the page asked for a local one.
    leading_ = Gtk::make_managed<AppBackButton>(
        texts, AppBackButtonOptions{
                   .router = options_.router, .hideUnderTitleBar = !options_.localBack, .enabled = true});
  }
  leading_->set_halign(Gtk::ALIGN_CENTER);
  leading_->set_valign(Gtk::ALIGN_CENTER);
  leadingSlot_.pack_start(*leading_, Gtk::PACK_EXPAND_WIDGET);
  leading_->show();
  bar_.pack_start(leadingSlot_, Gtk::PACK_SHRINK);

  auto* titleSlot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  titleSlot->set_hexpand(true);
  titleSlot->set_valign(Gtk::ALIGN_CENTER);
  if (options_.title) {
    if (auto* label = dynamic_cast<Gtk::Label*>(options_.title)) {
      label->set_xalign(0);
      label->set_ellipsize(Pango::ELLIPSIZE_END);
      if (!label->get_style_context()->has_class(std::string(theme::cssClass(theme::TextRole::appBarTitle))))
        theme::applyTextRole(*label, theme::TextRole::appBarTitle);
      markHeading(*label);
    }
    titleSlot->pack_start(*options_.title, Gtk::PACK_EXPAND_WIDGET);
  }
  bar_.pack_start(*titleSlot, Gtk::PACK_EXPAND_WIDGET);

  actions_.set_spacing(0);
  actions_.set_valign(Gtk::ALIGN_CENTER);
  for (Gtk::Widget* action : options_.actions) {
    if (action) actions_.pack_start(*action, Gtk::PACK_SHRINK);
  }
  if (!options_.overflowActions.empty()) buildOverflow(texts);
  const int clearance = static_cast<int>(std::lround(statusBandEndClearance(*this)));
  if (clearance > 0) {
    clearance_.set_size_request(clearance, -1);
    actions_.pack_start(clearance_, Gtk::PACK_SHRINK);
  }
  actions_.set_margin_end(8);
  bar_.pack_end(actions_, Gtk::PACK_SHRINK);

  // Within the page column's width when the page gives one, so that the title and the column share an edge.
  const auto held = [this](Gtk::Widget& part) -> Gtk::Widget& {
    if (options_.maxWidth <= 0) return part;
    return *Gtk::make_managed<ConstrainedContent>(part, options_.maxWidth);
  };
  column_.pack_start(held(bar_), Gtk::PACK_SHRINK);
  if (options_.bottom) column_.pack_start(held(*options_.bottom), Gtk::PACK_SHRINK);
  add(column_);
  column_.show_all();
  // Its visibility is the header's own (follow()): a show_all() of the page does not bring an empty header
  // back.
  column_.set_no_show_all(true);
  follow();
}

void AppPageHeader::dividerWhenScrolled(Gtk::ScrolledWindow& scroller) {
  if (divider_) return;
  auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  theme::setCssClass(*line, theme::css::kRowDivider);
  column_.pack_end(*line, Gtk::PACK_SHRINK);
  line->show();
  divider_ = line;
  auto adjustment = scroller.get_vadjustment();
  auto follow = [line, adjustment] { line->set_opacity(adjustment->get_value() > 0.5 ? 1 : 0); };
  follow();
  adjustment->signal_value_changed().connect(follow);
  adjustment->signal_changed().connect(follow);
}

void AppPageHeader::buildOverflow(const AppLocalizations& texts) {
  overflow_ = Gtk::make_managed<Gtk::Button>();
  overflow_->set_image(*makeGlyph(Glyph::dotsThree, 24));
  overflow_->set_always_show_image(true);
  overflow_->set_relief(Gtk::RELIEF_NONE);
  overflow_->set_tooltip_text(texts.commonMore());
  setAccessibleName(*overflow_, texts.commonMore());
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(overflow_->gobj())), ATK_ROLE_PUSH_BUTTON);
  theme::setCssClass(*overflow_, theme::css::kIconButton);
  overflow_->signal_clicked().connect([this] { openOverflowMenu(); });
  // The items exist from the start; the popover that shows them is made when the menu first opens.
  list_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (std::size_t i = 0; i < options_.overflowActions.size(); ++i) {
    Gtk::Button* item = menuItem(options_.overflowActions[i], [this, i] {
      if (menu_) menu_->popdown();
      if (auto pressed = options_.overflowActions[i].onPressed) pressed();
    });
    list_->pack_start(*item, Gtk::PACK_SHRINK);
    items_.push_back(item);
  }
  list_->show_all();
  actions_.pack_start(*overflow_, Gtk::PACK_SHRINK);
}

void AppPageHeader::openOverflowMenu() {
  if (!overflow_) return;
  if (!menu_) {
    menu_ = std::make_unique<Gtk::Popover>(*overflow_);
    menu_->set_position(Gtk::POS_BOTTOM);
    theme::setCssClass(*menu_, theme::css::kHeaderMenu);
    if (list_->get_parent()) list_->get_parent()->remove(*list_);
    menu_->add(*list_);
    // A closed menu is let go of once its closing has run, so that no popover outlives the moment it was
    // needed for (it holds on to the widgets that had the focus before it).
    menu_->signal_closed().connect([this] {
      Glib::signal_idle().connect_once(sigc::mem_fun(*this, &AppPageHeader::releaseOverflowMenu));
    });
  }
  menu_->popup();
  if (!items_.empty()) {
    for (Gtk::Button* item : items_) {
      if (item->get_sensitive()) {
        item->grab_focus();
        break;
      }
    }
  }
}

void AppPageHeader::releaseOverflowMenu() {
  if (!menu_ || menu_->get_visible()) return;
  menu_->remove();
  menu_.reset();
}

void AppPageHeader::on_unrealize() {
  // A header that leaves its window takes its menu down while the window and the widgets the popover points
  // at are still whole; later, in the header's own destruction, they are not.
  if (menu_) {
    menu_->remove();
    menu_.reset();
  }
  Gtk::EventBox::on_unrealize();
}

int AppPageHeader::preferredHeight() const {
  int bottom = 0;
  if (options_.bottom) {
    int minimum = 0, natural = 0;
    options_.bottom->get_preferred_height(minimum, natural);
    bottom = natural;
  }
  return options_.toolbarHeight + bottom;
}

void AppPageHeader::follow() {
  // The title starts 16 px after the 56-px leading slot, or 16 px from the edge without one.
  const bool shows = showsLeading();
  leadingSlot_.set_visible(shows);
  leadingSlot_.set_margin_end(kTitleSpacing);
  bar_.set_margin_start(shows ? 0 : kTitleSpacing);
  // A header left with nothing to show (a sign-in page's, whose only content is the back button that the
  // title bar carries now) takes no room rather than leaving an empty band above the page.
  const bool empty = !shows && !options_.title && actions_.get_children().empty() && !options_.bottom;
  column_.set_visible(!empty);
}

bool AppPageHeader::on_button_press_event(GdkEventButton*) { return options_.floating; }
bool AppPageHeader::on_button_release_event(GdkEventButton*) { return options_.floating; }

}  // namespace velmora::widgets
