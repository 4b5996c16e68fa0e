/*
 * Builds the card that lists one group's overlapping plans and runs the dialog that announces
 * them. The dialog side is a coroutine guarded by one flag, which a scoped object sets before the
 * dialog is created and clears before the navigation callback runs. The card side does its work in
 * the constructor: a plan yields a name, at most one date line and at most one way to stop it, a
 * note or a button, as overlapStopFor decides. The card follows no data afterwards, so a change in
 * the plans or in `busy` needs a new card.
 */
#include "clientcore/features/billing/widgets/overlapping_plans_notice.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/state/billing_ids.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::billing {

namespace {

// A plain bool shared by the callers of announceOverlappingPlans, whichever window they belong to.
// It has no locking, so it belongs to the UI thread.
bool announcing = false;

// Clears the flag however the dialog ends.
struct AnnouncementOpen {
  AnnouncementOpen() { announcing = true; }
  ~AnnouncementOpen() { announcing = false; }
  // A copy would clear the flag when it died, while the first object's dialog was still open.
  AnnouncementOpen(const AnnouncementOpen&) = delete;
  AnnouncementOpen& operator=(const AnnouncementOpen&) = delete;
};

Gtk::Label* small(const std::string& text, std::string_view colour) {
  return widgets::makeTextLabel(text, {.role = theme::TextRole::bodySmall, .colour = colour});
}

}  // namespace

bool overlappingPlansAnnounced() { return announcing; }

engine::Task<void> announceOverlappingPlans(widgets::ModalContext context,
                                            std::function<void(std::string)> go) {
  // Nothing suspends between this test and the construction of `open`, so two events in a row
  // cannot both pass: the second finds the flag set and ends without a dialog.
  if (announcing) co_return;
  bool confirmed = false;
  {
    // The inner block ends the flag's life as soon as the dialog has answered, so whatever `go`
    // runs already reads overlappingPlansAnnounced() as false. An exception, or destruction of the
    // suspended coroutine, clears it as well.
    AnnouncementOpen open;
    const AppLocalizations& t = *context.texts;
    engine::Task<bool> asking = widgets::showAppConfirmDialog(context, {.title = t.overlapPlansTitle(),
                                                                        .message = t.overlapPlansAlertBody(),
                                                                        .confirmLabel = t.prepaidViewPlans(),
                                                                        .destructive = false,
                                                                        .cancelText = t.commonClose()});
    confirmed = co_await std::move(asking);
  }
  if (confirmed && go) go(routes::profileTab(1));
}

OverlappingPlansNotice::OverlappingPlansNotice(const AppLocalizations& t, std::vector<OverlappingPlan> plans,
                                               OverlappingPlansOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  if (plans.size() < 2) return;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  Gtk::Image* icon = widgets::makeGlyph(widgets::Glyph::warning, 20);
  icon->set_valign(Gtk::ALIGN_START);
  icon->get_style_context()->add_class(std::string(theme::css::kWarningText));
  widgets::hideFromAssistiveTechnology(*icon);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* title = Gtk::make_managed<Gtk::Label>(t.overlapPlansTitle());
  title->set_xalign(0);
  widgets::wrapLines(*title);
  theme::applyTextRole(*title, theme::TextRole::titleSmall);
  widgets::setAutomationId(*title,
                           std::string(options.forNumberPlan ? billing_ids::kNumberPlanOverlappingPlans
                                                             : billing_ids::kOverlappingPlans));
  column->pack_start(*title, Gtk::PACK_SHRINK);
  for (const OverlappingPlan& plan : plans) {
    std::string id =
        billing_ids::overlappingPlan(plan.provider ? wire(*plan.provider) : "", options.forNumberPlan);
    // Two plans of one provider would share an automation id, so the chain id is added to tell
    // them apart. The count includes the plan itself: for google, google and one other provider it
    // gives 2, 2 and 1, and only the first two get a suffix. Plans without a provider count as
    // equal to each other, and a plan without a chain id keeps the plain id.
    std::size_t sameProvider = 0;
    for (const OverlappingPlan& other : plans) sameProvider += other.provider == plan.provider ? 1 : 0;
    if (plan.chainId && sameProvider >= 2) id += "." + *plan.chainId;
    const std::string planId = plan.planId.value_or("");
    // Where Stripe routes are not allowed, a plan sold only through Stripe is not named; the line
    // says instead that it is managed on the web.
    auto* name = Gtk::make_managed<Gtk::Label>(
        !allowsStripeRoutes(options.platform) && isStripeOnlyBundle(planId) ? t.planChangeManagedOnWeb()
                                                                            : planDisplayName(t, planId));
    name->set_xalign(0);
    name->set_margin_top(8);
    theme::applyTextRole(*name, theme::TextRole::bodyLarge);
    widgets::setAutomationId(*name, id);
    column->pack_start(*name, Gtk::PACK_SHRINK);
    std::optional<std::string> date;
    // A renewal date wins over an end date unless autoRenewing is false. A plan with a renewal
    // date, autoRenewing false and no end date gets no date line.
    if (plan.renewsAt && plan.autoRenewing != false) {
      date = t.overlapPlanRenews(formatBillingDate(*plan.renewsAt, t.localeName()));
    } else if (plan.endsAt) {
      const std::string when = formatBillingDate(*plan.endsAt, t.localeName());
      date = plan.paymentRetried() ? t.overlapPlanEndsUnlessPaid(when) : t.overlapPlanEnds(when);
    }
    if (date) column->pack_start(*small(*date, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    const OverlapStop stop = overlapStopFor(plan, options.platform);
    const bool google = plan.provider == BillingProvider::google;
    // The two store stops differ: managedInStore only says where the plan is managed, while
    // manageInStore gives a button. Other values than the three tested here add nothing below the
    // date. Whatever is not google gets the App Store wording.
    if (stop == OverlapStop::managedInStore) {
      Gtk::Label* note = small(google ? t.planChangeManagedInGooglePlay() : t.planChangeManagedInAppStore(),
                               theme::css::kTextSecondary);
      widgets::setAutomationId(*note, id + ".action");
      column->pack_start(*note, Gtk::PACK_SHRINK);
    } else if (stop == OverlapStop::manageInStore || stop == OverlapStop::cancel) {
      auto* button = Gtk::make_managed<Gtk::Button>(
          stop == OverlapStop::cancel ? t.billingCancelSubscription()
                                      : (google ? t.billingManageGooglePlay() : t.billingManageAppStore()));
      button->get_style_context()->add_class(std::string(theme::css::kTextButton));
      button->set_sensitive(!options.busy);
      widgets::setAutomationId(*button, id + ".action");
      std::function<void(const OverlappingPlan&)> act =
          stop == OverlapStop::cancel ? options.onCancel : options.onManage;
      // The callback and the plan are captured by value, because the constructor's parameters are
      // gone by the time the button is clicked.
      button->signal_clicked().connect([act, plan] {
        if (act) act(plan);
      });
      column->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*button), Gtk::PACK_SHRINK);
    }
  }
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*Gtk::make_managed<widgets::AppCard>(
                 *row, widgets::AppCardOptions{.padding = widgets::Insets::all(12)}),
             Gtk::PACK_SHRINK);
  show_all();
}

}  // namespace velmora::billing
