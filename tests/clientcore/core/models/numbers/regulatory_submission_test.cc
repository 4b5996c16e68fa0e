// The journaled identity of a regulatory submission, the digest of its form input and the verified result of
// the submission protocol: a table per rule, each refused row with its exact message.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "clientcore/core/models/numbers/regulatory_request.h"
#include "clientcore/core/models/numbers/regulatory_result.h"
#include "clientcore/core/utils/sha256.h"
#include "clientcore/features/numbers/records/regulatory_input_digest.h"
#include "tests/clientcore/core/models/protocol_test_support.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Builds valid requests, form values and service answers, then changes one detail at a time to pin
// down which are accepted. The refusal tables run each row through outcomeOf and compare the text
// it ends with, so an accepted row, written as "", and a refused one share a single expectation.
// The parts meet in the result tests, where a request from make is what the answer built by group
// is checked against. The request only carries a digest, and the digest tests compute real ones
// from values. The tests share nothing but constants, so they can run in any order.
constexpr const char* kRequestId = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b";
// These texts are compared whole, so rewording a message in the models fails the tables here. One
// message covers many different faults, which is why the expectations print the row's name as
// well.
constexpr const char* kInvalidSubmission = "Invalid original regulatory submission";
constexpr const char* kInvalidInput = "Invalid regulatory input";
constexpr const char* kUnverified = "Unverified regulatory result";
// Has the form of a SHA-256 digest, 64 lower-case hexadecimal digits, but is not computed from any
// input. That is enough here because create gets no form values to compare it with.
const std::string kDigest(64, 'a');

// The defaults together form an acceptable request, so a row that overrides one field can be
// refused only for that field. Designated initializers must follow the order of declaration, so
// moving a member can break rows that set several.
struct RequestFields {
  std::string apiBaseUrl = "https://api.velmora.test/api/v1";
  std::string userId = "user_1";
  std::string requestId = kRequestId;
  std::string country = "DE";
  std::string inputDigest = kDigest;
  std::int64_t createdAtMs = 1700000000000;
  std::int64_t attempts = 0;
};

// Lets the exception of create pass through; the refusal rows depend on it reaching outcomeOf.
RegulatoryRequest make(const RequestFields& f) {
  return RegulatoryRequest::create(f.apiBaseUrl, f.userId, f.requestId, f.country, f.inputDigest,
                                   f.createdAtMs, f.attempts);
}

// nlohmann::json keeps object members sorted by name, so this entry dumps with field_value before
// requirement_id. The text that is hashed has them the other way round, so a plain dump of the
// entry would not give the expected digest.
json value(const std::string& id, const std::string& field) {
  return {{"requirement_id", id}, {"field_value", field}};
}

TEST(RegulatoryRequest, takesOnlyFieldsThatMaySendASubmission) {
  struct Case {
    const char* name;
    RequestFields fields;
    std::string outcome;
  };
  // Limits are tested from both sides: 63 and 65 digits around the valid 64, and 32 attempts
  // against 33. The version-4 id differs from the valid one only in the first digit of its third
  // group, 4 instead of 7.
  const std::vector<Case> cases{
      {"a whole submission", {}, ""},
      {"a country in lower case", {.country = "de"}, kInvalidSubmission},
      {"a country of three letters", {.country = "DEU"}, kInvalidSubmission},
      {"a country with a digit", {.country = "D1"}, kInvalidSubmission},
      {"an empty country", {.country = ""}, kInvalidSubmission},
      {"a digest in upper case", {.inputDigest = std::string(64, 'A')}, kInvalidSubmission},
      {"a digest of 63 digits", {.inputDigest = std::string(63, 'a')}, kInvalidSubmission},
      {"a digest of 65 digits", {.inputDigest = std::string(65, 'a')}, kInvalidSubmission},
      {"a digest that is not hexadecimal", {.inputDigest = std::string(63, 'a') + "g"}, kInvalidSubmission},
      {"a base URL with a query", {.apiBaseUrl = "https://api.velmora.test/api/v1?x=1"}, kInvalidSubmission},
      {"a base URL with user information",
       {.apiBaseUrl = "http://ada:pw@127.0.0.1/api/v1"},
       kInvalidSubmission},
      {"a user id with a blank", {.userId = "user 1"}, kInvalidSubmission},
      {"a version-4 request id", {.requestId = "0190a0b2-7c3d-4e4f-8a5b-6c7d8e9f0a1b"}, kInvalidSubmission},
      {"prepared at 0", {.createdAtMs = 0}, kInvalidSubmission},
      {"32 attempts", {.attempts = 32}, ""},
      {"33 attempts", {.attempts = 33}, kInvalidSubmission},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcomeOf([&] { (void)make(c.fields); }), c.outcome) << c.name;
  }
}

