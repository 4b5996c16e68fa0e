// The job submission journal on a real SQLite file (the record's rules and bounds, its stored form, the five
// transactions) and idempotent job creation against the fake service: the reply-identity matrix, which
// refusals drop the entry, the look-up before a re-send, the unresolved-request rule, the kept calling-window
// confirmation and the confirmation wrapper itself.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/utils/sha256.h"
#include "clientcore/features/jobs/api/jobs_requests.h"
#include "clientcore/features/jobs/state/calling_window_prompt.h"
#include "clientcore/features/jobs/state/job_creation_submission.h"
#include "clientcore/features/jobs/state/job_submission_store.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;
using testing::ApiClientTest;
using testing::FakeReply;
using testing::makeTempDir;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// The canonical texts and the reordered body below spell this id out again, so a change here has
// to be made there as well.
constexpr const char* kRequestId = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b";
// Also a valid version 7 id. It differs from kRequestId in the first digit of the fourth group and
// in the last digit.
constexpr const char* kOtherRequestId = "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c";
// Tells apart two journal entries made for the same request. Unlike the request id, it may be a
// version 4 UUID.
constexpr const char* kJournalId = "3b241101-e2bb-4255-8caf-4136c566a962";
constexpr const char* kUser = "user_1";

json jobBody(const std::string& objective = "Book a table", const char* requestId = kRequestId) {
  return {{"request_id", requestId},
          {"mission", {{"objective", objective}}},
          {"targets", {{{"name", "Trattoria"}, {"phone", "+14155550100"}}}}};
}

// The time and the journal id are fixed, so two calls with the same arguments give equal records.
// The tests rely on this when they compare a stored entry with a fresh record() or start an entry
// they prepared through an earlier call.
PendingJobSubmission record(const json& body = jobBody(), int attempts = 0,
                            const char* requestId = kRequestId) {
  return PendingJobSubmission::create(body, requestId, kUser, attempts, 1700000000000, kJournalId);
}

class JobSubmissionStoreTest : public ::testing::Test {
 protected:
  // Declared before file and store, whose initializers depend on it. File is a member of its own
  // so that a test can open a second environment on the same database.
  std::string dir = makeTempDir("job-journal");
  std::shared_ptr<SQLiteRecordStorage> file = std::make_shared<SQLiteRecordStorage>(
      "job_submissions_v1.db", SQLiteRecordStorage::Options{.directory = dir});
  std::shared_ptr<JobSubmissionStore> store =
      std::make_shared<JobSubmissionStore>(std::make_shared<EnvironmentJobSubmissionStorage>(file, "env"));

  // The stored text under the account's full key, as another client version would find it.
  std::optional<std::string> raw() {
    // The callback returns the current text and never calls write, so looking does not change the
    // entry. The result is empty when nothing is stored under the key.
    engine::Task<std::optional<std::string>> reading =
        file->transaction("env:" + utils::sha256Hex(kUser),
                          [](const std::optional<std::string>& current, RecordWrite&) { return current; });
    return runUntilDone(std::move(reading));
  }
  // Replaces whatever is stored without any of the record's checks, so a test can plant damaged
  // text or a record that would take many transactions to reach.
  void writeRaw(std::string text) {
    engine::Task<void> writing =
        file->transaction("env:" + utils::sha256Hex(kUser),
                          [text](const std::optional<std::string>&, RecordWrite& write) { write(text); });
    runUntilDone(std::move(writing));
  }
};

