#pragma once

// The demo account's calendar as the service would keep it: events over the months around today (a weekly
// series with one edited occurrence, meetings with attendees and a meeting link, all-day days, an event in
// each week of the daylight-saving changes of the year), dated action items, four user calendars (one of
// them hidden), two external calendars of each provider and reminder calls on the coming meetings. Events
// are created, edited and deleted as the app asks; the searches page through 5 results a page so that the
// app's paging runs.

#include <functional>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_calendar {

// "/me/events/search", "/me/actions/search", "/me/events" (one, create, update, delete), "/me/actions/:id",
// "/me/calendars" (list, create, update), "/me/google/calendars" and "/me/outlook/calendars" (list, switch),
// "/me/reminders" (list, by event, create, delete)
// under `api`, each answered once `authorize` lets the request through.
void registerCalendarEndpoints(FakeService& service, const std::string& api,
                               std::function<bool(const RecordedRequest&, FakeReply&)> authorize);

}  // namespace velmora::testing::dev_calendar
