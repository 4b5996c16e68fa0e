// The regulatory submission journal and its driver, on a real SQLite file against the fake service through
// the real API client: a form with documents resent under its journaled request id and input digest, the
// held values gone after a restart, one record per country, resume and cancel, and records of another
// account or base URL that are never offered.

#include "clientcore/features/numbers/state/regulatory_submission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/numbers/api/numbers_requests.h"
#include "clientcore/features/numbers/records/regulatory_input_digest.h"
#include "clientcore/features/numbers/state/regulatory_submission_store.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/test_environment.h"

namespace velmora::numbers {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

// The account that makeSubmission() reports as signed in and stored() looks records up under, so
// both reach the same row.
constexpr const char* kUser = "user_1";
constexpr const char* kGroups = "/api/v1/me/numbers/requirement-groups";
constexpr const char* kProtocol = "X-Regulatory-Submission-Protocol";
constexpr const char* kVersion = "journal-v1";

// A form with two uploaded documents and a text value.
const std::vector<json> kValues{{{"requirement_id", "rq_id_card"}, {"field_value", "doc_01"}},
                                {{"requirement_id", "rq_address"}, {"field_value", "addr_07"}},
                                {{"requirement_id", "rq_name"}, {"field_value", "Ada Lovelace"}}};

// Gives the first query value under the name, or an empty string when it is absent, so a request
// without the parameter gets a lookup that finds nothing rather than an exception.
std::string queried(const RecordedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.query) {
    if (key == name) return value;
  }
  return "";
}

// Each test plays the service through state, posted and failPosts, which the handlers read and
// change as requests arrive. A restart is played by dropping one RegulatorySubmission and making
// another on the same store: what the first held in memory is gone and only the SQLite record
// carries over.
class RegulatorySubmissionTest : public testing::ApiClientTest {
 protected:
  RegulatorySubmissionTest() {
    signIn();
    // Status lookup by the request_id query value: 404 with a code for an unknown id, 200 for a
    // completed operation and 202 for one still under way.
    service.onGet(kGroups, [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string id = queried(request, "request_id");
      const auto found = state.find(id);
      if (found == state.end()) {
        answer(reply, request, {{"code", "regulatory_submission_not_found"}}, 404);
      } else {
        answer(reply, request, group(id, found->second), found->second.first == "completed" ? 200 : 202);
      }
    });
    service.onPost(kGroups, [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string id = request.headers.get("Idempotency-Key").value_or("");
      // Recorded before the refusal below is decided, so refused attempts count too: one refused
      // post and one accepted resend make posted.size() equal 2.
      posted.push_back({id, json::parse(request.body)});
      // A refused post returns without touching state, so a later status lookup for that id still
      // answers 404, as if the service had never received the form.
      if (failPosts > 0) {
        --failPosts;
        reply.json({{"code", "group_conflict"}}, 409);
        return;
      }
      state[id] = {"created", "unapproved"};
      answer(reply, request, group(id, state[id]), 202);
    });
    // Resume and cancel name the group in the path, not in the query, and each overwrites its
    // entry in state, so later status lookups report the new operation.
    service.onPost(std::string(kGroups) + "/:id/resume",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     const std::string id = request.params.at("id");
                     state[id] = {"submitting", "unknown"};
                     answer(reply, request, group(id, state[id]), 202);
                   });
    service.onPost(std::string(kGroups) + "/:id/cancel",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     const std::string id = request.params.at("id");
                     state[id] = {"cancelled", "cancelled"};
                     answer(reply, request, group(id, state[id]), 200);
                   });
  }

  json group(const std::string& id, const std::pair<std::string, std::string>& at) const {
    json body{{"request_id", id},
              {"country", "DE"},
              {"phone_number_type", "local"},
              {"operation", at.first},
              {"status", at.second}};
    if (at.first == "completed" && at.second != "unknown") body["updated_at"] = "2030-01-01T10:00:00Z";
    return body;
  }
  // Adds to the body what the plain refusals in this fixture leave out: the protocol header and
  // the request's own Idempotency-Key echoed back.
  static void answer(FakeReply& reply, const RecordedRequest& request, const json& body, int status) {
    reply.json(body, status);
    reply.header(kProtocol, kVersion);
    reply.header("Idempotency-Key", request.headers.get("Idempotency-Key").value_or(""));
  }

  // Each call makes a new driver over the shared store. It holds no values and no pending request
  // until submit() or load() gives it some, which is why the restart tests call load() first.
  std::unique_ptr<RegulatorySubmission> makeSubmission(const std::string& country = "DE") {
    return std::make_unique<RegulatorySubmission>(
        store, []() -> engine::Task<std::optional<std::string>> { co_return kUser; }, country);
  }
  // The callback captures its own copy of api instead of this, and the driver passes in the
  // request and the values. The tests never pick a request id themselves, so an equal id on a
  // resend comes from the driver.
  RegulatorySend send() {
    return [client = api](RegulatoryRequest request, std::vector<json> values) {
      return createRequirementGroup(client, std::move(request), std::move(values));
    };
  }
  RegulatoryStatus status() {
    return [client = api](RegulatoryRequest request) {
      return regulatorySubmissionStatus(client, std::move(request));
    };
  }
  // Reads the raw record text, not the parsed request, so the tests can search exactly what was
  // written. The transaction callback ignores its writer and returns the current value, or nullopt
  // when the country has no record.
  std::optional<std::string> stored(const std::string& country = "DE") {
    return runUntilDone(storage->transaction(
        store->key(kUser, country),
        [](const std::optional<std::string>& current, RecordWrite&) { return current; }));
  }

  // Must stay declared before store, whose initializer uses it: members are initialized in
  // declaration order.
  std::shared_ptr<SQLiteRecordStorage> storage = std::make_shared<SQLiteRecordStorage>(
      std::string(kRegulatoryStoreName) + ".db",
      SQLiteRecordStorage::Options{.directory = testing::makeTempDir("regulatory")});
  std::shared_ptr<RegulatorySubmissionStore> store =
      std::make_shared<RegulatorySubmissionStore>(storage, apiUrl(""));
  // The service's view of each group: request id to {operation, status}. Tests also edit it
  // directly to play a service that forgot a group or knows one.
  std::map<std::string, std::pair<std::string, std::string>> state;
  // Posts in order of arrival, as the Idempotency-Key and the parsed body.
  std::vector<std::pair<std::string, json>> posted;
  int failPosts = 0;
};

