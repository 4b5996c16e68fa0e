#include "clientcore/features/numbers/widgets/number_order_recovery_panel.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <utility>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/journaled_request_fields.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/numbers/state/number_order_messages.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::numbers {
namespace {

Gtk::Label* line(const std::string& text, std::string_view cssClass = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  if (!cssClass.empty()) label->get_style_context()->add_class(std::string(cssClass));
  return label;
}

Gtk::Button* button(const std::string& label, std::string_view style, const std::string& id) {
  auto* b = Gtk::make_managed<Gtk::Button>(label);
  b->get_style_context()->add_class(std::string(style));
  widgets::setAutomationId(*b, id);
  return b;
}

template <typename E>
bool holds(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const E&) {
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace

NumberOrderRecoveryPanel::NumberOrderRecoveryPanel(std::shared_ptr<const AppLocalizations> texts,
                                                   NumberOrderRecoveryPanelOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), texts_(std::move(texts)), options_(std::move(options)) {
  widgets::setAutomationId(*this, "numbers.orderRecovery");
  refresh();
  engine::spawn(load(), alive_, "number order journal");
}

std::exception_ptr NumberOrderRecoveryPanel::shownError() const {
  return error_ ? error_ : options_.submission->lastError();
}

void NumberOrderRecoveryPanel::tellReady() {
  if (options_.orderReady) {
    options_.orderReady(!error_ && !options_.submission->pendingRequest() &&
                        !options_.submission->lastError());
  }
}

engine::Task<void> NumberOrderRecoveryPanel::load() {
  engine::Task<void> loading = options_.submission->load();
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(loading));
  if (outcome.failed()) error_ = outcome.error();
  loading_ = false;
  reloading_ = false;
  tellReady();
  refresh();
}

engine::Task<void> NumberOrderRecoveryPanel::run(std::function<engine::Task<void>()> action) {
  if (loading_ || busy_) co_return;
  busy_ = true;
  error_ = nullptr;
  if (options_.orderReady) options_.orderReady(false);
  refresh();
  engine::JobOutcome<void> outcome = co_await engine::settle(action);
  if (outcome.failed()) error_ = outcome.error();
  busy_ = false;
  tellReady();
  refresh();
  // Last: the host may leave the page, and this panel with it.
  if (std::optional<NumberOrderResult> finished = std::exchange(finished_, std::nullopt); finished) {
    if (options_.finished) options_.finished(*finished);
  }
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
  engine::Task<void> discarding = run([this]() -> engine::Task<void> {
    engine::Task<void> removing = options_.submission->discard();
    co_await std::move(removing);
    notFound_ = false;
  });
  co_await std::move(discarding);
}

void NumberOrderRecoveryPanel::refresh() {
  widgets::clear(*this);
  const NumberOrderSubmission& submission = *options_.submission;
  const std::optional<NumberOrderRequest>& pending = submission.pendingRequest();
  const std::exception_ptr error = shownError();
  const bool working = loading_ || busy_;
  if (!busy_ && !reloading_ && !pending && !error) {
    hide();
    return;
  }
  const AppLocalizations& t = *texts_;
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* title = line(t.numberOrderRecoveryTitle());
  title->get_style_context()->add_class("app-title-small");
  widgets::markHeading(*title);
  body->pack_start(*title, Gtk::PACK_SHRINK);
  if (working) {
    auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
    progress->pulse();
    body->pack_start(*progress, Gtk::PACK_SHRINK);
  }

  std::optional<std::string> message;
  if (holds<RecordStorageException>(error)) {
    message = t.prepaidRequestStorageUnavailable();
  } else if (!pending && holds<NumberOrderRejected>(error)) {
    try {
      std::rethrow_exception(error);
    } catch (const NumberOrderRejected& rejected) {
      message = rejected.code() == "did_slot_cooldown"
                    ? numberRentalCooldownRefusal(t, rejected.didNextSlotAvailableAt())
                    : t.numberOrderRejected();
    }
  } else if (error && !holds<PendingNumberOrderExists>(error)) {
    message = t.numberOrderUnknown();
  }
  if (message) {
    auto* text = line(*message, theme::css::kDangerText);
    widgets::setAutomationId(*text, "numbers.orderRecovery.message");
    widgets::markLiveRegion(*text);
    body->pack_start(*text, Gtk::PACK_SHRINK);
  }

  auto* buttons = Gtk::make_managed<widgets::WrapBox>(8, 8);
  if (pending) {
    auto* number = line(PhoneNumberService::formatForDisplayLtr(pending->phoneNumber()));
    number->get_style_context()->add_class("app-title-medium");
    body->pack_start(*number, Gtk::PACK_SHRINK);
    body->pack_start(*line(t.numberOrderRecoveryBody(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    const std::optional<NumberOrderResult>& held = submission.heldResult();
    std::string status = t.numberOrderPending();
    if (notFound_) {
      status = t.numberOrderNotFound();
    } else if (held && held->status() == "acquired") {
      status = held->isAcquired() ? t.numberOrderAcquired() : t.numberOrderProjection();
    } else if (held && held->status() == "cancelled" && held->code() == "did_slot_cooldown") {
      status = numberRentalCooldownRefusal(t, held->didNextSlotAvailableAt());
    } else if (held && (held->status() == "cancelled" || held->status() == "failed")) {
      status = t.numberOrderFailed();
    } else if (held && (held->status() == "released" || held->status() == "releasing")) {
      status = t.numberOrderReleased();
    }
    auto* statusLine = line(status);
    widgets::setAutomationId(*statusLine, "numbers.orderRecovery.status");
    body->pack_start(*statusLine, Gtk::PACK_SHRINK);

    auto* check =
        button(t.numberReleaseCheckStatus(), theme::css::kOutlinedButton, "numbers.orderRecovery.check");
    check->set_sensitive(!working);
    check->signal_clicked().connect([this] {
      engine::spawn(run([this]() -> engine::Task<void> {
                      engine::Task<std::optional<NumberOrderResult>> checking =
                          options_.submission->check(options_.status);
                      const std::optional<NumberOrderResult> result = co_await std::move(checking);
                      notFound_ = !result.has_value();
                    }),
                    alive_, "check number order");
    });
    buttons->add(*check);
    if (!held && pending->attempts() < journal_fields::kMaxAttempts) {
      auto* retry = button(t.numberOrderRetry(), theme::css::kOutlinedButton, "numbers.orderRecovery.retry");
      retry->set_sensitive(!working && !holds<RecordStorageException>(error));
      retry->signal_clicked().connect([this] {
        engine::spawn(run([this]() -> engine::Task<void> {
                        engine::Task<NumberOrderResult> sending = options_.submission->submit(options_.order);
                        co_await std::move(sending);
                        notFound_ = false;
                      }),
                      alive_, "resend number order");
      });
      buttons->add(*retry);
    }
    if (held && held->isTerminal()) {
      auto* acknowledge =
          button(t.numberOrderAcknowledge(), theme::css::kFilledButton, "numbers.orderRecovery.acknowledge");
      acknowledge->set_sensitive(!working);
      acknowledge->signal_clicked().connect([this] {
        engine::spawn(run([this]() -> engine::Task<void> {
                        const std::optional<NumberOrderResult> result = options_.submission->heldResult();
                        if (!result || !result->isTerminal()) co_return;
                        engine::Task<void> acknowledging = options_.submission->acknowledge();
                        co_await std::move(acknowledging);
                        notFound_ = false;
                        finished_ = result;
                      }),
                      alive_, "acknowledge number order");
      });
      buttons->add(*acknowledge);
    }
  } else if (!working && error) {
    auto* reload = button(t.commonRetry(), theme::css::kOutlinedButton, "numbers.orderRecovery.reload");
    reload->signal_clicked().connect([this] {
      loading_ = true;
      reloading_ = true;
      error_ = nullptr;
      refresh();
      engine::spawn(load(), alive_, "number order journal");
    });
    buttons->add(*reload);
  }
  if (submission.canDiscard() && !working) {
    body->pack_start(*line(t.numberOrderDiscardBody(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    auto* discard = button(t.numberOrderDiscard(), theme::css::kTextButton, "numbers.orderRecovery.discard");
    discard->signal_clicked().connect(
        [this] { engine::spawn(confirmDiscard(), alive_, "discard number order"); });
    buttons->add(*discard);
  }
  body->pack_start(*buttons, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<widgets::AppCard>(*body);
  card->set_margin_bottom(12);
  pack_start(*card, Gtk::PACK_SHRINK);
  show_all();
}

}  // namespace velmora::numbers
