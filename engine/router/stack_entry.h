#pragma once

// StackEntry: one page of the router's stack or of a branch's stack: its state (with the extra it was reached
// with), its route and the shells around it. The router owns the entries; the view reads them to build and
// keep one screen per page key.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/router/result_slot.h"
#include "engine/router/route.h"
#include "engine/router/router_state.h"

namespace velmora::engine {

struct StackEntry {
  RouterState state;
  // Null on the error entry.
  const GoRoute* route = nullptr;
  // Outermost first; empty outside any shell.
  std::vector<const ShellRoute*> shells;
  // The shell with branches whose branch holds the page (null when none) and the index of that branch.
  const ShellRoute* branchShell = nullptr;
  std::size_t branch = 0;
  // True for entries placed by push(), false for those of a go() chain.
  bool pushed = false;
  // The location as it was asked for, before redirects (re-read by a refresh of the error entry).
  std::string requested;
  // The extra as it was given, shared with the other pages of the same navigation (never null).
  SharedExtra extra;
  // What the router's extra codec made of the extra; empty without a codec.
  std::any extraState;
  // Set when a pusher awaits this entry's result; completed when the entry leaves the stack.
  std::shared_ptr<ResultSlot> result;

  const std::string& pageKey() const { return state.pageKey; }
  bool isError() const { return state.error.has_value(); }
};

}  // namespace velmora::engine
