#include "clientcore/core/widgets/frame_loop.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "clientcore/core/theme/design_tokens.h"

namespace velmora::widgets {

FrameLoop::FrameLoop(Gtk::Widget& widget, std::chrono::milliseconds period,
                     std::function<void(double phase)> onPhase)
    : widget_(widget),
      period_(std::max<gint64>(1, std::chrono::duration_cast<std::chrono::microseconds>(period).count())),
      onPhase_(std::move(onPhase)) {
  map_ = widget_.signal_map().connect([this] { update(); });
  unmap_ = widget_.signal_unmap().connect([this] { update(); });
  screen_ = widget_.signal_screen_changed().connect([this](const Glib::RefPtr<Gdk::Screen>&) {
    watchSettings();
    update();
  });
  watchSettings();
}

FrameLoop::~FrameLoop() {
  if (tick_) gtk_widget_remove_tick_callback(GTK_WIDGET(widget_.gobj()), tick_);
  map_.disconnect();
  unmap_.disconnect();
  screen_.disconnect();
  animations_.disconnect();
}

void FrameLoop::watchSettings() {
  animations_.disconnect();
  settings_ = widget_.get_settings();
  if (settings_)
    animations_ = settings_->property_gtk_enable_animations().signal_changed().connect([this] { update(); });
}

void FrameLoop::setWanted(bool wanted) {
  wanted_ = wanted;
  update();
}

void FrameLoop::update() {
  const bool run = wanted_ && widget_.get_mapped() && !theme::reducedMotion(widget_);
  if (run == running()) return;
  if (run) {
    start_ = -1;
    phase_ = 0;
    tick_ = gtk_widget_add_tick_callback(GTK_WIDGET(widget_.gobj()), &FrameLoop::onTick, this, nullptr);
  } else {
    gtk_widget_remove_tick_callback(GTK_WIDGET(widget_.gobj()), tick_);
    tick_ = 0;
  }
}

gboolean FrameLoop::onTick(GtkWidget*, GdkFrameClock* clock, gpointer data) {
  auto* self = static_cast<FrameLoop*>(data);
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (self->start_ < 0) self->start_ = now;
  ++self->frames_;
  self->phase_ =
      static_cast<double>((now - self->start_) % self->period_) / static_cast<double>(self->period_);
  self->onPhase_(self->phase_);
  return G_SOURCE_CONTINUE;
}

}  // namespace velmora::widgets
