// The contact sync against the fake service's contact list: the full and the incremental download, the
// 24-hour rule on the test's wall clock, the refresh after contact events, syncs that meet, answers older
// than the cache, paging the service gets wrong, and failures that leave the cache as it was.
#include "clientcore/core/contacts/contact_sync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clientcore/core/contacts/contacts_test_fixture.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using namespace std::chrono_literals;
using testing::serviceContact;

// The last-updated time the service reports before a test changes it. An incremental request
// repeats it in updated_since with its milliseconds, so the query checks below compare this exact
// text.
constexpr const char* kFirstUpdate = "2025-03-01T10:00:00.000Z";

class ContactSyncTest : public testing::ContactsTest {
 protected:
  // Five contacts make three pages of two, two and one, which is where the cursors p2 and p4 in
  // the expected queries come from.
  ContactSyncTest() {
    for (int i = 1; i <= 5; ++i) {
      served.contacts.push_back(serviceContact("c" + std::to_string(i), "Contact " + std::to_string(i),
                                               {"+1 415 555 010" + std::to_string(i)}));
    }
  }

  // Takes the container so that a test can sync a restarted run as well as the fixture's own one.
  void sync(engine::ProviderContainer& container) {
    runUntilDone(ContactSync::syncContactsWithServer(container));
  }
  void sync() { sync(wired.container); }
  // Stands for a contact event that carries this version. It goes straight to the pages, without
  // the limit=1 probe a sync starts with.
  void refresh(std::int64_t version) {
    runUntilDone(ContactSync::refreshServerContacts(wired.container, version));
  }

  // A change on the service after the first sync: c2 renamed, c3 deleted, c6 added, a newer version.
  void changeOnTheService() {
    // Index 1 is c2 and index 2 is c3. The new updated_at times lie after kFirstUpdate, so a
    // request with updated_since=10:00 returns these two and c6, three contacts in two pages.
    served.contacts[1]["display_name"] = "Contact 2 renamed";
    served.contacts[1]["updated_at"] = "2025-03-01T12:30:00Z";
    // The deleted contact stays in the service's list with a deletion time. An incremental answer
    // has to name it, or the cache could not learn that it went.
    served.contacts[2]["deleted_at"] = "2025-03-01T12:31:00Z";
    served.contacts[2]["updated_at"] = "2025-03-01T12:31:00Z";
    json added = serviceContact("c6", "Contact 6", {"+1 415 555 0106"});
    added["updated_at"] = "2025-03-01T12:32:00Z";
    served.contacts.push_back(added);
    served.version = 2;
    served.lastUpdated = "2025-03-01T12:32:00.000Z";
  }
};

