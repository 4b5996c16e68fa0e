/*
 * Turns each PasskeysState into a freshly built column and sends the user's actions back to the
 * passkeys notifier. Loading, removing and registering all go through that notifier, and what they
 * change comes back through the watch on passkeysProvider, which calls render(). No method here
 * edits the shown rows directly. The two coroutines wait for their request only to report how it
 * ended, in a notification over the page.
 */
#include "clientcore/features/security/passkeys_screen.h"

#include <gtkmm/spinner.h>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/security/state/passkeys_notifier.h"
#include "clientcore/features/security/widgets/security_parts.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::security {

namespace {

// Failures reported by this page are logged under the notifier's own name, so both appear under
// one logger.
constexpr std::string_view kLogger = PasskeysNotifier::kLogName;

}  // namespace

// The base is initialised before the members, so *texts and the title are read while the pointer
// is still set; only then is it moved into texts_. The callback given to the base uses ref_ and
// alive_, which do not exist yet at that point, so it must not run until construction is done. The
// watch is set up before reload(), so the state changes of the first load reach render().
PasskeysScreen::PasskeysScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                               engine::ProviderContainer& container)
    : SecurityPage(*texts, context, texts->passkeysScreenTitle(), "security.passkeys", [this] { reload(); }),
      texts_(std::move(texts)),
      ref_(container) {
  column().set_spacing(16);
  engine::watchWidget(ref_, passkeysProvider, GTK_WIDGET(gobj()),
                      [this](const PasskeysState& state) { render(state); });
  show_all();
  reload();
}

// Shared by the constructor, the page's refresh action and the retry button of the error block.
void PasskeysScreen::reload() {
  engine::spawn(ref_.read(passkeysProvider.notifier()).load(), alive_, "passkeys");
}

// Rebuilds everything below the title for one state. Loading wins over the rest, while error and
// list are independent: an error with a list gives the error block, the rows and the add button;
// an error without a list gives the block alone; an empty list gives just the add button. Because
// loading hides the list, a reload can keep the rows on screen only if the state leaves loading
// false meanwhile.
void PasskeysScreen::render(const PasskeysState& state) {
  clearColumn();
  const AppLocalizations& t = *texts_;
  Gtk::Box& box = column();
  box.pack_start(*parts::body(t.settingsPasskeysscreenUseFaceIdTouchIdOrFingerprin(), true),
                 Gtk::PACK_SHRINK);
  if (state.loading) {
    auto* skeleton = Gtk::make_managed<widgets::ListRowSkeleton>(1);
    widgets::setAutomationId(*skeleton, "security.passkeys.loading");
    box.pack_start(*skeleton, Gtk::PACK_SHRINK);
    // GTK 3 widgets start hidden and this branch returns before the show_all() at the end, so it
    // needs its own.
    box.show_all();
    return;
  }
  if (state.error) {
    box.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                       state.error, [this] { reload(); }, t,
                       widgets::RecoveryErrorOptions{.errorTitle = t.passkeysLoadFailed(),
                                                     .fallbackMessage = t.commonConnectionErrorRetry()}),
                   Gtk::PACK_SHRINK);
  }
  if (state.list && !state.list->empty()) {
    std::vector<Gtk::Widget*> rows;
    for (const PasskeyInfo& passkey : *state.list) {
      std::optional<std::string> subtitle;
      // The last use takes precedence over the creation date. A passkey created in March and used
      // in May shows only the May date; one without a last use shows March; with neither time the
      // row has no subtitle.
      if (auto used = passkey.lastUsedAtTime()) {
        subtitle = t.passkeysScreenLastUsed(i18n::formatShortDateWithYear(*used));
      } else if (auto created = passkey.createdAtTime()) {
        subtitle = t.passkeysScreenCreated(i18n::formatShortDateWithYear(*created));
      }
      auto* removeButton = Gtk::make_managed<Gtk::Button>();
      removeButton->set_image(*widgets::makeGlyph(widgets::Glyph::trash, 16));
      removeButton->get_style_context()->add_class(std::string(theme::css::kIconButton));
      removeButton->set_tooltip_text(t.passkeysRemoveTooltip());
      widgets::setAccessibleName(*removeButton, t.passkeysRemoveTooltip());
      widgets::setAutomationId(*removeButton, "security.passkeys.remove." + passkey.credentialId);
      // The lambda keeps its own copy of the passkey, since the loop's reference points into a
      // state that a later change may replace. removePasskey() takes its argument by value for a
      // similar reason: the coroutine then owns its data even if render() rebuilds the rows, and
      // this button with them, while the dialog is open.
      removeButton->signal_clicked().connect(
          [this, passkey] { engine::spawn(removePasskey(passkey), alive_, "remove passkey"); });
      auto* row = Gtk::make_managed<widgets::AppListTile>(
          t, widgets::AppListTileOptions{.leading = parts::rowIcon(parts::kPasskeyIcon),
                                         .title = passkey.displayName,
                                         .subtitle = subtitle,
                                         .trailing = removeButton});
      widgets::setAutomationId(*row, "security.passkeys.row." + passkey.credentialId);
      rows.push_back(row);
    }
    box.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  }
  // Adding is offered once a list is known, even an empty one or one shown under an error, but not
  // before that.
  if (state.list) {
    auto* add = Gtk::make_managed<Gtk::Button>();
    add->get_style_context()->add_class(std::string(theme::css::kFilledButton));
    widgets::setAutomationId(*add, "security.passkeys.add");
    const std::string label =
        state.registering ? t.passkeysScreenRegistering() : t.passkeysScreenRegisterNew();
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    if (state.registering) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_size_request(16, 16);
      spinner->start();
      content->pack_start(*spinner, Gtk::PACK_SHRINK);
    } else {
      content->pack_start(*widgets::makeGlyph(widgets::Glyph::plus, 16), Gtk::PACK_SHRINK);
    }
    content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
    add->add(*content);
    // The button holds a box with an icon and a label instead of a label of its own, so its
    // accessible name is set explicitly and follows the registering state.
    widgets::setAccessibleName(*add, label);
    // While a registration runs the button cannot be clicked, which keeps a second one from being
    // started here.
    add->set_sensitive(!state.registering);
    add->set_halign(Gtk::ALIGN_START);
    add->signal_clicked().connect([this] { engine::spawn(addPasskey(), alive_, "add passkey"); });
    box.pack_start(*add, Gtk::PACK_SHRINK);
  }
  box.show_all();
}

