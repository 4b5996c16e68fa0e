// One conversation's live state: chunks in order, repeats, gaps that fetch the live transcript while the
// chunk is applied at once, updates that never empty a held transcript, tool activity anchored after the
// latest turn; and the live events that reach the feed and the detail through the broadcast, with the ids
// that are skipped.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/events/conversation_events.h"
#include "clientcore/core/events/transcript_events.h"
#include "clientcore/features/conversations/state/conversation_detail_notifier.h"
#include "clientcore/features/conversations/state/conversation_live_events.h"
#include "clientcore/features/conversations/state/conversations_notifier.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using conversations::conversationDetailProvider;
using conversations::ConversationDetailState;
using nlohmann::json;

// Drives the live state of conversations against a fake service on the main loop. Some tests call
// the notifier's apply methods directly; others publish events and let followConversationEvents
// carry them to the feed and the detail. Applying a chunk shows at once, but a fetch it starts is
// answered only while the loop runs, so tests wait with runMainLoopUntil and then read the state
// again. A test sets the routes it needs before the step that fetches from them. The subscriptions
// must be kept for as long as events should arrive.
class ConversationDetail : public ::testing::Test {
 protected:
  ConversationDetail()
      : wired(service, {engine::overrideWithValue(apiClientSettingsProvider,
                                                  std::make_shared<const ApiClientSettings>(
                                                      ApiClientSettings{service.baseUrl() + "/api/v1"}))}) {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    // The feed's first page in each test is this single row, so "c1" is a conversation the app
    // shows.
    service.onGet("/api/v1/me/conversations", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"items", json::array({{{"ConversationId", "c1"}, {"Title", "Lunch"}}})},
                  {"nextCursor", nullptr}});
    });
  }
  conversations::ConversationDetailNotifier& detail(const std::string& id = "c1") {
    return wired.container.read(conversationDetailProvider(id).notifier());
  }
  ConversationDetailState state(const std::string& id = "c1") {
    return wired.container.read(conversationDetailProvider(id));
  }
  // Turns by ascending order, whatever order they came in, for example "0:first,1:after a gap".
  std::string turns(const std::string& id = "c1") {
    std::string text;
    for (const auto& [order, turn] : state(id).liveChunks)
      text += (text.empty() ? "" : ",") + std::to_string(order) + ":" + turn.text;
    return text;
  }
  // Requests for the live transcript of "c1" in the order they came, so both their number and
  // their since values can be checked.
  std::vector<RecordedRequest> hydrations() {
    std::vector<RecordedRequest> found;
    for (const auto& request : service.requests())
      if (request.path == "/api/v1/me/conversations/c1/live-transcript") found.push_back(request);
    return found;
  }
  // The tests pass a seq of 0 for a chunk that takes no part in the numbering: it is applied
  // without counting as a repeat or opening a gap, even when a higher seq is already held.
  static json chunk(std::int64_t seq, std::int64_t order, std::string text, bool final = true) {
    return {{"conversation_id", "c1"}, {"seq", seq},        {"turn_order", order},
            {"text", std::move(text)}, {"is_final", final}, {"speaker", "1"}};
  }

  FakeService service;
  AuthTestContainer wired;
};