TEST_F(JobSubmissionStoreTest, TheRecordsRulesAndBounds) {
  // The body's canonical form around its bound: {"pad":"…","request_id":"…"}.
  const std::size_t overhead = json({{"pad", ""}, {"request_id", kRequestId}}).dump().size();
  // The overhead is the 62 bytes of the body with an empty pad, so padded(100) gets 38 times 'x'
  // and dumps to exactly 100 bytes. The letter needs no escaping, which would add bytes. A size
  // below the overhead would wrap around, as the subtraction is unsigned.
  const auto padded = [&](std::size_t size) {
    return json({{"pad", std::string(size - overhead, 'x')}, {"request_id", kRequestId}});
  };
  EXPECT_NO_THROW(record(padded(kMaxJobSubmissionBodyBytes)));
  EXPECT_THROW(record(padded(kMaxJobSubmissionBodyBytes + 1)), RecordStorageException);
  // Both ends of the range are covered: 32 is the last accepted count, while 33 and -1 are
  // refused.
  EXPECT_NO_THROW(record(jobBody(), 32));
  EXPECT_THROW(record(jobBody(), 33), RecordStorageException);
  EXPECT_THROW(record(jobBody(), -1), RecordStorageException);

  // A comma, a space, a control character, one character too many, nothing at all, and DEL.
  for (const std::string& user : {std::string("a,b"), std::string("a b"), std::string("a\tb"),
                                  std::string(257, 'u'), std::string(), std::string("a\x7f")}) {
    EXPECT_THROW(PendingJobSubmission::create(jobBody(), kRequestId, user), RecordStorageException) << user;
    // The store checks the id too, so a bad one fails even though nothing is stored for it.
    EXPECT_THROW(runUntilDone(store->read(user)), RecordStorageException) << user;
  }
  EXPECT_NO_THROW(PendingJobSubmission::create(jobBody(), kRequestId, std::string(256, 'u')));
  // Letters outside ASCII are allowed; only certain characters and the length are restricted.
  EXPECT_NO_THROW(PendingJobSubmission::create(jobBody(), kRequestId, "ユーザー"));

  const std::string upper = "0190A0B2-7C3D-7E4F-8A5B-6C7D8E9F0A1B";
  const std::string v4 = "0190a0b2-7c3d-4e4f-8a5b-6c7d8e9f0a1b";
  // The body carries the same upper-case id, so the mismatch rule cannot be what refuses it: the
  // spelling alone is.
  EXPECT_THROW(PendingJobSubmission::create(jobBody("x", upper.c_str()), upper, kUser),
               RecordStorageException);
  EXPECT_THROW(PendingJobSubmission::create(jobBody("x", v4.c_str()), v4, kUser), RecordStorageException);
  // The body must carry the record's own request id.
  EXPECT_THROW(PendingJobSubmission::create(jobBody("x", kOtherRequestId), kRequestId, kUser),
               RecordStorageException);
  // The last argument is the creation time, and 0 is not accepted. The next case passes 1 and
  // fails on its journal id.
  EXPECT_THROW(PendingJobSubmission::create(jobBody(), kRequestId, kUser, 0, 0), RecordStorageException);
  EXPECT_THROW(PendingJobSubmission::create(jobBody(), kRequestId, kUser, 0, 1, "not-a-uuid"),
               RecordStorageException);
}

TEST_F(JobSubmissionStoreTest, TheStoredFormIsCanonical) {
  struct Row {
    json body;
    const char* canonical;
  };
  // Members sort by UTF-16 code units: U+FF61 (one unit, 0xFF61) sorts after U+1F600 (0xD83D 0xDE00),
  // although its UTF-8 bytes sort first.
  const Row rows[] = {
      {{{"request_id", kRequestId}, {"b", 1}, {"a", {{"z", true}, {"y", nullptr}}}},
       R"({"a":{"y":null,"z":true},"b":1,"request_id":"0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b"})"},
      {{{"request_id", kRequestId}, {"\xef\xbd\xa1", 1}, {"\xf0\x9f\x98\x80", 2}},
       "{\"request_id\":\"0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b\",\"\xf0\x9f\x98\x80\":2,\"\xef\xbd\xa1\":1}"},
      {{{"request_id", kRequestId}, {"t", "Zürich \"q\"\n"}, {"l", {3, {{"b", 1}, {"a", 2}}}}},
       R"({"l":[3,{"a":2,"b":1}],"request_id":"0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b","t":"Zürich \"q\"\n"})"},
  };
  // For each row the canonical text must match byte for byte, the hash must be taken over that
  // text, and encoding followed by decoding must give the record back. In the first row "b" moves
  // behind "a" and the nested "z" behind "y"; in the last row the array keeps its order while the
  // object inside it is sorted.
  for (const Row& row : rows) {
    const PendingJobSubmission one = record(row.body);
    EXPECT_EQ(one.canonicalBody(), row.canonical);
    EXPECT_EQ(one.bodyHash(), utils::sha256Hex(row.canonical));
    EXPECT_EQ(PendingJobSubmission::decode(one.encode(), kUser), one);
  }
  const PendingJobSubmission one = record();
  // The members have a fixed order that is not alphabetical, and the body is embedded as its
  // canonical JSON, not as a quoted string. A change to either would alter the form of records
  // already on disk.
  EXPECT_EQ(one.encode(), std::string(R"({"version":1,"user_id":"user_1","request_id":")") + kRequestId +
                              R"(","created_at_ms":1700000000000,"attempts":0,"journal_id":")" + kJournalId +
                              R"(","body":)" + one.canonicalBody() + R"(,"body_hash":")" + one.bodyHash() +
                              "\"}");
  // The same content in another order is the same request.
  json reordered = json::parse(R"({"targets":[{"phone":"+14155550100","name":"Trattoria"}],
      "mission":{"objective":"Book a table"},"request_id":"0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b"})");
  // Attempts, time and journal id all differ from the first record. None of them takes part in
  // sameRequest, which is about the request and not about its entry.
  const PendingJobSubmission same = PendingJobSubmission::create(reordered, kRequestId, kUser, 3, 5,
                                                                 "11111111-1111-4111-8111-111111111111");
  EXPECT_EQ(same.bodyHash(), one.bodyHash());
  EXPECT_TRUE(same.sameRequest(one));
  EXPECT_FALSE(record(jobBody("Other")).sameRequest(one));
}

