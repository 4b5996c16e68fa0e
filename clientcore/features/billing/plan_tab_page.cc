#include "clientcore/features/billing/plan_tab_page.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/number_purchase_ids.h"
#include "clientcore/core/models/plan_change_api_exception.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/stripe_switch_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/prepaid_notice.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/state/billing_ids.h"
#include "clientcore/core/views/state/billing_notice_rules.h"
#include "clientcore/core/views/stripe_switch_campaign.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/features/billing/api/billing_requests.h"
#include "clientcore/features/billing/records/phone_rental_offer.h"
#include "clientcore/features/billing/state/catalogue_providers.h"
#include "clientcore/features/billing/state/credit_pack_rules.h"
#include "clientcore/features/billing/state/pack_checkout_journal.h"
#include "clientcore/features/billing/state/plan_card_rules.h"
#include "clientcore/features/billing/state/plan_change_handover.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"
#include "clientcore/features/billing/widgets/credit_pack_sheet.h"
#include "clientcore/features/billing/widgets/credits_hero_view.h"
#include "clientcore/features/billing/widgets/number_rental_sheet.h"
#include "clientcore/features/billing/widgets/overlapping_plans_notice.h"
#include "clientcore/features/billing/widgets/pending_change_card.h"
#include "clientcore/features/billing/widgets/phone_rental_offer_gate.h"
#include "clientcore/features/billing/widgets/plan_card_view.h"
#include "clientcore/features/billing/widgets/plan_change_sheet.h"
#include "clientcore/features/billing/widgets/plan_tab_parts.h"
#include "clientcore/features/billing/widgets/provider_switch_sheet.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/uri_encoding.h"
#include "engine/router/view/dialog_handle.h"

namespace velmora::billing {

namespace {

constexpr std::string_view kLog = "ProfilePlan";
constexpr std::string_view kPurchaseLog = "Profile";
constexpr int kPageMaxWidth = 1100;
// This desktop buys through Stripe's hosted checkout: purchases are possible here, store purchases are not.
constexpr bool kStripeCheckoutSupported = true;
constexpr bool kCanPurchaseHere = true;

// The credits sheet is open (one at a time, whichever page of the tab opened it).
bool creditSheetOpen = false;

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

Gtk::Widget* gap(int height) {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_size_request(-1, height);
  return box;
}

// Closes a sheet once the press that asked for it has ended, then runs `then`.
void closeSoon(engine::DialogHandle handle, std::function<void()> then = {}) {
  Glib::signal_idle().connect_once([handle, then = std::move(then)] {
    handle.close();
    if (then) then();
  });
}

// A plan card's skeleton in the geometry of the real card.
Gtk::Widget* planCardSkeleton() {
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  top->pack_start(*Gtk::make_managed<widgets::SkeletonLine>(96, 22), Gtk::PACK_SHRINK);
  top->pack_end(*Gtk::make_managed<widgets::SkeletonLine>(64, 18), Gtk::PACK_SHRINK);
  inner->pack_start(*top, Gtk::PACK_SHRINK);
  for (int width : {200, 160, 180, 140}) {
    auto* line = Gtk::make_managed<widgets::SkeletonLine>(width, 14);
    line->set_halign(Gtk::ALIGN_START);
    inner->pack_start(*line, Gtk::PACK_SHRINK);
  }
  inner->pack_start(*Gtk::make_managed<widgets::SkeletonLine>(std::nullopt, 40, 20), Gtk::PACK_SHRINK);
  return Gtk::make_managed<widgets::AppCard>(*inner, widgets::AppCardOptions{});
}

Gtk::Widget* planListSkeleton() {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* pill = Gtk::make_managed<widgets::SkeletonLine>(240, 36, 18);
  pill->set_halign(Gtk::ALIGN_START);
  column->pack_start(*pill, Gtk::PACK_SHRINK);
  column->pack_start(*planCardSkeleton(), Gtk::PACK_SHRINK);
  column->pack_start(*planCardSkeleton(), Gtk::PACK_SHRINK);
  auto* shimmer = Gtk::make_managed<widgets::ShimmerLoading>(*column);
  widgets::setAutomationId(*shimmer, "billing.plans.loading");
  return shimmer;
}

}  // namespace

PlanTabPage::PlanTabPage(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                         engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container),
      locale_(texts_->localeName()),
      restoreRunner_(container, texts_,
                     NumberRestoreHooks{.notify = [this](const std::string& text) { notify(text, false); },
                                        .showError =
                                            [this](const std::exception_ptr& error) {
                                              widgets::showApiErrorNotification(*this, *texts_, error);
                                            },
                                        .changed = [] {}}) {
  widgets::setAutomationId(*this, "billing.plan_tab");
  set_can_focus(false);
  const AppLocalizations& t = *texts_;

  auto* title = Gtk::make_managed<Gtk::Label>(t.profileTabPlan());
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*title);
  auto* refresh = Gtk::make_managed<Gtk::Button>();
  refresh->set_image(*widgets::makeGlyph(widgets::Glyph::arrowClockwise, 16));
  refresh->get_style_context()->add_class(std::string(theme::css::kIconButton));
  refresh->set_tooltip_text(t.deviceNotificationsRefresh());
  widgets::setAccessibleName(*refresh, t.deviceNotificationsRefresh());
  widgets::setAutomationId(*refresh, "billing.plan_tab.refresh");
  refresh->signal_clicked().connect([this] { refreshPlanData(); });
  auto* header = Gtk::make_managed<widgets::AppPageHeader>(
      t, widgets::AppPageHeaderOptions{
             .title = title, .actions = {refresh}, .showBack = false, .maxWidth = kPageMaxWidth});
  pack_start(*header, Gtk::PACK_SHRINK);

  column_.set_margin_start(16);
  column_.set_margin_end(16);
  column_.set_margin_top(8);
  column_.set_margin_bottom(24);
  auto* constrained = Gtk::make_managed<widgets::ConstrainedContent>(column_, kPageMaxWidth);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*constrained);
  scroll->set_vexpand(true);
  header->dividerWhenScrolled(*scroll);
  auto* background = Gtk::make_managed<widgets::GradientBackground>(*scroll);
  pack_start(*background, Gtk::PACK_EXPAND_WIDGET);

  auto again = [this](const auto&, const auto&) { render(); };
  watches_.push_back(ref_.listen(subscriptionsProvider, again));
  watches_.push_back(ref_.listen(bundlesProvider, again));
  watches_.push_back(ref_.listen(plansProvider, again));
  // The answer of a plan change whose sheet went before it came.
  watches_.push_back(
      ref_.listen(planChangeHandOverProvider,
                  [this](const std::optional<PlanChangeHandOver>& before, const PlanChangeHandOver& now) {
                    if (now.answers == (before ? before->answers : 0)) return;
                    showOutcome(now.message);
                    refreshPlanData();
                  }));
  render();
  show_all();

  // A location that asks for credits opens the sheet once the page is on screen, one that asks for number
  // plans for a restore opens them in recovery mode.
  const std::optional<engine::RouterState>& state = context_.routeState();
  if (state) {
    const std::optional<std::string> purchase = state->queryParameter("restore_purchase_id");
    const std::optional<std::string> generation = state->queryParameter("restore_generation");
    if (purchase && isNumberPurchaseId(*purchase) && generation && !generation->empty())
      restoreTarget_ = RestoreTarget{*purchase, *generation};
  }
  if (restoreTarget_ && state->queryParameter("rent") == std::optional<std::string>("numbers")) {
    // The sheet is titled with the number: it opens once the numbers are known (or failed to load).
    Glib::signal_idle().connect_once([token = alive_.weak(), this] {
      if (!token.alive()) return;
      engine::spawn(
          [](PlanTabPage* page) -> engine::Task<void> {
            engine::Task<RegisteredNumbersData> loading = page->container_.future(registeredNumbersProvider);
            (void)co_await engine::settle(std::move(loading));
            page->showPhoneRentalSheet(true);
          }(this),
          alive_, "rental recovery");
    });
  }
  if (state && state->queryParameter("buy") == std::optional<std::string>("credits")) {
    Glib::signal_idle().connect_once([token = alive_.weak(), this] {
      if (token.alive()) openCreditPurchase();
    });
  }
}

PlanTabPage::~PlanTabPage() { hideProgress(); }

