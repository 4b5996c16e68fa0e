/*
 * Draws a column of text items as a drum with the selected one in the middle, and lets the user
 * turn it by dragging, scrolling, clicking or keys. User input ends in move, which selects and
 * then reports a real change, while select, used by the owning code, changes the wheel silently.
 * That split lets a listener write values back without starting a loop. During a drag only a
 * drawing offset changes; the selection follows at the end.
 */
#include "clientcore/core/widgets/pickers/wheel_column.h"

#include <atk/atk.h>
#include <gtk/gtk.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"

namespace velmora::widgets {
namespace {

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, theme::Argb color, double opacity = 1.0) {
  cr->set_source_rgba(color.r(), color.g(), color.b(), color.a() * opacity);
}

// The left and right corners have their own radii, so neighbouring wheels can meet with square
// edges; a radius of 0 reduces an arc to its corner point.
void roundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double left,
                 double right) {
  cr->begin_new_sub_path();
  cr->arc(x + w - right, y + right, right, -M_PI / 2, 0);
  cr->arc(x + w - right, y + h - right, right, 0, M_PI / 2);
  cr->arc(x + left, y + h - left, left, M_PI / 2, M_PI);
  cr->arc(x + left, y + left, left, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

Pango::FontDescription fontFor(theme::TextRole role) {
  std::string families(theme::kFontFamilies);
  // The family list carries quotes, which Pango would take as part of a font's name.
  std::erase(families, '"');
  Pango::FontDescription font(families);
  // An absolute size is in device units, not points, so it does not scale with the font
  // resolution.
  font.set_absolute_size(theme::textStyle(role).size * PANGO_SCALE);
  font.set_weight(static_cast<Pango::Weight>(theme::textStyle(role).weight));
  return font;
}

}  // namespace

WheelColumn::WheelColumn(std::vector<std::string> items, int selected) : items_(std::move(items)) {
  // The inner max keeps the upper limit at 0 for an empty list, since clamp needs its low bound
  // not above its high one.
  selected_ = std::clamp(selected, 0, std::max(0, static_cast<int>(items_.size()) - 1));
  set_can_focus(true);
  // A drawing area does not receive these events unless it asks for them.
  add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);
  theme::setCssClass(*this, theme::css::kWheel);
  drag_ = Gtk::GestureDrag::create(*this);
  drag_->signal_drag_update().connect([this](double, double dy) {
    dragOffset_ = dy;
    queue_draw();
  });
  drag_->signal_drag_end().connect([this](double, double dy) {
    dragOffset_ = 0;
    // Dragging upwards brings later items to the middle: dy of minus two item heights gives +2
    // steps. A drag of less than half an item springs back.
    const int steps = static_cast<int>(std::lround(-dy / kItemHeight));
    if (steps != 0) move(selected_ + steps);
    queue_draw();
  });
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(gobj())), ATK_ROLE_SPIN_BUTTON);
  updateAccessible();
}

void WheelColumn::setItems(std::vector<std::string> items, int selected) {
  items_ = std::move(items);
  // The new items must be in place first, because select clamps against their count. The resize
  // follows because the width depends on the texts.
  select(selected);
  queue_resize();
}

std::string WheelColumn::selectedText() const {
  return selected_ >= 0 && selected_ < static_cast<int>(items_.size()) ? items_[selected_] : std::string();
}

// Does not call the change callback; input handlers go through move for that.
void WheelColumn::select(int index) {
  selected_ = std::clamp(index, 0, std::max(0, static_cast<int>(items_.size()) - 1));
  updateAccessible();
  queue_draw();
}

void WheelColumn::setEnabled(std::function<bool(int)> enabled) {
  enabled_ = std::move(enabled);
  queue_draw();
}

void WheelColumn::move(int index) {
  const int before = selected_;
  select(index);
  // The clamped index is compared, so pushing against either end reports nothing. The callback
  // comes last, as it may call select or setItems on this same wheel.
  if (selected_ != before && changed_) changed_(selected_);
}

void WheelColumn::updateAccessible() {
  // The selected text serves as the accessible name, so it must be refreshed with each selection.
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(gobj())), selectedText().c_str());
}

void WheelColumn::get_preferred_width_vfunc(int& minimum, int& natural) const {
  auto layout = const_cast<WheelColumn*>(this)->create_pango_layout("");
  // Measured in the larger style of the selected row, so the column keeps its width whichever item
  // is in the middle.
  layout->set_font_description(fontFor(theme::TextRole::titleLarge));
  int widest = 0;
  for (const std::string& item : items_) {
    layout->set_text(item);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    widest = std::max(widest, w);
  }
  minimum = natural = std::max(minimumWidth_, widest + 32);
}

