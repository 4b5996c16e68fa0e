/*
 * Gathers recurring items into one group per series and merges the groups with the single items
 * into a timeline. Both timeline builders rest on buckets(), which completes each group before it
 * is placed. One orders the entries by time, the other keeps the input's order. Inputs are only
 * read; the results hold copies.
 */
#include "clientcore/features/actions/state/recurring_grouper.h"

#include <algorithm>
#include <map>
#include <set>

namespace velmora::actions {

namespace {

// Items without an event time count as 0, so they sort ahead of those with a positive time.
std::int64_t sortKey(const ActionResponse& item) { return item.eventTime.value_or(0); }

// The groups in the order their series first appear, each built in full.
std::vector<RecurringEventGroup> buckets(const std::vector<ActionResponse>& events) {
  std::vector<RecurringEventGroup> groups;
  std::map<std::string, std::size_t> index;
  for (const ActionResponse& item : events) {
    if (!item.isRecurring) continue;
    // The index maps a series to its place in the vector, not to a pointer, because the vector may
    // reallocate as groups are added.
    const auto [found, added] = index.emplace(item.seriesId(), groups.size());
    if (added) groups.push_back({item.seriesId(), {}, {}, item, {}});
    groups[found->second].instances.push_back(item);
  }
  for (RecurringEventGroup& group : groups) {
    std::stable_sort(
        group.instances.begin(), group.instances.end(),
        [](const ActionResponse& a, const ActionResponse& b) { return sortKey(a) < sortKey(b); });
    // Replaces the placeholder set at creation with the earliest instance. A group is only made
    // together with its first item, so front() always exists.
    group.firstInstance = group.instances.front();
    group.title = group.firstInstance.title;
    for (const ActionResponse& instance : group.instances) {
      if (instance.recurrenceDisplay && !instance.recurrenceDisplay->empty()) {
        group.recurrenceDisplay = instance.recurrenceDisplay;
        break;
      }
    }
  }
  return groups;
}

}  // namespace

std::vector<RecurringEventGroup> RecurringGrouper::groupRecurringEvents(
    const std::vector<ActionResponse>& events) {
  std::vector<RecurringEventGroup> groups = buckets(events);
  std::stable_sort(groups.begin(), groups.end(),
                   [](const RecurringEventGroup& a, const RecurringEventGroup& b) {
                     return sortKey(a.firstInstance) < sortKey(b.firstInstance);
                   });
  return groups;
}

std::vector<ActionResponse> RecurringGrouper::getNonRecurringEvents(
    const std::vector<ActionResponse>& events) {
  std::vector<ActionResponse> plain;
  for (const ActionResponse& item : events) {
    if (!item.isRecurring) plain.push_back(item);
  }
  return plain;
}

std::vector<TimelineEntry> RecurringGrouper::createMixedTimeline(const std::vector<ActionResponse>& events) {
  std::vector<std::pair<std::int64_t, TimelineEntry>> keyed;
  for (RecurringEventGroup& group : groupRecurringEvents(events)) {
    // The key is read before the group is moved into the entry.
    const std::int64_t key = sortKey(group.firstInstance);
    keyed.emplace_back(key, std::move(group));
  }
  for (ActionResponse& item : getNonRecurringEvents(events)) {
    const std::int64_t key = sortKey(item);
    keyed.emplace_back(key, std::move(item));
  }
  // On equal times a group precedes a single item, because groups were added first and the sort is
  // stable.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TimelineEntry> timeline;
  timeline.reserve(keyed.size());
  for (auto& [key, entry] : keyed) timeline.push_back(std::move(entry));
  return timeline;
}

// For X at 90, series A at 50, Y at 20 and A again at 10, this gives X, A, Y, whereas
// createMixedTimeline() gives A, Y, X.
std::vector<TimelineEntry> RecurringGrouper::collapseRecurringPreserveOrder(
    const std::vector<ActionResponse>& items) {
  std::vector<RecurringEventGroup> groups = buckets(items);
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < groups.size(); ++i) index.emplace(groups[i].seriesId, i);
  std::set<std::string> emitted;
  std::vector<TimelineEntry> collapsed;
  for (const ActionResponse& item : items) {
    if (!item.isRecurring) {
      collapsed.emplace_back(item);
    } else if (emitted.insert(item.seriesId()).second) {
      collapsed.emplace_back(groups[index.at(item.seriesId())]);
    }
  }
  return collapsed;
}

}  // namespace velmora::actions
