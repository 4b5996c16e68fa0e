// The conversations feed against the fake service: paging with live rows arriving while a page is on its
// way, a refresh that keeps the pages behind its first page and the live rows the service has not returned
// yet, optimistic deletes that fail while rows arrive, the exact filters of live rows, and pages that fail
// to read.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/conversations/records/conversation_record.h"
#include "clientcore/features/conversations/state/conversations_notifier.h"
#include "clientcore/features/conversations/state/feed_types.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using conversations::ConversationsNotifier;
using conversations::conversationsProvider;
using nlohmann::json;

// Scripts the feed's pages by cursor and checks the held rows after paging, refreshing, deleting
// and live updates, mostly by comparing the joined ids of the rows. The first read of the state
// starts the first page, so a test sets its handlers before that read and then waits for idle.
// `beforeReply` and the delete handlers act from inside a request, which puts a live change
// between sending and landing. The last two tests need no service: they check functions that read
// ids, summaries, kinds and type labels from records and locations.
json row(int n) {
  // Newest first: row 1 is the latest.
  char at[32];
  // Rows go back one hour at a time: row 1 is the 27th at 22:00, row 23 the 27th at 00:00 and row
  // 24 the 26th at 23:00, so a larger n is an older row.
  std::snprintf(at, sizeof at, "2026-12-%02dT%02d:00:00Z", 27 - n / 24, 23 - n % 24);
  return {
      {"ConversationId", "c" + std::to_string(n)}, {"Title", "Call " + std::to_string(n)}, {"CreatedAt", at}};
}

json rows(int from, int to) {
  json list = json::array();
  for (int n = from; n <= to; ++n) list.push_back(row(n));
  return list;
}

std::string ids(const std::vector<json>& items) {
  std::string text;
  for (const json& item : items) text += (text.empty() ? "" : ",") + item.value("ConversationId", "?");
  return text;
}

class ConversationsFeed : public ::testing::Test {
 protected:
  ConversationsFeed()
      : wired(service, {engine::overrideWithValue(apiClientSettingsProvider,
                                                  std::make_shared<const ApiClientSettings>(
                                                      ApiClientSettings{service.baseUrl() + "/api/v1"}))}) {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
  }

  // The feed answers pages by cursor; `beforeReply` runs while the request is on its way.
  void servePages(std::function<json(const std::string& cursor)> page) {
    service.onGet("/api/v1/me/conversations", [this, page](const RecordedRequest& request, FakeReply& reply) {
      std::string cursor;
      for (const auto& [name, value] : request.query)
        if (name == "cursor") cursor = value;
      // Emptied before it is called, so the hook fires for one request even when it causes
      // another.
      if (beforeReply) std::exchange(beforeReply, nullptr)();
      reply.json(page(cursor));
    });
  }
  ConversationsNotifier& feed() { return wired.container.read(conversationsProvider.notifier()); }
  conversations::ConversationsState state() { return wired.container.read(conversationsProvider); }
  void waitIdle() {
    ASSERT_TRUE(runMainLoopUntil([&] { return !state().isLoading(); }));
  }
  // Only the exact list path counts, so a delete, whose path ends in the row's id, does not.
  std::size_t pageRequests() {
    std::size_t count = 0;
    for (const auto& request : service.requests())
      if (request.path == "/api/v1/me/conversations") ++count;
    return count;
  }

  FakeService service;
  AuthTestContainer wired;
  std::function<void()> beforeReply;
};

