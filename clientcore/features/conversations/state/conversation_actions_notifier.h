#pragma once

// The action items and events of one conversation's call, as its detail page lists them, one member per
// conversation id of conversationActionsProvider (made when a page opens the conversation, gone once no page
// shows it, so that each opening starts from the service's list).
//
//   auto& actions = container.read(conversationActionsProvider(id).notifier());
//   co_await actions.fetch();                        // the list; a failure keeps the list as it was
//   co_await actions.toggle(id, send);     // done <-> open at once, put back when `send` fails (thrown)
//   co_await actions.remove(item, send);   // gone at once, back when `send` fails (thrown)
//
// `loaded` is set by the first answer, whether the list came or not. A toggle or a removal shows at once and
// is put back where it was when the service refuses it; the caller tells the failure. A removal that took
// other items with it (an event's other occurrences) takes them off the list too. Each runs as the
// notifier's own work, so that what it puts back lands after the page has gone.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/actions/action_response.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/provider_family.h"

namespace velmora::conversations {

struct ConversationActionsState {
  std::vector<ActionResponse> items;
  bool loaded = false;
  bool operator==(const ConversationActionsState&) const = default;
};

class ConversationActionsNotifier : public engine::Notifier<ConversationActionsState> {
 public:
  // Sends an item's new status; throws a refusal.
  using StatusRequest = std::function<engine::Task<void>(ActionResponse item, std::string status)>;
  // Sends an item's removal: the ids of the items gone with it; throws a refusal.
  using RemoveRequest = std::function<engine::Task<std::vector<std::string>>(ActionResponse item)>;

  ConversationActionsNotifier(engine::Ref ref, std::string conversationId);

  engine::Task<void> fetch();
  // Toggles an action item between done and open; throws the failure once the item is put back. Nothing is
  // sent for an id that is no action item of the list.
  engine::Task<void> toggle(std::string id, StatusRequest send);
  // Takes `item` off the list and sends its removal; throws the failure once the list is put back.
  engine::Task<void> remove(ActionResponse item, RemoveRequest send);
  // An item just created for the call, first in the list.
  void prepend(ActionResponse created);
  std::optional<ActionResponse> item(const std::string& id) const;

 private:
  engine::Task<void> fetchNow();
  engine::Task<void> toggleNow(std::string id, StatusRequest send);
  engine::Task<void> removeNow(ActionResponse item, RemoveRequest send);
  void setItems(std::vector<ActionResponse> items);

  std::string id_;
  engine::LatestWins fetches_;
};

inline const engine::NotifierProviderFamily<ConversationActionsNotifier, std::string>
    conversationActionsProvider{"conversationActionsProvider",
                                [](engine::Ref& ref, const std::string& id) {
                                  return std::make_unique<ConversationActionsNotifier>(ref, id);
                                },
                                engine::autoDispose};

}  // namespace velmora::conversations
