#include "clientcore/features/actions/widgets/activity_list_anchor.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace velmora::actions {

ActivityListAnchor::ActivityListAnchor(Gtk::ScrolledWindow& scroll, double topInset)
    : scroll_(scroll), topInset_(topInset) {}

ActivityListAnchor::~ActivityListAnchor() {
  alive_.end();
  if (clock_) {
    if (afterPaint_) g_signal_handler_disconnect(clock_, afterPaint_);
    g_object_unref(clock_);
  }
}

namespace {

// What a wrapped row's "destroy" handler needs: the anchor (while it exists) and the key the row holds.
struct Registration {
  engine::AliveToken::Weak alive;
  std::map<std::string, Gtk::Widget*>* rows;
  std::string key;
  Gtk::Widget* row;
};

}  // namespace

Gtk::Widget& ActivityListAnchor::wrap(Gtk::Widget& row, const std::string& key) {
  rows_[key] = &row;
  // Only the row that holds the key gives it up when it goes, not one it was taken over from.
  g_signal_connect_data(
      row.gobj(), "destroy", G_CALLBACK(+[](GtkWidget*, Registration* registration) {
        if (!registration->alive) return;
        const auto found = registration->rows->find(registration->key);
        if (found != registration->rows->end() && found->second == registration->row)
          registration->rows->erase(found);
      }),
      new Registration{alive_.weak(), &rows_, key, &row},
      +[](gpointer data, GClosure*) { delete static_cast<Registration*>(data); }, GConnectFlags(0));
  return row;
}

std::optional<AnchorRow> ActivityListAnchor::measure(const std::string& key, Gtk::Widget& row) const {
  Gtk::Widget* list = scroll_.get_child();
  if (auto* viewport = dynamic_cast<Gtk::Bin*>(list)) list = viewport->get_child();
  if (!list || !row.get_mapped() || !row.is_ancestor(*list)) return std::nullopt;
  int x = 0;
  int y = 0;
  if (!row.translate_coordinates(*list, 0, 0, x, y)) return std::nullopt;
  return AnchorRow{key, static_cast<double>(y), static_cast<double>(row.get_allocated_height())};
}

void ActivityListAnchor::hold() {
  // A hold not yet anchored stays; one waiting only to anchor again gives way to the new one.
  if (holding_ && framesLeft_ > 1) return;
  const Glib::RefPtr<Gtk::Adjustment> adjustment = scroll_.get_vadjustment();
  std::vector<AnchorRow> rows;
  for (const auto& [key, row] : rows_) {
    if (std::optional<AnchorRow> measured = measure(key, *row)) rows.push_back(*measured);
  }
  heldScroll_ = adjustment->get_value();
  held_ = heldRows(std::move(rows), heldScroll_, adjustment->get_page_size(), topInset_);
  if (held_.empty()) return;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(scroll_.gobj()));
  if (!clock) return;
  holding_ = true;
  framesLeft_ = 2;
  if (clock_ != clock) {
    if (clock_) {
      if (afterPaint_) g_signal_handler_disconnect(clock_, afterPaint_);
      g_object_unref(clock_);
    }
    // Held, so that the handler can still be taken off when the window goes first.
    clock_ = static_cast<GdkFrameClock*>(g_object_ref(clock));
    afterPaint_ = g_signal_connect_swapped(
        clock, "after-paint", G_CALLBACK(+[](ActivityListAnchor* self) { self->afterFrame(); }), this);
  }
  scroll_.queue_resize();
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
}

void ActivityListAnchor::afterFrame() {
  if (!holding_) return;
  const Glib::RefPtr<Gtk::Adjustment> adjustment = scroll_.get_vadjustment();
  const double scroll = adjustment->get_value();
  // Rows built by the frame that measured them give their sections their heights on the next one: the list
  // is anchored after each of the two, from the same hold, unless it was scrolled in between.
  const bool second = framesLeft_ < 2;
  holding_ = framesLeft_ > 1;
  if (holding_) {
    --framesLeft_;
    // Asked for once this frame is over: asked for during its own after-paint, it would be this frame's.
    Glib::signal_idle().connect_once([this, alive = alive_.weak()] {
      if (alive && holding_ && clock_)
        gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    });
  }
  if (second && std::abs(scroll - anchoredAt_) >= 0.5) {
    held_.clear();
    return;
  }
  const std::optional<double> target = anchoredScroll(
      held_,
      [this](const std::string& key) -> std::optional<double> {
        const auto found = rows_.find(key);
        if (found == rows_.end()) return std::nullopt;
        const std::optional<AnchorRow> now = measure(key, *found->second);
        return now ? std::optional<double>(now->top) : std::nullopt;
      },
      heldScroll_, scroll, adjustment->get_lower(), adjustment->get_upper() - adjustment->get_page_size());
  if (!holding_) held_.clear();
  anchoredAt_ = target.value_or(scroll);
  if (!target) return;
  correction_ += *target - scroll;
  adjustment->set_value(*target);
}

}  // namespace velmora::actions
