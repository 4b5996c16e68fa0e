/*
 * Feeds the usage history from a paged list into a state that listeners watch. makeList() binds a
 * new list to the filter held in the state, and what that list reports comes back through
 * publish(). refresh(), loadMore() and retry() only pass the call on to the list, while
 * setFilter() replaces it.
 */
#include "clientcore/features/profile/state/usage_history_notifier.h"

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/profile/api/profile_requests.h"

namespace velmora::profile {

HistoryNotifier::HistoryNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api)
    : Notifier(std::move(ref), HistoryState{}), api_(std::move(api)) {
  this->ref().onDispose([this] {
    if (pages_) pages_->stop();
  });
  makeList();
  pages_->refresh();
}

void HistoryNotifier::makeList() {
  pages_ = std::make_unique<engine::PagedList<HistoryRow, std::string>>(
      "usage history",
      [api = api_, type = state().type](std::optional<std::string> cursor) {
        return getHistory(api, std::move(cursor), type);
      },
      [this](const engine::PagedListState<HistoryRow>& list) { publish(list); });
}

void HistoryNotifier::publish(const engine::PagedListState<HistoryRow>& list) {
  // Starts from the current state so that the filter stays as it is.
  HistoryState next = state();
  next.list = list;
  // The list counts from its own start, so the earlier total is added: with a base of 3, a list at
  // 1 is published as 4.
  next.list.generation += generationBase_;
  setState(std::move(next));
}

void HistoryNotifier::refresh() { pages_->refresh(); }
void HistoryNotifier::loadMore() { pages_->loadMore(); }
void HistoryNotifier::retry() { pages_->retry(); }

void HistoryNotifier::setFilter(std::optional<std::string> type) {
  if (type == state().type) return;
  // The old filter's list goes with its load in flight (torn down unheard), so none of its pages lands on
  // the new one; the generations go on counting from where it stood.
  pages_.reset();
  generationBase_ = state().list.generation;
  HistoryState next;
  next.type = std::move(type);
  next.list.loadingFirstPage = true;
  next.list.generation = generationBase_;
  // The new filter has to be in the state before makeList(), which copies it from there into the
  // loader.
  setState(std::move(next));
  makeList();
  pages_->refresh();
}

const engine::NotifierProvider<HistoryNotifier> historyProvider{
    "historyProvider",
    [](engine::Ref& ref) { return std::make_unique<HistoryNotifier>(ref, ref.watch(apiClientProvider)); }};

void registerUsageHistoryResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::numbersAndFeeds, {historyProvider});
}

}  // namespace velmora::profile
