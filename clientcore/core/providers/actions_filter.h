#pragma once

// ActionsFilter: what the action lists are narrowed to: one category, one contact (actor) and one due-date
// condition, each optional; all absent is no filter. The category and the contact go to the service, the
// due date is tested here only. The actions screen's filter sheet sets one criterion at a time.

#include <optional>
#include <string>

#include "clientcore/core/models/actions/action_response.h"

namespace velmora {

struct ActionsFilter {
  std::optional<std::string> category;
  std::optional<std::string> actor;
  std::optional<DueDateFilter> dueDate;

  bool empty() const { return !category && !actor && !dueDate; }
  // The criteria the service applies: a category or a contact.
  bool structured() const { return category || actor; }
  // How many criteria are set (the filter button's badge).
  int count() const { return (category ? 1 : 0) + (actor ? 1 : 0) + (dueDate ? 1 : 0); }
  // Every criterion that is set holds for the item (exact, case-sensitive texts).
  bool matches(const ActionResponse& item, ActionTime now = std::chrono::system_clock::now()) const {
    if (category && item.category != *category) return false;
    if (actor && item.actor != *actor) return false;
    return !dueDate || item.passesDueDate(*dueDate, now);
  }
  bool passesDueDate(const ActionResponse& item, ActionTime now) const {
    return !dueDate || item.passesDueDate(*dueDate, now);
  }
  bool operator==(const ActionsFilter&) const = default;
};

}  // namespace velmora
