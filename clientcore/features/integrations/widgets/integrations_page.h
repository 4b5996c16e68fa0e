#pragma once

// IntegrationsPage: the frame of the integrations and developer pages: the page header with the title, the
// back action (pop, else the page's fallback location), header buttons, and below it one scrolling column at
// most 600 wide on the page background, with an optional bar under the column that stays in view (the new
// key screen's button). With a refresh action the header carries a refresh button and F5 refreshes too (the
// desktop form of pull to refresh).

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::integrations {

struct IntegrationsPageOptions {
  std::string title;
  std::string automationId;
  std::string fallbackLocation;
  std::function<void()> onRefresh;
  std::vector<Gtk::Widget*> actions;  // managed
};

class IntegrationsPage : public Gtk::Box {
 public:
  IntegrationsPage(const AppLocalizations& texts, RouteContext context, IntegrationsPageOptions options);

  Gtk::Box& column() { return column_; }
  Gtk::Box& footer() { return footer_; }
  const RouteContext& routeContext() const { return context_; }
  void leave();
  // Destroys every child of the column.
  void clearColumn();

 private:
  bool on_key_press_event(GdkEventKey* event) override;

  RouteContext context_;
  std::string fallback_;
  std::function<void()> onRefresh_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box footer_{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace velmora::integrations
