// Route extras: the typed readers, the redirect for a missing extra, and the codec that keeps extras for the
// router: plain data inline, everything else by reference in a registry of 64, with identity, eviction and
// the states it refuses; then the codec in a router across refreshes.
#include "clientcore/core/navigation/route_extra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/auth/oauth_link_request.h"
#include "clientcore/core/navigation/route_extra_codec.h"
#include "tests/clientcore/core/navigation/navigation_test_routes.h"

namespace velmora {
namespace {

// Covers how a page reads the extra it was given and how the codec carries extras through the
// router's saved state. Encoding turns a shared object into a small map with one entry: "json"
// with the value itself for plain data, or "ref" with a key into the codec's registry for the
// rest. Decoding reverses this and gives null once the key is no longer registered, at which point
// the page's redirect treats the extra as missing. The registry belongs to one codec object, so
// the order and number of encodings within a test decide the keys it expects.
engine::SharedExtra shared(std::any value) { return std::make_shared<const std::any>(std::move(value)); }

// Each call builds a new object, which matters to the tests that count registered objects by
// identity.
OAuthLinkRequest link() { return OAuthLinkRequest("google", "ada@example.com", "u-1", "link-token"); }

DeviceChallengeArgs challenge() {
  return DeviceChallengeArgs{DeviceChallengeResponse{"ct-1", "u-1", "a***@example.com", 3, 3},
                             "ada@example.com", std::nullopt};
}

// Lists nested `levels` deep around the number 7: levels 1 is [7].
std::any nestedLists(int levels) {
  // Starts with the bare number and wraps it once per round, so 0 levels give 7 and 2 levels give
  // [[7]].
  std::any value = 7;
  for (int i = 0; i < levels; ++i) value = std::vector<std::any>{value};
  return value;
}

nlohmann::json nestedJson(int levels) {
  nlohmann::json value = 7;
  // Names the array explicitly, because braces around a single JSON value may be read as a copy
  // and add no level.
  for (int i = 0; i < levels; ++i) value = nlohmann::json::array({value});
  return value;
}

// Returns a pointer into the given state, valid only as long as that state lives. Null means that
// the state is not a map with "json" as its single key.
const std::any* inlineValue(const std::any& state) {
  const auto* map = std::any_cast<RouteExtraMap>(&state);
  if (!map || map->size() != 1 || !map->contains("json")) return nullptr;
  return &map->find("json")->second;
}

// The counterpart for references: the key as text, or none if the state has another shape or the
// key is not a string.
std::optional<std::string> referenceKey(const std::any& state) {
  const auto* map = std::any_cast<RouteExtraMap>(&state);
  if (!map || map->size() != 1 || !map->contains("ref")) return std::nullopt;
  return routeExtraOf<std::string>(map->find("ref")->second);
}

TEST(RouteExtras, ReadersTakeOnlyTheShapeTheyAskFor) {
  EXPECT_EQ(routeExtraOf<std::string>(std::string("ada@example.com")), "ada@example.com");
  EXPECT_EQ(routeExtraOf<std::string>(std::any(42)), std::nullopt);
  EXPECT_EQ(routeExtraOf<std::string>(std::any()), std::nullopt);
  // The any holds a const char pointer here, not a std::string, and the reader matches the exact
  // type without converting.
  EXPECT_EQ(routeExtraOf<std::string>(std::any("a literal is no text")), std::nullopt);
  EXPECT_TRUE(routeExtraOf<DeviceChallengeArgs>(challenge()));
  // The response is only one member of the arguments, so it does not pass for the whole.
  EXPECT_FALSE(routeExtraOf<DeviceChallengeArgs>(challenge().response));

  struct MfaCase {
    const char* name;
    std::any extra;
    std::optional<MfaRouteExtra> expected;
  };
  // The token alone decides whether there is a result, and an empty text still counts as one. The
  // other entries are optional: a passkey counts only as the bool true, and an e-mail of another
  // type reads as empty instead of rejecting the extra.
  const std::vector<MfaCase> cases = {
      {"token and passkey", RouteExtraMap{{"challenge_token", std::string("t")}, {"has_passkey", true}},
       MfaRouteExtra{"t", true, ""}},
      {"token with an account link", RouteExtraMap{{"challenge_token", std::string("t")}, {"link", link()}},
       MfaRouteExtra{"t", false, ""}},
      {"passkey false", RouteExtraMap{{"challenge_token", std::string("t")}, {"has_passkey", false}},
       MfaRouteExtra{"t", false, ""}},
      {"passkey as the text true",
       RouteExtraMap{{"challenge_token", std::string("t")}, {"has_passkey", "true"}},
       MfaRouteExtra{"t", false, ""}},
      {"passkey as the number 1", RouteExtraMap{{"challenge_token", std::string("t")}, {"has_passkey", 1}},
       MfaRouteExtra{"t", false, ""}},
      {"an empty token is a token", RouteExtraMap{{"challenge_token", std::string()}},
       MfaRouteExtra{"", false, ""}},
      {"the sign-in's e-mail",
       RouteExtraMap{{"challenge_token", std::string("t")}, {"email", std::string("ada@example.com")}},
       MfaRouteExtra{"t", false, "ada@example.com"}},
      {"an e-mail that is no text", RouteExtraMap{{"challenge_token", std::string("t")}, {"email", 7}},
       MfaRouteExtra{"t", false, ""}},
      {"no token", RouteExtraMap{{"has_passkey", true}}, std::nullopt},
      {"a token that is no text", RouteExtraMap{{"challenge_token", 12}}, std::nullopt},
      {"a JSON object is not the map", nlohmann::json{{"challenge_token", "t"}}, std::nullopt},
      {"a text", std::string("t"), std::nullopt},
      {"none", std::any(), std::nullopt},
  };
  for (const MfaCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mfaRouteExtra(c.extra), c.expected);
  }
}

TEST(RouteExtras, RedirectWithoutExtraSendsAwayOnlyAPageThatLacksIt) {
  const engine::RouteRedirect toSplash = redirectWithoutExtra(routeExtraOf<std::string>, "/splash");
  const engine::RouteRedirect toLogin = redirectWithoutExtra(mfaRouteExtra, "/login");
  engine::RouterState state;
  // A fresh state has no extra, which is the case of a page opened directly by its path.
  EXPECT_EQ(toSplash(state), "/splash");
  state.extra = 5;
  EXPECT_EQ(toSplash(state), "/splash");
  state.extra = std::string("ada@example.com");
  EXPECT_EQ(toSplash(state), std::nullopt);
  // The same text that satisfied the first redirect fails this one: what counts as missing depends
  // on the reader.
  EXPECT_EQ(toLogin(state), "/login");
  state.extra = RouteExtraMap{{"challenge_token", std::string("t")}};
  EXPECT_EQ(toLogin(state), std::nullopt);
}

struct PlainCase {
  const char* name;
  std::any extra;
  // Checks that the decoded extra is the one given.
  std::function<bool(const std::any&)> same;
};

// Compares type and value, so an int 42 that came back as a wider integer would fail. The expected
// value is copied into the check, which therefore outlives the argument.
template <typename T>
std::function<bool(const std::any&)> equalTo(T expected) {
  return [expected](const std::any& value) {
    const T* typed = std::any_cast<T>(&value);
    return typed && *typed == expected;
  };
}

TEST(RouteExtraCodec, PlainExtrasAreKeptInlineAndComeBackAsTheyWere) {
  const nlohmann::json conversation = {{"ConversationId", "c1"}, {"Transcript", {{"speaker", "ai"}}}};
  // The 32 nested levels are the deepest that stay inline; the next test takes 33 and gets a
  // reference. The nested lists are checked by type only, as std::any has no equality.
  const std::vector<PlainCase> cases = {
      {"an e-mail address", std::string("ada@example.com"), equalTo(std::string("ada@example.com"))},
      {"an empty text", std::string(), equalTo(std::string())},
      {"a bool", true, equalTo(true)},
      {"an integer", 42, equalTo(42)},
      {"a large integer", std::int64_t{9007199254740991}, equalTo(std::int64_t{9007199254740991})},
      {"a finite number", 2.5, equalTo(2.5)},
      {"the account-deletion map",
       RouteExtraMap{{"scheduled_for", std::string("2026-01-30")}, {"requested_at", std::string()}},
       [](const std::any& value) { return routeExtraText(value, "scheduled_for") == "2026-01-30"; }},
      {"the second-factor map without a link",
       RouteExtraMap{{"challenge_token", std::string("t")}, {"has_passkey", true}},
       [](const std::any& value) {
         return mfaRouteExtra(value) == MfaRouteExtra{"t", true, ""};
       }},
      {"a conversation record", conversation, equalTo(conversation)},
      {"32 nested lists", nestedLists(32),
       [](const std::any& value) { return std::any_cast<std::vector<std::any>>(&value) != nullptr; }},
      {"32 nested JSON arrays", nestedJson(32), equalTo(nestedJson(32))},
  };
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A codec per case, so that an empty registry speaks for this extra alone.
    RouteExtraCodec codec;
    EXPECT_TRUE(RouteExtraCodec::isPlainJson(c.extra));
    const std::any state = codec.encode(shared(c.extra));
    ASSERT_NE(inlineValue(state), nullptr) << "kept inline";
    EXPECT_EQ(codec.size(), 0u) << "the registry stays empty";
    const engine::SharedExtra back = codec.decode(state);
    ASSERT_TRUE(back);
    EXPECT_TRUE(c.same(*back));
  }
}

TEST(RouteExtraCodec, OtherExtrasAreKeptByReferenceAndComeBackWhileRegistered) {
  // One unsuitable value anywhere inside is enough: a map with a link, an infinity or a NaN goes
  // by reference as a whole. So do nesting beyond 32 levels, raw pointers and map types other than
  // RouteExtraMap.
  const std::vector<std::pair<const char*, std::any>> cases = {
      {"a map that holds an account link",
       RouteExtraMap{{"challenge_token", std::string("t")}, {"link", link()}}},
      {"an account link", link()},
      {"the new-device arguments", challenge()},
      {"33 nested lists", nestedLists(33)},
      {"33 nested JSON arrays", nestedJson(33)},
      {"a number that is not finite", std::numeric_limits<double>::quiet_NaN()},
      {"an infinite number inside a map", RouteExtraMap{{"n", std::numeric_limits<double>::infinity()}}},
      {"a NaN inside JSON", nlohmann::json::array({std::numeric_limits<double>::quiet_NaN()})},
      {"a literal, which is a pointer", std::any("ada@example.com")},
      {"a map with other keys", std::map<int, std::any>{{1, std::string("x")}}},
  };
  // One codec serves all the cases, so the keys run on from e0 in the order of the list.
  RouteExtraCodec codec;
  std::size_t index = 0;
  for (const auto& [name, extra] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(RouteExtraCodec::isPlainJson(extra));
    const engine::SharedExtra object = shared(extra);
    const std::any state = codec.encode(object);
    EXPECT_EQ(referenceKey(state), "e" + std::to_string(index++));
    // Compares the pointers, not the contents. This also works for NaN, which is not equal to
    // itself.
    EXPECT_EQ(codec.decode(state), object) << "the very object comes back";
  }
  EXPECT_EQ(codec.size(), cases.size());
}

