// The receptionist feature's lists and its price of switching one on, against the fake service through the
// real ApiClient: the templates to make a receptionist from, the callers who asked not to be recorded and the
// removal of one, and the activation quote (method, URL as it left the client, the record read from the
// answer); and the reading of malformed answers.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/receptionist/api/receptionist_requests.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using engine::Task;
using engine::http::QueryParameters;
using nlohmann::json;
using receptionist::ActivationQuote;

// What the tables compare of each record.
Task<json> templateIds(Task<std::vector<receptionist::InboundAgentTemplate>> reading) {
  // The task is taken by value and moved here, so this coroutine's frame owns the request until it
  // has finished.
  const std::vector<receptionist::InboundAgentTemplate> templates = co_await std::move(reading);
  json ids = json::array();
  for (const receptionist::InboundAgentTemplate& one : templates) ids.push_back(one.templateId);
  co_return ids;
}
Task<json> optOutPhones(Task<std::vector<receptionist::RecordingOptOutEntry>> reading) {
  const std::vector<receptionist::RecordingOptOutEntry> entries = co_await std::move(reading);
  // It starts as an explicit array because a default json is null, and an empty list would then
  // not equal the json::array() that the row without entries expects.
  json phones = json::array();
  for (const receptionist::RecordingOptOutEntry& entry : entries) phones.push_back(entry.phone);
  co_return phones;
}
Task<json> quoteJson(Task<ActivationQuote> reading) {
  const ActivationQuote quote = co_await std::move(reading);
  // The keys differ from the service's own, so a row can only match through the parsed record and
  // not through an echoed reply.
  co_return json{
      {"minimum", quote.minimumRequiredCredits}, {"available", quote.availableCredits}, {"code", quote.code}};
}

class ReceptionistListsTest : public EndpointTest {
 protected:
  // The fixture is built anew for each test, so each test body starts signed in.
  ReceptionistListsTest() { signIn(); }
};

