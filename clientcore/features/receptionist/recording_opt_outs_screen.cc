/*
 * Shows the recording opt-outs as a page drawn entirely from recordingOptOutsProvider. A watch set
 * up in the constructor calls render, which empties the column and rebuilds it from the provider's
 * current value. Each row's button starts the remove coroutine, which asks for confirmation, sends
 * the write through receptionistWritesProvider and reports the result in a notification. The
 * coroutine never edits the rows itself, so the provider stays the one source of what is on
 * screen.
 */
#include "clientcore/features/receptionist/recording_opt_outs_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/receptionist/state/receptionist_writes.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::receptionist {

// A timestamp that does not parse leaves date empty and is treated like a missing one: the note
// then stands alone, and with no note either the tile gets no subtitle at all.
std::optional<std::string> optOutSubtitle(const AppLocalizations& t, const RecordingOptOutEntry& entry) {
  std::string date;
  if (const std::optional<utils::UtcInstant> at = utils::parseDateTime(entry.createdAt))
    date = i18n::formatShortDateWithYear(std::chrono::time_point_cast<i18n::TimePoint::duration>(*at));
  if (!date.empty() && !entry.note.empty()) return t.recordingOptOutSubtitleWithNote(date, entry.note);
  if (!date.empty()) return t.recordingOptOutOptedOutOn(date);
  if (!entry.note.empty()) return entry.note;
  return std::nullopt;
}

// The base class is initialized before the members, so texts is still valid while the page options
// are built; it is moved into texts_ only afterwards. The refresh lambda captures this and touches
// container_ only when it runs, which must be after construction.
RecordingOptOutsScreen::RecordingOptOutsScreen(std::shared_ptr<const AppLocalizations> texts,
                                               RouteContext context, engine::ProviderContainer& container)
    : AppPage(
          *texts, context,
          widgets::AppPageOptions{.title = texts->recordingOptOutsTitle(),
                                  .automationId = "inbound_agents.optouts",
                                  .fallbackLocation = routes::inboundAgents.str(),
                                  .onRefresh = [this] { container_.invalidate(recordingOptOutsProvider); },
                                  .footerAlign = Gtk::ALIGN_END}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  column().set_spacing(12);
  // The callback ignores the value it is handed, because render reads the provider again through
  // ref_. The watch is tied to this page's own GtkWidget.
  engine::watchWidget(ref_, recordingOptOutsProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<std::vector<RecordingOptOutEntry>>&) { render(); });
  show_all();
}

