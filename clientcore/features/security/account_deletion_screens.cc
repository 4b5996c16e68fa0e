/*
 * Two screens that let the user call off a scheduled account deletion through the same
 * cancelDeletion() call. The first builds its widgets once and switches their state; the second
 * rebuilds its column from each status it is given and keeps the last one in `shown_`, so that it
 * can draw it again when `busy_` changes. Button clicks spawn coroutines with `alive_`, and in
 * both screens `busy_` turns away a second cancellation while one is running.
 */
#include "clientcore/features/security/account_deletion_screens.h"

#include <gtkmm/scrolledwindow.h>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/features/security/state/deletion_status_provider.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::security {

namespace {

using parts::ButtonKind;

}  // namespace

AccountDeletionScreen::AccountDeletionScreen(std::shared_ptr<const AppLocalizations> texts,
                                             RouteContext context, engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      auth_(container.read(authServiceProvider)) {
  widgets::setAutomationId(*this, "security.deletion-notice");
  // Must come before the details label, whose text is made once from this value and not refreshed.
  // Without a route state the date stays empty.
  if (context_.routeState()) scheduledFor_ = routeExtraText(context_.routeState()->extra, "scheduled_for");
  const AppLocalizations& t = *texts_;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  column->set_margin_start(24);
  column->set_margin_end(24);
  column->pack_start(*parts::heading(t.settingsAccountdeletionscreenAccountScheduledForDeletion()),
                     Gtk::PACK_SHRINK);
  Gtk::Label* details =
      parts::body(t.accountDeletionScreenDeletionDetails(deletionDateText(scheduledFor_)), true);
  widgets::setAutomationId(*details, "security.deletion-notice.details");
  column->pack_start(*details, Gtk::PACK_SHRINK);
  keep_ = Gtk::make_managed<parts::BusyButton>(t.restoreCancelButton(), ButtonKind::filled,
                                               "security.deletion-notice.keep");
  keep_->signal_clicked().connect([this] { engine::spawn(keepAccount(), alive_, "keep account"); });
  signOut_ =
      parts::button(t.glassNavigationRailLogOut(), ButtonKind::text, "security.deletion-notice.sign-out");
  signOut_->get_style_context()->add_class(std::string(theme::css::kSecondary));
  signOut_->signal_clicked().connect([this] { engine::spawn(signOut(), alive_, "sign out"); });
  column->pack_start(*keep_, Gtk::PACK_SHRINK);
  column->pack_start(*signOut_, Gtk::PACK_SHRINK);
  auto* constrained =
      Gtk::make_managed<widgets::ConstrainedContent>(*column, widgets::ConstrainedContent::kPageWidth);
  auto* center = Gtk::make_managed<widgets::ScrollableCenter>(*constrained);
  pack_start(*Gtk::make_managed<widgets::GradientBackground>(*center), Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// `busy_` is what keepAccount() and signOut() test; the button states show it to the user. Signing
// out is blocked as well, so it cannot start in the middle of a cancellation.
void AccountDeletionScreen::setBusy(bool busy) {
  busy_ = busy;
  keep_->setBusy(busy);
  signOut_->set_sensitive(!busy);
}

engine::Task<void> AccountDeletionScreen::keepAccount() {
  if (busy_) co_return;
  setBusy(true);
  // settle() hands a failure back as an outcome, so the line after it frees the buttons on both
  // paths and the user can try again after an error.
  const engine::JobOutcome<void> outcome = co_await engine::settle(auth_->cancelDeletion());
  setBusy(false);
  if (outcome.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, outcome.error());
    co_return;
  }
  // The notice is given this widget, so it is shown before go() replaces the screen.
  widgets::AppNotificationOverlay::show(
      *this, texts_->settingsAccountdeletionscreenAccountDeletionCancelledSucc(), false, true);
  context_.router().go(routes::actions);
}

engine::Task<void> AccountDeletionScreen::signOut() {
  if (busy_) co_return;
  // Fetched before the wait, so that the step after logout() reads no member of this screen, which
  // the sign-out may have taken away.
  engine::Router& router = context_.router();
  co_await auth_->logout();
  router.go(routes::login);
}

// The base class is initialised before the members, so `*texts` and the title are read before
// std::move empties the parameter.
RestoreAccountScreen::RestoreAccountScreen(std::shared_ptr<const AppLocalizations> texts,
                                           RouteContext context, engine::ProviderContainer& container)
    : SecurityPage(*texts, context, texts->restoreTitle(), "security.restore"),
      texts_(std::move(texts)),
      ref_(container),
      auth_(container.read(authServiceProvider)),
      launcher_(container.read(urlLauncherProvider)) {
  engine::watchWidget(ref_, deletionStatusProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<DeletionStatus>& value) { render(value); });
  show_all();
}

// Replaces the whole column, so no pointer to a widget inside it may be kept from one call to the
// next. keepAccount() passes `*shown_` itself, which makes the first assignment a self-assignment.
void RestoreAccountScreen::render(const engine::AsyncValue<DeletionStatus>& value) {
  shown_ = value;
  clearColumn();
  const AppLocalizations& t = *texts_;
  Gtk::Widget* view = widgets::recoverableWhen<DeletionStatus>(
      value,
      {.data = [this](const DeletionStatus& status) { return bodyFor(status); },
       .loading = [this] { return placeholder(); },
       .retry = [this] { ref_.invalidate(deletionStatusProvider); },
       .errorTitle = t.restoreLoadFailed()},
      t);
  column().pack_start(*view, Gtk::PACK_SHRINK);
  view->show_all();
}

// The real sentences are used as placeholder text. Today's date fills the gaps because the true
// dates are not known until the status has loaded.
Gtk::Widget* RestoreAccountScreen::placeholder() {
  const AppLocalizations& t = *texts_;
  const std::string today = i18n::formatLongDate(std::chrono::system_clock::now());
  auto* ghost = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  ghost->pack_start(*Gtk::make_managed<widgets::PlaceholderParagraph>(t.restoreScheduledTitle(),
                                                                      theme::TextRole::titleLarge),
                    Gtk::PACK_SHRINK);
  ghost->pack_start(*Gtk::make_managed<widgets::PlaceholderParagraph>(
                        t.accountDeletionScreenDeletionDetails(today), theme::TextRole::bodyMedium),
                    Gtk::PACK_SHRINK);
  ghost->pack_start(*Gtk::make_managed<widgets::PlaceholderParagraph>(t.restoreRequestedOn(today),
                                                                      theme::TextRole::bodySmall),
                    Gtk::PACK_SHRINK);
  ghost->pack_start(*Gtk::make_managed<widgets::SkeletonLine>(180, 40, 20), Gtk::PACK_SHRINK);
  ghost->pack_start(*Gtk::make_managed<widgets::SkeletonLine>(140, 40, 20), Gtk::PACK_SHRINK);
  // A vertical box stretches its children to its full width by default; aligning them to the start
  // lets each keep its own width.
  for (Gtk::Widget* child : ghost->get_children()) child->set_halign(Gtk::ALIGN_START);
  auto* view = Gtk::make_managed<widgets::SettingsPlaceholder>(*ghost);
  widgets::setAutomationId(*view, "security.restore.loading");
  return view;
}

// Builds a new box for one of the three states. The caller packs it into the column, and the
// button handlers must not rely on locals of this call other than the router object.
Gtk::Widget* RestoreAccountScreen::bodyFor(const DeletionStatus& status) {
  const AppLocalizations& t = *texts_;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  engine::Router& router = routeContext().router();
  // The click handler runs long after bodyFor() has returned, so it captures the router alone; `t`
  // is needed just while the button is being built.
  auto backToSettings = [&router, &t](ButtonKind kind) {
    Gtk::Button* back = parts::button(t.commonBackToSettings(), kind, "security.restore.back-to-settings");
    back->set_halign(Gtk::ALIGN_START);
    back->signal_clicked().connect([&router] { router.go(routes::settings); });
    return back;
  };
  switch (status.body()) {
    case DeletionStatus::Body::pending: {
      widgets::setAutomationId(*box, "security.restore.pending");
      box->pack_start(*parts::heading(t.restoreScheduledTitle()), Gtk::PACK_SHRINK);
      // Each date is optional and its line is left out when missing. With a scheduled date but no
      // request date, the box holds the heading, the deletion line, the keep button and the way
      // back.
      if (status.scheduledFor)
        box->pack_start(
            *parts::body(t.accountDeletionScreenDeletionDetails(i18n::formatLongDate(*status.scheduledFor))),
            Gtk::PACK_SHRINK);
      if (status.requestedAt)
        box->pack_start(*parts::small(t.restoreRequestedOn(i18n::formatLongDate(*status.requestedAt)),
                                      theme::css::kTextSecondary),
                        Gtk::PACK_SHRINK);
      auto* keep = Gtk::make_managed<parts::BusyButton>(t.restoreCancelButton(), ButtonKind::filled,
                                                        "security.restore.keep");
      keep->set_halign(Gtk::ALIGN_START);
      keep->signal_clicked().connect([this] { engine::spawn(keepAccount(), alive_, "keep account"); });
      box->pack_start(*keep, Gtk::PACK_SHRINK);
      keep->show_all();
      // A rebuilt button knows nothing of a running request, so the flag is applied again here.
      // This is also how keepAccount() turns the busy look on and off.
      keep->setBusy(busy_);
      box->pack_start(*backToSettings(ButtonKind::text), Gtk::PACK_SHRINK);
      break;
    }
    // No keep button in this state: the ways on are a mail to support and the settings page.
    case DeletionStatus::Body::inProgress: {
      widgets::setAutomationId(*box, "security.restore.in-progress");
      box->pack_start(*parts::heading(t.restoreInProgressTitle()), Gtk::PACK_SHRINK);
      box->pack_start(*parts::body(t.restoreInProgressBody(), true), Gtk::PACK_SHRINK);
      Gtk::Button* support =
          parts::button(t.restoreContactSupportButton(), ButtonKind::outlined, "security.restore.support");
      support->set_halign(Gtk::ALIGN_START);
      support->signal_clicked().connect([this] { engine::spawn(emailSupport(), alive_, "support mail"); });
      box->pack_start(*support, Gtk::PACK_SHRINK);
      box->pack_start(*backToSettings(ButtonKind::text), Gtk::PACK_SHRINK);
      break;
    }
    case DeletionStatus::Body::noPending:
      widgets::setAutomationId(*box, "security.restore.none");
      box->pack_start(*parts::heading(t.restoreNoPendingTitle()), Gtk::PACK_SHRINK);
      // Filled here because it is the single action; in the other two states it is a plain text
      // button beside a stronger one.
      box->pack_start(*backToSettings(ButtonKind::filled), Gtk::PACK_SHRINK);
      break;
  }
  return box;
}

// Has no button to switch directly, since render() makes a new one each time. It sets `busy_` and
// draws the last status again instead.
engine::Task<void> RestoreAccountScreen::keepAccount() {
  if (busy_) co_return;
  busy_ = true;
  if (shown_) render(*shown_);
  const engine::JobOutcome<void> outcome = co_await engine::settle(auth_->cancelDeletion());
  busy_ = false;
  // `shown_` may have been replaced by a newer status during the wait, so this draws the latest
  // one rather than the one the user clicked on. It comes before the error check, so a failed
  // attempt leaves a usable button.
  if (shown_) render(*shown_);
  if (outcome.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, outcome.error());
    co_return;
  }
  widgets::AppNotificationOverlay::show(
      *this, texts_->settingsAccountdeletionscreenAccountDeletionCancelledSucc(), false, true);
  routeContext().router().go(routes::settings);
}

engine::Task<void> RestoreAccountScreen::emailSupport() {
  // Stays false both when there is no launcher and when the launch fails, so the two cases end in
  // the same notice.
  bool opened = false;
  if (launcher_) {
    const std::string mail = "mailto:" + Env::supportEmail();
    const engine::JobOutcome<void> launched = co_await engine::settle(launcher_->launch(mail));
    opened = !launched.failed();
  }
  if (!opened) widgets::showLinkFailureNotification(*this, *texts_);
}

}  // namespace velmora::security
