/*
 * Draws the settings page for reminder calls: a switch, chips for the default offsets and the
 * upcoming reminders by meeting. Three followed providers feed profile_, offsets_ and reminders_,
 * and render rebuilds body_ from those fields and the two busy flags. Taps start coroutines that
 * write through a provider's notifier and report a failure as a notification. The switch and the
 * removal also hold a busy flag while they send, and ask for a new render when it changes.
 */
#include "clientcore/features/calendar/reminders_screen.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::calendar {
namespace {

using widgets::Glyph;

// With maxLines at 1 the text never wraps; above 1 it wraps by words. In both cases text that does
// not fit ends in an ellipsis.
Gtk::Label* textLine(const std::string& text, theme::TextRole role, bool secondary, int maxLines = 1) {
  return widgets::makeTextLabel(text,
                                {.role = role,
                                 .colour = secondary ? theme::css::kTextSecondary : std::string_view(),
                                 .wrap = maxLines > 1 ? widgets::LabelWrap::words : widgets::LabelWrap::none,
                                 .maxLines = maxLines,
                                 .ellipsize = true});
}

// A skeleton meeting row: the name, the time and one chip, as tall as a real row.
Gtk::Widget* meetingRowPlaceholder(const AppLocalizations& t) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  // The minimum height and the margins repeat those of meetingRow; change them together, or the
  // skeleton stops matching the row it stands in for.
  column->set_size_request(-1, 48);
  column->set_margin_start(16);
  column->set_margin_end(16);
  column->set_margin_top(12);
  column->set_margin_bottom(12);
  column->pack_start(*Gtk::make_managed<widgets::PlaceholderLine>(theme::TextRole::titleSmall, 0.55),
                     Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::make_managed<widgets::PlaceholderLine>(theme::TextRole::bodySmall, 0.40),
                     Gtk::PACK_SHRINK);
  auto* chip = Gtk::make_managed<widgets::AppChip>(
      t, widgets::AppChipOptions{.label = formatReminderOffset(t, 30, ReminderWording::withDays)});
  auto* slot = Gtk::make_managed<widgets::PlaceholderSlot>(*chip, 8, true);
  slot->set_halign(Gtk::ALIGN_START);
  column->pack_start(*slot, Gtk::PACK_SHRINK);
  return column;
}

}  // namespace

// The base class is built before any member, so it can still read *texts; the move into texts_
// comes afterwards. For the same reason the reload callback captures the container parameter, as
// container_ is not set yet.
RemindersScreen::RemindersScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                 engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsRowAutoReminders(), "settings.reminders",
                   [&container] {
                     container.invalidate(profileProvider);
                     container.invalidate(remindersProvider);
                   }),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      profile_(engine::AsyncValue<BasicProfile>::loading()),
      reminders_(engine::AsyncValue<std::vector<Reminder>>::loading()) {
  column().pack_start(body_, Gtk::PACK_SHRINK);
  follow(ref_, profileProvider, profile_, queuedRender_);
  follow(ref_, reminderOffsetsProvider, offsets_, queuedRender_);
  follow(ref_, remindersProvider, reminders_, queuedRender_);
  // profile_ and reminders_ start out as loading, so this first render has a defined state to draw
  // even if no provider has delivered yet.
  render();
  show_all();
}

RemindersScreen::~RemindersScreen() = default;

void RemindersScreen::renderSoon() {
  // Rebuilt from the main loop: the chip or switch that changed may be what asked for it.
  queuedRender_.request();
}