TEST_F(ConversationsFeed, PagesWithALiveRowArrivingWhileAPageIsOnItsWay) {
  servePages([](const std::string& cursor) -> json {
    if (cursor.empty()) return {{"items", rows(1, 20)}, {"nextCursor", "p2"}};
    return {{"items", rows(21, 30)}, {"nextCursor", ""}};
  });
  (void)state();
  waitIdle();
  EXPECT_EQ(pageRequests(), 1u) << "a new feed asks for its first page once";
  EXPECT_EQ(state().items().size(), 20u);
  EXPECT_TRUE(state().hasMore());

  // Row 21 reaches the feed live while page 2, which holds it too, is on its way.
  beforeReply = [&] { feed().prependItem(row(21)); };
  feed().loadMore();
  // Asked while the first is still on its way, this call adds no request and is not queued either:
  // the count stays at two once idle.
  feed().loadMore();
  waitIdle();
  EXPECT_EQ(pageRequests(), 2u) << "one page at a time";
  // The 20 rows held, the live c21 and the nine rows of page 2 that are new make 30. prependItem
  // puts c21 at the top whatever its time, and the page's arrival leaves it there.
  EXPECT_EQ(state().items().size(), 30u) << "the live row is not doubled: " << ids(state().items());
  EXPECT_EQ(state().items().front().value("ConversationId", ""), "c21");
  EXPECT_FALSE(state().hasMore()) << "an empty cursor ends the feed";
  feed().loadMore();
  waitIdle();
  EXPECT_EQ(pageRequests(), 2u);
}

TEST_F(ConversationsFeed, ARefreshKeepsThePagesBehindItsFirstPageAndUnreturnedLiveRows) {
  // Set to 1 just before the refresh, so the first page answers differently then, while the pages
  // at p2 and p3 stay the same.
  int refreshes = 0;
  servePages([&](const std::string& cursor) -> json {
    if (cursor == "p2") return {{"items", rows(21, 40)}, {"nextCursor", "p3"}};
    if (cursor == "p3") return {{"items", rows(41, 60)}, {"nextCursor", "p4"}};
    if (refreshes == 0) return {{"items", rows(1, 20)}, {"nextCursor", "p2"}};
    // Five new calls on top; the page now ends at row 15.
    json fresh = json::array();
    for (int n = 0; n < 5; ++n) fresh.push_back({{"ConversationId", "new" + std::to_string(n)}});
    for (const json& r : rows(1, 15)) fresh.push_back(r);
    return {{"items", fresh}, {"nextCursor", "q2"}};
  });
  (void)state();
  waitIdle();
  feed().loadMore();
  waitIdle();
  feed().loadMore();
  waitIdle();
  ASSERT_EQ(state().items().size(), 60u);
  // A live conversation the service does not list yet, older than row 3.
  json live = {{"ConversationId", "live"}, {"CreatedAt", row(3).value("CreatedAt", "")}};
  // The live row shares its time with c3, and the tie is settled by placing it after c3.
  feed().upsertItem(live);

  refreshes = 1;
  feed().refresh();
  EXPECT_TRUE(state().isRefreshing());
  waitIdle();
  const std::vector<json> items = state().items();
  ASSERT_EQ(items.size(), 5u + 15u + 45u + 1u) << ids(items);
  // Index 21 follows from five new rows at 0 to 4, c1 to c3 at 5 to 7, the live row at 8 and c4 to
  // c15 at 9 to 20.
  EXPECT_EQ(items[21].value("ConversationId", ""), "c16") << "held rows after the last shared one follow";
  EXPECT_EQ(items.back().value("ConversationId", ""), "c60");
  EXPECT_NE(ids(items).find("c3,live,c4"), std::string::npos) << "the live row keeps its place in time";
  feed().loadMore();
  waitIdle();
  // p4 goes on behind c60. The fresh page's q2 would go on behind c15 and ask again for rows the
  // feed already holds.
  EXPECT_EQ(service.requests().back().rawQuery.find("cursor=p4") != std::string::npos, true)
      << "the held continuation is kept";
}

