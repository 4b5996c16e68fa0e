#pragma once

// RecurringGrouper: a recurring event reaches the client as one record per materialised instance; the
// action lists show each series once, as a series row that opens to its instances. These pure functions
// turn flat lists into such groups: groups only, a time-sorted timeline of groups and plain items (the
// category lists), and a collapse that keeps the input's order (the timeline, whose order the feed decides).
// The series key of a record is its recurrenceMasterId, else its own id; only records with isRecurring are
// grouped. The sort key is the event time, an absent time counting as 0.
//
//   for (const TimelineEntry& entry : RecurringGrouper::collapseRecurringPreserveOrder(open)) ...

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "clientcore/core/models/actions/action_response.h"

namespace velmora::actions {

struct RecurringEventGroup {
  std::string seriesId;
  std::string title;
  std::optional<std::string> recurrenceDisplay;
  ActionResponse firstInstance;
  std::vector<ActionResponse> instances;  // by event time, ascending

  std::size_t instanceCount() const { return instances.size(); }
  bool hasMultipleInstances() const { return instances.size() > 1; }
  bool operator==(const RecurringEventGroup&) const = default;
};

using TimelineEntry = std::variant<RecurringEventGroup, ActionResponse>;

struct RecurringGrouper {
  static std::vector<RecurringEventGroup> groupRecurringEvents(const std::vector<ActionResponse>& events);
  static std::vector<ActionResponse> getNonRecurringEvents(const std::vector<ActionResponse>& events);
  static std::vector<TimelineEntry> createMixedTimeline(const std::vector<ActionResponse>& events);
  static std::vector<TimelineEntry> collapseRecurringPreserveOrder(const std::vector<ActionResponse>& items);
};

}  // namespace velmora::actions
