#pragma once

// ActionItemTile: the one row of an action item or an event wherever the app lists them (the timeline, the
// category lists and the search results of the actions screen, the action items of a conversation): the
// leading status control, the title and a wrapping line of details (when, due, category, contact, repeats).
// It holds no data of its own; every choice goes to its callbacks.
//
//   auto* tile = Gtk::make_managed<ActionItemTile>(texts, item, ActionItemTileOptions{.onTap = ...});
//
// Desktop forms of what a phone swipes and long-presses: a click or Enter opens the item; the status button
// toggles done; the context menu (right click, the Menu key or Shift+F10) offers delete and, with
// onMoveToCategory, the move to a category; in selection mode a click or Space selects, and a selected row is
// dragged (with the other selected rows) onto a category header with GTK's drag and drop, under an image of
// the row that counts the items going (widgets/drag_image).

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/menu.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "clientcore/core/contacts/contact_lookup.h"
#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"

namespace velmora::actions {

// The drag target name of action item rows; the data is the dragged row's item id.
inline constexpr const char* kActionItemDragTarget = "application/x-velmora-action-item";

struct ActionItemTileOptions {
  bool isSelectMode = false;
  bool isSelected = false;
  bool isDragging = false;
  int selectedCount = 0;
  bool showCategory = true;
  bool showContact = true;
  // Finds the saved contact behind an actor's number; without it the actor shows as it is.
  ContactNameResolver contactName;
  // The line of who the item is about (OutcomeContactMeta) for its actor; without it a plain line of the
  // actor as contactName names it.
  std::function<Gtk::Widget*(const std::string& actor)> contactMeta;
  bool isActive = false;
  // The action is shown done while its completion runs.
  bool showCompleted = false;
  std::function<void()> onTap;
  std::function<void()> onSelectToggle;
  std::function<void()> onStatusToggle;
  // Asks for confirmation itself (the caller deletes).
  std::function<void()> onDelete;
  std::function<void()> onMoveToCategory;
  // With the drag's context, whose end the caller may follow past the row's own life.
  std::function<void(const Glib::RefPtr<Gdk::DragContext>&)> onDragStarted;
  std::function<void()> onDragEnded;
};

class ActionItemTile : public Gtk::Box {
 public:
  ActionItemTile(std::shared_ptr<const AppLocalizations> texts, ActionResponse item,
                 ActionItemTileOptions options);
  ~ActionItemTile() override;

  const ActionResponse& item() const { return item_; }
  widgets::TapTarget& target() { return target_; }
  // The text of the due-date detail ("Today", "2 days overdue", "Mar 8"); empty without a due date.
  static std::string dueDateText(
      const AppLocalizations& texts, const ActionResponse& item,
      std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

 private:
  void buildRow();
  void setUpTarget();
  void setUpDrag();
  Gtk::Widget* leading();
  Gtk::Widget* details();
  void openMenu(const GdkEvent* event);
  bool onKey(GdkEventKey* event);

  std::shared_ptr<const AppLocalizations> texts_;
  ActionResponse item_;
  ActionItemTileOptions options_;
  widgets::TapTarget target_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 8};
  // Where the last press of the first button grabbed the row, in its own pixels.
  std::pair<double, double> grab_{0, 0};
  std::unique_ptr<Gtk::Menu> menu_;
  engine::Subscription palette_;
};

}  // namespace velmora::actions