void WheelColumn::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = kHeight;
}

bool WheelColumn::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const theme::AppColors& colors = theme::AppTheme::colorsOf(*this);
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  const double centre = height / 2;
  // The band across the selected row; the wheels of one picker join into one band.
  const double left = band_ == Band::single || band_ == Band::first ? 10 : 0;
  const double right = band_ == Band::single || band_ == Band::last ? 10 : 0;
  setSource(cr, colors.fillSubtle);
  roundedRect(cr, 0, centre - kItemHeight / 2.0, width, kItemHeight, left, right);
  cr->fill();
  if (has_visible_focus()) {
    get_style_context()->render_focus(cr, 2, centre - kItemHeight / 2.0 + 2, width - 4, kItemHeight - 4);
  }

  auto layout = create_pango_layout("");
  const Pango::FontDescription regular = fontFor(theme::TextRole::bodyLarge);
  const Pango::FontDescription strong = fontFor(theme::TextRole::titleLarge);
  const int count = static_cast<int>(items_.size());
  for (int i = 0; i < count; ++i) {
    // The vertical centre of the row; the drag offset shifts all rows together.
    const double y = centre + (i - selected_) * kItemHeight + dragOffset_;
    // Rows well outside the widget are skipped before any text is laid out, which matters for day
    // wheels with hundreds of items.
    if (y < -kItemHeight || y > height + kItemHeight) continue;
    // Distance in rows, which also sets the opacity: 0 is full, 2 gives 1 - 0.56 = 0.44, and 4 is
    // held at 0.15.
    const double distance = std::abs(y - centre) / kItemHeight;
    // Judged by position and not by selected_, so the strong style passes to the nearest row while
    // a drag is still going on.
    const bool isSelected = distance < 0.5;
    layout->set_font_description(isSelected ? strong : regular);
    layout->set_text(items_[i]);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    const bool enabled = !enabled_ || enabled_(i);
    const theme::Argb color = !enabled     ? colors.textDisabled
                              : isSelected ? colors.textPrimary
                                           : colors.textSecondary;
    // Items fade towards the wheel's ends, as on a drum.
    setSource(cr, color, std::clamp(1.0 - distance * 0.28, 0.15, 1.0));
    cr->move_to((width - w) / 2, y - h / 2.0);
    layout->show_in_cairo_context(cr);
  }
  return true;
}

bool WheelColumn::on_scroll_event(GdkEventScroll* event) {
  int step = 0;
  if (event->direction == GDK_SCROLL_UP) step = -1;
  if (event->direction == GDK_SCROLL_DOWN) step = 1;
  if (event->direction == GDK_SCROLL_SMOOTH) {
    // Touchpads send small fractions, which add up to a step: three deltas of 0.4 make 1.2, one
    // step down, and the rest is dropped.
    scrollAccumulated_ += event->delta_y;
    if (std::abs(scrollAccumulated_) >= 1) {
      step = scrollAccumulated_ > 0 ? 1 : -1;
      scrollAccumulated_ = 0;
    }
  }
  if (step) move(selected_ + step);
  // The event is claimed even without a step, so a scrolling container around the wheel does not
  // move as well.
  return true;
}

bool WheelColumn::on_key_press_event(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      move(selected_ - 1);
      // Targets past the ends need no check in this switch, since select clamps them: Page Up from
      // index 3 asks for -2 and lands on 0.
      return true;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      move(selected_ + 1);
      return true;
    case GDK_KEY_Page_Up:
      move(selected_ - 5);
      return true;
    case GDK_KEY_Page_Down:
      move(selected_ + 5);
      return true;
    case GDK_KEY_Home:
      move(0);
      return true;
    case GDK_KEY_End:
      move(static_cast<int>(items_.size()) - 1);
      return true;
    default:
      // Other keys, such as Tab, keep their usual handling.
      return Gtk::DrawingArea::on_key_press_event(event);
  }
}

bool WheelColumn::on_button_press_event(GdkEventButton* event) {
  grab_focus();
  // A double click also sends an event of its own type, which this check keeps from moving the
  // wheel once more.
  if (event->type == GDK_BUTTON_PRESS && event->button == 1) {
    const double centre = get_allocated_height() / 2.0;
    // Rounds to the row under the pointer: a press 1.4 item heights below the middle moves one
    // step down, one inside the middle row does nothing.
    const int steps = static_cast<int>(std::lround((event->y - centre) / kItemHeight));
    if (steps != 0) move(selected_ + steps);
  }
  // The press is left unclaimed so that it can still reach the drag gesture.
  return false;
}

}  // namespace velmora::widgets
