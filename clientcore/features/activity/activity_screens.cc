#include "clientcore/features/activity/activity_screens.h"

namespace velmora::activity {

// None of the three views is built yet: they are listed with the other unbuilt screens
// (clientcore/app/unbuilt_screens.cc), and the tab host shows their placeholders under the view switcher. A
// view registers here when it is built, and leaves that list.
void registerActivityScreens(ScreenRegistry&) {}

}  // namespace velmora::activity
