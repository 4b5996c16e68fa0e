/*
 * Builds the device limit page and keeps it in step with deviceLimitProvider. The title stays in
 * place while render() rebuilds body_ from the current state, and frame() moves the sign-out
 * button between the card and the bottom bar as the window's size class changes. A click on a row
 * leads through a dialog to the notifier, and the outcome comes back as a state change that
 * removalChanged() turns into notifications or the end of the sign-in. Coroutines are started
 * under alive_, and those that go on to use the screen after a long wait test a weak token first.
 */
#include "clientcore/features/devices/device_management_screen.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/finish_sign_in_checks.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/device_list_tile.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::devices {
namespace {

constexpr int kMaxWidth = 600;
constexpr int kDividerIndent = 60;

// Two shimmering lines in the room of the limit text while the first load runs.
Gtk::Widget* limitTextPlaceholder() {
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  lines->set_spacing(8);
  const double height = theme::textStyle(theme::TextRole::bodyLarge).size * 0.75;
  auto* full = Gtk::make_managed<widgets::SkeletonLine>(std::nullopt, height, 4);
  auto* part = Gtk::make_managed<widgets::SkeletonLine>(std::nullopt, height, 4);
  part->set_halign(Gtk::ALIGN_START);
  // The second line takes 60 % of the box's width, known only once GTK has allocated it: 500 px
  // gives 300. The comparison keeps a line that already has its width from requesting yet another
  // resize on each allocation.
  part->signal_size_allocate().connect([part, lines](Gtk::Allocation&) {
    const int width = static_cast<int>(lines->get_allocated_width() * 0.6);
    if (part->get_width() != width) part->set_size_request(width, -1);
  });
  lines->pack_start(*full, Gtk::PACK_SHRINK);
  lines->pack_start(*part, Gtk::PACK_SHRINK);
  auto* shimmer = Gtk::make_managed<widgets::ShimmerLoading>(*lines);
  widgets::hideFromAssistiveTechnology(*shimmer);
  return shimmer;
}

}  // namespace

DeviceManagementScreen::DeviceManagementScreen(engine::Router& router, engine::ProviderContainer& container,
                                               std::shared_ptr<const AppLocalizations> texts,
                                               std::optional<OAuthLinkRequest> link)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      router_(router),
      texts_(std::move(texts)),
      link_(std::move(link)),
      auth_(container.read(authServiceProvider)),
      ref_(container) {
  widgets::setAutomationId(*this, "devices.limit");
  content_.set_spacing(0);
  auto* title = Gtk::make_managed<Gtk::Label>(texts_->devicesDevicemanagementscreenDeviceLimitReached());
  theme::applyTextRole(*title, theme::TextRole::headlineSmall);
  title->set_xalign(0.0F);
  title->set_line_wrap(true);
  widgets::markHeading(*title);
  content_.pack_start(*title, Gtk::PACK_SHRINK);
  content_.pack_start(body_, Gtk::PACK_SHRINK);
  constrained_ = Gtk::make_managed<widgets::ConstrainedContent>(content_, kMaxWidth);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Without horizontal scrolling the content has to fit the window's width, so the labels wrap;
  // only the height scrolls.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*constrained_);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

  signOut_.set_label(texts_->devicesDevicemanagementscreenSignOutInstead());
  signOut_.get_style_context()->add_class(std::string(theme::css::kTextButton));
  widgets::setAutomationId(signOut_, "devices.limit.sign_out");
  signOut_.signal_clicked().connect([this] { engine::spawn(runSignOut(), alive_, "sign out instead"); });
  bar_.set_margin_start(16);
  bar_.set_margin_end(16);
  bar_.set_margin_top(8);
  bar_.set_margin_bottom(16);
  barFrame_ = Gtk::make_managed<widgets::ConstrainedContent>(bar_, kMaxWidth);
  // Keeps the show_all() at the end of the constructor from revealing the bar in card layout,
  // where it is empty. From here on only frame() shows or hides it.
  barFrame_->set_no_show_all(true);
  pack_end(*barFrame_, Gtk::PACK_SHRINK);

  // The desktop form of pull-to-refresh.
  widgets::refreshOnF5(*this, [this] { reload(); });
  // In a window wide enough for the sign-in screens' card, the content takes the same card.
  sizeClass_ =
      std::make_unique<adaptive::SizeClassWatcher>(*this, [this](adaptive::WindowSizeClass sizeClass) {
        frame(sizeClass >= adaptive::WindowSizeClass::expanded);
      });
  // The button has no parent until frame() has run, so the first layout can't wait for a change of
  // size. The comparison relies on the size classes being ordered from narrow to wide.
  frame(sizeClass_->current() >= adaptive::WindowSizeClass::expanded);
  engine::watchWidget(ref_, deviceLimitProvider, GTK_WIDGET(gobj()),
                      [this](const DeviceLimitState&) { render(); });
  // A removal's outcome, told once.
  removals_ = container.listen(deviceLimitProvider, [this](const std::optional<DeviceLimitState>& before,
                                                           const DeviceLimitState& now) {
    if (before) removalChanged(*before, now);
  });
  show_all();
  reload();
}

