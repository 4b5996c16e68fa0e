/*
 * Turns an item into the texts of a destructive confirmation dialog and passes on the user's
 * answer; deleting is left to the caller.
 */
#include "clientcore/core/views/action_item_views.h"

#include "clientcore/core/widgets/app_dialogs.h"

namespace velmora::widgets {

// Both parameters are references held by the coroutine, so they must outlive the task.
engine::Task<bool> confirmItemDelete(const ModalContext& context, const ActionResponse& item) {
  const AppLocalizations& t = *context.texts;
  engine::Task<bool> asking = showAppConfirmDialog(
      context, {.title = t.actionItemTileDeleteItem(item.isAction() ? "action" : "event"),
                .message = t.actionItemTileDeleteConfirmation(item.title),
                .confirmLabel = item.isAction() ? t.actionItemDeleteConfirmAction()
                                                : t.dashboardCalendareventdetailsheetDeleteEvent(),
                .destructive = true});
  co_return co_await std::move(asking);
}

}  // namespace velmora::widgets
