/*
 * Draws the account's plans and credits and starts the purchases and plan changes chosen there.
 * Provider changes lead to render(), which empties the column and rebuilds it from the current
 * provider values, so no widget is updated in place. Presses spawn coroutines tied to alive_;
 * these ask the notifier behind work() or the flows in changes_, then report through tell() or
 * notify(). changes_ reaches the page's sheets and dialogs through the callbacks of changeSteps().
 * The restore target read from the location switches offers and introductory prices off and puts
 * the rental sheet into recovery mode.
 */
#include "clientcore/features/billing/plan_tab_page.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/numbers/number_purchase_ids.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/stripe_switch_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/features/billing/state/catalogue_providers.h"
#include "clientcore/features/billing/state/plan_change_handover.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"
#include "clientcore/features/billing/widgets/credit_pack_sheet.h"
#include "clientcore/features/billing/widgets/credits_hero_view.h"
#include "clientcore/features/billing/widgets/plan_change_sheet.h"
#include "clientcore/features/billing/widgets/plan_tab_dialogs.h"
#include "clientcore/features/billing/widgets/plan_tab_head.h"
#include "clientcore/features/billing/widgets/plan_tab_parts.h"
#include "clientcore/features/billing/widgets/plan_tab_plans.h"
#include "clientcore/features/billing/widgets/provider_switch_sheet.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/uri_encoding.h"
#include "engine/router/view/dialog_handle.h"

namespace velmora::billing {

namespace {

constexpr std::string_view kLog = "ProfilePlan";
// Given to both the header and the scrolled content, so that the title and the column below it
// share one width limit.
constexpr int kPageMaxWidth = 1100;

// The credits sheet is open (one at a time, whichever page of the tab opened it).
bool creditSheetOpen = false;

// A width of -1 sets no minimum, so the box claims height alone.
Gtk::Widget* gap(int height) {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_size_request(-1, height);
  return box;
}

}  // namespace

// The initialisers follow the declaration order in the header: locale_ and changes_ read the
// member texts_, because the parameter has been moved from by then. changeSteps() runs while
// changes_ and alive_ do not exist yet, so it may store callbacks over this but must not call
// them.
PlanTabPage::PlanTabPage(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                         engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container),
      locale_(texts_->localeName()),
      changes_(ref_, texts_, changeSteps()) {
  widgets::refreshOnF5(*this, [this] { refreshPlanData(); });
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
  // There is no horizontal scrolling, so whatever goes into the column has to fit the width of the
  // window.
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*constrained);
  scroll->set_vexpand(true);
  header->dividerWhenScrolled(*scroll);
  auto* background = Gtk::make_managed<widgets::GradientBackground>(*scroll);
  pack_start(*background, Gtk::PACK_EXPAND_WIDGET);

  // The listeners ignore the values they are handed, since render() reads the providers anew. One
  // callback therefore serves all four.
  auto again = [this](const auto&, const auto&) { render(); };
  watches_.push_back(ref_.listen(subscriptionsProvider, again));
  watches_.push_back(ref_.listen(bundlesProvider, again));
  watches_.push_back(ref_.listen(plansProvider, again));
  watches_.push_back(ref_.listen(planTabProvider, again));
  // The answer of a plan change whose sheet went before it came.
  watches_.push_back(
      ref_.listen(planChangeHandOverProvider,
                  [this](const std::optional<PlanChangeHandOver>& before, const PlanChangeHandOver& now) {
                    // answers is a counter, and a change of it marks a new answer. With no earlier
                    // value it is compared with 0: a first state with answers 0 is passed over,
                    // one with 1 is shown, and a later notification that still says 1 is not shown
                    // twice.
                    if (now.answers == (before ? before->answers : 0)) return;
                    showOutcome(now.message);
                    // The reload also runs when the answer carries no message, because the plan
                    // may have changed all the same.
                    refreshPlanData();
                  }));
  // The listeners are in place before this first render, so a load that its reads start can report
  // back and cause the next one.
  render();
  show_all();
  openWhatTheLocationAsks();
}

