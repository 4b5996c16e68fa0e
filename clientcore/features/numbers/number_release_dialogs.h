#pragma once

// The release dialogs of a rented number and the lines that describe a release schedule:
//
//   showNumberReleaseScheduleDialog  previews the release the service proposes and schedules it on
//                                    confirmation; true when it closes on a confirmed schedule, false on a
//                                    preview or a failure, nothing when dismissed. It cannot be closed while
//                                    a confirmation runs.
//   showNumberReleaseDialog          follows a release that has started (it never starts one): true when it
//                                    closes on a completed release, false otherwise, nothing when dismissed.
//   NumberReleaseScheduleDetails     release date, the date the slot can rent again (when later), the usage
//                                    note.
//
// Neither dialog polls: each asks the service when it opens and when the user presses "Check status".

#include <gtkmm/box.h>

#include <optional>

#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/numbers/state/number_release_flows.h"
#include "engine/async/task.h"

namespace velmora::numbers {

class NumberReleaseScheduleDetails : public Gtk::Box {
 public:
  NumberReleaseScheduleDetails(const AppLocalizations& texts, const NumberReleaseSchedule& schedule);
};

engine::Task<std::optional<bool>> showNumberReleaseScheduleDialog(widgets::ModalContext context,
                                                                  NumberReleaseTarget target,
                                                                  NumberReleaseScheduleFlow::Preview preview,
                                                                  NumberReleaseScheduleFlow::Confirm confirm);

engine::Task<std::optional<bool>> showNumberReleaseDialog(widgets::ModalContext context,
                                                          NumberReleaseTarget target,
                                                          NumberReleaseStatusFlow::Status status);

}  // namespace velmora::numbers
