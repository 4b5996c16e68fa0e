/*
 * Shows one of two confirm dialogs when a call could not start for want of a caller id, then
 * clears the state that asked for it. The no-caller-id function looks at the refused id first and
 * hands over to the other dialog when there is one. Both wait for the answer, lower the flag,
 * forget the refused id and navigate only after a confirm. The container and the router are held
 * by reference across that wait, so they must outlive the task.
 */
#include "clientcore/app/caller_id_dialogs.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/caller_id_choice.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/features/phone/state/phone_tab_signals.h"

namespace velmora {

namespace {

constexpr std::string_view kComponent = "VelmoraApp";

// Closing either dialog: the flag goes down and the refused id is forgotten.
void closeCallerIdDialog(engine::ProviderContainer& container) {
  clearNoCallerIdError(container);
  container.read(refusedCallerIdChoiceProvider.notifier()).set(std::nullopt);
}

// Without a loaded value the answer is false, so the dialog then falls back to the plain
// no-verified-phone texts.
bool anyPrepaidBlocked(engine::ProviderContainer& container) {
  const engine::AsyncValue<RegisteredNumbersData> numbers = container.read(registeredNumbersProvider);
  const RegisteredNumbersData* loaded = numbers.valueOrNull();
  return loaded && !blockedCallerIds(loaded->registeredNumbers).empty();
}

}  // namespace

engine::Task<void> showNoCallerIdDialog(widgets::ModalContext context, engine::ProviderContainer& container,
                                        engine::Router& router) {
  const std::optional<std::string> refused = container.read(refusedCallerIdChoiceProvider);
  if (refused) {
    // The context is moved away here, so its texts may be read only below this branch.
    co_await showRefusedCallerIdDialog(std::move(context), container, router, *refused);
    co_return;
  }
  const AppLocalizations& texts = *context.texts;
  const bool blocked = anyPrepaidBlocked(container);
  devInfo("Showing the no-caller-id dialog", kComponent, {{"prepaidBlocked", blocked}});
  // Built before the co_await: GCC 12 destroys a temporary of a co_await expression twice.
  widgets::ConfirmDialog dialog{
      .title = blocked ? texts.prepaidCallerIdNoneEligible() : texts.dialogNoVerifiedPhoneTitle(),
      .message = blocked ? texts.prepaidCallerIdNoneEligibleBody() : texts.dialogNoVerifiedPhoneBody(),
      .confirmLabel = texts.profileAddNumberAction()};
  const bool confirmed = co_await widgets::showAppConfirmDialog(context, std::move(dialog));
  // Runs after a confirm and a dismissal alike, and before the push, so the next screen opens with
  // the request already cleared.
  closeCallerIdDialog(container);
  if (confirmed) router.push(routes::profileSelectNumber);
}

engine::Task<void> showRefusedCallerIdDialog(widgets::ModalContext context,
                                             engine::ProviderContainer& container, engine::Router& router,
                                             std::string callerId) {
  const AppLocalizations& texts = *context.texts;
  devInfo("Showing the refused-caller-id dialog", kComponent);
  widgets::ConfirmDialog dialog{
      .title = texts.prepaidCallerIdRefusedTitle(),
      .message = texts.prepaidCallerIdRefusedBody(PhoneNumberService::formatForDisplayLtr(callerId)),
      .confirmLabel = texts.prepaidCallerIdChoose()};
  const bool confirmed = co_await widgets::showAppConfirmDialog(context, std::move(dialog));
  closeCallerIdDialog(container);
  if (confirmed) phone::openPhoneKeypad(container, router);
}

}  // namespace velmora
