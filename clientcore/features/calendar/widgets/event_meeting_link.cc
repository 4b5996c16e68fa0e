/*
 * Holds the link's text in a field and decides from it, at each edit, whether the button under it
 * is visible. A press reads the field again and hands the address to the desktop's launcher, so
 * the text at that moment counts. A failed launch comes back to the user as a notification.
 */
#include "clientcore/features/calendar/widgets/event_meeting_link.h"

#include <optional>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/features/calendar/records/calendar_records.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::calendar {

EventMeetingLink::EventMeetingLink(std::shared_ptr<const AppLocalizations> texts,
                                   engine::ProviderContainer& container, const std::string& link,
                                   std::function<void()> changed)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      texts_(std::move(texts)),
      container_(container),
      changed_(std::move(changed)) {
  field_ = Gtk::make_managed<widgets::AppTextField>(
      texts_,
      widgets::AppTextFieldOptions{.label = texts_->dashboardCalendareventdetailsheetAddConferenceLink(),
                                   .keyboardType = widgets::KeyboardType::url,
                                   .onChanged = [this](const std::string&) {
                                     changed_();
                                     showOpen();
                                   }});
  field_->controller().setText(link);
  widgets::setAutomationId(field_->editable(), "calendar.eventSheet.link");
  pack_start(*field_, Gtk::PACK_SHRINK);
  open_.set_label(texts_->calendarEventOpenMeetingLink());
  open_.get_style_context()->add_class(std::string(theme::css::kTextButton));
  widgets::setAutomationId(open_, "calendar.eventSheet.openLink");
  open_.signal_clicked().connect([this] { engine::spawn(open(), alive_, "meeting link"); });
  // The sheet that holds this shows everything in it; the button stays as the link says.
  open_.set_no_show_all(true);
  pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(open_), Gtk::PACK_SHRINK);
  // Sets the button for the link given at construction. As show_all passes the button by, its
  // visibility rests on showOpen().
  showOpen();
}

// Trims the text as open() does, so both judge the same string. The null check covers a call made
// before the constructor has assigned field_.
void EventMeetingLink::showOpen() {
  if (field_) open_.set_visible(isOpenableMeetingLink(widgets::trimmedText(field_->text())));
}

engine::Task<void> EventMeetingLink::open() {
  const std::string link = widgets::trimmedText(field_->text());
  std::shared_ptr<engine::platform::UrlLauncher> launcher = container_.read(urlLauncherProvider);
  // The link is checked again here and does not rely on the button having been hidden.
  const std::optional<std::string> address = meetingLinkToOpen(link);
  // A null launcher takes this branch too, with the same warning; the user is shown nothing in
  // either case.
  if (!address || !launcher) {
    devWarn("Calendar: a meeting link that is not https with a host was not opened",
            CalendarNotifier::kLogName);
    co_return;
  }
  engine::Task<void> launching = launcher->launch(*address);
  // settle() gives a failure back as an outcome, so it can be told below. The local shared pointer
  // keeps the launcher alive during the wait.
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(launching));
  if (outcome.failed())
    widgets::showApiErrorNotification(*this, *texts_, outcome.error(),
                                      {.fallbackMessage = texts_->calendarEventOpenLinkFailed()});
}

}  // namespace velmora::calendar
