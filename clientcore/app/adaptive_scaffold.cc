#include "clientcore/app/adaptive_scaffold.h"

#include <glibmm/main.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "clientcore/app/chrome/actions_fab.h"
#include "clientcore/app/chrome/bottom_bar.h"
#include "clientcore/app/chrome/glass_navigation_rail.h"
#include "clientcore/app/chrome/primary_tab_items.h"
#include "clientcore/app/softphone_wiring.h"
#include "clientcore/core/adaptive/master_detail_layout.h"
#include "clientcore/core/adaptive/wide_layout_frame.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/images/remote_image_providers.h"
#include "clientcore/core/navigation/app_navigation.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/navigation/post_auth_routing.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/sidebar_state_notifier.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/tools_tray.h"
#include "clientcore/features/actions/actions_hooks.h"
#include "clientcore/features/calendar/calendar_event_sheet.h"
#include "clientcore/features/onboarding/meeting_recorder_launcher.h"
#include "clientcore/features/onboarding/widgets/workflow_return_banner.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora {

using adaptive::WindowSizeClass;

namespace {

// The location a click on the tab opens.
std::string tabLocation(int index) {
  switch (static_cast<PrimaryTab>(index)) {
    case PrimaryTab::build:
      return routes::build.str();
    case PrimaryTab::activity:
      return routes::actions.str();
    case PrimaryTab::phone:
      return routes::phone.str();
    case PrimaryTab::you:
      break;
  }
  return routes::profile.str();
}

}  // namespace

widgets::ActionsFabOptions quickActionsOptions(engine::ProviderContainer& container, engine::Router& router,
                                               std::shared_ptr<const AppLocalizations> texts,
                                               Gtk::Widget& from) {
  widgets::ActionsFabOptions options;
  engine::ProviderContainer* held = &container;
  engine::Router* shown = &router;
  Gtk::Widget* anchor = &from;
  // The quick actions grey out the services the wallet reports as unavailable; unknown offers all.
  options.isAvailable = [held](std::string_view service) {
    return held->read(serviceAvailabilityProvider).isAvailable(service);
  };
  options.hooks.sessions = softphoneQuickActions(container);
  // A new action item opens the actions feature's sheet, a new event the calendar's event sheet.
  auto actionItemSheet = actions::quickActionItemSheet(container, router, texts, from);
  options.hooks.openItemSheet =
      [held, shown, texts, anchor, actionItemSheet](
          bool actionItem, std::optional<std::string> callSid,
          std::optional<std::string> other) -> engine::Task<std::optional<std::any>> {
    if (actionItem) return actionItemSheet(actionItem, std::move(callSid), std::move(other));
    return calendar::openQuickActionEventSheet(
        *held, widgets::ModalContext{shown->rootNavigator(), texts, *anchor}, std::move(callSid));
  };
  options.hooks.refreshActionLists = [held] { actions::refreshActionLists(*held); };
  // The meeting recorder starts through its checks (readiness, the recording consent, the call engine).
  options.hooks.sessions.startMeetingRecorder = [held, shown, anchor] {
    return onboarding::startMeetingRecorder(*held, *shown, *anchor);
  };
  return options;
}

Gtk::Widget* conversationQuickActions(engine::ProviderContainer& container, engine::Router& router,
                                      conversations::ConversationQuickActionsFor call) {
  std::shared_ptr<const AppLocalizations> texts = container.read(i18n::screenLocalizationsProvider);
  // The sheets anchor to the button, which exists only once its options are made: a box holds it.
  auto* holder = Gtk::make_managed<Gtk::Box>();
  widgets::ActionsFabOptions options = quickActionsOptions(container, router, texts, *holder);
  options.callSid = call.callId.empty() ? std::nullopt : std::optional<std::string>(call.callId);
  options.defaultActor = call.actor.empty() ? std::nullopt : std::optional<std::string>(call.actor);
  options.onAskAi = std::move(call.onAskAi);
  options.onItemCreated = [created = std::move(call.onCreated)](std::optional<std::any> result) {
    if (!created) return;
    // The sheets report a plain "saved" (nothing here): the conversation fetches its actions again.
    const ActionResponse* item = result ? std::any_cast<ActionResponse>(&*result) : nullptr;
    created(item ? std::optional<ActionResponse>(*item) : std::nullopt);
  };
  holder->pack_start(*Gtk::make_managed<widgets::ActionsFab>(texts, router, std::move(options)),
                     Gtk::PACK_SHRINK);
  return holder;
}