TEST_F(JobSubmissionStoreTest, AStoredRecordThatDoesNotDecodeFailsEveryOperation) {
  const std::string good = record().encode();
  // Changes one value of a valid record and keeps the others, so each altered text is wrong in one
  // known value.
  const auto altered = [&](const char* key, json value) {
    json text = json::parse(good);
    text[key] = std::move(value);
    return text.dump();
  };
  // The hash has the right length but does not fit the body, and the user id does not belong to
  // the key the text is stored under. The attempts fail once by range and once by type, and the
  // time because it is not a whole number. The last text is one byte over the size bound.
  const std::string bad[] = {
      altered("body_hash", std::string(64, '0')),
      altered("version", 2),
      altered("user_id", "user_2"),
      altered("attempts", 33),
      altered("attempts", "1"),
      altered("created_at_ms", 1.5),
      "not json",
      "[]",
      std::string(kMaxJobSubmissionRecordBytes + 1, ' '),
  };
  for (const std::string& text : bad) {
    writeRaw(text);
    EXPECT_THROW(runUntilDone(store->read(kUser)), RecordStorageException) << text.substr(0, 80);
    EXPECT_THROW(runUntilDone(store->prepare(record())), RecordStorageException);
    EXPECT_THROW(runUntilDone(store->clear(record())), RecordStorageException);
    // None of the three operations repairs or deletes what it cannot read, so the text is still
    // there for the user to decide on.
    EXPECT_EQ(raw(), text) << "left as it was";
  }
  // The user's explicit way out.
  runUntilDone(store->discard(kUser));
  EXPECT_FALSE(raw().has_value());
}

