#pragma once

// Where the timed items of one day go in a time grid whose top is local midnight: items that overlap in time
// share the width in equal columns, in the order they start. An item without a duration counts as 30
// minutes. Each view passes its own grid constants (pixels per hour, smallest block, offset and width).
//
//   for (const TimelineBlock& block : layoutTimelineBlocks(items, 50, 18, 1, columnWidth))
//     draw(items[block.index], block.start, block.top, block.width, block.height);

#include <cstddef>
#include <vector>

#include "clientcore/features/calendar/records/calendar_records.h"

namespace velmora::calendar {

struct TimelineBlock {
  std::size_t index = 0;  // into the items given
  double start = 0;       // from the start edge
  double top = 0;
  double width = 0;
  double height = 0;
  bool operator==(const TimelineBlock&) const = default;
};

// The item's end for grouping: its end, or its start plus 30 minutes without a duration.
TimePoint timelineEnd(const CalendarItem& item);
// Groups of indices into `items`: each group is a run (in start order) whose members each start before the
// end of the group so far; an item starting exactly at the group's end opens a new one.
std::vector<std::vector<std::size_t>> computeOverlapGroups(const std::vector<CalendarItem>& items);
std::vector<TimelineBlock> layoutTimelineBlocks(const std::vector<CalendarItem>& items, double hourHeight,
                                                double minHeight, double left, double width);

// What a block of `height` shows: the title lines, and whether the time and the location fit below.
struct BlockContent {
  int titleLines = 1;
  bool time = false;
  bool location = false;
};
BlockContent timelineBlockContent(double height, bool compact, bool hasLocation, double textScale = 1.0);

}  // namespace velmora::calendar