TEST(RegulatoryRequest, readsBackWhatTheJournalWroteAndCountsItsAttempts) {
  const RegulatoryRequest submission = make({.attempts = 2});
  // Equality here covers the attempt count too, which same leaves out, so a count lost in the
  // journal would show.
  EXPECT_EQ(RegulatoryRequest::fromJson(submission.toJson()), submission);
  EXPECT_EQ(submission.toJson().at("input_digest"), kDigest);
  EXPECT_EQ(outcomeOf([&] { (void)RegulatoryRequest::fromJson(without(submission.toJson(), "country")); }),
            kInvalidSubmission);
  // The text "2.0" stays a fraction when parsed, so the count is refused although its value equals
  // the 2 that was written. The number's form matters, not just its amount.
  EXPECT_EQ(
      outcomeOf([&] { (void)RegulatoryRequest::fromJson(with(submission.toJson(), "attempts", "2.0")); }),
      kInvalidSubmission);
  // A document that is no object ends in a JsonTypeError, while an object lacking a member gives
  // the submission message. Callers that catch only one of the two would miss the other.
  EXPECT_EQ(outcomeOf([&] { (void)RegulatoryRequest::fromJson(json("DE")); }), "type");

  // The request is const, so the raised count, 2 to 3, is in the returned request and the original
  // keeps its 2.
  EXPECT_EQ(submission.starting().attempts(), 3);
  // The counts differ, 3 against 2, and the requests still count as the same submission. A retry
  // therefore keeps its identity.
  EXPECT_TRUE(submission.starting().same(submission));
  // The request on the right has 0 attempts rather than 2, but since same ignores the count, only
  // the changed digest can make the two differ.
  EXPECT_FALSE(submission.same(make({.inputDigest = std::string(64, 'b')})));
  EXPECT_FALSE(submission.same(make({.country = "FR"})));
  // 32 attempts are still valid, as the table above shows, so the refusal comes from the step to
  // 33.
  EXPECT_EQ(outcomeOf([&] { (void)make({.attempts = 32}).starting(); }), kInvalidSubmission);
}

TEST(RegulatoryInputDigest, hashesTheSortedValuesInTheirCompactForm) {
  // Deliberately out of order: b comes before a, while the expected text below lists a first.
  const std::vector<json> values{value("b", "2"), value("a", "1")};
  // The expected text is spelled out by hand, which fixes member order, spacing and sorting byte
  // for byte. Any change to that form changes the digest of the same input.
  EXPECT_EQ(numbers::regulatoryInputDigest("DE", values),
            utils::sha256Hex(R"({"country":"DE","values":[{"requirement_id":"a","field_value":"1"},)"
                             R"({"requirement_id":"b","field_value":"2"}]})"));
  // The order in which the form delivers its values must not matter, or the same input would look
  // like a different submission.
  EXPECT_EQ(numbers::regulatoryInputDigest("DE", {value("a", "1"), value("b", "2")}),
            numbers::regulatoryInputDigest("DE", values));
  EXPECT_NE(numbers::regulatoryInputDigest("DE", {value("a", "1"), value("b", "3")}),
            numbers::regulatoryInputDigest("DE", values));
  EXPECT_NE(numbers::regulatoryInputDigest("FR", values), numbers::regulatoryInputDigest("DE", values));

  // Non-ASCII text is written as itself, quotation marks and control characters are escaped, and the ids sort
  // by UTF-16 code units: U+1F600 (a surrogate pair) comes before U+FB01, unlike in UTF-8 byte order.
  EXPECT_EQ(numbers::regulatoryInputDigest("DE", {value("\xef\xac\x81",
                                                        "Stra\xc3\x9f"
                                                        "e \"1\"\n"),
                                                  value("\xf0\x9f\x98\x80", "x")}),
            utils::sha256Hex(
                "{\"country\":\"DE\",\"values\":[{\"requirement_id\":\"\xf0\x9f\x98\x80\",\"field_value\":"
                "\"x\"},{\"requirement_id\":\"\xef\xac\x81\",\"field_value\":\"Stra\xc3\x9f"
                "e \\\"1\\\"\\n\"}]}"));
}

