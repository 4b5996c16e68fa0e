// Operations of a notifier belong to the notifier: started by a screen (spawned, or awaited inside the
// screen's own coroutine), they end when the notifier is replaced, while the notifier is still whole, and
// the screen learns it with CancelledError. Run under ASan, a resumption into a freed notifier is a
// heap-use-after-free report.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/errors.h"
#include "engine/async/fake_clock.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/state/providers.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using velmora::testing::drainMainLoop;

std::vector<std::string> journal;

struct ListState {
  std::vector<std::string> items;
  bool loading = false;
  bool operator==(const ListState&) const = default;
};

class ListNotifier : public Notifier<ListState> {
 public:
  explicit ListNotifier(Ref ref) : Notifier(std::move(ref), ListState{}) {}
  ~ListNotifier() override { journal.push_back("notifier destroyed"); }

  // The way every list screen's refresh is written: show the spinner, wait for the service, show the page.
  Task<void> refresh() {
    // Touches the notifier when the frame goes, as a "loading" guard would.
    struct Loading {
      ListNotifier* self;
      ~Loading() {
        self->pages_ += 0;
        journal.push_back("guard destroyed");
      }
    } loading{this};
    setState(ListState{state().items, true});
    co_await sleepFor(100ms);  // the request
    ++pages_;
    journal.push_back("page landed");
    setState(ListState{{"a"}, false});
  }
  // An operation built from others of the same notifier.
  Task<int> refreshTwice() {
    co_await refresh();
    co_await refresh();
    co_return pages_;
  }
  // Retires the notifier from inside its own operation (a sign-out that resets user-scoped providers).
  Task<void> signOutAndWait() {
    ref().invalidateSelf();
    co_await sleepFor(1s);
    journal.push_back("resumed after sign-out");
  }
  int pages() const { return pages_; }

 private:
  int pages_ = 0;
};

inline const NotifierProvider<ListNotifier> listProvider{"listProvider"};

// A notifier that lives while a screen watches it, and whose save must land whatever the screen does.
class DraftNotifier : public Notifier<int> {
 public:
  explicit DraftNotifier(Ref ref) : Notifier(std::move(ref), 0) {}
  ~DraftNotifier() override { journal.push_back("draft notifier destroyed"); }

  // Sends the draft: the value shows at once and goes back when the service refuses.
  Task<bool> save(int value, bool refused) { return runOwnWork(send(value, refused), "save"); }

 private:
  Task<bool> send(int value, bool refused) {
    const int before = state();
    setState(value);
    co_await sleepFor(100ms);  // the request
    journal.push_back(refused ? "save refused" : "save landed");
    if (refused) setState(before);
    co_return !refused;
  }
};

inline const NotifierProvider<DraftNotifier> draftProvider{"draftProvider", autoDispose};

class NotifierOperations : public ::testing::Test {
 protected:
  NotifierOperations() {
    journal.clear();
    setTaskFailureHandler(
        [this](std::string_view, std::string_view message) { failures.emplace_back(message); });
  }
  ~NotifierOperations() override {
    drainMainLoop();
    setTaskFailureHandler(nullptr);
  }
  velmora::testing::FakeTime clock;
  ProviderContainer container;
  Subscription listening = container.listen(listProvider, [](const auto&, const ListState&) {});
  std::vector<std::string> failures;
};

TEST_F(NotifierOperations, ASpawnedOperationEndsWithTheNotifierNotWithTheScreen) {
  AliveToken screen;
  spawn(container.read(listProvider.notifier()).refresh(), screen, "refresh");
  clock.advance(10ms);
  container.invalidate(listProvider);  // sign-out resets the provider; the screen stays open
  EXPECT_EQ(journal, (std::vector<std::string>{"guard destroyed"}))
      << "torn down while the notifier was whole";
  clock.advance(1s);
  EXPECT_EQ(journal, (std::vector<std::string>{"guard destroyed", "notifier destroyed"}));
  EXPECT_TRUE(container.read(listProvider).items.empty());
  EXPECT_TRUE(failures.empty());
}

