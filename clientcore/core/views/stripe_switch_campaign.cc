/*
 * Shows the Stripe offer card of one account and carries out the step its button stands for.
 * StripeSwitchCampaign holds one AccountOffer child for the current user id and replaces it when
 * that id changes. AccountOffer never patches its card: render() clears it and build() makes a new
 * one from the provider values and the fields dismissed_, busy_ and error_. A click goes either to
 * onOpenOffer_ or to act(), which runs takeOfferStep, keeps its failure for the next redraw and
 * loads the offer again.
 */
#include "clientcore/core/views/stripe_switch_campaign.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <exception>
#include <stdexcept>
#include <vector>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/api/stripe_switch_offer.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/stripe_switch_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/text_label.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora {
namespace {

using billing::StripeIntroPrice;
using billing::StripeSwitchOffer;
using billing::StripeSwitchStage;

// The store names are brand names and bypass the text catalog, so they read the same in every
// language.
std::string storeName(BillingProvider provider) {
  return provider == BillingProvider::apple ? "App Store" : "Google Play";
}

Gtk::Label* line(const std::string& text, theme::TextRole role, std::string_view colour) {
  return widgets::makeTextLabel(text, {.role = role, .colour = colour});
}

// Takes the offer's next step: its checkout, its reservation or the store's subscription manager. Throws
// when the step did not happen.
engine::Task<void> takeOfferStep(std::shared_ptr<ApiClient> api,
                                 std::shared_ptr<engine::platform::UrlLauncher> launcher,
                                 PlanChangePlatform platform, StripeSwitchOffer offer) {
  billing::StripeSwitchApi offers(std::move(api));
  // The order of the tests decides the step. A ready offer goes to checkout whether or not it is
  // reserved; a turnOffRenewal offer is reserved first and opens the store only on a later click,
  // once it comes back as reserved. A reserved offer in another stage matches no branch and ends
  // without an error, so the reload in act() is then the whole step.
  if (offer.stage == StripeSwitchStage::ready) {
    engine::Task<std::string> starting = offers.checkout(platform, offer);
    std::string link = co_await std::move(starting);
    if (!launcher) throw std::logic_error("Checkout did not open");
    engine::Task<bool> opening = billing::launchHostedBillingLink(*launcher, std::move(link));
    // A launcher that answers false is turned into an exception, so the caller has a single
    // failure path for refused links and failed requests.
    if (!co_await std::move(opening)) throw std::logic_error("Checkout did not open");
  } else if (!offer.reserved) {
    engine::Task<std::optional<StripeSwitchOffer>> reserving = offers.reserve(platform);
    const std::optional<StripeSwitchOffer> reserved = co_await std::move(reserving);
    // An empty answer and an offer that is still not marked reserved both count as a failed
    // reservation.
    if (!reserved || !reserved->reserved) throw std::logic_error("Offer was not reserved");
  } else if (offer.stage == StripeSwitchStage::turnOffRenewal) {
    if (!launcher) throw std::logic_error("Subscription manager did not open");
    engine::Task<bool> opening =
        billing::launchHostedBillingLink(*launcher, *billing::storeSubscriptionsPage(offer.sourceProvider));
    if (!co_await std::move(opening)) throw std::logic_error("Subscription manager did not open");
  }
}

// The offers of one account; a new account gets a new one, so nothing dismissed or failed carries over.
class AccountOffer : public Gtk::Box {
 public:
  AccountOffer(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
               std::string userId, PlanChangePlatform platform, std::function<void()> onOpenOffer)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        texts_(std::move(texts)),
        container_(container),
        userId_(std::move(userId)),
        platform_(platform),
        onOpenOffer_(std::move(onOpenOffer)),
        ref_(container) {
    engine::watchWidget(ref_, billing::stripeSwitchOfferProvider(userId_), GTK_WIDGET(gobj()),
                        [this](const engine::AsyncValue<std::optional<StripeSwitchOffer>>&) { render(); });
    const std::shared_ptr<AppLifecycle> lifecycle = container_.read(appLifecycleProvider);
    // The user may come back from the browser or the store with a changed subscription. Only the
    // providers are invalidated here; the redraw follows from the watch above.
    resumed_ = lifecycle->changes().listen([this](AppLifecycleState state) {
      if (state == AppLifecycleState::resumed) refresh();
    });
  }

 private:
  // Widgets last only until the next call, so nothing may keep a pointer to a label or button of
  // the card. What has to survive a redraw belongs in a field.
  void render() {
    widgets::clear(*this);
    if (Gtk::Widget* card = build()) {
      pack_start(*card, Gtk::PACK_SHRINK);
      card->show_all();
    }
  }