TEST_F(ConversationsFeed, AFailedDeleteRestoresTheRowAndKeepsRowsThatArrivedMeanwhile) {
  servePages([](const std::string&) -> json { return {{"items", rows(1, 5)}, {"nextCursor", nullptr}}; });
  std::string whileDeleting;
  service.onDelete("/api/v1/me/conversations/:id", [&](const RecordedRequest&, FakeReply& reply) {
    // Runs while the delete is unanswered, so it records the feed after the row was taken out and
    // before the refusal.
    whileDeleting = ids(state().items());
    // A rollback that put back a copy of the old list would lose this row.
    feed().prependItem({{"ConversationId", "arrived"}});
    reply.json({{"error", "nope"}}, 500);
  });
  (void)state();
  waitIdle();
  EXPECT_THROW(runUntilDone(feed().deleteConversation("c3")), std::exception);
  EXPECT_EQ(whileDeleting, "c1,c2,c4,c5") << "the row goes at once";
  EXPECT_EQ(ids(state().items()), "arrived,c1,c2,c3,c4,c5");
}

// The page that asked for the delete goes while the request is on its way (Back, or another row picked in
// the pane): the refused delete is still rolled back, by the feed itself.
TEST_F(ConversationsFeed, ARefusedDeleteIsRolledBackAfterThePageThatAskedHasGone) {
  servePages([](const std::string&) -> json { return {{"items", rows(1, 5)}, {"nextCursor", nullptr}}; });
  int deletes = 0;
  service.onDelete("/api/v1/me/conversations/:id", [&](const RecordedRequest&, FakeReply& reply) {
    ++deletes;
    // The delay leaves time to drop the page's token before the refusal comes back.
    reply.delay(std::chrono::milliseconds(100)).json({{"error", "nope"}}, 500);
  });
  (void)state();
  waitIdle();
  // Stands for the page: the spawned delete is given this token, and resetting it ends the page's
  // interest in the result.
  auto page = std::make_unique<engine::AliveToken>();
  engine::spawn(feed().deleteConversation("c3"), *page, "the page's delete");
  EXPECT_EQ(ids(state().items()), "c1,c2,c4,c5") << "the row goes at once";
  // The page may go only once the service has the delete; otherwise the test would not cover a
  // request on its way.
  ASSERT_TRUE(runMainLoopUntil([&] { return deletes == 1; }));
  page.reset();
  // With no caller left to catch the exception, the list itself is the sign of the rollback, so it
  // is polled.
  EXPECT_TRUE(runMainLoopUntil([&] { return ids(state().items()) == "c1,c2,c3,c4,c5"; }))
      << ids(state().items());
}

TEST_F(ConversationsFeed, LiveRowsFollowTheFiltersExactlyAndOlderUpdatesWaitForTheirPage) {
  servePages([](const std::string& cursor) -> json {
    return {{"items", cursor.empty() ? rows(1, 3) : rows(4, 4)}, {"nextCursor", cursor.empty() ? "p2" : ""}};
  });
  (void)state();
  waitIdle();
  // Older than the last row while more pages exist: left for its page.
  feed().upsertItem(row(9));
  // Row 9 is older than c3 and the cursor p2 is still open; adding it now would leave a gap where
  // c4 to c8 belong.
  EXPECT_EQ(ids(state().items()), "c1,c2,c3");
  // An update of a held row keeps the keys it does not carry.
  feed().upsertItem({{"ConversationId", "c2"}, {"TranscriptSummary", "Booked"}});
  // The update carries just an id and a summary; the title is there because the update is merged
  // into the held row.
  EXPECT_EQ(state().items()[1].value("Title", ""), "Call 2");
  EXPECT_EQ(state().items()[1].value("TranscriptSummary", ""), "Booked");
  EXPECT_THROW(feed().prependItem({{"ConversationId", "x"}, {"conversation_type", 4}}), std::exception);
  EXPECT_EQ(ids(state().items()), "c1,c2,c3") << "a malformed live record changes nothing";

  feed().setFilters(std::nullopt, std::string("voice_mail"));
  // A change of filter drops the held rows at once, before the new page arrives, so rows of the
  // old filter do not stand under the new one.
  EXPECT_TRUE(state().items().empty());
  EXPECT_TRUE(state().isLoading());
  waitIdle();
  EXPECT_NE(service.requests().back().rawQuery.find("type=voice_mail"), std::string::npos);
  // The handler ignores the filter and answers with the same three rows, so the counts below are
  // measured from here.
  const std::size_t before = state().items().size();
  feed().prependItem({{"ConversationId", "vm"}, {"conversation_type", "Voice_Mail"}});
  EXPECT_EQ(state().items().size(), before) << "the type must match exactly";
  feed().prependItem({{"ConversationId", "vm"}, {"conversation_type", "voice_mail"}});
  EXPECT_EQ(state().items().front().value("ConversationId", ""), "vm");
  feed().removeItem("vm");
  EXPECT_EQ(state().items().size(), before);
}

