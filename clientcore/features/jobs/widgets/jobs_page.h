#pragma once

// JobsPage: the frame of the call-task pages: the page header with the title, the back action (pop, else the
// page's fallback location), a refresh button and an overflow menu that the page may replace, an optional
// line under the title, and below it one scrolling column at most 600 wide on the page background, with a
// bar under the column that stays in view (the bottom action). F5 and the refresh button reload.

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

struct JobsPageOptions {
  std::string title;
  std::string automationId;
  std::string fallbackLocation;
  std::function<void()> onRefresh;
  // An icon button of the page's own before the refresh button ("New template"); its label is the tooltip
  // and the accessible name.
  std::optional<widgets::AppHeaderAction> action;
  // What the back button does instead of leaving (a form that asks before it drops changes).
  std::function<void()> onBack;
};

class JobsPage : public Gtk::Box {
 public:
  JobsPage(const AppLocalizations& texts, RouteContext context, JobsPageOptions options);

  Gtk::Box& column() { return column_; }
  // Above the scrolling column, under the header (the filter chips).
  Gtk::Box& top() { return top_; }
  Gtk::Box& footer() { return footer_; }
  Gtk::ScrolledWindow& scroller() { return *scroll_; }
  // A list that scrolls itself (a widgets::LazyRows, managed) in place of the column, for pages whose rows
  // are built as they come into view; the list keeps the column's width and margins itself. Once.
  void setList(Gtk::Widget& list);
  const RouteContext& routeContext() const { return context_; }
  void leave();
  void clearColumn();
  // The header again with these menu entries and the line under the title (none when empty).
  void setHeader(std::vector<widgets::AppHeaderAction> overflow, const std::string& subtitle);
  // A header of the page's own (an edit form's): the title, a view in place of the back button and the
  // actions at the end; setHeader brings the normal one back.
  void setCustomHeader(const std::string& title, Gtk::Widget* leading, std::vector<Gtk::Widget*> actions);
  widgets::AppPageHeader* header() { return header_; }

 private:
  bool on_key_press_event(GdkEventKey* event) override;
  void buildHeader(std::vector<widgets::AppHeaderAction> overflow, const std::string& subtitle);

  const AppLocalizations& texts_;
  RouteContext context_;
  JobsPageOptions options_;
  widgets::AppPageHeader* header_ = nullptr;
  Gtk::Box top_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box footer_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ScrolledWindow* scroll_ = nullptr;
  Gtk::Box* body_ = nullptr;
};

}  // namespace velmora::jobs