TEST(RouteExtraCodec, TheSameObjectKeepsItsKeyAndAnEqualCopyGetsItsOwn) {
  RouteExtraCodec codec;
  const engine::SharedExtra linkMap = shared(RouteExtraMap{{"link", link()}});
  EXPECT_EQ(referenceKey(codec.encode(linkMap)), "e0");
  EXPECT_EQ(referenceKey(codec.encode(linkMap)), "e0");
  EXPECT_EQ(codec.size(), 1u);
  // Copies the contents into a new shared object, equal in value but with another address.
  const engine::SharedExtra copy = shared(*linkMap);
  EXPECT_EQ(referenceKey(codec.encode(copy)), "e1") << "identity, not equality";
  EXPECT_EQ(referenceKey(codec.encode(linkMap)), "e0");
  EXPECT_EQ(codec.size(), 2u);
  // No object and an object without a value both encode to an empty state and take up no key.
  EXPECT_FALSE(codec.encode(nullptr).has_value());
  EXPECT_FALSE(codec.encode(shared(std::any())).has_value());
}

// The registry holds the 64 objects encoded most recently; encoding an object again makes it the newest,
// decoding does not.
TEST(RouteExtraCodec, TheRegistryEvictsTheOldestBeyondSixtyFourObjects) {
  RouteExtraCodec codec;
  std::vector<engine::SharedExtra> objects;
  // Gives out the keys e0 to e64, one more than fits, so e0 is dropped. The vector keeps the
  // objects alive, so a later one cannot reuse the address of an evicted one and pass for it.
  for (int i = 0; i < 65; ++i) {
    objects.push_back(shared(link()));
    codec.encode(objects.back());
  }
  EXPECT_EQ(codec.size(), 64u);
  EXPECT_EQ(codec.decode(RouteExtraMap{{"ref", std::string("e0")}}), nullptr) << "the first one went";
  EXPECT_EQ(codec.decode(RouteExtraMap{{"ref", std::string("e1")}}), objects[1]);

  // The order of age is now e2, e3, e4 and on to e64, with e1 at the end.
  EXPECT_EQ(referenceKey(codec.encode(objects[1])), "e1") << "again: now the newest";
  for (int i = 0; i < 10; ++i) codec.decode(RouteExtraMap{{"ref", std::string("e2")}});
  // The two new objects take e65 and e66 and push out e2 and e3, the oldest at this point, in
  // spite of the ten decodings of e2.
  codec.encode(shared(link()));
  codec.encode(shared(link()));
  EXPECT_EQ(codec.object("e1"), objects[1]) << "encoded again, so it outlived its neighbours";
  EXPECT_EQ(codec.object("e2"), nullptr) << "decoding did not keep it";
  EXPECT_EQ(codec.object("e3"), nullptr);
  EXPECT_EQ(codec.object("e4"), objects[4]);
  // Keys are not reused: 65 objects and the two after them used up e0 to e66, so the next is e67.
  EXPECT_EQ(referenceKey(codec.encode(objects[0])), "e67") << "an evicted object comes back as a new one";
}