// Runs once, from the constructor, and is the one place that sets restoreTarget_. The rental and
// the credits checks are independent, so a location that asks for both gets both.
void PlanTabPage::openWhatTheLocationAsks() {
  // A location that asks for credits opens the sheet once the page is on screen, one that asks for number
  // plans for a restore opens them in recovery mode.
  const std::optional<engine::RouterState>& state = context_.routeState();
  // A restore needs both parameters: an id that isNumberPurchaseId accepts and a generation that
  // is not empty. If either is missing, restoreTarget_ stays empty and the page behaves like an
  // ordinary visit.
  if (state) {
    const std::optional<std::string> purchase = state->queryParameter("restore_purchase_id");
    const std::optional<std::string> generation = state->queryParameter("restore_generation");
    if (purchase && isNumberPurchaseId(*purchase) && generation && !generation->empty())
      restoreTarget_ = RestoreTarget{*purchase, *generation};
  }
  // state can be dereferenced here because restoreTarget_ is set above only when state holds a
  // value.
  if (restoreTarget_ && state->queryParameter("rent") == std::optional<std::string>("numbers")) {
    // The sheet is titled with the number: it opens once the numbers are known (or failed to load).
    Glib::signal_idle().connect_once([token = alive_.weak(), this] {
      // The page may be destroyed between queuing this callback and the idle turn that runs it, so
      // the token is asked before this is used.
      if (!token.alive()) return;
      // The page goes in as a parameter and not as a capture: parameters are kept in the coroutine
      // frame, while the captures of this temporary lambda would be gone after the first
      // suspension.
      engine::spawn(
          [](PlanTabPage* page) -> engine::Task<void> {
            // settle() hands a failed load back as an outcome instead of throwing it, which lets
            // the sheet open in that case too. recoveryTitle() then falls back to the general
            // title.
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

// The progress dialog belongs to the root navigator and its task is not tied to alive_, so it
// would stay on screen after the page and, not being dismissible, block the window.
PlanTabPage::~PlanTabPage() { hideProgress(); }

void PlanTabPage::refreshPlanData(bool refreshNumbers) { work().refresh(refreshNumbers); }

// The notifier is looked up at each call, so no reference to it is kept in the page across
// suspensions.
PlanTabNotifier& PlanTabPage::work() { return container_.read(planTabProvider.notifier()); }

const PlanTabState& PlanTabPage::workState() { return work().state(); }

// Made afresh for each sheet or dialog. The root navigator is used, so they are placed with the
// application's dialogs and not inside this tab.
widgets::ModalContext PlanTabPage::modalContext() {
  return widgets::ModalContext{context_.router().rootNavigator(), texts_, *this};
}

void PlanTabPage::notify(const std::string& message, bool error, bool success) {
  widgets::AppNotificationOverlay::show(*this, message, error, success);
}

// An outcome without a message stays silent. A tone that is neither error nor success sets both
// flags to false and gives a neutral notification; error has to be passed explicitly because
// notify() defaults it to true.
void PlanTabPage::showOutcome(const std::optional<OutcomeMessage>& message) {
  if (!message) return;
  notify(message->text, message->tone == OutcomeTone::error, message->tone == OutcomeTone::success);
}

// prefix and fallback matter only for a job that failed. A job that ended normally can still carry
// a message with the error tone, which showOutcome() displays as it stands.
void PlanTabPage::tell(const engine::JobOutcome<PlanTabOutcome>& outcome, std::optional<std::string> prefix,
                       std::optional<std::string> fallback) {
  if (outcome.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, outcome.error(),
                                      {.fallbackMessage = std::move(fallback), .prefix = std::move(prefix)});
  } else {
    showOutcome(outcome.value().message);
  }
}

void PlanTabPage::showProgress() {
  // Calls do not nest: while an id is held a further call does nothing, and a single
  // hideProgress() ends the display.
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
  // The context and the content builder are passed as parameters so that they live in the frame
  // for as long as the dialog is awaited. The task gets no alive token; it ends when
  // hideProgress() closes the dialog.
  engine::spawn(
      [](widgets::ModalContext context, widgets::ModalContent body) -> engine::Task<void> {
        // Options held in the frame: a temporary in the awaited call is destroyed twice by GCC 12.
        widgets::AppDialogOptions options{.barrierDismissible = false};
        engine::Task<std::optional<bool>> dialog =
            widgets::showAppDialog<bool>(context, std::move(body), std::move(options));
        co_await std::move(dialog);
      }(modalContext(), content),
      "plan tab progress");
  // Taking the last dialog as this one relies on the spawned task having opened it before spawn()
  // returns. An await placed ahead of showAppDialog would break that and could record the id of
  // another dialog.
  if (!navigator.dialogs().empty()) progressDialog_ = navigator.dialogs().back().id;
}

void PlanTabPage::hideProgress() {
  // Without a recorded id there is nothing to close, so the destructor may call this after a
  // purchase has already done so.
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
  const engine::AsyncValue<SubscriptionsData> value = ref_.read(subscriptionsProvider);
  // Logged once per page, since every later render would see the same error again.
  if (value.hasError() && !subscriptionsErrorLogged_) {
    subscriptionsErrorLogged_ = true;
    devWarn("Plan subscriptions unavailable", kLog, nullptr, value.errorMessage());
  }
  // A value and an error can be present together, for instance when a reload failed. The error
  // with its retry then goes above the content still known; the error alone fills the column, and
  // with neither the page is still loading.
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

// Keeps the outline of the loaded page: the credits card without an amount and with empty actions,
// then the section header and placeholder tiles.
void PlanTabPage::renderSkeleton() {
  column_.pack_start(*Gtk::make_managed<CreditsHeroView>(*texts_, std::nullopt, locale_, kCanPurchaseHere,
                                                         CreditsHeroView::Actions{}),
                     Gtk::PACK_SHRINK);
  column_.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(texts_->profilePlanChooseBundle()),
                     Gtk::PACK_SHRINK);
  column_.pack_start(*planListSkeleton(), Gtk::PACK_SHRINK);
}

void PlanTabPage::renderData(const SubscriptionsData& data) {
  // Read here for the log entry alone; buildPlans() reads the catalogue again and hands its state,
  // error included, to the tiles.
  const engine::AsyncValue<std::vector<Bundle>> catalogue = ref_.read(bundlesProvider);
  if (catalogue.hasError() && !catalogErrorLogged_) {
    catalogErrorLogged_ = true;
    logCatalogueUnavailable(data, catalogue.errorMessage());
  }
  const ProfileSubscription* bundle = data.entitled(SubscriptionsData::kBundle);
  // Decided on the first render that has data and then left alone, so a reload does not undo the
  // tab the user picked with selectCadence().
  if (!cadenceChosen_) {
    // The first view shows the cadence of the plan that decides the tiles: the covering one of overlapping
    // plans when it names its cadence, else the current plan's.
    cadenceChosen_ = true;
    std::optional<BillingCadence> shown;
    if (bundle) {
      // The predicate accepts every overlapping plan, so none is ruled out by its kind.
      if (const OverlappingPlan* covering =
              bundle->highestCoveringPlan([](const OverlappingPlan&) { return true; }))
        shown = covering->cadence;
    }
    // Example: a yearly current plan covered by an overlapping plan with a monthly cadence opens
    // on monthly. If the covering plan names no cadence, billingPeriod "yearly" decides and yearly
    // is shown; without any plan the default is monthly.
    showYearly_ = shown ? *shown == BillingCadence::yearly
                        : (bundle ? bundle->billingPeriod : std::string("monthly")) == "yearly";
  }
  column_.pack_start(*buildHead(data), Gtk::PACK_SHRINK);
  column_.pack_start(*buildPlans(data), Gtk::PACK_SHRINK);
  // A null result means there is no row to show, and the gap above it is then left out as well.
  if (Gtk::Widget* rows = buildAccountRows(bundle)) {
    column_.pack_start(*gap(16), Gtk::PACK_SHRINK);
    column_.pack_start(*rows, Gtk::PACK_SHRINK);
  }
}

Gtk::Widget* PlanTabPage::buildHead(const SubscriptionsData& data) {
  const ProfileSubscription* bundle = data.entitled(SubscriptionsData::kBundle);
  // The notice callback runs at a later press, when a new render may have replaced the data that
  // bundle points into. It therefore keeps its own copy of the subscription.
  const std::optional<ProfileSubscription> switching =
      bundle ? std::optional<ProfileSubscription>(*bundle) : std::nullopt;
  const PlanTabState& busy = workState();
  return Gtk::make_managed<PlanTabHead>(
      texts_, container_, data,
      PlanTabHead::Options{.offers = !restoreTarget_,
                           .planActionBusy = busy.planActionBusy,
                           .stripeActionBusy = busy.stripeActionBusy},
      PlanTabHead::Actions{
          .rates = [this] { engine::spawn(showCreditRatesSheet(), alive_, "credit rates"); },
          .buy = [this] { openCreditPurchase(); },
          .notice =
              [this, switching](BillingNoticeAction action, const std::optional<std::string>& link) {
                // Resuming a switch needs the subscription copied above; without one the press
                // does nothing.
                if (action == BillingNoticeAction::resumeSwitch && switching) {
                  engine::spawn(changes_.resumeProviderSwitch(*switching), alive_, "resume provider switch");
                } else if (action == BillingNoticeAction::openInvoice) {
                  engine::spawn(openNoticeLink(link), alive_, "change invoice");
                }
              },
          .undo =
              [this](const std::string& group, const ProfileSubscription& subscription) {
                // Only the task name depends on the group here; the group itself goes on to
                // undoPendingChange(), so one callback serves bundle and number plans.
                engine::spawn(changes_.undoPendingChange(group, subscription), alive_,
                              group == "bundle" ? "undo change" : "undo number change");
              },
          // A store plan is stopped in its store: the store's subscriptions page opens.
          .manageOverlapping =
              [this](const OverlappingPlan& plan) {
                engine::spawn(changes_.manageOverlappingPlan(plan), alive_, "manage overlapping plan");
              },
          .cancelOverlapping =
              [this](const std::string& group, const OverlappingPlan& plan) {
                engine::spawn(changes_.endOverlappingPlan(group, plan), alive_, "cancel overlapping plan");
              },
          .stripe = [this](bool resume) { engine::spawn(stripeAction(resume), alive_, "stripe"); }});
}

Gtk::Widget* PlanTabPage::buildPlans(const SubscriptionsData& data) {
  // This decides which extra data is followed. Change options are wanted for a paid bundle, and
  // only from planChangeApi 2 on; introductory prices are wanted without one. The two are thus
  // never wanted together, and a paid bundle with planChangeApi 1 gets neither.
  const bool paidBundle = isPaidPlan(data.entitled(SubscriptionsData::kBundle));
  PlanTabPlans::Inputs inputs{.catalogue = ref_.read(bundlesProvider),
                              .options = followBundleOptions(data.planChangeApi >= 2 && paidBundle),
                              // Introductory prices apply to a first subscription only.
                              .introPrices = followIntroPrices(!paidBundle && !restoreTarget_),
                              .showYearly = showYearly_,
                              .restoring = restoreTarget_.has_value(),
                              .phoneRentalUnavailable = workState().phoneRentalUnavailable};
  return Gtk::make_managed<PlanTabPlans>(
      ref_, texts_, data, std::move(inputs),
      PlanTabPlans::Actions{
          .cadence = [this](bool yearly) { selectCadence(yearly); },
          .decide =
              [this](const std::string& planId, const PlanTileDecision& decision) {
                engine::spawn(changes_.tapPlanTile("bundle", planId, decision), alive_, "plan tile");
              },
          .choose =
              [this](const Bundle& plan, const std::optional<StripeIntroPrice>& introPrice) {
                // showYearly_ is read at the press and not when the tiles were built, so the
                // cadence sent is the one selected at that moment.
                engine::spawn(changes_.selectBundle(plan, introPrice, showYearly_ ? "yearly" : "monthly"),
                              alive_, "select plan");
              },
          .rental = [this] { showPhoneRentalSheet(); },
          .retryCatalogue = [this] { container_.invalidate(bundlesProvider); },
          .retryOptions = [this] { container_.invalidate(changeOptionsProvider("bundle")); }});
}

Gtk::Widget* PlanTabPage::buildAccountRows(const ProfileSubscription* subscription) {
  // Billing is managed here only for subscriptions on the "stripe" platform; for others, or with
  // no subscription, null tells renderData() to leave the row out.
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
  // Pressing the tab already shown causes no rebuild.
  if (yearly == showYearly_) return;
  showYearly_ = yearly;
  // The tabs themselves are among the widgets rebuilt: the rebuild waits for their press to end.
  queuedRender_.request();
}

// Called on each render, so it must not add a listener every time: active() keeps the first one.
// When the options are no longer wanted, dropping the subscription stops their changes from
// rendering the page.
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

// The profile is followed even while no prices are wanted, and the listener is added once. The
// prices depend on the user, so their subscription has to be replaced whenever the user id
// changes.
std::vector<StripeIntroPrice> PlanTabPage::followIntroPrices(bool wanted) {
  if (!profile_.active())
    profile_ = ref_.listen(profileProvider, [this](const auto&, const auto&) { render(); });
  const engine::AsyncValue<BasicProfile> profile = ref_.read(profileProvider);
  // An empty id stands for both "not wanted" and "profile not loaded yet".
  const std::string userId = wanted && profile.valueOrNull() ? profile.valueOrNull()->userId : "";
  // Example: going from user "a" to an empty id drops the subscription for "a" and remembers the
  // empty id; when prices are wanted again the ids differ once more and a new listener is made
  // below.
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
  // While the prices load, or if they fail, the list is empty, so the tiles appear without
  // introductory prices instead of waiting for them.
  if (const std::vector<StripeIntroPrice>* loaded = prices.valueOrNull()) return *loaded;
  return {};
}

void PlanTabPage::openCreditPurchase() {
  // The flag is shared by all instances of the page, so a location with "buy=credits" cannot put a
  // second sheet over one that another instance opened.
  if (creditSheetOpen) return;
  engine::spawn(showCreditPurchaseSheet(), alive_, "credit sheet");
}

engine::Task<void> PlanTabPage::showCreditPurchaseSheet() {
  creditSheetOpen = true;
  // The destructor clears the flag on every way out: a choice, a dismissal, an exception, or the
  // frame being destroyed along with the page. Clearing it by hand at the end would miss the last
  // two and leave the sheet locked.
  struct Closing {
    ~Closing() { creditSheetOpen = false; }
  } closing;
  engine::Ref ref = ref_;
  std::shared_ptr<const AppLocalizations> texts = texts_;
  const std::string locale = locale_;
  const widgets::ModalContext context = modalContext();
  // The builder captures copies and not the page, so the sheet's content does not depend on the
  // page's members.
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
  // The sheet returns just the pack's id, and the pack is looked up in the list as it is now. If
  // the list is no longer loaded or the pack has left it, nothing is bought.
  const engine::AsyncValue<std::vector<CreditPack>> packs = ref_.read(creditPacksProvider);
  if (const std::vector<CreditPack>* list = packs.valueOrNull()) {
    for (const CreditPack& pack : *list) {
      if (pack.packId == *chosen) {
        // The purchase runs as a task of its own, so this one ends at once and releases
        // creditSheetOpen instead of holding it until the checkout is done.
        engine::spawn(purchaseCreditPack(pack), alive_, "credit pack");
        co_return;
      }
    }
  }
}

// The result carries no choice and is dropped; awaiting it only keeps this frame until the sheet
// closes.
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

// The pack is taken by value, because the list it was found in goes away with the caller's frame
// while this coroutine is suspended.
engine::Task<void> PlanTabPage::purchaseCreditPack(CreditPack pack) {
  const AppLocalizations& t = *texts_;
  // Shown before the request starts, so the modal dialog already blocks further presses. settle()
  // turns an error into an outcome, which is why hideProgress() is reached after a failure too,
  // before any message or question appears.
  showProgress();
  engine::Task<PlanTabOutcome> buying = work().buyPack(pack.packId, texts_);
  const engine::JobOutcome<PlanTabOutcome> outcome = co_await engine::settle(std::move(buying));
  hideProgress();
  // This case is handled apart from the ordinary messages: the saved checkout needs the user's
  // decision, and tell() is skipped.
  if (!outcome.failed() && outcome.value().stuckCheckoutUser) {
    engine::Task<void> recovering = recoverPackCheckout(*outcome.value().stuckCheckoutUser, pack.packId);
    co_await std::move(recovering);
    co_return;
  }
  tell(outcome, std::nullopt, t.profilePurchaseStartFailed());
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
  // Declining leaves the saved checkout untouched, so a later purchase of the same pack leads back
  // to this question.
  if (!co_await std::move(asking)) co_return;
  engine::Task<bool> discarding = work().discardPackCheckout(std::move(userId), std::move(packId));
  // A successful discard is silent and does not start the purchase again; the user has to choose
  // the pack once more.
  if (!co_await std::move(discarding)) notify(t.prepaidRequestStorageUnavailable());
}

// --- Plans
// --------------------------------------------------------------------------------------------------

engine::Task<void> PlanTabPage::openNoticeLink(std::optional<std::string> link) {
  // The link is this coroutine's own copy, since the notice's callback received it by reference.
  // It may be empty, and that case is passed on to openStripeLink().
  engine::Task<bool> opening = work().openStripeLink(std::move(link));
  const bool opened = co_await std::move(opening);
  if (!opened) notify(texts_->profileOpenLinkFailed());
}

engine::Task<RestoreSlot> PlanTabPage::restoreSlot() {
  if (!restoreTarget_) co_return RestoreSlot::noTarget;
  NumberRestoreNotifier& restore = ref_.read(numberRestoreProvider.notifier());
  // A restore that is already running is not joined or started twice; the caller is told that it
  // is busy.
  if (!restore.state().idle()) co_return RestoreSlot::busy;
  engine::Task<NumberRestoreAnswer> checking =
      restore.numberNeedsSlot(texts_, restoreTarget_->purchaseId, restoreTarget_->generation);
  const engine::JobOutcome<NumberRestoreAnswer> answer = co_await engine::settle(std::move(checking));
  // A failed check shows its error here and then reports notNeeded. The caller thus cannot tell it
  // from a number that needs no slot, and need not show the error again.
  if (answer.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, answer.error());
    co_return RestoreSlot::notNeeded;
  }
  // error is false because the notice reports where the restore stands and not a failure.
  if (answer.value().notice) notify(*answer.value().notice, false);
  co_return answer.value().needsSlot ? RestoreSlot::needed : RestoreSlot::notNeeded;
}

// One path for cancelling and resuming; without a prefix or a fallback, the service's error is
// shown as it is.
engine::Task<void> PlanTabPage::stripeAction(bool resume) {
  engine::Task<PlanTabOutcome> changing = work().changeStripePlan(resume, texts_);
  tell(co_await engine::settle(std::move(changing)));
}

// --- Plan changes
// -------------------------------------------------------------------------------------------

PlanTabChangeSteps PlanTabPage::changeSteps() {
  // Each callback builds its modal context when it is called, not when the steps are stored. The
  // plain notify step passes a message alone and so shows it as an error, by the default of
  // PlanTabPage::notify().
  return PlanTabChangeSteps{
      .changeSheet =
          [this](PlanChangeSheetInput input) {
            return showPlanChangeSheet(modalContext(), container_, std::move(input));
          },
      .switchSheet =
          [this](ProviderSwitchInput input) {
            return showProviderSwitchSheet(modalContext(), container_, std::move(input));
          },
      .confirmEndOverlapping =
          [this](OverlappingPlan plan) {
            return confirmEndOverlappingPlan(modalContext(), locale_, std::move(plan));
          },
      .offerNumbers =
          [this](std::int64_t count) {
            return offerNumberProvision(modalContext(), context_.router(), count);
          },
      .ownedElsewhere = [this] { return showOwnedElsewhereNotice(modalContext()); },
      .confirmCancelPlan =
          [this](std::optional<std::string> date) {
            return confirmCancelPlan(modalContext(), std::move(date));
          },
      .notify = [this](const std::string& message) { notify(message); },
      .tell = [this](const engine::JobOutcome<PlanTabOutcome>& outcome,
                     std::optional<std::string> prefix) { tell(outcome, std::move(prefix)); },
      .showProgress = [this] { showProgress(); },
      .hideProgress = [this] { hideProgress(); },
      .restoreSlot = [this] { return restoreSlot(); }};
}

void PlanTabPage::showPhoneRentalSheet(bool recovery) {
  // Recovery without a restore target makes no sense, so the sheet falls back to the ordinary
  // rental. The title and the callbacks below use this corrected value.
  recovery = recovery && restoreTarget_.has_value();
  // A function of the handle and not a finished set of actions: the handle exists only once the
  // sheet is being opened, and the callbacks need it to close that sheet.
  auto actions = [this, recovery](engine::DialogHandle handle) {
    return NumberRentalSheet::Actions{
        .choose =
            [this, handle, recovery](const std::string& planId) {
              engine::spawn(changes_.chooseRental(planId, recovery, rentalCloser(handle)), alive_, "rental");
            },
        .decide =
            [this, handle, recovery](const std::string& planId, const PlanTileDecision& decision) {
              engine::spawn(changes_.decideRental(planId, decision, recovery, rentalCloser(handle)), alive_,
                            "rental tile");
            },
        .undo =
            [this, handle](const std::string& group, const ProfileSubscription& subscription) {
              engine::spawn(changes_.keepRentalPlan(group, subscription, rentalCloser(handle)), alive_,
                            "rental keep plan");
            },
        .viewPlans = [this, handle] { viewRestorePlans(handle); }};
  };
  openNumberRentalSheet(modalContext(), ref_,
                        recovery ? recoveryTitle() : texts_->profileProfilescreenPhoneNumberRental(),
                        recovery, std::move(actions), alive_);
}

RentalSheetCloser PlanTabPage::rentalCloser(engine::DialogHandle sheet) {
  return [sheet](std::function<void()> then) {
    // Closing inside the press would destroy the button whose signal is still being delivered. The
    // callback holds the handle and not the page, and it runs then without asking a token, so
    // whoever passes then must see to the lifetime of what it uses. An empty function just closes
    // the sheet.
    Glib::signal_idle().connect_once([sheet, then = std::move(then)] {
      sheet.close();
      if (then) then();
    });
  };
}

void PlanTabPage::viewRestorePlans(engine::DialogHandle sheet) {
  if (!restoreTarget_) return;
  // The location becomes "/profile?tab=1" followed by the two restore parameters. It leaves out
  // "rent", so the page it leads to knows the restore target but does not open the rental sheet
  // again.
  const std::string location =
      "/profile?" + engine::http::encodeQuery({{"tab", "1"},
                                               {"restore_purchase_id", restoreTarget_->purchaseId},
                                               {"restore_generation", restoreTarget_->generation}});
  // The location is built beforehand and captured by value. The sheet closes even if the page has
  // gone meanwhile; only the navigation needs the page's context and asks the token first.
  Glib::signal_idle().connect_once([this, sheet, token = alive_.weak(), location] {
    sheet.close();
    if (token.alive()) context_.router().go(location);
  });
}

std::string PlanTabPage::recoveryTitle() {
  // The number to restore, as the numbers list shows it.
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  // The general rental title remains when the numbers are not loaded, the purchase is not among
  // them, or its number is empty.
  if (const RegisteredNumbersData* loaded = numbers.valueOrNull(); loaded && restoreTarget_) {
    for (const ProfileRegisteredNumber& number : loaded->registeredNumbers) {
      // As the numbers list shows it, one left-to-right run also inside right-to-left text.
      if (number.purchaseId == restoreTarget_->purchaseId && !number.number.empty())
        return PhoneNumberService::formatForDisplayLtr(number.number);
    }
  }
  return texts_->profileProfilescreenPhoneNumberRental();
}

}  // namespace velmora::billing