// Each row gives the path twice: route is the decoded form the fake service sees, url the escaped
// form that left the client. They differ only where an argument holds characters that need
// escaping or a query is sent.
TEST_F(ReceptionistListsTest, EachRequestSendsItsRouteAndReadsItsRecord) {
  // A template with nothing but its id has to be readable, so its other members are optional.
  const json templates{{"templates", json::array({{{"template_id", "t1"}}})}};
  // The first rows separate three cases of the category: left out sends no query at all, an empty
  // text still sends "category=", and a filled one sends its escaped value.
  const std::vector<EndpointCase> rows{
      {.name = "the templates without a category",
       .call = [](ApiClient& a) { return templateIds(receptionist::listInboundAgentTemplates(unowned(a))); },
       .method = "GET",
       .route = "/me/inbound-agent-templates",
       .url = "/me/inbound-agent-templates",
       .reply = templates,
       .result = {"t1"}},
      {.name = "the templates send an empty category",
       .call =
           [](ApiClient& a) { return templateIds(receptionist::listInboundAgentTemplates(unowned(a), "")); },
       .method = "GET",
       .route = "/me/inbound-agent-templates",
       .url = "/me/inbound-agent-templates?category=",
       .query = QueryParameters{{"category", ""}},
       .reply = templates,
       .result = {"t1"}},
      {.name = "the templates of a category",
       .call =
           [](ApiClient& a) {
             // The ampersand has to travel as %26, or the query would end after "dental " and a
             // second parameter would begin. Blanks travel as %20, not as a plus.
             return templateIds(receptionist::listInboundAgentTemplates(unowned(a), "dental & care"));
           },
       .method = "GET",
       .route = "/me/inbound-agent-templates",
       .url = "/me/inbound-agent-templates?category=dental%20%26%20care",
       .query = QueryParameters{{"category", "dental & care"}},
       .reply = templates,
       .result = {"t1"}},
      {.name = "the recording opt-outs",
       .call = [](ApiClient& a) { return optOutPhones(receptionist::listRecordingOptOuts(unowned(a))); },
       .method = "GET",
       .route = "/me/recording-optouts",
       .url = "/me/recording-optouts",
       .reply = {{"entries", {{{"phone", "+4930123"}, {"note", "asked"}, {"call_id", "c1"}}}}},
       .result = {"+4930123"}},
      {.name = "the recording opt-outs without entries are none",
       .call = [](ApiClient& a) { return optOutPhones(receptionist::listRecordingOptOuts(unowned(a))); },
       .method = "GET",
       .route = "/me/recording-optouts",
       .url = "/me/recording-optouts",
       .reply = {{"total", 0}},
       .result = json::array()},
      {.name = "an opt-out's removal keeps a hostile number inside its segment",
       .call =
           [](ApiClient& a) {
             // Each special character in this number would change the request if it went out
             // plain: the slash would add a path segment and the question mark would start a
             // query. The plus is escaped too, as %2B.
             return noResult(receptionist::deleteRecordingOptOut(unowned(a), "+49 30/1?x"));
           },
       .method = "DELETE",
       .route = "/me/recording-optouts/+49 30/1?x",
       .url = "/me/recording-optouts/%2B49%2030%2F1%3Fx"},
      {.name = "the activation quote",
       .call =
           [](ApiClient& a) {
             // The blank in the id checks the escaping in the middle of a path, where a fixed
             // segment follows the id.
             return quoteJson(receptionist::getReceptionistActivationQuote(unowned(a), "a 1"));
           },
       .method = "GET",
       .route = "/me/inbound-agents/a 1/activation-quote",
       .url = "/me/inbound-agents/a%201/activation-quote",
       .reply = {{"minimum_required_credits", 50}, {"available_credits", 80.5}},
       .result = {{"minimum", 50.0}, {"available", 80.5}, {"code", ""}}},
      {.name = "an activation quote that falls short is a 402",
       .call =
           [](ApiClient& a) {
             // The 402 is set through answer, since reply carries no status. Its body is read as
             // an ordinary quote and nothing is thrown, so the caller gets the missing amount and
             // the code.
             return quoteJson(receptionist::getReceptionistActivationQuote(unowned(a), "a2"));
           },
       .method = "GET",
       .route = "/me/inbound-agents/a2/activation-quote",
       .url = "/me/inbound-agents/a2/activation-quote",
       .answer = replyJson(
           {{"minimum_required_credits", 50}, {"available_credits", 10}, {"code", "insufficient_credits"}},
           402),
       .result = {{"minimum", 50.0}, {"available", 10.0}, {"code", "insufficient_credits"}}},
  };
  // The rows run one after another against the same fixture.
  for (const EndpointCase& row : rows) expectCase(row);
}

// The activation quote is no typed request of a paid operation: neither the no-cache rule nor the short
// time-outs apply, and another error status stays the service's failure.
TEST_F(ReceptionistListsTest, TheActivationQuoteKeepsTheClientsOptionsAndItsFailures) {
  // 503 stands for the statuses other than 402, whose body must not be taken for a quote.
  answer("GET", "/me/inbound-agents/a1/activation-quote", json{{"error", "down"}}, 503);
  // The task's exception comes out of runUntilDone. The cast drops a quote that is not expected to
  // arrive.
  EXPECT_THROW((void)runUntilDone(receptionist::getReceptionistActivationQuote(api, "a1")),
               engine::http::HttpError);
  // One request also means that the failure was not tried again. It is an ASSERT because the next
  // lines call front(), which is undefined on an empty list.
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests().front().headers.get("Cache-Control"), std::nullopt);
  // 5000 ms is the short time-out that must not have been set on this request.
  EXPECT_FALSE(sent.front().receiveTimeout == 5000ms);
}

// The fake service sees paths decoded and has no route for this one; the URL that left is what counts.
TEST_F(ReceptionistListsTest, AHostileAgentIdLeavesTheClientAsData) {
  // Sent plain, the id would give the segments "a" and "b" and a query starting with "c", which is
  // another resource. Escaped, it stays one segment before "activation-quote".
  const SentUrlCase cases[] = {
      {"a/b?c",
       [](ApiClient& a) {
         return quoteJson(receptionist::getReceptionistActivationQuote(unowned(a), "a/b?c"));
       },
       "/me/inbound-agents/a%2Fb%3Fc/activation-quote"},
  };
  for (const SentUrlCase& one : cases) expectSentAsData(one);
}