TEST_F(JobSubmissionStoreTest, TheFiveTransactions) {
  EXPECT_FALSE(runUntilDone(store->read(kUser)).has_value());
  // An attempt can only be counted on a stored entry, so prepare has to come before start.
  EXPECT_THROW(runUntilDone(store->start(record())), RecordStorageException) << "nothing prepared";

  // An empty result means that the entry was newly stored. A record in the result is the one that
  // was already there.
  EXPECT_FALSE(runUntilDone(store->prepare(record())).has_value());
  // Prepared again (another journal id, more attempts): the stored entry comes back unchanged.
  const PendingJobSubmission again = PendingJobSubmission::create(jobBody(), kRequestId, kUser, 5, 9,
                                                                  "11111111-1111-4111-8111-111111111111");
  // The stored entry wins: it keeps 0 attempts and its own journal id, not the 5 attempts of the
  // new record.
  EXPECT_EQ(runUntilDone(store->prepare(again)), record());
  // A different request is refused with the stored one, and nothing is written.
  try {
    runUntilDone(store->prepare(record(jobBody("Other"))));
    ADD_FAILURE() << "no refusal";
  } catch (const PendingJobSubmissionExists& exists) {
    EXPECT_EQ(exists.pending(), record());
  }
  // Start is stricter than prepare. The request is the same, but the journal id must also match,
  // so one entry cannot count attempts for another.
  EXPECT_THROW(runUntilDone(store->start(again)), PendingJobSubmissionExists) << "another journal id";

  // Start writes the raised count and returns the updated record, here from 0 to 1. The argument
  // itself stays at 0.
  const PendingJobSubmission started = runUntilDone(store->start(record()));
  EXPECT_EQ(started.attempts(), 1);
  EXPECT_EQ(runUntilDone(store->read(kUser)), started);

  // Reject deletes only after a first attempt, and only that entry.
  EXPECT_FALSE(runUntilDone(store->reject(runUntilDone(store->start(started)))));
  EXPECT_EQ(runUntilDone(store->read(kUser))->attempts(), 2);
  // The record passed in says 1 attempt, but the count in the file decides.
  EXPECT_FALSE(runUntilDone(store->reject(started))) << "the stored entry is at 2";
  // Clear goes by the request alone: the other journal id and the 5 attempts of this record do not
  // stop it.
  runUntilDone(store->clear(again));
  EXPECT_FALSE(runUntilDone(store->read(kUser)).has_value());
  // True means that no entry is left, so rejecting against an empty journal succeeds.
  EXPECT_TRUE(runUntilDone(store->reject(started))) << "nothing stored";

  runUntilDone(store->prepare(record()));
  const PendingJobSubmission first = runUntilDone(store->start(record()));
  // Equal to the stored entry in request, attempts and time, so only the journal id can make the
  // reject below fail.
  const PendingJobSubmission otherEntry = PendingJobSubmission::create(
      jobBody(), kRequestId, kUser, 1, 1700000000000, "11111111-1111-4111-8111-111111111111");
  EXPECT_FALSE(runUntilDone(store->reject(otherEntry)));
  EXPECT_TRUE(runUntilDone(store->reject(first)));
  EXPECT_FALSE(runUntilDone(store->read(kUser)).has_value());

  // 32 attempts is the last; a 33rd start fails and the record keeps 32.
  writeRaw(record(jobBody(), 32).encode());
  EXPECT_THROW(runUntilDone(store->start(record(jobBody(), 32))), RecordStorageException);
  EXPECT_EQ(runUntilDone(store->read(kUser))->attempts(), 32);
  // Clear also refuses to remove a different request, so a late answer to one job cannot delete
  // the entry of another.
  EXPECT_THROW(runUntilDone(store->clear(record(jobBody("Other")))), PendingJobSubmissionExists);
}

// Both stores share one database file. The environment prefix and the hashed user id in the key
// are what keep their entries apart.
TEST_F(JobSubmissionStoreTest, AnotherEnvironmentOrUserSeesAnotherKey) {
  runUntilDone(store->prepare(record()));
  JobSubmissionStore elsewhere(std::make_shared<EnvironmentJobSubmissionStorage>(file, "other-env"));
  EXPECT_FALSE(runUntilDone(elsewhere.read(kUser)).has_value());
  EXPECT_FALSE(runUntilDone(store->read("user_2")).has_value());
  EXPECT_TRUE(runUntilDone(store->read(kUser)).has_value());
}