bool PlanTabPage::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_F5) {
    refreshPlanData();
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

void PlanTabPage::refreshPlanData(bool refreshNumbers) {
  if (refreshNumbers) container_.invalidate(registeredNumbersProvider);
  container_.invalidate(subscriptionsProvider);
  container_.invalidate(bundlesProvider);
  container_.invalidate(creditRatesProvider);
  container_.invalidate(creditPacksProvider);
}

widgets::ModalContext PlanTabPage::modalContext() {
  return widgets::ModalContext{context_.router().rootNavigator(), texts_, *this};
}

void PlanTabPage::notify(const std::string& message, bool error, bool success) {
  widgets::AppNotificationOverlay::show(*this, message, error, success);
}

void PlanTabPage::showOutcome(const std::optional<OutcomeMessage>& message) {
  if (!message) return;
  notify(message->text, message->tone == OutcomeTone::error, message->tone == OutcomeTone::success);
}

void PlanTabPage::showProgress() {
  if (progressDialog_) return;
  engine::RootNavigator& navigator = context_.router().rootNavigator();
  auto content = [](engine::DialogHandle) -> Gtk::Widget* {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(40, 40);
    spinner->start();
    spinner->set_margin_top(24);
    spinner->set_margin_bottom(24);
    widgets::setAutomationId(*spinner, "billing.progress");
    return spinner;
  };
  engine::spawn(
      [](widgets::ModalContext context, widgets::ModalContent body) -> engine::Task<void> {
        // Options held in the frame: a temporary in the awaited call is destroyed twice by GCC 12.
        widgets::AppDialogOptions options{.barrierDismissible = false};
        engine::Task<std::optional<bool>> dialog =
            widgets::showAppDialog<bool>(context, std::move(body), std::move(options));
        co_await std::move(dialog);
      }(modalContext(), content),
      "plan tab progress");
  if (!navigator.dialogs().empty()) progressDialog_ = navigator.dialogs().back().id;
}

void PlanTabPage::hideProgress() {
  if (!progressDialog_) return;
  context_.router().rootNavigator().close(*progressDialog_);
  progressDialog_.reset();
}

void PlanTabPage::render() {
  // Reading a provider may start its load and tell the listeners at once: a render asked for meanwhile runs
  // after this one instead of inside it.
  if (rendering_) {
    rerender_ = true;
    return;
  }
  rendering_ = true;
  do {
    rerender_ = false;
    renderOnce();
  } while (rerender_);
  rendering_ = false;
}

void PlanTabPage::renderOnce() {
  widgets::clear(column_);
  grid_ = nullptr;
  const engine::AsyncValue<SubscriptionsData> value = ref_.read(subscriptionsProvider);
  if (value.hasError() && !subscriptionsErrorLogged_) {
    subscriptionsErrorLogged_ = true;
    devWarn("Plan subscriptions unavailable", kLog, nullptr, value.errorMessage());
  }
  if (const SubscriptionsData* data = value.valueOrNull()) {
    if (value.hasError()) {
      column_.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                             value.error(), [this] { refreshPlanData(); }, *texts_),
                         Gtk::PACK_SHRINK);
    }
    renderData(*data);
  } else if (value.hasError()) {
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        value.error(), [this] { refreshPlanData(); }, *texts_,
        widgets::RecoveryErrorOptions{.padding = widgets::Insets::all(16)});
    widgets::setAutomationId(*error, "billing.plan_tab.error");
    column_.pack_start(*error, Gtk::PACK_SHRINK);
  } else {
    renderSkeleton();
  }
  column_.show_all();
}

void PlanTabPage::renderSkeleton() {
  column_.pack_start(*Gtk::make_managed<CreditsHeroView>(*texts_, std::nullopt, locale_, kCanPurchaseHere,
                                                         CreditsHeroView::Actions{}),
                     Gtk::PACK_SHRINK);
  column_.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(texts_->profilePlanChooseBundle()),
                     Gtk::PACK_SHRINK);
  column_.pack_start(*planListSkeleton(), Gtk::PACK_SHRINK);
}

void PlanTabPage::renderData(const SubscriptionsData& data) {
  const engine::AsyncValue<std::vector<Bundle>> catalogue = ref_.read(bundlesProvider);
  if (catalogue.hasError() && !catalogErrorLogged_) {
    catalogErrorLogged_ = true;
    std::string groups;
    for (const auto& [group, subscription] : data.subscriptions)
      groups += (groups.empty() ? "" : ",") + group;
    devWarn("Plan bundle catalog unavailable", kLog,
            LogPayload(nlohmann::json{{"model", data.model}, {"subscription_groups", groups}}),
            catalogue.errorMessage());
  }
  const ProfileSubscription* bundle = data.entitled(SubscriptionsData::kBundle);
  if (!cadenceChosen_) {
    // The first view shows the cadence of the plan that decides the tiles: the covering one of overlapping
    // plans when it names its cadence, else the current plan's.
    cadenceChosen_ = true;
    std::optional<BillingCadence> shown;
    if (bundle) {
      if (const OverlappingPlan* covering =
              bundle->highestCoveringPlan([](const OverlappingPlan&) { return true; }))
        shown = covering->cadence;
    }
    showYearly_ = shown ? *shown == BillingCadence::yearly
                        : (bundle ? bundle->billingPeriod : std::string("monthly")) == "yearly";
  }
  column_.pack_start(*buildHead(data), Gtk::PACK_SHRINK);
  column_.pack_start(*buildPlans(data), Gtk::PACK_SHRINK);
  if (Gtk::Widget* rows = buildAccountRows(bundle)) {
    column_.pack_start(*gap(16), Gtk::PACK_SHRINK);
    column_.pack_start(*rows, Gtk::PACK_SHRINK);
  }
}

Gtk::Widget* PlanTabPage::buildHead(const SubscriptionsData& data) {
  const AppLocalizations& t = *texts_;
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  const ProfileSubscription* bundle = data.entitled(SubscriptionsData::kBundle);
  head->pack_start(*Gtk::make_managed<CreditsHeroView>(
                       t, creditsHeroFigures(data, bundle), locale_, kCanPurchaseHere,
                       CreditsHeroView::Actions{
                           .rates = [this] { engine::spawn(showCreditRatesSheet(), alive_, "credit rates"); },
                           .buy = [this] { openCreditPurchase(); }}),
                   Gtk::PACK_SHRINK);
  // The Stripe offers, with their own actions here (reserve, store, checkout), unless this visit is about
  // making room for a number.
  if (!restoreTarget_)
    head->pack_start(*Gtk::make_managed<StripeSwitchCampaign>(texts_, container_), Gtk::PACK_SHRINK);

  const std::optional<ProfileSubscription> switching =
      bundle ? std::optional<ProfileSubscription>(*bundle) : std::nullopt;
  auto noticeAction = [this, switching](BillingNoticeAction action, const std::optional<std::string>& link) {
    if (action == BillingNoticeAction::resumeSwitch && switching) {
      engine::spawn(resumeProviderSwitch(*switching), alive_, "resume provider switch");
      return;
    }
    if (action != BillingNoticeAction::openInvoice) return;
    engine::spawn(
        [](PlanTabPage* page, std::optional<std::string> link) -> engine::Task<void> {
          engine::Task<bool> opening = page->openStripeLink(std::move(link));
          const bool opened = co_await std::move(opening);
          if (!opened) page->notify(page->texts_->profileOpenLinkFailed());
        }(this, link),
        alive_, "change invoice");
  };
  if (std::optional<BillingNoticeContent> review = accountReviewNotice(data.accountReviewRequired, t))
    head->pack_start(*widgets::makeBillingNotice(*review, noticeAction), Gtk::PACK_SHRINK);
  if (bundle) {
    if (std::optional<BillingNoticeContent> change =
            changeInProgressNotice(bundle->changeInProgress, kDesktopPlanChangePlatform, t))
      head->pack_start(*widgets::makeBillingNotice(*change, noticeAction), Gtk::PACK_SHRINK);
    if (bundle->pendingChange ||
        (bundle->hasPendingChange() && !stripeBannerShowsPendingChange(*bundle, kStripeCheckoutSupported))) {
      const ProfileSubscription held = *bundle;
      head->pack_start(*Gtk::make_managed<PendingChangeCard>(
                           t, *bundle,
                           PendingChangeCardOptions{.onUndo =
                                                        [this, held] {
                                                          engine::spawn(undoPendingChange("bundle", held),
                                                                        alive_, "undo change");
                                                        },
                                                    .busy = planActionBusy_}),
                       Gtk::PACK_SHRINK);
    }
    if (bundle->overlappingPlans.size() < 2) {
      if (std::optional<BillingNoticeContent> continuing =
              continuingPlanNotice(bundle->continuing, kDesktopPlanChangePlatform, t, locale_))
        head->pack_start(*widgets::makeBillingNotice(*continuing, noticeAction), Gtk::PACK_SHRINK);
    } else {
      head->pack_start(*overlapNotice("bundle", bundle->overlappingPlans, false), Gtk::PACK_SHRINK);
    }
  }
  if (const ProfileSubscription* rental = data.entitled(SubscriptionsData::kPhoneRental)) {
    if ((rental->pendingChange || rental->hasPendingChange()) && !isPendingCancellation(*rental)) {
      const ProfileSubscription held = *rental;
      head->pack_start(*Gtk::make_managed<PendingChangeCard>(
                           t, *rental,
                           PendingChangeCardOptions{.forNumberPlan = true,
                                                    .onUndo =
                                                        [this, held] {
                                                          engine::spawn(
                                                              undoPendingChange("phone_rental", held), alive_,
                                                              "undo number change");
                                                        },
                                                    .busy = planActionBusy_}),
                       Gtk::PACK_SHRINK);
    }
    if (rental->overlappingPlans.size() >= 2)
      head->pack_start(*overlapNotice("phone_rental", rental->overlappingPlans, true), Gtk::PACK_SHRINK);
  }
  if (Gtk::Widget* banner = buildStripeBanner(bundle)) head->pack_start(*banner, Gtk::PACK_SHRINK);
  return head;
}