ScaffoldLayout scaffoldLayoutFor(WindowSizeClass sizeClass) {
  return sizeClass == WindowSizeClass::compact ? ScaffoldLayout::bottomBar : ScaffoldLayout::rail;
}

bool railCollapsedFor(WindowSizeClass sizeClass, const SidebarState& sidebar) {
  return sizeClass < WindowSizeClass::expanded || sidebar.isCollapsed;
}

AdaptiveScaffold::AdaptiveScaffold(engine::Router& router, Gtk::Widget& child, engine::ShellBranches branches,
                                   std::shared_ptr<const AppLocalizations> texts,
                                   engine::ProviderContainer* container,
                                   activity::ActivityViewBuilder activityViews)
    : router_(router),
      branches_(branches),
      sharedTexts_(std::move(texts)),
      texts_(*sharedTexts_),
      activityViews_(std::move(activityViews)),
      container_(container),
      child_(child),
      toolsController_(std::make_shared<widgets::TrayController>()),
      currentTab_(primaryTabForPath(router.location())),
      firstResult_(FirstResultHandoff::fromUri(router.location())) {
  theme::setCssClass(*this, theme::css::kPageBackground);
  auto onTap = [this](int index) { onItemTapped(index); };
  buildBottomBar(onTap);
  buildRail(onTap);
  buildPages(child);
  buildQuickActions();
  // The expanded rail only shows from 840 px and the rail at all from 600: the bottom bar's layout below
  // holds the window's width, not the rail's.
  attach(*Gtk::make_managed<adaptive::WideLayoutFrame>(*rail_, adaptive::kMediumMinWidth), 0, 0);
  // The bar floats over the bottom of the content; the content keeps the bar's footprint clear.
  content_.add_overlay(*bottomBar_);
  content_.set_hexpand(true);
  content_.set_vexpand(true);
  attach(content_, 1, 0);
  rail_->setSelectedIndex(currentTab_);

  followChanges(child);
  show_all();
  // The layout decides which navigation shows, not a show_all of the router's view.
  bottomBar_->set_no_show_all(true);
  rail_->set_no_show_all(true);
  fab_->set_no_show_all(true);
  applyLayout();
  showTab();
  if (container_) {
    watchProviders();
    // The post-sign-in decision runs once, when the signed-in application is first on screen.
    firstShown_ = signal_map().connect([this] {
      if (gatesRun_) return;
      gatesRun_ = true;
      engine::spawn(checkPostAuthGates(), alive_, "AdaptiveScaffold.postAuthGates");
    });
  }
}

// The floating bottom bar of the compact window, with the tools tray it opens.
void AdaptiveScaffold::buildBottomBar(const std::function<void(int)>& onTap) {
  std::vector<widgets::GlassTabItem> items = widgets::appNavigationItems(texts_);
  std::vector<std::string> labels;
  for (const widgets::GlassTabItem& item : items) labels.push_back(item.label);
  // Measured again for the real window once the scaffold has its size.
  widgets::BottomBarGeometry geometry = widgets::BottomBarGeometry::of(*this, labels, false, 360);
  bottomBar_ =
      Gtk::make_managed<widgets::BottomBar>(texts_, std::move(items), currentTab_, onTap, toolsController_,
                                            std::move(geometry), [this](double open) {
                                              trayProgress_ = open;
                                              trayChanges_.emit(open);
                                            });
}

