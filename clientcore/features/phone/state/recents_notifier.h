#pragma once

// RecentsNotifier (recentsProvider): the call history of the phone tab, newest first, in pages of 30 from
// "/me/call-history" on the engine's PagedList: the first page loads when the provider is first read,
// loadMore() asks for the next one, refresh() reloads the first page and merges it with the rows shown
// (mergeRecentsFirstPage), retry() the failed one. A page that does not read fails as a whole and the rows
// already shown stay.
//
// prependItem() puts a finished call (the live "call_ended" event) at the top; a call that is already listed
// moves there instead of showing twice. The shown items never hold one call session twice: a later page
// that repeats a call listed above adds nothing (calls without a session id are all kept).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/phone/records/call_history_item.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/paged_list.h"

namespace velmora::phone {

// How a refreshed first page `fresh` joins the rows held (`held`, with `heldNext` the cursor after them).
// When the fresh page overlaps the rows held and has a page after it, the older rows held below it stay
// (those with a session id it does not list and not newer than its last row) and paging goes on from
// `heldNext`; otherwise the fresh page replaces the rows and paging restarts from its own cursor.
engine::Page<CallHistoryItem, std::string> mergeRecentsFirstPage(
    const std::vector<CallHistoryItem>& held, const std::optional<std::string>& heldNext,
    engine::Page<CallHistoryItem, std::string> fresh);

class RecentsNotifier : public engine::Notifier<engine::PagedListState<CallHistoryItem>> {
 public:
  explicit RecentsNotifier(engine::Ref ref);

  void loadMore() { pages_.loadMore(); }
  void refresh() { pages_.refresh(); }
  void retry() { pages_.retry(); }
  void prependItem(CallHistoryItem item);

 private:
  void publish(const engine::PagedListState<CallHistoryItem>& pages);

  std::shared_ptr<ApiClient> api_;
  // Calls put on top since the last first page landed, newest first.
  std::vector<CallHistoryItem> prepended_;
  std::uint64_t generation_ = 0;
  engine::PagedList<CallHistoryItem, std::string> pages_;
};

inline const engine::NotifierProvider<RecentsNotifier> recentsProvider{"recentsProvider"};

}  // namespace velmora::phone