TEST_F(RegulatorySubmissionTest, aFormWithDocumentsIsResentUnderItsRequestIdAndDigest) {
  // The first post is refused with 409 and the next one is accepted, so the test sees both a
  // failed send and its resend.
  failPosts = 1;
  std::unique_ptr<RegulatorySubmission> submission = makeSubmission();
  EXPECT_ANY_THROW(runUntilDone(submission->submit(kValues, send())));
  ASSERT_TRUE(submission->pendingRequest().has_value());
  // A copy, because later calls move the driver's own request on; the copy keeps the id, the
  // digest and the attempt count of 1 to compare with.
  const RegulatoryRequest journaled = *submission->pendingRequest();
  EXPECT_EQ(journaled.inputDigest(), regulatoryInputDigest("DE", kValues));
  // The attempt is counted although its send failed. From here the count goes 1 for the submit, 2
  // for the retry and 3 for the resume.
  EXPECT_EQ(journaled.attempts(), 1);
  // The values never reach the journal; only their digest does.
  EXPECT_EQ(stored()->find("doc_01"), std::string::npos);
  EXPECT_NE(stored()->find(journaled.inputDigest()), std::string::npos);
  ASSERT_TRUE(submission->canRetryOriginal());

  const RegulatoryResult result = runUntilDone(submission->retry(send()));
  EXPECT_TRUE(result.canResume());
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].first, journaled.requestId());
  EXPECT_EQ(posted[1].first, journaled.requestId()) << "the resend went out under another request id";
  EXPECT_EQ(posted[1].second, posted[0].second) << "the resend changed the form";
  // The digest is computed again from the values as they arrived in the body, which ties the
  // journaled digest to what was really sent and not just to kValues.
  EXPECT_EQ(regulatoryInputDigest("DE", posted[1].second.at("values").get<std::vector<json>>()),
            journaled.inputDigest());
  EXPECT_EQ(submission->pendingRequest()->attempts(), 2);

  // A created group is never sent again; it is resumed, which counts an attempt.
  try {
    // The group now stands at "created", so retry() must throw before it sends anything;
    // posted.size() staying at 2 at the end of the test confirms it.
    runUntilDone(submission->retry(send()));
    ADD_FAILURE() << "a created group was posted again";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Original form is unavailable");
  }
  runUntilDone(submission->resume([client = api](RegulatoryRequest request) {
    return resumeRegulatorySubmission(client, std::move(request));
  }));
  EXPECT_EQ(submission->pendingRequest()->attempts(), 3);
  EXPECT_EQ(submission->heldResult()->operation(), "submitting");
  EXPECT_EQ(posted.size(), 2u);
}