// The navigation rail of the medium and wide windows.
void AdaptiveScaffold::buildRail(const std::function<void(int)>& onTap) {
  rail_ = Gtk::make_managed<widgets::GlassNavigationRail>(
      texts_, widgets::RailActions{
                  .onDestinationSelected = onTap,
                  .setPhoneSubIndex =
                      [this](int sub) {
                        if (container_) {
                          container_->read(sidebarStateProvider.notifier()).setPhoneSubIndex(sub);
                        } else {
                          localSidebar_ = localSidebar_.copyWith(std::nullopt, sub);
                          rail_->setSidebarState(localSidebar_);
                        }
                      },
                  .setProfileSubIndex =
                      [this](int sub) {
                        if (container_) {
                          container_->read(sidebarStateProvider.notifier()).setProfileSubIndex(sub);
                        } else {
                          localSidebar_ = localSidebar_.copyWith(std::nullopt, std::nullopt, sub);
                          rail_->setSidebarState(localSidebar_);
                        }
                      },
                  .go = [this](const std::string& location) { router_.go(location); },
                  .push = [this](const std::string& location) { router_.push(location); },
                  .logOut = [this] { engine::spawn(logOut(), alive_, "AdaptiveScaffold.logOut"); },
                  .pictures = container_ ? container_->read(remoteImageLoaderProvider) : nullptr,
              });
  rail_->set_vexpand(true);
  rail_->set_margin_top(12);
}

// The routed pages, above them the way back to a workflow's setup, clear of the floating bar.
void AdaptiveScaffold::buildPages(Gtk::Widget& child) {
  child.set_hexpand(true);
  child.set_vexpand(true);
  // The routed page of every tab but Activity, or the Activity tab host; the quick actions above both.
  pages_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  // Above the profile's pages, the way back to a workflow whose setup the user came here for.
  if (container_) {
    auto* routed = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    routed->pack_start(
        *Gtk::make_managed<onboarding::WorkflowReturnBanner>(*container_, router_, sharedTexts_),
        Gtk::PACK_SHRINK);
    routed->pack_start(child, Gtk::PACK_EXPAND_WIDGET);
    routed->show();
    pages_.add(*routed, "routed");
  } else {
    pages_.add(child, "routed");
  }
  pages_.set_hexpand(true);
  pages_.set_vexpand(true);
  content_.add(pages_);
  // Every page's scrolling content ends clear of the floating bar, and of the quick actions where they show.
  widgets::keepPagesClearOfBottomBar(pages_, [this] { return fab_ && fab_->get_visible(); });
}

// The quick actions over the content.
void AdaptiveScaffold::buildQuickActions() {
  // The quick actions grey out the services the wallet reports as unavailable; unknown offers all.
  widgets::ActionsFabOptions fabOptions;
  if (container_) fabOptions = quickActionsOptions(*container_, router_, sharedTexts_, *this);
  fab_ = Gtk::make_managed<widgets::ActionsFab>(sharedTexts_, router_, std::move(fabOptions));
  fab_->set_margin_end(16);
  fab_->set_margin_start(16);
  fab_->set_margin_bottom(24);
  content_.add_overlay(*fab_);
  // A form that comes or goes in a detail pane: once the frame has it on screen or not.
  forms_ = adaptive::MasterDetailLayout::formsChanged().connect([this] {
    if (formsCheck_.connected()) return;
    formsCheck_ = Glib::signal_idle().connect([this] {
      showQuickActions();
      return false;
    });
  });
  // The quick actions fade out as the tools tray opens and take no pointer input while it is open at all.
  trayFade_ = listenToTrayProgress([this](double open) { fadeQuickActions(open); });
  // and stay clear of the floating bar, following the footprint it publishes.
  footprint_ = widgets::NavBarFootprintScope::listen([this] { placeQuickActions(); });
}

