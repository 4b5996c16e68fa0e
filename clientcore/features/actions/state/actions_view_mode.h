#pragma once

// The actions screen's three views, in the order its view shortcut steps through them, and the ids its menu
// names them by.

namespace velmora::actions {

enum class ActionsViewMode { chronological, jobs, categorized };

// The view the shortcut switches to from `mode`: timeline, categories, jobs, and round again.
constexpr ActionsViewMode nextMode(ActionsViewMode mode) {
  switch (mode) {
    case ActionsViewMode::chronological:
      return ActionsViewMode::categorized;
    case ActionsViewMode::categorized:
      return ActionsViewMode::jobs;
    case ActionsViewMode::jobs:
      return ActionsViewMode::chronological;
  }
  return ActionsViewMode::chronological;
}

constexpr const char* modeId(ActionsViewMode mode) {
  switch (mode) {
    case ActionsViewMode::chronological:
      return "chronological";
    case ActionsViewMode::categorized:
      return "categorized";
    case ActionsViewMode::jobs:
      return "jobs";
  }
  return "chronological";
}

}  // namespace velmora::actions
