#pragma once

// RootNavigator: the navigator above every screen, reachable without one. Services (the call engine, the API
// client) show dialogs through it and await the result; the view presents each open dialog as a modal window
// over the main window, the newest on top.
//
// The router owns the one RootNavigator. A dialog stays open until it is closed with a result (or without one
// by its window's close button, Escape, pop()), or until the router goes; every showDialog() completes
// exactly once, with nullopt when no result of the awaited type was given.

#include <any>
#include <cstdint>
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
  // Closes the newest dialog with the result; false when none is open.
  bool pop(std::any result = {});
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