// The tab pages to come, the window's size and the router's location.
void AdaptiveScaffold::followChanges(Gtk::Widget& child) {
  // Every tab page carries its tab index, so that the actions its screen publishes are filed under it.
  if (auto* pages = dynamic_cast<Gtk::Container*>(&child)) {
    for (Gtk::Widget* page : pages->get_children()) tagTabPage(*page);
    pageAdded_ = pages->signal_add().connect([this](Gtk::Widget* page) { tagTabPage(*page); });
  }
  allocated_ = signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    if (allocation.get_width() == measuredWidth_ && allocation.get_height() == measuredHeight_) return;
    measuredWidth_ = allocation.get_width();
    measuredHeight_ = allocation.get_height();
    // Not inside the allocation: new measurements change size requests.
    Glib::signal_idle().connect_once([this, alive = alive_.weak()] {
      if (alive) applyBarGeometry();
    });
  });

  followingLocation_ =
      router_.locationChanges().listen([this](const std::string& location) { applyLocation(location); });
  sizeClass_ =
      std::make_unique<adaptive::SizeClassWatcher>(*this, [this](WindowSizeClass) { applyLayout(); });
}

AdaptiveScaffold::~AdaptiveScaffold() {
  firstShown_.disconnect();
  forms_.disconnect();
  formsCheck_.disconnect();
  pageAdded_.disconnect();
  allocated_.disconnect();
  toolsController_->dispose();
}

void AdaptiveScaffold::tagTabPage(Gtk::Widget& page) {
  widgets::chrome_scopes::setTab(page, primaryTabForPath(router_.location()));
}

void AdaptiveScaffold::applyBarGeometry() {
  if (layout_ != ScaffoldLayout::bottomBar) {
    bottomBarFootprint_ = 0;
    widgets::NavBarFootprintScope::provide(pages_, -1);
    placeQuickActions();
    return;
  }
  std::vector<std::string> labels;
  for (const widgets::GlassTabItem& item : widgets::appNavigationItems(texts_)) labels.push_back(item.label);
  const double width = measuredWidth_ > 0 ? measuredWidth_ : get_allocated_width();
  const double height = measuredHeight_ > 0 ? measuredHeight_ : get_allocated_height();
  const widgets::BottomBarGeometry geometry = widgets::BottomBarGeometry::of(*this, labels, false, width);
  bottomBar_->setGeometry(geometry, height);
  // No on-screen keyboard and no system inset on this desktop: the bar's footprint is all of its height.
  bottomBarFootprint_ = geometry.bottomInset + geometry.height(bottomBar_->count());
  widgets::NavBarFootprintScope::provide(pages_, bottomBarFootprint_);
  placeQuickActions();
}

void AdaptiveScaffold::placeQuickActions() {
  // 12 above the bar while one covers the bottom of the pages, else 24 from the bottom edge.
  const std::optional<double> footprint = widgets::NavBarFootprintScope::maybeOf(pages_);
  const int margin = footprint && std::isfinite(*footprint) ? static_cast<int>(*footprint) + 12 : 24;
  if (fab_->get_margin_bottom() != margin) fab_->set_margin_bottom(margin);
}

void AdaptiveScaffold::applyLocation(const std::string& location) {
  firstResult_ = FirstResultHandoff::fromUri(location);
  currentTab_ = primaryTabForPath(location);
  bottomBar_->setCurrentIndex(currentTab_);
  rail_->setSelectedIndex(currentTab_);
  applySubSelection();
  showTab();
}

