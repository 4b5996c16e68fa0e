#pragma once

// The account's usage history (historyProvider): pages of 20 history rows (HistoryRow, in the order the
// service sends them) on an engine::PagedList, with an optional type filter.
//
//   HistoryNotifier& history = container.read(historyProvider.notifier());
//   history.loadMore();                    // the end of the list came into view
//   history.setFilter("sms_outbound");     // the rows go at once; the filter's first page loads
//   container.read(historyProvider).items()
//
// A new notifier loads the first page at once. refresh() reloads the first page of the current filter (the
// rows stay until it lands); loadMore() does nothing while a page is on its way, at the end of the list or
// after a failure (retry() or refresh() go on from there). A page that was asked for under another filter,
// or before a refresh, never lands: each filter has a list of its own and only the latest load of a list
// lands. The state's generation counts the first pages asked for, across filters. A page whose "items" is not
// a list of objects, or whose "nextCursor" is neither a text nor null, fails like a transport error; an empty
// "nextCursor" ends the list as a missing one does.
//
// Kept for the container, made anew at every sign-in (the numbersAndFeeds slot, registerUsageHistoryResets).

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/features/profile/records/usage_history_item.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/page.h"
#include "engine/state/paged_list.h"
#include "engine/state/paged_list_state.h"

namespace velmora::profile {

struct HistoryState {
  engine::PagedListState<HistoryRow> list;
  // The type filter sent to the service; none for every type.
  std::optional<std::string> type;

  const std::vector<HistoryRow>& items() const { return list.items; }
  bool isLoading() const { return list.loading(); }
  bool hasMore() const { return !list.atEnd; }
  // The last failure of a page load, none after a page landed.
  std::exception_ptr error() const { return list.firstPageError ? list.firstPageError : list.nextPageError; }
  bool operator==(const HistoryState&) const = default;
};

class HistoryNotifier : public engine::Notifier<HistoryState> {
 public:
  HistoryNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api);

  void refresh();
  void loadMore();
  // A failed first page loads again; a failed later page too.
  void retry();
  // Nothing when `type` is the current filter.
  void setFilter(std::optional<std::string> type);

 private:
  void makeList();
  void publish(const engine::PagedListState<HistoryRow>& list);

  std::shared_ptr<ApiClient> api_;
  // The first-page loads of the lists of earlier filters, so that the state's generation only grows.
  std::uint64_t generationBase_ = 0;
  std::unique_ptr<engine::PagedList<HistoryRow, std::string>> pages_;
};

extern const engine::NotifierProvider<HistoryNotifier> historyProvider;

// The history's share of the reset at sign-in, in the numbersAndFeeds slot.
void registerUsageHistoryResets(UserScopedResets& resets);

}  // namespace velmora::profile
