/*
 * Asks the user for a call time or for a place to save the results export, and turns the answer
 * into an instant or a written file. Both entry points are coroutines that first wait for a picker
 * and end early when it is dismissed. Times go to the picker as local calendar fields built by
 * civilAt and come back as an instant, while the export's text moves from the caller into a job on
 * a disk queue.
 */
#include "clientcore/features/jobs/widgets/job_detail_dialogs.h"

#include <glib.h>

#include <chrono>
#include <stdexcept>
#include <utility>

#include "clientcore/core/utils/local_time_zone.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "engine/async/background_queue.h"

namespace velmora::jobs {
namespace {

widgets::CivilDateTime civilOf(GDateTime* local) {
  return widgets::CivilDateTime{.year = g_date_time_get_year(local),
                                .month = g_date_time_get_month(local),
                                .day = g_date_time_get_day_of_month(local),
                                .hour = g_date_time_get_hour(local),
                                .minute = g_date_time_get_minute(local)};
}

// The local date and time `seconds` after the instant (none: now).
widgets::CivilDateTime civilAt(std::optional<utils::UtcInstant> instant, std::int64_t seconds = 0) {
  GDateTime* base =
      instant ? utils::localDateTimeFromUnix(
                    std::chrono::duration_cast<std::chrono::seconds>(instant->time_since_epoch()).count())
              : utils::localDateTimeNow();
  // The shift counts elapsed seconds, not clock readings: 3600 added at 01:30, just before clocks
  // jump from 02:00 to 03:00, gives 03:30.
  GDateTime* shifted = g_date_time_add_seconds(base, static_cast<gdouble>(seconds));
  const widgets::CivilDateTime out = civilOf(shifted);
  g_date_time_unref(shifted);
  g_date_time_unref(base);
  return out;
}

// Writes the text to the path, replacing what is there.
void writeText(const std::string& path, const std::string& text) {
  GError* error = nullptr;
  // The length is passed along, so a zero byte inside the text does not cut the file short.
  if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &error)) {
    // The message is copied before the error is freed, and the exception carries that copy.
    const std::string message = error ? error->message : "write failed";
    if (error) g_error_free(error);
    throw std::runtime_error(message);
  }
}

}  // namespace

engine::Task<std::optional<utils::UtcInstant>> pickCallTime(widgets::ModalContext modal, std::string title,
                                                            std::optional<utils::UtcInstant> initial) {
  const widgets::CivilDateTime now = civilAt(std::nullopt);
  // 31,536,000 seconds are 365 days of 86,400, so a range that spans a leap day ends one calendar
  // day before the same date next year.
  const widgets::CivilDateTime latest = civilAt(std::nullopt, 31'536'000);
  const widgets::CivilDateTime opened = initial ? civilAt(initial) : civilAt(std::nullopt, 3600);
  engine::Task<std::optional<widgets::CivilDateTime>> picking =
      widgets::showGlassDateTimePicker(modal, opened, now, latest, title);
  const std::optional<widgets::CivilDateTime> chosen = co_await std::move(picking);
  if (!chosen) co_return std::nullopt;
  co_return widgets::localInstantOf(*chosen);
}

engine::Task<bool> saveJobExport(std::shared_ptr<engine::platform::FileSelector> selector, std::string title,
                                 std::string name, std::string csv) {
  engine::Task<std::optional<std::string>> asking =
      selector->saveFile({.title = std::move(title),
                          .filters = {{.label = "CSV", .patterns = {"*.csv"}, .mimeTypes = {"text/csv"}}},
                          .suggestedName = std::move(name)});
  const std::optional<std::string> path = co_await std::move(asking);
  if (!path) co_return false;
  // Static, so one queue serves successive exports and outlives the coroutine that first used it.
  // The closure owns its path and text.
  static engine::BackgroundQueue disk("job export");
  engine::Task<void> writing = disk.run([target = *path, text = std::move(csv)] { writeText(target, text); });
  co_await std::move(writing);
  co_return true;
}

}  // namespace velmora::jobs
