/*
 * Waits for the user's answer, then for the delete, and reduces both to one bool: a refusal and a
 * failed delete each give false, and a failure is also shown on the host.
 */
#include "clientcore/features/conversations/widgets/conversation_delete.h"

#include <utility>

#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/features/conversations/state/conversations_notifier.h"
#include "engine/async/settle.h"

namespace velmora::conversations {

engine::Task<bool> confirmAndDeleteConversation(Gtk::Widget& host,
                                                std::shared_ptr<const AppLocalizations> texts,
                                                engine::Router& router, engine::ProviderContainer& container,
                                                std::string id) {
  // `t` points into `texts`, which the coroutine holds by value, so it stays valid across both
  // awaits. The host, router and container are plain references: the caller must keep them alive
  // until the task ends.
  const AppLocalizations& t = *texts;
  const widgets::ModalContext modal{router.rootNavigator(), texts, host};
  engine::Task<bool> asking = widgets::showAppConfirmDialog(
      modal, widgets::ConfirmDialog{.title = t.dashboardScreenDeleteConversationTitle(),
                                    .message = t.dashboardScreenDeleteConversationMessage(),
                                    .confirmLabel = t.dashboardScreenDeleteConversationConfirm(),
                                    .destructive = true});
  if (!co_await std::move(asking)) co_return false;
  engine::Task<void> deleting = container.read(conversationsProvider.notifier()).deleteConversation(id);
  // settle turns a failed delete into an outcome to test, so the notification can be shown before
  // false is returned.
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(deleting));
  if (outcome.failed()) {
    widgets::showApiErrorNotification(host, t, outcome.error(),
                                      {.prefix = t.dashboardScreenDeleteConversationFailed()});
    co_return false;
  }
  co_return true;
}

}  // namespace velmora::conversations
