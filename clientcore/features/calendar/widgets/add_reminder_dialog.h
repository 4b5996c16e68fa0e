#pragma once

// AddReminderDialog: one reminder call for one event, in a bottom sheet titled "Add reminder". The user
// picks a quick offset (offered while it still lies ahead) or a custom time between now and the meeting;
// the reminder is sent as that instant in UTC through the event's reminders (eventRemindersProvider), whose
// list then loads again. The sheet closes with true once the service created it; a refusal keeps the sheet
// open with the choices.

#include <chrono>
#include <string>

#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::calendar {

// True once created; false when dismissed.
engine::Task<bool> showAddReminderDialog(const widgets::ModalContext& modal,
                                         engine::ProviderContainer& container, std::string eventId,
                                         std::string meetingName,
                                         std::chrono::system_clock::time_point meetingTime);

}  // namespace velmora::calendar
