#pragma once

// AppDestinationSearch: the "Search screens and workflows" field of the Build tab's header. It is a pill
// that opens a full-screen search page over the app (a layer of the root navigator): the page lists the
// app's destinations (core/navigation/app_destinations.h) whose name contains what the user types, in their
// fixed order, and opens the chosen one: tab roots and their views replace the location, other pages are
// pushed so that Back returns here. Escape, the page's back button (compact windows; the title bar carries
// it in wider ones) or a dismissed page open nothing.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/navigation/app_destinations.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/router/view/dialog_handle.h"

namespace velmora::widgets {

class AppBackButton;
class AppListTile;

// The search page's content: the field, its clear button and the result rows. Closes its dialog with the
// chosen path, or with the empty text from its back button.
class DestinationSearchPage : public Gtk::Box {
 public:
  DestinationSearchPage(std::shared_ptr<const AppLocalizations> texts, engine::DialogHandle handle);

  Gtk::Entry& field() { return field_; }
  // Present only while there is a query.
  Gtk::Button& clearButton() { return clear_; }
  AppBackButton& backButton() { return *back_; }
  // The rows shown now (title, path) and the no-results text when nothing matches.
  const std::vector<AppDestination>& shown() const { return shown_; }
  Gtk::Label* noResults() { return noResults_; }
  Gtk::Box& results() { return results_; }
  // The stadium around the magnifier, the field and the clear button.
  Gtk::Box& fieldBar() { return pill_; }
  // The row of each shown destination, in order.
  const std::vector<AppListTile*>& rows() const { return rows_; }

 protected:
  // Down from the field goes to the first row; Up and Down move between the rows.
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void update();
  void stylePill();
  void reveal(Gtk::Widget& row);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::DialogHandle handle_;
  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL, 8};
  AppBackButton* back_ = nullptr;
  Gtk::Box pill_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Entry field_;
  Gtk::Button clear_;
  Gtk::ScrolledWindow scroll_;
  Gtk::Box results_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label* noResults_ = nullptr;
  std::vector<AppDestination> shown_;
  std::vector<AppListTile*> rows_;
  engine::Subscription palette_;
};

// The search page as a layer of the root navigator; the dialog ends with the path of the chosen destination,
// or the empty text when the page closed without a choice. `opened` hears the page's dialog id as it is
// built. What the pill opens, and Ctrl+F:
//   const auto path = co_await
//   router.rootNavigator().showDialog<std::string>(destinationSearchDialog(texts));
std::shared_ptr<const engine::DialogFactory> destinationSearchDialog(
    std::shared_ptr<const AppLocalizations> texts, std::function<void(std::uint64_t)> opened = {});

class AppDestinationSearch : public Gtk::Box {
 public:
  AppDestinationSearch(std::shared_ptr<const AppLocalizations> texts, engine::Router& router);
  ~AppDestinationSearch() override;

  TapTarget& target() { return target_; }
  // Opens the search page and, when a destination was chosen, goes there.
  void open();
  bool isOpen() const { return dialogId_.has_value(); }

 private:
  engine::Task<void> search();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Router& router_;
  TapTarget target_;
  std::optional<std::uint64_t> dialogId_;
  engine::Subscription palette_;
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
