#include "clientcore/features/numbers/widgets/number_order_recovery_panel.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <utility>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/numbers/state/number_order_messages.h"
#include "clientcore/features/numbers/widgets/number_page_parts.h"
#include "engine/async/failure_is.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::numbers {
namespace {

Gtk::Button* button(const std::string& label, std::string_view style, const std::string& id) {
  auto* b = Gtk::make_managed<Gtk::Button>(label);
  b->get_style_context()->add_class(std::string(style));
  widgets::setAutomationId(*b, id);
  return b;
}

}  // namespace

NumberOrderRecoveryPanel::NumberOrderRecoveryPanel(std::shared_ptr<const AppLocalizations> texts,
                                                   engine::ProviderContainer& container,
                                                   NumberOrderRecoveryPanelOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      ref_(container),
      options_(std::move(options)) {
  widgets::setAutomationId(*this, "numbers.orderRecovery");
  engine::watchWidget(ref_, numberOrderProvider, GTK_WIDGET(gobj()),
                      [this](const NumberOrderState& state) { render(state); });
}

NumberOrderNotifier& NumberOrderRecoveryPanel::orders() { return ref_.read(numberOrderProvider.notifier()); }

engine::Task<void> NumberOrderRecoveryPanel::acknowledge() {
  engine::Task<std::optional<AcknowledgedOrder>> acknowledging = orders().acknowledge();
  const std::optional<AcknowledgedOrder> done = co_await std::move(acknowledging);
  // Last: the host may leave the page, and this panel with it.
  if (done && options_.finished) options_.finished(*done);
}

engine::Task<void> NumberOrderRecoveryPanel::confirmDiscard() {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context{options_.navigator(), texts_, *this};
  widgets::ConfirmDialog dialog{.title = t.numberOrderDiscardTitle(),
                                .message = t.numberOrderDiscardBody(),
                                .confirmLabel = t.numberOrderDiscard(),
                                .destructive = true};
  const bool confirmed = co_await widgets::showAppConfirmDialog(context, std::move(dialog));
  if (!confirmed) co_return;
  engine::Task<void> discarding = orders().discard();
  co_await std::move(discarding);
}

std::optional<std::string> NumberOrderRecoveryPanel::failureMessage(const NumberOrderState& state) const {
  const AppLocalizations& t = *texts_;
  const std::exception_ptr error = state.shownError();
  if (engine::failureIs<RecordStorageException>(error)) return t.prepaidRequestStorageUnavailable();
  if (!state.pending && engine::failureIs<NumberOrderRejected>(error)) {
    try {
      std::rethrow_exception(error);
    } catch (const NumberOrderRejected& rejected) {
      return rejected.code() == "did_slot_cooldown"
                 ? numberRentalCooldownRefusal(t, rejected.didNextSlotAvailableAt())
                 : t.numberOrderRejected();
    }
  }
  if (error && !engine::failureIs<PendingNumberOrderExists>(error)) return t.numberOrderUnknown();
  return std::nullopt;
}

std::string NumberOrderRecoveryPanel::statusLine(const NumberOrderState& state) const {
  const AppLocalizations& t = *texts_;
  const std::optional<NumberOrderResult>& held = state.held;
  if (state.notFound) return t.numberOrderNotFound();
  if (held && held->status() == "acquired")
    return held->isAcquired() ? t.numberOrderAcquired() : t.numberOrderProjection();
  if (held && held->status() == "cancelled" && held->code() == "did_slot_cooldown")
    return numberRentalCooldownRefusal(t, held->didNextSlotAvailableAt());
  if (held && (held->status() == "cancelled" || held->status() == "failed")) return t.numberOrderFailed();
  if (held && (held->status() == "released" || held->status() == "releasing")) return t.numberOrderReleased();
  return t.numberOrderPending();
}

void NumberOrderRecoveryPanel::addPendingOrder(Gtk::Box& body, widgets::WrapBox& buttons,
                                               const NumberOrderState& state) {
  const AppLocalizations& t = *texts_;
  const NumberOrderRequest& pending = *state.pending;
  const bool working = state.loading || state.acting;
  auto* number = textLine(PhoneNumberService::formatForDisplayLtr(pending.phoneNumber()));
  number->get_style_context()->add_class("app-title-medium");
  body.pack_start(*number, Gtk::PACK_SHRINK);
  body.pack_start(*textLine(t.numberOrderRecoveryBody(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  auto* status = textLine(statusLine(state));
  widgets::setAutomationId(*status, "numbers.orderRecovery.status");
  body.pack_start(*status, Gtk::PACK_SHRINK);

  auto* check =
      button(t.numberReleaseCheckStatus(), theme::css::kOutlinedButton, "numbers.orderRecovery.check");
  check->set_sensitive(!working);
  check->signal_clicked().connect([this] { engine::spawn(orders().check(), alive_, "check number order"); });
  buttons.add(*check);
  if (!state.held && pending.attempts() < journal_fields::kMaxAttempts) {
    auto* retry = button(t.numberOrderRetry(), theme::css::kOutlinedButton, "numbers.orderRecovery.retry");
    retry->set_sensitive(!working && !engine::failureIs<RecordStorageException>(state.shownError()));
    retry->signal_clicked().connect(
        [this] { engine::spawn(orders().resend(), alive_, "resend number order"); });
    buttons.add(*retry);
  }
  if (state.held && state.held->isTerminal()) {
    auto* done =
        button(t.numberOrderAcknowledge(), theme::css::kFilledButton, "numbers.orderRecovery.acknowledge");
    done->set_sensitive(!working);
    done->signal_clicked().connect(
        [this] { engine::spawn(acknowledge(), alive_, "acknowledge number order"); });
    buttons.add(*done);
  }
}

void NumberOrderRecoveryPanel::addDiscard(Gtk::Box& body, widgets::WrapBox& buttons) {
  const AppLocalizations& t = *texts_;
  body.pack_start(*textLine(t.numberOrderDiscardBody(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  auto* discard = button(t.numberOrderDiscard(), theme::css::kTextButton, "numbers.orderRecovery.discard");
  discard->signal_clicked().connect(
      [this] { engine::spawn(confirmDiscard(), alive_, "discard number order"); });
  buttons.add(*discard);
}

void NumberOrderRecoveryPanel::render(const NumberOrderState& state) {
  widgets::clear(*this);
  if (state.unavailable) {
    pack_start(*textLine(texts_->prepaidRequestStorageUnavailable(), theme::css::kDangerText),
               Gtk::PACK_SHRINK);
    show_all();
    return;
  }
  if (state.quiet()) {
    hide();
    return;
  }
  const AppLocalizations& t = *texts_;
  const bool working = state.loading || state.acting;
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* title = textLine(t.numberOrderRecoveryTitle());
  title->get_style_context()->add_class("app-title-small");
  widgets::markHeading(*title);
  body->pack_start(*title, Gtk::PACK_SHRINK);
  if (working) {
    auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
    progress->pulse();
    body->pack_start(*progress, Gtk::PACK_SHRINK);
  }
  if (const std::optional<std::string> message = failureMessage(state)) {
    auto* text = textLine(*message, theme::css::kDangerText);
    widgets::setAutomationId(*text, "numbers.orderRecovery.message");
    widgets::markLiveRegion(*text);
    body->pack_start(*text, Gtk::PACK_SHRINK);
  }
  auto* buttons = Gtk::make_managed<widgets::WrapBox>(8, 8);
  if (state.pending) {
    addPendingOrder(*body, *buttons, state);
  } else if (!working && state.shownError()) {
    auto* reload = button(t.commonRetry(), theme::css::kOutlinedButton, "numbers.orderRecovery.reload");
    reload->signal_clicked().connect([this] { orders().reload(); });
    buttons->add(*reload);
  }
  if (state.canDiscard && !working) addDiscard(*body, *buttons);
  body->pack_start(*buttons, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<widgets::AppCard>(*body);
  card->set_margin_bottom(12);
  pack_start(*card, Gtk::PACK_SHRINK);
  show_all();
}

}  // namespace velmora::numbers