void AdaptiveScaffold::applySubSelection() {
  const engine::RouterState& state = router_.state();
  std::optional<int> phoneSub;
  std::optional<int> profileSub;
  if (currentTab_ == static_cast<int>(PrimaryTab::phone)) {
    // A conversation or the messages: the rail's Messages row.
    if (state.queryParameter("sms") || state.queryParameter("tab") == "messages") phoneSub = 2;
  } else if (currentTab_ == static_cast<int>(PrimaryTab::you)) {
    // The rail has two rows for the You tab: the plan (tab 1) and the overview (every other tab). A compact
    // window has no rail; the You tab itself shows the tab.
    if (const std::optional<std::string> tab = state.queryParameter("tab");
        tab && layout_ == ScaffoldLayout::rail) {
      profileSub = parseTabNumber(*tab).value_or(0) == 1 ? 1 : 0;
    }
  }
  if (!phoneSub && !profileSub) return;
  if (container_) {
    SidebarStateNotifier& sidebar = container_->read(sidebarStateProvider.notifier());
    if (phoneSub) sidebar.setPhoneSubIndex(*phoneSub);
    if (profileSub) sidebar.setProfileSubIndex(*profileSub);
  } else {
    localSidebar_ = localSidebar_.copyWith(std::nullopt, phoneSub, profileSub);
    rail_->setSidebarState(localSidebar_);
  }
}

void AdaptiveScaffold::showTab() {
  const engine::RouterState& state = router_.state();
  if (currentTab_ == static_cast<int>(PrimaryTab::activity)) {
    if (!activity_) {
      activity_ = Gtk::make_managed<activity::ActivityScreen>(
          texts_, activityViews_, [this](const std::string& to) { router_.go(to); });
      // The host is the Activity tab's page: what its views publish is filed under that tab.
      widgets::chrome_scopes::setTab(*activity_, static_cast<int>(PrimaryTab::activity));
      pages_.add(*activity_, "activity");
      activity_->show();
    }
    std::optional<std::string> source;
    if (state.path() == routes::dashboard) source = state.queryParameter("source");
    activity_->setView(activity::activityViewForPath(state.path()), firstResult_, source);
    pages_.set_visible_child(*activity_);
  } else {
    pages_.set_visible_child("routed");
  }
  // A fresh sheet per location: an open one closes when the location changes.
  fab_->collapse();
  showQuickActions();
}

void AdaptiveScaffold::showQuickActions() {
  const bool tab = currentTab_ == static_cast<int>(PrimaryTab::build) ||
                   currentTab_ == static_cast<int>(PrimaryTab::activity);
  fab_->set_visible(tab && !adaptive::MasterDetailLayout::formShownWithin(pages_));
}

void AdaptiveScaffold::fadeQuickActions(double trayOpen) {
  const double open = std::clamp(trayOpen, 0.0, 1.0);
  fab_->set_opacity(1 - open);
  content_.set_overlay_pass_through(*fab_, open > 0);
}

void AdaptiveScaffold::applyLayout() {
  const WindowSizeClass sizeClass = sizeClass_->current();
  layout_ = scaffoldLayoutFor(sizeClass);
  bottomBar_->set_visible(layout_ == ScaffoldLayout::bottomBar);
  rail_->set_visible(layout_ == ScaffoldLayout::rail);
  // Only a compact window hands the screens' actions to the bar's tools; in the rail layout screens show
  // their own tool buttons. The routed pages and the Activity host both find them.
  widgets::chrome_scopes::setBottomBarTools(
      pages_, layout_ == ScaffoldLayout::bottomBar ? toolsController_ : nullptr);
  applyBarGeometry();
  const SidebarState sidebar = container_ ? container_->read(sidebarStateProvider) : localSidebar_;
  rail_->setCollapsed(railCollapsedFor(sizeClass, sidebar));
  rail_->setSidebarState(sidebar);
}

