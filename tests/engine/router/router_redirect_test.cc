// The global and route-level redirects, their re-run on a refresh signal, the hop limit and loop detection.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/router/router.h"
#include "tests/engine/router/app_like_routes.h"

namespace velmora::engine {
namespace {

using router_test::AppLikeRoutes;

// Runs navigations through the global and the route-level redirects and checks where they land,
// then changes the session, the gate or a redirect and checks what a refresh does to the pages
// already shown. The fixture's fields are read when a redirect runs, so a test can alter them
// after the router is built, but the router notices only on a signal, a refresh() or a new
// navigation. A navigation whose redirects fail ends on an error entry, whereas a shown page whose
// own check fails is kept. The last tests add an extra codec, which decides what extra a page is
// checked with on a refresh.
struct RedirectCase {
  const char* name;
  // Three states: nullopt while the session is unknown, false when signed out, true when signed
  // in. Only false sends a private page to /login.
  std::optional<bool> present;
  // The location a signed-in user is held at, or nullopt when nothing holds them.
  std::optional<std::string> pending;
  std::string location;
  // Where the redirects end, equal to the requested location when none applies.
  std::string lands;
};

TEST(RouterRedirects, GlobalAndRouteLevelRedirectsDecideWhereANavigationLands) {
  const std::vector<RedirectCase> cases = {
      {"public page while the session is unknown", std::nullopt, std::nullopt, "/splash", "/splash"},
      {"signed out leaves a private page for the sign-in", false, std::nullopt, "/dashboard", "/login"},
      {"an unknown session does not redirect", std::nullopt, std::nullopt, "/dashboard", "/dashboard"},
      {"signed out on a public page stays", false, std::nullopt, "/legal/consent", "/legal/consent"},
      {"held for consent", true, "/legal/consent", "/profile?tab=1", "/legal/consent"},
      {"held for the first run, onboarding stays open", true, "/onboarding/outcomes", "/onboarding/outcomes",
       "/onboarding/outcomes"},
      {"held for the first run, a tab goes there", true, "/onboarding/outcomes", "/build",
       "/onboarding/outcomes"},
      {"route-level redirect inside a shell, outermost first", true, std::nullopt, "/build/live_call_notes",
       "/build/calling?notes=1"},
      {"redirect-only route", true, std::nullopt, "/permissions", "/onboarding/outcomes"},
      {"global then route-level", false, std::nullopt, "/permissions", "/login"},
      {"missing extra sends to a page that needs none", std::nullopt, std::nullopt, "/verify", "/splash"},
      {"a redirect to the location itself counts as none", true, std::nullopt, "/self", "/self"},
  };
  for (const RedirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppLikeRoutes app;
    // Set before the router is built, so that its initial navigation is judged by the same state
    // as the one under test.
    app.present = c.present;
    app.pending = c.pending;
    Router router(app.config());
    router.go(c.location);
    // A redirect error would also leave the expected location unreached, so its text is checked
    // first and printed.
    EXPECT_FALSE(router.state().error.has_value()) << router.state().error.value_or("");
    EXPECT_EQ(router.location(), c.lands);
  }
}

TEST(RouterRedirects, ExtrasTravelThroughRedirects) {
  AppLikeRoutes app;
  Router router(app.config());
  // Without an extra /verify redirects to /splash, as the table above shows, so landing on /verify
  // proves the redirect saw the string.
  router.go("/verify", std::string("ada@example.com"));
  EXPECT_EQ(router.location(), "/verify");
  ASSERT_NE(router.state().extraAs<std::string>(), nullptr);
  EXPECT_EQ(*router.state().extraAs<std::string>(), "ada@example.com");
  // Asking for a type other than the stored one gives null, not a conversion.
  EXPECT_EQ(router.state().extraAs<int>(), nullptr);
}

// Either source re-runs the redirects of the current location.
TEST(RouterRedirects, RefreshSourcesReRunTheRedirects) {
  AppLikeRoutes app;
  Router router(app.config("/dashboard"));
  EXPECT_EQ(router.location(), "/dashboard");
  // Listening starts after the initial navigation, so /dashboard appears below only for the later
  // go().
  std::vector<std::string> heard;
  Subscription listening = router.locationChanges().listen([&](const std::string& l) { heard.push_back(l); });

  app.present = false;
  EXPECT_EQ(router.location(), "/dashboard") << "no signal yet";
  app.sessionChanged.emit();
  EXPECT_EQ(router.location(), "/login");

  app.present = true;
  app.sessionChanged.emit();
  EXPECT_EQ(router.location(), "/login") << "a public page stays after sign-in; the app navigates on";
  router.go("/dashboard");
  app.pending = "/legal/consent";
  app.gateChanged.emit();
  EXPECT_EQ(router.location(), "/legal/consent");
  // Lifting the hold does not lead back: the consent page passes the redirects by itself, and the
  // refresh has no memory of /dashboard.
  app.pending.reset();
  app.gateChanged.emit();
  EXPECT_EQ(router.location(), "/legal/consent");
  // Four signals and one go() give three entries, because a refresh that leaves the location as it
  // was is not reported.
  EXPECT_EQ(heard, (std::vector<std::string>{"/login", "/dashboard", "/legal/consent"}));
}

// A refresh removes only the pages that no longer pass; the page on screen, when it passes, keeps its entry.
TEST(RouterRedirects, RefreshKeepsPassingPagesAndDropsTheOthers) {
  AppLikeRoutes app;
  app.present = true;
  Router router(app.config("/dashboard"));
  const std::string consentKey = router.push("/legal/consent", std::string("kept"));
  app.present = false;
  app.sessionChanged.emit();
  // /dashboard is private and goes, while the public consent page survives as the same entry, with
  // its key and its extra, and is now the only page.
  ASSERT_EQ(router.stack().size(), 1u);
  EXPECT_EQ(router.stack()[0].pageKey(), consentKey);
  EXPECT_EQ(*router.state().extraAs<std::string>(), "kept");
}

TEST(RouterRedirects, ChainsStopAfterTheLimitAndOnLoops) {
  struct ChainCase {
    const char* name;
    // The number at which the chain stops redirecting. With 5, /chain/0 needs five redirects to
    // reach /chain/5 and lands; with 6 it needs a sixth, which is over the limit.
    int chainEnd;
    std::string location;
    std::string lands;  // empty when it ends on the error entry
    // A part of the expected error text, searched for within the whole message.
    std::string error;
  };
  const std::vector<ChainCase> cases = {
      {"five redirects are allowed", 5, "/chain/0", "/chain/5", ""},
      {"a sixth is an error", 6, "/chain/0", "", "Too many redirects (more than 5)"},
      {"a loop of two", 0, "/loop/a", "", "Redirect loop: \"/loop/a\" -> \"/loop/b\" -> \"/loop/a\""},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppLikeRoutes app;
    app.chainEnd = c.chainEnd;
    Router router(app.config());
    router.go(c.location);
    if (c.lands.empty()) {
      ASSERT_TRUE(router.state().error.has_value());
      EXPECT_NE(router.state().error->find(c.error), std::string::npos) << *router.state().error;
      // The error entry takes the place of the stack as a single page, and its null route tells it
      // from a page that matched.
      EXPECT_EQ(router.stack().size(), 1u);
      EXPECT_EQ(router.stack()[0].route, nullptr);
    } else {
      EXPECT_EQ(router.location(), c.lands);
    }
  }
}

// A redirect that fails, returns an unreadable location or tries to navigate ends on the error entry.
TEST(RouterRedirects, FaultyRedirectsEndOnTheErrorEntry) {
  AppLikeRoutes app;
  Router router(app.config());
  const std::vector<std::pair<const char*, std::function<std::optional<std::string>()>>> cases = {
      {"throws", []() -> std::optional<std::string> { throw std::runtime_error("no profile"); }},
      {"throws something that is no exception", []() -> std::optional<std::string> { throw 42; }},
      {"unreadable target", []() -> std::optional<std::string> { return "/jobs/%zz"; }},
      {"navigates",
       [&router]() -> std::optional<std::string> {
         // Calls back into the router while it is still resolving /trap. The call must fail the
         // redirect instead of moving the router to /dashboard.
         router.go("/dashboard");
         return std::nullopt;
       }},
  };
  for (const auto& [name, trap] : cases) {
    SCOPED_TRACE(name);
    // One router serves the whole table, so from the second case on go() starts from the error
    // entry the case before left behind.
    app.trap = trap;
    router.go("/trap");
    ASSERT_TRUE(router.state().error.has_value());
    EXPECT_NE(router.state().error->find("A redirect failed at \"/trap\""), std::string::npos)
        << *router.state().error;
  }
  // The error entry is re-read on a refresh: once the redirect works again, the page shows.
  app.trap = nullptr;
  // Clearing the trap alone changes nothing on the stack; the refresh resolves /trap again, and
  // this time it passes.
  router.refresh();
  EXPECT_FALSE(router.state().error.has_value());
  EXPECT_EQ(router.location(), "/trap");
}

// Checking a page again must not turn it into the error page when its own location fails the check; only a
// redirect away from it moves it, and a chain that then fails ends on the error entry as go() would.
TEST(RouterRedirects, ARefreshKeepsAShownPageWhoseOwnCheckFails) {
  struct RefreshCase {
    const char* name;
    std::function<std::optional<std::string>()> trap;
    // True when the check of the page itself fails, false when its redirect gave a readable target
    // and the failure came further along the chain.
    bool stays;
  };
  // The table is built before any router exists, so the navigating case reaches its router through
  // this pointer, which is set anew in each round before the signal.
  Router* navigating = nullptr;
  const std::vector<RefreshCase> cases = {
      {"its redirect throws", []() -> std::optional<std::string> { throw std::runtime_error("no profile"); },
       true},
      {"its redirect throws something that is no exception", []() -> std::optional<std::string> { throw 42; },
       true},
      {"its redirect names an unreadable location",
       []() -> std::optional<std::string> { return "/jobs/%zz"; }, true},
      {"its redirect tries to navigate",
       [&navigating]() -> std::optional<std::string> {
         navigating->go("/dashboard");
         return std::nullopt;
       },
       true},
      {"its redirect leads into a loop", []() -> std::optional<std::string> { return "/loop/a"; }, false},
  };
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppLikeRoutes app;
    app.present = true;
    Router router(app.config("/dashboard"));
    navigating = &router;
    // Pushed while no trap is set, so the page gets in normally. The query and the extra are there
    // to show that the entry is kept whole.
    const std::string trapKey = router.push("/trap?tab=2", std::string("kept"));
    app.trap = c.trap;
    // The signal runs the refresh directly, so an exception from a redirect, even the thrown 42,
    // would otherwise come out of emit().
    ASSERT_NO_THROW(app.sessionChanged.emit());
    if (c.stays) {
      ASSERT_FALSE(router.state().error.has_value()) << *router.state().error;
      ASSERT_EQ(router.stack().size(), 2u);
      // The key shows that this is the old entry and not a new page at the same location.
      EXPECT_EQ(router.state().pageKey, trapKey);
      EXPECT_EQ(router.location(), "/trap?tab=2");
      EXPECT_EQ(*router.state().extraAs<std::string>(), "kept");
    } else {
      // /trap leads to /loop/a, then /loop/b, then /loop/a again. The page was already being left,
      // so there is nothing to keep.
      ASSERT_TRUE(router.state().error.has_value());
      EXPECT_NE(router.state().error->find("Redirect loop"), std::string::npos) << *router.state().error;
    }
  }
}

// A codec that keeps every extra it encodes under a number until told to forget it, as a bounded registry
// would evict it, and that counts its calls.
struct KeepingCodec {
  // Number to object. Clearing it stands for a codec that has forgotten its extras.
  std::map<int, SharedExtra> kept;
  int next = 0;
  int encodes = 0;
  bool failDecoding = false;

