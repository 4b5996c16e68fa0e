/*
 * Turns the timed items of a day into rectangles and decides what text fits in them.
 * computeOverlapGroups sorts indices by start and cuts them into overlapping runs, and
 * layoutTimelineBlocks splits the width evenly within each run. timelineBlockContent then works
 * from a block's height alone, and no state is kept between calls.
 */
#include "clientcore/features/calendar/state/timeline_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora::calendar {

TimePoint timelineEnd(const CalendarItem& item) {
  if (const std::optional<TimePoint> end = item.endDateTime()) return *end;
  return item.startTime + std::chrono::minutes(30);
}

std::vector<std::vector<std::size_t>> computeOverlapGroups(const std::vector<CalendarItem>& items) {
  std::vector<std::vector<std::size_t>> groups;
  if (items.empty()) return groups;
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stable, so items with the same start keep the order given and do not swap columns between two
  // layouts.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return items[a].startTime < items[b].startTime; });
  groups.push_back({order.front()});
  TimePoint groupEnd = timelineEnd(items[order.front()]);
  for (std::size_t i = 1; i < order.size(); ++i) {
    const CalendarItem& item = items[order[i]];
    if (item.startTime < groupEnd) {
      groups.back().push_back(order[i]);
      // The latest end so far counts, not the last item's: after 9:00-12:00 and 9:30-10:00, an
      // item at 11:00 still joins the group.
      groupEnd = std::max(groupEnd, timelineEnd(item));
    } else {
      groups.push_back({order[i]});
      groupEnd = timelineEnd(item);
    }
  }
  return groups;
}

std::vector<TimelineBlock> layoutTimelineBlocks(const std::vector<CalendarItem>& items, double hourHeight,
                                                double minHeight, double left, double width) {
  std::vector<TimelineBlock> blocks;
  blocks.reserve(items.size());
  for (const std::vector<std::size_t>& group : computeOverlapGroups(items)) {
    const double column = width / static_cast<double>(group.size());
    for (std::size_t i = 0; i < group.size(); ++i) {
      const CalendarItem& item = items[group[i]];
      const i18n::LocalDateTime local = i18n::localDateTimeOf(item.startTime);
      const double minutes = static_cast<double>(item.durationMinutes.value_or(30));
      // With a width of 200 and two items, the columns are 100 wide and the blocks 98, which
      // leaves a gap. At 50 pixels an hour, 9:30 gives a top of 475.
      blocks.push_back({.index = group[i],
                        .start = left + column * static_cast<double>(i),
                        .top = std::max((local.hour + local.minute / 60.0) * hourHeight, 0.0),
                        .width = std::max(column - 2, 0.0),
                        .height = std::max(minutes / 60.0 * hourHeight, minHeight)});
    }
  }
  return blocks;
}

BlockContent timelineBlockContent(double height, bool compact, bool hasLocation, double textScale) {
  const double line = textScale * (compact ? 12.0 : 13.0) * 1.35;
  const double space = height - 6;
  BlockContent content;
  if (compact) {
    // At scale 1 a compact line is 16.2 high: a height of 60 leaves 54 and gives three lines,
    // while 18 leaves 12 and still gives one.
    content.titleLines = std::clamp(static_cast<int>(std::floor(space / line)), 1, 3);
    return content;
  }
  content.time = space >= 2 * line;
  content.location = hasLocation && space >= 3 * line;
  return content;
}

}  // namespace velmora::calendar
