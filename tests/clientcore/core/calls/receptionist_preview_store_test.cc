// The on-device journal of receptionist test calls: its keys against values computed outside this code, the
// checks of a reference, every operation's refusals and what each leaves in the record, the stored records
// that are refused whole, and the user's reset of an account's record.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "clientcore/core/calls/receptionist_preview_recovery_store.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/journal_environment_key.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::testing {
namespace {

using nlohmann::json;
using Reference = ReceptionistPreviewReference;

// The digests below belong to exactly these two strings; changing either one means computing its
// digest again.
constexpr const char* kBaseUrl = "http://127.0.0.1:4010/api/v1";
constexpr const char* kUser = "user_1";
// sha256sum of the URL and of the user id, as printed by coreutils.
constexpr const char* kBaseUrlDigest = "7cbf58bb648fd6cd62fa87d245d6d1ae4024ea6ca5d675b79d1e020af3a1bbaf";
constexpr const char* kUserDigest = "79b0aa0042b3c05617c378046a6553ec2cd81e9995959a6012f9b497a18ec82b";

// Tells whether `run` was refused with a RecordStorageException. Any other exception passes
// through and fails the test, so a refusal of the wrong type isn't mistaken for the expected one.
bool storageRefusal(const std::function<void()>& run) {
  try {
    run();
  } catch (const RecordStorageException&) {
    return true;
  }
  return false;
}

TEST(JournalEnvironmentKey, IsTheDigestOfTheUrlAsWritten) {
  EXPECT_EQ(journalEnvironmentKey(kBaseUrl), kBaseUrlDigest);
  EXPECT_EQ(journalEnvironmentKey("https://api.velmora.test/api/v1"),
            "7a8333d737c1de7664b9035ad968d591a2882ce4797bc76fa6fbf5229350629c");
  // Not normalised: another spelling of the same address is another environment.
  EXPECT_NE(journalEnvironmentKey("HTTP://127.0.0.1:4010/api/v1"), kBaseUrlDigest);
  // The prefix has 15 characters, so the URL is exactly 512 long, the longest accepted. The
  // refused list below adds one more `p` to reach 513.
  const std::string longest = "https://a.test/" + std::string(512 - 15, 'p');
  EXPECT_EQ(journalEnvironmentKey(longest).size(), 64u);
  // A query or fragment mark is enough for a refusal even with nothing after it, as in `api?` and
  // `#`. User info, a scheme other than http or https and a missing host are refused as well.
  for (const std::string& refused :
       {std::string("https://a.test/api?"), std::string("https://a.test/api?x=1"),
        std::string("https://a.test/#"), std::string("https://u:p@a.test/api"),
        std::string("ftp://a.test/api"), std::string("https:///api"), std::string("not a url"), longest + "p",
        std::string()}) {
    EXPECT_TRUE(storageRefusal([&] { (void)journalEnvironmentKey(refused); })) << refused;
  }
}

TEST(PreviewReference, ChecksTheRequestIdFirstThenAgentAndTime) {
  // All three values are bad here. An empty agent or a time of 0 gives a RecordStorageException,
  // as the table below shows, so a FormatError proves that the request id was checked before them.
  EXPECT_THROW(Reference::create(kUser, "", "a/b", 0), FormatError);
  EXPECT_THROW(Reference::create(kUser, "agent", "..", 1), FormatError);
  // The first values past each limit: an agent of 129 characters where 128 pass, and 2^53 where
  // 2^53 - 1 passes, the largest integer up to which a double holds every whole number exactly.
  const struct {
    const char* name;
    std::string agent;
    std::int64_t time;
  } refused[] = {
      {"empty agent", "", 1},
      {"agent of 129", std::string(129, 'a'), 1},
      {"agent with space", "agent 1", 1},
      {"agent with tab", "agent\t1", 1},
      {"agent with DEL", "agent\x7f", 1},
      {"time 0", "agent", 0},
      {"time 2^53", "agent", 9007199254740992},
  };
  for (const auto& c : refused) {
    EXPECT_TRUE(storageRefusal([&] { (void)Reference::create(kUser, c.agent, "req-1", c.time); })) << c.name;
  }
  const Reference longest = Reference::create(kUser, std::string(128, 'a'), "req-1", 9007199254740991);
  EXPECT_EQ(longest.target(), ReceptionistResultTarget::preview("req-1"));
  // `sameEntry` ignores the attempted flag while `==` compares it. The store needs the first kind
  // of match to find an entry again after it was marked.
  EXPECT_TRUE(longest.sameEntry(longest.asAttempted()));
  EXPECT_FALSE(longest == longest.asAttempted());
}

// Gives each test a store on a database in a directory of its own, along with raw access to the
// record behind it.
class PreviewStoreTest : public ::testing::Test {
 protected:
  // The defaults matter: two calls with the same request id build equal references, so a test can
  // name a stored entry again without keeping the object. Another time or agent makes it a
  // different entry.
  Reference ref(const std::string& request, std::int64_t time = 1000, const std::string& agent = "agent-1",
                bool attempted = false) const {
    return Reference::create(kUser, agent, request, time, attempted);
  }

  // Reads the record's text in a transaction that doesn't call `write`, which leaves the record as
  // it is. It goes around the store's parser, so it also works on records the store refuses;
  // nullopt means there is no record.
  std::optional<std::string> stored() {
    return runUntilDone(storage->transaction(
        store.recordKey(kUser),
        [](const std::optional<std::string>& current, RecordWrite&) { return current; }));
  }
  // Puts any text under the store's own key, without the checks the store makes, to set up records
  // it wouldn't write itself.
  void store_raw(std::string text) {
    runUntilDone(storage->transaction(store.recordKey(kUser), [text](const std::optional<std::string>&,
                                                                     RecordWrite& write) { write(text); }));
  }
  std::vector<Reference> entries() { return runUntilDone(store.read(kUser)); }
  // The task is created by the caller, before the `try` in storageRefusal is entered, so only a
  // failure while the task runs is counted as a refusal.
  bool refused(engine::Task<void> task) {
    return storageRefusal([&] { runUntilDone(std::move(task)); });
  }

  // Builds a result through the real parser. The request id goes into both the body and the
  // target, so the result is consistent in itself, and a mismatch with a reference is left for
  // forgetCompleted to find.
  ReceptionistCallResult result(const std::string& request, const std::string& state,
                                const std::string& agent = "agent-1") const {
    json body = {{"call_id", "call_1"}, {"preview_request_id", request}, {"revision", 2}, {"state", state}};
    // A pending result comes with status 202 and no `result` member; any other state needs the
    // full result and status 200.
    if (state != "pending") {
      body["result"] = {{"agent_id", agent},
                        {"service", "receptionist_preview"},
                        {"original_authorization",
                         {{"reservation_id", "res-1"},
                          {"authorized_credits", 12},
                          {"initial_max_duration_seconds", 600},
                          {"original_deadline", "2025-03-01T10:10:00Z"}}},
                        {"answered", true},
                        {"human_answered", false},
                        {"termination_confirmed", true},
                        {"reconciliation_required", false},
                        {"billing_pending_as_recorded", false},
                        {"capture_incomplete", false},
                        {"outcome_incomplete", true},
                        {"failure", "caller_hung_up_early"}};
    }
    return ReceptionistCallResult::fromJson(body, ReceptionistResultTarget::preview(request),
                                            state == "pending" ? 202 : 200);
  }