TEST_F(RegulatorySubmissionTest, afterARestartTheSubmissionIsCheckedNeverResent) {
  std::unique_ptr<RegulatorySubmission> first = makeSubmission();
  runUntilDone(first->submit(kValues, send()));
  const RegulatoryRequest journaled = *first->pendingRequest();
  // Drops the form's values with the driver. The record in SQLite is now the only trace of the
  // submission on the client.
  first.reset();

  std::unique_ptr<RegulatorySubmission> restarted = makeSubmission();
  runUntilDone(restarted->load());
  ASSERT_EQ(restarted->pendingRequest(), journaled);
  // The journal keeps a digest in place of the values, so a loaded submission knows its request
  // but has nothing to resend, and retry() throws.
  EXPECT_FALSE(restarted->heldValues().has_value());
  EXPECT_FALSE(restarted->canRetryOriginal());
  EXPECT_THROW(runUntilDone(restarted->retry(send())), StateError);
  // The same form typed again is not a second submission: the journaled one is adopted.
  EXPECT_THROW(runUntilDone(restarted->submit(kValues, send())), PendingRegulatorySubmission);
  EXPECT_EQ(restarted->pendingRequest(), journaled);
  // The status comes from the GET handler, where the group still stands at "created", so the
  // submission can go on by resuming.
  const std::optional<RegulatoryResult> known = runUntilDone(restarted->check(status()));
  ASSERT_TRUE(known.has_value());
  EXPECT_TRUE(known->canResume());
  // Still the single post of the first driver: neither the retry nor the second submit above
  // reached the service.
  EXPECT_EQ(posted.size(), 1u);

  // A group at the provider is never cancelled behind its back, and a cancel counts no attempt.
  try {
    // The check has just shown a created group, so the cancel is refused with a StateError. The
    // driver keeps that error in lastError(), while the attempt count and the stored record stay
    // as they were.
    runUntilDone(restarted->cancel([client = api](RegulatoryRequest request) {
      return cancelRegulatorySubmission(client, std::move(request));
    }));
    ADD_FAILURE() << "a created group was cancelled";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Provider work may already have started");
  }
  EXPECT_EQ(restarted->pendingRequest()->attempts(), journaled.attempts());
  EXPECT_NE(restarted->lastError(), nullptr);
  EXPECT_TRUE(stored().has_value());
}

// A submission that never reached the service (its send failed, then the app restarted without the form's
// values) can only be cancelled. A cancel the service answers with 404 for a group it never saw leaves
// nothing pending: the record goes and the country takes a new submission. A group the service knows keeps
// its record whatever its cancel answers.
TEST_F(RegulatorySubmissionTest, aCancelThatFindsNoGroupTheServiceNeverSawForgetsTheRecord) {
  struct Case {
    const char* name;
    bool serviceSawIt;
    bool forgotten;
  };
  const std::vector<Case> cases{
      {"never received", false, true},
      {"prepared at the service", true, false},
  };
  // Takes the place of the fixture's cancel handler. Both cases get this same 404, so the only
  // thing that tells them apart is what the status lookup finds in state.
  service.onPost(std::string(kGroups) + "/:id/cancel", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"detail", "Not Found"}}, 404);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both clean-ups are needed between cases: the first case ends with a new submission journaled
    // for DE, and that record would make the next submit() throw as already pending.
    state.clear();
    runUntilDone(store->discard(kUser, "DE"));
    std::unique_ptr<RegulatorySubmission> first = makeSubmission();
    // Set again for each case, since the handler counts it down to 0 on the refused post.
    failPosts = 1;
    EXPECT_ANY_THROW(runUntilDone(first->submit(kValues, send())));
    const RegulatoryRequest journaled = *first->pendingRequest();
    first.reset();
    // Plants the group as if the service had stored it although the client saw its post fail; the
    // status lookup then answers 202 with "prepared" instead of 404.
    if (c.serviceSawIt) state[journaled.requestId()] = {"prepared", "unknown"};

    std::unique_ptr<RegulatorySubmission> restarted = makeSubmission();
    runUntilDone(restarted->load());
    ASSERT_EQ(restarted->pendingRequest(), journaled);
    ASSERT_FALSE(restarted->canRetryOriginal());
    const auto cancel = [client = api](RegulatoryRequest request) {
      return cancelRegulatorySubmission(client, std::move(request));
    };
    if (!c.forgotten) {
      // The service knows the group, so the 404 to the cancel counts as a failure: the call
      // throws, and both the pending request and the stored record survive.
      EXPECT_ANY_THROW(runUntilDone(restarted->cancel(cancel)));
      EXPECT_EQ(restarted->pendingRequest(), journaled);
      EXPECT_TRUE(stored().has_value());
      continue;
    }
    // An empty result with no error held means the submission is over, in contrast to the other
    // case, where the same reply throws.
    EXPECT_EQ(runUntilDone(restarted->cancel(cancel)), std::nullopt);
    EXPECT_EQ(restarted->lastError(), nullptr);
    EXPECT_FALSE(restarted->pendingRequest().has_value());
    EXPECT_FALSE(stored().has_value()) << "the record of a submission nobody holds was kept";
    // The country is free again: the form typed anew is a new submission.
    const RegulatoryResult sent = runUntilDone(restarted->submit(kValues, send()));
    EXPECT_EQ(sent.operation(), "created");
    // A new id shows that the form was journaled afresh and not adopted from the forgotten record.
    EXPECT_NE(restarted->pendingRequest()->requestId(), journaled.requestId());
  }
}

