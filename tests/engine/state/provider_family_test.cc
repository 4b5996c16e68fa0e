// The members of families: an auto-dispose family frees the members nobody uses, so keys built from free
// text do not pile up; members in use stay; a member asked for again later is made anew; invalidating the
// family still reaches every live member. Run under ASan, a use of a freed member is a heap-use-after-free.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/state/providers.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using velmora::testing::drainMainLoop;

// Counts body runs, so a member that was named but never read has no entry until a test looks it
// up with [], which adds a 0.
std::map<std::string, int> searches;  // computations per query
std::vector<std::string> disposed;
inline const ProviderFamily<std::string, std::string> searchProvider{
    "searchProvider",
    [](Ref& ref, const std::string& query) {
      ++searches[query];
      // The callback takes its own copy of the query because it runs after the body has returned,
      // when the reference may no longer be good.
      ref.onDispose([query] { disposed.push_back(query); });
      return "results for " + query;
    },
    autoDispose};
inline const ProviderFamily<std::string, std::string> keptSearchProvider{
    "keptSearchProvider", [](Ref&, const std::string& query) { return "kept " + query; }};

// What a screen shows: the results of the query it is given now.
inline const StateProvider<std::string> queryProvider{"queryProvider", "first"};
// The inner watch yields the key and the outer one watches that member. A new query reruns the
// body, which then watches another member and leaves the old one without a watcher.
inline const Provider<std::string> shownResultsProvider{
    "shownResultsProvider", [](Ref& ref) { return ref.watch(searchProvider(ref.watch(queryProvider))); }};

class ProviderFamilyMembers : public ::testing::Test {
 protected:
  // The drain comes before the clearing because a sweep runs dispose callbacks, which would
  // otherwise write to the fresh logs.
  void SetUp() override {
    drainMainLoop();  // sweeps left over by an earlier test
    searches.clear();
    disposed.clear();
  }
};

TEST_F(ProviderFamilyMembers, AnAutoDisposeFamilyFreesTheMembersOfReleasedKeys) {
  ProviderContainer container;
  const std::size_t before = searchProvider.memberCount();
  for (int i = 0; i < 10000; ++i) {
    const std::string query = "query " + std::to_string(i);
    // Covers both ways of letting go: even keys lose their listener at the end of the block, odd
    // keys are read with nobody listening.
    if (i % 2 == 0) {
      Subscription listened = container.listen(searchProvider(query), [](const auto&, const auto&) {});
    } else {
      EXPECT_EQ(container.read(searchProvider(query)), "results for " + query);
    }
  }
  EXPECT_EQ(searchProvider.memberCount(), before + 10000) << "kept for the rest of the turn";
  drainMainLoop();
  EXPECT_EQ(searchProvider.memberCount(), 0u);
  EXPECT_FALSE(container.holds(searchProvider("query 1")));
}

TEST_F(ProviderFamilyMembers, AMemberMadeAndNeverUsedGoesAfterTheTurnItWasAskedFor) {
  // Kept as an address to compare within this turn only; after the drain the member is gone and
  // the pointer must not be followed.
  const Provider<std::string>* first = &searchProvider("unused");
  EXPECT_EQ(&searchProvider("unused"), first) << "one member per key within the turn";
  drainMainLoop();
  EXPECT_EQ(searchProvider.memberCount(), 0u);
  EXPECT_EQ(searches["unused"], 0);
}

TEST_F(ProviderFamilyMembers, MembersInUseSurviveAndOthersGo) {
  ProviderContainer container;
  std::vector<std::string> heard;
  Subscription listened = container.listen(
      searchProvider("listened"), [&](const auto&, const std::string& next) { heard.push_back(next); });
  // Set before anyone listens, so in this container the results provider starts on "watched" and
  // never asks for "first".
  container.read(queryProvider.notifier()).set("watched");
  Subscription shown = container.listen(shownResultsProvider, [](const auto&, const auto&) {});
  (void)container.read(searchProvider("read once"));
  // Several turns, since a member in use has to outlast repeated sweeps and not just the first.
  for (int turn = 0; turn < 3; ++turn) drainMainLoop();
  EXPECT_EQ(searchProvider.memberCount(), 2u) << "the listened one and the watched one";
  EXPECT_TRUE(container.holds(searchProvider("listened")));
  EXPECT_TRUE(container.holds(searchProvider("watched")));

  // The watching provider moves on to another key: the old member goes.
  container.read(queryProvider.notifier()).set("moved");
  drainMainLoop();
  EXPECT_EQ(container.read(shownResultsProvider), "results for moved");
  EXPECT_EQ(searchProvider.memberCount(), 2u) << "the listened one and the newly watched one";
  EXPECT_EQ(searches["listened"], 1) << "a member in use is never made again";
}

