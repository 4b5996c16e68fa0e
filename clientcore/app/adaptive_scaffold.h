#pragma once

// AdaptiveScaffold: the frame of the primary-tab shell, the signed-in application. Around the pages of the
// current tab it shows the navigation of the window's size: the bottom bar below 600 px, the navigation rail
// beside the pages from 600 px on. The pages stay one widget in every layout, so crossing a breakpoint keeps
// every tab as it was; each tab keeps its own history and scroll position in its router branch.
//
// A tab click goes to that tab's own location (routes::build, routes::actions, routes::phone,
// routes::profile) and resets the sidebar's phone and profile sub-choices: the pages above the tab's root
// close, and the root stays the widget it was, with its scroll position (Activity left on "/calendar" opens
// "/actions" in the same host). A click on the current tab starts it again where its router branch starts
// (the shell route of app_routes.cc says so). "/phone?sms=..." and "/profile?tab=n" select the rail's sub-row
// they name. The rail is collapsed in medium windows and follows the stored sidebar state from 840 px on.
//
// With a provider container it also runs the post-sign-in decision once, after it is first shown, re-checks
// the mandatory consents with every freshly loaded profile, refreshes the profile on a return to the
// foreground at most every 15 minutes (ConsentRecheck) and the registered numbers on every return while the
// You tab is shown, fills the rail's account section and signs out from
// it. Without one (route tests) it only navigates.
//
// In the compact layout the bar floats over the bottom of the pages: the scaffold measures it for the window
// (BottomBarGeometry), publishes the height it covers (NavBarFootprintScope) and hands the screens its tools
// controller (the BottomBarToolsScope of tools_tray.h); every tab page is marked with its tab index, so that
// the actions a screen publishes land in its own tab's tray. The rail layout provides neither scope.
//
// The Activity tab is its own tab host (ActivityScreen): the router's page of an activity location is only a
// marker; the scaffold shows the host with the view of the location. Over the Build and Activity tabs it
// places the quick-actions button at the bottom end of the content; it fades out as the bottom bar's tools
// tray opens and ignores the pointer while the tray is open at all.

#include <gtkmm/grid.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <optional>

#include "clientcore/app/chrome/actions_fab.h"
#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/models/capabilities/first_result_handoff.h"
#include "clientcore/core/navigation/consent_recheck.h"
#include "clientcore/core/providers/sidebar_state.h"
#include "clientcore/features/activity/activity_screen.h"
#include "clientcore/features/conversations/conversation_detail_screen.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "engine/router/router.h"
#include "engine/router/shell_branches.h"
#include "engine/state/provider_container.h"

namespace velmora {

namespace widgets {
class ActionsFab;
class BottomBar;
class TrayController;
class GlassNavigationRail;
}  // namespace widgets

enum class ScaffoldLayout { bottomBar, rail };

// The quick-actions button's sheets, services and availability for a button shown in `from`'s window (the
// scaffold's own, or a conversation's bound to its call, which adds its call id, actor and callbacks).
widgets::ActionsFabOptions quickActionsOptions(engine::ProviderContainer& container, engine::Router& router,
                                               std::shared_ptr<const AppLocalizations> texts,
                                               Gtk::Widget& from);

// The quick-actions button over a conversation's detail on a narrow window, bound to its call: its new items
// go to that conversation, and it offers to ask the AI about it.
Gtk::Widget* conversationQuickActions(engine::ProviderContainer& container, engine::Router& router,
                                      conversations::ConversationQuickActionsFor call);

// The layout of a window of this size class.
ScaffoldLayout scaffoldLayoutFor(adaptive::WindowSizeClass sizeClass);
// Whether the rail shows its icons-only form: always in medium windows, as stored from expanded on.
bool railCollapsedFor(adaptive::WindowSizeClass sizeClass, const SidebarState& sidebar);

class AdaptiveScaffold : public Gtk::Grid {
 public:
  AdaptiveScaffold(engine::Router& router, Gtk::Widget& child, engine::ShellBranches branches,
                   std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer* container,
                   activity::ActivityViewBuilder activityViews = {});
  ~AdaptiveScaffold() override;