// Const so that state() can use it, which works because ref_ is mutable.
DeviceLimitNotifier& DeviceManagementScreen::devices() const {
  return ref_.read(deviceLimitProvider.notifier());
}

const DeviceListState& DeviceManagementScreen::state() const { return devices().state().list; }

void DeviceManagementScreen::frame(bool card) {
  // The sign-in screens' card: the surface with its border, 16 px inside, 40 px from the sides and 32 px
  // from the top and bottom, in the middle of the page, the way out at its foot; without it, the content on
  // the page background 16 px from the sides and the way out in a bar at the bottom of the window.
  theme::setCssClass(content_, theme::css::kFormCard, card);
  content_.set_margin_start(card ? 40 : 16);
  content_.set_margin_end(card ? 40 : 16);
  content_.set_margin_top(card ? 32 : 24);
  content_.set_margin_bottom(card ? 32 : 24);
  constrained_->set_valign(card ? Gtk::ALIGN_CENTER : Gtk::ALIGN_FILL);
  // There is one sign-out button for both layouts, and its parent tells which layout is in place.
  // Calling frame() again with the same value leaves the button where it is and only sets the
  // margins again.
  Gtk::Box& holder = card ? content_ : bar_;
  if (signOut_.get_parent() != &holder) {
    // GTK allows a widget one parent, so the button must leave the old box before it is packed
    // into the new one. It survives the removal because it is a member of the screen and not a
    // managed widget.
    if (Gtk::Container* parent = signOut_.get_parent()) parent->remove(signOut_);
    holder.pack_end(signOut_, Gtk::PACK_SHRINK);
    signOut_.set_margin_top(card ? 16 : 0);
    signOut_.show();
  }
  if (card) {
    barFrame_->hide();
  } else {
    // show_all() stops at a widget that keeps its own visibility: the bar is shown part by part.
    bar_.show_all();
    barFrame_->show();
  }
}

void DeviceManagementScreen::reload() { engine::spawn(devices().load(), alive_, "load devices"); }

void DeviceManagementScreen::render() {
  // The local hides the method of the same name, hence the explicit this.
  const DeviceListState& state = this->state();
  // Everything in body_ is built anew for each state, so no pointer to a row or label may be kept
  // from one render to the next.
  widgets::clear(body_);
  body_.set_spacing(0);
  if (!state.devices) {
    // Only while the first load runs: a failed one shows its error and retry below instead.
    if (state.loading) {
      auto* placeholder = limitTextPlaceholder();
      placeholder->set_margin_top(8);
      widgets::setAutomationId(*placeholder, "devices.limit.loading");
      body_.pack_start(*placeholder, Gtk::PACK_SHRINK);
    }
  } else {
    auto* limit = Gtk::make_managed<Gtk::Label>(texts_->deviceLimitReachedBody(
        static_cast<int>(state.deviceLimit), std::to_string(state.activeCount)));
    theme::applyTextRole(*limit, theme::TextRole::bodyLarge);
    limit->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    limit->set_line_wrap(true);
    limit->set_xalign(0.0F);
    limit->set_margin_top(8);
    body_.pack_start(*limit, Gtk::PACK_SHRINK);
  }
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(-1, 24);
  body_.pack_start(*gap, Gtk::PACK_SHRINK);

  // The skeleton stands in only for a list that has never arrived. Otherwise the error and the
  // list are decided separately: a failed first load shows the error alone, while a failed reload
  // shows it above the devices that were kept.
  if (!state.devices && state.loading) {
    widgets::GroupedRowsOptions skeleton;
    skeleton.rowsPerCard = {3};
    body_.pack_start(*Gtk::make_managed<widgets::GroupedRowsSkeleton>(skeleton), Gtk::PACK_SHRINK);
  } else {
    if (state.loadError) {
      auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
          state.loadError, [this] { reload(); }, *texts_,
          widgets::RecoveryErrorOptions{.errorTitle = texts_->devicesLoadFailed()});
      error->set_margin_bottom(16);
      body_.pack_start(*error, Gtk::PACK_SHRINK);
    }
    // An empty list is an answer and gets the empty state; an unset one has no answer yet and adds
    // nothing here.
    if (state.devices && state.devices->empty()) {
      body_.pack_start(*Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
                           .icon = widgets::Glyph::devices,
                           .title = texts_->devicesDevicemanagementscreenNoDevicesFound()}),
                       Gtk::PACK_SHRINK);
    } else if (state.devices) {
      std::vector<Gtk::Widget*> rows;
      for (const DeviceInfo& device : *state.devices) {
        const bool removing = state.removalBusy(device.deviceId);
        auto* tile = Gtk::make_managed<widgets::DeviceListTile>(
            *texts_, device, removing, [this, id = device.deviceId] { removeDevice(id); });
        rows.push_back(tile);
      }
      body_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, kDividerIndent), Gtk::PACK_SHRINK);
    }
  }
  // GTK 3 widgets start hidden, and the constructor's show_all() doesn't reach children that are
  // added later.
  body_.show_all();
}