Gtk::Widget* PlanTabPage::buildStripeBanner(const ProfileSubscription* subscription) {
  const StripeBanner banner = stripeBanner(subscription, kStripeCheckoutSupported, *texts_, locale_);
  if (banner.kind == StripeBannerKind::none) return nullptr;
  if (banner.kind == StripeBannerKind::managedElsewhere) {
    return Gtk::make_managed<widgets::PrepaidNotice>(widgets::PrepaidNoticeOptions{.message = banner.body});
  }
  const bool scheduled = banner.kind == StripeBannerKind::scheduledChange;
  Gtk::Button* action = plan_tab_parts::button(
      banner.buttonLabel, scheduled ? plan_tab_parts::ButtonKind::text : plan_tab_parts::ButtonKind::filled,
      scheduled ? "billing.stripe.cancel_scheduled_change" : "billing.stripe.resume");
  if (!scheduled) {
    action->set_image(*widgets::makeGlyph(widgets::Glyph::arrowClockwise, 16));
    action->set_always_show_image(true);
  }
  action->set_sensitive(!stripeActionBusy_);
  action->set_halign(Gtk::ALIGN_START);
  action->signal_clicked().connect(
      [this, scheduled] { engine::spawn(stripeAction(!scheduled), alive_, "stripe"); });
  auto* notice = Gtk::make_managed<widgets::PrepaidNotice>(widgets::PrepaidNoticeOptions{
      .message = banner.body,
      .icon = scheduled ? widgets::Glyph::calendarBlank : widgets::Glyph::warningCircle,
      .action = action,
      .semanticsId = scheduled ? "billing.stripe.scheduled_change" : "billing.stripe.cancelled"});
  if (!banner.title.empty()) {
    Gtk::Label* title = plan_tab_parts::text(banner.title, theme::TextRole::titleSmall);
    notice->column().pack_start(*title, Gtk::PACK_SHRINK);
    notice->column().reorder_child(*title, 0);
  }
  return notice;
}

Gtk::Widget* PlanTabPage::buildPlans(const SubscriptionsData& data) {
  const AppLocalizations& t = *texts_;
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  list->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.profilePlanChooseBundle()),
                   Gtk::PACK_SHRINK);

  const engine::AsyncValue<std::vector<Bundle>> catalogueValue = ref_.read(bundlesProvider);
  const std::vector<Bundle> catalogue =
      catalogueValue.valueOrNull() ? *catalogueValue.valueOrNull() : std::vector<Bundle>{};
  std::vector<Bundle> offered =
      bundlesOffered(catalogue, kStripeCheckoutSupported, [](const Bundle& plan) { return plan.bundleId; });
  const ProfileSubscription* bundle = data.entitled(SubscriptionsData::kBundle);
  if (restoreTarget_) {
    // Only the plans that bring more number lines than the current one make room for the number.
    const std::int64_t lines = bundle ? bundle->didLineLimit : 0;
    std::erase_if(offered, [lines](const Bundle& plan) { return plan.didLineLimit <= lines; });
  }
  const std::string currentPlanId = data.currentPlanId();
  std::int64_t currentSortOrder = 0;
  for (const Bundle& plan : catalogue) {
    if (lowered(plan.bundleId) == currentPlanId) {
      currentSortOrder = plan.sortOrder;
      break;
    }
  }
  const std::string currentCadence = bundle ? bundle->billingPeriod : "monthly";
  const PlanChangeRestriction restriction = PlanChangePolicy::restrictionFor(data, false);
  const std::int64_t saving = largestYearlySaving(offered);
  // A paid plan: the service's change options decide its tiles where it offers them.
  const bool paidBundle = bundle && !bundle->planId.empty() && lowered(bundle->planId) != "free";
  const std::optional<engine::AsyncValue<ChangeOptions>> optionsValue =
      followBundleOptions(data.planChangeApi >= 2 && paidBundle);
  const ChangeOptionsState optionsState =
      changeOptionsState(optionsValue ? &*optionsValue : nullptr, kDesktopPlanChangePlatform);
  const std::optional<ChangeOptionsRecord>& options = optionsState.options;
  const PlanTileCurrent current = PlanTileCurrent::of(options, paidBundle ? bundle : nullptr);
  const bool yearlyAvailable =
      options ? PlanTiles::yearlyOffered(*options, current, kDesktopPlanChangePlatform) || !paidBundle
              : restriction == PlanChangeRestriction::none;
  // Introductory prices apply to a first subscription only.
  std::map<std::string, StripeIntroPrice> introPrices;
  for (const StripeIntroPrice& price : followIntroPrices(!paidBundle && !restoreTarget_)) {
    if (price.targetCadence == (showYearly_ ? BillingCadence::yearly : BillingCadence::monthly))
      introPrices.emplace(lowered(price.targetPlanId), price);
  }

  if (catalogueValue.hasError()) {
    list->pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                         catalogueValue.error(), [this] { container_.invalidate(bundlesProvider); }, t),
                     Gtk::PACK_SHRINK);
  }
  if (optionsState.failed) {
    auto* failed = Gtk::make_managed<widgets::RecoveryErrorView>(
        optionsState.error, [this] { container_.invalidate(changeOptionsProvider("bundle")); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.planChangeOptionsLoadFailed()});
    widgets::setAutomationId(*failed, "billing.plans.options_error");
    list->pack_start(*failed, Gtk::PACK_SHRINK);
  }
  if (!catalogueValue.hasValue() && catalogueValue.isLoading()) {
    list->pack_start(*planListSkeleton(), Gtk::PACK_SHRINK);
    return list;
  }
  if (!offered.empty() && optionsState.pending) list->pack_start(*planListSkeleton(), Gtk::PACK_SHRINK);
  if (offered.empty() || optionsState.pending) return list;

  auto* tabs = Gtk::make_managed<widgets::AppCapsuleTabs>(
      std::vector<widgets::AppCapsuleTab>{
          {t.profileBillingMonthly(), std::string(billing_ids::kCadenceMonthly)},
          {saving > 0 && yearlyAvailable ? t.profileBillingYearlyWithSavings(saving)
                                         : t.profileBillingYearly(),
           std::string(billing_ids::kCadenceYearly)}},
      showYearly_ ? 1 : 0, [this](int index) { selectCadence(index == 1); });
  tabs->set_halign(Gtk::ALIGN_START);
  list->pack_start(*tabs, Gtk::PACK_SHRINK);
  const bool anyIntro = std::any_of(offered.begin(), offered.end(), [&](const Bundle& plan) {
    return introPrices.count(lowered(plan.bundleId)) > 0;
  });
  if (anyIntro) {
    Gtk::Label* note = plan_tab_parts::text(t.stripeFirstTaxNote(), theme::TextRole::bodySmall, true);
    widgets::setAutomationId(*note, "billing.plans.tax_note");
    list->pack_start(*note, Gtk::PACK_SHRINK);
  }
  list->pack_start(*plan_tab_parts::text(t.planRenewalNotice(showYearly_ ? "yearly" : "monthly"),
                                         theme::TextRole::bodySmall, true),
                   Gtk::PACK_SHRINK);

  const std::string selectedWire = showYearly_ ? "yearly" : "monthly";
  const BillingCadence selected = showYearly_ ? BillingCadence::yearly : BillingCadence::monthly;
  std::vector<Gtk::Widget*> cards;
  for (const Bundle& plan : offered) {
    const std::string id = lowered(plan.bundleId);
    const bool isCurrent = id == currentPlanId;
    std::optional<PlanTileDecision> decision =
        options ? std::optional<PlanTileDecision>(
                      PlanTiles::fromOptions(*options, selected, current, id, kDesktopPlanChangePlatform))
                : PlanTiles::fallbackOverride(
                      current, isCurrent && (plan.monthlyPrice == 0 || selectedWire == currentCadence), id,
                      kDesktopPlanChangePlatform);
    const auto intro = introPrices.find(id);
    const std::optional<StripeIntroPrice> introPrice =
        intro == introPrices.end() ? std::nullopt : std::optional<StripeIntroPrice>(intro->second);
    if (bundle && bundle->overlappingPlans.size() >= 2) {
      const OverlappingPlan* shown = bundle->highestCoveringPlan([](const OverlappingPlan&) { return true; });
      decision = PlanTiles::whileOverlapping(
          decision, showYearly_ ? BillingCadence::yearly : BillingCadence::monthly,
          bundle->overlappingPlans.front(), id, kDesktopPlanChangePlatform, shown);
    }
    const PlanCardModel model = planCardModel(
        PlanCardInputs{.plan = &plan,
                       .isCurrent = isCurrent,
                       .currentCadence = currentCadence,
                       .currentSortOrder = currentSortOrder,
                       .decision = decision,
                       .showYearly = showYearly_,
                       .introPrice = introPrice,
                       .restriction = restriction,
                       .bundleSubscription = bundle,
                       .canPurchaseHere = kCanPurchaseHere,
                       .priceText = formatUsd(showYearly_ ? plan.yearlyPrice : plan.monthlyPrice, locale_)},
        t);
    std::function<void()> tap;
    if (model.decided) {
      const PlanTileDecision chosen = *decision;
      tap = [this, id, chosen] { engine::spawn(onPlanTileTap("bundle", id, chosen), alive_, "plan tile"); };
    } else {
      tap = [this, plan, introPrice] {
        engine::spawn(selectBundle(plan, introPrice), alive_, "select plan");
      };
    }
    cards.push_back(Gtk::make_managed<PlanCardView>(
        model, planFeatures(t, plan, showYearly_, data.billingWallet.has_value(), locale_), std::move(tap)));
  }
  grid_ = Gtk::make_managed<PlansGrid>(std::move(cards));
  widgets::setAutomationId(*grid_, "billing.plans.grid");
  list->pack_start(*grid_, Gtk::PACK_SHRINK);

  Gtk::Widget* rental = buildPhoneRentalCard();
  list->pack_start(*Gtk::make_managed<PhoneRentalOfferGate>(ref_, *rental, phoneRentalUnavailable_),
                   Gtk::PACK_SHRINK);
  list->pack_start(*Gtk::make_managed<widgets::LegalLinksFooter>(
                       ref_, texts_, widgets::LegalLinksOptions{.includeLicence = true}),
                   Gtk::PACK_SHRINK);
  return list;
}