TEST_F(RegulatorySubmissionTest, eachCountryHasItsOwnRecordAndBadValuesWriteNothing) {
  std::unique_ptr<RegulatorySubmission> germany = makeSubmission("DE");
  runUntilDone(germany->submit(kValues, send()));
  state.clear();
  std::unique_ptr<RegulatorySubmission> france = makeSubmission("FR");
  // From here every status lookup answers 404, but still with the protocol header and the echoed
  // key, unlike the bare refusals elsewhere in these tests.
  service.onGet(kGroups, [](const RecordedRequest& request, FakeReply& reply) {
    reply.json({{"code", "regulatory_submission_not_found"}}, 404);
    reply.header(kProtocol, kVersion);
    reply.header("Idempotency-Key", request.headers.get("Idempotency-Key").value_or(""));
  });
  // Four values in which rq_id_card appears twice, so the list is refused for the duplicate and
  // not for its length.
  std::vector<json> repeated = kValues;
  repeated.push_back(kValues[0]);
  std::vector<json> tooMany;
  // 33 values with distinct ids, rq_0 to rq_32, so only their number can be the reason for the
  // refusal.
  for (int i = 0; i < 33; ++i) {
    tooMany.push_back({{"requirement_id", "rq_" + std::to_string(i)}, {"field_value", "v"}});
  }
  for (const std::vector<json>& values : {repeated, tooMany, std::vector<json>{}}) {
    // The values are checked before anything is journaled: after each throw FR still has no
    // record, so a bad form cannot leave the country with a pending submission.
    EXPECT_THROW(runUntilDone(france->submit(values, send())), RecordStorageException);
    EXPECT_FALSE(stored("FR").has_value());
  }
  EXPECT_TRUE(stored("DE").has_value());
}

TEST_F(RegulatorySubmissionTest, aRecordOfAnotherBaseUrlOrAccountIsNeverOffered) {
  std::unique_ptr<RegulatorySubmission> submission = makeSubmission();
  runUntilDone(submission->submit(kValues, send()));
  const std::string text = *stored();
  // Each turn starts again from the good record text and changes one field, so every throw can be
  // traced to that field alone.
  for (const auto& [key, value] : std::vector<std::pair<std::string, json>>{
           {"api_base_url", "https://api.staging.velmora.example/api/v1"},
           {"user_id", "user_2"},
           {"country", "FR"},
           {"version", 2}}) {
    json record = json::parse(text);
    record[key] = value;
    // Planted under the unchanged key for this account and DE. The lookup succeeds, so it is the
    // fields inside the record that must give it away.
    runUntilDone(storage->transaction(store->key(kUser, "DE"),
                                      [planted = record.dump()](const std::optional<std::string>&,
                                                                RecordWrite& write) { write(planted); }));
    std::unique_ptr<RegulatorySubmission> reader = makeSubmission();
    // An unreadable record is reported and not treated as absent: nothing is pending, yet the
    // driver offers to discard it.
    EXPECT_THROW(runUntilDone(reader->load()), UnreadableRegulatoryRecord) << key;
    EXPECT_FALSE(reader->pendingRequest().has_value()) << key;
    EXPECT_TRUE(reader->canDiscard()) << key;
  }
  RegulatorySubmissionStore staging(storage, "https://api.staging.velmora.example/api/v1");
  // The row planted last is still there and unreadable, yet this store returns nothing instead of
  // throwing: a store for another base URL does not reach the row at all.
  EXPECT_EQ(runUntilDone(staging.read(kUser, "DE")), std::nullopt);
  std::unique_ptr<RegulatorySubmission> reader = makeSubmission();
  EXPECT_THROW(runUntilDone(reader->load()), UnreadableRegulatoryRecord);
  // The last planted record, the one with version 2, blocks load() until discard() deletes the
  // row.
  runUntilDone(reader->discard());
  EXPECT_FALSE(stored().has_value());
}

}  // namespace
}  // namespace velmora::numbers
