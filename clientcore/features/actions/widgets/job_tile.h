#pragma once

// JobTile: a call task among the items of the activity feed: a card with the call-task glyph, the title (or
// "Untitled call task"; muted once the task has ended), a wrapping line of its status badge ("Draft" when
// the item has none), its recipients (the count before the first call finishes, the progress after it), its
// category and the contact it belongs to, and a chevron. A click or Enter opens it (onTap).
//
// Deleting asks first ("Delete this call task?") and calls onDelete only when the user confirmed; the tile
// deletes nothing itself. Desktop forms of what a phone swipes: the context menu (right click, the Menu key
// or Shift+F10), the Delete key, and an action of its own for assistive technology ("Delete call task").
//
//   auto* tile = Gtk::make_managed<JobTile>(texts, item, JobTileOptions{.onTap = ..., .onDelete = ...,
//                                                                       .navigator =
//                                                                       &router.rootNavigator()});

#include <gtkmm/box.h>
#include <gtkmm/menu.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "clientcore/core/contacts/contact_lookup.h"
#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/router/root_navigator.h"

namespace velmora::actions {

struct JobTileOptions {
  std::function<void()> onTap;
  // Called once the user confirmed; without it the tile offers no deletion.
  std::function<void()> onDelete;
  // Where the confirmation opens (the app's root navigator).
  engine::RootNavigator* navigator = nullptr;
  // Finds the saved contact behind the actor's number; without it the actor shows as it is.
  ContactNameResolver contactName;
};

class JobTile : public Gtk::Box {
 public:
  JobTile(std::shared_ptr<const AppLocalizations> texts, ActionResponse item, JobTileOptions options);
  ~JobTile() override;

  // A task that has ended (completed, partially completed, failed, cancelled) is shown muted.
  static bool isTerminalStatus(std::string_view status);
  // The status the badge shows: the item's, else "draft".
  static std::string statusOf(const ActionResponse& item);

  const ActionResponse& item() const { return item_; }
  widgets::TapTarget& target() { return *target_; }
  // Asks the confirmation; true when the user confirmed (and onDelete ran).
  engine::Task<bool> confirmDelete();

 private:
  Gtk::Widget* metaLine(const std::string& status, std::string& description);
  void offerDelete();
  void requestDelete();
  void openMenu(const GdkEvent* event);
  bool onKey(GdkEventKey* event);

  std::shared_ptr<const AppLocalizations> texts_;
  ActionResponse item_;
  JobTileOptions options_;
  widgets::TapTarget* target_ = nullptr;
  std::unique_ptr<Gtk::Menu> menu_;
  bool asking_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora::actions