// A wrong outer shape, or entries that are no list, fails the whole call. This is the opposite of
// a single bad element, which is only skipped.
TEST_F(ReceptionistListsTest, AnAnswerOfAnotherJsonTypeFailsWithATypeError) {
  // nlohmann turns a braced list of key and value pairs into an object, so the entries of the
  // third row are {"id": "o1"} and no list. Where a list is meant, json::array is written out.
  const WrongAnswerCase cases[] = {
      {"the templates answered with an array",
       [](ApiClient& a) { return templateIds(receptionist::listInboundAgentTemplates(unowned(a))); }, "GET",
       "/me/inbound-agent-templates", replyRaw("[]"), kNotAnObject},
      {"the opt-outs answered with an array",
       [](ApiClient& a) { return optOutPhones(receptionist::listRecordingOptOuts(unowned(a))); }, "GET",
       "/me/recording-optouts", replyJson(json::array({{{"id", "o1"}}})), kNotAnObject},
      {"the opt-outs' entries that are not a list",
       [](ApiClient& a) { return optOutPhones(receptionist::listRecordingOptOuts(unowned(a))); }, "GET",
       "/me/recording-optouts", replyJson({{"entries", {{"id", "o1"}}}}), kNotAnArray},
      {"the activation quote answered with an array",
       [](ApiClient& a) { return quoteJson(receptionist::getReceptionistActivationQuote(unowned(a), "a1")); },
       "GET", "/me/inbound-agents/a1/activation-quote", replyJson(json::array()), kNotAnObject},
  };
  for (const WrongAnswerCase& one : cases) expectFailure<JsonTypeError>(one);
}

// Templates that are no list fail the whole answer; a template element or member of the wrong type costs
// that template only.
TEST_F(ReceptionistListsTest, AMalformedTemplateIsLeftOut) {
  // The text "all" in place of the list throws JsonDecodeError, while a wrong outer type is
  // expected as JsonTypeError in the test above.
  answer("GET", "/me/inbound-agent-templates", json{{"templates", "all"}});
  EXPECT_THROW(runUntilDone(receptionist::listInboundAgentTemplates(api)), engine::JsonDecodeError);
  // The first body has an element that is no object. The second has an object whose "Category" is
  // a number, and it stands first, so reading has to go on past it to reach t1.
  const json malformedTemplates[] = {
      {{"templates", json::array({{{"template_id", "t1"}}, 7})}},
      {{"templates", json::array({{{"template_id", "t2"}, {"Category", 1}}, {{"template_id", "t1"}}})}},
  };
  for (const json& body : malformedTemplates) {
    SCOPED_TRACE(body.dump());
    // The same route is answered anew on each pass, and the newest answer has to count.
    answer("GET", "/me/inbound-agent-templates", body);
    EXPECT_EQ(runUntilDone(templateIds(receptionist::listInboundAgentTemplates(api))), json({"t1"}));
  }
}

// An opt-out entry that does not read costs that entry only: the others are listed.
TEST_F(ReceptionistListsTest, AMalformedOptOutIsLeftOut) {
  // The bodies spoil an entry in three ways: a bare text, a phone that is a number, and a good
  // phone with a call_id that is a number. The last shows that an entry is dropped whole even when
  // its phone could be read.
  const json malformedOptOuts[] = {
      {{"entries", json::array({{{"phone", "+4930123"}}, "+4930124"})}},
      {{"entries", json::array({{{"phone", 4930124}}, {{"phone", "+4930123"}}})}},
      {{"entries", json::array({{{"phone", "+4930123"}}, {{"phone", "+4930124"}, {"call_id", 7}}})}},
  };
  for (const json& body : malformedOptOuts) {
    SCOPED_TRACE(body.dump());
    answer("GET", "/me/recording-optouts", body);
    // Only the good number may remain, whether it stands before or after the bad entry.
    EXPECT_EQ(runUntilDone(optOutPhones(receptionist::listRecordingOptOuts(api))), json({"+4930123"}));
  }
}