TEST_F(ConversationDetail, ChunksRepeatsAndGapsThatFetchTheLiveTranscript) {
  service.onGet("/api/v1/me/conversations/c1/live-transcript",
                [this](const RecordedRequest&, FakeReply& reply) {
                  // Turn 9 arrives live while the fetch is on its way, and stays.
                  detail().applyTranscriptChunk(chunk(0, 9, "late"));
                  // The final elements become turns; the partial one with seq 99 does not, and
                  // does not move the latest seq either, which is taken from latest_seq.
                  reply.json({{"active", true},
                              {"chunks",
                               {{{"seq", 8}, {"turn_order", 2}, {"text", "fetched"}, {"is_final", true}},
                                {{"seq", 6}, {"text", "no order"}, {"is_final", true}},
                                {{"seq", 99}, {"turn_order", 7}, {"text", "partial"}, {"is_final", false}}}},
                              {"latest_seq", 8}});
                });
  // Starting at 40 does not mean that 39 chunks were missed, as a page may open in the middle of a
  // call.
  detail().applyTranscriptChunk(chunk(40, 0, "first"));
  EXPECT_EQ(state().latestSeq, 40) << "the first chunk never counts as a gap";
  EXPECT_TRUE(hydrations().empty());
  // The same seq again is a repeat, so its text is dropped, although its turn order is one already
  // held.
  detail().applyTranscriptChunk(chunk(40, 0, "repeat"));
  EXPECT_EQ(turns(), "0:first");
  // A new seq for the same turn order replaces the text instead.
  detail().applyTranscriptChunk(chunk(41, 0, "second take"));
  EXPECT_EQ(turns(), "0:second take") << "the later text of a turn order wins";

  // 42 is missing between 41 and 43. The chunk is shown without waiting for the fetch that fills
  // the gap.
  detail().applyTranscriptChunk(chunk(43, 1, "after a gap"));
  EXPECT_EQ(turns(), "0:second take,1:after a gap") << "applied at once";
  EXPECT_EQ(state().latestSeq, 43);
  // The reply sets the latest seq to 8, below the 43 held, which makes it a clear sign that the
  // fetch has been applied.
  ASSERT_TRUE(runMainLoopUntil([&] { return state().latestSeq == 8; }));
  ASSERT_EQ(hydrations().size(), 1u);
  // Asks from the last seq before the gap, not from the 43 that revealed it.
  EXPECT_EQ(hydrations()[0].rawQuery, "since=41");
  // The element without an order lands at 4, which equals the number of turns held by then (0, 1,
  // 9 and 2); one past the highest order would have been 10.
  EXPECT_EQ(turns(), "0:second take,1:after a gap,2:fetched,4:no order,9:late")
      << "an element without an order goes after those held";

  detail().applyTranscriptChunk(chunk(0, 3, "typing", false));
  EXPECT_EQ(state().pendingPartial, "typing");
  // An empty partial clears the text being typed. Neither partial becomes a turn.
  detail().applyTranscriptChunk(chunk(0, 3, "", false));
  EXPECT_TRUE(state().pendingPartial.empty());
  // Called directly, a malformed chunk throws; whoever feeds in events has to catch it.
  EXPECT_THROW(detail().applyTranscriptChunk({{"turn_order", "three"}, {"is_final", true}}), std::exception);
}

// The full record of an opened conversation: a failed fetch keeps the record held and tells how it failed,
// and the next fetch brings the record, read for the page, and clears the failure.
TEST_F(ConversationDetail, TheFullRecordIsFetchedAndAFailureKeepsTheRecordHeld) {
  // Captured by reference, so setting it changes the next reply.
  int status = 500;
  service.onGet("/api/v1/me/conversations/:id", [&](const RecordedRequest&, FakeReply& reply) {
    if (status != 200) return void(reply.json({{"code", "oops"}}, status));
    reply.json({{"ConversationId", "c1"},
                {"Title", "Lunch with Sam"},
                {"Transcript", json::array({{{"Role", "user"}, {"Text", "Hi"}}})}});
  });
  // The service refuses at this point, so the title checked below can only come from the seed.
  runUntilDone(detail().fetchIfNeeded({{"ConversationId", "c1"}, {"Title", "Lunch"}}));
  EXPECT_FALSE(state().fetching);
  EXPECT_EQ(state().detail.title, "Lunch") << "the seed is read for the page";

  runUntilDone(detail().fetchDetails());
  EXPECT_FALSE(state().fetching);
  // The failure is recorded in the state; the fetch itself still completes normally.
  EXPECT_TRUE(state().fetchError);
  EXPECT_EQ(state().detail.title, "Lunch") << "a failed fetch keeps the record";

  status = 200;
  runUntilDone(detail().fetchDetails());
  EXPECT_FALSE(state().fetching);
  EXPECT_FALSE(state().fetchError);
  EXPECT_EQ(state().detail.title, "Lunch with Sam");
  EXPECT_TRUE(state().detail.hasFinalTranscript());
  // The raw record and its reading are separate members, and both must move to the new record.
  EXPECT_EQ(state().conversation.value("Title", ""), "Lunch with Sam");
}

