/*
 * Two coroutines that each put a question over the window and turn the answer into a value the
 * draft can hold. The schedule question goes from a stored instant to local calendar fields,
 * through the picker, and back to an instant. The caller question builds a sheet of tiles; a tap
 * closes the sheet through its handle with a string packed in a std::any, which comes back out as
 * the coroutine's result. An empty optional means that nothing was chosen, which for the caller
 * differs from an empty string.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_dialogs.h"

#include <glib.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <utility>
#include <vector>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/contacts/cached_contact.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/local_time_zone.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"

namespace velmora::jobs {

// The arguments are taken by value because a coroutine keeps its parameters in its own frame: the
// texts stay alive while the picker is open, whatever the caller lets go of meanwhile.
engine::Task<std::optional<utils::UtcInstant>> pickJobSchedule(widgets::ModalContext modal,
                                                               std::shared_ptr<const AppLocalizations> texts,
                                                               std::optional<utils::UtcInstant> current) {
  // The clock is read once, so the default start, the lower bound and the upper bound all derive
  // from the same minute.
  const widgets::CivilDateTime now = widgets::civilNow();
  widgets::CivilDateTime initial = now;
  if (current) {
    // The conversion to local time works on whole seconds, so any fraction of the stored instant
    // is dropped.
    const std::int64_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(current->time_since_epoch()).count();
    // If no local time comes back, the picker simply starts at now.
    if (GDateTime* local = utils::localDateTimeFromUnix(seconds)) {
      initial = widgets::CivilDateTime{g_date_time_get_year(local), g_date_time_get_month(local),
                                       g_date_time_get_day_of_month(local), g_date_time_get_hour(local),
                                       g_date_time_get_minute(local)};
      // The calendar fields are plain numbers copied out above, so the reference can be given up
      // here.
      g_date_time_unref(local);
    }
  } else {
    // The minute is kept and the hour stops at 23 instead of rolling into the next day: 14:20
    // starts the picker at 15:20, while 23:20 stays 23:20.
    initial.hour = std::min(initial.hour + 1, 23);
  }
  widgets::CivilDateTime latest = now;
  latest.year += 1;
  engine::Task<std::optional<widgets::CivilDateTime>> picking =
      widgets::showGlassDateTimePicker(modal, initial, now, latest, texts->jobsCreateJobScheduleCall());
  const std::optional<widgets::CivilDateTime> chosen = co_await std::move(picking);
  if (!chosen) co_return std::nullopt;
  co_return widgets::localInstantOf(*chosen);
}

namespace {

// Builds the sheet's content and returns at once; the answer leaves later through the handle. An
// empty current ticks the automatic row and matches no number, since an empty optional never
// equals a string.
Gtk::Widget* callerIdSheet(const AppLocalizations& t, engine::DialogHandle handle, const CallerIdBlock& block,
                           const std::optional<std::string>& current) {
  // The lambda may capture by reference because it runs only while this function does.
  const auto tile = [&](const std::string& title, const std::string& subtitle, bool selected,
                        const std::string& answer, const std::string& id) {
    Gtk::Widget* mark = nullptr;
    if (selected) {
      mark = widgets::makeGlyph(widgets::Glyph::check, 20);
      theme::setCssClass(*mark, theme::css::kTintText);
    }
    // The tap comes after this function has returned, so onTap holds copies of the handle and the
    // answer. The std::any must carry a std::string, the type the sheet is opened with below.
    auto* row = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.icon = widgets::Glyph::phoneOutgoing,
                                       .title = title,
                                       .subtitle = subtitle,
                                       .trailing = mark,
                                       .onTap = [handle, answer] { handle.close(std::any(answer)); },
                                       .selected = selected});
    widgets::setAutomationId(*row, "create_job.caller.sheet." + id);
    return row;
  };
  std::vector<Gtk::Widget*> rows;
  // The empty answer stands for automatic.
  rows.push_back(tile(t.jobsCreatejobscreenCallerIdAuto(), t.jobsCreatejobscreenCallerIdAutoHint(), !current,
                      "", "auto"));
  for (const ProfileRegisteredNumber& one : block.selectable) {
    // The answer is the number exactly as stored, so that it compares equal to current next time;
    // the formatted form is for display only.
    rows.push_back(tile(one.label, PhoneNumberService::formatForDisplayLtr(one.number), current == one.number,
                        one.number, contactDigits(one.number)));
  }
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  // These rows get no tap handler. The reason takes the subtitle, so the number shows only where
  // it has to replace an empty label.
  for (const ProfileRegisteredNumber& one : block.blocked) {
    auto* refused = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = widgets::Glyph::phoneOutgoing,
               .title = one.label.empty() ? PhoneNumberService::formatForDisplayLtr(one.number) : one.label,
               .subtitle = t.prepaidCallerIdNoneEligible(),
               .enabled = false,
               .subtitleMaxLines = 2});
    column->pack_start(*refused, Gtk::PACK_SHRINK);
  }
  column->show_all();
  return column;
}

}  // namespace

engine::Task<std::optional<std::string>> chooseJobCallerId(widgets::ModalContext modal,
                                                           std::shared_ptr<const AppLocalizations> texts,
                                                           CallerIdBlock block,
                                                           std::optional<std::string> current) {
  // The sheet answers with the number chosen, or "" for automatic.
  engine::Task<std::optional<std::string>> sheet = widgets::showAppBottomSheet<std::string>(
      modal,
      [texts, block, current](engine::DialogHandle handle) -> Gtk::Widget* {
        // The builder owns copies of what it reads, so it does not lean on the caller's variables.
        return callerIdSheet(*texts, std::move(handle), block, current);
      },
      widgets::BottomSheetOptions{.title = texts->jobsCallerIdSheetTitle()});
  // Test the optional before the string: none is a dismissal, while an empty string is a choice to
  // be stored.
  co_return co_await std::move(sheet);
}

}  // namespace velmora::jobs