TEST(RegulatoryInputDigest, refusesMalformedInput) {
  std::vector<json> thirtyTwo;
  // The ids run from req_0 to req_31 and are all distinct, because a repeated id is refused too
  // and would hide what the count alone does.
  for (int i = 0; i < 32; ++i) thirtyTwo.push_back(value("req_" + std::to_string(i), "v"));
  std::vector<json> thirtyThree = thirtyTwo;
  thirtyThree.push_back(value("req_32", "v"));
  // The hashed text with an empty field value, 67 bytes long. It serves only to measure what
  // surrounds the value.
  const std::string frame = R"({"country":"DE","values":[{"requirement_id":"a","field_value":""}]})";
  // The limit applies to the whole text, not to the field value: 65536 - 67 leaves 65469
  // characters. An x needs no escaping, so each adds exactly one byte, and one more gives the
  // 65537 bytes of the refused row.
  const std::string fits(numbers::kMaxRegulatoryInputBytes - frame.size(), 'x');

  struct Case {
    const char* name;
    std::vector<json> values;
    std::string outcome;
  };
  // A wrong JSON type ends in "type", a wrong shape or content in the input message, and excess
  // size has a message of its own. The row with two members but no requirement id shows that
  // counting members is not enough; their names are checked as well.
  const std::vector<Case> cases{
      {"one value", {value("a", "1")}, ""},
      {"32 values", thirtyTwo, ""},
      {"no value", {}, kInvalidInput},
      {"33 values", thirtyThree, kInvalidInput},
      {"a third member", {with(value("a", "1"), "label", R"("x")")}, kInvalidInput},
      {"an empty field value", {value("a", "")}, kInvalidInput},
      {"an empty requirement id", {value("", "1")}, kInvalidInput},
      {"no field value", {json{{"requirement_id", "a"}}}, kInvalidInput},
      {"no requirement id but two members", {json{{"field_value", "1"}, {"label", "x"}}}, kInvalidInput},
      {"a repeated requirement id", {value("a", "1"), value("a", "2")}, kInvalidInput},
      {"a field value that is a number", {json{{"requirement_id", "a"}, {"field_value", 1}}}, "type"},
      {"a value that is no object", {json("a=1")}, "type"},
      {"exactly 65536 bytes", {value("a", fits)}, ""},
      {"65537 bytes", {value("a", fits + "x")}, "Regulatory input too large"},
      {"text that is not UTF-8", {value("a", "\xff")}, kInvalidInput},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcomeOf([&] { (void)numbers::regulatoryInputDigest("DE", c.values); }), c.outcome) << c.name;
  }
}

// Answers for the same request id and country as make({}), so a row that changes neither is judged
// by its operation, status and remaining members.
json group(const std::string& operation, const std::string& status) {
  return {{"request_id", kRequestId}, {"country", "DE"},  {"phone_number_type", "local"},
          {"operation", operation},   {"status", status}, {"updated_at", "2025-03-01T10:00:00Z"}};
}