// Asks first, then removes by credentialId, so two passkeys with the same display name are not
// confused. Declining ends it without a request or a notification. The row is not taken out here;
// it goes when the notifier's state changes.
engine::Task<void> PasskeysScreen::removePasskey(PasskeyInfo passkey) {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  widgets::ConfirmDialog dialog{.title = t.settingsPasskeysscreenDeletePasskey(),
                                .message = t.passkeysScreenRemoveConfirmBody(passkey.displayName),
                                .confirmLabel = t.passkeysRemoveTooltip(),
                                .destructive = true};
  const bool confirmed = co_await widgets::showAppConfirmDialog(context, std::move(dialog));
  if (!confirmed) co_return;
  engine::Task<void> removal = ref_.read(passkeysProvider.notifier()).remove(passkey.credentialId);
  // settle() hands a failure back as an outcome, so it can be shown as a notification instead of
  // leaving the coroutine as an exception.
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(removal));
  if (outcome.failed()) {
    widgets::warnAndShowApiError(*this, t, outcome.error(), "Failed to delete passkey", kLogger);
    co_return;
  }
  widgets::AppNotificationOverlay::show(*this, t.settingsPasskeysscreenPasskeyDeleted(), false, true);
}

// Has three ends: a failure shows the error, false ends silently, and true shows the success
// message.
engine::Task<void> PasskeysScreen::addPasskey() {
  engine::Task<bool> registration = ref_.read(passkeysProvider.notifier()).registerNew();
  engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(registration));
  if (outcome.failed()) {
    widgets::warnAndShowApiError(*this, *texts_, outcome.error(), "Failed to register passkey", kLogger);
    co_return;
  }
  // The value is read only after failed() has been ruled out, as a failed outcome has none to
  // give.
  if (!outcome.value()) co_return;
  widgets::AppNotificationOverlay::show(*this, texts_->settingsPasskeysscreenPasskeyRegisteredSuccessfull(),
                                        false, true);
}

}  // namespace velmora::security