Gtk::Widget* PlanTabPage::buildPhoneRentalCard() {
  const AppLocalizations& t = *texts_;
  std::optional<std::string> subtitle;
  const engine::AsyncValue<std::vector<nlohmann::json>> plans = ref_.read(plansProvider);
  if (const std::vector<nlohmann::json>* list = plans.valueOrNull()) {
    if (std::optional<double> price = phoneRentalFromPrice(*list))
      subtitle = t.profileNumberRentalFromPrice(formatUsd(*price, locale_));
  }
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = widgets::Glyph::phone,
                                     .iconColor = widgets::ThemeColor::tone(AppIconTone::blue),
                                     .title = t.profileProfilescreenPhoneNumberRental(),
                                     .subtitle = subtitle,
                                     .chevron = true,
                                     .onTap = [this] { showPhoneRentalSheet(); }});
  widgets::setAutomationId(*tile, "billing.number_rental");
  return Gtk::make_managed<widgets::AppCard>(*tile,
                                             widgets::AppCardOptions{.padding = widgets::Insets::all(0)});
}

Gtk::Widget* PlanTabPage::buildAccountRows(const ProfileSubscription* subscription) {
  if (!subscription || subscription->platform != "stripe") return nullptr;
  const AppLocalizations& t = *texts_;
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .icon = widgets::Glyph::creditCard,
             .title = t.billingManageBillingTile(),
             .subtitle = t.billingManageBillingSubtitle(),
             .chevron = true,
             .onTap = [this] { context_.router().push(routes::settingsBilling.str()); }});
  widgets::setAutomationId(*tile, "billing.manage_billing");
  return Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{tile});
}

void PlanTabPage::selectCadence(bool yearly) {
  if (yearly == showYearly_) return;
  showYearly_ = yearly;
  // The tabs themselves are among the widgets rebuilt: the rebuild waits for their press to end.
  queuedRender_.request();
}

std::optional<engine::AsyncValue<ChangeOptions>> PlanTabPage::followBundleOptions(bool wanted) {
  if (!wanted) {
    bundleOptions_.reset();
    return std::nullopt;
  }
  if (!bundleOptions_.active())
    bundleOptions_ =
        ref_.listen(changeOptionsProvider("bundle"), [this](const auto&, const auto&) { render(); });
  return ref_.read(changeOptionsProvider("bundle"));
}

std::vector<StripeIntroPrice> PlanTabPage::followIntroPrices(bool wanted) {
  if (!profile_.active())
    profile_ = ref_.listen(profileProvider, [this](const auto&, const auto&) { render(); });
  const engine::AsyncValue<BasicProfile> profile = ref_.read(profileProvider);
  const std::string userId = wanted && profile.valueOrNull() ? profile.valueOrNull()->userId : "";
  if (userId != introPricesUser_) {
    introPrices_.reset();
    introPricesUser_ = userId;
  }
  if (userId.empty()) return {};
  if (!introPrices_.active())
    introPrices_ =
        ref_.listen(stripeFirstPricesProvider(userId), [this](const auto&, const auto&) { render(); });
  const engine::AsyncValue<std::vector<StripeIntroPrice>> prices =
      ref_.read(stripeFirstPricesProvider(userId));
  if (const std::vector<StripeIntroPrice>* loaded = prices.valueOrNull()) return *loaded;
  return {};
}

// --- Credits
// ------------------------------------------------------------------------------------------------

void PlanTabPage::openCreditPurchase() {
  if (creditSheetOpen) return;
  engine::spawn(showCreditPurchaseSheet(), alive_, "credit sheet");
}

engine::Task<void> PlanTabPage::showCreditPurchaseSheet() {
  creditSheetOpen = true;
  struct Closing {
    ~Closing() { creditSheetOpen = false; }
  } closing;
  engine::Ref ref = ref_;
  std::shared_ptr<const AppLocalizations> texts = texts_;
  const std::string locale = locale_;
  const widgets::ModalContext context = modalContext();
  widgets::ModalContent content = [ref, texts, locale](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<CreditPackSheet>(ref, texts, locale, [handle](const CreditPack& pack) {
      // The sheet closes after the press that chose the pack has ended.
      Glib::signal_idle().connect_once([handle, id = pack.packId] { handle.close(std::any(id)); });
    });
  };
  widgets::BottomSheetOptions options{.title = texts_->profileBuyCredits()};
  auto pending1 = widgets::showAppBottomSheet<std::string>(context, std::move(content), std::move(options));
  std::optional<std::string> chosen = co_await std::move(pending1);
  if (!chosen) co_return;
  const engine::AsyncValue<std::vector<CreditPack>> packs = ref_.read(creditPacksProvider);
  if (const std::vector<CreditPack>* list = packs.valueOrNull()) {
    for (const CreditPack& pack : *list) {
      if (pack.packId == *chosen) {
        engine::spawn(purchaseCreditPack(pack), alive_, "credit pack");
        co_return;
      }
    }
  }
}

