#pragma once

// NotificationHost: the layer of notifications over the whole app. The start-up code wraps the window's
// content (the router's view) in it; AppNotificationOverlay finds it from any widget inside.
//
// In a wide window every message is a toast in the top-right corner: toasts stack 80 px apart from 16 px
// down, the oldest on top, without limit, and each leaves 4 s after it appeared or when its close button is
// pressed; the others then move up. In a compact window messages are snack bars just above the bottom
// navigation, one at a time: the rest wait their turn, and each stays 4 s. The 4 s run on the engine's
// current clock. The kind of window is decided per message, when it is shown.
//
// An incoming call that the desktop cannot offer with buttons is shown here too: one call banner at the top
// centre, above the toasts, until the ring ends (showCallBanner / removeCallBanner).
//
// The host owns the views of its notifications and their timers; all of it goes with the host.

#include <gtkmm/overlay.h>
#include <sigc++/signal.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/widgets/incoming_call_banner.h"
#include "clientcore/core/widgets/notification_views.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/timer.h"

namespace velmora::widgets {

class NotificationHost : public Gtk::Overlay {
 public:
  static constexpr std::chrono::seconds kLifetime{4};

  NotificationHost(Gtk::Widget& content, std::shared_ptr<const AppLocalizations> texts);
  ~NotificationHost() override;

  // The host of the window `widget` is in, or null.
  static NotificationHost* of(const Gtk::Widget& widget);

  // Shows the message the way `from`'s window calls for.
  void show(const Gtk::Widget& from, const std::string& message, NotificationKind kind);
  void setTexts(std::shared_ptr<const AppLocalizations> texts) { texts_ = std::move(texts); }
  // Emitted for every message handed to show(), toast or snack bar, at once (a snack bar may still wait for
  // its turn): what the user is told, whether or not it is still on screen when someone looks.
  sigc::signal<void(const std::string&, NotificationKind)>& signalShown() { return shown_; }

  // Shows the banner of the call `callId`, replacing any other; removeCallBanner takes it away again when
  // it is that call's (an end of another call leaves it).
  void showCallBanner(const std::string& callId, IncomingCallBannerTexts texts, std::function<void()> accept,
                      std::function<void()> reject);
  void removeCallBanner(const std::string& callId);
  IncomingCallBanner* callBanner() const { return callBanner_; }

  // The live toasts, oldest first (leaving ones included until they are gone).
  std::vector<ToastView*> toasts() const;
  // The snack bar on screen, or null; and the messages waiting behind it.
  SnackBarView* snackBar() const { return snackBar_ ? snackBar_->view : nullptr; }
  std::size_t waitingSnackBars() const { return waiting_.size(); }

 private:
  struct Toast {
    std::uint64_t id = 0;
    ToastView* view = nullptr;
    engine::Timer timer;
  };
  struct SnackBar {
    SnackBarView* view = nullptr;
    engine::Timer timer;
    bool leaving = false;
  };
  struct Waiting {
    std::string message;
    NotificationKind kind;
    double bottomClearance;
  };

  void showToast(const std::string& message, NotificationKind kind);
  void dismissToast(std::uint64_t id);
  void removeToast(std::uint64_t id);
  void renumber();
  void showNextSnackBar();
  void dismissSnackBar();
  bool place(Gtk::Widget* child, Gdk::Rectangle& rect);

  std::shared_ptr<const AppLocalizations> texts_;
  std::vector<std::unique_ptr<Toast>> toasts_;
  std::uint64_t nextId_ = 1;
  std::unique_ptr<SnackBar> snackBar_;
  double snackBarClearance_ = 0;
  std::deque<Waiting> waiting_;
  IncomingCallBanner* callBanner_ = nullptr;
  std::string callBannerId_;
  sigc::signal<void(const std::string&, NotificationKind)> shown_;
};

// The one way screens tell the user that something succeeded or failed. Returns at once; a widget outside a
// NotificationHost shows nothing (logged).
class AppNotificationOverlay {
 public:
  static void show(const Gtk::Widget& from, const std::string& message, bool isError = false,
                   bool isSuccess = false);
  static void showValidationError(const Gtk::Widget& from, const std::string& message);
};

}  // namespace velmora::widgets