// Draws one of several mixes: skeleton alone, error alone, error above the list, or list alone.
// Loading, error and value are not exclusive states, so the order of the checks decides what is
// seen.
void RecordingOptOutsScreen::render() {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<std::vector<RecordingOptOutEntry>> value = ref_.read(recordingOptOutsProvider);
  // Everything below appends to the column, so without this step each provider change would stack
  // another copy of the content under the last.
  clearColumn();
  Gtk::Box& box = column();
  // Shared by the loading and the filled branch, so the text does not jump when rows replace the
  // skeleton. The empty state leaves it out. Capturing by reference is fine since the lambda is
  // only called inside render.
  const auto hint = [&] {
    auto* label = Gtk::make_managed<Gtk::Label>(t.recordingOptOutsHint());
    label->set_xalign(0);
    label->set_line_wrap(true);
    label->set_margin_start(4);
    label->set_margin_end(4);
    label->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    box.pack_start(*label, Gtk::PACK_SHRINK);
  };
  // The skeleton is for a load with nothing to show yet. When a list of 3 entries is reloading,
  // hasValue is true, so the 3 rows stay visible instead of flashing to placeholders.
  if (value.isLoading() && !value.hasValue() && !value.hasError()) {
    hint();
    auto* skeleton = Gtk::make_managed<widgets::ReceptionistRowsSkeleton>(widgets::ReceptionistRowsOptions{
        .count = 4, .dividerIndent = 16, .lines = 1, .trailing = [] {
          auto* button = Gtk::make_managed<Gtk::Button>();
          button->get_style_context()->add_class(std::string(theme::css::kIconButton));
          button->add(*widgets::makeGlyph(widgets::Glyph::trash, 20));
          return static_cast<Gtk::Widget*>(button);
        }});
    widgets::setAutomationId(*skeleton, "inbound_agents.optouts.loading");
    box.pack_start(*skeleton, Gtk::PACK_SHRINK);
    box.show_all();
    return;
  }
  // There is no return here on purpose of the flow: after a failed reload the earlier entries are
  // still drawn below the error. Without an earlier value, valueOrNull gives null and the error
  // block stands alone.
  if (value.hasError()) {
    box.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                       value.error(), [this] { container_.invalidate(recordingOptOutsProvider); }, t,
                       widgets::RecoveryErrorOptions{.errorTitle = t.recordingOptOutsLoadError()}),
                   Gtk::PACK_SHRINK);
  }
  // The pointer refers to data reached through the local value, so it must not be kept past this
  // call.
  if (const std::vector<RecordingOptOutEntry>* entries = value.valueOrNull()) {
    if (entries->empty()) {
      auto* empty = Gtk::make_managed<widgets::EmptyState>(
          widgets::EmptyStateOptions{.icon = widgets::Glyph::microphoneSlash,
                                     .title = t.recordingOptOutsEmptyHeadline(),
                                     .message = t.recordingOptOutsEmptyBody()});
      widgets::setAutomationId(*empty, "inbound_agents.optouts.empty");
      box.pack_start(*empty, Gtk::PACK_SHRINK);
    } else {
      hint();
      std::vector<Gtk::Widget*> rows;
      for (const RecordingOptOutEntry& entry : *entries) {
        auto* remove = Gtk::make_managed<Gtk::Button>();
        remove->set_image(*widgets::makeGlyph(widgets::Glyph::trash, 16));
        remove->get_style_context()->add_class(std::string(theme::css::kIconButton));
        remove->set_tooltip_text(t.recordingOptOutRemove());
        widgets::setAccessibleName(*remove, t.recordingOptOutRemove());
        widgets::setAutomationId(*remove, "inbound_agents.optouts.remove." + entry.phone);
        // The entry is captured by copy because the loop reference ends with render while a click
        // comes later. The explicit this-> is needed: the local button named remove hides the
        // method.
        remove->signal_clicked().connect(
            [this, entry] { engine::spawn(this->remove(entry), alive_, "remove recording opt-out"); });
        auto* row = Gtk::make_managed<widgets::AppListTile>(
            t, widgets::AppListTileOptions{.title = PhoneNumberService::formatForDisplayLtr(entry.phone),
                                           .subtitle = optOutSubtitle(t, entry),
                                           .trailing = remove});
        widgets::setAutomationId(*row, "inbound_agents.optouts.row." + entry.phone);
        rows.push_back(row);
      }
      box.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain),
                     Gtk::PACK_SHRINK);
    }
  }
  box.show_all();
}

// Takes the entry by value so the coroutine frame has its own copy. A provider change during the
// dialog or the request can rebuild the rows and destroy the button whose lambda started this.
engine::Task<void> RecordingOptOutsScreen::remove(RecordingOptOutEntry entry) {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(
      modal,
      {.title = t.recordingOptOutRemoveConfirmTitle(),
       .message = t.recordingOptOutRemoveConfirmBody(PhoneNumberService::formatForDisplayLtr(entry.phone)),
       .confirmLabel = t.recordingOptOutRemove(),
       .destructive = true});
  // Declining ends the task before any request is made, with no notification.
  if (!co_await std::move(asking)) co_return;
  engine::Task<bool> removing =
      container_.read(receptionistWritesProvider.notifier()).removeOptOut(entry.phone);
  // Settling gives an outcome to inspect, so a failed request is handled as a branch below and not
  // as an exception leaving the coroutine.
  const engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(removing));
  if (outcome.failed()) {
    // The log gets the described exception, while the user sees only the public message for the
    // same error.
    devError("Request failed",
             {.name = "recording_optouts_screen", .error = engine::describeException(outcome.error())});
    widgets::AppNotificationOverlay::show(*this, getPublicErrorMessage(outcome.error(), t), true);
    co_return;
  }
  // The value is read only after failed() is ruled out. A false result ends quietly, with neither
  // the error nor the success message.
  if (!outcome.value()) co_return;
  widgets::AppNotificationOverlay::show(*this, t.recordingOptOutRemovedSnack(), false, true);
}

}  // namespace velmora::receptionist