TEST_F(ConversationDetail, ABurstOfChunksWithGapsCostsTwoFetchesFromTheEarliestGap) {
  service.onGet("/api/v1/me/conversations/c1/live-transcript", [](const RecordedRequest&, FakeReply& reply) {
    // Keeps the first fetch in flight for a while, so that a third one started too early would be
    // seen.
    reply.delay(std::chrono::milliseconds(50));
    reply.json({{"active", true}, {"chunks", json::array()}});
  });
  detail().applyTranscriptChunk(chunk(10, 0, "first"));
  // 200 chunks in one turn of the loop, each leaving a gap after the one before.
  for (std::int64_t i = 1; i <= 200; ++i) detail().applyTranscriptChunk(chunk(10 + 2 * i, i, "turn"));
  EXPECT_EQ(state().liveChunks.size(), 201u) << "every chunk is applied at once";
  ASSERT_TRUE(runMainLoopUntil([&] { return hydrations().size() == 2; }));
  // The condition is never true, so this simply runs the loop for 300 milliseconds to give a
  // surplus fetch the time to appear.
  runMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
  ASSERT_EQ(hydrations().size(), 2u) << "one fetch in flight and one queued, not one per gap";
  EXPECT_EQ(hydrations()[0].rawQuery, "since=10");
  // The first fetch was asked from 10, and the gaps after it from 12, 14 and so on. Keeping the
  // lowest lets a single queued fetch cover them all; keeping the newest would lose the chunks
  // between.
  EXPECT_EQ(hydrations()[1].rawQuery, "since=12") << "the queued fetch covers the earliest gap asked after";
  // The reply names no latest seq, so the one from the last chunk, 10 + 2 * 200, stays.
  EXPECT_EQ(state().latestSeq, 410);

  // A call that runs on for hours keeps its latest turns only.
  for (std::int64_t i = 201; i <= 1000; ++i) detail().applyTranscriptChunk(chunk(210 + i, i, "turn"));
  // These seqs go on from 411 without a gap. Orders 0 to 1000 make 1001 turns, of which the last
  // 500, from 501 to 1000, are kept.
  EXPECT_EQ(state().liveChunks.size(), 500u);
  EXPECT_EQ(state().liveChunks.begin()->first, 501);
}

TEST_F(ConversationDetail, UpdatesKeepAHeldTranscriptAndToolActivityAnchorsAfterTheLatestTurn) {
  runUntilDone(detail().fetchIfNeeded({{"ConversationId", "c1"}, {"Title", "Lunch"}}));
  EXPECT_FALSE(state().loading);
  detail().applyToolActivity(
      {{"conversation_id", "c1"}, {"id", "t1"}, {"kind", "web_search"}, {"phase", "started"}});
  ASSERT_EQ(state().liveActivities->size(), 1u);
  // -1 places the activity before turn 0, as no turn has come yet.
  EXPECT_EQ(state().liveActivities->at(0).afterTurnOrder(), -1);
  detail().applyTranscriptChunk(chunk(1, 0, "hello"));
  detail().applyTranscriptChunk(chunk(2, 3, "book it"));
  detail().applyToolActivity(
      {{"conversation_id", "c1"}, {"id", "t2"}, {"kind", "web_search"}, {"phase", "started"}});
  ASSERT_EQ(state().liveActivities->size(), 2u);
  // The anchor is the highest turn order, 3, not the number of turns, 2.
  EXPECT_EQ(state().liveActivities->at(1).afterTurnOrder(), 3);

  // The other members of such an update still apply: the title changes while the empty transcript
  // is passed over.
  detail().applyConversationUpdated(
      {{"ConversationId", "c1"}, {"Transcript", json::array()}, {"Title", "New"}});
  EXPECT_EQ(state().conversation.value("Title", ""), "New");
  EXPECT_TRUE(state().hasLiveContent()) << "an empty transcript keeps the buffer";
  // A transcript with turns takes over from the live buffer, so the chunks and the activities are
  // cleared together; keeping them would show the same talk twice.
  detail().applyConversationUpdated({{"Transcript", {{{"Role", "user"}, {"Text", "hello"}}}}});
  EXPECT_FALSE(state().hasLiveContent());
  EXPECT_TRUE(state().liveActivities->empty());
  // Null is treated like the empty array, now with a final transcript held instead of live chunks.
  detail().applyConversationUpdated({{"Transcript", nullptr}});
  EXPECT_EQ(state().conversation["Transcript"].size(), 1u) << "an update never empties the held transcript";
  detail().applyToolActivity({{"conversation_id", "c1"}, {"id", "t3"}, {"kind", "web_search"}});
  EXPECT_TRUE(state().liveActivities->empty()) << "with a final transcript, activity comes from the record";
}