  ScaffoldLayout layout() const { return layout_; }
  int currentTab() const { return currentTab_; }
  widgets::BottomBar& bottomBar() { return *bottomBar_; }
  widgets::GlassNavigationRail& rail() { return *rail_; }
  // The router's pages of every tab, which the scaffold shows and never moves.
  Gtk::Widget& pages() { return child_; }
  // The Activity tab host, once the tab was first shown; null before.
  activity::ActivityScreen* activity() { return activity_; }
  widgets::ActionsFab& quickActions() { return *fab_; }
  const std::optional<FirstResultHandoff>& firstResult() const { return firstResult_; }
  // The controller of the bottom bar's tools tray, which the compact layout hands to the screens.
  const std::shared_ptr<widgets::TrayController>& toolsController() const { return toolsController_; }
  // How far the tools tray is open (0 closed, 1 open), and every change of it (the quick-actions button fades
  // out as the tray opens).
  double trayProgress() const { return trayProgress_; }
  engine::Subscription listenToTrayProgress(std::function<void(double open)> listener) {
    return trayChanges_.listen(std::move(listener));
  }
  // The height the bottom bar covers in the compact layout, 0 in the others.
  double bottomBarFootprint() const { return bottomBarFootprint_; }

  // What a click on tab `index` does (the bar's and the rail's handler).
  void onItemTapped(int index);

 private:
  void applyLocation(const std::string& location);
  // The rail's sub-choice that a location names: "/phone?sms=..." (or "?tab=messages") the phone's
  // Messages row, "/profile?tab=n" the You tab's plan row (n = 1) or its overview.
  void applySubSelection();
  void showTab();
  void buildBottomBar(const std::function<void(int)>& onTap);
  void buildRail(const std::function<void(int)>& onTap);
  void buildPages(Gtk::Widget& child);
  void buildQuickActions();
  void followChanges(Gtk::Widget& child);
  void applyLayout();
  void applyBarGeometry();
  void fadeQuickActions(double trayOpen);
  void placeQuickActions();
  // The quick actions show on the Build and Activity tabs, except over a form: never over its fields.
  void showQuickActions();
  void tagTabPage(Gtk::Widget& page);
  void watchProviders();
  engine::Task<void> checkPostAuthGates();
  engine::Task<void> logOut();

  engine::Router& router_;
  engine::ShellBranches branches_;
  std::shared_ptr<const AppLocalizations> sharedTexts_;
  const AppLocalizations& texts_;
  activity::ActivityViewBuilder activityViews_;
  Gtk::Overlay content_;
  Gtk::Stack pages_;
  activity::ActivityScreen* activity_ = nullptr;
  widgets::ActionsFab* fab_ = nullptr;
  engine::ProviderContainer* container_;
  Gtk::Widget& child_;
  std::shared_ptr<widgets::TrayController> toolsController_;
  double trayProgress_ = 0;
  engine::Broadcast<double> trayChanges_;
  double bottomBarFootprint_ = 0;
  int measuredWidth_ = -1;
  int measuredHeight_ = -1;
  widgets::BottomBar* bottomBar_ = nullptr;
  widgets::GlassNavigationRail* rail_ = nullptr;
  std::unique_ptr<adaptive::SizeClassWatcher> sizeClass_;
  ScaffoldLayout layout_ = ScaffoldLayout::bottomBar;
  int currentTab_ = 0;
  SidebarState localSidebar_;
  std::optional<FirstResultHandoff> firstResult_;
  ConsentRecheck consentRecheck_;
  engine::Subscription followingLocation_;
  engine::Subscription sidebar_;
  engine::Subscription profile_;
  engine::Subscription lifecycle_;
  engine::Subscription availability_;
  engine::Subscription trayFade_;
  engine::Subscription footprint_;
  sigc::connection firstShown_;
  sigc::connection forms_;
  sigc::connection formsCheck_;
  sigc::connection pageAdded_;
  sigc::connection allocated_;
  bool gatesRun_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora
