// The contacts cache on a real record store file and real preferences: lookups and searches, the merges and
// single-contact changes, what a later run reads back (per account), and a store that cannot be read.
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/contacts/contact_upload_service.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/contacts/contacts_resets.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/default_formatting_locale.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/contacts/contacts_test_fixture.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::runUntilDone;
using namespace std::chrono_literals;
using testing::serviceContact;

// Builds the contact from the service's JSON form, so the tests pass through the same parsing as a
// download.
ServerContact contact(const std::string& id, const std::string& name, std::vector<std::string> numbers = {},
                      std::vector<std::string> emails = {}) {
  return ServerContact::fromJson(serviceContact(id, name, std::move(numbers), std::move(emails)));
}

// A deletion as an incremental answer reports it: the id counts and the name may be empty.
ServerContact deleted(const std::string& id) {
  json entry = serviceContact(id, "");
  entry["deleted_at"] = "2025-03-01T11:00:00Z";
  return ServerContact::fromJson(entry);
}

// The names in the folder, or an empty list when the folder cannot be opened. GLib owns each name
// it returns, so it is copied into a string before the directory is closed.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return names;
  while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
  g_dir_close(dir);
  return names;
}

class ContactsCacheTest : public testing::ContactsTest {
 protected:
  // The key joins the API's base address and the user id, so accounts share one file but not one
  // record. It has to match the key the cache builds, or the helpers below would write and read a
  // record the cache does not use.
  std::string accountKey(const std::string& userId = "U-1") const {
    return journal_fields::journalKey(service.baseUrl() + "/api/v1", userId);
  }
  // Writes the cache's record as another version of the app might have left it.
  void storeRecord(const std::string& text) {
    // Opens the store file on its own, apart from the cache's storage. The tests call this before
    // the cache under test loads, as the record is read at load.
    SQLiteRecordStorage storage(ContactsCacheStore::kFileName, {.directory = storageFolder});
    runUntilDone(storage.transaction(
        accountKey(), [text](const std::optional<std::string>&, RecordWrite& write) { write(text); }));
  }
  // Returns the stored text without calling the write function, so the record stays as it is. The
  // result is empty when the account has no record.
  std::optional<std::string> storedRecord() {
    SQLiteRecordStorage storage(ContactsCacheStore::kFileName, {.directory = storageFolder});
    return runUntilDone(storage.transaction(
        accountKey(), [](const std::optional<std::string>& current, RecordWrite&) { return current; }));
  }
};

