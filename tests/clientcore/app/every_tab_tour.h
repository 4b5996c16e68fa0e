#pragma once

// A walk through the whole signed-in window, as a user who looks at everything would take it: every tab of
// the shell (the Activity tab's three views, the Phone tab's pages, the You tab's plan), and from each the
// main pages it opens, each pushed over the tab and left with the title bar's back; then back to the Build
// tab. For the whole-window tests and benchmarks (tests/support/dev_service's demo account behind the
// window).
//
//   testing::WholeWindow window;
//   window.signIn();
//   testing::tourEveryTab(window, {.page = [&](const std::string& location, Gtk::Widget& screen) { ... }});

#include <gtkmm/widget.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/adaptive/master_detail_layout.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/sidebar_state_notifier.h"
#include "clientcore/core/widgets/tap_target.h"
#include "engine/router/view/router_view.h"
#include "tests/clientcore/app/whole_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::testing {

// A place of a tab and the pages a user opens from it. `phonePage` picks the Phone tab's page first (the
// rail's rows: 0 recent calls, 1 contacts, 2 messages); the first rows whose names start with `rows` are
// tapped one after the other, each opening its item beside the list (the window is wide enough for both).
struct TabStop {
  std::string location;
  std::vector<std::string> pushed;
  int phonePage = -1;
  std::string rows;
};

inline constexpr int kRowsTapped = 3;

inline std::vector<TabStop> everyTabStop() {
  return {
      {routes::build.str(),
       {routes::settings.str(), routes::jobs.str(), routes::job("job_demo_completed"),
        routes::jobTemplates.str(), routes::chat.str(), routes::inboundAgents.str(),
        routes::inboundAgent("rcp_demo_salon"), routes::inboundAgentTemplates.str(),
        routes::settingsIntegrations.str(), routes::mcpMarketplace.str()}},
      {routes::dashboard.str(),
       {routes::conversation("cv-demo-inbound"), routes::conversation("cv-demo-voicemail")},
       -1,
       "dashboard.row."},
      {routes::actions.str(), {routes::actionsEditCategories.str()}},
      {routes::calendar.str(), {routes::settingsCalendars.str(), routes::settingsReminders.str()}},
      {routes::phone.str(), {routes::contactsAdd.str()}, 0},
      {routes::phone.str(), {routes::settingsBlockedNumbers.str()}, 1},
      {routes::phone.str(), {}, 2},
      {routes::profile.str(),
       {routes::settingsSecurity.str(), routes::settingsDevices.str(), routes::settingsNotifications.str(),
        routes::settingsVoicemail.str(), routes::settingsAiVoice.str(), routes::settingsLanguage.str(),
        routes::settingsAbout.str(), routes::settingsDeveloper.str(), routes::profileSelectNumber.str()}},
      {routes::profileTab(1), {routes::settingsBilling.str()}},
  };
}

inline engine::RouterView& routerViewOf(WholeWindow& window) {
  return *findAllOf<engine::RouterView>(window.root()).front();
}

// What a tour shows its caller: the screen of each stop of a tab, of each pushed page while on top, and the
// item each tapped row opened beside its list.
struct TourWatch {
  std::function<void(const std::string& location, Gtk::Widget& screen)> tab;
  std::function<void(const std::string& location, Gtk::Widget& screen)> page;
  std::function<void(const std::string& row, Gtk::Widget& detail)> detail;
};

// The first `count` rows on screen whose names start with `prefix`, in tree order.
inline std::vector<std::string> shownRows(Gtk::Widget& root, const std::string& prefix, int count) {
  std::vector<std::string> names;
  for (Gtk::Widget* row :
       findAll(root, [&](Gtk::Widget& w) { return w.get_name().raw().starts_with(prefix); })) {
    if (static_cast<int>(names.size()) == count) break;
    if (row->get_mapped() && dynamic_cast<widgets::TapTarget*>(row)) names.push_back(row->get_name());
  }
  return names;
}

// Taps the rows, each found again (a tap may render the list anew), and shows `watch` what each opened: the
// item beside the list, or in a window too narrow for both the page pushed for it, which it then leaves with
// the title bar's back.
inline void tapRows(WholeWindow& window, const std::vector<std::string>& names, const TourWatch& watch) {
  engine::RouterView& view = routerViewOf(window);
  for (const std::string& name : names) {
    auto* row = dynamic_cast<widgets::TapTarget*>(findByName(window.root(), name));
    if (!row) continue;
    const std::string from = window.location();
    row->tap();
    window.settle();
    if (window.location() != from) {
      if (Gtk::Widget* screen = view.currentScreen(); screen && watch.page)
        watch.page(window.location(), *screen);
      window.root().goBack();
      window.settle();
      continue;
    }
    for (adaptive::MasterDetailLayout* layout : findAllOf<adaptive::MasterDetailLayout>(window.root())) {
      if (layout->get_mapped() && layout->detail() && watch.detail) watch.detail(name, *layout->detail());
    }
  }
}

inline void tourEveryTab(WholeWindow& window, const TourWatch& watch = {}) {
  engine::RouterView& view = routerViewOf(window);
  for (const TabStop& stop : everyTabStop()) {
    if (stop.phonePage >= 0)
      window.container().read(sidebarStateProvider.notifier()).setPhoneSubIndex(stop.phonePage);
    // Another page of the tab on screen is chosen by the rail's row alone: a go to the tab's own location
    // would start it again.
    if (window.location() != stop.location) window.go(stop.location);
    window.settle();
    if (Gtk::Widget* screen = view.currentScreen(); screen && watch.tab) watch.tab(stop.location, *screen);
    if (!stop.rows.empty()) tapRows(window, shownRows(window.root(), stop.rows, kRowsTapped), watch);
    for (const std::string& location : stop.pushed) {
      window.router().push(location);
      window.settle();
      if (Gtk::Widget* screen = view.currentScreen(); screen && watch.page) watch.page(location, *screen);
      window.root().goBack();
      window.settle();
    }
  }
  window.go(routes::build.str());
}

}  // namespace velmora::testing