  // Members are initialised in the order of declaration, and each of these three uses the one
  // before it: the storage needs the directory, the store needs the storage.
  std::string dir = makeTempDir("preview");
  std::shared_ptr<TransactionalRecordStorage> storage =
      std::make_shared<SQLiteRecordStorage>("preview.db", SQLiteRecordStorage::Options{.directory = dir});
  ReceptionistPreviewRecoveryStore store{storage, kBaseUrl};
};

TEST_F(PreviewStoreTest, RecordKeyIsEnvironmentAndOwnerDigest) {
  EXPECT_EQ(store.recordKey(kUser), std::string(kBaseUrlDigest) + ":" + kUserDigest);
  // Two SHA-256 digests of 64 hex digits and the colon between them: 64 + 1 + 64 = 129.
  EXPECT_EQ(store.recordKey(kUser).size(), 129u);
  EXPECT_TRUE(storageRefusal([&] { (void)store.recordKey(""); }));
}

TEST_F(PreviewStoreTest, PrepareWritesOneEntryPerPreviewInOrder) {
  runUntilDone(store.prepare(ref("req-1")));
  // Preparing the same reference again succeeds and adds nothing, so a repeated set-up is
  // harmless; the text below has `req-1` once.
  runUntilDone(store.prepare(ref("req-1")));
  runUntilDone(store.prepare(ref("req-2", 2000)));
  // The comparison is with the exact text, so the order of the members and the absence of spaces
  // are part of the stored format.
  EXPECT_EQ(*stored(),
            R"({"version":1,"user_id":"user_1","requests":[)"
            R"({"agent_id":"agent-1","request_id":"req-1","created_at_ms":1000,"attempted":false},)"
            R"({"agent_id":"agent-1","request_id":"req-2","created_at_ms":2000,"attempted":false}]})");
  EXPECT_TRUE(refused(store.prepare(ref("req-1", 1001)))) << "a request id is never reused";
  EXPECT_TRUE(refused(store.prepare(ref("req-1", 1000, "agent-2"))));
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(PreviewStoreTest, AFullRecordTakesNoNewPreviewButRepeatsOne) {
  // Fills the record to its limit of 64 entries, `req-0` to `req-63`, with times from 1000 to
  // 1063.
  for (int i = 0; i < 64; ++i) runUntilDone(store.prepare(ref("req-" + std::to_string(i), 1000 + i)));
  const std::optional<std::string> full = stored();
  EXPECT_TRUE(refused(store.prepare(ref("req-64", 5000))));
  EXPECT_EQ(stored(), full);
  // The time has to be 1010, the 1000 + 10 that the loop gave `req-10`. With another time this
  // would be a reused request id and refused, full record or not.
  runUntilDone(store.prepare(ref("req-10", 1010)));
  EXPECT_EQ(stored(), full);
}

TEST_F(PreviewStoreTest, MarkAttemptedOnceAndOnlyAStoredEntry) {
  runUntilDone(store.prepare(ref("req-1")));
  EXPECT_TRUE(refused(store.markAttempted(ref("req-1", 1001)))) << "another time is another entry";
  runUntilDone(store.markAttempted(ref("req-1")));
  EXPECT_TRUE(entries().at(0).attempted());
  // The reference passed in is unmarked, yet the call is refused because the stored entry is
  // already marked. The same preview can't pass this step twice, which is what keeps a caller from
  // sending it again.
  EXPECT_TRUE(refused(store.markAttempted(ref("req-1"))));
  EXPECT_TRUE(refused(store.markAttempted(ref("req-9"))));
}

TEST_F(PreviewStoreTest, ForgetUnsubmittedNeverTakesAPreviewThatMayHaveBeenSent) {
  runUntilDone(store.prepare(ref("req-1")));
  runUntilDone(store.prepare(ref("req-2", 2000)));
  runUntilDone(store.markAttempted(ref("req-2", 2000)));
  // Either flag is enough for a refusal: here only the reference is marked, in the next check only
  // the stored entry is.
  EXPECT_TRUE(refused(store.forgetUnsubmitted(ref("req-1", 1000, "agent-1", true))))
      << "an attempted reference, though the stored entry is not";
  EXPECT_TRUE(refused(store.forgetUnsubmitted(ref("req-2", 2000))));
  runUntilDone(store.forgetUnsubmitted(ref("req-7")));  // nothing matched: written unchanged
  EXPECT_EQ(entries().size(), 2u);
  runUntilDone(store.forgetUnsubmitted(ref("req-1")));
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].requestId(), "req-2");
}

TEST_F(PreviewStoreTest, ForgetCompletedNeedsAFinalResultOfThatPreview) {
  runUntilDone(store.prepare(ref("req-1")));
  runUntilDone(store.markAttempted(ref("req-1")));
  // Each of the three refusals has one thing wrong: the result is still pending, it belongs to
  // another request, or it names another agent. The entry has to survive all of them.
  EXPECT_TRUE(refused(store.forgetCompleted(ref("req-1"), result("req-1", "pending"))));
  EXPECT_TRUE(refused(store.forgetCompleted(ref("req-1"), result("req-2", "incomplete"))));
  EXPECT_TRUE(refused(store.forgetCompleted(ref("req-1"), result("req-1", "incomplete", "agent-2"))));
  EXPECT_EQ(entries().size(), 1u);
  // The stored entry is marked and this reference isn't, so the entry is found without regard to
  // the flag.
  runUntilDone(store.forgetCompleted(ref("req-1"), result("req-1", "incomplete")));
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(*stored(), R"({"version":1,"user_id":"user_1","requests":[]})") << "emptied, not deleted";
}

TEST_F(PreviewStoreTest, AnEntryWithoutTheFlagMayHaveBeenSent) {
  store_raw(
      R"({"version":1,"user_id":"user_1","requests":[{"agent_id":"a","request_id":"r","created_at_ms":5}]})");
  // A missing flag is read as attempted, the cautious choice: read as false, it would let
  // forgetUnsubmitted remove a preview whose call may have gone out.
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_TRUE(entries()[0].attempted());
}

// Stored records that make every operation of the account fail, the panel's unreadable state.
struct BadRecord {
  const char* name;
  // A function, so the text is built when the test runs and not while the table is set up at
  // program start.
  std::function<std::string()> text;
};
// GoogleTest calls this to print a parameter, so a failure shows the case's name and not the bytes
// of the struct.
void PrintTo(const BadRecord& c, std::ostream* out) { *out << c.name; }