void DeviceManagementScreen::removeDevice(const std::string& deviceId) {
  // A device whose removal is already under way gets no second dialog.
  if (state().removalBusy(deviceId)) return;
  engine::spawn(runRemove(deviceId), alive_, "remove device");
}

// The id is taken by value because the coroutine outlasts the call: the caller's string belongs to
// a row's handler, which render() can destroy while the dialog is open.
engine::Task<void> DeviceManagementScreen::runRemove(std::string deviceId) {
  widgets::ModalContext modal{router_.rootNavigator(), texts_, *this};
  const bool confirmed = co_await widgets::showRemoveDeviceDialog(modal);
  // One removal at a time (the list is reloaded after each): one confirmed meanwhile waits for its turn,
  // its row busy, and follows.
  if (confirmed) devices().remove(std::move(deviceId));
}

void DeviceManagementScreen::removalChanged(const DeviceLimitState& before, const DeviceLimitState& now) {
  // Each outcome is found by comparing a value with the one before, so a state change that only
  // touches the list, such as loading turning false, tells nothing. The three tests are
  // independent, and one change can pass more than one of them.
  if (now.failed != before.failed) widgets::showApiErrorNotification(*this, *texts_, now.failure);
  if (now.removed != before.removed)
    showSuccess(texts_->devicesDevicemanagementscreenDeviceRemovedSuccessfully());
  // The session is tested before it is dereferenced, and finishSignIn() receives its own copy, so
  // later state changes don't affect a sign-in that is finishing.
  if (now.granted != before.granted && now.fullAccess)
    engine::spawn(finishSignIn(*now.fullAccess), alive_, "finish sign-in");
}

engine::Task<void> DeviceManagementScreen::finishSignIn(AuthTokenResponse session) {
  // Taken before the wait and kept in the coroutine's frame: if the screen is destroyed meanwhile,
  // alive_ is gone with it and couldn't be asked, whereas the weak token still can.
  engine::AliveToken::Weak alive = alive_.weak();
  SignInChecksContext checks{*texts_, *this};
  const bool navigated = co_await finishSignInChecks(checks, *auth_, link_, std::move(session));
  // The checks may have taken the session elsewhere (the deletion notice, the device limit again).
  if (!alive || navigated) co_return;
  showSuccess(texts_->devicesDevicemanagementscreenDeviceRemovedFullAccessResto());
  router_.go(routes::splash);
}

engine::Task<void> DeviceManagementScreen::runSignOut() {
  engine::AliveToken::Weak alive = alive_.weak();
  // The login page is opened only after the logout has finished, and only if the screen still
  // exists by then, since router_ is read through it.
  co_await auth_->logout();
  if (alive) router_.go(routes::login);
}

void DeviceManagementScreen::showError(const std::string& message) {
  widgets::AppNotificationOverlay::show(*this, message, true);
}

void DeviceManagementScreen::showSuccess(const std::string& message) {
  widgets::AppNotificationOverlay::show(*this, message, false, true);
}

}  // namespace velmora::devices
