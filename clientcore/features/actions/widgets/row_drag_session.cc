#include "clientcore/features/actions/widgets/row_drag_session.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <sigc++/adaptors/track_obj.h>

#include "clientcore/features/actions/state/drag_rules.h"

namespace velmora::actions {

RowDragSession::RowDragSession(Gtk::Widget& screen, Gtk::ScrolledWindow& scroll,
                               std::function<void()> onEnded, std::function<bool()> scrolls)
    : screen_(screen), scroll_(scroll), onEnded_(std::move(onEnded)), scrolls_(std::move(scrolls)) {}

RowDragSession::~RowDragSession() { close(); }

void RowDragSession::follow(const Glib::RefPtr<Gdk::DragContext>& drag) {
  forgetContext();
  if (!drag) return;
  // The row that started the drag leaves with the list it stood in, and its own end of drag with it: the
  // drag's context tells when it is over. The session lets go of it at the end, or when it goes first.
  context_ = drag;
  handlers_ = {g_signal_connect(drag->gobj(), "dnd-finished", G_CALLBACK(+[](GdkDragContext*, gpointer self) {
                                  static_cast<RowDragSession*>(self)->onEnded_();
                                }),
                                this),
               g_signal_connect(drag->gobj(), "cancel",
                                G_CALLBACK(+[](GdkDragContext*, GdkDragCancelReason, gpointer self) {
                                  static_cast<RowDragSession*>(self)->onEnded_();
                                }),
                                this)};
}

void RowDragSession::end() {
  forgetContext();
  stopScroll();
  speed_ = 0;
  if (held_) Glib::signal_idle().connect_once(sigc::track_obj([this] { releaseHeld(); }, screen_));
}

void RowDragSession::close() {
  stopScroll();
  forgetContext();
  releaseHeld();
}

bool RowDragSession::hold() {
  Gtk::Widget* list = scroll_.get_child();
  if (held_ || !list) return false;
  held_ = GTK_WIDGET(g_object_ref(list->gobj()));
  scroll_.remove();
  return true;
}

void RowDragSession::forgetContext() {
  if (context_) {
    for (const gulong handler : handlers_) g_signal_handler_disconnect(context_->gobj(), handler);
  }
  handlers_.clear();
  context_.reset();
}

void RowDragSession::releaseHeld() {
  if (!held_) return;
  gtk_widget_destroy(held_);
  g_object_unref(held_);
  held_ = nullptr;
}

std::optional<double> RowDragSession::windowY(Gtk::Widget& widget, int x, int y) {
  Gtk::Widget* window = widget.get_toplevel();
  if (!window || !window->get_is_toplevel()) return std::nullopt;
  int windowX = 0, inWindow = 0;
  if (!widget.translate_coordinates(*window, x, y, windowX, inWindow)) return std::nullopt;
  return inWindow;
}

void RowDragSession::pointerAt(double windowY) {
  const Gtk::Widget* window = screen_.get_toplevel();
  if (!window || !window->get_is_toplevel()) return;
  speed_ = autoScrollSpeed(windowY, window->get_allocated_height());
  if (speed_ == 0) {
    stopScroll();
  } else if (!autoScroll_.connected()) {
    autoScroll_ = Glib::signal_timeout().connect(sigc::track_obj([this] { return tick(); }, screen_),
                                                 kAutoScrollTickMs);
  }
}

bool RowDragSession::tick() {
  // Only the drop targets scroll this way; anywhere else the ticker ends at its first tick.
  if (!scrolls_() || speed_ == 0) return false;
  const Glib::RefPtr<Gtk::Adjustment> view = scroll_.get_vadjustment();
  const std::optional<double> next =
      autoScrollStep(view->get_value(), view->get_upper() - view->get_page_size(), speed_);
  // At an end it waits, in case the pointer turns back.
  if (next) view->set_value(*next);
  return true;
}

}  // namespace velmora::actions
