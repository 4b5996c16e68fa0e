#pragma once

// The layout rule of ActivityHeader (activity_header.h), headless so that it is tested without a display:
// the four tools (204 px) sit beside the switcher in one row when the switcher's width, the tools and the
// end gap fit in the header's width, else in a row above it.

namespace velmora::widgets {

inline constexpr int kActivityToolsWidth = 4 * 48 + 3 * 4;
bool activityHeaderFitsOneRow(int switcherWidth, int endGap, int available);

}  // namespace velmora::widgets