// Creation against the fake service, with the real REST client.
class JobCreationTest : public ApiClientTest {
 protected:
  // The n-th POST gets the n-th element of postReplies, and later ones get created(). With a
  // single 503 in the list, the first send fails and the re-send succeeds, which is how most tests
  // here produce an unresolved request.
  JobCreationTest() {
    signIn();
    service.onPost("/api/v1/me/jobs", [this](const RecordedRequest& request, FakeReply& reply) {
      posted.push_back(json::parse(request.body));
      // Look-ups add to the same list, so keys shows the order of POST and GET together and that
      // both carry the key.
      keys.push_back(request.headers.get("Idempotency-Key").value_or(""));
      modes.push_back(request.headers.get("X-Velmora-Job-Id-Mode").value_or(""));
      // The request was appended above, so the first POST has index 0. A test that sets new
      // replies midway must clear posted, or the index would run on from the earlier sends.
      const std::size_t at = posted.size() - 1;
      if (at < postReplies.size() && postReplies[at].second != 200) {
        reply.json(postReplies[at].first, postReplies[at].second);
      } else if (at < postReplies.size()) {
        reply.json(postReplies[at].first);
      } else {
        reply.json(created());
      }
    });
    service.onGet("/api/v1/me/jobs/requests/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      lookedUp.push_back(request.params.at("id"));
      keys.push_back(request.headers.get("Idempotency-Key").value_or(""));
      reply.json(lookupReply.first, lookupReply.second);
    });
  }

  // Echoes the request id, without which "job_1" would not be accepted as the answer to this
  // request.
  static json created() { return {{"job_id", "job_1"}, {"request_id", kRequestId}, {"total_targets", 1}}; }
  static engine::Task<std::optional<std::string>> user() { co_return std::string(kUser); }

  // Each call makes a separate instance on the same store, so two of them stand for two wizards
  // sharing a journal.
  std::shared_ptr<JobCreationSubmission> submission(std::optional<std::string> id = std::string(kRequestId)) {
    return JobCreationSubmission::make(store, user, std::move(id));
  }
  JobCreationSubmission::Lookup lookup() {
    return [client = api](std::string id) { return getJobRequest(client, std::move(id)); };
  }
  JobCreationSubmission::Send send() {
    return [client = api](json body) { return createJob(client, std::move(body)); };
  }
  JobCreationReply submit(JobCreationSubmission& one, json body = jobBody()) {
    return runUntilDone(one.submit(std::move(body), lookup(), send()));
  }
  std::optional<PendingJobSubmission> journaled() { return runUntilDone(store->read(kUser)); }
  // Rethrows to get the type back, since an exception_ptr cannot be inspected directly. A failure
  // that is not an HTTP error gives an empty result. The pointer must not be null, as rethrowing
  // null is undefined.
  static std::optional<int> statusOf(const std::exception_ptr& failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const engine::http::HttpError& error) {
      return error.statusCode();
    } catch (...) {
      return std::nullopt;
    }
  }
  // Null means that the submit succeeded. Some tests ignore the result because they only need the
  // unresolved entry that a failed send leaves behind.
  std::exception_ptr failureOf(JobCreationSubmission& one, json body = jobBody()) {
    try {
      submit(one, std::move(body));
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }

  std::string dir = makeTempDir("job-create");
  // Built directly on the SQLite storage, without the environment wrapper of the journal tests.
  // The member dir must stay above it, as the initializer uses it.
  std::shared_ptr<JobSubmissionStore> store =
      std::make_shared<JobSubmissionStore>(std::make_shared<SQLiteRecordStorage>(
          "job_submissions_v1.db", SQLiteRecordStorage::Options{.directory = dir}));
  std::vector<std::pair<json, int>> postReplies;
  std::pair<json, int> lookupReply{{{"code", "job_request_not_found"}}, 404};
  std::vector<json> posted;
  std::vector<std::string> keys;
  std::vector<std::string> modes;
  std::vector<std::string> lookedUp;
};

TEST_F(JobCreationTest, ACreatedJobIsSentOnceUnderItsRequestIdAndLeavesNoEntry) {
  auto one = submission();
  const JobCreationReply reply = submit(*one);
  EXPECT_EQ(reply.jobId, "job_1");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], jobBody());
  // One key for one POST: a first attempt has nothing to ask about, so no look-up comes before it.
  EXPECT_EQ(keys, std::vector<std::string>{kRequestId});
  EXPECT_EQ(modes, std::vector<std::string>{"server"});
  EXPECT_TRUE(lookedUp.empty());
  EXPECT_FALSE(journaled().has_value());
  // The entry has to go from the instance as well as from the file, or the next submit would treat
  // the request as unresolved.
  EXPECT_FALSE(one->pending().has_value());
}

