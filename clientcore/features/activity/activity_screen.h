#pragma once

// ActivityScreen: the root of the Activity tab. It shows one of three views, selected by the location (the
// conversations feed, the action items and events, the calendar; activity_views.h), builds each view when
// it is first selected and keeps it afterwards, so that switching views never rebuilds a feed or loses its
// scroll position.
//
// The view switcher is one widget for all three views: the header of the view on screen (ActivityHeader,
// core/views, whose host this screen is) holds it, the hidden headers keep its height free. Choosing another
// view in it replaces the location ("go"); the scaffold then selects that view here.
//
// The views not on screen are marked hidden for the chrome (chrome_scopes::setHidden), so that only the shown
// view's header owns the tab's tools in the bottom bar's tray.

#include <gtkmm/box.h>
#include <gtkmm/stack.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/capabilities/first_result_handoff.h"
#include "clientcore/core/views/activity_header_host.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/features/activity/state/activity_views.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::activity {

// What a view root is built with: the feed (view 0) gets the first-result hand-off and the source filter
// of its location.
struct ActivityViewArguments {
  int view = 0;
  std::optional<FirstResultHandoff> firstResultHandoff;
  std::optional<std::string> source;
};
using ActivityViewBuilder = std::function<Gtk::Widget*(const ActivityViewArguments&)>;

class ActivityScreen : public Gtk::Box, public widgets::ActivityHeaderHost {
 public:
  ActivityScreen(const AppLocalizations& texts, ActivityViewBuilder buildView,
                 std::function<void(const std::string&)> go);
  ~ActivityScreen() override;

  // Shows `view` (built now when it was never shown).
  void setView(int view, std::optional<FirstResultHandoff> firstResultHandoff = std::nullopt,
               std::optional<std::string> source = std::nullopt);
  int view() const { return view_; }
  const ActivityLoadedViews& loadedViews() const { return loaded_; }
  // The root of a view once built, else null.
  Gtk::Widget* viewRoot(int view) const;
  widgets::AppCapsuleTabs& switcher() { return *switcher_; }

  // The view whose slot holds `widget`; -1 when it lies in none.
  int viewOf(Gtk::Widget& widget) const;

  // Headers announce themselves so the switcher moves into the one of the view on screen.
  void attachHeader(widgets::ActivityHeader& header) override;
  void detachHeader(widgets::ActivityHeader& header) override;

 private:
  void placeSwitcher();

  ActivityViewBuilder buildView_;
  std::function<void(const std::string&)> go_;
  Gtk::Stack stack_;
  std::array<Gtk::Box*, kActivityViewCount> slots_{};
  std::array<Gtk::Widget*, kActivityViewCount> roots_{};
  std::array<widgets::ActivityHeader*, kActivityViewCount> headers_{};
  // Owned here while no header holds it.
  std::unique_ptr<widgets::AppCapsuleTabs> ownedSwitcher_;
  widgets::AppCapsuleTabs* switcher_ = nullptr;
  int switcherHeight_ = 0;
  ActivityLoadedViews loaded_;
  int view_ = -1;
};

}  // namespace velmora::activity