// Both counts are required finite numbers; the code is read only as a text. What the editor decides from a
// quote: whether the credits fall short, and how many credits the user confirms.
TEST(ActivationQuote, ReadsBothCountsOrRefusesTheQuote) {
  struct Row {
    const char* name;
    json body;
    std::optional<ActivationQuote> quote;  // none: FormatError
  };
  // The quotes are written as minimum, available and code. Zero is a valid count, so a check for
  // missing values must not treat 0 as absent. A code of the wrong type becomes empty, while a
  // count of the wrong type refuses the quote.
  const Row rows[] = {
      {"both counts",
       {{"minimum_required_credits", 50}, {"available_credits", 80.5}},
       ActivationQuote{50, 80.5, ""}},
      {"with a code",
       {{"minimum_required_credits", 0}, {"available_credits", 0}, {"code", "funds_reserved"}},
       ActivationQuote{0, 0, "funds_reserved"}},
      {"a code of another type is none",
       {{"minimum_required_credits", 1}, {"available_credits", 2}, {"code", 7}},
       ActivationQuote{1, 2, ""}},
      {"a missing minimum", {{"available_credits", 80}}, std::nullopt},
      {"a missing balance", {{"minimum_required_credits", 50}}, std::nullopt},
      {"a count as a text", {{"minimum_required_credits", "50"}, {"available_credits", 80}}, std::nullopt},
      {"a null count", {{"minimum_required_credits", 50}, {"available_credits", nullptr}}, std::nullopt},
      {"not an object", json::array({50, 80}), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.quote) {
      EXPECT_EQ(ActivationQuote::fromJson(row.body), *row.quote);
      // Rows with an expected quote end here, so the part below runs only for those that must be
      // refused.
      continue;
    }
    // A try block is used because the message is compared too, not just the type. An exception of
    // another type is not caught here and fails the test.
    try {
      (void)ActivationQuote::fromJson(row.body);
      // Reached only when nothing was thrown. The failure is recorded and the remaining rows still
      // run.
      ADD_FAILURE() << "read";
    } catch (const FormatError& error) {
      // Each refused row gives the same message, whichever count is wrong, and so does a body that
      // is no object.
      EXPECT_STREQ(error.what(), "Unconfirmed activation quote");
    }
  }
}

// The two answers are independent: the amount to confirm comes from the minimum alone and stays 50
// whether or not the credits fall short.
TEST(ActivationQuote, TellsWhetherTheCreditsFallShortAndWhatToConfirm) {
  struct Row {
    const char* name;
    ActivationQuote quote;
    bool lacks;
    // A whole number made from a fractional minimum: 12.2 becomes 13, since rounding down would
    // confirm less than is required, and -3 becomes 0.
    std::int64_t confirm;
  };
  // Credits fall short when the balance is below the minimum, so 49.5 against 50 is short and 50
  // against 50 is not. The codes insufficient_credits and funds_reserved also count as short, even
  // with 80 against 50. Other codes change nothing.
  const Row rows[] = {
      {"enough", {50, 80, ""}, false, 50},
      {"exactly enough", {50, 50, ""}, false, 50},
      {"too few", {50, 49.5, ""}, true, 50},
      {"the service says short", {50, 80, "insufficient_credits"}, true, 50},
      {"the funds are held", {50, 80, "funds_reserved"}, true, 50},
      {"another code", {50, 80, "other"}, false, 50},
      {"a fraction is rounded up", {12.2, 80, ""}, false, 13},
      {"below zero asks for none", {-3, 80, ""}, false, 0},
      // A quote beyond the largest count saturates instead of wrapping into a negative or undefined value.
      {"beyond the largest count", {1e300, 1e301, ""}, false, std::numeric_limits<std::int64_t>::max()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.quote.lacksCredits(), row.lacks);
    EXPECT_EQ(row.quote.creditsToConfirm(), row.confirm);
  }
}

}  // namespace
}  // namespace velmora::testing
