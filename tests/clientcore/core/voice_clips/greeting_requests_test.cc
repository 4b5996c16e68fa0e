// The greeting request journal on real SQLite files: the records it refuses to read, the user-id rule, the
// store's transitions, a request that survives a restart and is sent again under its id, and the submission
// through the real API client against the fake service (refusals that delete the first attempt's record and
// those that keep it, checks, identity failures).

#include "clientcore/core/voice_clips/greeting_requests.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Checks the journal that keeps a greeting request on disk until its outcome is settled. The store
// tests work on the record itself: its exact text, its key, and the steps prepare, start,
// rejectFirst, resolve and discard. The submission tests run GreetingSubmission over that store
// and a fake service: submit() journals a request and counts the attempt, and a retry sends the
// same id again. The record goes away after a clear refusal of the first attempt, or once
// acknowledge() or discard() is called. Raw reads and writes of the stored text let the tests see
// and plant records the store would refuse.
constexpr const char* kApi = "https://api.velmora.example/api/v1";
constexpr const char* kUser = "user_1";
// A lower-case version 7 UUID; the 7 that starts the third group is the version. The refused
// records below change just the case or that digit.
constexpr const char* kRequestId = "01890a5d-ac96-774b-bcce-b302099a8057";

// Builds the text of a valid record with some fields changed. The ordered JSON keeps the keys in
// the order written here, which matters because tests compare the stored text as a whole. A known
// key is replaced in its place, and a new one is added at the end.
std::string record(json changes = json::object()) {
  nlohmann::ordered_json value{
      {"version", 1},  {"user_id", kUser}, {"request_id", kRequestId}, {"created_at_ms", 1700000000000},
      {"attempts", 1}, {"text", ""}};
  for (auto& [key, item] : changes.items()) value[key] = item;
  return value.dump();
}

// Two storages made for the same folder open the same database file, which is how a restart is
// played out.
std::shared_ptr<SQLiteRecordStorage> storageIn(const std::string& folder) {
  return std::make_shared<SQLiteRecordStorage>(std::string(kGreetingStoreName) + ".db",
                                               SQLiteRecordStorage::Options{.directory = folder});
}

class GreetingStoreTest : public ::testing::Test {
 protected:
  std::string folder = makeTempDir("greetings");
  // Built from the folder above and used by the store below, so the order of these members
  // matters.
  std::shared_ptr<SQLiteRecordStorage> storage = storageIn(folder);
  GreetingRequestStore store{storage, kApi};

  // Reads the raw text inside a transaction that writes nothing. It skips the store's decoding, so
  // records the store cannot read can be inspected too.
  std::optional<std::string> stored(const std::string& user = kUser) {
    return runUntilDone(storage->transaction(
        store.key(user), [](const std::optional<std::string>& current, RecordWrite&) { return current; }));
  }
  // Writes any text under the store's own key without validation, so a test can start from a
  // record that the store would not have written.
  void plant(std::string text, const std::string& user = kUser) {
    runUntilDone(storage->transaction(
        store.key(user), [text](const std::optional<std::string>&, RecordWrite& write) { write(text); }));
  }
};

TEST_F(GreetingStoreTest, aStoredRecordReadsBackOnlyInItsExactForm) {
  EXPECT_EQ(PendingGreetingRequest::decode(record(), kUser),
            (PendingGreetingRequest{
                .userId = kUser, .requestId = kRequestId, .createdAtMs = 1700000000000, .attempts = 1}));
  // A new request gets its own id and starts at zero attempts, since nothing has been sent yet.
  const PendingGreetingRequest made = PendingGreetingRequest::create(kUser);
  EXPECT_TRUE(journal_fields::isRequestId(made.requestId));
  // Compares the whole text, so the order of the keys is checked along with their values.
  EXPECT_EQ(made.storedText(), nlohmann::ordered_json({{"version", 1},
                                                       {"user_id", kUser},
                                                       {"request_id", made.requestId},
                                                       {"created_at_ms", made.createdAtMs},
                                                       {"attempts", 0},
                                                       {"text", ""}})
                                   .dump());
  std::string padded = record();
  // The spaces go in before the closing brace, so the JSON stays valid and holds the same six
  // fields. The total is exactly 2049 characters, which leaves length as the only ground for
  // refusal.
  padded.insert(padded.size() - 1, std::string(2049 - padded.size(), ' '));
  struct Case {
    const char* name;
    std::string text;
  };
  // Most rows change one thing in a valid record, so each shows a single rule at work. The array
  // has six elements, as many as a record has keys, so counting entries would not be enough to
  // refuse it.
  const Case refused[] = {
      {"2049 characters", padded},
      {"a seventh key", record({{"extra", 1}})},
      {"a text", record({{"text", "Hello"}})},
      {"version 2", record({{"version", 2}})},
      {"an upper-case request id", record({{"request_id", "01890A5D-AC96-774B-BCCE-B302099A8057"}})},
      {"a version-4 request id", record({{"request_id", "01890a5d-ac96-474b-bcce-b302099a8057"}})},
      {"another user", record({{"user_id", "user_2"}})},
      {"no time", record({{"created_at_ms", 0}})},
      {"33 attempts", record({{"attempts", 33}})},
      {"attempts as text", record({{"attempts", "1"}})},
      {"not JSON", "{\"version\":1,"},
      {"an array", "[1,2,3,4,5,6]"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(PendingGreetingRequest::decode(c.text, kUser), RecordStorageException);
  }
}

TEST_F(GreetingStoreTest, userIdsAndAddressesOutsideTheRulesAreRefusedBeforeTheStore) {
  // One character too long for the length tried here, a comma, a space, an empty id and a control
  // character (DEL).
  for (const std::string& user : {std::string(257, 'u'), std::string("a,b"), std::string("a b"),
                                  std::string(""), std::string("a\x7f")}) {
    EXPECT_THROW(store.key(user), RecordStorageException) << user;
    EXPECT_THROW(runUntilDone(store.prepare(user)), RecordStorageException) << user;
  }
  EXPECT_EQ(store.key(kUser).size(), 64u);
  // The key depends on the API address as well as the user, so the same user id at two services
  // has two separate records.
  EXPECT_NE(store.key(kUser), GreetingRequestStore(storage, "https://other.example/api/v1").key(kUser));
  // In turn: a scheme other than HTTP, user information in the address, a query, and an empty
  // host.
  for (const char* url :
       {"ftp://api.example/v1", "https://user@api.example/v1", "https://api.example/v1?x=1", "https:///v1"}) {
    EXPECT_THROW(GreetingRequestStore(storage, url), RecordStorageException) << url;
  }
}

TEST_F(GreetingStoreTest, theStoreKeepsOneRequestAndCountsItsAttempts) {
  // Preparing already writes the record, before anything is sent, so a crash during sending cannot
  // lose the request id.
  const PendingGreetingRequest first = runUntilDone(store.prepare(kUser));
  EXPECT_EQ(stored(), first.storedText());
  try {
    runUntilDone(store.prepare(kUser));
    ADD_FAILURE() << "a second request was journaled";
  } catch (const PendingGreetingExists& exists) {
    // The exception carries the request already journaled, which lets a caller go on with that
    // one.
    EXPECT_EQ(exists.journaled(), first);
  }
  EXPECT_EQ(stored(), first.storedText());

  // start counts from the stored record, not from the one passed in.
  PendingGreetingRequest started = runUntilDone(store.start(first));
  EXPECT_EQ(started.attempts, 1);
  started = runUntilDone(store.start(first));
  EXPECT_EQ(started.attempts, 2);
  // Two attempts are on record, so this is no longer a first refusal: the call returns false and
  // the record stays.
  EXPECT_FALSE(runUntilDone(store.rejectFirst(started)));
  EXPECT_TRUE(stored());

  // Same user but another request id. Neither starting nor resolving may touch a record that
  // belongs to a different request.
  PendingGreetingRequest other = first;
  other.requestId = kRequestId;
  EXPECT_THROW(runUntilDone(store.start(other)), PendingGreetingExists);
  EXPECT_THROW(runUntilDone(store.resolve(other)), PendingGreetingExists);
  runUntilDone(store.resolve(first));
  EXPECT_FALSE(stored());
  runUntilDone(store.resolve(first));  // nothing stored is fine
  // With no record left, a start is refused: a request has to be journaled before it may be sent.
  EXPECT_THROW(runUntilDone(store.start(first)), RecordStorageException);
}

TEST_F(GreetingStoreTest, thirtyTwoAttemptsAreTheLast) {
  plant(record({{"attempts", 31}}));
  const PendingGreetingRequest journaled = *runUntilDone(store.read(kUser));
  EXPECT_EQ(runUntilDone(store.start(journaled)).attempts, 32);
  // The limit is checked before the write, so the stored count stays at 32 and the record remains
  // readable; a count of 33 would be refused by decode().
  EXPECT_THROW(runUntilDone(store.start(journaled)), RecordStorageException);
  EXPECT_EQ(stored(), record({{"attempts", 32}}));
}

TEST_F(GreetingStoreTest, anUnreadableRecordStaysUntilDiscarded) {
  plant(record({{"version", 2}}));
  EXPECT_THROW(runUntilDone(store.read(kUser)), UnreadableGreetingRecord);
  // Preparing a new request does not overwrite a record it cannot read, because that record may
  // stand for a request already sent.
  EXPECT_THROW(runUntilDone(store.prepare(kUser)), UnreadableGreetingRecord);
  EXPECT_EQ(stored(), record({{"version", 2}}));
  runUntilDone(store.discard(kUser));
  EXPECT_FALSE(stored());
  EXPECT_NO_THROW(runUntilDone(store.prepare(kUser)));
}

// The submission through the real client against the fake service.
class GreetingSubmissionTest : public ApiClientTest {
 protected:
  GreetingSubmissionTest() { signIn(); }

  std::string folder = makeTempDir("greetings");
  // Keyed to the fake service's address. The storage is shared through the store, so a test can
  // replace the store with another on the same folder.
  std::shared_ptr<GreetingRequestStore> store =
      std::make_shared<GreetingRequestStore>(storageIn(folder), service.baseUrl() + "/api/v1");
  // Who is signed in, or empty for nobody.
  std::optional<std::string> user = kUser;
  // The idempotency keys the service received, in order. Their number is the number of generate
  // requests that reached it.
  std::vector<std::string> keys;

  // The user is read when the submission asks for it, not when it is made, so a test can change it
  // in between. Each submission starts without a pending request until it loads or submits one.
  std::unique_ptr<GreetingSubmission> submission() {
    return std::make_unique<GreetingSubmission>(
        store, [this]() -> engine::Task<std::optional<std::string>> { co_return user; });
  }
  GreetingSend send() {
    return [this](std::string id) { return api->generateVoicemailGreeting(std::move(id)); };
  }
  GreetingCheck checker() {
    return [this](std::string id) { return api->getVoicemailGreetingRequest(std::move(id)); };
  }
  // May be called again within a test to change the answer for the requests that follow. The reply
  // carries the request's own idempotency key back.
  void answerGenerate(json body, int status = 200) {
    service.onPost("/api/v1/me/voicemail/generate",
                   [this, body, status](const RecordedRequest& request, FakeReply& reply) {
                     const std::string key = request.headers.get("Idempotency-Key").value_or("");
                     keys.push_back(key);
                     reply.header("Idempotency-Key", key);
                     reply.json(body, status);
                   });
  }
};

TEST_F(GreetingSubmissionTest, aRequestSurvivesARestartAndIsSentAgainUnderItsId) {
  // A timeout does not tell whether the greeting was made, so the record has to outlive the error.
  answerGenerate({{"code", "upstream_timeout"}}, 504);
  {
    auto first = submission();
    EXPECT_THROW(runUntilDone(first->submit(false, send())), engine::http::HttpError);
    ASSERT_TRUE(first->pending());
    EXPECT_EQ(first->pending()->attempts, 1);
  }
  ASSERT_EQ(keys.size(), 1u);

  // The restarted client: a new store on the same file.
  auto reopened = std::make_shared<GreetingRequestStore>(storageIn(folder), service.baseUrl() + "/api/v1");
  store = reopened;
  auto again = submission();
  runUntilDone(again->load());
  ASSERT_TRUE(again->pending());
  EXPECT_EQ(again->pending()->requestId, keys[0]);
  // A new request is refused while this one is journaled; the journaled one is adopted.
  EXPECT_THROW(runUntilDone(again->submit(false, send())), PendingGreetingExists);
  // Still one key: the second request was turned down before anything was sent.
  EXPECT_EQ(keys.size(), 1u);

  answerGenerate({{"status", "generated"}, {"url", "https://cdn.example/greeting.wav"}});
  // True asks for a retry of the pending request, which reuses its id, so the service can
  // recognise both sends as one request.
  const json done = runUntilDone(again->submit(true, send()));
  EXPECT_EQ(done.at("status"), "generated");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1], keys[0]);
  // The record stays until the owner applied the result.
  EXPECT_EQ(runUntilDone(store->read(kUser))->attempts, 2);
  // Acknowledging is what removes the record after a success, both from the submission and from
  // the file.
  runUntilDone(again->acknowledge());
  EXPECT_FALSE(again->pending());
  EXPECT_FALSE(runUntilDone(store->read(kUser)));
}

