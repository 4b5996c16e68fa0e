#pragma once

// The calendar's screens in the route table: the calendar view of the Activity tab ("/calendar") and the
// choice of synchronised Google and Outlook calendars ("/settings/calendars", "/settings/outlook-calendars").

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::calendar {

void registerCalendarScreens(ScreenRegistry& registry);

}  // namespace velmora::calendar
