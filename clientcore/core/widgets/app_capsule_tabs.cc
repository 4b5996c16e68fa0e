#include "clientcore/core/widgets/app_capsule_tabs.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/image.h>
#include <gtkmm/overlay.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::widgets {

double textScaleOf(const Gtk::Widget& widget) {
  auto settings = const_cast<Gtk::Widget&>(widget).get_settings();
  if (!settings) return 1;
  const int dpi = settings->property_gtk_xft_dpi().get_value();
  return dpi > 0 ? dpi / (96.0 * 1024.0) : 1;
}

AppCapsuleTabs::AppCapsuleTabs(std::vector<AppCapsuleTab> tabs, int selectedIndex,
                               std::function<void(int)> onSelected)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onSelected_(std::move(onSelected)), selected_(selectedIndex) {
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    auto tab = std::make_unique<Tab>();
    tab->definition = std::move(tabs[i]);
    tab->target = Gtk::make_managed<TapTarget>();
    tab->label = Gtk::make_managed<Gtk::Label>(tab->definition.label);
    tab->label->set_justify(Gtk::JUSTIFY_CENTER);
    // Equal shares of a narrow window end a long label with an ellipsis rather than cutting it at the edge.
    tab->label->set_ellipsize(Pango::ELLIPSIZE_END);
    tab->label->set_margin_start(12);
    tab->label->set_margin_end(12);
    theme::applyTextRole(*tab->label, theme::TextRole::bodySmall);
    tab->target->add(*tab->label);
    tab->target->set_size_request(-1, 48);
    theme::setCssClass(*tab->target, theme::css::kCapsuleTab);
    tab->target->setRole(TapTarget::Role::button);
    tab->target->setOnTap([this, i] {
      if (onSelected_) onSelected_(static_cast<int>(i));
    });
    setAccessibleName(*tab->target, tab->definition.label);
    if (!tab->definition.identifier.empty()) setAutomationId(*tab->target, tab->definition.identifier);
    Tab* raw = tab.get();
    tab->motion = std::make_unique<Motion>(*tab->target, Curve::easeOutCubic, [this, raw](double value) {
      raw->fill = value;
      paint(*raw);
    });
    tab->motion->set(static_cast<int>(i) == selected_ ? 1 : 0);
    restyleLabel(*tab, static_cast<int>(i) == selected_);
    tab->target->setSelectedState(static_cast<int>(i) == selected_);
    tabs_.push_back(std::move(tab));
  }
  card_ = Gtk::make_managed<AppCard>(row_, AppCardOptions{.padding = Insets::all(4), .radius = 9999});
  pack_start(*card_, Gtk::PACK_SHRINK);
  layout();
  dpi_ = get_settings()->property_gtk_xft_dpi().signal_changed().connect([this] { layout(); });
  // The width decides as well: the row scrolls where equal shares would cut the labels. Laid out again
  // after the allocation, never within it.
  signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // A window not laid out yet gives no width to judge by.
    if (allocation.get_width() <= 1) return;
    const bool narrow = allocation.get_width() < wholeLabelsWidth();
    if (narrow == narrow_) return;
    narrow_ = narrow;
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &AppCapsuleTabs::layout));
  });
  palette_ = followPalette(*this, [this](const theme::AppColors&, theme::Brightness) {
    for (auto& tab : tabs_) paint(*tab);
  });
  show_all();
}

AppCapsuleTabs::~AppCapsuleTabs() {
  // The fills' motions go before the tab widgets they tick on.
  palette_.reset();
  dpi_.disconnect();
  tabs_.clear();
}

int AppCapsuleTabs::wholeLabelsWidth() const {
  int widest = 0;
  for (const auto& tab : tabs_) {
    int minimum = 0;
    int natural = 0;
    // A widget's preferred width counts its margins already: counted twice, a row given exactly the width
    // it asks for would seem too narrow, scroll, ask for more and turn back, frame after frame.
    tab->label->get_preferred_width(minimum, natural);
    widest = std::max(widest, natural);
  }
  // The card's padding on both sides.
  return widest * static_cast<int>(tabs_.size()) + 8;
}

