#pragma once

// The action item sheet: creates one action item, or edits or deletes an existing one: its title, its
// category, its due date (a floating date and time; 23:59 stands for the day without a time) and the contact
// it concerns. A save is the action lists' own work (ActionItemsNotifier): it runs on when the sheet is
// closed meanwhile, reloads both lists, and a refusal that comes after the close is told by the actions
// screen. The sheet completes with true after a save or a delete, so that its opener reloads or trims what it
// shows; with nothing when it was closed otherwise. Cancel asks before it drops changes.
//
//   const bool changed = co_await showActionItemDetailSheet(modal(), ref_, item, std::nullopt, std::nullopt);

#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/ref.h"

namespace Gtk {
class Widget;
}

namespace velmora::actions {

engine::Task<bool> showActionItemDetailSheet(const widgets::ModalContext& context, engine::Ref ref,
                                             std::optional<ActionResponse> action,
                                             std::optional<std::string> callSid,
                                             std::optional<std::string> defaultActor);

// The form itself, for a detail pane beside a list: it calls its host in place of closing (after the current
// event, so the host may destroy it then); a Cancel button only with `onClose`.
struct ActionItemSheetCallbacks {
  std::function<void()> onSaved;
  std::function<void()> onDeleted;
  std::function<void()> onClose;
};
Gtk::Widget* makeActionItemDetailSheetContent(const widgets::ModalContext& context, engine::Ref ref,
                                              std::optional<ActionResponse> action,
                                              ActionItemSheetCallbacks callbacks);

// The floating encoding of a chosen local due date: the epoch seconds of the same fields read as UTC.
std::int64_t floatingDueDate(int year, int month, int day, int hour, int minute);

}  // namespace velmora::actions