  // Both hooks capture this, so the codec has to outlive every router that uses them; the tests
  // declare it before the router for that reason.
  ExtraCodec hooks() {
    return ExtraCodec{.encode = [this](const SharedExtra& extra) -> std::any {
                        ++encodes;
                        // An empty extra gets an empty state and takes no number, so pages without
                        // an extra leave the map untouched.
                        if (!extra->has_value()) return {};
                        // Compares shared pointers, not contents: two equal strings in separate
                        // objects would get two numbers.
                        for (const auto& [key, object] : kept) {
                          if (object == extra) return key;  // the same object keeps its number
                        }
                        kept[next] = extra;
                        // Returns the number just used and moves on: the first object gets 0 and
                        // next becomes 1.
                        return next++;
                      },
                      .decode = [this](const std::any& state) -> SharedExtra {
                        if (failDecoding) throw std::runtime_error("the registry is unreadable");
                        // The pointer form of any_cast gives null for an empty state or another
                        // type instead of throwing, and both then count as no extra.
                        const int* key = std::any_cast<int>(&state);
                        if (!key) return nullptr;
                        const auto found = kept.find(*key);
                        return found == kept.end() ? nullptr : found->second;
                      }};
  }
};

// With an extra codec a refresh checks every page with the extra the codec gives back for it: one it still
// holds keeps the page where it is, one it lost (or cannot read) counts as none, and the route's own rule for
// a missing extra moves the page.
TEST(RouterRedirects, ARefreshChecksPagesWithTheExtrasTheirCodecGivesBack) {
  struct CodecCase {
    const char* name;
    // What happens to the codec between the push and the refresh.
    std::function<void(KeepingCodec&)> meanwhile;
    const char* lands;
  };
  const std::vector<CodecCase> cases = {
      {"the codec still holds the extra", [](KeepingCodec&) {}, "/verify"},
      {"the codec lost the extra", [](KeepingCodec& codec) { codec.kept.clear(); }, "/splash"},
      {"the codec cannot read its state", [](KeepingCodec& codec) { codec.failDecoding = true; }, "/splash"},
  };
  for (const CodecCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppLikeRoutes app;
    KeepingCodec codec;
    RouterConfig config = app.config("/splash");
    config.extraCodec = codec.hooks();
    Router router(std::move(config));
    router.push("/verify", std::string("ada@example.com"));
    ASSERT_EQ(router.location(), "/verify");
    // The entry stores what encode returned, here the int key, beside the extra itself.
    EXPECT_EQ(router.stack().back().extraState.type(), typeid(int));
    c.meanwhile(codec);
    // The refresh decodes each page's state before checking it. Without an extra /verify follows
    // its own rule to /splash, and an exception from decode has the same effect as a lost extra.
    app.sessionChanged.emit();
    EXPECT_EQ(router.location(), c.lands);
    if (router.location() == "/verify") {
      EXPECT_EQ(*router.state().extraAs<std::string>(), "ada@example.com") << "the screen keeps its extra";
    }
  }
}

TEST(RouterRedirects, AnExtraIsEncodedOncePerNavigationAndKeptByEveryPageOfIt) {
  AppLikeRoutes app;
  app.present = true;
  KeepingCodec codec;
  RouterConfig config = app.config("/dashboard");
  config.extraCodec = codec.hooks();
  Router router(std::move(config));
  // Leaves out whatever was encoded while the router built its initial page.
  codec.encodes = 0;
  router.go("/jobs/7/attempts/2", 42);
  ASSERT_EQ(router.stack().size(), 3u) << "the chain of three pages";
  EXPECT_EQ(codec.encodes, 1);
  EXPECT_EQ(codec.kept.size(), 1u);
  // All three pages of the chain carry the same state and extra. The key is 0 because the initial
  // page had no extra and used up no number.
  for (const StackEntry& page : router.stack()) {
    ASSERT_EQ(page.extraState.type(), typeid(int));
    EXPECT_EQ(std::any_cast<int>(page.extraState), 0);
    EXPECT_EQ(*page.state.extraAs<int>(), 42);
  }
  app.gateChanged.emit();
  // encode may run again on a refresh, but it finds the same object and returns its old number, so
  // the map does not grow.
  EXPECT_EQ(codec.kept.size(), 1u) << "a refresh hands the codec the same object again";
  router.push("/sms/5");
  EXPECT_EQ(codec.kept.size(), 1u) << "no extra, nothing kept";
  EXPECT_FALSE(router.stack().back().extraState.has_value());

  RouterConfig halfCodec = app.config();
  // Sets encode and leaves decode empty. The constructor refuses such a half codec at once, before
  // any extra could be encoded with no way back.
  halfCodec.extraCodec.encode = codec.hooks().encode;
  EXPECT_THROW(Router{std::move(halfCodec)}, std::invalid_argument);
}

}  // namespace
}  // namespace velmora::engine
