#include "clientcore/core/widgets/notification_host.h"

#include <glib-object.h>
#include <glibmm/main.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/theme/design_tokens.h"

namespace velmora::widgets {
namespace {

using std::chrono::milliseconds;

constexpr const char* kHostKey = "velmora-notification-host";

}  // namespace

NotificationHost::NotificationHost(Gtk::Widget& content, std::shared_ptr<const AppLocalizations> texts)
    : texts_(std::move(texts)) {
  add(content);
  content.show();
  g_object_set_data(G_OBJECT(gobj()), kHostKey, this);
  signal_get_child_position().connect(
      [this](Gtk::Widget* child, Gdk::Rectangle& rect) { return place(child, rect); }, false);
}

NotificationHost::~NotificationHost() {
  // A managed host is destroyed while GTK finalizes its object: there is no object left to clear then.
  if (gobj()) g_object_set_data(G_OBJECT(gobj()), kHostKey, nullptr);
  for (auto& toast : toasts_) toast->timer.cancel();
  if (snackBar_) snackBar_->timer.cancel();
}

NotificationHost* NotificationHost::of(const Gtk::Widget& widget) {
  for (GtkWidget* w = const_cast<GtkWidget*>(widget.gobj()); w; w = gtk_widget_get_parent(w)) {
    if (auto* host = static_cast<NotificationHost*>(g_object_get_data(G_OBJECT(w), kHostKey))) return host;
  }
  return nullptr;
}

void NotificationHost::show(const Gtk::Widget& from, const std::string& message, NotificationKind kind) {
  shown_.emit(message, kind);
  if (adaptive::isCompact(from)) {
    waiting_.push_back({message, kind, theme::islandFootprint(from) + 8});
    if (!snackBar_) showNextSnackBar();
    return;
  }
  showToast(message, kind);
}

std::vector<ToastView*> NotificationHost::toasts() const {
  std::vector<ToastView*> out;
  for (const auto& toast : toasts_) out.push_back(toast->view);
  return out;
}

void NotificationHost::showToast(const std::string& message, NotificationKind kind) {
  auto toast = std::make_unique<Toast>();
  const std::uint64_t id = nextId_++;
  toast->id = id;
  toast->view = Gtk::make_managed<ToastView>(
      message, kind, texts_->commonClose(), [this, id] { dismissToast(id); }, [this] { queue_allocate(); });
  toasts_.push_back(std::move(toast));
  ToastView* view = toasts_.back()->view;
  add_overlay(*view);
  renumber();
  view->enter(theme::motionDuration(*this));
  toasts_.back()->timer.start(kLifetime, [this, id] { dismissToast(id); });
}

void NotificationHost::renumber() {
  const milliseconds move = theme::motionDuration(*this, milliseconds(200));
  int index = 0;
  for (auto& toast : toasts_) toast->view->setIndex(index++, move);
}

void NotificationHost::dismissToast(std::uint64_t id) {
  const auto found =
      std::find_if(toasts_.begin(), toasts_.end(), [id](const auto& t) { return t->id == id; });
  if (found == toasts_.end() || (*found)->view->leaving()) return;
  (*found)->timer.cancel();
  ToastView* view = (*found)->view;
  if (!view->get_mapped()) {
    removeToast(id);
    return;
  }
  view->leave(theme::motionDuration(*this), [this, id] { removeToast(id); });
}

void NotificationHost::removeToast(std::uint64_t id) {
  const auto found =
      std::find_if(toasts_.begin(), toasts_.end(), [id](const auto& t) { return t->id == id; });
  if (found == toasts_.end()) return;
  ToastView* view = (*found)->view;
  toasts_.erase(found);
  // Destroyed from an idle: the removal may come from the toast's own close button or animation.
  GtkWidget* widget = GTK_WIDGET(g_object_ref(view->gobj()));
  view->hide();
  Glib::signal_idle().connect_once([widget] {
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  });
  renumber();
}

void NotificationHost::showNextSnackBar() {
  if (waiting_.empty()) return;
  Waiting next = std::move(waiting_.front());
  waiting_.pop_front();
  snackBar_ = std::make_unique<SnackBar>();
  snackBarClearance_ = next.bottomClearance;
  snackBar_->view = Gtk::make_managed<SnackBarView>(next.message, next.kind, [this] { queue_allocate(); });
  add_overlay(*snackBar_->view);
  snackBar_->view->enter(theme::motionDuration(*this, milliseconds(150)));
  snackBar_->timer.start(kLifetime, [this] { dismissSnackBar(); });
}

void NotificationHost::dismissSnackBar() {
  if (!snackBar_ || snackBar_->leaving) return;
  snackBar_->leaving = true;
  auto finish = [this] {
    SnackBarView* view = snackBar_->view;
    snackBar_.reset();
    GtkWidget* widget = GTK_WIDGET(g_object_ref(view->gobj()));
    view->hide();
    Glib::signal_idle().connect_once([widget] {
      gtk_widget_destroy(widget);
      g_object_unref(widget);
    });
    showNextSnackBar();
  };
  if (!snackBar_->view->get_mapped()) {
    finish();
    return;
  }
  snackBar_->view->leave(theme::motionDuration(*this, milliseconds(150)), finish);
}

void NotificationHost::showCallBanner(const std::string& callId, IncomingCallBannerTexts texts,
                                      std::function<void()> accept, std::function<void()> reject) {
  if (callBanner_) removeCallBanner(callBannerId_);
  callBannerId_ = callId;
  callBanner_ = Gtk::make_managed<IncomingCallBanner>(std::move(texts), std::move(accept), std::move(reject));
  add_overlay(*callBanner_);
  callBanner_->show();
  // The first thing the keyboard reaches: Enter answers.
  callBanner_->acceptButton().grab_focus();
}

void NotificationHost::removeCallBanner(const std::string& callId) {
  if (!callBanner_ || callId != callBannerId_) return;
  IncomingCallBanner* banner = std::exchange(callBanner_, nullptr);
  callBannerId_.clear();
  // Destroyed from an idle: the removal may come from the banner's own buttons.
  GtkWidget* widget = GTK_WIDGET(g_object_ref(banner->gobj()));
  banner->hide();
  Glib::signal_idle().connect_once([widget] {
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  });
}

bool NotificationHost::place(Gtk::Widget* child, Gdk::Rectangle& rect) {
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  constexpr int m = ToastView::kShadowMargin;
  if (auto* toast = dynamic_cast<ToastView*>(child)) {
    const int outer = ToastView::kWidth + 2 * m;
    int minimum = 0, natural = 0;
    toast->get_preferred_height_for_width(outer, minimum, natural);
    const int slide = static_cast<int>((1 - toast->shown()) * (ToastView::kWidth + ToastView::kEdge));
    rect = Gdk::Rectangle(width - ToastView::kEdge - ToastView::kWidth - m + slide,
                          static_cast<int>(toast->top()) - m, outer, std::max(minimum, natural));
    return true;
  }
  if (auto* bar = dynamic_cast<SnackBarView*>(child)) {
    const int outer = std::max(0, width - 2 * ToastView::kEdge) + 2 * m;
    int minimum = 0, natural = 0;
    bar->get_preferred_height_for_width(outer, minimum, natural);
    const int h = std::max(minimum, natural);
    rect =
        Gdk::Rectangle(ToastView::kEdge - m, height - static_cast<int>(snackBarClearance_) - h + m, outer, h);
    return true;
  }
  return false;
}

void AppNotificationOverlay::show(const Gtk::Widget& from, const std::string& message, bool isError,
                                  bool isSuccess) {
  NotificationHost* host = NotificationHost::of(from);
  if (!host) {
    devWarn("A notification has no window to show in", "AppNotificationOverlay",
            {{"kind", isError     ? "error"
                      : isSuccess ? "success"
                                  : "plain"}});
    return;
  }
  host->show(from, message, notificationKindOf(isError, isSuccess));
}

void AppNotificationOverlay::showValidationError(const Gtk::Widget& from, const std::string& message) {
  show(from, message, true, false);
}

}  // namespace velmora::widgets
