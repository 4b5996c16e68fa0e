/*
 * Compares the summed widths with the space; an exact fit counts: 300 + 204 + 16 fits 520, not
 * 519.
 */
#include "clientcore/core/views/state/activity_header_layout.h"

namespace velmora::widgets {

bool activityHeaderFitsOneRow(int switcherWidth, int endGap, int available) {
  return switcherWidth + kActivityToolsWidth + endGap <= available;
}

}  // namespace velmora::widgets
