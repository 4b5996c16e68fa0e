/*
 * Decides which billing notices a view shows and fills in their texts, icons, identifiers and
 * buttons. Each function works from its arguments alone, and an empty result means no notice. The
 * platform matters in two of them: where Stripe routes are not allowed, a change in progress loses
 * its buttons and a continuing Stripe plan gets a note and other warnings. A button carries an
 * action for the view to perform, and only the invoice action comes with a link.
 */
#include "clientcore/core/views/state/billing_notice_rules.h"

#include <glib.h>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/models/billing/billing_json.h"
#include "clientcore/core/views/state/billing_ids.h"

namespace velmora {

namespace {

// Every platform without Stripe routes counts as a store, so a new platform is sorted by
// allowsStripeRoutes alone.
bool isStorePlatform(PlanChangePlatform platform) { return !allowsStripeRoutes(platform); }

// An https link on Stripe's domain that parses as a URI.
bool isOpenableStripeLink(const std::string& link) {
  if (!billing_json::isStripeUrl(link)) return false;
  // The parsed URI is an owned reference, released below. Its scheme string belongs to it, so the
  // comparison has to come before the unref.
  GUri* uri = g_uri_parse(link.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const bool https = g_strcmp0(g_uri_get_scheme(uri), "https") == 0;
  g_uri_unref(uri);
  return https;
}

}  // namespace

std::optional<BillingNoticeContent> accountReviewNotice(bool required, const AppLocalizations& texts) {
  if (!required) return std::nullopt;
  return BillingNoticeContent{.message = texts.planChangeReasonAccountReview(),
                              .icon = BillingNoticeIcon::review,
                              .semanticsId = std::string(billing_ids::kAccountReview)};
}

// Nothing is tested here, so the caller decides when there is a payment issue.
BillingNoticeContent paymentIssueNotice(const AppLocalizations& texts) {
  BillingNoticeContent notice{.message = texts.planChangeGooglePaymentIssue(),
                              .icon = BillingNoticeIcon::warning,
                              .semanticsId = std::string(billing_ids::kPaymentIssue)};
  notice.button =
      BillingNoticeButton{texts.billingManageGooglePlay(), std::string(billing_ids::kPaymentIssueFix),
                          BillingNoticeAction::fixPayment, std::nullopt};
  return notice;
}

std::optional<BillingNoticeContent> changeInProgressNotice(const std::optional<ChangeInProgress>& change,
                                                           PlanChangePlatform platform,
                                                           const AppLocalizations& texts) {
  if (!change) return std::nullopt;
  // These four states need no progress notice. A change without a state skips the switch, equals
  // neither state tested below and so ends as processing.
  if (const std::optional<ChangeAttemptState> state = change->state) {
    switch (*state) {
      case ChangeAttemptState::applied:
      case ChangeAttemptState::failed:
      case ChangeAttemptState::retired:
      case ChangeAttemptState::scheduled:
        return std::nullopt;
      default:
        break;
    }
  }
  // Resuming needs both a platform with Stripe routes and an attempt id; if either is missing, the
  // change is shown as processing, without a button.
  if (change->state == ChangeAttemptState::awaitingPrecondition && !isStorePlatform(platform) &&
      change->attemptId) {
    BillingNoticeContent notice{.message = texts.planChangeSwitchWaitingNotice(),
                                .icon = BillingNoticeIcon::info,
                                .semanticsId = std::string(billing_ids::kSwitchWaiting)};
    notice.button =
        BillingNoticeButton{texts.planChangeSwitchResume(), std::string(billing_ids::kSwitchResume),
                            BillingNoticeAction::resumeSwitch, std::nullopt};
    return notice;
  }
  // The link is checked before the button is built, so a pending payment with no invoice link, or
  // one that does not parse, also falls through to the processing notice.
  if (change->state == ChangeAttemptState::pendingPayment && !isStorePlatform(platform) &&
      change->hostedInvoiceUrl && isOpenableStripeLink(*change->hostedInvoiceUrl)) {
    BillingNoticeContent notice{.message = texts.planChangeFinishPaymentBody(),
                                .icon = BillingNoticeIcon::info,
                                .semanticsId = std::string(billing_ids::kChangePaymentRequired)};
    notice.button =
        BillingNoticeButton{texts.planChangeFinishPayment(), std::string(billing_ids::kChangeFinishPayment),
                            BillingNoticeAction::openInvoice, *change->hostedInvoiceUrl};
    return notice;
  }
  return BillingNoticeContent{.message = texts.planChangeProcessing(),
                              .icon = BillingNoticeIcon::info,
                              .semanticsId = std::string(billing_ids::kChangeProcessing)};
}

std::optional<BillingNoticeContent> continuingPlanNotice(const std::optional<ContinuingPlan>& continuing,
                                                         PlanChangePlatform platform,
                                                         const AppLocalizations& texts,
                                                         std::string_view localeName) {
  // The message names the end date, so a plan without one gives no notice.
  if (!continuing || !continuing->endsAt) return std::nullopt;
  const std::string planName = planDisplayName(texts, continuing->planId);
  BillingNoticeContent notice{
      .message = texts.planChangeContinuingBodyNoCredits(planName,
                                                         formatBillingDate(*continuing->endsAt, localeName)),
      .icon = BillingNoticeIcon::calendar,
  };
  // A Stripe plan seen on a store platform cannot be managed there. On android, such a plan that
  // renews gets the managed-on-web note and the Google Play warning; any other store platform gets
  // the App Store wording.
  const bool stripeOnStore = continuing->provider == BillingProvider::stripe && isStorePlatform(platform);
  if (stripeOnStore) notice.note = texts.planChangeManagedOnWeb();
  // The warning is for plans that will renew; the others keep just the message and, where it
  // applies, the note.
  if (continuing->autoRenewing == true) {
    if (stripeOnStore) {
      notice.warning = platform == PlanChangePlatform::android
                           ? texts.planChangeContinuingBilledOutsideGooglePlay()
                           : texts.planChangeContinuingBilledOutsideAppStore();
    } else {
      notice.warning = texts.planChangeContinuingRenewWarning(planName);
    }
  }
  return notice;
}

}  // namespace velmora