engine::Task<void> PlanTabPage::showCreditRatesSheet() {
  engine::Ref ref = ref_;
  std::shared_ptr<const AppLocalizations> texts = texts_;
  const widgets::ModalContext context = modalContext();
  widgets::ModalContent content = [ref, texts](engine::DialogHandle) -> Gtk::Widget* {
    return Gtk::make_managed<CreditRatesView>(ref, texts);
  };
  widgets::BottomSheetOptions options{.title = texts_->profileCreditUsageRatesTitle()};
  auto pending2 = widgets::showAppBottomSheet<bool>(context, std::move(content), std::move(options));
  co_await std::move(pending2);
}

engine::Task<void> PlanTabPage::purchaseCreditPack(CreditPack pack) {
  const AppLocalizations& t = *texts_;
  showProgress();
  std::shared_ptr<AuthTokens> tokens = container_.read(authTokensProvider);
  engine::Task<std::optional<std::string>> reading = tokens->getUserId();
  engine::JobOutcome<std::optional<std::string>> user = co_await engine::settle(std::move(reading));
  if (user.failed() || !user.value() || user.value()->empty()) {
    hideProgress();
    notify(t.profilePurchaseStartFailed());
    co_return;
  }
  engine::Task<bool> checkout = checkoutPack(*user.value(), pack.packId);
  engine::JobOutcome<bool> opened = co_await engine::settle(std::move(checkout));
  hideProgress();
  if (opened.failed()) {
    if (blocksPackCheckout(opened.error())) {
      engine::Task<void> recovering = recoverPackCheckout(*user.value(), pack.packId);
      co_await std::move(recovering);
    } else if (std::optional<OutcomeMessage> refusal = checkoutRefusalMessage(opened.error(), t)) {
      showOutcome(refusal);
    } else {
      widgets::showApiErrorNotification(*this, t, opened.error(),
                                        {.fallbackMessage = t.profilePurchaseStartFailed()});
    }
    co_return;
  }
  if (!opened.value()) notify(t.profileOpenLinkFailed());
}

bool PlanTabPage::blocksPackCheckout(const std::exception_ptr& error) {
  if (isUnreadableJournalFailure(error)) return true;
  try {
    std::rethrow_exception(error);
  } catch (const PendingStripeCreditPackCheckoutExists&) {
    return true;
  } catch (...) {
  }
  return false;
}

engine::Task<void> PlanTabPage::recoverPackCheckout(std::string userId, std::string packId) {
  // The saved checkout cannot be read, or was kept with other return addresses: it can never be continued,
  // and every later purchase of the pack would stop at it. Whether it was paid is unknown; the user is told
  // so and may let it go.
  const AppLocalizations& t = *texts_;
  widgets::ConfirmDialog dialog{.title = t.creditPackRecoveryTitle(),
                                .message = t.creditPackRecoveryBody(),
                                .confirmLabel = t.creditPackRecoveryDiscard(),
                                .destructive = true};
  auto asking = widgets::showAppConfirmDialog(modalContext(), std::move(dialog));
  if (!co_await std::move(asking)) co_return;
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  StripeCreditPackCheckoutStore store(container_.read(packCheckoutStorageProvider), api->baseUrl());
  engine::Task<void> discarding = store.discard(std::move(userId), std::move(packId));
  engine::JobOutcome<void> discarded = co_await engine::settle(std::move(discarding));
  if (discarded.failed()) {
    devWarn("Could not discard a saved credit pack checkout", kPurchaseLog, nullptr,
            engine::describeException(discarded.error()));
    notify(t.prepaidRequestStorageUnavailable());
    co_return;
  }
  refreshPlanData();
}

engine::Task<bool> PlanTabPage::checkoutPack(std::string userId, std::string packId) {
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  PlanChangeUrlLauncher launch = container_.read(planChangeUrlLauncherProvider);
  StripeCreditPackCheckoutStore store(container_.read(packCheckoutStorageProvider), api->baseUrl());
  std::string back = stripeReturnUrl(kProfileLocation);
  PackCheckoutSteps steps{
      .purchase =
          [api](std::string pack, std::string success, std::string cancel, std::string key) {
            return purchaseStripeCreditPack(api, std::move(pack), std::move(success), std::move(cancel),
                                            std::move(key));
          },
      .open = [launch](std::string url) { return launch(std::move(url)); }};
  // Every awaited call is made first and then awaited, so that no temporary of its arguments lives across
  // the suspension (GCC 12 destroys such temporaries twice).
  engine::Task<bool> running =
      runPackCheckout(store, std::move(userId), std::move(packId), std::move(back), std::move(steps));
  const bool opened = co_await std::move(running);
  co_return opened;
}

// --- Plans
// --------------------------------------------------------------------------------------------------

engine::Task<bool> PlanTabPage::openStripeLink(std::optional<std::string> link) {
  std::optional<std::string> checked = stripeUrlFor(link, kDesktopPlanChangePlatform);
  if (!checked) {
    if (link) devWarn("Refused a hosted billing link outside Stripe's pages", kPurchaseLog);
    co_return false;
  }
  PlanChangeUrlLauncher launch = container_.read(planChangeUrlLauncherProvider);
  engine::Task<bool> opening = launch(*checked);
  engine::JobOutcome<bool> opened = co_await engine::settle(std::move(opening));
  co_return !opened.failed() && opened.value();
}

engine::Task<void> PlanTabPage::selectBundle(Bundle plan, std::optional<StripeIntroPrice> introPrice) {
  const AppLocalizations& t = *texts_;
  // With a number to restore, a plan is bought only to make room for it.
  if (restoreTarget_) {
    if (!restoreRunner_.idle()) co_return;
    engine::Task<bool> checking =
        restoreRunner_.numberNeedsSlot(restoreTarget_->purchaseId, restoreTarget_->generation);
    if (!co_await std::move(checking)) co_return;
  }
  const engine::AsyncValue<SubscriptionsData> value = ref_.read(subscriptionsProvider);
  const SubscriptionsData* data = value.valueOrNull();
  const ProfileSubscription* subscription = data ? data->entitled(SubscriptionsData::kBundle) : nullptr;
  const bool paid = plan.monthlyPrice != 0;
  const std::string cadence = showYearly_ ? "yearly" : "monthly";
  if (paid && subscription && !subscription->manageable) {
    notify(t.billingMobileManageElsewhere());
    co_return;
  }
  if (data && subscription) {
    std::int64_t currentSortOrder = 0;
    const engine::AsyncValue<std::vector<Bundle>> bundles = ref_.read(bundlesProvider);
    if (const std::vector<Bundle>* catalogue = bundles.valueOrNull()) {
      for (const Bundle& entry : *catalogue) {
        if (lowered(entry.bundleId) == lowered(subscription->planId)) {
          currentSortOrder = entry.sortOrder;
          break;
        }
      }
    }
    if (!PlanChangePolicy::allows(PlanChangePolicy::restrictionFor(*data, false), subscription->billingPeriod,
                                  currentSortOrder, plan, cadence)) {
      notify(t.prepaidPlanNotAvailable());
      co_return;
    }
  }
  if (!paid && subscription && subscription->platform != "stripe") {
    // A plan billed by a store is cancelled in that store; neither store's management opens on this desktop.
    notify(subscription->platform == "google" ? t.planChangeGoogleManageUnavailable()
                                              : t.iapManageSubscriptionUnavailable());
    refreshPlanData();
    co_return;
  }
  if (!paid && subscription && subscription->platform == "stripe") {
    const std::optional<std::string> date = formatExpiresDate(subscription->expiresAt, locale_).has_value()
                                                ? formatExpiresDate(subscription->expiresAt, locale_)
                                                : formatExpiresDate(subscription->renewalDate, locale_);
    const widgets::ModalContext context = modalContext();
    widgets::ConfirmDialog dialog{
        .title = t.billingCancelDialogTitle(),
        .message = date ? t.billingCancelDialogBody(*date) : t.billingCancelDialogBodyNoDate(),
        .confirmLabel = t.billingCancelSubscription(),
        .destructive = true,
        .cancelText = t.billingKeepSubscription()};
    auto pending3 = widgets::showAppConfirmDialog(context, std::move(dialog));
    const bool confirmed = co_await std::move(pending3);
    if (!confirmed) co_return;
  }
  showProgress();
  if (introPrice) {
    engine::Task<void> checkout = introCheckout(*introPrice);
    engine::JobOutcome<void> done = co_await engine::settle(std::move(checkout));
    hideProgress();
    if (!done.failed()) co_return;
    const engine::AsyncValue<BasicProfile> profile = ref_.read(profileProvider);
    if (const BasicProfile* known = profile.valueOrNull(); known && !known->userId.empty())
      container_.invalidate(stripeFirstPricesProvider(known->userId));
    showOutcome(checkoutRefusalMessage(done.error(), t)
                    .value_or(OutcomeMessage{t.stripeSwitchFailed(), OutcomeTone::error}));
    if (isCheckoutAlreadyPaid(done.error())) refreshPlanData();
    co_return;
  }
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  const std::string back = stripeReturnUrl(kPlanTabLocation);
  engine::Task<CheckoutAnswer> request = purchaseStripeSubscription(api, plan.bundleId, cadence, back, back);
  engine::JobOutcome<CheckoutAnswer> answer = co_await engine::settle(std::move(request));
  hideProgress();
  if (answer.failed()) {
    if (std::optional<OutcomeMessage> refusal = checkoutRefusalMessage(answer.error(), t)) {
      showOutcome(refusal);
      if (isCheckoutAlreadyPaid(answer.error())) refreshPlanData();
    } else {
      widgets::showApiErrorNotification(*this, t, answer.error(),
                                        {.prefix = t.profileScreenBundleChangeErrorPrefix()});
    }
    co_return;
  }
  const CheckoutAnswer& read = answer.value();
  if (read.link) {
    engine::Task<bool> opening = openStripeLink(read.link);
    const bool opened = co_await std::move(opening);
    if (!opened) notify(t.profileOpenLinkFailed());
    co_return;
  }
  notify(planChangeOutcomeText(t, read.status, t.profilePlanUpdatedToast()), false, true);
  refreshPlanData();
}