void AppCapsuleTabs::layout() {
  const bool scroll = capsuleTabsScroll(textScaleOf(*this)) || narrow_;
  if (scroller_ && scroll == scrolls_) return;
  scrolls_ = scroll;
  for (auto& tab : tabs_) {
    if (tab->target->get_parent()) tab->target->get_parent()->remove(*tab->target);
  }
  if (scrollFrame_) {
    row_.remove(*scrollFrame_);
    scrollFrame_ = nullptr;
    scroller_ = nullptr;
    startMark_ = nullptr;
    endMark_ = nullptr;
  }
  Gtk::Box* strip = &row_;
  if (scrolls_) {
    scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Scrolls without a scroll indicator: the edge marks show that the row goes on, and the indicator's
    // line would cross under the tabs.
    scroller_->set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
    scroller_->set_can_focus(false);
    scroller_->set_propagate_natural_height(true);
    // The row asks for the width of its whole labels as its natural width, so that a parent with the room
    // gives it that width and the tabs share it equally again.
    scroller_->set_propagate_natural_width(true);
    scroller_->set_hexpand(true);
    strip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    scroller_->add(*strip);
    // A mouse wheel turns up and down: the row takes that as sideways.
    scroller_->add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
    scroller_->signal_scroll_event().connect(sigc::mem_fun(*this, &AppCapsuleTabs::wheel), false);
    auto* frame = Gtk::make_managed<Gtk::Overlay>();
    frame->add(*scroller_);
    startMark_ = edgeMark(false);
    endMark_ = edgeMark(true);
    for (Gtk::Widget* mark : {startMark_, endMark_}) {
      frame->add_overlay(*mark);
      frame->set_overlay_pass_through(*mark, true);
    }
    Glib::RefPtr<Gtk::Adjustment> h = scroller_->get_hadjustment();
    h->signal_changed().connect(sigc::mem_fun(*this, &AppCapsuleTabs::showEdgeMarks));
    h->signal_value_changed().connect(sigc::mem_fun(*this, &AppCapsuleTabs::showEdgeMarks));
    scrollFrame_ = frame;
    row_.pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
    // Each layout of the strip keeps the selected tab in view.
    strip->signal_size_allocate().connect([this](Gtk::Allocation&) { revealSelected(); });
  }
  row_.set_homogeneous(!scrolls_);
  for (auto& tab : tabs_) {
    // A scrolling tab is as wide as its whole label; equal shares end a long one with an ellipsis.
    tab->label->set_ellipsize(scrolls_ ? Pango::ELLIPSIZE_NONE : Pango::ELLIPSIZE_END);
    tab->target->set_size_request(scrolls_ ? kScrollingTabMinWidth : -1, 48);
    strip->pack_start(*tab->target, scrolls_ ? Gtk::PACK_SHRINK : Gtk::PACK_EXPAND_WIDGET);
  }
  row_.show_all();
  showEdgeMarks();
}

Gtk::Widget* AppCapsuleTabs::edgeMark(bool end) {
  auto* mark = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  mark->set_size_request(36, -1);
  mark->set_halign(end ? Gtk::ALIGN_END : Gtk::ALIGN_START);
  mark->set_valign(Gtk::ALIGN_FILL);
  // The fade runs from clear on the tabs' side to the card's surface at the edge, where the chevron sits.
  const bool towardsRight = end != (get_direction() == Gtk::TEXT_DIR_RTL);
  setWidgetCss(*mark, std::string("background-image: linear-gradient(to ") +
                          (towardsRight ? "right" : "left") +
                          ", alpha(@velmora_surface, 0), @velmora_surface 60%);");
  Gtk::Image* chevron = makeGlyph(end ? Glyph::caretRight : Glyph::caretLeft, 16);
  theme::setCssClass(*chevron, theme::css::kTextSecondary);
  chevron->set_hexpand(true);
  chevron->set_halign(end ? Gtk::ALIGN_END : Gtk::ALIGN_START);
  chevron->set_margin_start(4);
  chevron->set_margin_end(4);
  mark->pack_start(*chevron, Gtk::PACK_EXPAND_WIDGET);
  hideFromAssistiveTechnology(*mark);
  mark->set_no_show_all(true);
  chevron->show();
  return mark;
}

