#include "clientcore/features/activity/activity_screens.h"

#include "clientcore/features/activity/calendar/calendar_screens.h"

namespace velmora::activity {

// The views built so far register here; the others are listed with the unbuilt screens
// (clientcore/app/unbuilt_screens.cc), and the tab host shows their placeholders under the view switcher.
void registerActivityScreens(ScreenRegistry& registry) { calendar::registerCalendarScreens(registry); }

}  // namespace velmora::activity
