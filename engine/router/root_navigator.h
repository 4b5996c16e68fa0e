#pragma once

// RootNavigator: the navigator above every screen, reachable without one. Services (the call engine, the API
// client) show dialogs through it and await the result; the view presents each open dialog as a modal window
// over the main window, the newest on top.
//
// The router owns the one RootNavigator. A dialog stays open until it is closed with a result (or without one
// by its window's close button, Escape, pop()), or until the router goes; every showDialog() completes
// exactly once, with nullopt when no result of the awaited type was given.
//
// A dialog that holds edits sets a dismiss guard: every dismissal (Escape, its barrier or close button, a
// drag down, Back, a location change) asks it first, and a guard that answers false keeps the dialog open;
// the guard then asks the user itself and closes the dialog with close() when they agree. close() with a
// result (a save) and the router's end never ask.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/async/broadcast.h"
#include "engine/async/task.h"
#include "engine/router/dialog_factory.h"
#include "engine/router/result_slot.h"

namespace velmora::engine {

struct DialogEntry {
  std::uint64_t id = 0;
  std::shared_ptr<const DialogFactory> content;
  std::shared_ptr<ResultSlot> result;
  // Whether the dialog may be dismissed now (see above); none: always.
  std::function<bool()> mayDismiss;
};

class RootNavigator {
 public:
  RootNavigator() = default;
  RootNavigator(const RootNavigator&) = delete;
  RootNavigator& operator=(const RootNavigator&) = delete;
  // Closes what is still open, without results.
  ~RootNavigator();

  // Opens the dialog at once; the task only waits for its result.
  template <typename R>
  Task<std::optional<R>> showDialog(std::shared_ptr<const DialogFactory> content) {
    return awaitResult<R>(open(std::move(content)));
  }
  // Closes the dialog with the result; false when it is not open.
  bool close(std::uint64_t id, std::any result = {});
  bool canPop() const { return !dialogs_.empty(); }
  // Closes the newest dialog with the result, or dismisses it when there is none; false when none is open
  // (true also when its guard kept it: the Back that asked is spent on it).
  bool pop(std::any result = {});
  // Sets the dismiss guard of an open dialog (none clears it).
  void setDismissGuard(std::uint64_t id, std::function<bool()> mayDismiss);
  // Closes the dialog without result once its guard allows; true when it closed.
  bool dismiss(std::uint64_t id);
  // Dismisses every dialog that has a guard: a new location leaves no form with edits behind unasked.
  void dismissGuarded();
  void closeAll();

  // Open dialogs, the oldest first.
  const std::vector<DialogEntry>& dialogs() const { return dialogs_; }
  // Fires after a dialog opened or closed.
  Broadcast<void>& changes() { return changes_; }

 private:
  std::shared_ptr<ResultSlot> open(std::shared_ptr<const DialogFactory> content);

  std::vector<DialogEntry> dialogs_;
  std::uint64_t nextId_ = 1;
  Broadcast<void> changes_;
};

}  // namespace velmora::engine