TEST(RouteExtraCodec, StatesThatAreNotItsOwnDecodeToNone) {
  RouteExtraCodec codec;
  // Registers a real e0, so the cases that mention it in a wrong form fail because of that form
  // and not because the key is unknown.
  codec.encode(shared(link()));
  const std::vector<std::pair<const char*, std::any>> cases = {
      {"nothing", std::any()},
      {"a text", std::string("e0")},
      {"an empty map", RouteExtraMap{}},
      {"a map whose inline value is none", RouteExtraMap{{"json", std::any()}}},
      {"a reference that is not a text", RouteExtraMap{{"ref", 0}}},
      {"a reference never given out", RouteExtraMap{{"ref", std::string("e99")}}},
      {"a reference of another form", RouteExtraMap{{"ref", std::string("E0")}}},
      {"the same keys as JSON", nlohmann::json{{"ref", "e0"}}},
      {"another map type", std::map<std::string, std::any>{{"ref", std::string("e0")}}},
  };
  for (const auto& [name, state] : cases) {
    EXPECT_EQ(codec.decode(state), nullptr) << name;
  }
  // The same key in the right shape still finds its object, which shows that the refused states
  // above did no harm to the registry.
  EXPECT_NE(codec.decode(RouteExtraMap{{"ref", std::string("e0")}}), nullptr);
}

// In the router: a refresh checks each page with the extra the codec gives back, so a page whose object was
// evicted meanwhile falls back as a page without its extra does, while plain extras always come back.
TEST(RouteExtraCodec, PagesKeepTheirExtrasAcrossRefreshesWhileTheCodecHoldsThem) {
  navigation_test::NavigationRoutes app;
  engine::Router router(app.config("/splash"));
  // The session has to be false first, so that setting it to true below is a change and causes a
  // refresh.
  app.session.set(false);
  router.push("/verify", std::string("ada@example.com"));
  router.push("/device-challenge", challenge());
  ASSERT_EQ(router.location(), "/device-challenge");

  app.session.set(true);
  // The start page and the two pushed pages.
  ASSERT_EQ(router.stack().size(), 3u) << "the refresh keeps both pages";
  // With the challenge these make 64 objects, which just fills the registry.
  for (int i = 0; i < 63; ++i) app.codec.encode(shared(link()));
  // Triggers a refresh. The page is public, so the gate does not redirect it, and what is tested
  // is whether its extra can still be decoded.
  app.gate.set(PostAuthDestination::deviceManagement);
  ASSERT_EQ(router.location(), "/device-challenge") << "63 newer objects: still registered";
  EXPECT_TRUE(router.state().extraAs<DeviceChallengeArgs>());

  // One more than before: 64 newer objects leave no room for the challenge, and the next refresh
  // finds its reference empty.
  for (int i = 0; i < 64; ++i) app.codec.encode(shared(link()));
  app.gate.clear();
  EXPECT_EQ(router.location(), "/splash") << "evicted: the page falls back as one without its arguments";
  router.go("/splash");
  router.push("/verify", std::string("ada@example.com"));
  // A turnover of the whole registry, which cannot touch a text that is stored in the state
  // itself.
  for (int i = 0; i < 100; ++i) app.codec.encode(shared(link()));
  // The refresh comes from signing out this time; /verify is public, so only a lost extra could
  // move the page.
  app.session.set(false);
  EXPECT_EQ(router.location(), "/verify") << "a plain extra always comes back";
  EXPECT_EQ(*router.state().extraAs<std::string>(), "ada@example.com");
}

}  // namespace
}  // namespace velmora
