#pragma once

// AppPage: the frame of a page that reads as one column (the settings and security pages, the receptionist,
// integration and call-task pages): the page header with the title, the back action, the header's buttons
// and an overflow menu; below it one scrolling column at most 600 wide, 16 px from the page's edges, 8 px
// under the header and 24 px above the end (the shell adds the bottom bar's clearance to that, see
// keepPagesClearOfBottomBar), on the page background. The header keeps to the column's width, so that the
// title starts where the column does. Optional, made on first use: a band above the scrolling column that
// stays in view (filter chips) and a bar under it (the page's bottom action), both of the column's width.
//
//   class DeveloperScreen : public widgets::AppPage { ... };
//   DeveloperScreen(...) : AppPage(texts, context, {.title = ..., .automationId = "developer",
//                                                   .onRefresh = [this] { reload(); }}) {
//     column().pack_start(*section, Gtk::PACK_SHRINK);
//   }
//
// The back button (left out under the desktop title bar, whose own back runs the page's) runs the page's
// back handler, else pops the page or goes to its fallback location. With `onRefresh` the header carries a
// refresh button before the page's own buttons, and F5 refreshes too (the desktop form of pull to refresh).
// The page owns the column; the screen fills it.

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

namespace velmora::widgets {

struct AppPageOptions {
  std::string title;
  // The page's; its parts are "<id>.back", "<id>.refresh", "<id>.header", "<id>.subtitle".
  std::string automationId;
  // Where the back action goes when nothing can be popped; empty: the page's parent location.
  std::string fallbackLocation;
  std::function<void()> onRefresh;
  // Icon buttons at the header's end, after the refresh button; each label is the tooltip and the accessible
  // name, and each `automationId` names its button.
  std::vector<AppHeaderAction> actions;
  std::vector<AppHeaderAction> overflow;
  // What the back button does instead of leaving (a form that asks before it drops changes).
  std::function<void()> onBack;
  // Between the column's parts.
  int spacing = 0;
  // How the bottom bar's content lines up in the column's width.
  Gtk::Align footerAlign = Gtk::ALIGN_FILL;
};

class AppPage : public Gtk::Box {
 public:
  AppPage(const AppLocalizations& texts, RouteContext context, AppPageOptions options);

  Gtk::Box& column() { return column_; }
  // Empties the column.
  void clearColumn();
  // Above the scrolling column, under the header (filter chips); made on first use.
  Gtk::Box& top();
  // Under the scrolling column, always in view (the page's bottom action); made on first use.
  Gtk::Box& footer();
  Gtk::ScrolledWindow& scroller() { return *scroll_; }
  // A list that scrolls itself (a widgets::LazyRows, managed) in place of the column, for pages whose rows
  // are built as they come into view; the list keeps the column's width and margins itself. Once.
  void setList(Gtk::Widget& list);

  const RouteContext& routeContext() const { return context_; }
  // Pops the page, else goes to `fallback`, the page's fallback location or its parent location.
  void leave(std::optional<std::string> fallback = std::nullopt);
  // Replaces what the back button does (a page that asks before it is left); none restores leave().
  void setBackHandler(std::function<void()> handler) { options_.onBack = std::move(handler); }

  void setTitle(const std::string& title);
  // The header again with these menu entries and the line under the title (none when empty).
  void setHeader(std::vector<AppHeaderAction> overflow, const std::string& subtitle);
  // A header of the page's own (an edit form's): the title, a view in place of the back button and the
  // actions at the end; setHeader brings the normal one back.
  void setCustomHeader(const std::string& title, Gtk::Widget* leading, std::vector<Gtk::Widget*> actions);
  AppPageHeader* header() { return header_; }

 private:
  void placeHeader(AppPageHeader* header);
  void runBack();

  const AppLocalizations& texts_;
  RouteContext context_;
  AppPageOptions options_;
  AppPageHeader* header_ = nullptr;
  Gtk::Label* title_ = nullptr;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box* body_ = nullptr;
  Gtk::ScrolledWindow* scroll_ = nullptr;
  Gtk::Box* top_ = nullptr;
  Gtk::Box* footer_ = nullptr;
};

}  // namespace velmora::widgets
