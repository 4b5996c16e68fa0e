#pragma once

// ReceptionistPage: the frame of the receptionist pages: the page header with the title, the back action
// (the page's own, else pop or the page's fallback location), header buttons and an overflow menu, and below
// it one scrolling column at most 600 wide on the page background, with an optional bar under the column
// (the list's "New receptionist" button, the editor's save bar). F5 and the refresh button reload.

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::receptionist {

struct ReceptionistPageOptions {
  std::string title;
  std::string automationId;
  std::string fallbackLocation;
  std::function<void()> onRefresh;
  std::vector<Gtk::Widget*> actions;  // managed
  std::vector<widgets::AppHeaderAction> overflow;
};

class ReceptionistPage : public Gtk::Box {
 public:
  ReceptionistPage(const AppLocalizations& texts, RouteContext context, ReceptionistPageOptions options);

  Gtk::Box& column() { return column_; }
  // Under the scrolling column, outside it (always in view).
  Gtk::Box& footer() { return footer_; }
  Gtk::ScrolledWindow& scroller() { return *scroll_; }
  const RouteContext& routeContext() const { return context_; }
  void leave();
  void setBackHandler(std::function<void()> handler) { backHandler_ = std::move(handler); }
  void clearColumn();
  void setTitle(const std::string& title);

 private:
  bool on_key_press_event(GdkEventKey* event) override;

  RouteContext context_;
  std::string fallback_;
  std::function<void()> backHandler_;
  std::function<void()> onRefresh_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box footer_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ScrolledWindow* scroll_ = nullptr;
  Gtk::Label* title_ = nullptr;
};

}  // namespace velmora::receptionist