void AdaptiveScaffold::onItemTapped(int index) {
  if (index < 0 || index >= widgets::kPrimaryTabCount) return;
  const bool again = index == currentTab_;
  if (again) {
    // The current tab again: back to where its branch starts, its history closed.
    branches_.go(static_cast<std::size_t>(index), {.initialLocation = true});
    return;
  }
  // Another tab opens at its own location ("/build", "/actions", "/phone", "/profile"). Its pages come back
  // first, so that its root is the very widget it was (scroll position and all); the pages above the root
  // close, and a root at another location of the tab (Activity left on "/calendar") moves to the tab's own.
  const std::string root = tabLocation(index);
  branches_.go(static_cast<std::size_t>(index));
  // A redirect may have taken the location out of the tab (the session ended): nothing more to do here.
  if (primaryTabForPath(router_.state().path()) != index) return;
  while (router_.location() != root &&
         router_.branchStack(branches_.shell(), static_cast<std::size_t>(index)).size() > 1) {
    if (!router_.pop()) break;
  }
  if (router_.location() != root) router_.go(root);
  // Last: the pages that came back on the way may have named a sub-choice of their own.
  if (container_) {
    container_->read(sidebarStateProvider.notifier()).resetToDefaults();
  } else {
    localSidebar_ = localSidebar_.copyWith(std::nullopt, 0, 0);
    rail_->setSidebarState(localSidebar_);
  }
}

void AdaptiveScaffold::watchProviders() {
  sidebar_ = container_->listen(sidebarStateProvider, [this](const std::optional<SidebarState>&,
                                                             const SidebarState&) { applyLayout(); });
  profile_ = container_->listen(
      profileProvider,
      [this](const std::optional<engine::AsyncValue<BasicProfile>>& previous,
             const engine::AsyncValue<BasicProfile>& next) {
        const BasicProfile* profile = next.valueOrNull();
        if (!profile || next.error()) {
          rail_->setAccount(std::nullopt);
          return;
        }
        rail_->setAccount(widgets::RailAccount{profile->name, profile->email, profile->avatarUrl});
        // The profile on hand at start was checked by the post-sign-in decision; every later load is checked
        // here.
        if (previous && !next.isLoading())
          ConsentRecheck::enforce(*profile, *container_->read(postAuthGateProvider));
      },
      true);
  availability_ = container_->listen(serviceAvailabilityProvider,
                                     [this](const std::optional<ServiceAvailability>&,
                                            const ServiceAvailability&) { fab_->availabilityChanged(); });
  std::shared_ptr<AppLifecycle> lifecycle = container_->read(appLifecycleProvider);
  lifecycle_ = lifecycle->changes().listen([this](AppLifecycleState state) {
    if (state != AppLifecycleState::resumed) return;
    // The You tab shows the registered numbers, which may have changed while the app was away.
    if (currentTab_ == static_cast<int>(PrimaryTab::you)) container_->invalidate(registeredNumbersProvider);
    if (consentRecheck_.onResumed()) container_->invalidate(profileProvider);
  });
}

engine::Task<void> AdaptiveScaffold::checkPostAuthGates() {
  engine::ProviderContainer& container = *container_;
  std::shared_ptr<AuthTokens> tokens = container.read(authTokensProvider);
  const std::string scope = tokens->getScope().value_or("full");
  std::optional<std::string> userId = co_await tokens->getUserId();
  ProfileFetch fetch = [&container]() { return container.future(profileProvider); };
  PostAuthContext context = postAuthContext(container);
  const PostAuthDestination destination =
      co_await resolvePostAuthDestination(std::move(fetch), scope, std::move(userId), std::move(context));
  if (destination == PostAuthDestination::home) co_return;
  const std::string path(postAuthDestinationPath(destination));
  if (router_.state().path() != path) router_.go(path);
}

engine::Task<void> AdaptiveScaffold::logOut() {
  const auto signOut = [this]() -> engine::Task<void> {
    std::shared_ptr<AuthService> auth = container_->read(authServiceProvider);
    co_await auth->logout();
  };
  const engine::JobOutcome<void> signedOut = co_await engine::settle(signOut());
  if (signedOut.failed()) {
    widgets::showApiErrorNotification(*this, texts_, signedOut.error(), {});
    co_return;
  }
  router_.go(routes::login);
}

}  // namespace velmora
