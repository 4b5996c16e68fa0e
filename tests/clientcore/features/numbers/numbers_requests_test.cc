// The numbers feature's own requests against the fake service through the real API client: what the
// registered numbers' requests, the search, the requirements, the documents status, an address and a
// document upload send, how their answers are read, and that a refusal reaches the caller with the service's
// answer.

#include "clientcore/features/numbers/api/numbers_requests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/api/endpoint_case.h"
#include "tests/support/run_until_done.h"

namespace velmora::numbers {
namespace {

using engine::http::QueryParameters;
using nlohmann::json;
using testing::FakeReply;
using testing::RecordedPart;
using testing::RecordedRequest;
using testing::runUntilDone;

using testing::EndpointCase;
using testing::noResult;
using testing::unowned;

// GoogleTest builds a new fixture for each test, so each one starts signed in and with its own
// record of what was sent.
class NumbersRequestsTest : public testing::EndpointTest {
 protected:
  NumbersRequestsTest() { signIn(); }
};

// Each row pairs a call with the exact request it must make. The route is the decoded path that
// the service matches and the url is the encoded one on the wire: "+1/add?x#y" must go as
// "%2B1%2Fadd%3Fx%23y", or its slash, question mark and hash would split it into more path, a
// query and a fragment.
TEST_F(NumbersRequestsTest, EachRegisteredNumberRequestSendsItsNumberAsGiven) {
  // The reply for calls that do not read their answer. A later row sends a bare string instead, to
  // show that even an answer that is no object is accepted there.
  const json ignored{{"ok", true}};
  // The caller-id calls do read their answer and need an object, as the null case at the end of
  // this test shows.
  const json verification{{"status", "pending"}};
  const std::vector<EndpointCase> rows{
      {.name = "a verification code: the number unencoded in the body",
       .call = [](ApiClient& a) { return noResult(requestVerificationCode(unowned(a), "+15551234567")); },
       .method = "POST",
       .route = "/me/numbers/verify",
       .url = "/me/numbers/verify",
       .reply = ignored,
       .body = json{{"phone", "+15551234567"}}},
      {.name = "a number's registration: all four members",
       .call =
           [](ApiClient& a) {
             // The arguments go code, country, label, number. They are all strings, so the
             // compiler would not notice two of them swapped, and the distinct values in the
             // expected body are what catches it.
             return noResult(registerNumber(unowned(a), "123456", "US", "Office", "+15551234567"));
           },
       .method = "POST",
       .route = "/me/numbers/add",
       .url = "/me/numbers/add",
       .reply = ignored,
       .body = json{{"label", "Office"}, {"phone", "+15551234567"}, {"country", "US"}, {"code", "123456"}}},
      {.name = "a number's registration: empty members too",
       .call = [](ApiClient& a) { return noResult(registerNumber(unowned(a), "", "", "", "+15551234567")); },
       .method = "POST",
       .route = "/me/numbers/add",
       .url = "/me/numbers/add",
       .reply = ignored,
       .body = json{{"label", ""}, {"phone", "+15551234567"}, {"country", ""}, {"code", ""}}},
      {.name = "a number's removal encodes the plus sign",
       .call = [](ApiClient& a) { return noResult(deleteNumber(unowned(a), "+15551234567")); },
       .method = "DELETE",
       .route = "/me/numbers/+15551234567",
       .url = "/me/numbers/%2B15551234567",
       .reply = ignored},
      {.name = "a number's removal keeps a hostile number in its segment",
       .call = [](ApiClient& a) { return noResult(deleteNumber(unowned(a), "+1/add?x#y")); },
       .method = "DELETE",
       .route = "/me/numbers/+1/add?x#y",
       .url = "/me/numbers/%2B1%2Fadd%3Fx%23y",
       .reply = ignored},
      {.name = "a caller-id verification always asks for an SMS",
       .call = [](ApiClient& a) { return noResult(requestOutboundVerification(unowned(a), "+15551234567")); },
       .method = "POST",
       .route = "/me/numbers/verify-outbound",
       .url = "/me/numbers/verify-outbound",
       .reply = verification,
       .body = json{{"phone", "+15551234567"}, {"method", "sms"}}},
      {.name = "a caller-id verification's code",
       .call =
           [](ApiClient& a) {
             // The number comes before the code here, the other way round from registerNumber().
             return noResult(completeOutboundVerification(unowned(a), "+15551234567", "654321"));
           },
       .method = "POST",
       .route = "/me/numbers/verify-outbound-complete",
       .url = "/me/numbers/verify-outbound-complete",
       .reply = verification,
       .body = json{{"phone", "+15551234567"}, {"code", "654321"}}},
      {.name = "a verification code ignores any answer",
       .call = [](ApiClient& a) { return noResult(requestVerificationCode(unowned(a), "+15551234567")); },
       .method = "POST",
       .route = "/me/numbers/verify",
       .url = "/me/numbers/verify",
       .answer = testing::replyRaw("\"sent\""),
       .body = json{{"phone", "+15551234567"}}},
  };
  for (const EndpointCase& row : rows) expectCase(row);
  // A lone ".." goes as "%2E%2E".
  expectSentAsData({"removing the number ..",
                    [](ApiClient& a) { return noResult(deleteNumber(unowned(a), "..")); },
                    "/me/numbers/%2E%2E"});
  // null is valid JSON but no object, so the call fails with JsonTypeError and does not pass for
  // an empty verification.
  expectFailure<JsonTypeError>(
      {"a caller-id verification answered with null",
       [](ApiClient& a) { return noResult(requestOutboundVerification(unowned(a), "+15551234567")); }, "POST",
       "/me/numbers/verify-outbound", testing::replyRaw("null"), testing::kNotAnObject});
}

// The urls are compared as whole strings, so the order of the parameters and their encoding are
// checked as well as their presence. The plus sign of "+1415" must go as "%2B", since a bare plus
// in a query is commonly read as a space.
TEST_F(NumbersRequestsTest, ASearchSendsTheCountryAndEachPatternGivenAndReadsTheAnswer) {
  struct Case {
    const char* name;
    std::string country;
    NumberSearchFilters filters;
    std::string url;
  };
  // An empty country and an empty pattern are treated differently: "country=" is still sent, while
  // a pattern is left out whether it is empty or not given.
  const std::vector<Case> cases{
      {"only a country", "US", {}, "/me/numbers/available?country=US"},
      {"an empty pattern is left out",
       "US",
       {.endsWith = "", .contains = "555"},
       "/me/numbers/available?country=US&contains=555"},
      {"an empty country is sent",
       "",
       {.startsWith = std::nullopt, .endsWith = ""},
       "/me/numbers/available?country="},
      {"every pattern in order",
       "US",
       {.startsWith = "+1415", .endsWith = "0100", .contains = "55"},
       "/me/numbers/available?country=US&starts_with=%2B1415&ends_with=0100&contains=55"},
  };
  // One answer serves all rows, as they differ only in what they send. The nested features.sms is
  // read into the number's own sms flag.
  service.onGet("/api/v1/me/numbers/available", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"numbers", {{{"phone_number", "+15555550100"}, {"features", {{"sms", true}}}}}},
                {"total", 7},
                {"requires_documents", true},
                {"documents_status", "approved"}});
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so that the single entry expected below belongs to this row's search.
    sent.clear();
    const AvailableNumbersResponse answer = runUntilDone(searchNumbers(api, c.country, c.filters));
    // Fatal, because sent[0] is read next.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].url(), apiUrl(c.url));
    ASSERT_EQ(answer.numbers.size(), 1u);
    EXPECT_EQ(answer.numbers[0].phoneNumber, "+15555550100");
    EXPECT_TRUE(answer.numbers[0].sms);
    EXPECT_EQ(answer.total, 7);
    EXPECT_TRUE(answer.requiresDocuments);
    EXPECT_EQ(answer.documentsStatus, "approved");
  }
}

// The number search reads the service's cool-down code from the failure, so the failure keeps its answer.
TEST_F(NumbersRequestsTest, ARefusedSearchReachesTheCallerWithItsAnswer) {
  service.onGet("/api/v1/me/numbers/available", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "number_search_cooldown"}, {"error", "Please wait a moment"}}, 429);
  });
  // A try block instead of EXPECT_THROW, as the members of the caught error are examined.
  try {
    (void)runUntilDone(searchNumbers(api, "US", {}));
    // Reached only when the search returns normally, which would otherwise let the test pass
    // without checking anything.
    ADD_FAILURE() << "the refusal was not thrown";
  } catch (const engine::http::HttpError& error) {
    EXPECT_EQ(error.statusCode(), 429);
    // The message is taken from the answer's "error" member, while the code stays in the kept
    // body.
    EXPECT_EQ(error.message(), "Please wait a moment");
    // Fatal, since the response is optional and is dereferenced on the next line.
    ASSERT_TRUE(error.response().has_value());
    EXPECT_EQ(error.response()->json().value("code", ""), "number_search_cooldown");
  }
}

// Both are plain reads by country. The first drops an entry it cannot show, the second picks the
// status out of an answer that has other members too.
TEST_F(NumbersRequestsTest, TheRequirementsAndTheDocumentsStatusAreAskedByCountry) {
  service.onGet("/api/v1/me/numbers/requirements", [](const RecordedRequest&, FakeReply& reply) {
    // Two entries are sent and one is expected back, because the second has an empty name. The
    // first counts as a document through its field_type.
    reply.json({{"requirements",
                 {{{"id", "rq_1"}, {"name", "Proof of address"}, {"field_type", "document"}},
                  {{"id", "rq_2"}, {"name", ""}}}}});
  });
  service.onGet("/api/v1/me/numbers/requirement-groups", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"groups", json::array()}, {"status", "pending-approval"}});
  });
  const std::vector<NumberRequirement> requirements = runUntilDone(numberRequirements(api, "DE"));
  ASSERT_EQ(requirements.size(), 1u) << "a requirement without a name is dropped";
  EXPECT_TRUE(requirements[0].isDocument());
  EXPECT_EQ(sent.back().url(), apiUrl("/me/numbers/requirements?country=DE"));
  EXPECT_EQ(runUntilDone(requirementGroupStatus(api, "DE")).status, "pending-approval");
  EXPECT_EQ(sent.back().url(), apiUrl("/me/numbers/requirement-groups?country=DE"));
  // These two headers belong to the submission protocol. A plain read must carry neither, or the
  // service could take it for a question about one submission.
  for (const engine::http::HttpRequest& request : sent) {
    EXPECT_FALSE(request.headers.contains("Idempotency-Key"));
    EXPECT_FALSE(request.headers.contains("X-Regulatory-Submission-Protocol"));
  }
}

// An empty array is valid JSON, so the requests themselves must insist on an object.
// RequirementGroupStatus and RegulatoryAddress would read an array as empty strings, and the wrong
// answer would go unnoticed.
TEST_F(NumbersRequestsTest, AnAnswerThatIsNoObjectFailsEachRequest) {
  for (const char* path : {"/api/v1/me/numbers/available", "/api/v1/me/numbers/requirements",
                           "/api/v1/me/numbers/requirement-groups"}) {
    service.onGet(path, [](const RecordedRequest&, FakeReply& reply) { reply.json(json::array()); });
  }
  service.onPost("/api/v1/me/numbers/addresses",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(json::array()); });
  EXPECT_THROW(runUntilDone(searchNumbers(api, "US", {})), JsonTypeError);
  EXPECT_THROW(runUntilDone(numberRequirements(api, "US")), JsonTypeError);
  EXPECT_THROW(runUntilDone(requirementGroupStatus(api, "US")), JsonTypeError);
  EXPECT_THROW(runUntilDone(createRequirementAddress(api, {.fields = {}, .countryCode = "US"})),
               JsonTypeError);
}

// The address fields and the country code end up in one flat object, and the id in the answer is
// what the caller gets back.
TEST_F(NumbersRequestsTest, AnAddressIsSentWithItsCountryAndAnswersItsId) {
  service.onPost("/api/v1/me/numbers/addresses", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"address_id", "ad_1"}});
  });
  const RegulatoryAddress created = runUntilDone(createRequirementAddress(
      api,
      {.fields = {{"street_address", "Unter den Linden 1"}, {"locality", "Berlin"}}, .countryCode = "DE"}));
  EXPECT_EQ(created.addressId, "ad_1");
  // Compared as JSON values, so the order of the members does not matter.
  EXPECT_EQ(service.requests().back().json(),
            (json{{"street_address", "Unter den Linden 1"}, {"locality", "Berlin"}, {"country_code", "DE"}}));
  EXPECT_FALSE(sent.back().headers.contains("Idempotency-Key"));
}

// The same file is uploaded twice, once under its own name and once under a given one, and the
// part that arrives must have the field name "file" and unchanged bytes.
TEST_F(NumbersRequestsTest, ADocumentIsUploadedAsTheFileField) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "regulatory_upload";
  // Succeeds when the folder already exists, and opening the stream below truncates an earlier
  // file, so leftovers of another run do not change the result.
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "passport scan.pdf";
  // The length is given because the content has a zero byte in it: six characters, the zero and an
  // "x" make 8, while a plain literal would end after 6. The stream is a temporary, so the file is
  // flushed and closed at the end of this statement, before the upload reads it.
  std::ofstream(file, std::ios::binary) << std::string("%PDF-1\0x", 8);
  service.onPost("/api/v1/me/numbers/documents", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"document_id", "doc_1"}});
  });
  struct Case {
    const char* name;
    // Without a value, the upload takes the name from the path, and the space in "passport
    // scan.pdf" must survive.
    std::optional<std::string> fileName;
    std::string sentName;
  };
  const std::vector<Case> cases{
      {"the path's last component", std::nullopt, "passport scan.pdf"},
      {"a given name", "id.pdf", "id.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second upload would be recorded after the first, and the checks on entry 0
    // would look at the wrong one.
    service.clearRequests();
    EXPECT_EQ(runUntilDone(uploadRequirementDocument(api, file.string(), c.fileName)).documentId, "doc_1");
    ASSERT_EQ(service.requests().size(), 1u);
    ASSERT_EQ(service.requests()[0].parts.size(), 1u);
    const RecordedPart& part = service.requests()[0].parts[0];
    EXPECT_EQ(part.name, "file");
    EXPECT_EQ(part.filename, c.sentName);
    // Comparing all 8 bytes shows that the upload does not stop at the zero byte.
    EXPECT_EQ(part.bytes, std::string("%PDF-1\0x", 8));
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmora::numbers
