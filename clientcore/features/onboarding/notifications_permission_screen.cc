/*
 * Asks for the notification permission and then completes the first run. Two fields hold the
 * page's state: the permission answer, which is empty until the first check is back, and a busy
 * flag. The tasks change these fields and call render, which derives the status line, the buttons
 * and their ids from them. The constructor starts the check; a press then leads either to another
 * request or to finish, which saves the completion before it navigates.
 */
#include "clientcore/features/onboarding/notifications_permission_screen.h"

#include <chrono>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/notifications/notification_permission_service.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/onboarding/state/first_run_saves_notifier.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/with_timeout.h"

namespace velmora::onboarding {

namespace {

constexpr std::string_view kLog = "Notifications";
// Limits only the first check, which holds back the buttons. The request has no limit, since it
// may have to wait for an answer.
constexpr std::chrono::seconds kCheckLimit{2};

}  // namespace

// The base page is made with empty texts and gets its real ones through setIntro. The status box
// and both buttons must exist before the first render, which uses them unchecked.
NotificationsPermissionScreen::NotificationsPermissionScreen(std::shared_ptr<const AppLocalizations> texts,
                                                             RouteContext context,
                                                             engine::ProviderContainer& container)
    : widgets::ConsentPage(nullptr, "", ""),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container) {
  const AppLocalizations& t = *texts_;
  widgets::setAutomationId(*this, "onboarding.notifications");
  setIntro(t.settingsRowNotifications(), t.onboardingNotifBody(), widgets::Glyph::bell);
  status_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content().pack_start(*status_, Gtk::PACK_SHRINK);
  continue_ = widgets::onboardingButton(t.commonContinue(), widgets::OnboardingButtonKind::filled,
                                        "onboarding.notifications.enable");
  continue_->signal_clicked().connect([this] {
    // The permission is read through the optional only after this test; a press before the first
    // answer or during a running task is ignored.
    if (busy_ || !granted_) return;
    if (*granted_) {
      engine::spawn(finish(), alive_, "notifications continue");
    } else {
      engine::spawn(request(), alive_, "notifications request");
    }
  });
  notNow_ = widgets::onboardingButton(t.commonNotNow(), widgets::OnboardingButtonKind::text,
                                      "onboarding.notifications.skip");
  notNow_->signal_clicked().connect([this] {
    if (!busy_) engine::spawn(finish(), alive_, "notifications not now");
  });
  actions().add(*continue_);
  actions().add(*notNow_);
  // Must come before render: show_all would otherwise bring back the actions that render hides
  // until the answer is known.
  show_all();
  render();
  engine::spawn(checkFirst(), alive_, "notifications check");
}

void NotificationsPermissionScreen::render() {
  const AppLocalizations& t = *texts_;
  widgets::clear(*status_);
  // Comparing the optional itself keeps three cases apart, as an empty one equals neither true nor
  // false. Empty hides the whole action area, false shows both buttons, and true shows the status
  // line with Continue alone.
  if (granted_ == true) {
    auto* line = Gtk::make_managed<widgets::OnboardingStatusLine>(t.onboardingNotifEnabledStatus(),
                                                                  widgets::Glyph::checkCircle);
    widgets::setAutomationId(*line, "onboarding.notifications.status");
    status_->pack_start(*line, Gtk::PACK_SHRINK);
    status_->show_all();
  }
  actions().set_visible(granted_.has_value());
  widgets::setAutomationId(
      *continue_, granted_ == true ? "onboarding.notifications.continue" : "onboarding.notifications.enable");
  continue_->setBusy(busy_);
  continue_->set_sensitive(!busy_);
  notNow_->set_visible(granted_ == false);
  notNow_->set_sensitive(!busy_);
}

engine::Task<void> NotificationsPermissionScreen::checkFirst() {
  const std::shared_ptr<NotificationPermissionService> permission =
      container_.read(notificationPermissionProvider);
  const engine::JobOutcome<bool> answer =
      co_await engine::settle(engine::withTimeout(permission->isGranted(), kCheckLimit));
  if (answer.failed()) {
    devWarn("Failed to check notification permission: " + engine::describeException(answer.error()), kLog);
  }
  // The failure is tested first, so the value is read only when there is one.
  granted_ = !answer.failed() && answer.value();
  render();
}

// A grant does not leave the page: it switches Continue to its second meaning, and the next press
// finishes. After a refusal or a failure the answer is false and the same button asks again.
engine::Task<void> NotificationsPermissionScreen::request() {
  busy_ = true;
  render();
  const std::shared_ptr<NotificationPermissionService> permission =
      container_.read(notificationPermissionProvider);
  const engine::JobOutcome<NotificationPermissionResult> answer =
      co_await engine::settle(permission->request());
  const bool granted = !answer.failed() && answer.value() == NotificationPermissionResult::granted;
  if (answer.failed()) {
    devWarn("Notification permission request failed", kLog, nullptr,
            engine::describeException(answer.error()));
  }
  devInfo(std::string("Notification permission granted: ") + (granted ? "true" : "false"), kLog);
  granted_ = granted;
  busy_ = false;
  render();
}

// The busy flag is cleared only after a failed save. On the other paths the page is being left,
// and the buttons stay locked so that a second press cannot start another save.
engine::Task<void> NotificationsPermissionScreen::finish() {
  busy_ = true;
  render();
  const std::optional<std::string> userId = co_await container_.read(authTokensProvider)->getUserId();
  // With no user id there is nobody to save the completion for, so the user goes to the login and
  // nothing is marked.
  if (!userId || userId->empty()) {
    context_.router().go(routes::login.str());
    co_return;
  }
  engine::Task<void> completing = container_.read(firstRunSavesProvider.notifier()).complete(*userId);
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(completing));
  if (outcome.failed()) {
    devWarn("Failed to save first-run completion", kLog, nullptr, engine::describeException(outcome.error()));
    widgets::AppNotificationOverlay::show(*this, texts_->firstRunSaveFailed(), true);
    busy_ = false;
    render();
    co_return;
  }
  // Dropped only after the save has succeeded and before the next page opens, so that page does
  // not work from the profile read before completion.
  container_.invalidate(profileProvider);
  context_.router().go(routes::build.str());
}

}  // namespace velmora::onboarding