engine::Task<void> PlanTabPage::introCheckout(StripeIntroPrice price) {
  const std::optional<PlanChangePlatform> surface = container_.read(stripeSwitchSurfaceProvider);
  if (!surface) throw std::logic_error("Stripe Checkout surface changed");
  StripeSwitchApi offers(container_.read(apiClientProvider));
  engine::Task<std::string> starting = offers.firstCheckout(*surface, std::move(price));
  std::string link = co_await std::move(starting);
  engine::Task<bool> opening = openStripeLink(std::move(link));
  const bool opened = co_await std::move(opening);
  if (!opened) throw std::logic_error("Checkout did not open");
}

engine::Task<void> PlanTabPage::stripeAction(bool resume) {
  const AppLocalizations& t = *texts_;
  stripeActionBusy_ = true;
  render();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<void> request = resume ? resumeStripeSubscription(api) : cancelStripeDowngrade(api);
  engine::JobOutcome<void> done = co_await engine::settle(std::move(request));
  if (done.failed()) {
    widgets::showApiErrorNotification(*this, t, done.error());
  } else {
    notify(resume ? t.billingResumedToast() : t.billingScheduledChangeCancelled(), false, true);
    refreshPlanData();
  }
  stripeActionBusy_ = false;
  render();
}

// --- Number rental
// ------------------------------------------------------------------------------------------

void PlanTabPage::showPhoneRentalSheet(bool recovery) {
  recovery = recovery && restoreTarget_.has_value();
  engine::Ref ref = ref_;
  std::shared_ptr<const AppLocalizations> texts = texts_;
  const std::string locale = locale_;
  widgets::ModalContext context = modalContext();
  // The sheet stays open while a purchase runs in the browser; the page closes it for the outcomes that end
  // the rental here.
  auto content = [this, ref, texts, locale, recovery](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<NumberRentalSheet>(
        ref, texts, locale, kCanPurchaseHere,
        NumberRentalSheet::Actions{
            .choose =
                [this, handle, recovery](const std::string& planId) {
                  engine::spawn(
                      [](PlanTabPage* page, engine::DialogHandle handle, std::string planId,
                         bool recovery) -> engine::Task<void> {
                        if (recovery) {
                          engine::Task<bool> checking = page->recoveryCheck(handle);
                          if (!co_await std::move(checking)) co_return;
                        }
                        // The sheet closes on the next idle turn, after the progress dialog above it has
                        // gone.
                        auto close = [handle] {
                          Glib::signal_idle().connect_once([handle] { handle.close(); });
                        };
                        engine::Task<void> buying =
                            page->purchasePhoneRental(std::move(planId), std::move(close));
                        co_await std::move(buying);
                      }(this, handle, planId, recovery),
                      alive_, "rental");
                },
            .decide =
                [this, handle, recovery](const std::string& planId, const PlanTileDecision& decision) {
                  engine::spawn(
                      [](PlanTabPage* page, engine::DialogHandle handle, std::string planId,
                         PlanTileDecision decision, bool recovery) -> engine::Task<void> {
                        if (recovery) {
                          engine::Task<bool> checking = page->recoveryCheck(handle);
                          if (!co_await std::move(checking)) co_return;
                        }
                        // The sheet closes after the press has ended; the change sheet follows it.
                        closeSoon(handle, [page, token = page->alive_.weak(), planId, decision, recovery] {
                          if (token.alive())
                            engine::spawn(page->onPlanTileTap("phone_rental", planId, decision, recovery),
                                          page->alive_, "rental tile");
                        });
                      }(this, handle, planId, decision, recovery),
                      alive_, "rental tile");
                },
            .undo =
                [this, handle](const std::string& group, const ProfileSubscription& subscription) {
                  engine::spawn(
                      [](PlanTabPage* page, engine::DialogHandle handle, std::string group,
                         ProfileSubscription subscription) -> engine::Task<void> {
                        engine::Task<bool> checking = page->recoveryCheck(handle);
                        if (!co_await std::move(checking)) co_return;
                        closeSoon(handle, [page, token = page->alive_.weak(), group, subscription] {
                          if (token.alive())
                            engine::spawn(page->undoPendingChange(group, subscription, true), page->alive_,
                                          "rental keep plan");
                        });
                      }(this, handle, group, subscription),
                      alive_, "rental keep plan");
                },
            .viewPlans =
                [this, handle] {
                  if (!restoreTarget_) return;
                  const std::string location =
                      "/profile?" +
                      engine::http::encodeQuery({{"tab", "1"},
                                                 {"restore_purchase_id", restoreTarget_->purchaseId},
                                                 {"restore_generation", restoreTarget_->generation}});
                  Glib::signal_idle().connect_once([this, handle, token = alive_.weak(), location] {
                    handle.close();
                    if (token.alive()) context_.router().go(location);
                  });
                }},
        recovery);
  };
  engine::spawn(
      [](widgets::ModalContext context, widgets::ModalContent body, std::string title) -> engine::Task<void> {
        widgets::BottomSheetOptions options{.title = std::move(title)};
        auto pending4 = widgets::showAppBottomSheet<bool>(context, std::move(body), std::move(options));
        co_await std::move(pending4);
      }(context, content, recovery ? recoveryTitle() : texts_->profileProfilescreenPhoneNumberRental()),
      alive_, "rental sheet");
}

std::string PlanTabPage::recoveryTitle() {
  // The number to restore, as the numbers list shows it.
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  if (const RegisteredNumbersData* loaded = numbers.valueOrNull(); loaded && restoreTarget_) {
    for (const ProfileRegisteredNumber& number : loaded->registeredNumbers) {
      if (number.purchaseId == restoreTarget_->purchaseId && !number.number.empty()) return number.number;
    }
  }
  return texts_->profileProfilescreenPhoneNumberRental();
}

engine::Task<bool> PlanTabPage::recoveryCheck(engine::DialogHandle sheet) {
  if (!restoreTarget_ || !restoreRunner_.idle()) co_return false;
  engine::Task<bool> checking =
      restoreRunner_.numberNeedsSlot(restoreTarget_->purchaseId, restoreTarget_->generation);
  const bool needsSlot = co_await std::move(checking);
  // Restored, or refused for a reason already told: the sheet has nothing more to offer.
  if (!needsSlot) closeSoon(sheet);
  co_return needsSlot;
}

