/*
 * Holds the feed of conversations, loaded page by page from the service and changed in between by
 * live events and deletions. The rows belong to the PagedList in pages_: changes to single rows go
 * through pages_->edit, and publish copies the list into the state that readers see. A list is
 * tied to one pair of filters, so setFilters makes a new one. liveAddedIds_ remembers rows that
 * came from events, so that a refresh whose page lacks them does not drop them. Deletion takes the
 * row off first and puts it back when the request fails.
 */
#include "clientcore/features/conversations/state/conversations_notifier.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/conversations/api/conversations_requests.h"
#include "clientcore/features/conversations/records/conversation_record.h"
#include "engine/async/run_owned.h"

namespace velmora::conversations {
namespace {

constexpr std::string_view kLogger = "Conversations";

using nlohmann::json;

bool sameId(const json& row, const std::optional<std::string>& id) { return conversationIdOf(row) == id; }

std::string conversationIdOnly(const json& row) {
  return row.is_object() ? textAt(row, "ConversationId").value_or("") : std::string();
}

// The filter value of a live record: a present key must hold a text (or null, the empty text).
std::string filterValue(const json& record, std::string_view key) { return textOr(record, key); }

}  // namespace

void insertByDate(std::vector<json>& rows, json record) {
  const std::optional<utils::UtcInstant> at = conversationCreatedAt(record);
  if (!at) {
    rows.insert(rows.begin(), std::move(record));
    return;
  }
  // Rows run from newest to oldest, and the record goes before the first strictly older one: a
  // second 10:00 put into 12:00, 10:00, 09:00 lands just before 09:00. Rows without a time are
  // passed over, and with no older row the record goes last.
  const auto before = std::find_if(rows.begin(), rows.end(), [&](const json& row) {
    const std::optional<utils::UtcInstant> other = conversationCreatedAt(row);
    return other && *other < *at;
  });
  rows.insert(before, std::move(record));
}

ConversationsNotifier::ConversationsNotifier(engine::Ref ref, std::shared_ptr<ApiClient> api)
    : Notifier(std::move(ref), ConversationsState{}), api_(std::move(api)) {
  this->ref().onDispose([this] {
    if (pages_) pages_->stop();
  });
  makeList();
  pages_->refresh();
}

void ConversationsNotifier::makeList() {
  // The filters are copied into the request function, so this list keeps asking with them for as
  // long as it lives. The state must therefore hold the wanted filters before makeList runs.
  pages_ = std::make_unique<engine::PagedList<json, std::string>>(
      "conversations",
      [this, api = api_, type = state().typeFilter,
       actor = state().actorFilter](std::optional<std::string> cursor) -> engine::Task<FeedPage> {
        engine::Task<FeedPage> request =
            getConversations(api, {.actor = actor, .cursor = std::move(cursor), .type = type});
        co_return co_await std::move(request);
      },
      [this](const engine::PagedListState<json>& list) { publish(list); });
  pages_->setMerge(
      {.firstPage = [this](const std::vector<json>& held, const std::optional<std::string>& heldNext,
                           FeedPage fresh) { return mergeFirstPage(held, heldNext, std::move(fresh)); },
       .nextPage =
           [](const std::vector<json>& held, std::vector<json> page) {
             // New conversations push older ones onto later pages, so a page can repeat rows
             // already held: with A, B, C held, a page of C, D adds D alone. Rows without an id
             // cannot be matched and stay.
             std::set<std::string> ids;
             for (const json& row : held) {
               if (auto id = conversationIdOf(row)) ids.insert(std::move(*id));
             }
             std::erase_if(page, [&](const json& row) {
               const std::optional<std::string> id = conversationIdOf(row);
               return id && ids.contains(*id);
             });
             return page;
           }});
}

void ConversationsNotifier::publish(const engine::PagedListState<json>& list) {
  ConversationsState next = state();
  next.list = list;
  setState(std::move(next));
  if (!list.loadingFirstPage && !refreshWaiters_.empty()) {
    // Moved out before firing, so a waiter that asks for another refresh joins a new round and
    // does not change the vector being walked.
    std::vector<engine::Wakeup> waiters = std::move(refreshWaiters_);
    refreshWaiters_.clear();
    for (const engine::Wakeup& waiter : waiters) waiter.fire();
  }
}

FeedPage ConversationsNotifier::mergeFirstPage(const std::vector<json>& held,
                                               const std::optional<std::string>& heldNext, FeedPage fresh) {
  std::set<std::string> fresher;
  for (const json& row : fresh.items) {
    if (auto id = conversationIdOf(row)) fresher.insert(std::move(*id));
  }
  for (const std::string& id : fresher) liveAddedIds_.erase(id);

  FeedPage result{fresh.items, fresh.next};
  // Say B, C, D, E are held and the fresh page is N, B, C with more to come. C is the last shared
  // row, so D and E stay behind it, and so does the held cursor, which continues after E. With no
  // shared row there may be a gap between the two, so the fresh page and its own cursor are used.
  // Without a next cursor the fresh page is the whole feed.
  if (fresh.next) {
    std::optional<std::size_t> lastShared;
    for (std::size_t i = 0; i < held.size(); ++i) {
      const std::optional<std::string> id = conversationIdOf(held[i]);
      if (id && fresher.contains(*id)) lastShared = i;
    }
    if (lastShared) {
      for (std::size_t i = *lastShared + 1; i < held.size(); ++i) {
        const std::optional<std::string> id = conversationIdOf(held[i]);
        if (!id || !fresher.contains(*id)) result.items.push_back(held[i]);
      }
      result.next = heldNext;
    }
  }
  std::set<std::string> kept;
  for (const json& row : result.items) {
    if (auto id = conversationIdOf(row)) kept.insert(std::move(*id));
  }
  // Rows added by events and still absent from the result go back in by time; otherwise a refresh
  // would take away a conversation the service's page does not show yet.
  for (const json& row : held) {
    const std::optional<std::string> id = conversationIdOf(row);
    if (id && liveAddedIds_.contains(*id) && !kept.contains(*id)) {
      insertByDate(result.items, row);
      kept.insert(*id);
    }
  }
  return result;
}

void ConversationsNotifier::loadMore() {
  // A failed page is loaded again by the next request for more, as by retry().
  if (state().list.nextPageError) {
    pages_->retry();
    return;
  }
  pages_->loadMore();
}

void ConversationsNotifier::refresh() { pages_->refresh(); }

void ConversationsNotifier::retry() { pages_->retry(); }

engine::Task<void> ConversationsNotifier::refreshed() {
  engine::Wakeup landed;
  // Queued before the refresh, so that even a publish from within refresh() finds it. The wait
  // ends once no first page is loading, whether that load succeeded or failed.
  refreshWaiters_.push_back(landed);
  refresh();
  co_await landed;
}

void ConversationsNotifier::setFilters(std::optional<std::string> actor, std::optional<std::string> type) {
  if (actor == state().actorFilter && type == state().typeFilter) return;
  liveAddedIds_.clear();
  if (pages_) pages_->stop();
  ConversationsState next;
  next.actorFilter = std::move(actor);
  next.typeFilter = std::move(type);
  next.list.loadingFirstPage = true;
  // Set before makeList, which reads the filters from the state. The new state also has no rows,
  // so none of the old filters' rows show while the first page loads.
  setState(std::move(next));
  makeList();
  pages_->refresh();
}

engine::Task<void> ConversationsNotifier::deleteConversation(std::string id) {
  return engine::runOwned(alive(), removeOrRollBack(std::move(id)), "delete conversation");
}

engine::Task<void> ConversationsNotifier::removeOrRollBack(std::string id) {
  std::optional<json> removed;
  std::optional<std::string> predecessor;
  std::size_t at = 0;
  liveAddedIds_.erase(id);
  pages_->edit([&](std::vector<json>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (conversationIdOnly(rows[i]) != id) continue;
      removed = rows[i];
      at = i;
      // The row above is remembered by its id as well, because positions may shift while the
      // request is out.
      if (i > 0) predecessor = conversationIdOf(rows[i - 1]);
      break;
    }
    std::erase_if(rows, [&](const json& row) { return conversationIdOnly(row) == id; });
  });
  engine::Task<void> request = conversations::deleteConversation(api_, id);
  try {
    co_await std::move(request);
  } catch (...) {
    if (removed && mounted()) {
      pages_->edit([&](std::vector<json>& rows) {
        // A refresh or an event may have brought the row back already; a second copy must not be
        // added.
        if (std::any_of(rows.begin(), rows.end(),
                        [&](const json& row) { return conversationIdOnly(row) == id; }))
          return;
        // Back after the row it followed, among the rows held now; by its time when that row went too.
        auto place = rows.end();
        // With A, B, C held and B deleted, B goes back after A even if N now stands on top. A row
        // that was first goes back on top.
        if (predecessor) {
          place = std::find_if(rows.begin(), rows.end(),
                               [&](const json& row) { return sameId(row, predecessor); });
          if (place != rows.end()) {
            rows.insert(std::next(place), *removed);
            return;
          }
        } else if (at == 0) {
          rows.insert(rows.begin(), *removed);
          return;
        }
        insertByDate(rows, *removed);
      });
    }
    throw;
  }
}

