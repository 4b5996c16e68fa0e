/*
 * Builds a bottom sheet that walks through three ordered steps and completes with the outcome of
 * the plan change. step_ decides what is drawn: a method changes it or error_ and then calls
 * render(), which rebuilds the whole view. Two sources can end the wait step, the change attempt
 * asked by check() and the watched subscription data in onSubscriptions(). checkout() continues
 * the attempt and hands the runner's result to close(). The requests are coroutines on one view,
 * so busy_, checking_ and closed_ record across their suspensions what is already under way.
 */
#include "clientcore/features/billing/widgets/provider_switch_sheet.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <memory>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/billing/billing_wire.h"
#include "clientcore/core/models/billing/plan_change_api_exception.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/billing/state/plan_change_messages.h"
#include "engine/async/alive_token.h"
#include "engine/async/cancel_token.h"
#include "engine/async/errors.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/state/ref.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::billing {

namespace {

constexpr std::string_view kBilling = "Billing";

Gtk::Label* text(const std::string& content, std::string_view colour) {
  return widgets::makeTextLabel(content, {.role = theme::TextRole::bodyMedium, .colour = colour});
}

// The coroutines work on this view, so each is spawned with alive_, and actions put off to the
// main loop test a weak form of the same token. The container is held by reference and has to
// outlive the view.
class ProviderSwitchView : public Gtk::Box {
 public:
  // step_ is computed from input_, since the parameter has been moved from by then. This works
  // because input_ is declared before step_ and members are initialised in declaration order.
  ProviderSwitchView(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                     ProviderSwitchInput input, engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        texts_(std::move(texts)),
        container_(container),
        ref_(container),
        input_(std::move(input)),
        handle_(std::move(handle)),
        step_(providerSwitchStepOf(input_.required)) {
    widgets::setAutomationId(*this, "billing.provider_switch");
    set_margin_start(24);
    set_margin_end(24);
    set_margin_bottom(16);
    engine::watchWidget(
        ref_, subscriptionsProvider, GTK_WIDGET(gobj()),
        [this](const engine::AsyncValue<SubscriptionsData>& value) { onSubscriptions(value.valueOrNull()); });
    render();
    show_all();
  }

  ~ProviderSwitchView() override { stopPolling(); }

 private:
  // Runs the action from the main loop once the signal handler that asked for it has returned.
  // Click handlers need this because render() removes the children, the clicked button among them.
  // An action still queued when the view is destroyed is dropped.
  void later(std::function<void()> action) {
    Glib::signal_idle().connect_once([alive = alive_.weak(), action = std::move(action)] {
      if (alive) action();
    });
  }
  // closed_ is set at once while the handle is closed later, so an answer or fresh subscription
  // data arriving in between does not move the sheet to another step.
  void close(PlanChangeFlowResult result) {
    closed_ = true;
    stopPolling();
    later([this, result = std::move(result)] { handle_.close(result); });
  }

  void stopPolling() {
    if (poll_) poll_->cancel();
    poll_.reset();
  }

  // step_ has to be set before check() is spawned, which returns at once in another step. The old
  // loop is stopped before poll_ takes the new token; otherwise its token would be lost and two
  // loops would ask side by side.
  void startWaiting() {
    step_ = ProviderSwitchStep::wait;
    error_.reset();
    render();
    stopPolling();
    engine::CancelToken stop;
    poll_ = stop;
    engine::spawn(pollEvery(container_.read(providerSwitchPollIntervalProvider), stop), alive_,
                  "provider switch poll", stop);
    // pollEvery() sleeps before its first question, so this separate check asks without delay.
    // With an interval of 5 seconds the questions start at about 0, 5 and 10 seconds.
    engine::spawn(check(), alive_, "provider switch check");
  }

  // The next sleep starts after the check has finished, so the interval lies between an answer and
  // the next question. When check() itself stops the polling, the loop's test sees the cancelled
  // token and ends.
  engine::Task<void> pollEvery(engine::Clock::Duration interval, engine::CancelToken stop) {
    while (!stop.isCancelled()) {
      engine::Task<void> waiting = engine::sleepFor(interval, stop);
      co_await std::move(waiting);
      engine::Task<void> checking = check();
      co_await std::move(checking);
    }
  }

  PlanChangeRunner& runner() {
    if (!runner_) {
      runner_ = std::make_unique<PlanChangeRunner>(PlanChangeServices::from(container_), texts_,
                                                   texts_->localeName());
    }
    return *runner_;
  }

  // The poll loop, startWaiting() and onSubscriptions() can call this close together; checking_
  // lets one request run while the others return without asking.
  engine::Task<void> check() {
    if (!input_.required.attemptId || checking_ || step_ != ProviderSwitchStep::wait) co_return;
    checking_ = true;
    // Stays empty when the request fails, which counts below as no news: the sheet keeps waiting
    // and a later check asks again.
    std::optional<ChangeAttemptState> state;
    try {
      engine::Task<ChangeAttemptStatus> asking =
          runner().attempt(input_.subscriptionId, *input_.required.attemptId);
      state = (co_await std::move(asking)).state;
    } catch (const engine::CancelledError&) {
      checking_ = false;
      throw;
    } catch (const std::exception& failure) {
      devInfo(std::string("A provider switch poll failed: ") + failure.what(), kBilling);
    }
    checking_ = false;
    // closed_ is tested after the await because checkout() may have closed the sheet while this
    // request was suspended.
    if (!state || *state == ChangeAttemptState::awaitingPrecondition || closed_) co_return;
    stopPolling();
    // In these two states the attempt no longer waits for the store, so the user goes on to pay.
    // Another state that gets this far ends the sheet with its own message and refresh set.
    if (*state == ChangeAttemptState::pendingConfirmation || *state == ChangeAttemptState::pendingPayment) {
      step_ = ProviderSwitchStep::checkout;
      render();
      co_return;
    }
    close(PlanChangeFinished{.message = attemptStateMessage(*state, *texts_, texts_->localeName()),
                             .refresh = true});
  }

  // Fresh data can settle the wait by itself: when it shows the preconditions met, the sheet moves
  // on without asking about the attempt. Otherwise the change is taken as a reason to ask the
  // service now and not at the next poll.
  void onSubscriptions(const SubscriptionsData* data) {
    if (step_ != ProviderSwitchStep::wait || closed_) return;
    if (switchPreconditionsMetIn(data, input_.subscriptionId, input_.required)) {
      stopPolling();
      step_ = ProviderSwitchStep::checkout;
      render();
      return;
    }
    engine::spawn(check(), alive_, "provider switch check");
  }

  // A precondition without a store page returns without a message, in line with stepContent(),
  // which draws no button for it.
  engine::Task<void> openStore(ChangePrecondition precondition) {
    const std::optional<std::string> page = storeRenewalPage(precondition);
    if (!page) co_return;
    const PlanChangeUrlLauncher launch = container_.read(planChangeUrlLauncherProvider);
    engine::Task<bool> opening = launch(*page);
    if (!co_await std::move(opening)) {
      error_ = texts_->profileOpenLinkFailed();
      render();
    }
  }

  // After success busy_ stays set, so no second checkout can start in the short time before the
  // sheet closes. A refusal or another failure clears it and renders again, which makes the button
  // usable for a new try.
  engine::Task<void> checkout() {
    if (!input_.required.attemptId || busy_) co_return;
    busy_ = true;
    error_.reset();
    render();
    try {
      engine::Task<ChangeResult> continuing =
          runner().continueSwitch(input_.subscriptionId, *input_.required.attemptId);
      ChangeResult answer = co_await std::move(continuing);
      engine::Task<std::optional<PlanChangeFlowResult>> following = runner().follow(std::move(answer));
      std::optional<PlanChangeFlowResult> result = co_await std::move(following);
      // Following can end without a result; the sheet then closes with a neutral processing
      // message instead of claiming success or failure.
      if (!result) {
        result = PlanChangeFinished{
            .message = OutcomeMessage{.text = texts_->planChangeProcessing(), .tone = OutcomeTone::info},
            .refresh = true};
      }
      close(std::move(*result));
    } catch (const engine::CancelledError&) {
      throw;
    } catch (const PlanChangeApiException& refusal) {
      busy_ = false;
      // The wait step offers checkout before the end of renewal is confirmed, so the service can
      // refuse because the store still renews. The user goes back to the first step, and polling
      // rests until startWaiting() begins it again.
      if (refusal.code() == PlanChangeErrorCode::storeAutoRenewOn) {
        stopPolling();
        step_ = ProviderSwitchStep::renewal;
      }
      error_ = planChangeErrorMessage(refusal, *texts_).text;
      render();
    } catch (const std::exception& failure) {
      devWarn(std::string("Continuing the provider switch failed: ") + failure.what(), kBilling);
      busy_ = false;
      error_ = texts_->planChangeFailed();
      render();
    }
  }

  void render() {
    widgets::clear(*this);
    const AppLocalizations& t = *texts_;
    const ProviderSwitchStep steps[] = {ProviderSwitchStep::renewal, ProviderSwitchStep::wait,
                                        ProviderSwitchStep::checkout};
    const std::string titles[] = {t.planChangeSwitchStepRenewal(), t.planChangeSwitchStepWait(),
                                  t.planChangeSwitchStepCheckout()};
    Gtk::Widget* focus = nullptr;
    for (int i = 0; i < 3; ++i) {
      const ProviderSwitchStep step = steps[i];
      // Relies on the enumerators standing in the order renewal, wait, checkout. With step_ at
      // wait, the first row is done and shows a tick, the second is current and shows 2, the third
      // shows 3.
      const bool done = step < step_;
      const bool current = step == step_;
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      auto* marker = Gtk::make_managed<Gtk::Label>(done ? "✓" : std::to_string(i + 1));
      marker->set_size_request(24, 24);
      marker->set_valign(Gtk::ALIGN_START);
      marker->get_style_context()->add_class(
          std::string(done || current ? theme::css::kTextPrimary : theme::css::kTextTertiary));
      theme::applyTextRole(*marker, theme::TextRole::labelLarge);
      widgets::hideFromAssistiveTechnology(*marker);
      row->pack_start(*marker, Gtk::PACK_SHRINK);
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      auto* title = Gtk::make_managed<Gtk::Label>(titles[i]);
      title->set_xalign(0);
      theme::applyTextRole(*title, theme::TextRole::titleSmall);
      title->get_style_context()->add_class(
          std::string(current ? theme::css::kTextPrimary : theme::css::kTextSecondary));
      widgets::setAutomationId(*title, "billing.provider_switch.step." + std::to_string(i + 1));
      column->pack_start(*title, Gtk::PACK_SHRINK);
      if (current) focus = stepContent(*column);
      row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
      pack_start(*row, Gtk::PACK_SHRINK);
    }
    if (error_) {
      Gtk::Label* error = text(*error_, theme::css::kDangerText);
      widgets::setAutomationId(*error, "billing.provider_switch.error");
      widgets::markLiveRegion(*error);
      pack_start(*error, Gtk::PACK_SHRINK);
    }
    if (input_.targetCadence && input_.listPrice) {
      pack_start(*text(t.planChangeRenewsAt(std::string(wire(*input_.targetCadence)), *input_.listPrice),
                       theme::css::kTextSecondary),
                 Gtk::PACK_SHRINK);
    }
    pack_start(*Gtk::make_managed<widgets::LegalLinksFooter>(
                   ref_, texts_, widgets::LegalLinksOptions{.includeLicence = true}),
               Gtk::PACK_SHRINK);
    show_all();
    // The rebuild removed the button that had the focus, so the current step's main button takes
    // it, unless it is insensitive, as it is while busy_ is set.
    if (focus && focus->is_sensitive()) focus->grab_focus();
  }

  Gtk::Button* button(const std::string& label, std::string_view style, const std::string& id) {
    auto* b = Gtk::make_managed<Gtk::Button>(label);
    b->get_style_context()->add_class(std::string(style));
    b->set_halign(Gtk::ALIGN_START);
    widgets::setAutomationId(*b, id);
    return b;
  }

  // The current step's content; the control that takes the focus.
  Gtk::Widget* stepContent(Gtk::Box& column) {
    const AppLocalizations& t = *texts_;
    const bool hasAttempt = input_.required.attemptId.has_value();
    if (step_ == ProviderSwitchStep::renewal) {
      // Counts the preconditions and not the buttons, so an automation id tells the position: if
      // the first has no store page and the second has one, the only button ends in open_store.1.
      int index = 0;
      for (const ChangePrecondition& precondition : openPreconditions(input_.required)) {
        column.pack_start(*text(preconditionProvider(precondition) == BillingProvider::google
                                    ? t.planChangeSwitchRenewalGoogle()
                                    : t.planChangeSwitchRenewalApple(),
                                theme::css::kTextSecondary),
                          Gtk::PACK_SHRINK);
        if (storeRenewalPage(precondition)) {
          Gtk::Button* store = button(t.planChangeSwitchOpenSubscriptions(), theme::css::kTextButton,
                                      "billing.provider_switch.open_store." + std::to_string(index));
          store->signal_clicked().connect([this, precondition] {
            later([this, precondition] { engine::spawn(openStore(precondition), alive_, "store page"); });
          });
          column.pack_start(*store, Gtk::PACK_SHRINK);
        }
        ++index;
      }
      Gtk::Button* next =
          button(t.commonContinue(), theme::css::kFilledButton, "billing.provider_switch.continue");
      // Without an attempt id check() returns at once, so polling could not end the wait step.
      next->set_sensitive(hasAttempt);
      next->signal_clicked().connect([this] { later([this] { startWaiting(); }); });
      column.pack_start(*next, Gtk::PACK_SHRINK);
      return next;
    }
    if (step_ == ProviderSwitchStep::wait) {
      column.pack_start(*text(t.planChangeSwitchWaitBody(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_halign(Gtk::ALIGN_START);
      spinner->start();
      column.pack_start(*spinner, Gtk::PACK_SHRINK);
      Gtk::Button* go =
          button(t.planChangeSwitchCheckout(), theme::css::kTextButton, "billing.provider_switch.checkout");
      go->set_sensitive(!busy_ && hasAttempt);
      go->signal_clicked().connect(
          [this] { later([this] { engine::spawn(checkout(), alive_, "provider switch"); }); });
      column.pack_start(*go, Gtk::PACK_SHRINK);
      return go;
    }
    column.pack_start(*text(t.planChangeSwitchRenewalOff(), theme::css::kTextPrimary), Gtk::PACK_SHRINK);
    column.pack_start(*text(t.planChangeSwitchCheckoutBody(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    Gtk::Button* go =
        button(t.planChangeSwitchCheckout(), theme::css::kFilledButton, "billing.provider_switch.checkout");
    go->set_sensitive(!busy_);
    go->signal_clicked().connect(
        [this] { later([this] { engine::spawn(checkout(), alive_, "provider switch"); }); });
    column.pack_start(*go, Gtk::PACK_SHRINK);
    return go;
  }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  ProviderSwitchInput input_;
  engine::DialogHandle handle_;
  ProviderSwitchStep step_;
  bool busy_ = false;
  bool checking_ = false;
  bool closed_ = false;
  std::optional<std::string> error_;
  std::optional<engine::CancelToken> poll_;
  // The flow's requests and the following of the answer; made on first use.
  std::unique_ptr<PlanChangeRunner> runner_;
  // Declared last and therefore destroyed first, so the token is gone before the members that
  // pending callbacks would use.
  engine::AliveToken alive_;
};

}  // namespace

engine::Task<std::optional<PlanChangeFlowResult>> showProviderSwitchSheet(
    const widgets::ModalContext& modal, engine::ProviderContainer& container, ProviderSwitchInput input) {
  std::shared_ptr<const AppLocalizations> texts = modal.texts;
  engine::ProviderContainer* owner = &container;
  // The title has to be read before the capture below moves input away. This function is no
  // coroutine itself, so both happen at the call and not when the returned task is awaited.
  const std::string title = input.targetPlanName ? texts->changePlanSwitchToTitle(*input.targetPlanName)
                                                 : texts->billingChangePlan();
  return widgets::showAppBottomSheet<PlanChangeFlowResult>(
      modal,
      [texts, owner, input = std::move(input)](engine::DialogHandle handle) -> Gtk::Widget* {
        return Gtk::make_managed<ProviderSwitchView>(texts, *owner, input, std::move(handle));
      },
      {.maxHeightFactor = 0.9, .title = title});
}

}  // namespace velmora::billing