// An empty cache has no last-updated time to ask from, so the page requests carry no
// updated_since. The probe comes first even then, which makes four requests in all.
TEST_F(ContactSyncTest, theFirstRunProbesThenDownloadsTheWholeListPageByPage) {
  sync();
  EXPECT_EQ(contactQueries(),
            (std::vector<std::string>{"limit=1", "limit=500", "limit=500&cursor=p2", "limit=500&cursor=p4"}));
  ContactsCacheService& cache = this->cache();
  EXPECT_EQ(serverIds(), (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5"}));
  EXPECT_EQ(cache.state().contactsVersion(), 1);
  EXPECT_EQ(cache.state().serverLastUpdated(), utils::parseUtcInstant(kFirstUpdate));
  // The last sync is this desktop's clock, while the last-updated time above is the service's. The
  // 24-hour rule uses the first, updated_since the second.
  EXPECT_EQ(cache.state().serverLastSync(), wallNow);
  EXPECT_EQ(cache.lookupByPhone("(415) 555-0103").displayName, "Contact 3");
  for (const char* line :
       {"Contact upload complete", "Contact fetch starting | incremental=false; needsFullSync=true",
        "Fetched contacts page | count=2; cursor=p2", "Fetched contacts page | count=1; cursor=null",
        "Full sync complete | contactCount=5"}) {
    EXPECT_TRUE(logged(line)) << line;
  }
}

TEST_F(ContactSyncTest, theLastUpdatedTimeIsTheFirstUsableOneOfThePages) {
  // The probe has no cursor either, so it also gets the unreadable time, and the sync still goes
  // on. The p2 page then says 28 February and the p4 page 27 February: the first readable one
  // wins, not the last page's and not one chosen by age.
  served.answer = [](const RecordedRequest& request, json& page) {
    const bool first = request.rawQuery.find("cursor") == std::string::npos;
    if (first) page["last_updated"] = "not a time";
    if (!first) page["last_updated"] = "2025-02-28T08:00:00Z";
    if (request.rawQuery.find("p4") != std::string::npos) page["last_updated"] = "2025-02-27T08:00:00Z";
  };
  sync();
  EXPECT_EQ(cache().state().serverLastUpdated(), utils::parseUtcInstant("2025-02-28T08:00:00Z"));
}

// The second run is a new container on the same storage, so the time it asks from must have been
// stored by the first. One hour is well inside the 24-hour rule, which keeps the download
// incremental.
TEST_F(ContactSyncTest, aLaterRunDownloadsOnlyWhatChangedSinceTheLastUpdate) {
  sync();
  service.clearRequests();
  changeOnTheService();
  wallNow += 1h;
  auto later = restarted();
  sync(later->container);
  // The filter goes with the cursor on the second page too. Without it that page could come from
  // the unfiltered list.
  EXPECT_EQ(contactQueries(),
            (std::vector<std::string>{"limit=1", "limit=500&updated_since=2025-03-01T10:00:00.000Z",
                                      "limit=500&cursor=p2&updated_since=2025-03-01T10:00:00.000Z"}));
  ContactsCacheService& cache = this->cache(later->container);
  EXPECT_EQ(serverIds(later->container), (std::vector<std::string>{"c1", "c2", "c4", "c5", "c6"}));
  // The renamed contact keeps its place at index 1, c3 drops out behind it and c6 goes to the end.
  // The merged count of 3 in the log includes the deletion.
  EXPECT_EQ(cache.state().serverContacts()[1].displayName(), "Contact 2 renamed");
  EXPECT_FALSE(cache.lookupByPhone("4155550103").contactId) << "the deleted contact";
  EXPECT_EQ(cache.state().contactsVersion(), 2);
  EXPECT_EQ(cache.state().serverLastUpdated(), utils::parseUtcInstant("2025-03-01T12:32:00Z"));
  EXPECT_TRUE(
      logged("Contact fetch starting | incremental=true; needsFullSync=false; cachedCount=5; "
             "lastUpdate=2025-03-01T10:00:00.000Z"));
  EXPECT_TRUE(logged("Incremental sync complete | mergedCount=3"));
}

// The limit is inclusive: 23 h 59 min since the last merge asks nothing more than the probe,
// exactly 24 h downloads everything. A last sync that lies in the future, here by one hour, counts
// as due, so a clock set back cannot put the full download off.
TEST_F(ContactSyncTest, aFullDownloadIsDueOnlyAfterTwentyFourHours) {
  struct Case {
    const char* label;
    std::chrono::microseconds sinceLastMerge;
    bool fullDownload;
  };
  const std::vector<Case> cases{
      {"23 h 59 min", 23h + 59min, false},
      {"24 h", 24h, true},
      {"three days", 72h, true},
      {"the clock went back", -1h, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new folder for each case, so that the first sync starts from an empty cache and stores
    // kContactsStart as its time.
    storageFolder = testing::makeTempDir("contacts-store");
    wallNow = testing::kContactsStart;
    auto first = restarted();
    sync(first->container);
    // The first run ends before the next one opens the same storage folder.
    first.reset();
    service.clearRequests();
    logLines.clear();
    wallNow = testing::kContactsStart + c.sinceLastMerge;
    auto later = restarted();
    sync(later->container);
    if (c.fullDownload) {
      EXPECT_EQ(contactQueries().size(), 4u);
      EXPECT_TRUE(logged("Full sync complete | contactCount=5"));
      EXPECT_EQ(cache(later->container).state().serverLastSync(), wallNow);
    } else {
      EXPECT_EQ(contactQueries(), (std::vector<std::string>{"limit=1"})) << "only the probe";
      EXPECT_TRUE(logged("Server contacts up to date (version: 1)"));
      // A probe that finds nothing new leaves the last sync time alone. If it moved the time, an
      // app started daily would never reach the 24 hours.
      EXPECT_EQ(cache(later->container).state().serverLastSync(), testing::kContactsStart);
    }
  }
}

// The cache holds version 1 and 10:00:00. An equal or earlier time ends the sync after the probe,
// while one second more, or a higher version alone, adds a page request. The newer-version row has
// to stay last: it leaves version 2 in the cache, and a row after it would be answered with
// version 1, which is older.
TEST_F(ContactSyncTest, aProbeThatShowsAChangeStartsTheIncrementalDownload) {
  sync();
  struct Case {
    const char* label;
    std::function<void()> change;
    std::size_t requests;
  };
  const std::vector<Case> cases{
      {"nothing changed", [] {}, 1},
      {"an earlier last-updated time", [this] { served.lastUpdated = "2025-03-01T09:00:00Z"; }, 1},
      {"a later last-updated time", [this] { served.lastUpdated = "2025-03-01T10:00:01Z"; }, 2},
      {"a newer version", [this] { served.version = 2; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    served.version = 1;
    served.lastUpdated = kFirstUpdate;
    c.change();
    service.clearRequests();
    sync();
    EXPECT_EQ(contactQueries().size(), c.requests);
  }
}

// The contacts' times are set to 08:00, before the cached 10:00, so the filtered download comes
// back empty although version and time are newer. Both must still be stored, or the next probe
// would show the same change again.
TEST_F(ContactSyncTest, anIncrementalDownloadWithoutContactsStoresTheVersionAndTime) {
  sync();
  served.version = 4;
  served.lastUpdated = "2025-03-01T11:00:00Z";
  for (json& contact : served.contacts) contact["updated_at"] = "2025-03-01T08:00:00Z";
  const auto list = cache().state().sharedServerContacts();
  sync();
  EXPECT_TRUE(logged("No new contacts from server (incremental sync)"));
  EXPECT_EQ(cache().state().sharedServerContacts(), list);
  EXPECT_EQ(cache().state().contactsVersion(), 4);
  EXPECT_EQ(cache().state().serverLastUpdated(), utils::parseUtcInstant("2025-03-01T11:00:00Z"));
  // Reads the version through a new run, which shows that it was written to storage and not just
  // kept in memory.
  auto later = restarted();
  EXPECT_EQ(loaded(later->container).state().contactsVersion(), 4);
}

// The cache is at version 1 after the sync, so 0, 1 and -3 send nothing. The first event with 2
// fetches and stores 2, and the same event again is then no longer newer. The rows depend on this
// order.
TEST_F(ContactSyncTest, aContactEventRefreshesOnlyWhenItsVersionIsNewer) {
  sync();
  changeOnTheService();
  struct Case {
    std::int64_t version;
    bool pages;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{-3, false}, Case{2, true}, Case{2, false}}) {
    SCOPED_TRACE(c.version);
    service.clearRequests();
    refresh(c.version);
    EXPECT_EQ(!contactQueries().empty(), c.pages);
  }
  EXPECT_EQ(serverIds(), (std::vector<std::string>{"c1", "c2", "c4", "c5", "c6"}));
  EXPECT_EQ(cache().state().contactsVersion(), 2);
  EXPECT_TRUE(logged("Refreshed server contacts from SSE | count=3; version=2"));
}

// With no last-updated time the request has no filter, yet the answer is merged as an update. That
// is why the contact added here survives at the head of the list; a full merge would replace the
// list and lose it. The cache takes version 3 from the event, while the service still reports 1.
TEST_F(ContactSyncTest, aRefreshWithoutALastUpdatedTimeFetchesTheWholeListAsAnUpdate) {
  ContactsCacheService& cache = loaded();
  cache.addServerContact(ServerContact::fromJson(serviceContact("mine", "Made Here")));
  refresh(3);
  EXPECT_EQ(contactQueries(),
            (std::vector<std::string>{"limit=500", "limit=500&cursor=p2", "limit=500&cursor=p4"}));
  EXPECT_EQ(serverIds(), (std::vector<std::string>{"mine", "c1", "c2", "c3", "c4", "c5"}));
  EXPECT_EQ(cache.state().contactsVersion(), 3);
}

TEST_F(ContactSyncTest, twoSyncsThatMeetRunOneAfterTheOther) {
  // Slows the answers down so that the sync is still under way when the refresh is started.
  served.delay = 30ms;
  bool syncDone = false;
  bool refreshDone = false;
  // The lambda captures nothing and gets the container and the flag as parameters. The closure is
  // gone at the end of this statement while the coroutine still runs, and captures would be gone
  // with it; parameters live in the coroutine's own frame.
  engine::spawn(
      [](engine::ProviderContainer& c, bool& done) -> engine::Task<void> {
        co_await ContactSync::syncContactsWithServer(c);
        done = true;
      }(wired.container, syncDone),
      "sync");
  engine::spawn(
      [](engine::ProviderContainer& c, bool& done) -> engine::Task<void> {
        co_await ContactSync::refreshServerContacts(c, 2);
        done = true;
      }(wired.container, refreshDone),
      "refresh");
  ASSERT_TRUE(runMainLoopUntil([&] { return syncDone && refreshDone; }));
  // The refresh (for a version the service has not reached yet) waited for the whole sync, so it asked
  // only for what changed since.
  const std::vector<std::string> queries = contactQueries();
  // The probe and three full pages of the sync, then one filtered page of the refresh. Had the
  // refresh run alongside, it would have had no last-updated time yet and fetched the whole list
  // too.
  ASSERT_EQ(queries.size(), 5u);
  EXPECT_EQ(queries[0], "limit=1");
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_EQ(queries[i].find("updated_since"), std::string::npos) << queries[i];
  EXPECT_EQ(queries[4], "limit=500&updated_since=2025-03-01T10:00:00.000Z");
  EXPECT_EQ(serverIds(), (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5"}));
  EXPECT_EQ(cache().state().contactsVersion(), 2);
}

TEST_F(ContactSyncTest, anAnswerOlderThanTheCacheNeverLands) {
  // A refresh brings version 9; then a slow replica answers the start-up sync with version 5.
  served.version = 9;
  refresh(9);
  ASSERT_EQ(cache().state().contactsVersion(), 9);
  const auto list = cache().state().sharedServerContacts();
  served.version = 5;
  // Cuts the list to one contact, so that a wrong merge would show in the cached list.
  served.contacts.resize(1);
  // Two days make a full download due. The probe's older version must end the sync before that
  // rule counts, which leaves a single request.
  wallNow += 48h;
  service.clearRequests();
  sync();
  EXPECT_EQ(contactQueries(), (std::vector<std::string>{"limit=1"}));
  EXPECT_TRUE(logged("Contact answer is older than the cache (version: 5, cached: 9); the cache stays"));
  EXPECT_EQ(cache().state().sharedServerContacts(), list);
  EXPECT_EQ(cache().state().contactsVersion(), 9);

  // A full download that the cache moves past while it pages is not merged either.
  served.version = 10;
  // Fires on the first page of the full download and lifts the cache from 9 to 11 while the answer
  // in flight carries 10. The version must therefore be compared again after the pages arrive; the
  // check made after the probe had passed, as 10 is newer than 9.
  served.answer = [this](const RecordedRequest& request, json&) {
    if (request.rawQuery.find("cursor") == std::string::npos && request.rawQuery != "limit=1")
      cache().setVersion(11);
  };
  service.clearRequests();
  sync();
  EXPECT_EQ(contactQueries().size(), 2u);
  EXPECT_EQ(cache().state().sharedServerContacts(), list);
  EXPECT_EQ(cache().state().contactsVersion(), 11);
  EXPECT_EQ(loaded(restarted()->container).state().contactsVersion(), 11);
}

// The cases share one cache, which works because each failure leaves it at version 1 with the same
// list. The request counts show where a download stops: 1 at the probe, 2 at the first page, 3 at
// the second.
TEST_F(ContactSyncTest, aFailedDownloadLeavesTheCacheAsItWas) {
  sync();
  changeOnTheService();
  const auto list = cache().state().sharedServerContacts();
  struct Case {
    const char* label;
    std::function<void(const RecordedRequest&, json&)> answer;
    std::string line;
    std::size_t requests;
    // When false, the loop leaves out the refresh part of the case.
    bool refreshFails = true;
  };
  const std::vector<Case> cases{
      {"a cursor the service hands out again",
       [](const RecordedRequest&, json& page) { page["next_cursor"] = "p2"; },
       "The service repeated a contacts cursor", 3},
      {"a contact of the wrong type",
       [](const RecordedRequest& request, json& page) {
         if (request.rawQuery.find("cursor") != std::string::npos) page["contacts"][0]["display_name"] = 7;
       },
       "The answer is not a JSON string", 3},
      {"contacts that are no list",
       [](const RecordedRequest& request, json& page) {
         if (request.rawQuery != "limit=1") page["contacts"] = "none";
       },
       "The answer is not a JSON array", 2},
      {"a probe time that is no text", [](const RecordedRequest&, json& page) { page["last_updated"] = 5; },
       "The answer is not a JSON text", 1, false},
      {"a page time that is no text",
       [](const RecordedRequest& request, json& page) {
         if (request.rawQuery != "limit=1") page["last_updated"] = json::array();
       },
       "The answer is not a JSON text", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    served.answer = c.answer;
    service.clearRequests();
    logLines.clear();
    sync();
    EXPECT_TRUE(logged("Contact server sync failed"));
    EXPECT_TRUE(logged(c.line)) << c.line;
    EXPECT_EQ(contactQueries().size(), c.requests);
    EXPECT_EQ(cache().state().sharedServerContacts(), list);
    EXPECT_EQ(cache().state().contactsVersion(), 1);
    if (!c.refreshFails) continue;
    // Cleared so that the line checked next can come from the refresh alone and not from the sync
    // before it.
    logLines.clear();
    refresh(2);
    EXPECT_TRUE(logged("Failed to refresh server contacts"));
    EXPECT_EQ(cache().state().contactsVersion(), 1) << "the next event tries again";
  }
  service.onGet("/api/v1/me/contacts",
                [](const RecordedRequest&, testing::FakeReply& reply) { reply.status(500); });
  sync();
  EXPECT_EQ(cache().state().sharedServerContacts(), list);
}

TEST_F(ContactSyncTest, aSyncWhoseCacheIsReplacedStopsWithoutTouchingTheNewOne) {
  // Keeps the service's answer back, so that the cache can be replaced while the sync waits for
  // it.
  served.holding = true;
  bool done = false;
  engine::spawn(
      [](engine::ProviderContainer& c, bool& finished) -> engine::Task<void> {
        co_await ContactSync::syncContactsWithServer(c);
        finished = true;
      }(wired.container, done),
      "sync");
  ASSERT_TRUE(runMainLoopUntil([&] { return served.held.arrived(); }));
  EXPECT_EQ(contactQueries().size(), 1u);
  // The account changes before the provider is invalidated, so the cache built next belongs to
  // U-2. The old sync was asking on behalf of the account before it, and its contacts must not
  // show up there.
  runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), "U-2"));
  wired.container.invalidate(contactsCacheProvider);
  (void)cache();
  // Switched off before the held answer goes out, so that later requests are not kept waiting.
  served.holding = false;
  served.held.answer();  // the first page lands on the cache that replaced the sync's
  ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
  EXPECT_TRUE(logged("Contact server sync stopped: the contacts cache was replaced"));
  EXPECT_TRUE(loaded().state().serverContacts().empty());
  // Version 0 shows that the sync left neither contacts nor a version in the new cache.
  EXPECT_EQ(cache().state().contactsVersion(), 0);
}

}  // namespace
}  // namespace velmora