engine::Task<void> PlanTabPage::purchasePhoneRental(std::string planId, std::function<void()> closeSheet) {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<SubscriptionsData> value = ref_.read(subscriptionsProvider);
  const SubscriptionsData* data = value.valueOrNull();
  const ProfileSubscription* current = data ? data->entitled(SubscriptionsData::kPhoneRental) : nullptr;
  if (current && !current->manageable) {
    notify(t.billingMobileManageElsewhere());
    co_return;
  }
  const std::int64_t target = phoneRentalCountFromPlanId(planId).value_or(0);
  const std::int64_t currentCount = current ? phoneRentalCountFromPlanId(current->planId).value_or(0) : 0;
  if (data) {
    const PlanChangeRestriction restriction =
        PlanChangePolicy::restrictionFor(*data, false, SubscriptionsData::kPhoneRental);
    const bool refused = restriction == PlanChangeRestriction::walletStripe ||
                         restriction == PlanChangeRestriction::walletStripeLocked ||
                         (restriction == PlanChangeRestriction::appleActive && !(target < currentCount));
    if (refused) {
      notify(PlanChangePolicy::phoneRentalExplanation(restriction, t)
                 .value_or(t.prepaidPhoneRentalChangeUnavailable()));
      co_return;
    }
  }
  const ServiceAvailability services = ref_.read(serviceAvailabilityProvider);
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  if (!phoneRentalCountOffered(services, numbers.valueOrNull(), currentCount, target)) {
    notify(t.prepaidPhoneRentalUnavailable());
    co_return;
  }
  showProgress();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  const std::string back = stripeReturnUrl(kPlanTabLocation);
  engine::Task<CheckoutAnswer> request = purchaseStripeSubscription(api, planId, "monthly", back, back);
  engine::JobOutcome<CheckoutAnswer> answer = co_await engine::settle(std::move(request));
  hideProgress();
  if (answer.failed()) {
    if (isPhoneRentalUnavailable(answer.error())) {
      phoneRentalUnavailable_ = true;
      container_.invalidate(walletServiceAvailabilityProvider);
      container_.invalidate(registeredNumbersProvider);
      closeSheet();
      notify(t.prepaidPhoneRentalUnavailable());
      render();
    } else if (std::optional<OutcomeMessage> refusal = checkoutRefusalMessage(answer.error(), t)) {
      showOutcome(refusal);
      if (isCheckoutAlreadyPaid(answer.error())) {
        refreshPlanData();
        closeSheet();
      }
    } else {
      widgets::showApiErrorNotification(*this, t, answer.error(),
                                        {.prefix = t.profilePhoneRentalErrorPrefix()});
    }
    co_return;
  }
  const CheckoutAnswer& read = answer.value();
  if (read.link) {
    engine::Task<bool> opening = openStripeLink(read.link);
    const bool opened = co_await std::move(opening);
    if (!opened) notify(t.profileOpenLinkFailed());
    co_return;
  }
  notify(planChangeOutcomeText(t, read.status, t.profilePhoneRentalUpdatedToast()), false, true);
  refreshPlanData();
  closeSheet();
}

// --- Scheduled changes and overlapping plans ---------------------------------------------------------------

Gtk::Widget* PlanTabPage::overlapNotice(const std::string& group, const std::vector<OverlappingPlan>& plans,
                                        bool forNumberPlan) {
  return Gtk::make_managed<OverlappingPlansNotice>(
      *texts_, plans,
      OverlappingPlansOptions{
          .onManage = [this](const OverlappingPlan& plan) { manageOverlappingPlan(plan); },
          .onCancel =
              [this, group](const OverlappingPlan& plan) {
                engine::spawn(cancelOverlappingPlan(group, plan), alive_, "cancel overlapping plan");
              },
          .forNumberPlan = forNumberPlan,
          .busy = planActionBusy_});
}

void PlanTabPage::manageOverlappingPlan(const OverlappingPlan& plan) {
  // Neither store's subscription management opens on this desktop.
  const AppLocalizations& t = *texts_;
  notify(plan.provider == BillingProvider::google ? t.planChangeGoogleManageUnavailable()
                                                  : t.iapManageSubscriptionUnavailable());
  refreshPlanData();
}

engine::Task<void> PlanTabPage::cancelOverlappingPlan(std::string group, OverlappingPlan plan) {
  if (planActionBusy_) co_return;
  const AppLocalizations& t = *texts_;
  const std::optional<utils::UtcInstant> at = plan.renewsAt ? plan.renewsAt : plan.endsAt;
  const widgets::ModalContext context = modalContext();
  widgets::ConfirmDialog dialog{
      .title = t.billingCancelDialogTitle(),
      .message = at ? t.overlapCancelBody(formatBillingDate(*at, locale_)) : t.overlapCancelBodyNoDate(),
      .confirmLabel = t.billingCancelSubscription(),
      .destructive = true,
      .cancelText = t.billingKeepSubscription()};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(context, std::move(dialog));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed) co_return;
  planActionBusy_ = true;
  render();
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  engine::Task<bool> request = cancelOverlappingStripePlan(api, group, plan.chainId);
  engine::JobOutcome<bool> ended = co_await engine::settle(std::move(request));
  if (!ended.failed()) {
    showOutcome(OutcomeMessage{ended.value() ? t.billingPlanEndedNow() : t.billingCancelledToast(),
                               OutcomeTone::success});
  } else {
    try {
      std::rethrow_exception(ended.error());
    } catch (const PlanChangeApiException& refusal) {
      showOutcome(overlapCancelErrorMessage(refusal, t));
    } catch (...) {
      widgets::showApiErrorNotification(*this, t, ended.error());
    }
  }
  planActionBusy_ = false;
  render();
  refreshPlanData();
}

engine::Task<void> PlanTabPage::undoPendingChange(std::string group, ProfileSubscription subscription,
                                                  bool forRestore) {
  if (planActionBusy_) co_return;
  const std::optional<PendingUndo> undo = pendingUndoFor(subscription, kDesktopPlanChangePlatform);
  if (!undo) co_return;
  const AppLocalizations& t = *texts_;
  if (*undo == PendingUndo::storeManage) {
    notify(subscription.platform == "google" ? t.planChangeGoogleManageUnavailable()
                                             : t.iapManageSubscriptionUnavailable());
    refreshPlanData();
    co_return;
  }
  planActionBusy_ = true;
  render();
  std::optional<std::string> storeGroup;
  if (subscription.manage) storeGroup = subscription.manage->subscriptionGroupId;
  PlanChangeRunner runner(PlanChangeServices::from(container_), texts_, locale_, storeGroup);
  const std::string name = planDisplayName(t, std::optional<std::string_view>(subscription.planId));
  const bool resume = isPendingCancellation(subscription) ||
                      (forRestore && (subscription.isCancelled() || subscription.autoRenewing == false));
  engine::Task<PlanChangeFlowResult> undoing = runner.undo(group, name, resume);
  PlanChangeFlowResult result = co_await std::move(undoing);
  engine::Task<void> handling = handlePlanChangeResult(group, std::move(result), name);
  co_await std::move(handling);
  planActionBusy_ = false;
  render();
}

// --- Plan tiles
// ---------------------------------------------------------------------------------------------

