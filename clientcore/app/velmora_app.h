#pragma once

// VelmoraApp: the root screen, for the life of the process. It lays the router's pages out on the route
// canvas inside the top margin and the notification layer, below the desktop title bar in windows 600 px wide
// or more (the bar's sidebar toggle, back and update check act on the sidebar state, the router and the
// updater), and connects the desktop shell to the window (close to tray, resumed), the tray menu, the
// desktop's links and the application's language (the tray follows it after the next frame). What the shell
// does lives in DesktopShell; this class only connects it and shows the shell's close-to-tray notice.

#include <gtkmm/box.h>

#include <memory>
#include <string>

#include "clientcore/app/chrome/desktop_title_bar.h"
#include "clientcore/app/chrome/shell_keys.h"
#include "clientcore/app/deep_link_source.h"
#include "clientcore/app/desktop_shell.h"
#include "clientcore/core/adaptive/window_size_class.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/router/router.h"
#include "engine/state/providers.h"

namespace velmora {

namespace engine {
class RouterView;
}  // namespace engine

namespace phone::calls {
class CallOverlay;
class CallStartRefusalHost;
}  // namespace phone::calls

namespace widgets {
class AppBackButton;
class NotificationHost;
}  // namespace widgets

class VelmoraApp : public Gtk::Box {
 public:
  VelmoraApp(engine::ProviderContainer& container, engine::Router& router, DesktopPlatform platform,
             DeepLinkSource& links, ShellServices services);
  ~VelmoraApp() override;

  DesktopShell& shell() { return *shell_; }
  // The layer of notifications over the routes (and the call banner).
  widgets::NotificationHost& notificationHost() { return *notifications_; }
  widgets::DesktopTitleBar& titleBar() { return *titleBar_; }
  // The call's layer over the routes: the in-call screen and its banners.
  phone::calls::CallOverlay& callLayer() { return *callLayer_; }
  // The title bar's back (also Escape's and Alt+Left's on a page that shows no back button of its own): pops,
  // else opens the fallback of the path.
  void goBack();

 private:
  engine::Task<bool> showTrayHideNotice();
  engine::Task<void> pushLocale(std::string tag);
  void followLanguage();
  void followLinks(DeepLinkSource& links);
  void followLifecycle();
  // The softphone's no-caller-id flag: the caller-id dialogs while the window is in front, else the flag goes
  // down at once.
  void followCallerIdDialogs();
  widgets::TitleBarActions titleBarActions();
  void followTitleBar();
  // A page that was just shown takes the keyboard focus at its start (focusShownPage).
  void followPageFocus();
  void focusShownPage();
  void scheduleShownPageFocus();
  // The page on screen: the top page's screen, or the host that shows it (the Activity tab's).
  Gtk::Widget* shownPage() const;
  widgets::ShellKeyActions keyActions();

  engine::ProviderContainer& container_;
  engine::Router& router_;
  widgets::NotificationHost* notifications_ = nullptr;
  widgets::DesktopTitleBar* titleBar_ = nullptr;
  // The bar's widget while it lives (null once the window took it down first).
  GtkWidget* titleBarAlive_ = nullptr;
  phone::calls::CallOverlay* callLayer_ = nullptr;
  engine::RouterView* view_ = nullptr;
  std::unique_ptr<phone::calls::CallStartRefusalHost> refusalHost_;
  std::unique_ptr<adaptive::SizeClassWatcher> sizeClass_;
  std::unique_ptr<DesktopShell> shell_;
  std::unique_ptr<widgets::ShellKeys> keys_;
  std::string localeTag_;
  bool tracing_ = false;
  bool callerIdDialogOpen_ = false;
  engine::Subscription direction_;
  engine::Subscription closeRequests_;
  engine::Subscription lifecycle_;
  engine::Subscription trayClicks_;
  engine::Subscription links_;
  engine::Subscription locale_;
  engine::Subscription screenTexts_;
  engine::Subscription pageFocus_;
  engine::Subscription titleLocation_;
  sigc::connection pageFocusIdle_;
  // A shown page with nothing to focus yet (its content still loading) is tried again when it lays out anew.
  sigc::connection pageFocusLater_;
  // A control with the focus that goes while its page shows (a row rebuilt with what came) leaves the focus
  // nowhere: the page's start takes it again.
  sigc::connection focusMoves_;
  sigc::connection focusGone_;
  engine::Subscription sidebar_;
  engine::Subscription effectiveLocale_;
  engine::Subscription noCallerId_;
  engine::AliveToken alive_;
};

}  // namespace velmora
