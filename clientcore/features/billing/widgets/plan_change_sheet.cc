/*
 * Runs a plan change in a bottom sheet: the preview, a choice of numbers where one is needed, the
 * confirmation, and the wait for an attempt that is still open. Each step is a coroutine that sets
 * the state fields and calls render(), which clears the body and builds the one view the state
 * calls for. Button presses are put off to the main loop and start these tasks bound to the alive
 * token, so that they end with the sheet. An outcome leaves through finish(), which closes the
 * sheet with one result; dismissing closes it without one.
 */
#include "clientcore/features/billing/widgets/plan_change_sheet.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <memory>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/billing/plan_change_api_exception.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/number_keep_chooser.h"
#include "clientcore/core/views/state/billing_ids.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/modal_layer.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/billing/state/plan_change_handover.h"
#include "clientcore/features/billing/state/plan_change_messages.h"
#include "clientcore/features/billing/state/plan_change_refusals.h"
#include "clientcore/features/billing/widgets/plan_change_preview_view.h"
#include "engine/async/alive_token.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/ref.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::billing {

namespace {

constexpr std::string_view kBilling = "Billing";

Gtk::Label* text(const std::string& content, std::string_view colour = theme::css::kTextSecondary) {
  return widgets::makeTextLabel(content, {.role = theme::TextRole::bodyMedium, .colour = colour});
}

// The change opens in the mode the tile chose; a change now may move to the renewal later.
PreviewContext previewContext(PlanChangeSheetInput input, PlanChangePlatform platform,
                              std::string localeTag) {
  // Read before `input` is moved into the context by the next statement. A decision without a mode
  // opens as a change now.
  const PreviewMode mode = input.decision.mode.value_or(PreviewMode::now);
  return PreviewContext{
      .input = std::move(input), .mode = mode, .platform = platform, .localeTag = std::move(localeTag)};
}

// The sheet's content and its state: everything the sheet shows is rebuilt from the state on each change.
class PlanChangeSheetView : public Gtk::Box {
 public:
  // The initializers read members set before them: `context_` needs `platform_` and `texts_`. That
  // works because members are initialized in the order of their declaration, so those fields have
  // to stay above `context_`.
  PlanChangeSheetView(engine::RootNavigator& navigator, std::shared_ptr<const AppLocalizations> texts,
                      engine::ProviderContainer& container, PlanChangeSheetInput opened,
                      engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
        navigator_(navigator),
        texts_(std::move(texts)),
        container_(container),
        ref_(container),
        handle_(std::move(handle)),
        platform_(container.read(planChangePlatformProvider)),
        context_(previewContext(std::move(opened), platform_, texts_->localeName())) {
    widgets::setAutomationId(*this, "billing.change_sheet");
    pack_start(header_, Gtk::PACK_SHRINK);
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->set_propagate_natural_height(true);
    scroll->add(body_);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    // While waiting for the attempt, fresh subscriptions end the poll's delay at once.
    engine::watchWidget(ref_, subscriptionsProvider, GTK_WIDGET(gobj()),
                        [this](const engine::AsyncValue<SubscriptionsData>&) {
                          // The subscriptions can also change before a runner exists or while no
                          // attempt is awaited, so both are checked.
                          if (waiting_ && runner_) runner_->wake();
                        });
    // The conditional yields a temporary in both cases, and binding it to the reference keeps it
    // alive to the end of the constructor.
    const std::optional<NumberSelectionRequirement>& selection =
        input().decision.option ? input().decision.option->requiresNumberSelection : std::nullopt;
    // Numbers have to go when the plan keeps fewer than are owned, for example 2 of 5. The preview
    // then waits until chooseNumbers() has stored the choice. With 5 of 5 there is nothing to
    // choose and the preview starts at once.
    if (selection && selection->keep < selection->owned) {
      needsNumbers_ = true;
      keepCount_ = std::max<std::int64_t>(0, selection->keep);
      render();
    } else {
      // loadPreview() renders the loading state itself, so this branch has no render() of its own.
      engine::spawn(loadPreview(std::nullopt), alive_, "plan change preview");
    }
    show_all();
  }

 private:
  // What the opener knows of the change; the details read it with the rest of the context.
  const PlanChangeSheetInput& input() const { return context_.input; }
  bool cancelKind() const { return input().decision.kind == PlanTileKind::cancel; }
  const PlanTarget& target() const {
    // A shared empty target, so that a reference can be returned when the tile gave no option.
    static const PlanTarget none;
    return input().decision.option ? input().decision.option->target : none;
  }
  std::optional<BillingCadence> cadenceOnly() const {
    return cadenceOnlyChange(target(), input().currentCadence, input().currentPlanId);
  }
  // The slots gained by the change: 5 afterwards against 3 now gives 2. A smaller plan or an
  // unknown count gives 0.
  std::int64_t extraNumberSlots() const {
    const std::optional<std::int64_t> slots = newNumberSlots(context_, preview_ ? &*preview_ : nullptr);
    if (!slots) return 0;
    return std::max<std::int64_t>(0, *slots - input().currentNumberSlots);
  }
  widgets::ModalContext modal() { return widgets::ModalContext{navigator_, texts_, *this}; }

  // Asks for the preview of the current mode and kept numbers, and ends with a preview, a refusal
  // or a failure on show. What an earlier load or refusal left behind is cleared first. `notice`
  // replaces the notice shown, so a caller can say why the preview is loaded again, and an empty
  // one removes it.
  engine::Task<void> loadPreview(std::optional<std::string> notice) {
    loading_ = true;
    previewFailed_ = false;
    failureText_.reset();
    refusalCode_.reset();
    offerAtRenewal_ = false;
    notice_ = std::move(notice);
    render();
    ChangePreviewRequest request{.target = target(),
                                 .mode = context_.mode,
                                 .phoneCount = previewPhoneCount(input().group, target()),
                                 .keepNumbers = keptNumbers_};
    try {
      engine::Task<ChangePreview> asking = runner().preview(input().group, request);
      ChangePreview answer = co_await std::move(asking);
      preview_ = ChangePreviewRecord::of(answer);
      loading_ = false;
      // An answered preview can still be turned down here: with a spill above 0 a change now gets
      // a refusal code and the offer to switch at the renewal, while the preview stays visible. A
      // missing spill counts as 0. The check is skipped in the renewal mode, so accepting the
      // offer doesn't lead back to it.
      if (context_.mode == PreviewMode::now && preview_->credits &&
          preview_->credits->spill.value_or(0) > 0) {
        refusalCode_ = std::string(wire(PlanChangeErrorCode::intervalChangeWouldClip));
        offerAtRenewal_ = true;
      }
    } catch (const engine::CancelledError&) {
      // A cancelled load is not a failure. It is passed on ahead of the general handler, without
      // touching or rendering the state of a sheet that may be closing.
      throw;
    } catch (const PlanChangeApiException& refusal) {
      loading_ = false;
      // Dropped before applyRefusal(), which could otherwise take the count of numbers to keep
      // from a preview that no longer stands.
      preview_.reset();
      applyRefusal(planChangeRefusal(refusal.code(), PlanChangeAsk::preview, context_.mode),
                   PlanChangeAsk::preview);
    } catch (const std::exception& failure) {
      devWarn(std::string("The plan change preview failed: ") + failure.what(), kBilling);
      loading_ = false;
      preview_.reset();
      previewFailed_ = true;
    }
    render();
  }

  // Translates a refusal into state fields; the caller renders. It sets flags and clears none, as
  // one refusal can ask for several things at once. loadPreview() clears them again, except
  // `needsNumbers_`, which chooseNumbers() clears.
  void applyRefusal(const PlanChangeRefusal& refusal, PlanChangeAsk ask) {
    if (refusal.chooseNumbers) {
      needsNumbers_ = true;
      const std::optional<NumberSelectionRequirement>& selection =
          input().decision.option ? input().decision.option->requiresNumberSelection : std::nullopt;
      // The tile's own requirement gives the count if there is one, else the slots after the
      // change do. The result can be empty when neither knows.
      keepCount_ = selection ? std::optional<std::int64_t>(selection->keep)
                             : newNumberSlots(context_, preview_ ? &*preview_ : nullptr);
    }
    if (refusal.shown) refusalCode_ = std::string(wire(*refusal.shown));
    if (refusal.offerAtRenewal) offerAtRenewal_ = true;
    if (refusal.previewFailed) previewFailed_ = true;
    const std::optional<std::string> text =
        refusal.text == PlanChangeFailureText::rateLimited ? std::optional(texts_->billingRateLimited())
        : refusal.text == PlanChangeFailureText::failed    ? std::optional(texts_->planChangeFailed())
                                                           : std::nullopt;
    // The text goes where it will be seen: a failed preview leaves just its failure view, while
    // after a failed confirmation the notice can stand below the preview that is still there.
    if (text && ask == PlanChangeAsk::preview) failureText_ = text;
    if (text && ask == PlanChangeAsk::confirm) notice_ = text;
  }

  engine::Task<void> switchAtRenewal() {
    // Nothing sets the mode back, so later previews and the reading of later refusals use the
    // renewal too.
    context_.mode = PreviewMode::atRenewal;
    engine::Task<void> loading = loadPreview(std::nullopt);
    co_await std::move(loading);
  }

  engine::Task<void> chooseNumbers() {
    // The press is carried out later from the main loop, when the step may already be done, so the
    // state is checked again.
    if (!needsNumbers_) co_return;
    std::vector<std::string> chosen;
    // With a count of exactly 0 there is nothing to pick, and the empty list is sent as it is. An
    // unset count is not equal to 0, so the chooser opens for it.
    if (keepCount_ != 0) {
      engine::Task<std::vector<NumberKeepCandidate>> reading = runner().keepCandidates();
      std::vector<NumberKeepCandidate> candidates = co_await std::move(reading);
      // The numbers feature's sheet; without it nothing is chosen, as when the sheet is closed.
      const widgets::NumberKeepChooser choose = container_.read(widgets::numberKeepChooserProvider);
      if (!choose) co_return;
      engine::Task<std::optional<std::vector<std::string>>> asking =
          choose(modal(), std::move(candidates), keepCount_);
      std::optional<std::vector<std::string>> picked = co_await std::move(asking);
      if (!picked) co_return;
      chosen = std::move(*picked);
    }
    // Set after the chooser has closed, so that render() holds the sheet open for the request and
    // not for the time the user takes to choose.
    busy_ = true;
    render();
    try {
      engine::Task<NumberKeepResult> keeping = runner().keepNumbers(chosen, input().group);
      co_await std::move(keeping);
    } catch (const engine::CancelledError&) {
      throw;
    } catch (const PlanChangeApiException& refusal) {
      // `needsNumbers_` stays set on a failure, so render() shows this step again with the notice
      // and the choice can be repeated.
      busy_ = false;
      notice_ = planChangeErrorMessage(refusal, *texts_).text;
      render();
      co_return;
    } catch (const std::exception& failure) {
      devWarn(std::string("Keeping the chosen numbers failed: ") + failure.what(), kBilling);
      busy_ = false;
      notice_ = texts_->planChangeFailed();
      render();
      co_return;
    }
    busy_ = false;
    needsNumbers_ = false;
    // The new preview and the confirmation both send this list. An empty list means that none are
    // kept and differs from the unset optional, which means that no choice was made.
    keptNumbers_ = std::move(chosen);
    engine::Task<void> loading = loadPreview(std::nullopt);
    co_await std::move(loading);
  }

  // Made on first use and then kept, because wake() has to reach the same runner that is waiting
  // for the attempt.
  PlanChangeRunner& runner() {
    if (!runner_) {
      PlanChangeServices services = PlanChangeServices::from(container_);
      // Taken out before the wrapper is stored in its place, since the wrapper has to call the
      // launcher it replaces.
      PlanChangeUrlLauncher launch = std::move(services.launch);
      engine::AliveToken::Weak alive = alive_.weak();
      // The waiting text follows the invoice: once it went to the browser, the sheet says where to pay.
      services.launch = [this, alive, launch](std::string uri) -> engine::Task<bool> {
        // The fields are touched only while the sheet lives; the launch below doesn't depend on
        // it.
        if (alive) {
          invoiceOpened_ = true;
          render();
        }
        return launch(std::move(uri));
      };
      runner_ = std::make_unique<PlanChangeRunner>(std::move(services), texts_, texts_->localeName(),
                                                   input().storeGroupId);
    }
    return *runner_;
  }

  OutcomeMessage cancelledMessage(std::optional<utils::UtcInstant> at) const {
    // The date in the service's answer comes first, then that of the preview. With neither, the
    // undated text is used.
    if (!at && preview_) at = preview_->effectiveAt;
    if (at) {
      return {.text = texts_->billingCancelledBannerBody(formatBillingDate(*at, texts_->localeName())),
              .tone = OutcomeTone::success};
    }
    return {.text = texts_->billingCancelledBannerBodyNoDate(), .tone = OutcomeTone::success};
  }

  // The result for the endings that the sheet words itself. They ask for a refresh and report no
  // applied change, so no extra number slots go with them.
  PlanChangeFinished finishedWith(OutcomeMessage message) const {
    return {.message = std::move(message), .refresh = true, .numberSlots = 0, .applied = false};
  }

  engine::Task<void> confirm() {
    // Two quick presses can queue two actions. `busy_` is set before the first suspension, so the
    // second action finds it set and returns, and the quote is not confirmed twice. A preview is
    // needed for its quote id.
    if (!preview_ || busy_) co_return;
    busy_ = true;
    notice_.reset();
    render();
    PlanChangeRunner& follower = runner();
    // Filled inside the try block and read after it, so that the handlers cover the confirmation
    // and not the follow-up steps.
    std::optional<ChangeResult> answer;
    try {
      // The confirmation outlives this sheet: should the sheet go before the answer, the plan tab gets it.
      engine::Task<ChangeResult> confirming =
          container_.read(planChangeHandOverProvider.notifier())
              .confirmOutlivingSheet(
                  input().group,
                  ChangeConfirmRequest{.quoteId = preview_->quoteId, .keepNumbers = keptNumbers_},
                  alive_.weak(), texts_,
                  PlanChangeNames{.cadence = cadenceOnly(), .planName = input().targetPlanName});
      answer = co_await std::move(confirming);
    } catch (const engine::CancelledError&) {
      throw;
    } catch (const PlanChangeApiException& refusal) {
      busy_ = false;
      const PlanChangeRefusal handling =
          planChangeRefusal(refusal.code(), PlanChangeAsk::confirm, context_.mode);
      // A repriced change gets a fresh preview, with a notice that says why it is loaded again.
      // The load runs as a task of its own, and `busy_` is already cleared, so the sheet can be
      // closed meanwhile.
      if (handling.repriced) {
        engine::spawn(loadPreview(texts_->planChangePreviewChanged()), alive_, "plan change preview");
        co_return;
      }
      // The preview was made for a subscription that has changed since, so the sheet ends with a
      // request to refresh instead of loading again.
      if (handling.subscriptionChanged) {
        finish(finishedWith({.text = texts_->planChangeSubscriptionChanged(), .tone = OutcomeTone::info}));
        co_return;
      }
      // Unlike after a refused preview, `preview_` is kept: the details stay visible with the
      // refusal below them, unless the refusal leads to the number step or to the failure view.
      applyRefusal(handling, PlanChangeAsk::confirm);
      render();
      co_return;
    } catch (const std::exception& failure) {
      devWarn(std::string("The plan change confirmation failed: ") + failure.what(), kBilling);
      busy_ = false;
      notice_ = texts_->planChangeFailed();
      render();
      co_return;
    }
    // This answer and the next leave the outcome open, so the sheet waits for the attempt. Both
    // are taken out ahead of follow(), which gets the answers that remain.
    if (const auto* pending = answer->as<ChangePendingConfirmation>()) {
      engine::Task<void> waiting = waitFor(pending->attemptId, std::nullopt);
      co_await std::move(waiting);
      co_return;
    }
    if (const auto* payment = answer->as<ChangePaymentActionRequired>()) {
      engine::Task<void> waiting = waitFor(payment->attemptId, payment->hostedInvoiceUrl);
      co_await std::move(waiting);
      co_return;
    }
    // A cancellation has its own closing texts for a scheduled end and for an immediate one. Other
    // answers to it fall through to follow().
    if (cancelKind()) {
      if (const auto* scheduled = answer->as<ChangeScheduled>()) {
        std::optional<utils::UtcInstant> at;
        if (scheduled->effectiveAt) at = utils::parseUtcInstant(*scheduled->effectiveAt);
        finish(finishedWith(cancelledMessage(at)));
        co_return;
      }
      if (answer->as<ChangeApplied>()) {
        finish(finishedWith({.text = texts_->billingPlanEndedNow(), .tone = OutcomeTone::success}));
        co_return;
      }
    }
    engine::Task<std::optional<PlanChangeFlowResult>> following = follower.follow(
        std::move(*answer), PlanChangeNames{.cadence = cadenceOnly(), .planName = input().targetPlanName});
    std::optional<PlanChangeFlowResult> result = co_await std::move(following);
    if (result) {
      // follow() isn't given the number of slots gained, so it is filled in here, and just for an
      // applied change.
      if (auto* done = std::get_if<PlanChangeFinished>(&*result); done && done->applied) {
        done->numberSlots = extraNumberSlots();
      }
      finish(std::move(*result));
      co_return;
    }
    // Without a result the sheet stays open. Clearing `busy_` makes its buttons usable again and
    // lets it be closed.
    busy_ = false;
    render();
  }

  engine::Task<void> waitFor(std::optional<std::string> attemptId, std::optional<std::string> invoiceUrl) {
    // Without an attempt id there is nothing to poll, so the sheet ends with the processing text
    // and a refresh.
    if (!attemptId) {
      finish(finishedWith({.text = texts_->planChangeProcessing(), .tone = OutcomeTone::info}));
      co_return;
    }
    waiting_ = true;
    // `waiting_` takes over from `busy_`. The wait can be long, and render() holds the sheet open
    // only while it is busy, so from here on the user may close it.
    busy_ = false;
    render();
    AttemptFollow follow{.cadence = cadenceOnly(),
                         .planName = input().targetPlanName,
                         .effectiveAt = preview_ ? preview_->effectiveAt : std::nullopt,
                         .cancellation = cancelKind(),
                         .numberSlots = extraNumberSlots(),
                         .invoiceUrl = std::move(invoiceUrl),
                         .notice = [this, alive = alive_.weak()](const OutcomeMessage& message) {
                           // The polling holds this callback, so the token is checked before the
                           // sheet's fields are touched.
                           if (!alive) return;
                           notice_ = message.text;
                           render();
                         }};
    engine::Task<PlanChangeFinished> polling =
        runner().waitForAttempt(input().group, *attemptId, std::move(follow));
    PlanChangeFinished finished = co_await std::move(polling);
    finish(std::move(finished));
  }

  void finish(PlanChangeFlowResult result) {
    // Several paths can end the sheet. The first result wins and later ones are dropped, and from
    // here on render() leaves the content alone.
    if (finished_) return;
    finished_ = true;
    if (runner_) runner_->wake();
    // Closed from the main loop, not from inside the task that the sheet's end tears down.
    later([this, result = std::move(result)] { handle_.close(result); });
  }

  // Button actions rebuild the body (and so destroy the pressed button): they start once the press is over.
  void later(std::function<void()> action) {
    // The token is tested when the idle handler runs and not when it is queued, because the sheet
    // can close in between.
    Glib::signal_idle().connect_once([alive = alive_.weak(), action = std::move(action)] {
      if (alive) action();
    });
  }
  // `task` is a factory, called when the idle handler runs. Its closure can be gone while the
  // coroutine is suspended, so pass a lambda that returns a member coroutine, as the callers do,
  // and not one that is itself a coroutine and uses its captures. The label is copied because the
  // characters behind a string_view may not last until then.
  void run(std::function<engine::Task<void>()> task, std::string_view label) {
    later(
        [this, task = std::move(task), label = std::string(label)] { engine::spawn(task(), alive_, label); });
  }
  void dismiss() {
    later([this] { handle_.close(); });
  }

  // --- What the sheet shows ---------------------------------------------------------------------------

  // A filled action; while the sheet is busy a small progress indicator stands in place of its label.
  Gtk::Button* filledButton(const std::string& label, std::string_view id, bool destructive = false) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->get_style_context()->add_class(
        std::string(destructive ? theme::css::kDestructiveButton : theme::css::kFilledButton));
    if (busy_) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_size_request(20, 20);
      spinner->start();
      button->add(*spinner);
    } else {
      auto* caption = Gtk::make_managed<Gtk::Label>(label);
      widgets::wrapButtonCaption(*caption);
      button->add(*caption);
    }
    // Set in both cases, as the spinner that replaces the label while busy has no text to read
    // out.
    widgets::setAccessibleName(*button, label);
    widgets::setAutomationId(*button, std::string(id));
    button->set_hexpand(true);
    button->set_sensitive(!busy_);
    return button;
  }