engine::Task<void> PlanTabPage::onPlanTileTap(std::string group, std::string planId,
                                              PlanTileDecision decision, bool forRestore) {
  if (planActionBusy_ || !decision.enabled()) co_return;
  const AppLocalizations& t = *texts_;
  // A plan chosen to make room for a number: the number is restored again first, and the plan is only
  // changed while it still needs the slot.
  if (restoreTarget_ && !forRestore) {
    if (!restoreRunner_.idle()) co_return;
    engine::Task<bool> checking =
        restoreRunner_.numberNeedsSlot(restoreTarget_->purchaseId, restoreTarget_->generation);
    if (!co_await std::move(checking)) co_return;
  }
  if (decision.kind == PlanTileKind::cancelInStore || decision.kind == PlanTileKind::manageInStore) {
    // The stores' subscription management does not open on this desktop.
    notify(decision.store == BillingProvider::google ? t.planChangeGoogleManageUnavailable()
                                                     : t.iapManageSubscriptionUnavailable());
    refreshPlanData();
    co_return;
  }
  if (!decision.startsChange()) co_return;
  const engine::AsyncValue<SubscriptionsData> value = ref_.read(subscriptionsProvider);
  const SubscriptionsData* data = value.valueOrNull();
  const ProfileSubscription* subscription = data ? data->entitled(group) : nullptr;
  const bool numberPlan = group == SubscriptionsData::kPhoneRental;
  std::optional<Bundle> entry;
  if (!numberPlan) {
    const engine::AsyncValue<std::vector<Bundle>> bundles = ref_.read(bundlesProvider);
    if (const std::vector<Bundle>* catalogue = bundles.valueOrNull()) {
      for (const Bundle& plan : *catalogue) {
        if (lowered(plan.bundleId) == lowered(planId)) {
          entry = plan;
          break;
        }
      }
    }
  }
  const std::optional<BillingCadence> targetCadence =
      decision.option ? decision.option->target.cadence : std::optional<BillingCadence>();
  const engine::AsyncValue<std::vector<nlohmann::json>> plans = ref_.read(plansProvider);
  PlanChangeSheetInput input{
      .group = group,
      .decision = decision,
      .currentPlanName = planDisplayName(
          t, subscription ? std::optional<std::string_view>(subscription->planId) : std::nullopt),
      .targetPlanName = planDisplayName(t, planId),
      .listPrice =
          catalogPrice(planId, targetCadence, entry ? &*entry : nullptr, plans.valueOrNull(), locale_)};
  if (subscription) {
    input.currentPlanId = subscription->planId;
    input.currentCadence =
        subscription->billingPeriod == "yearly" ? BillingCadence::yearly : BillingCadence::monthly;
    input.currentPeriodEnd = subscription->renewsAt ? subscription->renewsAt : subscription->endsAt;
    input.currentNumberSlots = numberPlan ? phoneRentalCountFromPlanId(subscription->planId).value_or(0)
                                          : subscription->didLineLimit;
    if (subscription->manage) input.storeGroupId = subscription->manage->subscriptionGroupId;
    input.currentPlanEnding = subscription->platform == "stripe" && subscription->autoRenewing == false;
  }
  if (numberPlan) {
    input.targetNumberSlots = phoneRentalCountFromPlanId(planId);
  } else if (entry) {
    input.targetNumberSlots = entry->didLineLimit;
  }
  // The service's own view of the current plan, where its change options give one, comes first.
  const engine::AsyncValue<ChangeOptions> optionsValue = ref_.read(changeOptionsProvider(group));
  if (const ChangeOptions* loaded = optionsValue.valueOrNull()) {
    const ChangeOptionsRecord options =
        ChangeOptionsRecord::of(*loaded).forPlatform(kDesktopPlanChangePlatform);
    if (options.current) {
      const ChangeCurrent& now = *options.current;
      if (now.planId) input.currentPlanId = *now.planId;
      if (now.cadence) input.currentCadence = *now.cadence;
      if (now.periodEnd) input.currentPeriodEnd = *now.periodEnd;
      input.currentPlanEnding = now.provider == BillingProvider::stripe && now.autoRenewing == false;
    }
  }
  const widgets::ModalContext context = modalContext();
  engine::Task<std::optional<PlanChangeFlowResult>> sheet = showPlanChangeSheet(context, container_, input);
  std::optional<PlanChangeFlowResult> result = co_await std::move(sheet);
  // A switch of provider that follows is titled with the plan's own name, or as a plain plan change.
  engine::Task<void> handling =
      handlePlanChangeResult(group, std::move(result), changeTargetName(t, planId, entry ? &*entry : nullptr),
                             targetCadence, input.listPrice);
  co_await std::move(handling);
}

engine::Task<void> PlanTabPage::handlePlanChangeResult(std::string group,
                                                       std::optional<PlanChangeFlowResult> result,
                                                       std::optional<std::string> targetName,
                                                       std::optional<BillingCadence> targetCadence,
                                                       std::optional<std::string> listPrice) {
  // A switch sheet's result is handled the same way, as often as the service asks for another switch.
  while (result) {
    const auto* needs = std::get_if<PlanChangeNeedsSwitch>(&*result);
    if (!needs) break;
    const widgets::ModalContext context = modalContext();
    ProviderSwitchInput input{.subscriptionId = group,
                              .required = ProviderSwitch::of(needs->required),
                              .targetCadence = targetCadence,
                              .listPrice = listPrice,
                              .targetPlanName = targetName};
    engine::Task<std::optional<PlanChangeFlowResult>> switching =
        showProviderSwitchSheet(context, container_, std::move(input));
    result = co_await std::move(switching);
    refreshPlanData();
  }
  if (!result) co_return;
  if (const auto* finished = std::get_if<PlanChangeFinished>(&*result)) {
    showOutcome(finished->message);
    if (finished->refresh) refreshPlanData();
    if (finished->numberSlots > 0) {
      engine::Task<void> offer = offerNumberProvision(finished->numberSlots);
      co_await std::move(offer);
    }
    co_return;
  }
  if (std::holds_alternative<PlanChangeOwnedElsewhere>(*result)) {
    const AppLocalizations& t = *texts_;
    const widgets::ModalContext context = modalContext();
    std::string title = t.iapSubscriptionOwnedElsewhereTitle();
    std::string message = t.iapSubscriptionOwnedElsewhereBeforePurchase();
    std::string close = t.commonClose();
    auto pending5 =
        widgets::showAppNoticeDialog(context, std::move(title), std::move(message), std::move(close));
    co_await std::move(pending5);
    co_return;
  }
}

engine::Task<void> PlanTabPage::resumeProviderSwitch(ProfileSubscription subscription) {
  if (planActionBusy_) co_return;
  const std::optional<ProviderSwitch> required = resumableSwitchOf(subscription);
  if (!required) co_return;
  const AppLocalizations& t = *texts_;
  std::optional<std::string> targetId;
  std::optional<BillingCadence> cadence;
  if (subscription.pendingChange && subscription.pendingChange->target) {
    targetId = subscription.pendingChange->target->planId;
    cadence = subscription.pendingChange->target->cadence;
  }
  std::optional<std::string> name;
  std::optional<std::string> listPrice;
  if (targetId) {
    std::optional<Bundle> entry;
    const engine::AsyncValue<std::vector<Bundle>> bundles = ref_.read(bundlesProvider);
    if (const std::vector<Bundle>* catalogue = bundles.valueOrNull()) {
      for (const Bundle& plan : *catalogue) {
        if (lowered(plan.bundleId) == lowered(*targetId)) {
          entry = plan;
          break;
        }
      }
    }
    name = changeTargetName(t, *targetId, entry ? &*entry : nullptr);
    const engine::AsyncValue<std::vector<nlohmann::json>> plans = ref_.read(plansProvider);
    listPrice = catalogPrice(*targetId, cadence, entry ? &*entry : nullptr, plans.valueOrNull(), locale_);
  }
  const widgets::ModalContext context = modalContext();
  ProviderSwitchInput input{.subscriptionId = std::string(SubscriptionsData::kBundle),
                            .required = *required,
                            .targetCadence = cadence,
                            .listPrice = listPrice,
                            .targetPlanName = name};
  engine::Task<std::optional<PlanChangeFlowResult>> switching =
      showProviderSwitchSheet(context, container_, std::move(input));
  std::optional<PlanChangeFlowResult> result = co_await std::move(switching);
  refreshPlanData();
  if (!targetId) name = changeTargetName(t, subscription.planId, nullptr);
  engine::Task<void> handling = handlePlanChangeResult(std::string(SubscriptionsData::kBundle),
                                                       std::move(result), name, cadence, listPrice);
  co_await std::move(handling);
}

engine::Task<void> PlanTabPage::offerNumberProvision(std::int64_t count) {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context = modalContext();
  widgets::ConfirmDialog dialog{.title = t.planChangeProvisionTitle(),
                                .message = t.planChangeProvisionBody(count),
                                .confirmLabel = t.selectNumberGetNumberButton(),
                                .cancelText = t.commonNotNow()};
  auto pending6 = widgets::showAppConfirmDialog(context, std::move(dialog));
  const bool confirmed = co_await std::move(pending6);
  if (confirmed) context_.router().push(routes::profileSelectNumber.str());
}

}  // namespace velmora::billing
