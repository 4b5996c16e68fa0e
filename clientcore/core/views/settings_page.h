#pragma once

// SettingsPage: the frame of every settings and account-security page (and of the number search and
// requirements pages): the page header with its title and the back action (pop, else the page's parent
// location), and below it one scrolling column at most 600 wide, 16 px from the edges, on the page
// background; the header keeps to the column's width, so that the title starts where the column does. The
// page owns the column; the screen fills it.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

class SettingsPage : public Gtk::Box {
 public:
  // With `onRefresh`, the header carries a refresh button and F5 refreshes too (the desktop form of pull to
  // refresh).
  SettingsPage(const AppLocalizations& texts, RouteContext context, const std::string& title,
               std::string automationId, std::function<void()> onRefresh = {});

  Gtk::Box& column() { return column_; }
  const RouteContext& routeContext() const { return context_; }
  // Pop, else the parent location of the page (or `fallback`).
  void leave(std::optional<std::string> fallback = std::nullopt);
  // Replaces the back button's action (a page that asks before leaving); none restores leave().
  void setBackHandler(std::function<void()> handler) { backHandler_ = std::move(handler); }
  // Empties the column.
  void clearColumn();

 private:
  RouteContext context_;
  bool on_key_press_event(GdkEventKey* event) override;

  std::function<void()> backHandler_;
  std::function<void()> onRefresh_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace velmora
