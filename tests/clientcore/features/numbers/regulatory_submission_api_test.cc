// The regulatory submission protocol against the fake service: what each call sends, which answers it takes,
// and that a group is never created twice nor cancelled after provider work may have started.

#include "clientcore/features/numbers/api/regulatory_submission_api.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/numbers/records/regulatory_input_digest.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/api/journaled_protocol.h"
#include "tests/clientcore/core/models/protocol_test_support.h"

namespace velmora::testing {
namespace {

using namespace numbers;
using nlohmann::json;

// The id is spelled out again inside kResume and kCancel, so a new value must go into all three.
// Otherwise the handlers registered for those two paths no longer match the URLs built from this
// constant.
constexpr const char* kRequestId = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b";
constexpr const char* kGroups = "/api/v1/me/numbers/requirement-groups";
constexpr const char* kResume =
    "/api/v1/me/numbers/requirement-groups/0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b/resume";
constexpr const char* kCancel =
    "/api/v1/me/numbers/requirement-groups/0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b/cancel";
constexpr const char* kNoProtocol = "Regulatory recovery protocol unavailable";

// Only the operation and the status vary, because outcome() reads just those two: group("created",
// "unapproved") is expected back as "created/unapproved".
json group(const std::string& operation, const std::string& status) {
  return {{"request_id", kRequestId}, {"country", "DE"},  {"phone_number_type", "local"},
          {"operation", operation},   {"status", status}, {"updated_at", "2025-03-01T10:00:00Z"}};
}

// The defaults describe a well-formed 202 with the protocol header and the echoed key, so a case
// names only what differs from that. Designated initializers must follow the declaration order, so
// moving a field breaks the tables below.
struct Answer {
  int status = 202;
  json body = json::object();
  bool protocol = true;
  // Set to nullopt, the answer echoes no key; left out of a case, it echoes kRequestId.
  std::optional<std::string> key = kRequestId;
};

// The answer is taken by value, so moving out of it leaves the case tables and kNotFound intact
// for the next use.
FakeService::Handler answering(Answer answer) {
  return answeringJournaled({answer.status,
                             std::move(answer.body),
                             answer.protocol,
                             std::move(answer.key),
                             "X-Regulatory-Submission-Protocol",
                             "journal-v1",
                             {}});
}

// Protocol header and key stay at their defaults here, and that matters: the same 404 without the
// header is an error, and so is a 404 with another code. Only this combination counts as "no
// submission".
const Answer kNotFound{.status = 404, .body = {{"code", "regulatory_submission_not_found"}}};

// Each inner list consists of pairs that start with a string, which is what makes nlohmann build
// an object and not an array. The submit test compares the posted values with this list as it
// stands, rq_2 first.
const std::vector<json> kValues{{{"requirement_id", "rq_2"}, {"field_value", "Berlin"}},
                                {{"requirement_id", "rq_1"}, {"field_value", "Ada Lovelace"}}};

class RegulatorySubmissionApiTest : public ApiClientTest {
 protected:
  // The member submissions is initialized before this body runs, so it gets its HTTP client before
  // the sign-in takes place.
  RegulatorySubmissionApiTest() { signIn(); }

  // An empty baseUrl stands for the fake service's own address. The digest is always taken from
  // kValues, so passing other values to submit() makes form and request disagree.
  RegulatoryRequest submission(std::string baseUrl = {}) const {
    return RegulatoryRequest::create(baseUrl.empty() ? apiUrl("") : baseUrl, "user_1", kRequestId, "DE",
                                     regulatoryInputDigest("DE", kValues), 1700000000000);
  }