// A match needs equal keys, not a common ending. 0014155550134 and +1 415-555-0134 both give
// 4155550134, while 1555013412 has ten digits of its own and misses the nine-digit 555013412. The
// numbers +44 20 7946 0001 and 020 7946 0001 both give 2079460001, and the contact merged later
// takes the key.
TEST_F(ContactsCacheTest, aNumberFindsTheContactWhoseLastTenDigitsItShares) {
  ContactsCacheService& cache = loaded();
  runUntilDone(cache.mergeServerContacts(
      {contact("c1", "Ada Lovelace", {"+1 (415) 555-0134"}), contact("c2", "Nine Digits", {"555 013 412"}),
       contact("c3", "Too Short", {"12345", "+1 55"}), contact("c4", "First Owner", {"+44 20 7946 0001"}),
       contact("c5", "Later Owner", {"020 7946 0001"})}));
  struct Case {
    const char* input;
    ContactLookupResult expected;
  };
  // The expected values are the name, the number as the contact has it, the contact id and the
  // flag for an unknown caller. Without a match the number itself stands in for the name,
  // formatted where possible, and only the empty input sets the flag.
  const std::vector<Case> cases{
      {"4155550134", {"Ada Lovelace", "+1 (415) 555-0134", "c1", false}},
      {"0014155550134", {"Ada Lovelace", "+1 (415) 555-0134", "c1", false}},
      {"+1 415-555-0134", {"Ada Lovelace", "+1 (415) 555-0134", "c1", false}},
      {"555013412", {"Nine Digits", "555 013 412", "c2", false}},
      {"1555013412", {"1555013412", "1555013412", std::nullopt, false}},
      {"+442079460001", {"Later Owner", "020 7946 0001", "c5", false}},
      {"+14155550199", {"+1 415-555-0199", "+1 415-555-0199", std::nullopt, false}},
      {"12345", {"12345", "12345", std::nullopt, false}},
      {"", {"Unknown", "", std::nullopt, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(cache.lookupByPhone(c.input), c.expected) << c.input;
  // "Unknown" follows the formatting locale.
  i18n::setDefaultFormattingLocale("de-DE");
  EXPECT_EQ(cache.lookupByPhone("").displayName, "Unbekannt");
  i18n::setDefaultFormattingLocale("");
  EXPECT_EQ(cache.lookupByPhone("").displayName, "Unknown");
  // Index 2 is c3, whose numbers have five and three digits.
  EXPECT_TRUE(cache.state().serverContacts()[2].phoneNumbers().empty())
      << "numbers below 7 digits are dropped";

  // The kit's views ask through the container, so they follow whichever cache is current.
  const ContactNameResolver resolver = contactsCacheNameResolver(wired.container);
  EXPECT_EQ(getContactInfo("+14155550134", resolver),
            (ContactInfo{"Ada Lovelace", "+1 (415) 555-0134", true}));
  // Text that matches no contact comes back as the name, without a number and marked as not found.
  EXPECT_EQ(getContactInfo("Bob", resolver), (ContactInfo{"Bob", std::nullopt, false}));
}

// Twelve names against a limit of ten show where the search stops: "abby" ends at abby10. Bob
// leads the list for the blank query although he was merged after the Abbys, because the server
// contact took over the place of the device contact with his id.
TEST_F(ContactsCacheTest, aSearchTakesNamesFirstThenNumbersAndStopsAtTen) {
  // A device contact shares its id with a server contact: the later one takes its place.
  wired.preferences->setString(ContactsCacheStore::kDeviceCacheKey,
                               json::array({{{"id", "bob"}, {"displayName", "Bob (old phone)"}}}).dump());
  ContactsCacheService& cache = loaded();
  std::vector<ServerContact> contacts;
  for (int i = 1; i <= 12; ++i)
    contacts.push_back(contact("abby" + std::to_string(i), "Abby " + std::to_string(i)));
  contacts.push_back(contact("bob", "Bob Émile", {"+1 415 555 0100"}));
  contacts.push_back(contact("cara", "Cara", {"020 7946 5550"}));
  runUntilDone(cache.mergeServerContacts(std::move(contacts)));

  struct Case {
    const char* query;
    std::vector<std::string> ids;
  };
  // What a query of spaces finds: once trimmed it matches every name, and the limit cuts the list
  // after abby9. A query with no characters at all finds nothing.
  const std::vector<std::string> firstTen{"bob",   "abby1", "abby2", "abby3", "abby4",
                                          "abby5", "abby6", "abby7", "abby8", "abby9"};
  // Digits take part from three on: "55" finds nobody, "555" finds 14155550100 and 02079465550.
  // Punctuation is dropped, so "(415) 555" searches for 415555. Names match without regard to case
  // or outer spaces, accented letters included.
  const std::vector<Case> cases{
      {"", {}},
      {"   ", firstTen},
      {"abby", {"abby1", "abby2", "abby3", "abby4", "abby5", "abby6", "abby7", "abby8", "abby9", "abby10"}},
      {"  BOB ", {"bob"}},
      {"émile", {"bob"}},
      {"55", {}},
      {"555", {"bob", "cara"}},
      {"(415) 555", {"bob"}},
      {"zz", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ids(cache.searchByNameOrPhone(c.query)), c.ids) << '"' << c.query << '"';
  // Had both entries for the id been kept, or the device one won, the old name would come first
  // here.
  EXPECT_EQ(cache.searchByNameOrPhone("bob").front().displayName(), "Bob Émile")
      << "the server contact replaced";
}

// The two times are set an hour apart to tell them apart: the last sync comes from the desktop's
// clock, the last-updated time from the caller.
TEST_F(ContactsCacheTest, aFullMergeReplacesTheListAndIsThereAtTheNextRun) {
  ContactsCacheService& cache = loaded();
  runUntilDone(cache.mergeServerContacts({contact("a", "Ann", {"+1 415 555 0101"}, {"Ann@Example.com"})}));
  const utils::UtcInstant updated = testing::kContactsStart - 1h;
  runUntilDone(cache.mergeServerContacts({contact("b", "Ben", {"+1 415 555 0102"}, {"ben@example.com"}),
                                          contact("c", "Cy", {}, {"BEN@example.com"})},
                                         updated));
  cache.setVersion(7);
  EXPECT_EQ(serverIds(), (std::vector<std::string>{"b", "c"}));
  EXPECT_FALSE(cache.lookupByPhone("4155550101").contactId) << "the old list left the phone index";
  // The addresses of Ben and Cy differ only in case. The index uses the lower-case form, so they
  // share one entry.
  EXPECT_EQ(cache.state().emailToContact().size(), 1u);
  EXPECT_EQ(cache.state().emailToContact().at("ben@example.com").id(), "c")
      << "the last one with the address";
  EXPECT_EQ(cache.state().serverLastSync(), testing::kContactsStart);
  EXPECT_EQ(cache.state().serverLastUpdated(), updated);
  EXPECT_TRUE(logged("Merging 2 server contacts"));
  EXPECT_TRUE(logged("Server contacts merged: 2 contacts, 1 emails indexed"));

  // A new run on the same folder. Lists, version and times come from the stored record, and the
  // phone lookup below shows that the index is built again from it.
  auto later = restarted();
  ContactsCacheService& reread = loaded(later->container);
  EXPECT_EQ(reread.state().serverContacts(), cache.state().serverContacts());
  EXPECT_EQ(reread.state().contactsVersion(), 7);
  EXPECT_EQ(reread.state().serverLastSync(), testing::kContactsStart);
  EXPECT_EQ(reread.state().serverLastUpdated(), updated);
  EXPECT_EQ(reread.lookupByPhone("4155550102").contactId, "b");
  EXPECT_TRUE(logged("Loaded 2 server contacts from cache (version: 7)"));

  // Another account on this desktop starts from nothing.
  auto other = restarted("U-2");
  EXPECT_TRUE(loaded(other->container).state().serverContacts().empty());
  EXPECT_EQ(this->cache(other->container).state().contactsVersion(), 0);
}

// The four changes cover an update, a deletion, a new contact and the deletion of an unknown id,
// which is ignored. Three contacts lose a and gain d, so three remain. Ben is at index 0 because
// Ann before him has gone, not because he moved.
TEST_F(ContactsCacheTest, anIncrementalMergeUpdatesInPlaceAppendsAndRemoves) {
  ContactsCacheService& cache = loaded();
  runUntilDone(cache.mergeServerContacts({contact("a", "Ann", {"+1 415 555 0101"}, {"ann@example.com"}),
                                          contact("b", "Ben", {"+1 415 555 0102"}), contact("c", "Cy")}));
  wallNow += 2h;
  const utils::UtcInstant updated = testing::kContactsStart + 1h;
  runUntilDone(cache.mergeUpdatedContacts(
      {contact("b", "Ben Two", {"+1 415 555 0112"}), deleted("a"), contact("d", "Dee"), deleted("zz")},
      updated));
  EXPECT_EQ(serverIds(), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(cache.state().serverContacts()[0].displayName(), "Ben Two");
  // Both indexes follow the list. A leftover key would go on naming a deleted contact, or find Ben
  // by the number he no longer has.
  EXPECT_FALSE(cache.lookupByPhone("4155550101").contactId) << "a deleted contact leaves the phone index";
  EXPECT_FALSE(cache.lookupByPhone("4155550102").contactId) << "an updated number leaves the old key";
  EXPECT_TRUE(cache.state().emailToContact().empty()) << "and the e-mail index";
  EXPECT_EQ(cache.state().serverLastSync(), wallNow);
  EXPECT_EQ(cache.state().serverLastUpdated(), updated);
  EXPECT_TRUE(logged("Incremental merge: 4 updated contacts"));
  EXPECT_TRUE(logged("Incremental merge complete: 3 total contacts"));

  // An empty change only moves the last-updated time.
  const auto list = cache.state().sharedServerContacts();
  // The clock moves on so that a wrongly updated last sync would differ from the one expected
  // below. The start is 12:00, so the new last-updated time is 12:00 plus 1 h plus 30 min, the
  // 13:30 in the log.
  wallNow += 1h;
  // A download without contacts must not count as a merge, as the last sync time decides when the
  // next full download is due.
  runUntilDone(cache.mergeUpdatedContacts({}, updated + 30min));
  EXPECT_EQ(cache.state().sharedServerContacts(), list);
  EXPECT_EQ(cache.state().serverLastSync(), wallNow - 1h);
  EXPECT_EQ(cache.state().serverLastUpdated(), updated + 30min);
  EXPECT_TRUE(logged("Server last updated: 2025-03-01T13:30:00.000Z"));
  EXPECT_EQ(loaded(restarted()->container).state().serverLastUpdated(), updated + 30min);
}

// These calls change the list in memory before they return, so the checks follow without waiting.
// The version moves 3, 3, 4, 4 through the calls with the numbers 3, 2, 4 and 2.
TEST_F(ContactsCacheTest, singleContactChangesApplyAtOnceAndTheVersionOnlyGrows) {
  ContactsCacheService& cache = loaded();
  runUntilDone(cache.mergeServerContacts({contact("a", "Ann"), contact("b", "Ben")}));
  cache.addServerContact(contact("a", "Ann again"), 3);
  EXPECT_EQ(serverIds(), (std::vector<std::string>{"a", "b", "a"})) << "an added duplicate stays";
  EXPECT_EQ(cache.state().contactsVersion(), 3);
  // The update reaches each entry with the id, so both copies of a change. The contact is taken
  // although its version 2 is below the cached 3; only the version number is refused.
  cache.updateServerContact(contact("a", "Ann Updated", {"+1 415 555 0101"}), 2);
  EXPECT_EQ(cache.state().serverContacts()[0].displayName(), "Ann Updated");
  EXPECT_EQ(cache.state().serverContacts()[2].displayName(), "Ann Updated");
  EXPECT_EQ(cache.state().contactsVersion(), 3) << "an older version is not taken";
  const auto list = cache.state().sharedServerContacts();
  cache.updateServerContact(contact("nobody", "Nobody"));
  EXPECT_EQ(cache.state().sharedServerContacts(), list) << "an unknown id changes nothing";
  // Removes both entries with the id, and their number leaves the phone index.
  cache.removeServerContact("a", 4);
  EXPECT_EQ(serverIds(), (std::vector<std::string>{"b"}));
  EXPECT_FALSE(cache.lookupByPhone("4155550101").contactId);
  cache.setVersion(2);
  EXPECT_EQ(cache.state().contactsVersion(), 4);
  EXPECT_TRUE(logged("Kept contacts version 4 over 2"));
  // Behind means strictly lower: the cached 4 is not behind 4, so an event that repeats the
  // version gives no reason to fetch.
  EXPECT_FALSE(cache.isVersionBehind(4));
  EXPECT_TRUE(cache.isVersionBehind(5));

  // The test waited for none of the changes above to be stored, and a new run still finds the
  // final list and version.
  auto later = restarted();
  EXPECT_EQ(serverIds(loaded(later->container)), (std::vector<std::string>{"b"}));
  EXPECT_EQ(this->cache(later->container).state().contactsVersion(), 4);
}

// A contact created, edited and deleted from screens that each go while the service is answering (Back
// during the save, the list left during the delete): the cache still follows what the service did.
TEST_F(ContactsCacheTest, aSaveOrDeleteLandsInTheListAfterTheScreenThatAskedHasGone) {
  ContactsCacheService& cache = loaded();
  runUntilDone(cache.mergeServerContacts({contact("a", "Ann")}));
  int sent = 0;
  // Makes a handler that answers with the given body. The handler outlives this call, so it copies
  // the body, while the counter is shared by reference. It counts the request first and delays the
  // reply by 100 ms, which leaves the test time to drop the screen in between.
  auto answer = [&](json body) {
    return [&sent, body](const testing::RecordedRequest&, testing::FakeReply& reply) {
      ++sent;
      reply.json(body);
      reply.delay(100ms);
    };
  };
  json made = serviceContact("b", "Ben");
  made["version"] = 5;
  service.onPost("/api/v1/me/contacts", answer(made));
  service.onPut("/api/v1/me/contacts/:id", answer(serviceContact("a", "Ann Updated")));
  service.onDelete("/api/v1/me/contacts/:id", answer({{"version", 7}}));
  // The form's name appears in none of the answers. A list that shows "Ann Updated" therefore took
  // the contact the service returned and not what was typed.
  const ContactsCacheService::ContactForm form{.firstName = "Someone"};
  struct Case {
    const char* name;
    std::function<engine::Task<void>()> ask;
    std::function<bool()> landed;
  };
  // The rows build on each other: the delete removes the contact that the create added. Each
  // coroutine reads its captures through its closure, which stays valid because this array keeps
  // it until the end of the test.
  const Case cases[] = {
      {"create", [&]() -> engine::Task<void> { (void)co_await cache.saveContact(std::nullopt, form); },
       [&] {
         return serverIds() == std::vector<std::string>{"a", "b"} && cache.state().contactsVersion() == 5;
       }},
      {"edit", [&]() -> engine::Task<void> { (void)co_await cache.saveContact("a", form); },
       [&] { return cache.state().serverContacts().at(0).displayName() == "Ann Updated"; }},
      {"delete", [&]() -> engine::Task<void> { co_await cache.deleteContact("b"); },
       [&] { return serverIds() == std::vector<std::string>{"a"} && cache.state().contactsVersion() == 7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = sent;
    auto screen = std::make_unique<engine::AliveToken>();
    // Ties the task to the token, which stands for the screen that asked. Dropping the token ends
    // the screen's own wait.
    engine::spawn(c.ask(), *screen, "the screen's change");
    // Waits until the request has reached the service. Dropping the screen earlier would test a
    // request that may never have been sent.
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return sent == before + 1; }));
    screen.reset();
    // The cache has to finish the work itself, since nobody awaits the call any more. Landed means
    // that the list, and for create and delete the version too, match the service's answer.
    EXPECT_TRUE(testing::runMainLoopUntil(c.landed));
  }
}

// The downloaded list is b and c. The changes made during the write must be applied to that list
// and not to the old one with a: d is added and c is removed, which leaves b and d.
TEST_F(ContactsCacheTest, aChangeMadeWhileAMergeIsStoredIsKeptOnTopOfIt) {
  ContactsCacheService& cache = loaded();
  runUntilDone(cache.mergeServerContacts({contact("a", "Ann")}));
  bool merged = false;
  engine::spawn(
      [](ContactsCacheService& c, bool& done) -> engine::Task<void> {
        std::vector<ServerContact> downloaded{contact("b", "Ben"), contact("c", "Cy")};
        engine::Task<void> merge = c.mergeServerContacts(std::move(downloaded));
        co_await std::move(merge);
        done = true;
      }(cache, merged),
      "merge");
  // The merge waits for its write now; the contact screens add and delete meanwhile.
  cache.addServerContact(contact("d", "Dee"), 5);
  cache.removeServerContact("c");
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return merged; }));
  EXPECT_EQ(serverIds(), (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(cache.state().contactsVersion(), 5);
  // The stored record must match as well. If it held only the merged list, c would come back at
  // the next start and d would be lost.
  EXPECT_EQ(serverIds(loaded(restarted()->container)), (std::vector<std::string>{"b", "d"}));
}

// The two number lists run in parallel, the digits for matching and the form for display. The
// server contact shares the first number and takes it, while the second still leads to the device
// contact.
TEST_F(ContactsCacheTest, storedDeviceContactsAreReadAndAServerContactWinsTheirNumbers) {
  const json device = json::array({{{"id", "d1"},
                                    {"displayName", "Dora (phone)"},
                                    {"phoneNumbers", {"4155550101", "4155550177"}},
                                    {"originalPhoneNumbers", {"(415) 555-0101", "(415) 555-0177"}},
                                    {"isFromServer", false}}});
  wired.preferences->setString(ContactsCacheStore::kDeviceCacheKey, device.dump());
  wired.preferences->setInt(ContactsCacheStore::kDeviceLastSyncKey, 1700000000000);
  // Checked before anything is awaited. The device contacts come from the preferences, and the
  // server part needs the record store, which is read later.
  EXPECT_TRUE(cache().state().isLoaded()) << "the device part is there at once";
  EXPECT_EQ(cache().state().contacts().size(), 1u);
  // The preference holds milliseconds since 1970.
  EXPECT_EQ(cache().state().lastSync(), utils::UtcInstant(std::chrono::milliseconds(1700000000000)));
  EXPECT_TRUE(logged("Loaded 1 contacts from cache"));
  ContactsCacheService& cache = loaded();
  runUntilDone(cache.mergeServerContacts({contact("s1", "Dora", {"+1 415 555 0101"})}));
  EXPECT_EQ(cache.lookupByPhone("4155550101").contactId, "s1");
  EXPECT_EQ(cache.lookupByPhone("4155550177").contactId, "d1");
  // The lookup went by the second number, yet the result carries the first. A caller must not take
  // this field for the number that was asked for.
  EXPECT_EQ(cache.lookupByPhone("4155550177").phone, "(415) 555-0101") << "the contact's first number";
  EXPECT_TRUE(cache.state().emailToContact().empty());
}

// Two kinds of damage are told apart. A file that is no database is moved aside so that a new one
// can be created, while an unreadable record in a sound file is only passed over, since the file
// may hold other accounts' records.
TEST_F(ContactsCacheTest, aStoreThatCannotBeReadIsLoggedAndTheCacheStartsAfresh) {
  struct Case {
    const char* label;
    std::function<void()> damage;
    std::vector<std::string> lines;
    bool setAside;
  };
  const std::vector<Case> cases{
      {"a file that is no database",
       [this] {
         // 8192 bytes of plain text lack the header an SQLite database file starts with, so
         // opening it as one fails.
         std::ofstream(storageFolder + "/" + ContactsCacheStore::kFileName, std::ios::binary)
             << std::string(8192, 'x');
       },
       {"Error loading server contacts cache: RecordStorageException",
        "The contacts cache file was damaged and has been set aside"},
       true},
      {"a record that is no JSON",
       [this] { storeRecord("{\"contacts_server_cache_v1\": [tr"); },
       {"Error loading server contacts cache: FormatError"},
       false},
      {"a stored contact without an id",
       [this] {
         // The record is valid JSON with version 9, but its contact cannot be read. The cache must
         // then show version 0: with 9 and an empty list it would take the service's version 9 for
         // nothing new.
         storeRecord(R"({"contacts_server_cache_v1": [{"displayName": "No Id"}], "contacts_version": 9})");
       },
       {"Error loading server contacts cache: FormatError"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case damages a folder of its own, and does so before the run starts, because the cache
    // opens the file when it loads.
    storageFolder = testing::makeTempDir("contacts-store");
    logLines.clear();
    c.damage();
    auto run = restarted();
    ContactsCacheService& cache = loaded(run->container);
    for (const std::string& line : c.lines) EXPECT_TRUE(logged(line)) << line;
    EXPECT_TRUE(cache.state().isLoaded());
    EXPECT_TRUE(cache.state().serverContacts().empty());
    EXPECT_EQ(cache.state().contactsVersion(), 0);
    const std::vector<std::string> files = filesIn(storageFolder);
    const bool asideFound = std::any_of(files.begin(), files.end(), [](const std::string& name) {
      return name.starts_with(std::string(ContactsCacheStore::kFileName) + ".damaged-");
    });
    // The old file remains next to the new one under a name with the suffix ".damaged-", so its
    // content is not deleted.
    EXPECT_EQ(asideFound, c.setAside);

    // The next merge stores a readable record again, and the run after reads it.
    runUntilDone(cache.mergeServerContacts({contact("a", "Ann")}));
    // Ends the run before another one opens the folder, which then has to read what the merge
    // stored.
    run.reset();
    EXPECT_EQ(serverIds(loaded(restarted()->container)), (std::vector<std::string>{"a"}));
  }
}

// The device part is loaded first, and its failure ends the load, so the stored contact a is not
// shown although its record is fine. The cache still counts as loaded; otherwise whoever waits for
// it would wait for good.
TEST_F(ContactsCacheTest, unreadableDeviceContactsSkipTheServerPartOfTheLoad) {
  runUntilDone(loaded().mergeServerContacts({contact("a", "Ann")}));
  wired.preferences->setString(ContactsCacheStore::kDeviceCacheKey, R"([{"displayName": "No Id"}])");
  auto later = restarted();
  ContactsCacheService& cache = loaded(later->container);
  EXPECT_TRUE(logged("Error loading contacts cache: FormatError"));
  EXPECT_TRUE(cache.state().isLoaded());
  EXPECT_TRUE(cache.state().contacts().empty());
  EXPECT_TRUE(cache.state().serverContacts().empty());
  // What the run merges is still stored.
  runUntilDone(cache.mergeServerContacts({contact("b", "Ben")}));
  // With the bad preference gone the server part is read again. It holds b alone, because the
  // merge replaced the stored list that this run had not seen.
  wired.preferences->remove(ContactsCacheStore::kDeviceCacheKey);
  EXPECT_EQ(serverIds(loaded(restarted()->container)), (std::vector<std::string>{"b"}));
}

// A version says which list the cache has, so without a list neither it nor the last-updated time
// is taken. With 12 and no contacts the cache would turn away events up to 12 and stay empty.
TEST_F(ContactsCacheTest, aVersionStoredWithoutAListIsNotRead) {
  storeRecord(R"({"contacts_version": 12, "contacts_server_last_updated": "2025-03-01T10:00:00Z"})");
  ContactsCacheService& cache = loaded();
  EXPECT_EQ(cache.state().contactsVersion(), 0);
  EXPECT_FALSE(cache.state().serverLastUpdated());
  EXPECT_TRUE(logged("No contacts cache found"));

  // Written members merge into the stored record.
  cache.setVersion(20);
  // This merge gives no last-updated time, so the record keeps the text it had, still without
  // milliseconds. A write that replaced the whole record would drop it.
  runUntilDone(cache.mergeServerContacts({contact("a", "Ann")}));
  const json record = json::parse(*storedRecord());
  EXPECT_EQ(record.at("contacts_version"), 20);
  // The last sync is stored as a number, the milliseconds since 1970 for 12:00 UTC on the test's
  // day, while the last-updated time is stored as text.
  EXPECT_EQ(record.at("contacts_server_last_sync"), 1740830400000);
  EXPECT_EQ(record.at("contacts_server_last_updated"), "2025-03-01T10:00:00Z");
  // The full stored form of a contact. Empty lists and a missing photo are written out, as an
  // empty array and null, and not left out.
  EXPECT_EQ(record.at("contacts_server_cache_v1"), json::array({{{"id", "a"},
                                                                 {"displayName", "Ann"},
                                                                 {"phoneNumbers", json::array()},
                                                                 {"originalPhoneNumbers", json::array()},
                                                                 {"emails", json::array()},
                                                                 {"photoUrl", nullptr},
                                                                 {"isFromServer", true},
                                                                 {"source", "manual"}}}));
}

// Without a user id there is no key to store under. The cache works in memory and does not even
// create the file, so these contacts cannot turn up under an account that signs in later.
TEST_F(ContactsCacheTest, withoutASignedInAccountTheCacheLivesInMemoryOnly) {
  runUntilDone(wired.keyring->remove(std::string(AuthTokens::kUserIdKey)));
  ContactsCacheService& cache = loaded();
  runUntilDone(cache.mergeServerContacts({contact("a", "Ann")}));
  EXPECT_EQ(serverIds(), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(logged("No account to keep server contacts for; they stay in memory"));
  EXPECT_TRUE(filesIn(storageFolder).empty());
}

// The session is stored before the reset, because the rebuilt cache takes its account from it.
// Signing in as U-2 hides the first account's contacts without deleting them, so they are back
// once U-1 returns.
TEST_F(ContactsCacheTest, theResetAtSignInBuildsACacheThatLoadsAgain) {
  UserScopedResets resets;
  registerContactsResets(resets);
  runUntilDone(loaded().mergeServerContacts({contact("a", "Ann")}));
  wired.storeSession("U-2", "access-2");
  resetUserScopedProviders(wired.container, resets);
  EXPECT_TRUE(loaded().state().serverContacts().empty()) << "the second account sees nothing of the first";
  wired.storeSession("U-1", "access-1");
  resetUserScopedProviders(wired.container, resets);
  EXPECT_EQ(serverIds(loaded(wired.container)), (std::vector<std::string>{"a"}));
}

// Sync and upload end early here without an error. The sync still marks the cache as loaded, so
// views do not wait for an address book that does not exist, and the upload reports why it was
// skipped.
TEST_F(ContactsCacheTest, thisDesktopHasNoAddressBookToSyncOrUpload) {
  ContactsCacheService& contacts = cache();
  runUntilDone(contacts.syncContacts());
  EXPECT_TRUE(contacts.state().isLoaded());
  EXPECT_TRUE(logged("Contacts not supported on this platform - skipping sync"));
  EXPECT_FALSE(runUntilDone(wired.container.future(contactsPermissionProvider)));

  const SyncResult result =
      runUntilDone(wired.container.read(contactUploadServiceProvider)->syncContactsToServer());
  EXPECT_EQ(result.toJson(), json::parse(R"({"syncedCount": 0, "mergedCount": 0, "createdCount": 0,
                                              "skipped": true, "reason": "Platform not supported"})"));
  EXPECT_EQ(result.toString(), "SyncResult(skipped: Platform not supported)");
  EXPECT_EQ((SyncResult{.synced = 1, .merged = 2, .created = 3}).toString(),
            "SyncResult(synced: 1, merged: 2, created: 3)");
  // The reason is left out when there is none, unlike the photo in a stored contact, which is
  // written as null.
  EXPECT_FALSE((SyncResult{}).toJson().contains("reason"));
  EXPECT_TRUE(logged("Contacts not supported on this platform - skipping upload"));
  // Neither of the two calls asked the service for contacts.
  EXPECT_TRUE(contactQueries().empty());
}

TEST(CachedContact, theStoredFormRoundTripsAndRefusesWhatItCannotRead) {
  const CachedContact built = CachedContact::fromServerContact(ServerContact::fromJson(
      {{"contact_id", "c1"},
       {"display_name", "Ada \u202eLovelace"},
       {"phone_numbers",
        {{{"number", "+1 (415) 555-0134"}}, {{"number", "ext 12"}}, {{"number", "0044 20 7946 0001"}}}},
       {"emails", {{{"address", "ada@example.com"}}}},
       {"avatar_url", "https://example.com/a.png"}}));
  // These are all the digits of a number, not the ten-digit key: 0044 20 7946 0001 keeps its 14.
  // "ext 12" has two digits and is dropped from both lists, which keeps the positions of the two
  // equal.
  EXPECT_EQ(built.phoneNumbers(), (std::vector<std::string>{"14155550134", "00442079460001"}));
  EXPECT_EQ(built.originalPhoneNumbers(),
            (std::vector<std::string>{"+1 (415) 555-0134", "0044 20 7946 0001"}));
  // The JSON above names no source, so this is the default for a service contact. The stored form
  // has no such default, as the minimal contact below shows.
  EXPECT_EQ(built.source(), "device_sync");
  EXPECT_TRUE(built.isFromServer());
  EXPECT_FALSE(built.isManual());
  EXPECT_EQ(CachedContact::fromJson(built.toJson()), built);

  // Only the id and the display name are required, and both may be empty. The other members take
  // empty values when absent.
  const CachedContact minimal = CachedContact::fromJson({{"id", ""}, {"displayName", ""}});
  EXPECT_TRUE(minimal.phoneNumbers().empty());
  EXPECT_FALSE(minimal.isFromServer());
  EXPECT_EQ(minimal.source(), "");
  EXPECT_EQ(minimal.toJson().at("photoUrl"), nullptr);

  // Reading is strict: a required member that is missing or one of the wrong type refuses the
  // contact, and nothing is converted. The text "true" is not a boolean, and one number among the
  // phone texts spoils the list. The tests above rely on this FormatError to start afresh.
  const std::vector<json> refused{
      json::array(),
      {{"displayName", "x"}},
      {{"id", 5}, {"displayName", "x"}},
      {{"id", "a"}},
      {{"id", "a"}, {"displayName", "x"}, {"phoneNumbers", {"1", 2}}},
      {{"id", "a"}, {"displayName", "x"}, {"emails", "a@b"}},
      {{"id", "a"}, {"displayName", "x"}, {"photoUrl", 1}},
      {{"id", "a"}, {"displayName", "x"}, {"isFromServer", "true"}},
      {{"id", "a"}, {"displayName", "x"}, {"source", false}},
  };
  for (const json& stored : refused)
    EXPECT_THROW(CachedContact::fromJson(stored), FormatError) << stored.dump();
}

// From ten digits on, the last ten make the key, so prefixes such as +1 and 001 drop out:
// 0014155550134 gives 4155550134. Seven to nine digits are used whole, and six or fewer give none.
// Only the digits 0 to 9 count, so the last row has no key although its ten characters are digits
// in another script.
TEST(CachedContact, thePhoneKeyIsTheLastTenDigitsOrAllFromSeven) {
  const std::vector<std::pair<const char*, std::optional<std::string>>> cases{
      {"+1 (415) 555-0134", "4155550134"},
      {"0014155550134", "4155550134"},
      {"555-0134", "5550134"},
      {"555 013 412", "555013412"},
      {"123456", std::nullopt},
      {"", std::nullopt},
      {"\u0664\u0661\u0665\u0665\u0665\u0665\u0660\u0661\u0663\u0664", std::nullopt},
  };
  for (const auto& [number, key] : cases) EXPECT_EQ(contactPhoneKey(number), key) << number;
}

}  // namespace
}  // namespace velmora
