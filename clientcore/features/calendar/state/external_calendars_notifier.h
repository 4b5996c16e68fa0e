#pragma once

// ExternalCalendarsNotifier (externalCalendarsProvider(provider)): the Google or the Outlook calendars the
// service may synchronise into the app, for the calendar-selection screens. A load runs when the screen opens
// and on its refresh and retry; one that starts while a reload of a loaded list runs does nothing. A failed
// first load is the screen's error; a failed reload keeps the list and shows the error above it. A switch is
// shown at once and sent; a refusal puts it back (its own work, so that it lands also after the screen has
// gone) and is thrown for the screen to tell. The provider lets the notifier go with the last screen.
//
//   ExternalCalendarsNotifier& google = container.read(externalCalendarsProvider(ExternalCalendars::google)
//                                                          .notifier());
//   engine::Task<void> switching = google.toggle("work", true);
//   const engine::JobOutcome<void> switched = co_await engine::settle(std::move(switching));

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/features/calendar/records/external_calendar.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/provider_family.h"

namespace velmora {
class ApiClient;
}  // namespace velmora

namespace velmora::calendar {

struct ExternalCalendarsState {
  bool loading = true;
  bool loaded = false;
  std::vector<ExternalCalendar> calendars;
  std::exception_ptr error;

  bool operator==(const ExternalCalendarsState&) const = default;
};

class ExternalCalendarsNotifier : public engine::Notifier<ExternalCalendarsState> {
 public:
  ExternalCalendarsNotifier(engine::Ref& ref, const ExternalCalendars& provider);

  engine::Task<void> load();
  // Shows `id` switched to `value` and sends it; a refusal puts the switch back and is thrown (an id the
  // list does not hold sends nothing).
  engine::Task<void> toggle(std::string id, bool value);

 private:
  std::string logName() const;
  engine::Task<void> sendToggle(std::string id, bool value);
  void setSync(const std::string& id, bool value);

  ExternalCalendars provider_;
  std::shared_ptr<ApiClient> api_;
};

inline const engine::NotifierProviderFamily<ExternalCalendarsNotifier, ExternalCalendars>
    externalCalendarsProvider{"externalCalendarsProvider", engine::autoDispose};

}  // namespace velmora::calendar