  // The outcome of outcomeOf(), or "<operation>/<status>" of the result ("none" for no submission).
  template <typename T>
  std::string outcome(engine::Task<T> task) {
    // Filled only when the task finishes with a result. After a failure it stays empty and the
    // text from outcomeOf() is returned instead.
    std::string done;
    const std::string failed = outcomeOf([&] {
      auto answer = runUntilDone(std::move(task));
      // The branch is chosen at compile time because "none" exists only for calls that return an
      // optional, as status() and cancel() do.
      if constexpr (std::is_same_v<T, std::optional<RegulatoryResult>>) {
        done = answer ? answer->operation() + "/" + answer->status() : "none";
      } else {
        done = answer.operation() + "/" + answer.status();
      }
    });
    return failed.empty() ? done : failed;
  }

  // The recorded path carries no query string, so country and request id have to be checked
  // through the URLs in sent.
  std::vector<std::string> methods() const {
    std::vector<std::string> seen;
    for (const RecordedRequest& request : service.requests())
      seen.push_back(request.method + " " + request.path);
    return seen;
  }

  // Header name and version are the same ones answering() puts on replies, so the two places
  // change together.
  void expectProtocolRequest(const engine::http::HttpRequest& request) {
    expectJournaledRequest(request, kRequestId, "X-Regulatory-Submission-Protocol", "journal-v1");
  }