TEST_F(ConversationsFeed, APageThatFailsToReadKeepsTheRowsAndOffersARetry) {
  int page = 0;
  servePages([&](const std::string&) -> json {
    // Counts requests, not cursors, so each new try gets the next answer: a good page, one whose
    // items are no list, one whose cursor is a number, and a good last page.
    ++page;
    if (page == 1) return {{"items", rows(1, 2)}, {"nextCursor", "p2"}};
    if (page == 2) return {{"items", "not a list"}, {"nextCursor", "p3"}};
    if (page == 3) return {{"items", rows(3, 4)}, {"nextCursor", 7}};
    return {{"items", rows(3, 4)}, {"nextCursor", nullptr}};
  });
  (void)state();
  waitIdle();
  feed().loadMore();
  waitIdle();
  EXPECT_EQ(ids(state().items()), "c1,c2");
  EXPECT_TRUE(state().error());
  feed().loadMore();  // tries the page again
  waitIdle();
  EXPECT_TRUE(state().error()) << "a cursor that is no text fails too";
  feed().retry();
  waitIdle();
  EXPECT_FALSE(state().error());
  EXPECT_EQ(ids(state().items()), "c1,c2,c3,c4");
}

TEST(ConversationRecord, IdsSummariesAndKinds) {
  using conversations::ConversationSummaryState;
  // An empty ConversationId counts as missing, so the id is taken from the end of SK. A number in
  // SK is read as text.
  EXPECT_EQ(conversations::conversationIdOf({{"ConversationId", ""}, {"SK", "USER#u#CONV#abc"}}), "abc");
  EXPECT_EQ(conversations::conversationIdOf({{"SK", 42}}), "42");
  EXPECT_EQ(conversations::conversationIdOf({{"Title", "x"}}), std::nullopt);
  EXPECT_EQ(conversations::conversationIdOf("text"), std::nullopt);

  // A summary of blanks alone, no-break and ideographic spaces included, counts as none, and then
  // the processing fields decide. Their match is exact: "processing" gives pending but
  // "Processing" gives none, and "incomplete" is pending only with the stop reason
  // live_billing_pending.
  const struct {
    json record;
    ConversationSummaryState state;
  } summaries[] = {
      {{{"TranscriptSummary", "   "}, {"processing_status", "processing"}},
       ConversationSummaryState::pending},
      {{{"TranscriptSummary", "\u00A0\u3000"}, {"processing_status", "processing"}},
       ConversationSummaryState::pending},
      {{{"processing_status", "incomplete"}, {"processing_stop_reason", "live_billing_pending"}},
       ConversationSummaryState::pending},
      {{{"processing_status", "incomplete"}, {"processing_stop_reason", "other"}},
       ConversationSummaryState::unavailable},
      {{{"processing_status", "Processing"}}, ConversationSummaryState::none},
      {json::object(), ConversationSummaryState::none},
      {{{"TranscriptSummary", "Booked a table"}}, ConversationSummaryState::ready},
  };
  for (const auto& c : summaries)
    EXPECT_EQ(conversations::conversationSummaryState(c.record), c.state) << c.record;

  // Provider decides before the type: a pstn record from Recording is a recording. Voicemail is
  // recognised in capitals too, unlike in the feed's filter, and a bare pstn needs more, such as
  // Direction, before it has a kind.
  const struct {
    json record;
    std::optional<ConversationKind> kind;
  } kinds[] = {
      {{{"conversation_type", "pstn"}, {"Provider", "Recording"}}, ConversationKind::recording},
      {{{"conversation_type", "VOICE_MAIL"}}, ConversationKind::voicemail},
      {{{"conversation_type", "pstn"}, {"Direction", "Outbound"}}, ConversationKind::outgoingCall},
      {{{"conversation_type", "inbound_calls"}}, ConversationKind::incomingCall},
      {{{"conversation_type", "pstn"}}, std::nullopt},
      {{{"conversation_type", "inbound_ai_answered"}}, ConversationKind::aiReceptionist},
  };
  for (const auto& c : kinds) EXPECT_EQ(conversations::conversationKindOf(c.record), c.kind) << c.record;
  EXPECT_TRUE(conversations::isInProgress({{"TranscriptSummary", "Conversation in progress..."}}));
  // Three full stops mark a call in progress; the single ellipsis character does not.
  EXPECT_FALSE(conversations::isInProgress({{"TranscriptSummary", "Conversation in progress\u2026"}}));
  EXPECT_EQ(conversations::conversationActor({{"Actor", " Personal "}}), std::nullopt);
  EXPECT_EQ(conversations::conversationActor({{"Actor", "\u00A0Personal\u3000"}}), std::nullopt);
  EXPECT_EQ(conversations::conversationActor({{"Actor", "\u2003Ann\u00A0"}}), "Ann");
  EXPECT_EQ(conversations::conversationTitle({{"Title", "\u3000Lunch\u2003"}}), "Lunch");
}