std::string recordWith(const json& requests, int version = 1, const char* user = kUser) {
  return json{{"version", version}, {"user_id", user}, {"requests", requests}}.dump();
}
// `attempted` is taken as json, not bool, so that a case can store null there.
json entry(const std::string& request, const json& attempted = false) {
  json e = {{"agent_id", "agent-1"}, {"request_id", request}, {"created_at_ms", 1000}};
  e["attempted"] = attempted;
  return e;
}
// The request ids all differ, so a record of 65 entries is refused for its length and not for a
// duplicate.
json manyEntries(int count) {
  json all = json::array();
  for (int i = 0; i < count; ++i) all.push_back(entry("req-" + std::to_string(i)));
  return all;
}

const BadRecord kBadRecords[] = {
    {"not json", [] { return std::string("{"); }},
    {"not an object", [] { return std::string("[]"); }},
    {"no requests",
     [] {
       return json{{"version", 1}, {"user_id", kUser}}.dump();
     }},
    {"version 2", [] { return recordWith(json::array(), 2); }},
    {"another user", [] { return recordWith(json::array(), 1, "user_2"); }},
    {"65 entries", [] { return recordWith(manyEntries(65)); }},
    {"duplicate request ids",
     [] {
       return recordWith({entry("req-1"), entry("req-1")});
     }},
    {"attempted null", [] { return recordWith({entry("req-1", nullptr)}); }},
    {"invalid request id", [] { return recordWith({entry("a/b")}); }},
    {"time as text",
     [] {
       // The flag is left out, which is allowed on its own, so the time given as text is the only
       // fault.
       return recordWith({{{"agent_id", "a"}, {"request_id", "r"}, {"created_at_ms", "1"}}});
     }},
    {"longer than 65536 bytes",
     [] {
       json e = entry("req-1");
       // The padding alone has 65536 bytes, so with the rest of the record around it the text is
       // past the limit.
       e["padding"] = std::string(65536, 'x');
       return recordWith({e});
     }},
};

class PreviewStoreBadRecord : public PreviewStoreTest, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(PreviewStoreBadRecord, FailsEveryOperationUntilTheUserResetsIt) {
  const std::string text = GetParam().text();
  store_raw(text);
  EXPECT_TRUE(storageRefusal([&] { (void)entries(); }));
  EXPECT_TRUE(refused(store.prepare(ref("req-9")))) << "no preview starts on top of an unreadable record";
  EXPECT_TRUE(refused(store.forgetUnsubmitted(ref("req-9"))));
  // The text must match byte for byte: the refused `prepare` and `forgetUnsubmitted` may neither
  // repair the record nor replace it, and only the reset below gets rid of it.
  EXPECT_EQ(stored(), text) << "a failed operation leaves the record";
  runUntilDone(store.resetAccount(kUser));
  // The reset deletes the record, unlike forgetting the last entry, which leaves an empty list
  // behind.
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_TRUE(entries().empty());
}

// Without this the parameterised test has no cases to run. No name function is given, so
// GoogleTest numbers the cases by their place in the table.
INSTANTIATE_TEST_SUITE_P(Records, PreviewStoreBadRecord, ::testing::ValuesIn(kBadRecords));

TEST(PreviewStoreEnvironment, AnUnusableAddressFailsEveryOperation) {
  auto storage = std::make_shared<SQLiteRecordStorage>(
      "preview.db", SQLiteRecordStorage::Options{.directory = makeTempDir("preview")});
  // Building the store with a URL that has a query must not throw, since nothing here would catch
  // it; the refusal comes with the first operation.
  ReceptionistPreviewRecoveryStore store(storage, "https://api.test/api/v1?env=1");
  const Reference ref = Reference::create(kUser, "agent-1", "req-1", 1000);
  EXPECT_TRUE(storageRefusal([&] { runUntilDone(store.prepare(ref)); }));
  EXPECT_TRUE(storageRefusal([&] { (void)runUntilDone(store.read(kUser)); }));
}

// Both stores share one storage object and so one database; only the record key keeps them apart.
// Another base URL changes the first half of the key, another user the second, and either way the
// read finds no record and returns an empty list, not an error.
TEST(PreviewStoreEnvironment, AnotherServiceNeverSeesTheRecord) {
  auto storage = std::make_shared<SQLiteRecordStorage>(
      "preview.db", SQLiteRecordStorage::Options{.directory = makeTempDir("preview")});
  ReceptionistPreviewRecoveryStore one(storage, kBaseUrl);
  ReceptionistPreviewRecoveryStore other(storage, "https://api.velmora.test/api/v1");
  runUntilDone(one.prepare(Reference::create(kUser, "agent-1", "req-1", 1000)));
  EXPECT_EQ(runUntilDone(one.read(kUser)).size(), 1u);
  EXPECT_TRUE(runUntilDone(other.read(kUser)).empty());
  EXPECT_TRUE(runUntilDone(one.read("user_2")).empty());
}

}  // namespace
}  // namespace velmora::testing
