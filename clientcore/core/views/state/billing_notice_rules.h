#pragma once

// What the billing notices of the plan tab say, decided without a widget: the account under review, the
// Google Play payment issue, a plan change still in progress, and a plan that keeps running after a switch
// of provider. Each gives nothing when its notice is not shown; PrepaidNotice (core/views) draws them.
//
//   if (auto notice = changeInProgressNotice(subscription.changeInProgress, platform, texts)) show(*notice);

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

enum class BillingNoticeIcon { info, review, warning, calendar };

// What the notice's one text button does.
enum class BillingNoticeAction { fixPayment, resumeSwitch, openInvoice };

struct BillingNoticeButton {
  std::string label;
  std::string semanticsId;
  BillingNoticeAction action;
  // The invoice link, for openInvoice.
  std::optional<std::string> link;
  bool operator==(const BillingNoticeButton&) const = default;
};

struct BillingNoticeContent {
  std::string message;
  BillingNoticeIcon icon = BillingNoticeIcon::info;
  std::optional<std::string> semanticsId;
  // Lines below the message: a secondary note, then a warning.
  std::optional<std::string> note;
  std::optional<std::string> warning;
  std::optional<BillingNoticeButton> button;
  bool operator==(const BillingNoticeContent&) const = default;
};

// "Purchases and plan changes are on hold ..." while the account is under review.
std::optional<BillingNoticeContent> accountReviewNotice(bool required, const AppLocalizations& texts);
// Google Play could not charge: the text and "Manage in Google Play".
BillingNoticeContent paymentIssueNotice(const AppLocalizations& texts);
// A change not settled: waiting for a store renewal to be off (with "Finish switching"), a payment to confirm
// in the browser (with "Finish payment" on an https Stripe link), or processing. Nothing once it is applied,
// failed, retired or scheduled.
std::optional<BillingNoticeContent> changeInProgressNotice(const std::optional<ChangeInProgress>& change,
                                                           PlanChangePlatform platform,
                                                           const AppLocalizations& texts);
// The plan that stays active until its end after a switch of provider, with the warning to turn its
// renewal off when it renews; nothing without an end date.
std::optional<BillingNoticeContent> continuingPlanNotice(const std::optional<ContinuingPlan>& continuing,
                                                         PlanChangePlatform platform,
                                                         const AppLocalizations& texts,
                                                         std::string_view localeName);

}  // namespace velmora