TEST_F(ConversationDetail, LiveEventsReachTheFeedAndTheDetailAndUnknownOrMalformedIdsAreSkipped) {
  // Declared before the subscriptions, whose callback refers to it, so it outlives them.
  std::vector<std::pair<std::string, std::string>> bound;
  std::vector<engine::Subscription> subscriptions = conversations::followConversationEvents(
      wired.container, [&](const std::string& call, const std::string& id) { bound.emplace_back(call, id); });
  // Waits for the first page, so that the events below meet a loaded feed.
  ASSERT_TRUE(runMainLoopUntil(
      [&] { return !wired.container.read(conversations::conversationsProvider).isLoading(); }));
  // The voicemail event below brings an id and an empty record, so its row has to be fetched from
  // here.
  service.onGet("/api/v1/me/conversations/vm1", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"ConversationId", "vm1"}, {"conversation_type", "voice_mail"}});
  });
  const auto feedIds = [&] {
    std::string text;
    const conversations::ConversationsState feed = wired.container.read(conversations::conversationsProvider);
    for (const json& row : feed.items()) text += (text.empty() ? "" : ",") + row.value("ConversationId", "?");
    return text;
  };

  live::conversationEvents.publish(wired.container,
                                   live::ConversationCreated{{{"ConversationId", "c2"}, {"CallSid", "CA1"}}});
  live::conversationEvents.publish(wired.container,
                                   live::ConversationCreated{{{"ConversationId", "bad id"}}});
  live::conversationEvents.publish(wired.container, live::VoicemailReceived{"vm1", "", "", json::object()});
  // Newest first, above the page's row. The id with a space in it has no row.
  ASSERT_TRUE(runMainLoopUntil([&] { return feedIds() == "vm1,c2,c1"; })) << feedIds();
  // Just the conversation that came with a CallSid is bound to a call.
  EXPECT_EQ(bound, (std::vector<std::pair<std::string, std::string>>{{"CA1", "c2"}}));

  live::transcriptEvents.publish(wired.container, live::TranscriptChunk{chunk(1, 0, "hi")});
  EXPECT_EQ(turns(), "0:hi") << "a conversation in the feed gets its live turns";
  // A well-formed chunk, refused only because its conversation is not in the feed.
  json stranger = chunk(1, 0, "who?");
  stranger["conversation_id"] = "nobody";
  live::transcriptEvents.publish(wired.container, live::TranscriptChunk{stranger});
  // The same kind of chunk that throws when applied directly; through the broadcast it must not
  // disturb the state or the publisher.
  live::transcriptEvents.publish(wired.container,
                                 live::TranscriptChunk{{{"conversation_id", "c1"}, {"turn_order", "x"}}});
  EXPECT_EQ(turns(), "0:hi") << "a malformed chunk is dropped";
  EXPECT_TRUE(state("nobody").liveChunks.empty()) << "no state for a conversation the app does not show";

  live::conversationEvents.publish(
      wired.container, live::ConversationUpdated{{{"ConversationId", "c1"}, {"Title", "Dinner"}}});
  EXPECT_EQ(state().conversation.value("Title", ""), "Dinner");
  live::conversationEvents.publish(wired.container, live::ConversationDeleted{"c2"});
  EXPECT_EQ(feedIds(), "vm1,c1");
}

