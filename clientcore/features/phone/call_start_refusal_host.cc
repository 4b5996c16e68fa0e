/*
 * Watches the stored call-start refusal and turns it into a modal dialog. A newly stored refusal
 * and the host's construction lead to maybeShow after the next frame, a return to the resumed
 * state leads there directly. maybeShow drops, keeps or consumes the refusal; for a consumed one
 * it spawns a coroutine that shows the dialog, waits for the choice and calls maybeShow again.
 * showing_ is the gate between these paths: while it is set, new refusals stay in the provider.
 */
#include "clientcore/features/phone/call_start_refusal_host.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <optional>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/phone/in_call/state/in_call_rules.h"
#include "engine/async/clock.h"
#include "engine/async/frame_scheduler.h"
#include "engine/async/spawn.h"

namespace velmora::phone::calls {
namespace {

// The dialog's content: title, message, Close and the refusal's action; it closes with true for the action.
Gtk::Widget* refusalContent(const AppLocalizations& t, const PrepaidRefusal& refusal,
                            engine::DialogHandle handle) {
  // Managed widgets belong to the container they are packed into, so nothing here is deleted by
  // hand; the returned column passes to the dialog.
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  widgets::setAutomationId(*column, "call.refusalDialog");
  auto* title = Gtk::make_managed<Gtk::Label>(t.prepaidCallRefusedTitle());
  title->set_xalign(0);
  theme::applyTextRole(*title, theme::TextRole::titleLarge);
  widgets::markHeading(*title);
  column->pack_start(*title, Gtk::PACK_SHRINK);
  auto* message = Gtk::make_managed<Gtk::Label>(refusal.callMessage(t));
  message->set_xalign(0);
  widgets::wrapLines(*message);
  theme::applyTextRole(*message, theme::TextRole::bodyMedium);
  column->pack_start(*message, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_END);
  buttons->set_margin_top(8);
  Gtk::Button* close = widgets::dialogCancelButton(t.commonClose());
  widgets::setAutomationId(*close, "call.refusalDialog.close");
  // Each button holds its own copy of the handle. The lambdas are mutable because a captured copy
  // is const otherwise.
  close->signal_clicked().connect([handle]() mutable { handle.close(false); });
  buttons->pack_start(*close, Gtk::PACK_SHRINK);
  // A refusal without an action label leaves Close as the only button.
  if (const std::optional<std::string> action = refusal.actionLabel(t)) {
    auto* go = Gtk::make_managed<Gtk::Button>(*action);
    theme::setCssClass(*go, theme::css::kFilledButton);
    widgets::setAutomationId(*go, "call.refusalDialog.action");
    go->signal_clicked().connect([handle]() mutable { handle.close(true); });
    buttons->pack_start(*go, Gtk::PACK_SHRINK);
  }
  column->pack_start(*buttons, Gtk::PACK_SHRINK);
  // GTK 3 widgets start hidden, so the whole tree has to be shown once it is built.
  column->show_all();
  return column;
}

}  // namespace

CallStartRefusalHost::CallStartRefusalHost(engine::ProviderContainer& container, engine::Router& router,
                                           Gtk::Widget& root,
                                           std::function<std::shared_ptr<const AppLocalizations>()> texts)
    : container_(container), router_(router), root_(root), texts_(std::move(texts)) {
  // maybeShow clears the provider itself, and that change can arrive here too; the test for a
  // value keeps it from scheduling another look.
  refusals_ =
      container_.listen(callStartRefusalProvider, [this](const std::optional<std::optional<PrepaidRefusal>>&,
                                                         const std::optional<PrepaidRefusal>& refusal) {
        if (refusal) later();
      });
  lifecycle_ = container_.read(appLifecycleProvider)->changes().listen([this](AppLifecycleState state) {
    if (state == AppLifecycleState::resumed) maybeShow();
  });
  // A refusal stored before the host stood is shown after its first frame.
  later();
}

void CallStartRefusalHost::later() {
  // The host may be destroyed before the frame comes, so the callback checks the token before it
  // touches `this`.
  engine::addPostFrameCallback([this, alive = alive_.weak()] {
    if (alive) maybeShow();
  });
}

void CallStartRefusalHost::maybeShow() {
  // The refusal stays stored here; the coroutine of the open dialog picks it up when it ends.
  if (showing_) return;
  // Kept as a local value, because the stored one is cleared below while this one is still needed.
  const std::optional<PrepaidRefusal> refusal = container_.read(callStartRefusalProvider);
  if (!refusal) return;
  auto& stored = container_.read(callStartRefusalProvider.notifier());
  // Age is tested before the lifecycle, so an outdated refusal is dropped even while the
  // application is in the background.
  if (refusalIsStale(*refusal, engine::Clock::current().now())) {
    devInfo("Stale call-start refusal dropped", "CallStartRefusalHost");
    stored.set(std::nullopt);
    return;
  }
  // Not in front: the refusal is left in place and the lifecycle listener tries again on resume.
  if (container_.read(appLifecycleProvider)->state() != AppLifecycleState::resumed) return;
  // Consumed now: each refusal is shown once.
  stored.set(std::nullopt);
  if (refusal->kind() == PrepaidRefusalKind::pricingUnavailable) container_.invalidate(subscriptionsProvider);
  // Set before the coroutine is spawned, so no second dialog can start in between.
  showing_ = true;
  const std::string location = prepaidRefusalLocation(*refusal);
  const std::shared_ptr<const AppLocalizations> texts = texts_();
  // The lambda captures nothing and takes its data as parameters, since those are kept in the
  // coroutine frame, while captures would vanish with the temporary lambda at the end of this
  // statement.
  engine::spawn(
      [](CallStartRefusalHost& host, PrepaidRefusal refusal, std::string location,
         std::shared_ptr<const AppLocalizations> texts) -> engine::Task<void> {
        widgets::ModalContext context{host.router_.rootNavigator(), texts, host.root_};
        widgets::ModalContent content = [texts, refusal](engine::DialogHandle handle) {
          return refusalContent(*texts, refusal, std::move(handle));
        };
        widgets::AppDialogOptions options{.accessibleTitle = texts->prepaidCallRefusedTitle()};
        engine::Task<std::optional<bool>> dialog =
            widgets::showAppDialog<bool>(context, std::move(content), std::move(options));
        const std::optional<bool> chosen = co_await std::move(dialog);
        // Has to be cleared before the maybeShow below, which would otherwise return at once.
        host.showing_ = false;
        // A dialog closed without a choice gives no value and counts like Close.
        if (chosen.value_or(false)) host.router_.push(location);
        // A refusal stored while the dialog was open comes next.
        host.maybeShow();
      }(*this, *refusal, location, texts),
      alive_, "call start refusal dialog");
}

}  // namespace velmora::phone::calls
