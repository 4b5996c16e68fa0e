/*
 * Checks, without a service, how a request id travels: fundedRequestOptions puts it in the
 * Idempotency-Key header, and the two greeting functions compare the id that comes back in the
 * headers or in the JSON body with the expected one. A bad id going out raises ArgumentError, an
 * answer that doesn't match raises FormatError. The UUID test covers the time-ordered ids.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/api/greeting_request_identity.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/uuid.h"

namespace velmora {
namespace {

// Comparing the whole list with a single name also proves that no other header was set.
std::vector<std::string> headerNames(const engine::http::HttpOptions& options) {
  std::vector<std::string> names;
  for (const auto& [name, value] : options.headers.fields()) names.push_back(name);
  return names;
}

TEST(FundedRequestOptions, CarriesTheGivenKeyOrAFreshVersion4Uuid) {
  const engine::http::HttpOptions given = fundedRequestOptions("greeting.req_1-A");
  EXPECT_EQ(headerNames(given), std::vector<std::string>{"Idempotency-Key"});
  EXPECT_EQ(given.headers.get("Idempotency-Key"), "greeting.req_1-A");
  EXPECT_FALSE(given.receiveTimeout.has_value());
  EXPECT_FALSE(given.validateStatus.has_value());

  // The set drops duplicates, so a size of 3 means that each call made a new key.
  std::set<std::string> fresh;
  for (int i = 0; i < 3; ++i) {
    const std::string key = *fundedRequestOptions().headers.get("Idempotency-Key");
    EXPECT_TRUE(utils::isCanonicalUuidV4(key)) << key;
    fresh.insert(key);
  }
  EXPECT_EQ(fresh.size(), 3u);
}

TEST(FundedRequestOptions, RefusesKeysOutsideTheAlphabetAndLength) {
  EXPECT_NO_THROW(fundedRequestOptions(std::string(128, 'a')));
  // 129 characters is one past the accepted 128. An empty key that is passed explicitly is
  // refused, not replaced by a fresh UUID.
  for (const std::string& key : {std::string(129, 'a'), std::string(), std::string("two words"),
                                 std::string("a/b"), std::string("ключ")}) {
    try {
      fundedRequestOptions(key);
      ADD_FAILURE() << "accepted '" << key << "'";
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "Invalid request ID");
      EXPECT_EQ(error.name(), "requestId");
      EXPECT_EQ(error.value(), key);
    }
  }
}

TEST(UuidV7, IsCanonicalAndOrderedByTime) {
  const std::string first = utils::uuidV7();
  const std::string second = utils::uuidV7();
  EXPECT_TRUE(utils::isCanonicalUuidV7(first));
  EXPECT_FALSE(utils::isCanonicalUuidV4(first));
  // The leading 48 bits are milliseconds: ids made later never sort before earlier ones.
  EXPECT_LE(first.substr(0, 13), second.substr(0, 13));
  // The 13 characters compared above are 12 hex digits and a hyphen, 48 bits in all. Ids of the
  // same millisecond tie there, so the remaining digits must tell them apart.
  EXPECT_NE(first, second);
}

TEST(GreetingRequestIdentity, AcceptsOnlyTheRequestsOwnId) {
  engine::http::Headers headers;
  EXPECT_THROW(verifyGreetingMutationIdentity(headers, "greet-1"), FormatError);
  headers.set("Idempotency-Key", "greet-2");
  EXPECT_THROW(verifyGreetingMutationIdentity(headers, "greet-1"), FormatError);
  // set() replaces greet-2; a second value beside it would be refused, as the loop below shows.
  headers.set("Idempotency-Key", "greet-1");
  EXPECT_NO_THROW(verifyGreetingMutationIdentity(headers, "greet-1"));
  // Two keys are unverified in either order, and so is the right key given twice.
  for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{
           {"greet-1", "greet-2"}, {"greet-2", "greet-1"}, {"greet-1", "greet-1"}}) {
    // The names differ in case but count as the same header, so the check sees two keys.
    engine::http::Headers twice{{"Idempotency-Key", first}, {"idempotency-key", second}};
    EXPECT_THROW(verifyGreetingMutationIdentity(twice, "greet-1"), FormatError) << first << ", " << second;
  }

  EXPECT_EQ(
      verifyGreetingRequestIdentity({{"request_id", "greet-1"}, {"status", "ready"}}, "greet-1").at("status"),
      "ready");
  // In turn: another id, no id, an id that is a number, and an array in place of an object.
  for (const nlohmann::json& answer :
       {nlohmann::json({{"request_id", "greet-2"}}), nlohmann::json({{"status", "ready"}}),
        nlohmann::json({{"request_id", 1}}), nlohmann::json::array()}) {
    try {
      verifyGreetingRequestIdentity(answer, "greet-1");
      ADD_FAILURE() << answer.dump();
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Greeting result identity could not be verified.");
    }
  }
  try {
    verifyGreetingMutationIdentity({}, "greet-1");
  } catch (const FormatError& error) {
    // The header check says "response" where the body check says "result", so the message tells
    // which one failed.
    EXPECT_STREQ(error.what(), "Greeting response identity could not be verified.");
  }
}

}  // namespace
}  // namespace velmora