TEST_F(ConversationDetail, AFloodOfNewConversationsKeepsTheNewestLiveRowsAboveThePage) {
  std::vector<engine::Subscription> subscriptions =
      conversations::followConversationEvents(wired.container, {});
  ASSERT_TRUE(runMainLoopUntil(
      [&] { return !wired.container.read(conversations::conversationsProvider).isLoading(); }));
  constexpr std::size_t kKept = conversations::ConversationsNotifier::kMaxLiveRows;
  // Publishes 900 more than the limit, so n0 to n899 must fall out.
  for (std::size_t i = 0; i < kKept + 900; ++i) {
    live::conversationEvents.publish(
        wired.container,
        live::ConversationCreated{{{"ConversationId", "n" + std::to_string(i)}, {"Title", "New"}}});
  }
  const conversations::ConversationsState feed = wired.container.read(conversations::conversationsProvider);
  ASSERT_EQ(feed.items().size(), kKept + 1) << "the newest live rows, then the page's row";
  EXPECT_EQ(feed.items().front().value("ConversationId", ""), "n" + std::to_string(kKept + 899));
  // The oldest live row kept, at the last place before the page's row.
  EXPECT_EQ(feed.items()[kKept - 1].value("ConversationId", ""), "n900");
  // The page's row does not count towards the limit and is not pushed out by live rows.
  EXPECT_EQ(feed.items().back().value("ConversationId", ""), "c1");
}

TEST_F(ConversationDetail, VoicemailEventsFetchEachConversationOnceAtATimeAndAFloodIsBounded) {
  std::vector<engine::Subscription> subscriptions =
      conversations::followConversationEvents(wired.container, {});
  ASSERT_TRUE(runMainLoopUntil(
      [&] { return !wired.container.read(conversations::conversationsProvider).isLoading(); }));
  std::map<std::string, int> fetches;
  service.onGet("/api/v1/me/conversations/:id", [&](const RecordedRequest& request, FakeReply& reply) {
    const std::string id = request.params.at("id");
    // Counted when the request arrives, before the delay, so fetches still waiting for a reply are
    // included.
    ++fetches[id];
    reply.delay(std::chrono::milliseconds(20));
    reply.json({{"ConversationId", id}, {"conversation_type", "voice_mail"}});
  });
  const auto total = [&] {
    int sum = 0;
    for (const auto& [id, count] : fetches) sum += count;
    return sum;
  };
  for (int i = 0; i < 200; ++i)
    live::conversationEvents.publish(wired.container, live::VoicemailReceived{"vm1", "", "", json::object()});
  ASSERT_TRUE(runMainLoopUntil([&] { return fetches["vm1"] == 2; }));
  runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  // The second fetch is needed: the record may have changed after the first one was asked for. The
  // other 198 events add nothing.
  EXPECT_EQ(fetches["vm1"], 2) << "one fetch while the burst came and one after it";
  const conversations::ConversationsState feed = wired.container.read(conversations::conversationsProvider);
  EXPECT_EQ(feed.items().front().value("ConversationId", ""), "vm1");

  // 200 distinct voicemails at once: a few run, a bounded number wait, the newest ones are kept.
  fetches.clear();
  for (int i = 0; i < 200; ++i) {
    live::conversationEvents.publish(
        wired.container, live::VoicemailReceived{"v" + std::to_string(i), "", "", json::object()});
  }
  // v199 came last, so it waits in the queue behind others; its fetch shows that the newest was
  // not the one dropped.
  ASSERT_TRUE(runMainLoopUntil([&] { return fetches.contains("v199"); }, std::chrono::seconds(20)));
  runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  // At most 4 running and 64 waiting, so 68 of the 200 are fetched and the rest are dropped.
  EXPECT_LE(total(), 4 + 64);
  EXPECT_TRUE(fetches.contains("v0")) << "the first ones ran at once";
}

}  // namespace
}  // namespace velmora::testing