  // The value `provider` holds now (none while it loads or failed); its later changes draw the card again.
  template <typename T>
  std::optional<T> follow(const engine::FutureProvider<T>& provider,
                          std::vector<engine::Subscription>& held) {
    // `held` doubles as the mark that this provider is already listened to, so repeated builds add
    // no second listener. Each provider needs its own vector: with a shared one the second
    // provider would never be listened to.
    if (held.empty()) {
      held.push_back(container_.listen(provider, [this](const auto&, const auto&) {
        // The redraw waits for the main loop to be idle, as render() reads the container again and
        // should not do so in the middle of its notification. The card may be gone by then, which
        // the token tells.
        Glib::signal_idle().connect_once([this, alive = alive_.lifetime()] {
          if (!alive.expired()) render();
        });
      }));
    }
    const engine::AsyncValue<T> value = container_.read(provider);
    if (const T* current = value.valueOrNull()) return *current;
    return std::nullopt;
  }

  // Returns null when nothing is to be shown. Impression providers are followed last, so none is
  // touched for an offer that is ruled out anyway.
  Gtk::Widget* build() {
    if (dismissed_) return nullptr;
    const engine::AsyncValue<std::optional<StripeSwitchOffer>> loaded =
        container_.read(billing::stripeSwitchOfferProvider(userId_));
    // Two kinds of "none" meet here: a null pointer means no loaded value, an empty optional means
    // the service has no offer. Both become an empty `offer`.
    const std::optional<StripeSwitchOffer>* current = loaded.valueOrNull();
    const std::optional<StripeSwitchOffer> offer = current ? *current : std::nullopt;
    if (!offer) {
      // While the load runs the answer may still be a switch offer, so the first-subscription card
      // is held back instead of appearing and being replaced.
      if (!onOpenOffer_ || loaded.isLoading()) return nullptr;
      return firstOfferCard();
    }
    if (onOpenOffer_) {
      // A reserved offer needs no more advertising; its remaining steps are on the card without
      // onOpenOffer_.
      if (offer->reserved) return nullptr;
      const std::optional<bool> granted =
          follow(billing::stripeSwitchImpressionProvider(userId_), switchImpression_);
      if (!granted || !*granted) return nullptr;
    }
    return switchOfferCard(*offer);
  }

  Gtk::Widget* firstOfferCard() {
    const std::optional<std::vector<StripeIntroPrice>> prices =
        follow(billing::stripeFirstPricesProvider(userId_), firstPrices_);
    if (!prices || prices->empty()) return nullptr;
    // Reached only with at least one price, so no impression is asked for an empty card.
    const std::optional<bool> granted =
        follow(billing::stripeFirstImpressionProvider(userId_), firstImpression_);
    if (!granted || !*granted) return nullptr;
    const AppLocalizations& t = *texts_;
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    column->pack_start(*heading(t.stripeFirstTitle(), true), Gtk::PACK_SHRINK);
    // The flags keep each cadence to one line: two monthly prices and one yearly price give one
    // monthly and one yearly line, not three.
    bool monthly = false;
    bool yearly = false;
    for (const StripeIntroPrice& price : *prices) {
      monthly = monthly || price.targetCadence == BillingCadence::monthly;
      yearly = yearly || price.targetCadence == BillingCadence::yearly;
    }
    if (monthly)
      column->pack_start(*line(t.stripeSwitchTitle(), theme::TextRole::bodyMedium, theme::css::kTextPrimary),
                         Gtk::PACK_SHRINK);
    if (yearly)
      column->pack_start(
          *line(t.stripeSwitchYearTitle(), theme::TextRole::bodyMedium, theme::css::kTextPrimary),
          Gtk::PACK_SHRINK);
    // build() comes here only when onOpenOffer_ is set; calling an empty std::function would
    // throw.
    column->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(
                           *action(t.stripeSwitchView(), [this] { onOpenOffer_(); })),
                       Gtk::PACK_SHRINK);
    return card(*column, "billing.stripe_first");
  }