// The feed's types: the type a location opens the feed on, the header shortcut's cycle and the labels.
TEST(FeedTypes, ALocationsSourceTheShortcutsCycleAndTheLabels) {
  using conversations::activitySourceOf;
  struct SourceCase {
    std::optional<FirstResultHandoff> handoff;
    std::optional<std::string> source;
    std::optional<std::string> opens;
  };
  const SourceCase sources[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "voice_mail", "voice_mail"},
      {std::nullopt, "inbound_ai_answered", "inbound_ai_answered"},
      {std::nullopt, "no_such_type", std::nullopt},
      {FirstResultHandoff::aiReceptionist, std::nullopt, "inbound_ai_answered"},
      // The hand-off's source wins over the location's.
      {FirstResultHandoff::aiAssistant, "voice_mail", "ai_talk"},
  };
  for (const SourceCase& c : sources) {
    SCOPED_TRACE(c.source.value_or("(none)"));
    EXPECT_EQ(activitySourceOf(c.handoff, c.source), c.opens);
  }

  std::vector<std::string> cycle;
  // Starts from no type and follows the shortcut until it returns to none, so a cycle that never
  // came back would hang here. The order is none, ai_talk, inbound_ai_answered, job_calls, none.
  for (std::optional<std::string> type = conversations::nextShortcutType(std::nullopt); type;
       type = conversations::nextShortcutType(type))
    cycle.push_back(*type);
  EXPECT_EQ(cycle, (std::vector<std::string>{"ai_talk", "inbound_ai_answered", "job_calls"}));
  // voice_mail is outside the cycle, so the shortcut leads from it back to no type.
  EXPECT_EQ(conversations::nextShortcutType("voice_mail"), std::nullopt);

  const std::unique_ptr<AppLocalizations> t = i18n::lookupAppLocalizations(i18n::Locale{"en"});
  EXPECT_EQ(conversations::typeLabel(*t, std::nullopt), t->conversationsSwitcherAll());
  EXPECT_EQ(conversations::typeLabel(*t, "voice_mail"), t->conversationTypeVoicemail());
  EXPECT_EQ(conversations::typeLabel(*t, "no_such_type"), t->activityFilter());
}

}  // namespace
}  // namespace velmora::testing