void RemindersScreen::render() {
  // This render covers whatever a queued one would have drawn, so the pending request is dropped
  // to save a second rebuild.
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  // Keep the keyboard where it was: the row or chip with focus is rebuilt under the same name.
  std::string focused;
  // The name has to be copied before body_ is cleared, because the focused widget goes away with
  // its row. Focus outside body_ is left alone and nothing is restored for it.
  if (Gtk::Window* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    if (Gtk::Widget* focus = window->get_focus(); focus && focus->is_ancestor(body_))
      focused = focus->get_name();
  }
  widgets::clear(body_);
  const BasicProfile* profile = profile_.valueOrNull();
  // An error and an earlier profile can be held at once. The error view then stands on top and the
  // page below is still drawn from that profile.
  if (profile_.hasError()) {
    body_.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                         profile_.error(), [this] { container_.invalidate(profileProvider); }, t,
                         widgets::RecoveryErrorOptions{.errorTitle = t.settingsProfileLoadFailed()}),
                     Gtk::PACK_SHRINK);
  }
  // Everything further down reads the profile, so without one the render ends here. The loading
  // placeholder is added only when there is no error, or the page would show both states together.
  if (!profile) {
    if (!profile_.hasError()) {
      auto* group = Gtk::make_managed<widgets::PlaceholderGroup>(
          std::vector<Gtk::Widget*>{Gtk::make_managed<widgets::PlaceholderListRow>(
              nullptr, true, Gtk::make_managed<widgets::PlaceholderSwitchSlot>())});
      auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(*group);
      widgets::setAutomationId(*placeholder, "settings.reminders.loading");
      body_.pack_start(*placeholder, Gtk::PACK_SHRINK);
    }
    body_.show_all();
    return;
  }

  // The switch shows the stored profile value, not the position just tapped, and is disabled while
  // savingSwitch_ is set. A refused change therefore falls back to the old value on the next
  // render.
  auto* toggle = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .icon = Glyph::bell,
             .title = t.settingsRowAutoReminders(),
             .subtitle = t.settingsRemindersSubtitleEnabled(),
             .switchValue = profile->callReminderEnabled,
             .onSwitchChanged =
                 [this](bool on) { engine::spawn(toggleReminders(on), alive_, "reminder calls switch"); },
             .enabled = !savingSwitch_});
  widgets::setAutomationId(toggle->target(), "settings.reminders.enabled");
  body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{toggle}),
                   Gtk::PACK_SHRINK);

  // With reminder calls off, neither the defaults nor the upcoming list is drawn, though the page
  // goes on following reminders_.
  if (profile->callReminderEnabled) {
    body_.pack_start(
        *Gtk::make_managed<widgets::AppSectionHeader>(t.settingsRemindersscreenAutoReminderDefaults()),
        Gtk::PACK_SHRINK);
    const std::vector<std::int64_t> shown = offsets_.shown(profile);
    auto* chips = Gtk::make_managed<widgets::WrapBox>(8, 8);
    chips->set_margin_start(12);
    chips->set_margin_end(12);
    chips->set_margin_top(12);
    chips->set_margin_bottom(12);
    for (const std::int64_t minutes : defaultReminderChoices()) {
      const bool selected = std::find(shown.begin(), shown.end(), minutes) != shown.end();
      auto* chip = Gtk::make_managed<widgets::AppChip>(
          t, widgets::AppChipOptions{.label = formatReminderOffset(t, minutes, ReminderWording::withDays),
                                     .selected = selected,
                                     .onTap = [this, minutes] {
                                       engine::spawn(toggleOffset(minutes), alive_, "reminder offset");
                                     }});
      // tapTarget can give null, so the id is set only when there is a target to carry it.
      if (widgets::TapTarget* target = chip->tapTarget())
        widgets::setAutomationId(*target, "settings.reminders.default." + std::to_string(minutes));
      chips->append(*chip);
    }
    body_.pack_start(*Gtk::make_managed<widgets::AppCard>(*chips), Gtk::PACK_SHRINK);
    body_.pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(
                         t.settingsRemindersscreenNewCalendarEventsWillAutomat()),
                     Gtk::PACK_SHRINK);
    body_.pack_start(
        *Gtk::make_managed<widgets::AppSectionHeader>(t.settingsRemindersscreenUpcomingReminders()),
        Gtk::PACK_SHRINK);
    body_.pack_start(*upcoming(), Gtk::PACK_SHRINK);
  }
  body_.show_all();
  // Focus comes back last, once the new widgets exist and are shown. If the name is gone, as with
  // the chip of a removed reminder, no widget is focused here.
  if (!focused.empty()) {
    if (Gtk::Widget* again = widgets::findByAutomationId(body_, focused)) again->grab_focus();
  }
}

// Builds a fresh section on each render and leaves packing it to the caller. It holds an error,
// placeholders, the empty state or the meeting rows; an error can also stand above rows from an
// earlier load.
Gtk::Widget* RemindersScreen::upcoming() {
  const AppLocalizations& t = *texts_;
  auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  widgets::setAutomationId(*section, "settings.reminders.upcoming");
  const std::vector<Reminder>* list = reminders_.valueOrNull();
  if (reminders_.hasError()) {
    section->pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                            reminders_.error(), [this] { container_.invalidate(remindersProvider); }, t,
                            widgets::RecoveryErrorOptions{.errorTitle = t.remindersUpcomingLoadFailed()}),
                        Gtk::PACK_SHRINK);
    // With no rows to keep, the error stands alone. Going on with an empty list would add the "no
    // upcoming reminders" message beneath a failed load.
    if (!list || list->empty()) return section;
  } else if (!list) {
    auto* group = Gtk::make_managed<widgets::PlaceholderGroup>(
        std::vector<Gtk::Widget*>{meetingRowPlaceholder(t), meetingRowPlaceholder(t)});
    auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(*group);
    widgets::setAutomationId(*placeholder, "settings.reminders.upcoming.loading");
    section->pack_start(*placeholder, Gtk::PACK_SHRINK);
    return section;
  }
  // list is not null from here on: the error branch and the loading branch above both return when
  // it is.
  if (list->empty()) {
    section->pack_start(*Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
                            .icon = widgets::Glyph::bell,
                            .title = t.settingsRemindersscreenNoUpcomingReminders(),
                            .message = t.settingsRemindersscreenAutoCreatedFromYourCalls(),
                            .padding = widgets::Insets::symmetric(16, 16)}),
                        Gtk::PACK_SHRINK);
    return section;
  }
  std::vector<Gtk::Widget*> rows;
  // Meetings appear in the order of their first reminder in the list, not by meeting time.
  for (const ReminderGroup& group : groupUpcomingReminders(*list)) rows.push_back(meetingRow(group));
  section->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, 16), Gtk::PACK_SHRINK);
  return section;
}

