/*
 * Maps the status text of a job to a label, a glyph and an optional colour, which
 * makeJobStatusBadge joins into one badge. The functions keep no state and compare the text
 * exactly, so "Completed" with a capital counts as unknown. A new status needs a branch in the
 * label and glyph chains, and one in the colour function if it is not to be neutral.
 */
#include "clientcore/core/views/job_status_badge.h"

#include <gtkmm/object.h>

namespace velmora {

using widgets::Glyph;
using widgets::ThemeColor;

std::string jobStatusLabel(const AppLocalizations& t, std::string_view status) {
  if (status == "scheduled") return t.jobStatusScheduled();
  if (status == "queued") return t.jobStatusQueued();
  if (status == "in_progress") return t.jobStatusInProgress();
  if (status == "paused") return t.jobStatusPaused();
  if (status == "completed") return t.jobStatusCompleted();
  if (status == "partially_completed") return t.jobStatusPartiallyCompleted();
  if (status == "failed") return t.jobStatusFailed();
  if (status == "cancelled") return t.jobStatusCancelled();
  if (status == "draft") return t.jobStatusDraft();
  return t.jobStatusUnknown();
}

Glyph jobStatusGlyph(std::string_view status) {
  if (status == "scheduled") return Glyph::calendarBlank;
  if (status == "queued") return Glyph::clock;
  if (status == "in_progress") return Glyph::phoneCall;
  if (status == "paused") return Glyph::pause;
  if (status == "completed") return Glyph::checkCircle;
  if (status == "partially_completed") return Glyph::warningCircle;
  if (status == "failed") return Glyph::xCircle;
  if (status == "cancelled") return Glyph::prohibit;
  if (status == "draft") return Glyph::pencilSimple;
  return Glyph::question;
}

// Scheduled, queued, cancelled, draft and unknown statuses fall through to no colour, which the
// badge turns into its neutral look.
std::optional<ThemeColor> jobStatusColor(std::string_view status) {
  if (status == "in_progress") return ThemeColor::role(&theme::AppColors::tint);
  if (status == "paused" || status == "partially_completed")
    return ThemeColor::role(&theme::AppColors::warning);
  if (status == "completed") return ThemeColor::role(&theme::AppColors::success);
  if (status == "failed") return ThemeColor::role(&theme::AppColors::danger);
  return std::nullopt;
}

// The count outweighs the status: "scheduled" with 0 finished gives true, with 3 finished false.
// "paused" with 0 finished is false too, since it is not one of the waiting statuses.
bool jobNotStarted(std::string_view status, std::int64_t finished) {
  if (finished != 0) return false;
  return status == "draft" || status == "scheduled" || status == "queued";
}

widgets::AppStatusBadge* makeJobStatusBadge(const AppLocalizations& t, std::string_view status) {
  const std::optional<ThemeColor> color = jobStatusColor(status);
  widgets::AppStatusBadgeOptions options{.label = jobStatusLabel(t, status), .icon = jobStatusGlyph(status)};
  if (color) {
    options.color = *color;
  } else {
    options.neutral = true;
  }
  return Gtk::make_managed<widgets::AppStatusBadge>(std::move(options));
}

}  // namespace velmora