bool ConversationsNotifier::matchesFilters(const json& record) const {
  const std::string type = filterValue(record, "conversation_type");
  const std::string actor = filterValue(record, "Actor");
  if (state().typeFilter && type != *state().typeFilter) return false;
  if (state().actorFilter && actor != *state().actorFilter) return false;
  return true;
}

void ConversationsNotifier::prependItem(const json& record) {
  if (!matchesFilters(record)) return;
  const std::optional<std::string> id = conversationIdOf(record);
  devLog("Prepending item", kLogger, {.payload = LogPayload{{"id", id.value_or("")}}});
  pages_->edit([&](std::vector<json>& rows) {
    // The held row is replaced whole, not merged, and moves to the top whatever its date.
    std::erase_if(rows, [&](const json& row) {
      if (!sameId(row, id)) return false;
      devLog("Removed existing item", kLogger,
             {.payload = LogPayload{{"id", id.value_or("")}, {"iId", conversationIdOf(row).value_or("")}}});
      return true;
    });
    rows.insert(rows.begin(), record);
  });
  if (id) keepLiveRow(*id);
}

void ConversationsNotifier::upsertItem(const json& record) {
  if (!matchesFilters(record)) return;
  const std::optional<std::string> id = conversationIdOf(record);
  const engine::PagedListState<json>& list = state().list;
  const auto found = id ? std::find_if(list.items.begin(), list.items.end(),
                                       [&](const json& row) { return sameId(row, id); })
                        : list.items.end();
  if (found != list.items.end()) {
    // An index and not the iterator: that one points into the state's copy of the rows, while edit
    // passes the list's own.
    const std::size_t index = static_cast<std::size_t>(found - list.items.begin());
    pages_->edit([&](std::vector<json>& rows) {
      json& row = rows[index];
      if (row.is_object() && record.is_object()) {
        for (const auto& [key, value] : record.items()) row[key] = value;
      } else {
        row = record;
      }
    });
    return;
  }
  if (!list.atEnd && !list.items.empty()) {
    const std::optional<utils::UtcInstant> at = conversationCreatedAt(record);
    const std::optional<utils::UtcInstant> last = conversationCreatedAt(list.items.back());
    // Older than the last row while more pages exist: it comes with its page.
    if (at && last && *at < *last) return;
  }
  pages_->edit([&](std::vector<json>& rows) { insertByDate(rows, record); });
  if (id) keepLiveRow(*id);
}

void ConversationsNotifier::keepLiveRow(const std::string& id) {
  // The running number stands for age, so an id added again becomes the youngest. A call adds at
  // most one id, so dropping the oldest one is enough to keep the limit.
  liveAddedIds_[id] = ++liveRowsAdded_;
  if (liveAddedIds_.size() <= kMaxLiveRows) return;
  const auto oldest = std::min_element(liveAddedIds_.begin(), liveAddedIds_.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
  const std::string gone = oldest->first;
  liveAddedIds_.erase(oldest);
  pages_->edit([&](std::vector<json>& rows) {
    std::erase_if(rows, [&](const json& row) { return conversationIdOnly(row) == gone; });
  });
}

void ConversationsNotifier::removeItem(const std::string& id) {
  // The mark goes with the row; left behind, it would take up one of the limited places.
  liveAddedIds_.erase(id);
  pages_->edit([&](std::vector<json>& rows) {
    std::erase_if(rows, [&](const json& row) { return conversationIdOnly(row) == id; });
  });
}

}  // namespace velmora::conversations