TEST_F(JobCreationTest, TheReplyIdentityMatrix) {
  struct Row {
    const char* name;
    json reply;
    bool accepted;
  };
  // A reply needs a job id that is a string, and it must be tied to the request: either the echoed
  // request id matches, or the job id is itself the request id. Both spellings of the member names
  // are read.
  const Row rows[] = {
      {"own job id, echoed request id", {{"job_id", "job_9"}, {"request_id", kRequestId}}, true},
      {"own job id in PascalCase, echoed", {{"JobId", "job_9"}, {"RequestId", kRequestId}}, true},
      {"own job id, no request id", {{"job_id", "job_9"}}, false},
      {"own job id, empty request id", {{"job_id", "job_9"}, {"request_id", ""}}, false},
      {"job id is the request id, none echoed", {{"job_id", kRequestId}}, true},
      {"echoed request id, no job id", {{"request_id", kRequestId}}, false},
      {"numeric job id", {{"job_id", 7}, {"request_id", kRequestId}}, false},
      {"another request echoed", {{"job_id", "job_9"}, {"request_id", kOtherRequestId}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A refused row leaves its entry behind. Without the discard the next row would not begin as a
    // first attempt.
    runUntilDone(store->discard(kUser));
    posted.clear();
    postReplies = {{row.reply, 200}};
    auto one = submission();
    if (row.accepted) {
      EXPECT_EQ(submit(*one), JobCreationReply::fromJson(row.reply));
      EXPECT_FALSE(journaled().has_value());
    } else {
      // The service answered 200, so it may well have made a job. The reply cannot be tied to the
      // request, so the entry stays at its one attempt and can be looked up.
      EXPECT_THROW(submit(*one), StateError);
      ASSERT_TRUE(journaled().has_value()) << "the entry stays";
      EXPECT_EQ(journaled()->attempts(), 1);
    }
  }
}

TEST_F(JobCreationTest, OnlyADefinitiveRefusalOfTheFirstAttemptDropsTheEntry) {
  struct Row {
    json body;
    int status;
    bool dropped;
  };
  // A 422, 403 or 429 refuses the request outright. A 409 does so only for the calling window, and
  // there the code member outranks error: with "conflict" in code, the matching error text does
  // not count and the entry is kept. After a 404 or 503 the outcome is open.
  const Row rows[] = {
      {{{"error", "invalid"}}, 422, true},
      {{{"error", "forbidden"}}, 403, true},
      {{{"error", "slow down"}}, 429, true},
      {{{"code", "calling_window_confirmation"}}, 409, true},
      {{{"error", "calling_window_confirmation"}}, 409, true},
      {{{"code", "conflict"}, {"error", "calling_window_confirmation"}}, 409, false},
      {{{"error", "gone"}}, 404, false},
      {{{"error", "down"}}, 503, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body.dump() + " " + std::to_string(row.status));
    runUntilDone(store->discard(kUser));
    postReplies = {{row.body, row.status}};
    posted.clear();
    auto one = submission();
    const std::exception_ptr failure = failureOf(*one);
    // The caller sees the service's own status whether or not the entry was dropped.
    EXPECT_EQ(statusOf(failure), row.status);
    EXPECT_EQ(journaled().has_value(), !row.dropped);
    EXPECT_EQ(one->pending().has_value(), !row.dropped);
  }

  // After a dropped first attempt the same request journals anew and starts again from 1.
  runUntilDone(store->discard(kUser));
  // The first send is refused for good and the second fails with an open outcome, so the two sends
  // end with one entry.
  postReplies = {{{{"error", "invalid"}}, 422}, {{{"error", "down"}}, 503}};
  posted.clear();
  auto one = submission();
  failureOf(*one);
  EXPECT_FALSE(journaled().has_value());
  EXPECT_EQ(statusOf(failureOf(*one)), 503);
  // A count of 1 and not 2 shows that the second send made a new entry.
  EXPECT_EQ(journaled()->attempts(), 1);
  EXPECT_EQ(posted.size(), 2u);
}

TEST_F(JobCreationTest, ARefusalOfALaterAttemptKeepsTheEntry) {
  runUntilDone(store->prepare(record()));
  // Leaves the entry at 1 attempt with no answer known, the state in which a crashed client leaves
  // it.
  const PendingJobSubmission started = runUntilDone(store->start(record()));
  auto restored = JobCreationSubmission::restore(started, store, user);
  postReplies = {{{{"error", "invalid"}}, 422}};
  EXPECT_EQ(statusOf(failureOf(*restored)), 422);
  EXPECT_EQ(lookedUp, std::vector<std::string>{kRequestId}) << "the service was asked first";
  ASSERT_TRUE(journaled().has_value());
  // The look-up found nothing, so the send counted as attempt 2. The same 422 would drop a first
  // attempt, but here it says nothing about what became of the earlier one.
  EXPECT_EQ(journaled()->attempts(), 2);
}

TEST_F(JobCreationTest, AnUnresolvedRequestIsLookedUpBeforeItIsSentAgain) {
  postReplies = {{{{"error", "down"}}, 503}};
  auto one = submission();
  EXPECT_EQ(statusOf(failureOf(*one)), 503);

  // Never received: the same body goes again under the same key.
  const JobCreationReply reply = submit(*one);
  EXPECT_EQ(reply.jobId, "job_1");
  EXPECT_EQ(lookedUp, std::vector<std::string>{kRequestId});
  EXPECT_EQ(posted.size(), 2u);
  // In order of arrival: the failed POST, the look-up and the second POST. The shared key is what
  // lets the service recognize the repeat.
  EXPECT_EQ(keys, (std::vector<std::string>{kRequestId, kRequestId, kRequestId}));
  EXPECT_FALSE(journaled().has_value());
}

TEST_F(JobCreationTest, AReceivedRequestIsAnsweredByTheLookUp) {
  postReplies = {{{{"error", "down"}}, 503}};
  auto one = submission();
  failureOf(*one);
  // Set after the failed send, as if the service had made the job and only its answer was lost.
  lookupReply = {created(), 200};
  const JobCreationReply reply = submit(*one);
  EXPECT_EQ(reply.jobId, "job_1");
  EXPECT_EQ(reply.requestId, kRequestId);
  EXPECT_EQ(posted.size(), 1u) << "never sent twice";
  EXPECT_FALSE(journaled().has_value());
}

TEST_F(JobCreationTest, ALookUpFailureOtherThanNotFoundSendsNothing) {
  postReplies = {{{{"error", "down"}}, 503}};
  auto one = submission();
  failureOf(*one);
  // A 404 without the job_request_not_found code does not prove that the request never arrived.
  // Sending on the status alone could create a second job.
  lookupReply = {{{"error", "not here"}}, 404};
  EXPECT_EQ(statusOf(failureOf(*one)), 404);
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_TRUE(journaled().has_value());
}

TEST_F(JobCreationTest, ADifferentDraftIsRefusedWhileOneIsUnresolved) {
  postReplies = {{{{"error", "down"}}, 503}};
  auto one = submission();
  failureOf(*one);
  try {
    // The id is unchanged but the content is not. Sending it would put a different job under a key
    // the service may already have used.
    submit(*one, jobBody("Something else"));
    ADD_FAILURE() << "sent";
  } catch (const StateError& error) {
    EXPECT_EQ(std::string(error.what()),
              std::string("The previous job submission is unresolved. Restore its original details or check "
                          "request ") +
                  kRequestId + " before creating another.");
  }
  EXPECT_EQ(posted.size(), 1u);
  // An instance is bound to the id it was made with, so a body carrying another id is turned away
  // as well.
  EXPECT_THROW(submit(*one, jobBody("x", kOtherRequestId)), StateError) << "another identity";

  // Another instance (a second wizard) meets the journaled request and is handed it.
  auto other = submission(std::string(kOtherRequestId));
  // This instance has no unresolved request of its own. It meets the other one only in the
  // journal, so it gets PendingJobSubmissionExists with the record and not a StateError.
  try {
    submit(*other, jobBody("Other", kOtherRequestId));
    ADD_FAILURE() << "sent";
  } catch (const PendingJobSubmissionExists& exists) {
    EXPECT_EQ(exists.pending().requestId(), kRequestId);
  }
  EXPECT_FALSE(other->pending().has_value()) << "nothing of its own was journaled";
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(JobCreationTest, AConfirmedCallingWindowIsKeptForTheSameDraft) {
  postReplies = {{{{"error", "down"}}, 503}};
  auto one = submission();
  // The flag is part of the body, so it is journaled with the first attempt. The later draft
  // without it still counts as the same one, and the user is not asked again.
  json confirmed = jobBody();
  confirmed["scheduling"] = {{"ignore_calling_window", true}};
  failureOf(*one, confirmed);
  // The same draft sent again without the flag goes with it.
  submit(*one);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1]["scheduling"]["ignore_calling_window"], true);
}

TEST_F(JobCreationTest, RecoverWithoutAnEntryAsksNothing) {
  auto one = submission();
  EXPECT_FALSE(runUntilDone(one->recover(lookup())).has_value());
  EXPECT_TRUE(lookedUp.empty());

  postReplies = {{{{"error", "down"}}, 503}};
  failureOf(*one);
  // The same empty result as without an entry, but here the service was asked. The entry stays,
  // which is why the next recover can still find the job.
  EXPECT_FALSE(runUntilDone(one->recover(lookup())).has_value()) << "never received";
  lookupReply = {created(), 200};
  const std::optional<JobCreationReply> found = runUntilDone(one->recover(lookup()));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->jobId, "job_1");
  // A found job resolves the request, just as an answered send does.
  EXPECT_FALSE(journaled().has_value());
}