Gtk::Widget* RemindersScreen::meetingRow(const ReminderGroup& group) {
  const AppLocalizations& t = *texts_;
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  row->set_size_request(-1, 48);
  row->set_margin_start(16);
  row->set_margin_end(16);
  row->set_margin_top(12);
  row->set_margin_bottom(12);
  row->pack_start(*textLine(outsideDisplayText(group.meetingName), theme::TextRole::titleSmall, false, 2),
                  Gtk::PACK_SHRINK);
  row->pack_start(*textLine(group.meetingTime ? i18n::formatDateTime(scope, *group.meetingTime)
                                              : t.settingsRemindersscreenTimeUnknownEventNotFound(),
                            theme::TextRole::bodySmall, true),
                  Gtk::PACK_SHRINK);
  auto* chips = Gtk::make_managed<widgets::WrapBox>(8, 4);
  for (const Reminder& one : group.reminders) {
    widgets::AppChipOptions options{.label = reminderLabel(t, scope, one)};
    // While a removal is being sent the chips get no delete handler, so another cannot be started
    // from them. This is fixed when the chip is built, so each change of deleting_ needs a render
    // to take effect.
    if (!deleting_) {
      // The reminder is captured by value, since the group it comes from is a temporary of the
      // render and is gone by the time the chip is tapped.
      options.onDeleted = [this, one] { engine::spawn(confirmRemove(one), alive_, "reminder removal"); };
    }
    auto* chip = Gtk::make_managed<widgets::AppChip>(t, std::move(options));
    // Built from the reminder's id and not its position, so the same reminder can be found again
    // after the list has changed.
    widgets::setAutomationId(*chip, "settings.reminders.reminder." + one.reminderId);
    chips->append(*chip);
  }
  row->pack_start(*chips, Gtk::PACK_SHRINK);
  return row;
}

engine::Task<void> RemindersScreen::toggleReminders(bool on) {
  // The disabled look arrives only with the queued render, so a second change can get here before
  // it. The flag turns that one away.
  if (savingSwitch_) co_return;
  savingSwitch_ = true;
  renderSoon();
  engine::Task<void> sending = container_.read(reminderWritesProvider.notifier()).setReminderCalls(on);
  // settle hands a failure back as an outcome instead of throwing it here. An exception at this
  // point would skip the reset below and leave the switch disabled.
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  if (sent.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, sent.error());
    renderSoon();  // the switch shows the profile's value again
  }
  // Cleared after success and failure alike. The renders asked for here run later from the main
  // loop, so they already see the flag down.
  savingSwitch_ = false;
  renderSoon();
}

// Unlike the switch, this holds no busy flag: the other chips stay tappable while an earlier
// toggle is still being sent.
engine::Task<void> RemindersScreen::toggleOffset(std::int64_t minutes) {
  // The chips follow the notifier's state; only a refusal is this screen's to tell.
  engine::Task<void> sending =
      container_.read(reminderOffsetsProvider.notifier()).toggle(minutes, profile_.valueOrNull());
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  if (sent.failed()) widgets::showApiErrorNotification(*this, *texts_, sent.error());
}

// Takes the reminder by value so that the coroutine keeps its own copy across the dialog and the
// request, during which the list may be replaced.
engine::Task<void> RemindersScreen::confirmRemove(Reminder reminder) {
  if (deleting_) co_return;
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(
      modal, widgets::ConfirmDialog{.title = t.remindersScreenDeleteReminderTitle(),
                                    .message = reminderRemovalMessage(t, widgets::formatScopeOf(t), reminder),
                                    .confirmLabel = t.remindersScreenDeleteReminderConfirm(),
                                    .destructive = true});
  // A declined dialog leaves before deleting_ is set, so the chips keep their delete handlers and
  // nothing is redrawn.
  if (!co_await std::move(asking)) co_return;
  deleting_ = true;
  renderSoon();
  engine::Task<void> removing =
      container_.read(reminderWritesProvider.notifier()).remove(reminder.reminderId);
  // As in toggleReminders, the failure comes back as an outcome, so deleting_ is reset whichever
  // way the request ends.
  const engine::JobOutcome<void> removed = co_await engine::settle(std::move(removing));
  if (removed.failed()) widgets::showApiErrorNotification(*this, t, removed.error());
  // reminders_ is not edited here; the chip disappears once the followed provider delivers a list
  // without it. After a failure the render only gives the chips their delete handlers back.
  deleting_ = false;
  renderSoon();
}

}  // namespace velmora::calendar
