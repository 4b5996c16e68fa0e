/*
 * Turns a subscription's scheduled change into a card with one sentence and, where it can be
 * undone here, a button. The constructor first returns without children if there is nothing to
 * show, then settles the target plan, the date and the cadence, and picks one of three kinds:
 * cancellation, cadence or plan. The kind fixes both the sentence and the automation id of the
 * body. A change can be described by the pendingChange object or by flat pending fields; the plan
 * is taken from the object first, the date from the flat field first.
 */
#include "clientcore/features/billing/widgets/pending_change_card.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/models/billing/billing_wire.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/views/state/billing_ids.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/label_fit.h"

namespace velmora::billing {

namespace {

// Works byte by byte, which suits ASCII ids. The lambda takes unsigned char because std::tolower
// is undefined for negative values other than EOF.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The target inside pendingChange wins over the flat pendingPlanId. The result is empty when
// neither names a plan, and the callers' checks on `planId` rely on that.
std::optional<std::string> targetPlanId(const ProfileSubscription& s) {
  if (s.pendingChange && s.pendingChange->target && s.pendingChange->target->planId) {
    return s.pendingChange->target->planId;
  }
  return s.pendingPlanId;
}

}  // namespace

PendingChangeCard::PendingChangeCard(const AppLocalizations& t, const ProfileSubscription& s,
                                     PendingChangeCardOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  // A pendingChange counts even without a target, while an empty pendingPlanId counts as nothing
  // scheduled.
  const bool hasPending = s.pendingChange || (s.pendingPlanId && !s.pendingPlanId->empty());
  if (!hasPending) return;
  const std::optional<std::string> planId = targetPlanId(s);
  // The whole card is dropped here, not just the plan's name, so the box must still have no
  // children at this point.
  if (!allowsStripeRoutes(options.platform) && planId && isStripeOnlyBundle(*planId)) return;
  std::optional<utils::UtcInstant> date;
  // The field holds a date without a time. Noon keeps the calendar day if the value is read in one
  // zone and shown in another: noon on the 2nd is still the 2nd five hours further west, where
  // midnight would already read as the 1st.
  if (s.pendingEffectiveDate) date = utils::parseDateTime(*s.pendingEffectiveDate + "T12:00:00");
  if (!date && s.pendingChange) date = s.pendingChange->effectiveAt;
  const std::optional<std::string> when =
      date ? std::optional<std::string>(formatBillingDate(*date, t.localeName())) : std::nullopt;
  const std::optional<BillingCadence> cadence =
      s.pendingChange && s.pendingChange->target ? s.pendingChange->target->cadence : std::nullopt;
  // The same plan with another billing period is a cadence change; ids are compared without case,
  // so "Pro" and "pro" are one plan. Without a target cadence, a change to the same plan falls
  // through to the plan wording.
  const bool cadenceChange = cadence && planId && lower(*planId) == lower(s.planId) &&
                             fromWireText<BillingCadence>(s.billingPeriod) != cadence;
  const bool cancellation = isPendingCancellation(s);
  std::string body;
  std::string kind;
  // Tested first, so a cancellation keeps its own wording even where the target would also pass as
  // a cadence change.
  if (cancellation) {
    kind = "cancel";
    body = when ? t.billingCancelledBannerBody(*when) : t.billingCancelledBannerBodyNoDate();
  } else if (cadenceChange) {
    kind = "cadence";
    body = scheduledChangeText(t, date, t.localeName(), cadence);
  } else {
    kind = "plan";
    const std::string name = planDisplayName(t, planId);
    body = when ? t.billingSwitchingToOn(name, *when) : t.billingSwitchingToEndOfPeriod(name);
  }

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Image* icon = widgets::makeGlyph(widgets::Glyph::calendarBlank, 20);
  icon->set_valign(Gtk::ALIGN_START);
  widgets::hideFromAssistiveTechnology(*icon);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* title = Gtk::make_managed<Gtk::Label>(t.billingScheduledChange());
  title->set_xalign(0);
  theme::applyTextRole(*title, theme::TextRole::titleSmall);
  widgets::setAutomationId(*title, std::string(options.forNumberPlan ? billing_ids::kNumberPlanPendingChange
                                                                     : billing_ids::kPendingChange));
  column->pack_start(*title, Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(body);
  text->set_xalign(0);
  widgets::wrapLines(*text);
  theme::applyTextRole(*text, theme::TextRole::bodySmall);
  widgets::setAutomationId(*text, options.forNumberPlan ? billing_ids::numberPlanPendingChangeBody(kind)
                                                        : billing_ids::pendingChangeBody(kind));
  column->pack_start(*text, Gtk::PACK_SHRINK);
  if (const std::optional<PendingUndo> undo = pendingUndoFor(s, options.platform)) {
    std::string label;
    // There is no default, so a new PendingUndo value needs a case here or its button has an empty
    // label. Release serves two situations: for a cancellation it reads as resuming the
    // subscription, otherwise as cancelling the scheduled change.
    switch (*undo) {
      case PendingUndo::release:
        label = cancellation ? t.billingResumeSubscription() : t.billingCancelScheduledChange();
        break;
      case PendingUndo::keepCurrentPlan:
        label = t.planChangeKeepCurrentPlan();
        break;
      case PendingUndo::storeManage:
        label = s.platform == "google" ? t.billingManageGooglePlay() : t.billingManageAppStore();
        break;
    }
    auto* button = Gtk::make_managed<Gtk::Button>(label);
    button->get_style_context()->add_class(std::string(theme::css::kTextButton));
    button->set_sensitive(!options.busy);
    widgets::setAutomationId(*button,
                             std::string(options.forNumberPlan ? billing_ids::kNumberPlanPendingChangeUndo
                                                               : billing_ids::kPendingChangeUndo));
    // The callback is copied into the handler because `options` ends with the constructor. It
    // takes no argument, so the caller has to bind the subscription it acts on.
    button->signal_clicked().connect([onUndo = options.onUndo] {
      if (onUndo) onUndo();
    });
    column->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*button), Gtk::PACK_SHRINK);
  }
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  auto* card =
      Gtk::make_managed<widgets::AppCard>(*row, widgets::AppCardOptions{.padding = widgets::Insets::all(12)});
  card->set_margin_bottom(12);
  pack_start(*card, Gtk::PACK_SHRINK);
  show_all();
}

}  // namespace velmora::billing