TEST_F(ProviderFamilyMembers, AMemberAskedForInALaterTurnIsMadeAnewAndWorks) {
  ProviderContainer container;
  EXPECT_EQ(container.read(searchProvider("again")), "results for again");
  drainMainLoop();
  ASSERT_EQ(searchProvider.memberCount(), 0u);
  EXPECT_EQ(disposed, std::vector<std::string>{"again"});

  std::optional<std::string> heard;
  // The closing true asks for a call with the current value at once, so heard is filled before any
  // drain.
  Subscription listened = container.listen(
      searchProvider("again"), [&](const auto&, const std::string& next) { heard = next; }, true);
  EXPECT_EQ(heard, "results for again");
  EXPECT_EQ(searches["again"], 2);
  // Invalidating recomputes the value but keeps the member, because the listener still uses it:
  // the third run comes with the member count still at 1.
  container.invalidate(searchProvider("again"));
  drainMainLoop();
  EXPECT_EQ(searches["again"], 3);
  EXPECT_EQ(searchProvider.memberCount(), 1u);
}

inline const ResetSet searchScoped{searchProvider};

TEST_F(ProviderFamilyMembers, InvalidatingTheFamilyReachesEveryLiveMember) {
  struct Case {
    const char* what;
    std::function<void(ProviderContainer&)> invalidate;
  };
  const Case cases[] = {
      {"the family", [](ProviderContainer& container) { container.invalidate(searchProvider); }},
      {"a reset set", [](ProviderContainer& container) { container.invalidate(searchScoped); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    searches.clear();
    disposed.clear();
    ProviderContainer container;
    std::vector<Subscription> listened;
    for (const char* query : {"a", "b", "c"}) {
      listened.push_back(container.listen(searchProvider(query), [](const auto&, const auto&) {}));
    }
    (void)container.read(searchProvider("gone"));
    // Lets go of "gone", which was read without a listener; its disposal is then wiped from the
    // log so that only the invalidation shows below.
    drainMainLoop();
    disposed.clear();
    c.invalidate(container);
    // Checked before the drain, because the dispose callbacks run inside invalidate itself and not
    // in a later turn.
    EXPECT_EQ(disposed, (std::vector<std::string>{"a", "b", "c"}));
    drainMainLoop();
    EXPECT_EQ(searches, (std::map<std::string, int>{{"a", 2}, {"b", 2}, {"c", 2}, {"gone", 1}}));
  }
}

TEST_F(ProviderFamilyMembers, AKeepAliveFamilyKeepsItsMembers) {
  ProviderContainer container;
  // Members stay although nothing listens after the read, so the test compares with the count
  // before it rather than with 0.
  const std::size_t before = keptSearchProvider.memberCount();
  for (int i = 0; i < 100; ++i) (void)container.read(keptSearchProvider("kept " + std::to_string(i)));
  drainMainLoop();
  EXPECT_EQ(keptSearchProvider.memberCount(), before + 100);
}

TEST_F(ProviderFamilyMembers, AnOverrideThatNamesAMemberKeepsItForTheContainersLife) {
  {
    ProviderContainer container(
        {override(searchProvider("fixed"), [](Ref&) { return std::string("fake"); })});
    // Nothing listens between the reads, so without the override each drain would free the member.
    for (int turn = 0; turn < 3; ++turn) {
      EXPECT_EQ(container.read(searchProvider("fixed")), "fake");
      drainMainLoop();
    }
    EXPECT_EQ(searchProvider.memberCount(), 1u);
  }
  // The member goes in a sweep, so it takes a turn after the container is destroyed.
  drainMainLoop();
  EXPECT_EQ(searchProvider.memberCount(), 0u) << "the container went, and the override with it";
}

}  // namespace
}  // namespace velmora::engine