  Gtk::Widget* switchOfferCard(const StripeSwitchOffer& offer) {
    const AppLocalizations& t = *texts_;
    const bool yearlyOffer = offer.targetCadence == BillingCadence::yearly;
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    column->pack_start(
        *heading(yearlyOffer ? t.stripeSwitchYearTitle() : t.stripeSwitchTitle(), bool(onOpenOffer_)),
        Gtk::PACK_SHRINK);
    const std::string plan = planDisplayName(t, offer.targetPlanId);
    column->pack_start(*line(yearlyOffer ? t.stripeSwitchYearTerms(plan) : t.stripeSwitchTerms(plan),
                             theme::TextRole::bodyMedium, theme::css::kTextSecondary),
                       Gtk::PACK_SHRINK);
    // Amounts are in minor units, so 1999 stands for 19.99 US dollars; the locale only decides how
    // that is written.
    column->pack_start(
        *line(t.stripeSwitchPrice(formatMinorAmount(offer.offerAmountMinor, "USD", t.localeName()),
                                  formatMinorAmount(offer.listAmountMinor, "USD", t.localeName())),
              theme::TextRole::bodyMedium, theme::css::kTextPrimary),
        Gtk::PACK_SHRINK);
    // Only the card that carries the actions explains the reservation, and a ready offer has
    // nothing left to explain.
    if (!onOpenOffer_ && offer.stage != StripeSwitchStage::ready) {
      if (!offer.reserved) {
        column->pack_start(
            *line(t.stripeSwitchReserveTerms(), theme::TextRole::bodyMedium, theme::css::kTextSecondary),
            Gtk::PACK_SHRINK);
      } else {
        const std::string date = formatBillingMoment(offer.paidThrough, t.localeName());
        const std::string store = storeName(offer.sourceProvider);
        // The last text serves every stage not named before it; ready cannot get here because of
        // the outer test.
        const std::string stage =
            offer.stage == StripeSwitchStage::turnOffRenewal     ? t.stripeSwitchRenewal(store, date)
            : offer.stage == StripeSwitchStage::waitingForExpiry ? t.stripeSwitchWaiting(date)
                                                                 : t.stripeSwitchVerifying(store);
        auto* reserved = line(t.stripeSwitchReserved() + " " + stage, theme::TextRole::bodyMedium,
                              theme::css::kTextSecondary);
        widgets::setAutomationId(*reserved, "billing.stripe_switch.stage");
        column->pack_start(*reserved, Gtk::PACK_SHRINK);
      }
    }
    // error_ stays through redraws and reloads until the next act() clears it. A refusal known to
    // checkoutRefusalMessage brings its own text and tone, and anything else gets the general
    // failure text as an error.
    if (error_) {
      const std::optional<OutcomeMessage> refusal = checkoutRefusalMessage(error_, t);
      const OutcomeMessage shown =
          refusal.value_or(OutcomeMessage{t.stripeSwitchFailed(), OutcomeTone::error});
      auto* message =
          line(shown.text, theme::TextRole::bodyMedium,
               shown.tone == OutcomeTone::error ? theme::css::kDangerText : theme::css::kTextSecondary);
      widgets::markLiveRegion(*message, shown.tone == OutcomeTone::error);
      widgets::setAutomationId(*message, "billing.stripe_switch.error");
      column->pack_start(*message, Gtk::PACK_SHRINK);
    }
    // These tests must keep the order of those in takeOfferStep, or the button would promise
    // another step than the one taken. A ready and reserved offer, for example, reads as checkout
    // here and goes to checkout there. The final refresh label belongs to the case in which
    // takeOfferStep does nothing.
    std::string label;
    if (onOpenOffer_) {
      label = t.stripeSwitchView();
    } else if (offer.stage == StripeSwitchStage::ready) {
      label = t.planChangeSwitchCheckout();
    } else if (!offer.reserved) {
      label = t.stripeSwitchReserve();
    } else if (offer.stage == StripeSwitchStage::turnOffRenewal) {
      label = offer.sourceProvider == BillingProvider::apple ? t.billingManageAppStore()
                                                             : t.billingManageGooglePlay();
    } else {
      label = t.deviceNotificationsRefresh();
    }
    // The handler keeps its own copy of the offer, since the reference points to a local of
    // build() that is gone before any click.
    Gtk::Button* button = action(label, [this, offer] {
      if (onOpenOffer_) {
        onOpenOffer_();
      } else {
        act(offer);
      }
    });
    // Each redraw makes a new button, so busy_ has to be applied again here.
    button->set_sensitive(!busy_);
    column->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*button), Gtk::PACK_SHRINK);
    return card(*column, "billing.stripe_switch");
  }

  Gtk::Widget* heading(const std::string& text, bool closable) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    Gtk::Label* title = line(text, theme::TextRole::titleMedium, theme::css::kTextPrimary);
    widgets::markHeading(*title);
    row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    if (closable) {
      auto* close = Gtk::make_managed<Gtk::Button>();
      close->set_relief(Gtk::RELIEF_NONE);
      close->set_image(*widgets::makeGlyph(widgets::Glyph::close, 18));
      close->set_tooltip_text(texts_->commonClose());
      widgets::setAccessibleName(*close, texts_->commonClose());
      theme::setCssClass(*close, theme::css::kIconButton);
      widgets::setAutomationId(*close, "billing.stripe_campaign.close");
      close->set_valign(Gtk::ALIGN_START);
      close->signal_clicked().connect([this] {
        // Set at once, so that a redraw arriving before the idle call already leaves the card out.
        // The redraw itself waits, because it removes the very button whose click is being
        // handled.
        dismissed_ = true;
        Glib::signal_idle().connect_once([this, alive = alive_.lifetime()] {
          if (!alive.expired()) render();
        });
      });
      row->pack_start(*close, Gtk::PACK_SHRINK);
    }
    return row;
  }

  Gtk::Button* action(const std::string& label, std::function<void()> run) {
    auto* button = Gtk::make_managed<Gtk::Button>(label);
    theme::setCssClass(*button, theme::css::kTextButton);
    widgets::setAutomationId(*button, "billing.stripe_campaign.action");
    button->signal_clicked().connect([run = std::move(run)] { run(); });
    return button;
  }

  Gtk::Widget* card(Gtk::Widget& content, const std::string& id) {
    auto* framed = Gtk::make_managed<widgets::AppCard>(content);
    widgets::setAutomationId(*framed, id);
    return framed;
  }

  // Takes the offer by value: the render() below clears the button whose handler holds the
  // original. One step runs at a time, and a further click during it is dropped.
  void act(StripeSwitchOffer offer) {
    if (busy_) return;
    busy_ = true;
    // Cleared before the redraw, so the message of the last attempt is gone while the new one
    // runs.
    error_ = nullptr;
    render();
    engine::spawn(
        [](AccountOffer* self, StripeSwitchOffer offer) -> engine::Task<void> {
          // The task ends with the card (spawned on its token), so `self` stands while it runs.
          engine::Task<void> stepping =
              takeOfferStep(self->container_.read(apiClientProvider),
                            self->container_.read(urlLauncherProvider), self->platform_, std::move(offer));
          // settle() turns an exception into an outcome, so the lines that clear busy_ and redraw
          // are reached after a failure as well.
          const engine::JobOutcome<void> taken = co_await engine::settle(std::move(stepping));
          if (taken.failed()) {
            self->error_ = taken.error();
            // A checkout refused as already paid means the subscriptions held here are out of
            // date.
            if (isCheckoutAlreadyPaid(taken.error())) self->container_.invalidate(subscriptionsProvider);
          }
          // Must come before render(), or the new button would stay insensitive.
          self->busy_ = false;
          self->refresh();
          self->render();
        }(this, std::move(offer)),
        alive_, "stripe switch offer");
  }

  // The impression providers are left alone, so a reload does not ask for another impression.
  void refresh() {
    container_.invalidate(billing::stripeSwitchOfferProvider(userId_));
    container_.invalidate(billing::stripeFirstPricesProvider(userId_));
  }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  std::string userId_;
  PlanChangePlatform platform_;
  std::function<void()> onOpenOffer_;
  engine::Ref ref_;
  bool dismissed_ = false;
  bool busy_ = false;
  std::exception_ptr error_;
  // Each of these three holds at most one subscription; empty means that follow() has not been
  // called for that provider yet.
  std::vector<engine::Subscription> switchImpression_;
  std::vector<engine::Subscription> firstPrices_;
  std::vector<engine::Subscription> firstImpression_;
  engine::Subscription resumed_;
  // Declared last and therefore destroyed first: the token expires before the fields that the idle
  // calls and the task use.
  engine::AliveToken alive_;
};

}  // namespace