TEST_F(JobCreationTest, OneOperationAtATime) {
  auto one = submission();
  postReplies = {{created(), 200}};
  bool done = false;
  // The task and the flag are parameters and not captures, because a coroutine keeps its
  // parameters in its frame while captures die with the lambda object. The flag is a reference, so
  // it must outlive the spawned work.
  const auto finish = [](engine::Task<JobCreationReply> task, bool& flag) -> engine::Task<void> {
    co_await std::move(task);
    flag = true;
  };
  // The task runs up to its first wait before spawn returns, so the instance is already busy on
  // the next line.
  engine::spawn(finish(one->submit(jobBody(), lookup(), send()), done));
  ASSERT_TRUE(one->busy());
  // Submit and recover share one guard. The refused calls do not disturb the one under way, which
  // still finishes below.
  EXPECT_THROW(runUntilDone(one->submit(jobBody(), lookup(), send())), StateError);
  EXPECT_THROW(runUntilDone(one->recover(lookup())), StateError);
  // The spawned task refers to local variables, so the test must wait for its end before it
  // returns.
  ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
  EXPECT_EQ(posted.size(), 1u);
}

TEST(CallingWindowConfirmation, AsksOnceAndSendsOnceMore) {
  using engine::http::HttpError;
  using engine::http::HttpErrorKind;
  // Builds the error that the REST client would throw for such an answer, so the parser can be
  // tested without a service.
  const auto refusal = [](int status, json body) {
    engine::http::HttpResponse response;
    response.statusCode = status;
    response.data = std::move(body);
    return std::make_exception_ptr(HttpError(HttpErrorKind::badResponse, "refused", {}, response));
  };
  EXPECT_EQ(CallingWindowPrompt::tryParse(
                refusal(409, {{"code", "calling_window_confirmation"}, {"local_time", "3:10 AM"}})),
            (CallingWindowPrompt{"3:10 AM"}));
  // A null code counts as absent, so the error member is read. Without local_time the prompt is
  // still recognized, with an empty time.
  EXPECT_EQ(CallingWindowPrompt::tryParse(
                refusal(409, {{"code", nullptr}, {"error", "calling_window_confirmation"}})),
            CallingWindowPrompt{});
  EXPECT_FALSE(CallingWindowPrompt::tryParse(refusal(409, {{"code", "other"}})));
  // The right code under another status is not a prompt; only a 409 is.
  EXPECT_FALSE(CallingWindowPrompt::tryParse(refusal(400, {{"code", "calling_window_confirmation"}})));
  EXPECT_FALSE(CallingWindowPrompt::tryParse(std::make_exception_ptr(std::runtime_error("x"))));

  struct Row {
    std::exception_ptr firstFailure;
    bool accept;
    std::vector<bool> sent;  // the flag of each request
    bool asked;
    bool result;
  };
  // No refusal: one request, no question, a result. Declined: one request, a question, no result.
  // Accepted: a second request with the flag set to true, and its result.
  const Row rows[] = {
      {nullptr, true, {false}, false, true},
      {refusal(409, {{"code", "calling_window_confirmation"}}), false, {false}, true, false},
      {refusal(409, {{"code", "calling_window_confirmation"}}), true, {false, true}, true, true},
  };
  for (const Row& row : rows) {
    std::vector<bool> sent;
    bool asked = false;
    const std::function<engine::Task<bool>(const CallingWindowPrompt&)> confirm =
        [&](const CallingWindowPrompt&) -> engine::Task<bool> {
      asked = true;
      co_return row.accept;
    };
    const std::function<engine::Task<int>(bool)> request = [&](bool ignore) -> engine::Task<int> {
      sent.push_back(ignore);
      // Only the request without the flag fails, so the accepted row gets 7 from its second call.
      if (!ignore && row.firstFailure) std::rethrow_exception(row.firstFailure);
      co_return 7;
    };
    const std::optional<int> result = runUntilDone(runWithCallingWindowConfirm<int>(confirm, request));
    // Declining gives an empty result and not an exception, so a caller can tell it from a
    // failure.
    EXPECT_EQ(result.has_value(), row.result);
    EXPECT_EQ(sent, row.sent);
    EXPECT_EQ(asked, row.asked);
  }
  // Another refusal is thrown without a question.
  bool asked = false;
  const std::function<engine::Task<bool>(const CallingWindowPrompt&)> confirm =
      [&](const CallingWindowPrompt&) -> engine::Task<bool> {
    asked = true;
    co_return true;
  };
  const std::exception_ptr other = refusal(409, {{"code", "conflict"}});
  const std::function<engine::Task<int>(bool)> failing = [&](bool) -> engine::Task<int> {
    std::rethrow_exception(other);
    // Never reached, but it makes the lambda a coroutine, so the exception travels through the
    // task. Without it the throw would leave the call itself.
    co_return 0;
  };
  // The wrapper passes on a 409 with another code unchanged, so the caller still sees the
  // HttpError.
  EXPECT_THROW(runUntilDone(runWithCallingWindowConfirm<int>(confirm, failing)), HttpError);
  EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace velmora::jobs
