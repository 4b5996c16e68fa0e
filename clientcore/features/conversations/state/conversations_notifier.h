#pragma once

// The conversations feed: pages of 20 conversation records (the service's JSON objects, newest first) on an
// engine::PagedList, an optional type and actor filter, optimistic deletes, and the live changes the event
// stream brings (created, updated, deleted, a fetched voicemail).
//
//   container.read(conversationsProvider.notifier()).loadMore();
//   container.read(conversationsProvider).items()              // the rows shown
//
// A refresh keeps what its first page does not cover: when the fresh page has a further cursor and shares a
// row with those held, the held rows after the last shared one (and their cursor) stay; rows that live
// events put in and that no first page has returned since (liveAddedIds) stay at their place in time. A
// later page never doubles a row already held (a live row that reached the page meanwhile). At most
// kMaxLiveRows such rows stay: one more pushes out the one put in longest ago (the service's pages still have
// it), so that a flood of new conversations does not grow the feed, and its copy per event, without end.
//
// A page whose "items" is not a list of objects, or whose "nextCursor" is neither text nor null, fails like a
// transport error: the rows shown stay and the error is offered for a retry. A failed delete puts the row
// back where it stood among the rows held at that moment (rows that arrived meanwhile stay) and rethrows.
//
// The notifier is made anew when the API client changes and at every sign-in (numbersAndFeeds slot).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/conversations/records/conversation_detail.h"
#include "clientcore/features/conversations/records/conversation_feed.h"
#include "engine/async/task.h"
#include "engine/async/wakeup.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/paged_list.h"
#include "engine/state/paged_list_state.h"
#include "engine/state/state_provider.h"

namespace velmora::conversations {

struct ConversationsState {
  engine::PagedListState<nlohmann::json> list;
  std::optional<std::string> typeFilter;
  std::optional<std::string> actorFilter;

  const std::vector<nlohmann::json>& items() const { return list.items; }
  bool isLoading() const { return list.loading(); }
  bool hasMore() const { return !list.atEnd; }
  bool loadedOnce() const { return list.pages > 0; }
  bool isRefreshing() const { return list.loadingFirstPage && !list.items.empty(); }
  // The first page loading while nothing was ever shown.
  bool firstLoad() const { return list.loadingFirstPage && list.items.empty() && !loadedOnce(); }
  std::exception_ptr error() const { return list.firstPageError ? list.firstPageError : list.nextPageError; }
  bool operator==(const ConversationsState&) const = default;
};

class ConversationsNotifier : public engine::Notifier<ConversationsState> {
 public:
  ConversationsNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api);

  void loadMore();
  void refresh();
  void retry();
  // The task ends when the refresh has landed or failed.
  engine::Task<void> refreshed();
  // Nothing when both equal the current filters; otherwise the rows go at once and the first page of the
  // new filter loads.
  void setFilters(std::optional<std::string> actor, std::optional<std::string> type);
  // Removes the row at once; on failure puts it back and rethrows. The delete and its roll-back are the
  // notifier's own work: a screen that asked and went away meanwhile only stops waiting.
  engine::Task<void> deleteConversation(std::string id);

  // The live changes. A record whose "conversation_type" or "Actor" is present but not a text throws before
  // any change.
  void prependItem(const nlohmann::json& record);
  void upsertItem(const nlohmann::json& record);
  void removeItem(const std::string& id);

  static constexpr std::size_t kMaxLiveRows = 100;

 private:
  engine::Task<void> removeOrRollBack(std::string id);
  void makeList();
  void publish(const engine::PagedListState<nlohmann::json>& list);
  bool matchesFilters(const nlohmann::json& record) const;
  FeedPage mergeFirstPage(const std::vector<nlohmann::json>& held, const std::optional<std::string>& heldNext,
                          FeedPage fresh);

  // Keeps a live row of `id` (the latest of the live rows), pushing out the oldest one past the cap.
  void keepLiveRow(const std::string& id);

  std::shared_ptr<ApiClient> api_;
  // The live rows, each with the count of live rows put in when it came, the oldest the lowest.
  std::map<std::string, std::uint64_t> liveAddedIds_;
  std::uint64_t liveRowsAdded_ = 0;
  // The refreshes awaited through refreshed(), woken when no first page is on its way any more.
  std::vector<engine::Wakeup> refreshWaiters_;
  std::unique_ptr<engine::PagedList<nlohmann::json, std::string>> pages_;
};

inline const engine::NotifierProvider<ConversationsNotifier> conversationsProvider{
    "conversationsProvider", [](engine::Ref& ref) {
      return std::make_unique<ConversationsNotifier>(ref, ref.watch(apiClientProvider));
    }};

// The conversation open in the feed's detail pane (its record, or nothing); process-wide, reset at sign-in.
// A record with "_openedFromActions" true goes back to the actions list.
inline const engine::StateProvider<std::optional<ConversationSeed>> selectedConversationProvider{
    "selectedConversationProvider", std::nullopt};

// Inserts `record` before the first entry whose "CreatedAt" is strictly earlier (entries without a time are
// passed over); at the head when the record has no time, at the end when nothing is earlier.
void insertByDate(std::vector<nlohmann::json>& rows, nlohmann::json record);

}  // namespace velmora::conversations