TEST(RegulatoryResult, takesOnlyAKnownPairAboutTheSubmissionAskedFor) {
  const RegulatoryRequest submission = make({});
  struct Case {
    const char* name;
    json body;
    std::string outcome;
  };
  // Operation and status are judged as a pair: approved is fine with completed but not with
  // created, and cancelled goes only with cancelled. An approved result also needs updated_at with
  // a time zone, whereas completed with unknown does without it. Unlike in the digest table, a
  // wrong JSON type gives the ordinary message here, not "type".
  const std::vector<Case> cases{
      {"another request", with(group("created", "unapproved"), "request_id", R"("r-2")"), kUnverified},
      {"another country", with(group("created", "unapproved"), "country", R"("FR")"), kUnverified},
      {"no number type", without(group("created", "unapproved"), "phone_number_type"), kUnverified},
      {"an empty number type", with(group("created", "unapproved"), "phone_number_type", R"("")"),
       kUnverified},
      {"an unknown operation", group("queued", "unknown"), kUnverified},
      {"a status that is no text", with(group("created", "unapproved"), "status", "1"), kUnverified},
      {"cancelled and cancelled", group("cancelled", "cancelled"), ""},
      {"cancelled while unknown", group("cancelled", "unknown"), kUnverified},
      {"completed and approved", group("completed", "approved"), ""},
      {"completed and pending approval", group("completed", "pending-approval"), ""},
      {"completed and declined", group("completed", "declined"), ""},
      {"completed and expired", group("completed", "expired"), ""},
      {"completed and unapproved", group("completed", "unapproved"), ""},
      {"completed and unknown", group("completed", "unknown"), ""},
      {"completed and cancelled", group("completed", "cancelled"), kUnverified},
      {"created and unknown", group("created", "unknown"), ""},
      {"created and approved", group("created", "approved"), kUnverified},
      {"prepared and unknown", group("prepared", "unknown"), ""},
      {"creating and unknown", group("creating", "unknown"), ""},
      {"submitting and unapproved", group("submitting", "unapproved"), kUnverified},
      {"accepted and unknown", group("accepted", "unknown"), ""},
      {"publishing and approved", group("publishing", "approved"), kUnverified},
      {"approved without evidence", without(group("completed", "approved"), "updated_at"),
       "Missing submission evidence"},
      {"approved at a local time",
       with(group("completed", "approved"), "updated_at", R"("2025-03-01T10:00:00")"),
       "Missing submission evidence"},
      {"completed and unknown without evidence", without(group("completed", "unknown"), "updated_at"), ""},
      {"an answer that is a list", json::array(), kUnverified},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcomeOf([&] { (void)RegulatoryResult::fromJson(c.body, submission); }), c.outcome) << c.name;
  }
}

TEST(RegulatoryResult, knowsWhatIsSettledAndWhatMayBeResumed) {
  struct Case {
    std::string operation;
    std::string status;
    bool terminal;
    bool resumable;
  };
  // The operation alone settles nothing: completed is terminal with approved or declined but not
  // with unknown. Created can be resumed once its status is unapproved, not while it is unknown.
  const std::vector<Case> cases{
      {"prepared", "unknown", false, false},   {"created", "unknown", false, false},
      {"created", "unapproved", false, true},  {"completed", "unknown", false, false},
      {"completed", "approved", true, false},  {"completed", "declined", true, false},
      {"cancelled", "cancelled", true, false},
  };
  const RegulatoryRequest submission = make({});
  for (const Case& c : cases) {
    const RegulatoryResult result = RegulatoryResult::fromJson(group(c.operation, c.status), submission);
    EXPECT_EQ(result.isTerminal(), c.terminal) << c.operation << " " << c.status;
    EXPECT_EQ(result.canResume(), c.resumable) << c.operation << " " << c.status;
    json written = group(c.operation, c.status);
    // Lays the written members over the original answer, so any that toJson leaves out keep the
    // answer's value. The check below then fails if a member it does write reads back differently.
    written.update(result.toJson());
    EXPECT_EQ(RegulatoryResult::fromJson(written, submission), result);
  }
}

}  // namespace
}  // namespace velmora::testing
