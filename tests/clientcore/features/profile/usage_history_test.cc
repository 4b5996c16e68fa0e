// The usage history against the fake service: paging to the end, filters switched while pages are on their
// way (only the last filter's page lands), pages that fail to read, and the rows and texts of the detail
// sheet.

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/features/profile/records/usage_history_item.h"
#include "clientcore/features/profile/state/usage_history_notifier.h"
#include "clientcore/features/profile/state/usage_history_texts.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

json row(const std::string& id, const std::string& type = "outbound_calls") {
  return {{"sk", id}, {"conversation_type", type}, {"Description", "Row " + id}, {"credits_charged", 2}};
}

std::string ids(const std::vector<profile::HistoryRow>& items) {
  std::string text;
  for (const profile::HistoryRow& item : items)
    text += (text.empty() ? "" : ",") + (item.key.empty() ? "?" : item.key);
  return text;
}

std::string queryValue(const RecordedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.query)
    if (key == name) return value;
  return "-";
}

class UsageHistory : public ::testing::Test {
 protected:
  UsageHistory()
      : wired(service, {engine::overrideWithValue(apiClientSettingsProvider,
                                                  std::make_shared<const ApiClientSettings>(
                                                      ApiClientSettings{service.baseUrl() + "/api/v1"}))}) {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
  }

  void serve(std::function<void(const RecordedRequest&, FakeReply&)> handler) {
    service.onGet("/api/v1/me/history", std::move(handler));
  }
  profile::HistoryNotifier& history() { return wired.container.read(profile::historyProvider.notifier()); }
  profile::HistoryState state() { return wired.container.read(profile::historyProvider); }
  void waitIdle() {
    ASSERT_TRUE(runMainLoopUntil([&] { return !state().isLoading(); }));
  }
  std::vector<const RecordedRequest*> pageRequests() {
    std::vector<const RecordedRequest*> found;
    for (const auto& request : service.requests())
      if (request.path == "/api/v1/me/history") found.push_back(&request);
    return found;
  }

  FakeService service;
  AuthTestContainer wired;
};

TEST_F(UsageHistory, PagesToTheEndOfTheList) {
  serve([](const RecordedRequest& request, FakeReply& reply) {
    const std::string cursor = queryValue(request, "cursor");
    if (cursor == "-") return void(reply.json({{"items", {row("a"), row("b")}}, {"nextCursor", "p2"}}));
    if (cursor == "p2") return void(reply.json({{"items", {row("c")}}, {"nextCursor", "p3"}}));
    reply.json({{"items", {row("d")}}, {"nextCursor", ""}});
  });
  (void)state();  // a new history asks for its first page at once
  waitIdle();
  EXPECT_EQ(ids(state().items()), "a,b");
  EXPECT_TRUE(state().hasMore());
  const std::uint64_t firstGeneration = state().list.generation;

  history().loadMore();
  history().loadMore();  // one page at a time
  waitIdle();
  history().loadMore();
  waitIdle();
  EXPECT_EQ(ids(state().items()), "a,b,c,d");
  EXPECT_FALSE(state().hasMore()) << "an empty cursor ends the list";
  history().loadMore();
  waitIdle();
  const auto requests = pageRequests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0]->rawQuery, "limit=20");
  EXPECT_EQ(queryValue(*requests[1], "cursor"), "p2");
  EXPECT_EQ(queryValue(*requests[2], "cursor"), "p3");
  EXPECT_EQ(state().list.generation, firstGeneration) << "later pages are no new generation";

  // A refresh replaces the list with the first page again.
  history().refresh();
  waitIdle();
  EXPECT_EQ(ids(state().items()), "a,b");
  EXPECT_GT(state().list.generation, firstGeneration);
}

TEST_F(UsageHistory, OnlyTheLastFilterSwitchedToMidLoadLands) {
  serve([](const RecordedRequest& request, FakeReply& reply) {
    const std::string type = queryValue(request, "type");
    // Every filter but the last one answers long after the test has ended.
    if (type != "voice_mail") reply.delay(60s);
    reply.json({{"items", {row(type + "-1", type)}}, {"nextCursor", nullptr}});
  });
  (void)state();
  ASSERT_TRUE(runMainLoopUntil([&] { return pageRequests().size() == 1; }));
  history().setFilter("sms_outbound");
  EXPECT_TRUE(state().items().empty());
  EXPECT_TRUE(state().isLoading());
  ASSERT_TRUE(runMainLoopUntil([&] { return pageRequests().size() == 2; }));
  const std::uint64_t before = state().list.generation;
  history().setFilter("voice_mail");
  waitIdle();
  EXPECT_EQ(ids(state().items()), "voice_mail-1");
  EXPECT_EQ(state().type, std::optional<std::string>("voice_mail"));
  EXPECT_GT(state().list.generation, before) << "a new filter's first page is a new generation";
  // The superseded pages are called off, so neither can land on the voicemail list later.
  EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 2; }));
  EXPECT_EQ(ids(state().items()), "voice_mail-1");

  // The same filter again asks for nothing; no filter clears the list and loads every type.
  history().setFilter("voice_mail");
  EXPECT_EQ(pageRequests().size(), 3u);
  serve([](const RecordedRequest& request, FakeReply& reply) {
    reply.json({{"items", {row(queryValue(request, "type"))}}, {"nextCursor", nullptr}});
  });
  history().setFilter(std::nullopt);
  EXPECT_TRUE(state().items().empty());
  waitIdle();
  EXPECT_EQ(ids(state().items()), "-");
  EXPECT_EQ(pageRequests().back()->rawQuery, "limit=20");
}