  void keepSubscriptionButton() {
    if (!cancelKind()) return;
    auto* keep = Gtk::make_managed<Gtk::Button>(texts_->billingKeepSubscription());
    keep->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*keep, "billing.change_sheet.dismiss");
    keep->set_sensitive(!busy_);
    keep->signal_clicked().connect([this] { dismiss(); });
    body_.pack_start(*keep, Gtk::PACK_SHRINK);
  }

  std::string title() const {
    if (cancelKind()) return texts_->billingCancelDialogTitle();
    // When just the cadence changes the plan keeps its name, so the title names the cadence
    // instead.
    if (const std::optional<BillingCadence> cadence = cadenceOnly()) {
      return texts_->planChangeCadenceTitle(std::string(wire(*cadence)));
    }
    return texts_->changePlanSwitchToTitle(input().targetPlanName);
  }

  void renderHeader() {
    widgets::clear(header_);
    // A GTK 3 widget reports a width of 1 until it is first allocated, which must not count as
    // narrow. So 1 gives margins of 24, 340 gives 16, and 360 gives 24 again. render() repeats
    // this test for the body, so change both together.
    const bool narrow = get_allocated_width() > 1 && get_allocated_width() < 360;
    const int side = narrow ? 16 : 24;
    header_.set_margin_start(side);
    header_.set_margin_end(side);
    header_.set_margin_top(16);
    header_.set_margin_bottom(cancelKind() ? 8 : 0);
    auto* heading = Gtk::make_managed<Gtk::Label>(title());
    heading->set_xalign(0);
    widgets::wrapLines(*heading);
    theme::applyTextRole(*heading, narrow ? theme::TextRole::titleLarge : theme::TextRole::headlineSmall);
    widgets::markHeading(*heading);
    widgets::setAutomationId(*heading, "billing.change_sheet.title");
    header_.pack_start(*heading, Gtk::PACK_EXPAND_WIDGET);
    // A cancellation is dismissed with its keep button, which the loading and waiting views don't
    // have, so the close icon steps in there. This way one control at a time carries the dismiss
    // identifier.
    if (!cancelKind() || loading_ || waiting_) {
      auto* close = Gtk::make_managed<Gtk::Button>();
      close->set_image(*widgets::makeGlyph(widgets::Glyph::close, 18));
      close->get_style_context()->add_class(std::string(theme::css::kIconButton));
      close->set_valign(Gtk::ALIGN_START);
      close->set_tooltip_text(texts_->commonClose());
      widgets::setAccessibleName(*close, texts_->commonClose());
      widgets::setAutomationId(*close, "billing.change_sheet.dismiss");
      close->set_sensitive(!busy_);
      close->signal_clicked().connect([this] { dismiss(); });
      header_.pack_end(*close, Gtk::PACK_SHRINK);
    }
    header_.show_all();
  }

  void centred(Gtk::Widget& widget) {
    widget.set_halign(Gtk::ALIGN_CENTER);
    widget.set_margin_top(24);
    widget.set_margin_bottom(24);
    body_.pack_start(widget, Gtk::PACK_SHRINK);
  }

  void render() {
    // While the confirmation is on its way the sheet stays: its answer is shown here and handed to the plan
    // tab, which a sheet closed meanwhile could no longer do.
    if (widgets::ModalLayer* layer = widgets::ModalLayer::of(*this)) layer->holdOpen(busy_ && !finished_);
    if (finished_) return;
    renderHeader();
    widgets::clear(body_);
    const bool narrow = get_allocated_width() > 1 && get_allocated_width() < 360;
    body_.set_margin_start(narrow ? 16 : 24);
    body_.set_margin_end(narrow ? 16 : 24);
    body_.set_margin_top(12);
    body_.set_margin_bottom(16);
    body_.set_spacing(8);
    Gtk::Widget* focus = nullptr;
    // The order of the branches is the priority of the states, as several flags can be set
    // together. Waiting comes first because the change is already confirmed. The number step
    // precedes the preview, which is asked for with the chosen numbers. A failure hides any
    // preview still held.
    if (waiting_) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      spinner->set_size_request(28, 28);
      centred(*spinner);
      Gtk::Label* label =
          text(invoiceOpened_ ? texts_->planChangeFinishPaymentBody() : texts_->planChangeApplying(),
               theme::css::kTextPrimary);
      label->set_justify(Gtk::JUSTIFY_CENTER);
      label->set_xalign(0.5);
      widgets::setAutomationId(
          *label, invoiceOpened_ ? "billing.change_sheet.payment_required" : "billing.change_sheet.applying");
      widgets::markLiveRegion(*label);
      body_.pack_start(*label, Gtk::PACK_SHRINK);
      if (notice_) body_.pack_start(*noticeLabel(theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    } else if (needsNumbers_) {
      body_.pack_start(
          *text(keepCount_ == 0 ? texts_->planChangeKeepNoneBody() : texts_->planChangeReasonChooseNumbers(),
                theme::css::kTextPrimary),
          Gtk::PACK_SHRINK);
      if (notice_) body_.pack_start(*noticeLabel(theme::css::kDangerText), Gtk::PACK_SHRINK);
      auto* choose =
          filledButton(keepCount_ == 0 ? texts_->commonContinue() : texts_->planChangeKeepNumbersChoose(),
                       "billing.change_sheet.choose_numbers");
      choose->signal_clicked().connect(
          [this] { run([this] { return chooseNumbers(); }, "numbers to keep"); });
      body_.pack_start(*choose, Gtk::PACK_SHRINK);
      focus = choose;
      keepSubscriptionButton();
    } else if (loading_) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      spinner->set_size_request(28, 28);
      widgets::setAutomationId(*spinner, "billing.change_sheet.loading");
      centred(*spinner);
    } else if (previewFailed_) {
      // A text from the refusal, such as the one for rate limiting, comes before the general one.
      Gtk::Label* failed =
          text(failureText_.value_or(texts_->planChangePreviewFailed()), theme::css::kTextPrimary);
      widgets::setAutomationId(*failed, "billing.change_sheet.preview_failed");
      widgets::markLiveRegion(*failed);
      body_.pack_start(*failed, Gtk::PACK_SHRINK);
      auto* retry = filledButton(texts_->commonRetry(), "billing.change_sheet.retry");
      // Retrying repeats the request with the same mode and kept numbers, since loadPreview()
      // reads both from the fields.
      retry->signal_clicked().connect(
          [this] { run([this] { return loadPreview(std::nullopt); }, "plan change preview"); });
      body_.pack_start(*retry, Gtk::PACK_SHRINK);
      focus = retry;
      keepSubscriptionButton();
    } else {
      focus = renderPreview();
    }
    body_.show_all();
    // Clearing the body destroyed the widget that had the focus, so it goes to the main action of
    // the new view. This follows show_all(), because a hidden widget can't take the focus, and a
    // disabled action is passed over.
    if (focus && focus->is_sensitive()) focus->grab_focus();
  }

  Gtk::Label* noticeLabel(std::string_view colour) {
    // Reads `notice_` without a check, so call this only while a notice is set.
    Gtk::Label* label = text(*notice_, colour);
    widgets::setAutomationId(*label, "billing.change_sheet.notice");
    widgets::markLiveRegion(*label);
    return label;
  }

  Gtk::Widget* renderPreview() {
    // The preview can be absent here: a refused one is dropped, and the view then shows the reason
    // with a disabled confirm button or with the offer to switch at the renewal.
    if (preview_) {
      const PreviewDetails details = previewDetails(context_, *preview_, *texts_);
      // The expander opens and closes by itself. The callback just records it, so that the next
      // rebuild brings the section back in the same state, and it must not render, which would
      // destroy the expander during its own signal.
      body_.pack_start(
          *Gtk::make_managed<PreviewDetailsView>(details, *texts_, detailsExpanded_,
                                                 [this] { detailsExpanded_ = !detailsExpanded_; }),
          Gtk::PACK_SHRINK);
    }
    if (notice_) body_.pack_start(*noticeLabel(theme::css::kTextPrimary), Gtk::PACK_SHRINK);
    if (refusalCode_) {
      Gtk::Label* refusal = text(planChangeReasonMessage(refusalCode_, *texts_), theme::css::kDangerText);
      widgets::setAutomationId(*refusal, billing_ids::sheetRefusal(*refusalCode_));
      widgets::markLiveRegion(*refusal);
      body_.pack_start(*refusal, Gtk::PACK_SHRINK);
    }
    Gtk::Widget* focus = nullptr;
    // The offer takes the place of the confirm button, so a change now that was turned down can't
    // be confirmed from this view.
    if (offerAtRenewal_) {
      auto* renewal =
          filledButton(texts_->planChangeSwitchAtRenewal(), "billing.change_sheet.switch_at_renewal");
      renewal->signal_clicked().connect(
          [this] { run([this] { return switchAtRenewal(); }, "plan change preview"); });
      body_.pack_start(*renewal, Gtk::PACK_SHRINK);
      focus = renewal;
    } else {
      auto* confirmButton = filledButton(confirmLabel(), "billing.change_sheet.confirm", cancelKind());
      // Set again after filledButton(), which looks at `busy_` alone. Confirming also needs a
      // preview and no refusal on show.
      confirmButton->set_sensitive(!busy_ && preview_ && !refusalCode_);
      confirmButton->signal_clicked().connect([this] { run([this] { return confirm(); }, "plan change"); });
      body_.pack_start(*confirmButton, Gtk::PACK_SHRINK);
      focus = confirmButton;
      // A change now that takes two steps can be made at the renewal instead, where Stripe routes
      // are allowed. Once the mode has moved to the renewal there is nothing left to switch, and
      // the button is gone.
      if (preview_ && preview_->steps.size() > 1 && allowsStripeRoutes(platform_) &&
          context_.mode == PreviewMode::now && !refusalCode_) {
        auto* atRenewal = Gtk::make_managed<Gtk::Button>(texts_->planChangeSwitchAtRenewal());
        atRenewal->get_style_context()->add_class(std::string(theme::css::kTextButton));
        atRenewal->set_halign(Gtk::ALIGN_END);
        atRenewal->set_sensitive(!busy_);
        widgets::setAutomationId(*atRenewal, "billing.change_sheet.switch_at_renewal");
        atRenewal->signal_clicked().connect(
            [this] { run([this] { return switchAtRenewal(); }, "plan change preview"); });
        body_.pack_start(*atRenewal, Gtk::PACK_SHRINK);
      }
    }
    keepSubscriptionButton();
    if (!cancelKind()) {
      auto* legal = Gtk::make_managed<widgets::LegalLinksFooter>(
          ref_, texts_, widgets::LegalLinksOptions{.includeLicence = true, .shortLabels = true});
      legal->set_margin_top(8);
      body_.pack_start(*legal, Gtk::PACK_SHRINK);
    }
    return focus;
  }

  std::string confirmLabel() const {
    // On a platform without Stripe routes a cancellation keeps its own label further down, while
    // other changes get the neutral one.
    if (input().decision.opensAppleManageAtRenewal() || (!allowsStripeRoutes(platform_) && !cancelKind())) {
      return texts_->commonContinue();
    }
    switch (input().decision.kind) {
      case PlanTileKind::switchAtRenewal:
        return texts_->changePlanScheduleConfirm();
      case PlanTileKind::switchNow:
        return texts_->planChangeSwitchNow();
      case PlanTileKind::cancel:
        return texts_->billingCancelSubscription();
      default:
        // Reached by the kinds without a case above, upgradeNow among them. The mode can move to
        // the renewal while the sheet is open, so the label follows the mode and not the kind.
        return context_.mode == PreviewMode::atRenewal ? texts_->changePlanScheduleConfirm()
                                                       : texts_->changePlanUpgradeConfirm();
    }
  }

  // Held by reference, like the container: both have to outlive the sheet.
  engine::RootNavigator& navigator_;
  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  engine::DialogHandle handle_;
  PlanChangePlatform platform_;
  PreviewContext context_;
  std::unique_ptr<PlanChangeRunner> runner_;

  std::optional<std::vector<std::string>> keptNumbers_;
  std::optional<ChangePreviewRecord> preview_;
  bool loading_ = false;
  bool busy_ = false;
  // Set by waitFor() and not cleared again: the sheet leaves the waiting view by closing.
  bool waiting_ = false;
  bool invoiceOpened_ = false;
  bool finished_ = false;
  bool detailsExpanded_ = false;
  bool previewFailed_ = false;
  std::optional<std::string> failureText_;
  std::optional<std::string> notice_;
  // While set, it disables the confirm button. The next loadPreview() clears it.
  std::optional<std::string> refusalCode_;
  bool offerAtRenewal_ = false;
  bool needsNumbers_ = false;
  // Unset means that the count isn't known and the chooser runs without one, 0 that no number is
  // kept and the chooser is skipped, and a higher value how many may stay.
  std::optional<std::int64_t> keepCount_;

  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  // Last: its end tears the sheet's tasks down before anything they use goes.
  engine::AliveToken alive_;
};

}  // namespace

// Gives the sheet's result, or nothing when it is dismissed. What the builder needs is copied out
// of `modal`, so that the builder doesn't depend on that reference. The navigator and the
// container are held by pointer and have to live as long as the sheet.
engine::Task<std::optional<PlanChangeFlowResult>> showPlanChangeSheet(const widgets::ModalContext& modal,
                                                                      engine::ProviderContainer& container,
                                                                      PlanChangeSheetInput input) {
  engine::RootNavigator* navigator = &modal.navigator;
  std::shared_ptr<const AppLocalizations> texts = modal.texts;
  engine::ProviderContainer* owner = &container;
  // The default close button is turned off because the sheet's header draws its own and leaves it
  // out in some views of a cancellation.
  return widgets::showAppBottomSheet<PlanChangeFlowResult>(
      modal,
      [navigator, texts, owner, input = std::move(input)](engine::DialogHandle handle) -> Gtk::Widget* {
        // `input` is copied here: the lambda isn't mutable, so its captures are const and can't be
        // moved from.
        return Gtk::make_managed<PlanChangeSheetView>(*navigator, texts, *owner, input, std::move(handle));
      },
      {.maxHeightFactor = 0.9, .showDefaultCloseButton = false});
}

}  // namespace velmora::billing