TEST_F(NotifierOperations, AScreenThatAwaitsAnOperationLearnsThatItsNotifierWasReplaced) {
  AliveToken screen;
  std::string outcome = "running";
  spawn(
      [](ProviderContainer& c, std::string& out) -> Task<void> {
        try {
          (void)co_await c.read(listProvider.notifier()).refreshTwice();
          out = "done";
        } catch (const CancelledError&) {
          out = "cancelled";
        }
        co_await sleepFor(10ms);  // the screen's own work goes on
        out += ", screen went on";
      }(container, outcome),
      screen, "screen");
  clock.advance(150ms);  // one page has landed, the second is on its way
  container.invalidate(listProvider);
  clock.advance(1s);
  EXPECT_EQ(outcome, "cancelled, screen went on");
  EXPECT_EQ(journal, (std::vector<std::string>{"page landed", "guard destroyed", "guard destroyed",
                                               "notifier destroyed"}));
}

TEST_F(NotifierOperations, NestedOperationsOfOneNotifierRunAsOneOperation) {
  int pages = 0;
  AliveToken screen;
  spawn(
      [](ProviderContainer& c, int& out) -> Task<void> {
        out = co_await c.read(listProvider.notifier()).refreshTwice();
      }(container, pages),
      screen, "screen");
  clock.advance(1s);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(container.read(listProvider).items, std::vector<std::string>{"a"});
}

TEST_F(NotifierOperations, AnOperationOfANotifierThatIsGoneNeverStarts) {
  Task<void> stale = container.read(listProvider.notifier()).refresh();
  container.invalidate(listProvider);
  drainMainLoop();
  ASSERT_EQ(journal, std::vector<std::string>{"notifier destroyed"});
  std::string outcome;
  velmora::testing::runUntilDone([](Task<void> task, std::string& out) -> Task<void> {
    try {
      co_await std::move(task);
      out = "ran";
    } catch (const CancelledError&) {
      out = "cancelled";
    }
  }(std::move(stale), outcome));
  EXPECT_EQ(outcome, "cancelled");
  EXPECT_EQ(journal, std::vector<std::string>{"notifier destroyed"});
}

TEST_F(NotifierOperations, OwnWorkLandsAfterTheScreenWentAndThenLetsTheNotifierGo) {
  struct Case {
    const char* name;
    bool refused;
    const char* landed;
  };
  for (const Case& c : {Case{"accepted", false, "save landed"}, Case{"refused", true, "save refused"}}) {
    SCOPED_TRACE(c.name);
    journal.clear();
    std::optional<int> shown;
    std::string waiter = "waiting";
    {
      Subscription watching = container.listen(
          draftProvider, [&shown](const auto&, const int& now) { shown = now; }, true);
      AliveToken screen;
      spawn(
          [](DraftNotifier& on, bool refused, std::string& out) -> Task<void> {
            try {
              out = co_await on.save(7, refused) ? "saved" : "refused";
            } catch (const CancelledError&) {
              out = "stopped waiting";
            }
          }(container.read(draftProvider.notifier()), c.refused, waiter),
          screen, "screen");
      drainMainLoop();
      EXPECT_EQ(shown, 7) << "shown at once";
    }
    // The screen is gone and nothing watches the notifier: it stays until its save has landed.
    clock.advance(10ms);
    drainMainLoop();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(waiter, "waiting") << "a waiter torn down with its screen never resumes";
    clock.advance(100ms);
    drainMainLoop();
    EXPECT_EQ(journal, (std::vector<std::string>{c.landed, "draft notifier destroyed"}));
  }
  EXPECT_TRUE(failures.empty());
}

TEST_F(NotifierOperations, OwnWorkEndsWhenTheNotifierIsReplaced) {
  Subscription watching = container.listen(draftProvider, [](const auto&, const int&) {});
  AliveToken screen;
  spawn(container.read(draftProvider.notifier()).save(3, false), screen, "save");
  clock.advance(10ms);
  container.invalidate(draftProvider);
  clock.advance(1s);
  drainMainLoop();
  EXPECT_EQ(journal, (std::vector<std::string>{"draft notifier destroyed"}));
  EXPECT_EQ(container.read(draftProvider), 0);
}

TEST_F(NotifierOperations, AnOperationThatRetiresItsOwnNotifierEndsAtItsNextSuspension) {
  AliveToken screen;
  ListNotifier* first = &container.read(listProvider.notifier());
  spawn(first->signOutAndWait(), screen, "sign-out");
  clock.advance(5s);
  EXPECT_EQ(journal, std::vector<std::string>{"notifier destroyed"});
  EXPECT_NE(&container.read(listProvider.notifier()), first);
}

}  // namespace
}  // namespace velmora::engine