  // The protocol over the client's HTTP client, as the numbers feature's requests use it.
  RegulatorySubmissionApi submissions{api->httpClient()};
};

TEST_F(RegulatorySubmissionApiTest, asksForTheSubmissionUnderItsIdAndProtocol) {
  service.onGet(kGroups, answering({.body = group("created", "unapproved")}));
  EXPECT_EQ(outcome(submissions.status(submission())), "created/unapproved");
  // An ASSERT, since indexing sent[0] after a failed size check would read past the end.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url(), apiUrl("/me/numbers/requirement-groups?country=DE&request_id=") + kRequestId);
  expectProtocolRequest(sent[0]);
}

// The HTTP code has to agree with the state in the body: 202 goes with work under way, 200 or 201
// with a settled group. So completed/approved under 202 is refused, and so are created/unapproved
// and completed/unknown under 200.
TEST_F(RegulatorySubmissionApiTest, takesOnlyAStatusAnswerThatNamesTheSubmission) {
  struct Case {
    const char* name;
    Answer answer;
    std::string outcome;
  };
  const std::vector<Case> cases{
      {"under way, accepted", {.status = 202, .body = group("creating", "unknown")}, "creating/unknown"},
      {"settled, done", {.status = 200, .body = group("completed", "approved")}, "completed/approved"},
      {"settled, created", {.status = 201, .body = group("cancelled", "cancelled")}, "cancelled/cancelled"},
      {"settled, accepted",
       {.status = 202, .body = group("completed", "approved")},
       "Inconsistent regulatory acknowledgement"},
      {"under way, done",
       {.status = 200, .body = group("created", "unapproved")},
       "Inconsistent regulatory acknowledgement"},
      {"completed but unknown, done",
       {.status = 200, .body = group("completed", "unknown")},
       "Inconsistent regulatory acknowledgement"},
      {"no protocol header", {.body = group("created", "unapproved"), .protocol = false}, kNoProtocol},
      {"no echoed key",
       {.body = group("created", "unapproved"), .key = std::nullopt},
       "Missing original regulatory result"},
      {"a list", {.body = json::array()}, "Missing original regulatory result"},
      {"an invalid pair", {.body = group("cancelled", "unknown")}, "Unverified regulatory result"},
      {"not found", kNotFound, "none"},
      {"not found without the protocol",
       {.status = 404, .body = kNotFound.body, .protocol = false},
       kNoProtocol},
      {"not found with another code", {.status = 404, .body = {{"code", "not_found"}}}, "http 404"},
      {"a server failure", {.status = 503, .body = {{"error", "busy"}}}, "http 503"},
  };
  // Registering the same path again replaces the previous case's answer. Nothing is cleared
  // between cases because only the outcome is compared.
  for (const Case& c : cases) {
    service.onGet(kGroups, answering(c.answer));
    EXPECT_EQ(outcome(submissions.status(submission())), c.outcome) << c.name;
  }
}

TEST_F(RegulatorySubmissionApiTest, createsAGroupOnlyWhenTheServiceHasNoneBeyondPrepared) {
  struct Case {
    const char* name;
    Answer status;
    std::string outcome;
    std::vector<std::string> requests;
  };
  const std::string get = "GET /api/v1/me/numbers/requirement-groups";
  const std::string post = "POST /api/v1/me/numbers/requirement-groups";
  const std::vector<Case> cases{
      {"no submission yet", kNotFound, "creating/unknown", {get, post}},
      {"a prepared one", {.body = group("prepared", "unknown")}, "creating/unknown", {get, post}},
      {"a created one", {.body = group("created", "unapproved")}, "created/unapproved", {get}},
      {"a completed one",
       {.status = 200, .body = group("completed", "declined")},
       "completed/declined",
       {get}},
  };
  // No lookup in the table answers creating/unknown, so that outcome proves the result came from
  // the post.
  service.onPost(kGroups, answering({.body = group("creating", "unknown")}));
  for (const Case& c : cases) {
    // Both records grow with every call. Clearing them makes index 0 this case's lookup and index
    // 1 its post.
    service.clearRequests();
    sent.clear();
    service.onGet(kGroups, answering(c.status));
    EXPECT_EQ(outcome(submissions.submit(submission(), kValues)), c.outcome) << c.name;
    EXPECT_EQ(methods(), c.requests) << c.name;
    // The size is that of the expected list, so the post may be missing in fact; at() then throws
    // where [] would be undefined.
    if (c.requests.size() == 2) {
      expectProtocolRequest(sent.at(1));
      EXPECT_EQ(sent.at(1).url(), apiUrl("/me/numbers/requirement-groups"));
      // The body holds just country and values, and the URL has no query, so the request id is
      // checked only by expectProtocolRequest().
      EXPECT_EQ(service.requests().at(1).json(), json({{"country", "DE"}, {"values", kValues}}));
    }
  }
}

TEST_F(RegulatorySubmissionApiTest, sendsNothingForAnEditedFormOrAnotherEnvironment) {
  std::vector<json> edited = kValues;
  // Ids and number of values stay the same; one changed field value is enough to miss the digest
  // stored in the request.
  edited[0]["field_value"] = "Bremen";
  EXPECT_EQ(outcome(submissions.submit(submission(), edited)), "Original form changed");
  EXPECT_EQ(outcome(submissions.submit(submission("https://other.velmora.test/api/v1"), kValues)),
            "Original environment changed");
  EXPECT_EQ(outcome(submissions.cancel(submission("https://other.velmora.test/api/v1"))),
            "Original environment changed");
  // Covers all three calls above: the checks come before any traffic, so not even the lookup goes
  // out.
  EXPECT_TRUE(service.requests().empty());
}

// resume() looks the group up first and needs both halves to match: created/unknown is refused
// just like a completed group.
TEST_F(RegulatorySubmissionApiTest, resumesOnlyACreatedUnapprovedGroup) {
  struct Case {
    const char* name;
    Answer status;
    std::string outcome;
  };
  const std::vector<Case> cases{
      {"created and unapproved", {.body = group("created", "unapproved")}, "submitting/unknown"},
      {"created but unknown", {.body = group("created", "unknown")}, "state: No known unsubmitted group"},
      {"completed",
       {.status = 200, .body = group("completed", "approved")},
       "state: No known unsubmitted group"},
      {"unknown to the service", kNotFound, "state: No known unsubmitted group"},
  };
  service.onPost(kResume, answering({.body = group("submitting", "unknown")}));
  for (const Case& c : cases) {
    service.clearRequests();
    sent.clear();
    service.onGet(kGroups, answering(c.status));
    EXPECT_EQ(outcome(submissions.resume(submission())), c.outcome) << c.name;
    // Derived from the expected text, so rewording the first case's outcome would also change the
    // request count expected below.
    const bool resumed = c.outcome == "submitting/unknown";
    ASSERT_EQ(sent.size(), resumed ? 2u : 1u) << c.name;
    if (resumed) {
      EXPECT_EQ(sent[1].url(), apiUrl("/me/numbers/requirement-groups/") + kRequestId + "/resume?country=DE");
      // Unlike submit(), the country travels in the query and the body stays empty.
      EXPECT_TRUE(service.requests().at(1).body.empty());
      expectProtocolRequest(sent[1]);
    }
  }
}

// The lookup decides between three ways: no group or a prepared one is cancelled by a post, a
// settled one is returned as found, and anything else is an error without a post.
TEST_F(RegulatorySubmissionApiTest, cancelsOnlyBeforeProviderWorkMayHaveStarted) {
  struct Case {
    const char* name;
    Answer status;
    std::string outcome;
    // Needed beside the outcome, because an already cancelled group and a freshly cancelled one
    // both read "cancelled/cancelled".
    bool posted;
  };
  const std::vector<Case> cases{
      {"unknown to the service", kNotFound, "cancelled/cancelled", true},
      {"prepared", {.body = group("prepared", "unknown")}, "cancelled/cancelled", true},
      {"creating",
       {.body = group("creating", "unknown")},
       "state: Provider work may already have started",
       false},
      {"created",
       {.body = group("created", "unapproved")},
       "state: Provider work may already have started",
       false},
      {"completed but unknown",
       {.body = group("completed", "unknown")},
       "state: Provider work may already have started",
       false},
      {"already cancelled",
       {.status = 200, .body = group("cancelled", "cancelled")},
       "cancelled/cancelled",
       false},
      {"already decided",
       {.status = 200, .body = group("completed", "approved")},
       "completed/approved",
       false},
  };
  service.onPost(kCancel, answering({.status = 200, .body = group("cancelled", "cancelled")}));
  for (const Case& c : cases) {
    service.clearRequests();
    sent.clear();
    service.onGet(kGroups, answering(c.status));
    EXPECT_EQ(outcome(submissions.cancel(submission())), c.outcome) << c.name;
    ASSERT_EQ(sent.size(), c.posted ? 2u : 1u) << c.name;
    if (c.posted) {
      EXPECT_EQ(sent[1].url(), apiUrl("/me/numbers/requirement-groups/") + kRequestId + "/cancel?country=DE");
      expectProtocolRequest(sent[1]);
    }
  }
}

// A cancel that answers 404 means nothing is pending only for a group the lookup did not find either.
TEST_F(RegulatorySubmissionApiTest, aCancelAnswered404IsNothingPendingOnlyForAGroupTheServiceNeverSaw) {
  struct Case {
    const char* name;
    Answer status;
    Answer cancel;
    std::string outcome;
  };
  // Carries neither protocol header nor key, as a server without this route might answer. A lookup
  // answered this way would be an error, but cancel() accepts it as "none" once its own lookup has
  // found no group.
  const Answer missingRoute{.status = 404, .body = {{"detail", "Not Found"}}, .protocol = false, .key = {}};
  // With a prepared group the same 404 stays a failure, since the service is known to hold
  // something. A 503 is reported even when the lookup found nothing.
  const std::vector<Case> cases{
      {"unknown, the cancel route missing", kNotFound, missingRoute, "none"},
      {"unknown, the cancel finds none", kNotFound, kNotFound, "none"},
      {"prepared, the cancel answers 404", {.body = group("prepared", "unknown")}, missingRoute, "http 404"},
      {"unknown, the cancel fails otherwise", kNotFound, {.status = 503}, "http 503"},
  };
  for (const Case& c : cases) {
    service.onGet(kGroups, answering(c.status));
    service.onPost(kCancel, answering(c.cancel));
    EXPECT_EQ(outcome(submissions.cancel(submission())), c.outcome) << c.name;
  }
}

}  // namespace
}  // namespace velmora::testing
