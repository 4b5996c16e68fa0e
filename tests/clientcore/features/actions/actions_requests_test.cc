// The requests only the actions feature sends, against the fake service through the real ApiClient: the URL
// as it left the client (which filters go, in which order, the page size and the cursor) and the page read
// from the answer; and the answers that cannot be read.

#include "clientcore/features/actions/api/actions_requests.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/clientcore/core/api/endpoint_case.h"

namespace velmora::testing {
namespace {

using nlohmann::json;
using Query = std::map<std::string, std::string>;

// The page as JSON: each hit's id and type, the total and the cursor.
engine::Task<json> pageJson(engine::Task<actions::ActionsSearchPage> reading) {
  const actions::ActionsSearchPage page = co_await std::move(reading);
  json hits = json::array();
  for (const actions::ActionEventSearchResult& hit : page.hits) hits.push_back({hit.id, hit.type});
  json out{{"hits", hits}, {"total", page.totalHits}};
  if (page.nextCursor) out["next"] = *page.nextCursor;
  co_return out;
}

// What `failure` says; empty without a failure.
std::string whatOf(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

engine::Task<json> search(ApiClient& api, Query query, std::optional<std::string> cursor) {
  return pageJson(actions::searchActionsAndEvents(unowned(api), std::move(query), std::move(cursor)));
}

class ActionsRequestsTest : public EndpointTest {};

TEST_F(ActionsRequestsTest, TheSearchSendsItsFiltersInOrderAndReadsThePage) {
  signIn();
  const json hit{
      {"id", "ac-1"}, {"type", "action"}, {"title", "Call back"}, {"created_at", "2025-01-01T10:00:00Z"}};
  const EndpointCase cases[] = {
      {.name = "every filter",
       .call =
           [](ApiClient& api) {
             return search(api,
                           {{"actor", "receptionist"},
                            {"category", "sales"},
                            {"date_from", "2025-01-01"},
                            {"date_to", "2025-01-02"},
                            {"q", "a&b=c"},
                            {"status", "open"}},
                           "c3");
           },
       .method = "GET",
       .route = "/me/actions/search/unified",
       .url = "/me/actions/search/unified?q=a%26b%3Dc&status=open&category=sales&actor=receptionist"
              "&date_from=2025-01-01&date_to=2025-01-02&limit=20&cursor=c3",
       .reply = {{"items", json::array({hit})}, {"total_hits", 41}, {"next_cursor", "c4"}},
       .result = {{"hits", json::array({json::array({"ac-1", "action"})})}, {"total", 41}, {"next", "c4"}}},
      {.name = "absent and empty filters send the limit only",
       .call =
           [](ApiClient& api) {
             return search(api, {{"category", ""}, {"q", ""}}, std::nullopt);
           },
       .method = "GET",
       .route = "/me/actions/search/unified",
       .url = "/me/actions/search/unified?limit=20",
       .reply = {{"items", json::array()}},
       .result = {{"hits", json::array()}, {"total", 0}}},
      {.name = "a cursor goes after the limit",
       .call = [](ApiClient& api) { return search(api, {}, "next"); },
       .method = "GET",
       .route = "/me/actions/search/unified",
       .url = "/me/actions/search/unified?limit=20&cursor=next",
       .reply = json::object(),
       .result = {{"hits", json::array()}, {"total", 0}}},
      {.name = "an empty cursor",
       .call =
           [](ApiClient& api) {
             return search(api, {{"q", "menu"}}, "");
           },
       .method = "GET",
       .route = "/me/actions/search/unified",
       .url = "/me/actions/search/unified?q=menu&limit=20",
       .reply = {{"items", json::array()}, {"total_hits", 0}},
       .result = {{"hits", json::array()}, {"total", 0}}},
  };
  for (const EndpointCase& one : cases) expectCase(one);
}

TEST_F(ActionsRequestsTest, ASearchAnswerThatCannotBeReadFails) {
  signIn();
  // Each failure names the member it could not read.
  struct Case {
    const char* name;
    json reply;
    std::string names;
  };
  const Case cases[] = {
      {"items that are not an array", {{"items", {{"id", "x"}}}}, "items"},
      {"a total that is a text", {{"items", json::array()}, {"total_hits", "3"}}, "total_hits"},
  };
  // A hit that does not read costs that hit only (the page answers' test).
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    const std::exception_ptr failure = failureOf("GET", "/me/actions/search/unified", replyJson(one.reply),
                                                 actions::searchActionsAndEvents(api, {}, std::nullopt));
    const std::string message = whatOf(failure);
    EXPECT_NE(message.find(one.names), std::string::npos) << message;
  }
  EXPECT_EQ(messageIf<JsonTypeError>(failureOf("GET", "/me/actions/search/unified", replyJson(json::array()),
                                               actions::searchActionsAndEvents(api, {}, std::nullopt))),
            kNotAnObject);
}

}  // namespace
}  // namespace velmora::testing
