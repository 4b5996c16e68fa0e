/*
 * Builds the plan tab's confirmations and notices from localized texts, and opens the number
 * rental sheet. The dialog functions are coroutines that finish once their dialog is answered;
 * they cancel nothing themselves, so a caller has to act on the returned bool. The rental sheet
 * instead runs in a spawned task, and its opener returns without waiting for it to close.
 */
#include "clientcore/features/billing/widgets/plan_tab_dialogs.h"

#include <optional>
#include <utility>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/features/billing/widgets/plan_tab_parts.h"
#include "engine/async/spawn.h"

namespace velmora::billing {

// Takes its arguments by value so that they live in the coroutine frame while the dialog is open.
engine::Task<bool> confirmEndOverlappingPlan(widgets::ModalContext modal, std::string locale,
                                             OverlappingPlan plan) {
  const AppLocalizations& t = *modal.texts;
  // The renewal date wins over the end date: with no renewsAt and an endsAt of 3 May, the message
  // names 3 May. With neither, the text without a date is used.
  const std::optional<utils::UtcInstant> at = plan.renewsAt ? plan.renewsAt : plan.endsAt;
  widgets::ConfirmDialog dialog{
      .title = t.billingCancelDialogTitle(),
      .message = at ? t.overlapCancelBody(formatBillingDate(*at, locale)) : t.overlapCancelBodyNoDate(),
      .confirmLabel = t.billingCancelSubscription(),
      .destructive = true,
      .cancelText = t.billingKeepSubscription()};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(modal, std::move(dialog));
  co_return co_await std::move(asking);
}

// The router is held by reference across the wait, so it must outlive the dialog.
engine::Task<void> offerNumberProvision(widgets::ModalContext modal, engine::Router& router,
                                        std::int64_t count) {
  const AppLocalizations& t = *modal.texts;
  widgets::ConfirmDialog dialog{.title = t.planChangeProvisionTitle(),
                                .message = t.planChangeProvisionBody(count),
                                .confirmLabel = t.selectNumberGetNumberButton(),
                                .cancelText = t.commonNotNow()};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(modal, std::move(dialog));
  const bool confirmed = co_await std::move(asking);
  // Declining leaves navigation untouched.
  if (confirmed) router.push(routes::profileSelectNumber.str());
}

engine::Task<void> showOwnedElsewhereNotice(widgets::ModalContext modal) {
  const AppLocalizations& t = *modal.texts;
  std::string title = t.iapSubscriptionOwnedElsewhereTitle();
  std::string message = t.iapSubscriptionOwnedElsewhereBeforePurchase();
  std::string close = t.commonClose();
  engine::Task<void> telling =
      widgets::showAppNoticeDialog(modal, std::move(title), std::move(message), std::move(close));
  co_await std::move(telling);
}

// The date arrives already formatted and goes into the message as it stands, unlike in
// confirmEndOverlappingPlan, which formats its own.
engine::Task<bool> confirmCancelPlan(widgets::ModalContext modal, std::optional<std::string> date) {
  const AppLocalizations& t = *modal.texts;
  widgets::ConfirmDialog dialog{
      .title = t.billingCancelDialogTitle(),
      .message = date ? t.billingCancelDialogBody(*date) : t.billingCancelDialogBodyNoDate(),
      .confirmLabel = t.billingCancelSubscription(),
      .destructive = true,
      .cancelText = t.billingKeepSubscription()};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(modal, std::move(dialog));
  co_return co_await std::move(asking);
}

void openNumberRentalSheet(widgets::ModalContext modal, engine::Ref ref, std::string title, bool recovery,
                           std::function<NumberRentalSheet::Actions(engine::DialogHandle)> actions,
                           engine::AliveToken& owner) {
  // Copied before modal is moved into the task below; the builder shares ownership of the texts.
  std::shared_ptr<const AppLocalizations> texts = modal.texts;
  // The sheet stays open while a purchase runs in the browser; the flows close it for the outcomes that end
  // the rental here.
  widgets::ModalContent content =
      [ref, texts, recovery, actions = std::move(actions)](engine::DialogHandle handle) -> Gtk::Widget* {
    // The actions are made here because they need the handle of this very sheet, which exists only
    // once it is being built.
    return Gtk::make_managed<NumberRentalSheet>(ref, texts, texts->localeName(), kCanPurchaseHere,
                                                actions(handle), recovery);
  };
  // The lambda captures nothing and takes everything as parameters, which the coroutine frame
  // keeps; captures would die with the temporary lambda at the end of this statement.
  engine::spawn(
      [](widgets::ModalContext context, widgets::ModalContent body, std::string title) -> engine::Task<void> {
        widgets::BottomSheetOptions options{.title = std::move(title)};
        auto showing = widgets::showAppBottomSheet<bool>(context, std::move(body), std::move(options));
        // The sheet's bool result is dropped, as outcomes are handled through the actions.
        co_await std::move(showing);
      }(std::move(modal), std::move(content), std::move(title)),
      owner, "rental sheet");
}

}  // namespace velmora::billing