TEST_F(UsageHistory, APageThatDoesNotReadFailsAndKeepsTheRows) {
  const std::vector<std::pair<std::string, json>> bad = {
      {"items not a list", {{"items", "none"}}},
      {"no items", {{"nextCursor", "x"}}},
      {"a numeric cursor", {{"items", json::array()}, {"nextCursor", 7}}},
  };
  json answer = {{"items", {row("a")}}, {"nextCursor", "p2"}};
  serve([&](const RecordedRequest&, FakeReply& reply) { reply.json(answer); });
  (void)state();
  waitIdle();
  for (const auto& [name, body] : bad) {
    answer = body;
    history().refresh();
    waitIdle();
    EXPECT_TRUE(state().error()) << name;
    EXPECT_EQ(ids(state().items()), "a") << name << ": the rows shown stay";
  }
  answer = {{"items", {row("b")}}, {"nextCursor", nullptr}};
  history().retry();
  waitIdle();
  EXPECT_FALSE(state().error());
  EXPECT_EQ(ids(state().items()), "b");

  // A row that is no object costs that row only.
  answer = {{"items", {row("z"), 3}}, {"nextCursor", nullptr}};
  history().refresh();
  waitIdle();
  EXPECT_FALSE(state().error());
  EXPECT_EQ(ids(state().items()), "z");
}

TEST(UsageHistoryItem, ReadsRowsStrictly) {
  const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  const json full = {
      {"pk", "u"},
      {"conversation_type", "ai_talk"},
      {"Description", "Talk"},
      {"CreatedAt", "2025-03-01T10:00:00Z"},
      {"credits_charged", 12},
      {"costs", {{{"type", "ai"}, {"amount", "0.12"}, {"currency", "USD"}}}},
      {"breakdown",
       {{"items",
         {{{"category", "ai_speaking"}, {"amount_seconds", 90}, {"bundle_seconds", 60}, {"model_name", "m1"}},
          "skipped",
          {{"category", "web_search"}, {"amount_count", 1}}}}}},
  };
  const profile::UsageHistoryItem item = profile::UsageHistoryItem::fromJson(full, now);
  EXPECT_EQ(item.conversationType, "ai_talk");
  EXPECT_EQ(item.creditsCharged, 12);
  EXPECT_EQ(utils::formatUtcInstant(item.createdAt), "2025-03-01T10:00:00Z");
  ASSERT_TRUE(item.breakdown);
  ASSERT_EQ(item.breakdown->items.size(), 2u) << "an element that is no object is skipped";
  EXPECT_EQ(item.breakdown->items[0].bundleSeconds, 60);
  EXPECT_TRUE(item.breakdown->items[0].hasSources());
  EXPECT_FALSE(item.breakdown->items[1].hasSources());

  EXPECT_EQ(profile::UsageHistoryItem::fromJson(json::object(), now).createdAt, now) << "no date is now";
  EXPECT_FALSE(profile::UsageHistoryItem::fromJson({{"breakdown", nullptr}}, now).breakdown);

  const std::vector<std::pair<std::string, json>> refused = {
      {"credits with a fraction", {{"credits_charged", 1.5}}},
      {"a date that does not read", {{"CreatedAt", "yesterday"}}},
      {"a numeric description", {{"Description", 4}}},
      {"a cost that is no object", {{"costs", {"x"}}}},
      {"a numeric cost amount", {{"costs", {{{"amount", 0.5}}}}}},
      {"a numeric phone", {{"to_phone", 5}}},
      {"an item's seconds as text", {{"breakdown", {{"items", {{{"amount_seconds", "9"}}}}}}}},
      {"an item's model as a number", {{"breakdown", {{"items", {{{"model", 1}}}}}}}},
  };
  for (const auto& [name, body] : refused) {
    EXPECT_ANY_THROW(profile::UsageHistoryItem::fromJson(body, now)) << name;
  }
}