TEST_F(GreetingSubmissionTest, onlyADefinitiveRefusalOfTheFirstAttemptDeletesTheRecord) {
  struct Case {
    const char* name;
    json body;
    int status;
    bool deletedFirst;
  };
  // Only the plain 400 and 402 delete the record. The same 402 with a reservation id keeps it, and
  // so does the 409, even though its body asks for a new request.
  const Case cases[] = {
      {"invalid greeting", {{"code", "invalid_greeting"}}, 400, true},
      {"short of credits", {{"code", "insufficient_credits"}}, 402, true},
      {"short of credits with a reservation",
       {{"code", "insufficient_credits"}, {"reservation_id", "r1"}},
       402,
       false},
      {"interrupted", {{"code", "processing_interrupted"}, {"retry_requires_new_request", true}}, 409, false},
      {"a server failure", {{"code", "internal"}}, 500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left a record, and a new submission would then fail with
    // PendingGreetingExists and never reach the service.
    runUntilDone(store->discard(kUser));
    answerGenerate(c.body, c.status);
    auto requests = submission();
    EXPECT_THROW(runUntilDone(requests->submit(false, send())), engine::http::HttpError);
    EXPECT_EQ(requests->pending().has_value(), !c.deletedFirst);
    EXPECT_EQ(runUntilDone(store->read(kUser)).has_value(), !c.deletedFirst);
    if (!c.deletedFirst) continue;
    // The same refusal to a retry keeps the record.
    answerGenerate({{"code", "upstream_timeout"}}, 504);
    EXPECT_THROW(runUntilDone(requests->submit(false, send())), engine::http::HttpError);
    answerGenerate(c.body, c.status);
    EXPECT_THROW(runUntilDone(requests->submit(true, send())), engine::http::HttpError);
    EXPECT_EQ(runUntilDone(store->read(kUser))->attempts, 2);
  }
}

TEST_F(GreetingSubmissionTest, anAnswerThatIsNotAVerifiedResultKeepsTheRecord) {
  // The status says generated but the address is empty, so success alone is not taken as a result.
  answerGenerate({{"status", "generated"}, {"url", ""}});
  auto requests = submission();
  try {
    runUntilDone(requests->submit(false, send()));
    ADD_FAILURE() << "an answer without audio was taken";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Greeting result could not be verified.");
  }
  EXPECT_TRUE(runUntilDone(store->read(kUser)));
  // A failed submission must release its busy state, or the retry below could not run.
  EXPECT_FALSE(requests->busy());

  // An answer to another request is not this one's.
  auto other = [](std::string) -> engine::Task<json> {
    co_return json{{"request_id", "someone-else"}, {"status", "generated"}, {"url", "https://cdn/g.wav"}};
  };
  EXPECT_THROW(runUntilDone(requests->submit(true, other)), StateError);
  // The retry was counted before its answer was judged, so the count is two although the answer
  // was refused.
  EXPECT_EQ(runUntilDone(store->read(kUser))->attempts, 2);
  // This new submission was never loaded, so it has nothing pending even though the file still
  // holds a record.
  EXPECT_THROW(runUntilDone(submission()->submit(true, send())), StateError)
      << "a retry without a pending request";
  user = std::nullopt;
  EXPECT_THROW(runUntilDone(submission()->load()), StateError);
}

TEST_F(GreetingSubmissionTest, aCheckReportsTheStateAndNeverChangesTheJournal) {
  auto requests = submission();
  EXPECT_FALSE(runUntilDone(requests->check(checker())));
  EXPECT_TRUE(service.requests().empty()) << "a check without a pending request asked the service";

  answerGenerate({{"code", "upstream_timeout"}}, 504);
  EXPECT_THROW(runUntilDone(requests->submit(false, send())), engine::http::HttpError);
  // The handler reads both variables by reference, so each assignment below changes the next
  // answer.
  json answer;
  int status = 200;
  service.onGet("/api/v1/me/voicemail/requests/:id", [&](const RecordedRequest& request, FakeReply& reply) {
    json body = answer;
    // Only successful answers name the request, with the id taken from the path, so they pass as
    // answers to the request being checked.
    if (status == 200) body["request_id"] = request.params.at("id");
    reply.json(body, status);
  });
  answer = {{"state", "output_saved"}};
  EXPECT_EQ(runUntilDone(requests->check(checker()))->at("state"), "output_saved");
  // This code with a 404 means the service does not know the request, which gives an empty result.
  // The next case has the same status with a general code and is an error.
  answer = {{"code", "greeting_request_not_found"}};
  status = 404;
  EXPECT_FALSE(runUntilDone(requests->check(checker())));
  answer = {{"code", "not_found"}};
  EXPECT_THROW(runUntilDone(requests->check(checker())), engine::http::HttpError);
  // A state the client does not know is refused, not passed on to the caller.
  answer = {{"state", "exploded"}};
  status = 200;
  EXPECT_THROW(runUntilDone(requests->check(checker())), StateError);
  // Still the one attempt from the submission: none of the checks was counted, and none removed
  // the record.
  EXPECT_EQ(runUntilDone(store->read(kUser))->attempts, 1);
}

}  // namespace
}  // namespace velmora::testing