void AppCapsuleTabs::showEdgeMarks() {
  if (!scroller_) return;
  Glib::RefPtr<Gtk::Adjustment> h = scroller_->get_hadjustment();
  // In the adjustment's terms left and right; in a right-to-left row the start is on the right.
  const bool beyondLeft = h->get_value() > h->get_lower() + 1;
  const bool beyondRight = h->get_value() + h->get_page_size() < h->get_upper() - 1;
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  startMark_->set_visible(rtl ? beyondRight : beyondLeft);
  endMark_->set_visible(rtl ? beyondLeft : beyondRight);
}

bool AppCapsuleTabs::wheel(GdkEventScroll* event) {
  double dy = 0;
  if (event->direction == GDK_SCROLL_SMOOTH) {
    double dx = 0;
    gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy);
    // A sideways swipe is the scroller's own.
    if (std::abs(dx) >= std::abs(dy)) return false;
  } else if (event->direction == GDK_SCROLL_UP || event->direction == GDK_SCROLL_DOWN) {
    dy = event->direction == GDK_SCROLL_DOWN ? 1 : -1;
  } else {
    return false;
  }
  // Down goes towards the end of the row, which lies to the left in a right-to-left one.
  if (get_direction() == Gtk::TEXT_DIR_RTL) dy = -dy;
  Glib::RefPtr<Gtk::Adjustment> h = scroller_->get_hadjustment();
  const double step = kScrollingTabMinWidth / 2.0;
  h->set_value(std::clamp(h->get_value() + dy * step, h->get_lower(), h->get_upper() - h->get_page_size()));
  return true;
}

void AppCapsuleTabs::revealSelected() {
  // Moved after the allocation, never within it; a member slot, dropped with the tabs.
  if (scroller_) Glib::signal_idle().connect_once(sigc::mem_fun(*this, &AppCapsuleTabs::scrollToSelected));
}

void AppCapsuleTabs::scrollToSelected() {
  if (!scroller_ || selected_ < 0 || selected_ >= static_cast<int>(tabs_.size())) return;
  const Gtk::Allocation tab = tabs_[static_cast<std::size_t>(selected_)]->target->get_allocation();
  Glib::RefPtr<Gtk::Adjustment> h = scroller_->get_hadjustment();
  const double start = tab.get_x();
  const double end = start + tab.get_width();
  if (start < h->get_value()) {
    h->set_value(start);
  } else if (end > h->get_value() + h->get_page_size()) {
    h->set_value(end - h->get_page_size());
  }
}

void AppCapsuleTabs::setSelectedIndex(int index) {
  if (index == selected_) return;
  selected_ = index;
  revealSelected();
  const auto duration = theme::motionDuration(*this);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const bool selected = static_cast<int>(i) == selected_;
    restyleLabel(*tabs_[i], selected);
    tabs_[i]->target->setSelectedState(selected);
    tabs_[i]->motion->run(selected ? 1 : 0, duration);
  }
}

void AppCapsuleTabs::paint(Tab& tab) {
  const theme::AppColors& colors = theme::AppTheme::colorsOf(*this);
  const theme::Argb fill = colors.hairline.withOpacity(colors.hairline.a() * tab.fill);
  setWidgetCss(*tab.target, "background-color: " + fill.css() + ";");
}

void AppCapsuleTabs::restyleLabel(Tab& tab, bool selected) {
  theme::setCssClass(*tab.label, theme::css::kTextPrimary, selected);
  theme::setCssClass(*tab.label, theme::css::kTextTertiary, !selected);
  theme::setCssClass(*tab.target, "selected", selected);
}

}  // namespace velmora::widgets