TEST(HistoryRow, ReadsWhatTheListsShowLenientlyAndTheDetailStrictly) {
  using profile::HistoryRow;
  struct Case {
    const char* name;
    json row;
    std::string key;
    std::string type;
    std::string description;
    std::optional<std::string> createdAt;
    std::int64_t credits;
    bool detail;
  };
  const std::vector<Case> cases{
      {"every member",
       {{"sk", "e1"},
        {"conversation_type", "ai_talk"},
        {"Description", "Talk"},
        {"CreatedAt", "2025-03-01T10:00:00Z"},
        {"credits_charged", 12}},
       "e1",
       "ai_talk",
       "Talk",
       "2025-03-01T10:00:00Z",
       12,
       true},
      {"members absent", json::object(), "", "", "", std::nullopt, 0, true},
      {"members null",
       {{"sk", nullptr},
        {"conversation_type", nullptr},
        {"Description", nullptr},
        {"CreatedAt", nullptr},
        {"credits_charged", nullptr}},
       "",
       "",
       "",
       std::nullopt,
       0,
       true},
      {"members of another type: the row shows, its detail does not read",
       {{"sk", 3}, {"conversation_type", 4}, {"Description", 5}, {"CreatedAt", 6}, {"credits_charged", "7"}},
       "",
       "",
       "",
       std::nullopt,
       0,
       false},
      {"credits with a fraction are cut", {{"credits_charged", 2.7}}, "", "", "", std::nullopt, 2, false},
      {"credits past the type are saturated",
       {{"credits_charged", 1e30}},
       "",
       "",
       "",
       std::nullopt,
       std::numeric_limits<std::int64_t>::max(),
       false},
      {"a date that does not read", {{"CreatedAt", "yesterday"}}, "", "", "", std::nullopt, 0, false},
      {"no object", json::array({"e1"}), "", "", "", std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HistoryRow row = HistoryRow::fromJson(c.row);
    EXPECT_EQ(row.key, c.key);
    EXPECT_EQ(row.conversationType, c.type);
    EXPECT_EQ(row.description, c.description);
    EXPECT_EQ(
        row.createdAt ? std::optional<std::string>(utils::formatUtcInstant(*row.createdAt)) : std::nullopt,
        c.createdAt);
    EXPECT_EQ(row.creditsCharged, c.credits);
    EXPECT_EQ(row.detail.has_value(), c.detail);
    EXPECT_EQ(row.detailError.empty(), c.detail) << "a row without its detail says why";
  }
}

TEST(UsageHistoryTexts, NamesTypesCategoriesAndAmounts) {
  const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  const AppLocalizations& t = *texts;
  EXPECT_EQ(profile::historyTypeLabel(t, "voice_notes"), "Recording");
  EXPECT_EQ(profile::historyTypeLabel(t, "fax"), "Other");
  EXPECT_EQ(profile::historyFilterName(t, std::string("voice_notes")), "Recordings");
  EXPECT_EQ(profile::historyFilterName(t, std::nullopt), "All types");
  EXPECT_EQ(profile::conversationTypeName(t, "voice_notes"), "Meeting recorder");
  EXPECT_EQ(profile::conversationTypeName(t, "fax"), "Call");
  EXPECT_EQ(profile::consumptionCategoryLabel(t, "transcription_realtime"), "Live transcript");
  EXPECT_EQ(profile::consumptionCategoryLabel(t, "fax"), "Usage");
  EXPECT_EQ(profile::bundleLabel(t, "voice_notes"), "Plan recording minutes");
  EXPECT_EQ(profile::bundleLabel(t, "ai_speaking"), "Plan AI minutes");
  EXPECT_EQ(profile::bundleLabel(t, "call"), "Plan minutes");

  EXPECT_EQ(profile::aiModelLabel(t, {.modelName = "m1"}), "m1");
  EXPECT_EQ(profile::aiModelLabel(t, {.providerName = "P", .modelName = "m1"}), "m1 · P");
  EXPECT_FALSE(profile::aiModelLabel(t, {.providerName = "P"}));

  EXPECT_EQ(profile::amountLabel(t, {.category = "web_search", .amountCount = 1}), "1 search");
  EXPECT_EQ(profile::amountLabel(t, {.category = "web_search", .amountCount = 3}), "3 searches");
  EXPECT_EQ(profile::amountLabel(t, {.category = "sms_outbound", .amountCount = 2}), "2 messages");
  EXPECT_EQ(profile::amountLabel(t, {.category = "analysis"}), "");
  EXPECT_FALSE(profile::amountLabel(t, {.category = "call", .amountSeconds = 90, .amountCount = 4}).empty());
}

}  // namespace
}  // namespace velmora::testing