StripeSwitchCampaign::StripeSwitchCampaign(std::shared_ptr<const AppLocalizations> texts,
                                           engine::ProviderContainer& container,
                                           std::function<void()> onOpenOffer)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      container_(container),
      onOpenOffer_(std::move(onOpenOffer)),
      ref_(container) {
  widgets::setAutomationId(*this, "billing.stripe_campaign");
  engine::watchWidget(ref_, profileProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<BasicProfile>&) { update(); });
  // Covers a profile that is loaded already. A repeated call for the same account returns early,
  // so it does no harm.
  update();
}

void StripeSwitchCampaign::update() {
  const std::optional<PlanChangePlatform> platform = container_.read(billing::stripeSwitchSurfaceProvider);
  const engine::AsyncValue<BasicProfile> profile = container_.read(profileProvider);
  const BasicProfile* data = profile.valueOrNull();
  const std::string userId = platform && data ? data->userId : "";
  // The same account keeps its widget, and with it a dismissal, a running step or an error, when
  // the profile is loaded again. With no account before and now there is nothing to do.
  if (userId == userId_ && (offer_ || userId.empty())) return;
  userId_ = userId;
  // Destroying the child also takes it out of this box and ends its token. The pointer must be
  // cleared after that, as it no longer leads to a widget.
  if (offer_) gtk_widget_destroy(offer_->gobj());
  offer_ = nullptr;
  if (userId_.empty()) return;
  // The platform is present here, because the id is non-empty only when both platform and profile
  // are.
  offer_ = Gtk::make_managed<AccountOffer>(texts_, container_, userId_, *platform, onOpenOffer_);
  pack_start(*offer_, Gtk::PACK_SHRINK);
  offer_->show_all();
}

}  // namespace velmora
