// The list answers of the paged readers through the real ApiClient against the fake service: a page that
// brings far more items than asked is read up to the page bound only, and a page of many unreadable items
// costs those items and one log line that counts them; one bad item among good ones costs that item only, in
// every list reader.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/models/account/device_info.h"
#include "clientcore/core/models/json/page_reader.h"
#include "clientcore/features/actions/api/actions_requests.h"
#include "clientcore/features/calendar/api/calendar_requests.h"
#include "clientcore/features/conversations/api/conversations_requests.h"
#include "clientcore/features/jobs/api/jobs_requests.h"
#include "clientcore/features/phone/api/phone_requests.h"
#include "clientcore/features/profile/api/profile_requests.h"
#include "clientcore/features/receptionist/api/receptionist_requests.h"
#include "tests/clientcore/core/api/endpoint_case.h"
#include "tests/support/log_capture.h"

namespace velmora::testing {
namespace {

using engine::Task;
using nlohmann::json;

constexpr std::size_t kFlood = 100'000;

// Reduces a typed page to its item count as JSON, so readers with different page types fit the one
// EndpointCall signature. Callers have to name T: a lambda converts to the `size` pointer only
// once T is known, and only if it captures nothing. The task is taken by value, so it lives in
// this coroutine's frame until it has been awaited.
template <typename T>
Task<json> countOf(Task<T> reading, std::size_t (*size)(const T&)) {
  const T page = co_await std::move(reading);
  co_return json(size(page));
}

// A complete action; the index makes each id distinct. The test of unreadable items removes `id`
// to spoil it.
json action(std::size_t i) {
  return {{"type", "action"},
          {"id", "a" + std::to_string(i)},
          {"title", "Call back"},
          {"category", "Work"},
          {"created_at", "2024-03-01T10:00:00Z"}};
}

// Identified by `job_id` where an action has `id`, so code that spoils an item has to look for the
// right key.
json job(std::size_t i) {
  return {{"job_id", "j" + std::to_string(i)},
          {"status", "queued"},
          {"objective", "Call"},
          {"created_at", 1000},
          {"total_targets", 1},
          {"finished_targets", 0}};
}

// One paged reader: its request, its route, and the answer of `n` items made by `item`.
struct PagedReader {
  // More than a label: the test of unreadable items picks its readers by the names "jobs" and
  // "actions", so a renamed reader would silently drop out of it.
  std::string name;
  EndpointCall count;
  std::string route;
  // Wraps the items in the envelope that this route answers with, as the member holding the list
  // differs between routes.
  std::function<json(std::vector<json>)> page;
  std::function<json(std::size_t)> item;
};

// The cursor is null, so the answer offers no further page to follow.
json itemsPage(const char* member, std::vector<json> items) {
  return {{member, std::move(items)}, {"nextCursor", nullptr}};
}

std::vector<PagedReader> readers() {
  // A fixed time keeps the readings independent of the machine's clock. The lambdas below copy it,
  // since they are called after this function has returned.
  const WallClock clock = [] { return utils::UtcInstant{std::chrono::seconds(1'800'000'000)}; };
  return {
      {"call history",
       [clock](ApiClient& api) {
         return countOf<engine::Page<phone::CallHistoryItem, std::string>>(
             phone::getCallHistory(unowned(api), std::nullopt, clock),
             [](const auto& p) { return p.items.size(); });
       },
       "/me/call-history", [](std::vector<json> items) { return itemsPage("items", std::move(items)); },
       [](std::size_t i) {
         // The json type is spelled out because a lambda can't deduce its return type from a
         // braced list. The item holds its id alone, which is enough for this reader to accept it.
         return json{{"call_session_id", "c" + std::to_string(i)}};
       }},
      {"text messages",
       [clock](ApiClient& api) {
         return countOf<phone::SMSMessagesPage>(
             phone::getSMSMessages(unowned(api), "+4930123", std::nullopt, clock),
             [](const auto& p) { return p.messages.size(); });
       },
       "/me/sms/+4930123",
       [](std::vector<json> items) {
         return json{{"messages", std::move(items)}};
       },
       [](std::size_t i) {
         return json{{"message_id", "m" + std::to_string(i)}};
       }},
      {"conversations feed",
       [](ApiClient& api) {
         return countOf<conversations::FeedPage>(conversations::getConversations(unowned(api), {}),
                                                 [](const auto& p) { return p.items.size(); });
       },
       "/me/conversations", [](std::vector<json> items) { return itemsPage("items", std::move(items)); },
       [](std::size_t i) {
         return json{{"id", "v" + std::to_string(i)}};
       }},
      {"usage history",
       [](ApiClient& api) {
         return countOf<profile::HistoryPage>(profile::getHistory(unowned(api), std::nullopt, std::nullopt),
                                              [](const auto& p) { return p.items.size(); });
       },
       "/me/history", [](std::vector<json> items) { return itemsPage("items", std::move(items)); },
       [](std::size_t i) {
         return json{{"sk", "e" + std::to_string(i)}};
       }},
      {"jobs",
       [](ApiClient& api) {
         return countOf<std::vector<jobs::JobSummary>>(jobs::listJobSummaries(unowned(api), std::nullopt),
                                                       [](const auto& p) { return p.size(); });
       },
       "/me/jobs",
       [](std::vector<json> items) {
         return json{{"jobs", std::move(items)}};
       },
       job},
      {"actions",
       [](ApiClient& api) {
         // The service is created per call and nothing else owns it. It is passed to the inner
         // coroutine as a parameter, which is copied into the coroutine's frame and so lives until
         // the answer is in. A capture would live in the lambda object, a temporary that is gone
         // before the task resumes.
         auto service = std::make_shared<ActionsService>(unowned(api));
         return countOf<PagedActionsResponse>(
             [](std::shared_ptr<ActionsService> held) -> Task<PagedActionsResponse> {
               Task<PagedActionsResponse> asking =
                   held->getActionsAndEvents(std::nullopt, std::nullopt, std::nullopt);
               co_return co_await std::move(asking);
             }(service),
             [](const auto& p) { return p.items.size(); });
       },
       "/me/actions", [](std::vector<json> items) { return itemsPage("items", std::move(items)); }, action},
  };
}

class PageAnswersTest : public EndpointTest {
 protected:
  PageAnswersTest() { signIn(); }

  // Registers the page for the reader's route, runs the reader and gives the number of items it
  // kept.
  std::size_t countFor(const PagedReader& reader, json page) {
    answer("GET", reader.route, std::move(page));
    json count;
    // 100,000 items take long under the sanitizers on a busy machine: the guard only catches a hang.
    EXPECT_NO_THROW(count = runUntilDone(reader.count(*api), std::chrono::minutes(2)));
    // `count` is still null if the reader threw. Returning 0 then lets the caller's own comparison
    // fail too, where converting null to a number would throw.
    return count.is_number() ? count.get<std::size_t>() : 0;
  }
};

// Each reader gets two pages in turn: one over the bound, which is cut and logged once, and one of
// 30 items, which is read whole without a log line.
TEST_F(PageAnswersTest, APageOfAHundredThousandItemsIsReadUpToTheBound) {
  bool first = true;
  for (const PagedReader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    // The whole flood through the first reader; every other one shows that it reads through the same bound
    // with a page a few times over it, which costs a fraction of the time.
    const std::size_t flood = first ? kFlood : 4 * kPageItemBound;
    first = false;
    std::vector<json> items;
    items.reserve(flood);
    for (std::size_t i = 0; i < flood; ++i) items.push_back(reader.item(i));
    // Made anew for each reader, so the counts below belong to this reader alone.
    LogCapture log;
    EXPECT_EQ(countFor(reader, reader.page(std::move(items))), kPageItemBound);
    EXPECT_EQ(log.count("Page cut to its bound"), 1);
    // The log line gives the size received and the size dropped. For the readers after the first,
    // four times the bound arrives, so three times the bound is cut.
    EXPECT_EQ(
        log.count("received=" + std::to_string(flood) + "; cut=" + std::to_string(flood - kPageItemBound)),
        1);
    // A page of a usual size is read whole and says nothing.
    log.lines.clear();
    // The vector was moved from above; clearing it gives it a known, empty state before it is
    // filled again.
    items.clear();
    for (std::size_t i = 0; i < 30; ++i) items.push_back(reader.item(i));
    EXPECT_EQ(countFor(reader, reader.page(std::move(items))), 30u);
    EXPECT_EQ(log.count("Page cut to its bound"), 0);
  }
}

// Of the 500 items only those whose index is a multiple of 5 keep their id (0, 5, up to 495). That
// leaves 100 readable and 400 unreadable, reported in one line and not in 400.
TEST_F(PageAnswersTest, ManyUnreadableItemsAreSkippedAndLoggedOnceWithTheirCount) {
  for (const PagedReader& reader : readers()) {
    if (reader.name != "jobs" && reader.name != "actions") continue;
    SCOPED_TRACE(reader.name);
    std::vector<json> items;
    for (std::size_t i = 0; i < 500; ++i) {
      json one = reader.item(i);
      // Jobs and actions name their id differently, so the key to remove is chosen by what the
      // item holds.
      if (i % 5 != 0) one.erase(one.contains("job_id") ? "job_id" : "id");
      items.push_back(std::move(one));
    }
    LogCapture log;
    EXPECT_EQ(countFor(reader, reader.page(std::move(items))), 100u);
    EXPECT_EQ(log.count("Unreadable items skipped"), 1);
    EXPECT_EQ(log.count("unreadable=400"), 1);
    // Holds only while 500 items stay within the page bound; a lower bound would cut this page and
    // change the counts above.
    EXPECT_EQ(log.count("Page cut to its bound"), 0);
  }
}

// The counterpart of countOf for readers that return the list itself. No size function is needed,
// so T is deduced from the task.
template <typename T>
Task<json> sizeOf(Task<T> reading) {
  const T read = co_await std::move(reading);
  co_return json(read.size());
}

// listDevices gives the raw JSON and the list is only read in DeviceList::fromJson, so that is
// where a bad device has to be skipped and logged.
Task<json> deviceCount(ApiClient& api) {
  const json answer = co_await api.listDevices();
  co_return json(DeviceList::fromJson(answer).devices.size());
}

// One list reader with a good item and a bad one of the shape the service could send.
struct OneBadItem {
  std::string name;
  EndpointCall count;
  std::string route;
  // The member of the answer that holds the list; under a wrong name the reader would find no
  // items at all.
  std::string member;
  json good;
  // Spoiled in one respect only, so that a skipped item can be put down to the fault in the row's
  // name.
  json bad;
};

// One row for each reader and kind of fault; call history has two. A text such as "60" or "2"
// isn't converted where a number is expected: the item is skipped. A missing field can still be
// fine: a call without `created_at` is good, while one with "yesterday" is bad. A conversation
// search hit, in contrast, needs its time.
std::vector<OneBadItem> oneBadItemReaders() {
  const WallClock clock = [] { return utils::UtcInstant{std::chrono::seconds(1'800'000'000)}; };
  const auto callHistory = [clock](ApiClient& api) {
    return countOf<engine::Page<phone::CallHistoryItem, std::string>>(
        phone::getCallHistory(unowned(api), std::nullopt, clock),
        [](const auto& p) { return p.items.size(); });
  };
  const auto messages = [clock](ApiClient& api) {
    return countOf<phone::SMSMessagesPage>(
        phone::getSMSMessages(unowned(api), "+4930123", std::nullopt, clock),
        [](const auto& p) { return p.messages.size(); });
  };
  // The good search hit. Its bad twin below is a copy turned into an event whose start is "soon".
  const json hit{{"id", "a1"}, {"type", "action"}, {"title", "t"}, {"created_at", "2025-01-01T10:00:00Z"}};
  const json reminder{{"reminder_id", "r1"},
                      {"meeting_name", "Standup"},
                      {"reminder_time", "2025-03-10T09:00:00Z"},
                      {"status", "scheduled"}};
  return {
      {"call history, a duration that is a text",
       callHistory,
       "/me/call-history",
       "items",
       {{"call_session_id", "c"}},
       {{"call_session_id", "c"}, {"duration_seconds", "60"}}},
      {"call history, a time that does not parse",
       callHistory,
       "/me/call-history",
       "items",
       {{"call_session_id", "c"}},
       {{"call_session_id", "c"}, {"created_at", "yesterday"}}},
      {"text messages, a body that is a number",
       messages,
       "/me/sms/+4930123",
       "messages",
       {{"message_id", "m"}},
       {{"message_id", "m"}, {"body", 5}}},
      {"text threads, an unread count that is a text",
       [clock](ApiClient& api) { return sizeOf(phone::getSMSConversations(unowned(api), clock)); },
       "/me/sms",
       "conversations",
       {{"phone", "+1"}},
       {{"phone", "+2"}, {"unread_count", "2"}}},
      {"usage history, a row that is no object",
       [](ApiClient& api) {
         return countOf<profile::HistoryPage>(profile::getHistory(unowned(api), std::nullopt, std::nullopt),
                                              [](const auto& p) { return p.items.size(); });
       },
       "/me/history",
       "items",
       {{"sk", "e"}},
       7},
      {"job templates, a name that is a number",
       [](ApiClient& api) { return sizeOf(jobs::listJobTemplates(unowned(api))); },
       "/me/job-templates",
       "templates",
       {{"template_id", "T"}},
       {{"template_id", "T"}, {"name", 7}}},
      {"devices, an active flag that is a text",
       deviceCount,
       "/me/devices",
       "devices",
       {{"device_id", "D"}},
       {{"device_id", "D"}, {"active", "yes"}}},
      {"conversation search, a hit without its time",
       [](ApiClient& api) {
         return countOf<conversations::ConversationSearchPage>(
             conversations::searchConversations(unowned(api)), [](const auto& p) { return p.hits.size(); });
       },
       "/me/conversations/search",
       "items",
       {{"conversation_id", "v"}, {"created_at", "2025-01-01T10:00:00Z"}},
       {{"conversation_id", "v"}}},
      {"action search, a start that is no date-time",
       [](ApiClient& api) {
         return countOf<actions::ActionsSearchPage>(
             actions::searchActionsAndEvents(unowned(api), {}, std::nullopt),
             [](const auto& p) { return p.hits.size(); });
       },
       "/me/actions/search/unified", "items", hit,
       [&] {
         // Edits a copy in a lambda that is called on the spot, so the good hit stays as it is and
         // the two differ only in these fields.
         json bad = hit;
         bad["type"] = "event";
         bad["start_time"] = "soon";
         return bad;
       }()},
      {"reminders, minutes that are a text",
       [](ApiClient& api) { return sizeOf(calendar::getReminders(unowned(api))); }, "/me/reminders",
       "reminders", reminder,
       [&] {
         // As above, on a copy: "30" is a text where the minutes have to be a number.
         json bad = reminder;
         bad["minutes_before"] = "30";
         return bad;
       }()},
      {"blocked numbers, a phone that is a number",
       [](ApiClient& api) { return sizeOf(jobs::getBlockedNumbers(unowned(api))); },
       "/me/dnc",
       "entries",
       {{"phone", "+1"}},
       {{"phone", 1}}},
      {"recording opt-outs, a phone that is a number",
       [](ApiClient& api) { return sizeOf(receptionist::listRecordingOptOuts(unowned(api))); },
       "/me/recording-optouts",
       "entries",
       {{"phone", "+1"}},
       {{"phone", 1}}},
  };
}

TEST_F(PageAnswersTest, OneBadItemAmongGoodOnesCostsThatItemOnly) {
  for (const OneBadItem& reader : oneBadItemReaders()) {
    SCOPED_TRACE(reader.name);
    // The bad item stands between two good ones, so a reader that stopped at it would count 1 and
    // not 2. The good items are identical, so the count also shows that duplicates aren't merged.
    answer("GET", reader.route, json{{reader.member, json::array({reader.good, reader.bad, reader.good})}});
    LogCapture log;
    json count;
    EXPECT_NO_THROW(count = runUntilDone(reader.count(*api)));
    // A reader that threw leaves `count` null, which fails here as well.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(log.count("Unreadable items skipped"), 1);
    EXPECT_EQ(log.count("received=3; unreadable=1"), 1);
  }
}

}  // namespace
}  // namespace velmora::testing
