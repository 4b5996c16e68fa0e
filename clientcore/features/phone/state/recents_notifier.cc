#include "clientcore/features/phone/state/recents_notifier.h"

#include <unordered_set>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/wall_clock_provider.h"

namespace velmora {
namespace {

engine::Task<engine::Page<CallHistoryItem, std::string>> loadPage(std::shared_ptr<ApiClient> api,
                                                                  WallClock clock,
                                                                  std::optional<std::string> cursor) {
  engine::Task<nlohmann::json> request = api->getCallHistory(std::move(cursor));
  const nlohmann::json answer = co_await std::move(request);
  co_return callHistoryPageFromJson(answer, clock());
}

}  // namespace

RecentsNotifier::RecentsNotifier(engine::Ref ref)
    : Notifier(std::move(ref), {}),
      api_(this->ref().watch(apiClientProvider)),
      pages_(
          "recents",
          [this, clock = this->ref().read(wallClockProvider)](std::optional<std::string> cursor) {
            return loadPage(api_, clock, std::move(cursor));
          },
          [this](const engine::PagedListState<CallHistoryItem>& next) { publish(next); }) {
  this->ref().onDispose([this] { pages_.stop(); });
  pages_.refresh();
}

void RecentsNotifier::prependItem(CallHistoryItem item) {
  if (!item.callSessionId.empty()) {
    std::erase_if(prepended_,
                  [&item](const CallHistoryItem& held) { return held.callSessionId == item.callSessionId; });
  }
  prepended_.insert(prepended_.begin(), std::move(item));
  publish(pages_.state());
}

void RecentsNotifier::publish(const engine::PagedListState<CallHistoryItem>& pages) {
  if (pages.generation != generation_ && !pages.loadingFirstPage) {
    // A new first page is in: what it lists it lists, the older live rows are below it or gone.
    generation_ = pages.generation;
    const std::unordered_set<std::string> listed = [&pages] {
      std::unordered_set<std::string> ids;
      for (const CallHistoryItem& item : pages.items) ids.insert(item.callSessionId);
      return ids;
    }();
    if (!pages.firstPageError)
      std::erase_if(prepended_,
                    [&listed](const CallHistoryItem& item) { return listed.contains(item.callSessionId); });
  }
  engine::PagedListState<CallHistoryItem> shown = pages;
  shown.items.clear();
  shown.items.reserve(prepended_.size() + pages.items.size());
  std::unordered_set<std::string> seen;
  for (const std::vector<CallHistoryItem>* list :
       {static_cast<const std::vector<CallHistoryItem>*>(&prepended_), &pages.items}) {
    for (const CallHistoryItem& item : *list) {
      if (!item.callSessionId.empty() && !seen.insert(item.callSessionId).second) continue;
      shown.items.push_back(item);
    }
  }
  setState(std::move(shown));
}

}  // namespace velmora
