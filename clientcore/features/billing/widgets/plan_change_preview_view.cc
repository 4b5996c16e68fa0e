/*
 * Turns a loaded plan change preview into an ordered list of text lines and label/value rows, and
 * lays that list out in GTK. previewDetails() puts the timing line first and then lets the money
 * and credit helpers append to two lists, one shown directly and one folded under an expander, so
 * the order of the calls is the order on screen. The helpers keep no state: the lines follow from
 * the preview record, the sheet's context and the text catalog. PreviewDetailsView maps the
 * elements to widgets. The sheet also calls the cadence and slot rules directly, for its title,
 * requests and results.
 */
#include "clientcore/features/billing/widgets/plan_change_preview_view.h"

#include <gtkmm/expander.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <map>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/state/billing_ids.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/features/billing/records/phone_rental_offer.h"

namespace velmora::billing {

namespace {

// Folds case byte by byte so that plan ids compare regardless of case. The lambda takes unsigned
// char because std::tolower is undefined for negative values, which a plain char above 0x7F can
// be.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

PreviewElement line(std::string text, std::string identifier = {}) {
  return {.kind = PreviewElement::Kind::line, .text = std::move(text), .identifier = std::move(identifier)};
}
PreviewElement warningLine(std::string text) {
  return {.kind = PreviewElement::Kind::line, .text = std::move(text), .warning = true};
}
PreviewElement caption(std::string text) {
  return {.kind = PreviewElement::Kind::line, .text = std::move(text), .caption = true};
}
// `strong` makes elementView() pick larger text roles for both label and value; the rows for the
// amount due today set it.
PreviewElement row(std::string label, std::string value, std::string identifier = {}, bool strong = false) {
  return {.kind = PreviewElement::Kind::row,
          .text = std::move(label),
          .value = std::move(value),
          .identifier = std::move(identifier),
          .strong = strong};
}

std::string cadenceText(BillingCadence cadence) { return std::string(wire(cadence)); }

// The two number warnings share one text. The switch has no default, so a compiler that checks
// enum switches can report an enumerator added without a text; the return after it serves a value
// outside the named ones.
const std::string& warningText(PreviewWarning warning, const AppLocalizations& t) {
  switch (warning) {
    case PreviewWarning::overuseDeduction:
      return t.planChangeWarningOveruse();
    case PreviewWarning::yearlyMonthlyCreditsLower:
      return t.planChangeWarningYearlyCreditsLower();
    case PreviewWarning::storeRenewalMustBeOff:
      return t.planChangeReasonStoreAutoRenewOn();
    case PreviewWarning::paysTwoProvidersUntil:
      return t.planChangeWarningPaysTwo();
    case PreviewWarning::numbersReleasedAtRenewal:
    case PreviewWarning::numberCoverageChanges:
      return t.planChangeWarningNumbersReleased();
    case PreviewWarning::playDowngradeNewToken:
      return t.planChangeWarningPlayNewToken();
  }
  return t.planChangeWarningNumbersReleased();
}

// A credits figure: the exact member, else its estimate.
std::optional<std::int64_t> figure(const ChangeCredits& credits, const std::optional<std::int64_t>& exact,
                                   std::string_view name) {
  // The exact figure wins, else the first estimate with this key. With no exact top-up and an
  // estimate top_up = 200 the result is 200. With neither it is empty, which the callers treat as
  // nothing to show and not as zero.
  if (exact) return exact;
  for (const auto& [key, value] : credits.estimates) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// Cases are tested from the special to the general: a cancellation, a change in two steps, a
// change now, a pure cadence change at the renewal, and last a plan change at the renewal. The
// first that applies gives the text, so moving a case changes which wording wins.
std::string timingLine(const PreviewContext& c, const ChangePreviewRecord& p, const AppLocalizations& t,
                       bool atRenewal) {
  const std::string& locale = c.localeTag;
  if (c.input.decision.kind == PlanTileKind::cancel) {
    return p.effectiveAt ? t.billingCancelDialogBody(formatBillingDate(*p.effectiveAt, locale))
                         : t.billingCancelDialogBodyNoDate();
  }
  if (p.steps.size() > 1) {
    const ChangeStep& second = p.steps[1];
    std::optional<utils::UtcInstant> date = second.effectiveAt;
    // The second step's date falls back to the end of the current period and then to the next
    // credit grant. If none is known, or the second step names no cadence, the two-step text can't
    // be filled in and the one-step texts below take over.
    if (!date) date = c.input.currentPeriodEnd;
    if (!date && p.credits) date = p.credits->nextGrantAt;
    if (date && second.target.cadence) {
      // The plan named is that of the first step, while the cadence and the date come from the
      // second.
      const std::string name = planDisplayName(t, p.steps[0].target.planId);
      const std::string when = formatBillingDate(*date, locale);
      return *second.target.cadence == BillingCadence::monthly ? t.planChangeTwoStepMonthly(name, when)
                                                               : t.planChangeTwoStepYearly(name, when);
    }
  }
  if (!atRenewal) return t.planChangeStartsNow();
  const std::optional<PlanTarget> target =
      c.input.decision.option ? std::optional<PlanTarget>(c.input.decision.option->target) : std::nullopt;
  const std::optional<BillingCadence> cadenceOnly =
      target ? cadenceOnlyChange(*target, c.input.currentCadence, c.input.currentPlanId) : std::nullopt;
  // The same plan going from monthly to yearly, for example, gets the cadence wording instead of
  // the downgrade wording that names a new plan.
  if (cadenceOnly) {
    return p.effectiveAt ? t.planChangeCadenceAtRenewalDated(cadenceText(*cadenceOnly),
                                                             formatBillingDate(*p.effectiveAt, locale))
                         : t.planChangeCadenceAtRenewal(cadenceText(*cadenceOnly));
  }
  return p.effectiveAt ? t.changePlanDowngradeBodyDated(formatBillingDate(*p.effectiveAt, locale),
                                                        c.input.targetPlanName)
                       : t.changePlanDowngradeBody(c.input.targetPlanName);
}

// Adds what is due today to `group` and how it is made up to `details`. Exact amounts and
// estimates exclude each other: the exact part returns before the estimates are read. Without a
// currency, or with a blank one, no amount can be formatted and nothing is added.
void moneyLines(const PreviewContext& c, const ChangeMoney& money, const AppLocalizations& t,
                std::vector<PreviewElement>& group, std::vector<PreviewElement>& details) {
  if (!money.currency) return;
  std::string currency = *money.currency;
  if (utils::trimWhiteSpace(currency).empty()) return;
  const bool store = !allowsStripeRoutes(c.platform);
  if (money.exact) {
    // Where the platform doesn't allow Stripe routes, exact amounts are left out altogether, and
    // this return skips the estimates too.
    if (store) return;
    if (money.amountDueMinor) {
      group.push_back(row(t.planChangeDueToday(),
                          formatMinorAmount(*money.amountDueMinor, currency, c.localeTag),
                          "billing.change_sheet.due_today", true));
    }
    std::map<std::string, int> seen;
    for (const MoneyLine& moneyLine : money.lines) {
      if (!moneyLine.amountMinor) continue;
      const std::string kind = moneyLine.kind.value_or("");
      const std::string& label = kind == "unused_time"      ? t.planChangeLineUnusedTime()
                                 : kind == "remaining_time" ? t.planChangeLineRemainingTime()
                                                            : t.planChangeLineOther();
      std::string identifier = billing_ids::changeSheetLine(moneyLine.kind ? kind : "other");
      // Identifiers have to differ when several lines share a kind. The first keeps the plain one
      // and later ones get their ordinal, so three lines of one kind end in nothing, .2 and .3.
      // The count is taken on the identifier before the suffix is added, and lines without an
      // amount were skipped earlier, so they leave no gap.
      const int ordinal = ++seen[identifier];
      if (ordinal > 1) identifier += "." + std::to_string(ordinal);
      details.push_back(
          row(label, formatMinorAmount(*moneyLine.amountMinor, currency, c.localeTag), identifier));
    }
    return;
  }
  std::optional<std::string> charge;
  if (money.chargeMinorEstimate)
    charge = formatMinorAmount(*money.chargeMinorEstimate, currency, c.localeTag);
  std::optional<std::string> refund;
  // A refund estimate is shown for Apple, recognised by the provider or by the note key, and from
  // one minor unit up, so a refund of 0 adds no row.
  if ((money.provider == BillingProvider::apple || money.noteKey == "apple_full_price_unused_refunded") &&
      money.refundMinorEstimate && *money.refundMinorEstimate >= 1) {
    refund = formatMinorAmount(*money.refundMinorEstimate, currency, c.localeTag);
  }
  if (charge) {
    group.push_back(row(t.planChangeDueToday(), t.planChangeAboutAmount(*charge),
                        "billing.change_sheet.due_today", true));
  }
  if (refund) {
    group.push_back(row(t.planChangeRefundLabel(), t.planChangeAboutAmount(*refund),
                        "billing.change_sheet.refund_estimate"));
  }
  // The note qualifies the estimated figures, so it needs at least one of them to be shown.
  if (charge || refund) {
    details.push_back(caption(money.provider == BillingProvider::google ? t.planChangeEstimateNoteGoogle()
                                                                        : t.planChangeEstimateNoteApple()));
  }
}

// Ordinary figures go to `details`, while a deduction or an expiry goes to `main` as a warning,
// where it is seen without opening the section. With `atRenewal` set, just the next grant and the
// estimate note can be added.
void creditLines(const PreviewContext& c, const ChangeCredits& credits, const AppLocalizations& t,
                 bool atRenewal, std::vector<PreviewElement>& main, std::vector<PreviewElement>& details) {
  const std::string& locale = c.localeTag;
  const std::optional<std::int64_t> topUp = figure(credits, credits.topUp, "top_up");
  const std::optional<std::int64_t> availableAfter =
      figure(credits, credits.availableAfter, "available_after");
  const std::optional<std::int64_t> deducted = figure(credits, credits.deducted, "deducted");
  const std::optional<std::int64_t> nextGrant = figure(credits, credits.nextGrant, "next_grant");
  const std::optional<std::int64_t> carry = figure(credits, credits.carry, "carry");
  const std::optional<std::int64_t> expires = figure(credits, credits.expiresNow, "expires_now");
  std::vector<PreviewElement>* noteTo = &details;
  if (!atRenewal) {
    // The opening balance is told in one of three ways and the first match wins: a top-up of at
    // least 1, a reset with a deduction, or the plain balance after the change.
    if (topUp && *topUp >= 1) {
      details.push_back(
          line(t.planChangeCreditsTopUp(*topUp, formatGroupedCount(*topUp, locale), c.input.targetPlanName)));
    } else if (availableAfter && deducted && *deducted >= 1) {
      // The full grant is the next grant, or else is rebuilt from the balance and the deduction:
      // 700 available and 300 deducted give 1000. The start is the grant less the deduction, here
      // 700. The floor of zero covers a deduction above the grant, such as 1500 from 1000.
      const std::int64_t grant = nextGrant.value_or(*availableAfter + *deducted);
      const std::int64_t start = std::max<std::int64_t>(0, grant - *deducted);
      main.push_back(warningLine(t.planChangeCreditsResetDeducted(
          start, formatGroupedCount(start, locale), formatGroupedCount(grant, locale),
          formatGroupedCount(*deducted, locale), c.input.currentPlanName)));
      // The estimate note follows the figure it qualifies: the deduction stands in `main`, so the
      // note goes there and not into the folded section.
      noteTo = &main;
    } else if (availableAfter) {
      details.push_back(row(t.planChangeOpeningCreditsLabel(), formatGroupedCount(*availableAfter, locale)));
    }
    if (carry && *carry > 0)
      details.push_back(row(t.planChangeCarryLabel(), formatGroupedCount(*carry, locale)));
    if (expires && *expires > 0) {
      // `expires` may hold an estimate, so the member itself is tested to tell an exact expiry
      // from an estimated one.
      main.push_back(warningLine(
          credits.expiresNow ? t.planChangeCreditsExpireNow(*expires, formatGroupedCount(*expires, locale))
                             : t.planChangeEstimatedExpiry(*expires, formatGroupedCount(*expires, locale))));
    }
  }
  // The estimated date stands in for a missing exact one. The line below needs both a size and a
  // date.
  const std::optional<utils::UtcInstant> grantAt =
      credits.nextGrantAt ? credits.nextGrantAt : credits.estimatedNextGrantAt;
  if (nextGrant && grantAt) {
    details.push_back(line(t.planChangeCreditsNextGrant(formatCreditAmount(t, *nextGrant, locale),
                                                        formatBillingDate(*grantAt, locale))));
  }
  if (credits.isEstimate() && !noteTo->empty()) noteTo->push_back(caption(t.planChangeCreditsEstimateNote()));
}

// The returned widget is managed, so the container it is packed into owns it. A plain line is a
// bare label, a row or a warning is a box, and the bottom margin is set on whichever is outermost.
Gtk::Widget* elementView(const PreviewElement& element) {
  if (element.kind == PreviewElement::Kind::row) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* label = Gtk::make_managed<Gtk::Label>(element.text);
    label->set_xalign(0);
    widgets::wrapLines(*label);
    auto* value = Gtk::make_managed<Gtk::Label>(element.value);
    value->set_xalign(1);
    Pango::AttrList figures;
    // Digits of equal width keep the amounts of successive rows lined up at the end side.
    Pango::Attribute tabular = Pango::Attribute::create_attr_font_features("tnum 1");
    figures.insert(tabular);
    value->set_attributes(figures);
    theme::applyTextRole(*label, element.strong ? theme::TextRole::titleMedium : theme::TextRole::bodyMedium);
    theme::applyTextRole(*value, element.strong ? theme::TextRole::titleLarge : theme::TextRole::bodyMedium);
    if (!element.identifier.empty()) widgets::setAutomationId(*value, element.identifier);
    box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    box->pack_end(*value, Gtk::PACK_SHRINK);
    box->set_margin_bottom(8);
    return box;
  }
  auto* label = Gtk::make_managed<Gtk::Label>(element.text);
  label->set_xalign(0);
  widgets::wrapLines(*label);
  theme::applyTextRole(*label, element.caption ? theme::TextRole::bodySmall : theme::TextRole::bodyMedium);
  label->get_style_context()->add_class(
      std::string(element.error ? theme::css::kDangerText : theme::css::kTextSecondary));
  if (!element.warning) {
    if (!element.identifier.empty()) widgets::setAutomationId(*label, element.identifier);
    label->set_margin_bottom(element.caption ? 4 : 8);
    return label;
  }
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Image* icon = widgets::makeGlyph(widgets::Glyph::warning, 18);
  icon->set_valign(Gtk::ALIGN_START);
  icon->get_style_context()->add_class(std::string(theme::css::kWarningText));
  // The icon adds nothing to the text beside it, so it is hidden to keep a screen reader from
  // announcing it separately.
  widgets::hideFromAssistiveTechnology(*icon);
  box->pack_start(*icon, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  box->set_margin_bottom(8);
  return box;
}

}  // namespace

std::optional<BillingCadence> cadenceOnlyChange(const PlanTarget& target,
                                                std::optional<BillingCadence> currentCadence,
                                                const std::optional<std::string>& currentPlanId) {
  // Ids match regardless of case, and an empty id matches nothing. A target of "Pro" yearly
  // against a current "pro" monthly gives yearly; another plan, an equal cadence or a cadence
  // missing on either side gives nothing.
  const std::string planId = lower(target.planId.value_or(""));
  if (planId.empty() || planId != lower(currentPlanId.value_or(""))) return std::nullopt;
  if (!target.cadence || !currentCadence || *target.cadence == *currentCadence) return std::nullopt;
  return target.cadence;
}

std::optional<std::int64_t> previewPhoneCount(const std::string& group, const PlanTarget& target) {
  if (group != "phone_rental") return std::nullopt;
  return phoneRentalCountOf(target.planId.value_or(""));
}

PreviewDetails previewDetails(const PreviewContext& c, const ChangePreviewRecord& p,
                              const AppLocalizations& t) {
  PreviewDetails out;
  // Either the service's timing or the mode asked for makes this a change at the renewal. The one
  // flag picks the timing text, drops the amounts due and narrows the credit lines, so that all
  // parts speak of the same moment.
  const bool atRenewal = p.timing == ChangeTiming::periodEnd || c.mode == PreviewMode::atRenewal;
  out.main.push_back(line(timingLine(c, p, t, atRenewal), "billing.change_sheet.timing"));
  // Kept aside until the end, so that the limits of the new plan come after the money and credit
  // rows in the folded section.
  std::vector<PreviewElement> entitlementRows;
  if (c.input.decision.kind != PlanTileKind::cancel) {
    if (atRenewal && c.input.decision.opensAppleManageAtRenewal())
      out.main.push_back(line(t.planChangeChoosePlanInAppStore()));
    // Built apart so that the renewal price follows the amounts due. The price caption needs a
    // target cadence and a list price but no money record, so it can appear for a change at the
    // renewal as well.
    std::vector<PreviewElement> money;
    if (!atRenewal && p.money) moneyLines(c, *p.money, t, money, out.details);
    const std::optional<PlanTarget> target =
        c.input.decision.option ? std::optional<PlanTarget>(c.input.decision.option->target) : std::nullopt;
    if (target && target->cadence && c.input.listPrice) {
      money.push_back(caption(t.planChangeRenewsAt(cadenceText(*target->cadence), *c.input.listPrice)));
    }
    for (PreviewElement& element : money) out.main.push_back(std::move(element));
    if (p.credits) creditLines(c, *p.credits, t, atRenewal, out.main, out.details);
    if (p.entitlement) {
      if (p.entitlement->phoneLimit) {
        entitlementRows.push_back(
            row(t.jobsBulkImportFieldLabel(), formatGroupedCount(*p.entitlement->phoneLimit, c.localeTag)));
      }
      if (p.entitlement->didLineLimit && *p.entitlement->didLineLimit > 0) {
        entitlementRows.push_back(row(t.profileProfilescreenPhoneNumberRental(),
                                      formatGroupedCount(*p.entitlement->didLineLimit, c.localeTag)));
      }
      const std::optional<std::string>& effective = p.entitlement->effective;
      // A line about the features is added when they don't move together with the plan: features
      // now with a change at the renewal, or features later with a change now, which also needs a
      // date to name. An absent `effective` equals no string and adds neither.
      if (atRenewal && effective == "now") {
        out.main.push_back(line(t.planChangeFeaturesNow()));
      } else if (!atRenewal && effective && *effective != "now" && p.effectiveAt) {
        out.main.push_back(line(t.planChangeFeaturesOn(formatBillingDate(*p.effectiveAt, c.localeTag))));
      }
    }
    if (!atRenewal && c.input.currentPlanEnding && c.input.decision.kind == PlanTileKind::upgradeNow) {
      out.main.push_back(warningLine(t.planChangeRenewalBackOn()));
    }
  }
  for (const PreviewWarning warning : p.knownWarnings()) {
    // The numbers listed below say this one by one, so the general warning is dropped as soon as
    // there is one of them.
    if (warning == PreviewWarning::numberCoverageChanges && !p.affectedNumbers.empty()) continue;
    out.main.push_back(warningLine(warningText(warning, t)));
  }
  for (const AffectedRentalNumber& number : p.affectedNumbers) {
    // Isolated left to right so that the plus sign and the digit groups keep their order inside
    // right-to-left text.
    std::string text = PhoneNumberService::ltrIsolate(PhoneNumberService::formatForDisplay(number.phoneE164));
    text +=
        "\n" + t.rentalCoverageEnds(i18n::formatShortDateTime(number.coverageEndsAt, c.use24h, c.localeTag));
    if (number.restoreBy) {
      text += "\n" + t.rentalRestoreBy(i18n::formatShortDateTime(*number.restoreBy, c.use24h, c.localeTag));
    }
    out.main.push_back(warningLine(std::move(text)));
  }
  for (PreviewElement& element : entitlementRows) out.details.push_back(std::move(element));
  return out;
}

// The first source that knows wins: the preview's entitlement, then for rentals the count of the
// target plan, then the count the opener passed. The tests are for presence and not for size, so a
// limit of 0 is an answer and stops the search. `preview` may be null.
std::optional<std::int64_t> newNumberSlots(const PreviewContext& c, const ChangePreviewRecord* preview) {
  std::optional<std::int64_t> slots;
  const bool rental = c.input.group == "phone_rental";
  if (preview && preview->entitlement) {
    slots = rental ? preview->entitlement->phoneLimit : preview->entitlement->didLineLimit;
  }
  if (!slots && rental && c.input.decision.option)
    slots = previewPhoneCount(c.input.group, c.input.decision.option->target);
  if (!slots) slots = c.input.targetNumberSlots;
  return slots;
}

// The elements are read while the widgets are built and are not kept, so `details` may be a local
// of the caller. Without detail rows the expander and both separators are left out, and `onToggle`
// is not connected.
PreviewDetailsView::PreviewDetailsView(const PreviewDetails& details, const AppLocalizations& catalog,
                                       bool expanded, std::function<void()> onToggle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  for (const PreviewElement& element : details.main) pack_start(*elementView(element), Gtk::PACK_SHRINK);
  if (details.details.empty()) return;
  pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  auto* expander = Gtk::make_managed<Gtk::Expander>();
  auto* title = Gtk::make_managed<Gtk::Label>(catalog.planChangeDetailsLabel());
  theme::applyTextRole(*title, theme::TextRole::titleSmall);
  expander->set_label_widget(*title);
  expander->set_size_request(-1, 48);
  widgets::setAutomationId(*expander, "billing.change_sheet.details");
  auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  rows->set_margin_top(8);
  for (const PreviewElement& element : details.details)
    rows->pack_start(*elementView(element), Gtk::PACK_SHRINK);
  expander->add(*rows);
  expander->set_expanded(expanded);
  // Connected after the initial set_expanded(), which would otherwise report a change itself. The
  // sheet flips its stored flag on each call, so in the reverse order a rebuild with the section
  // open would record it as closed.
  expander->property_expanded().signal_changed().connect([onToggle = std::move(onToggle)] {
    if (onToggle) onToggle();
  });
  pack_start(*expander, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
}

}  // namespace velmora::billing
