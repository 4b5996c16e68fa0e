#include "tests/support/fake_time.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "engine/async/jobs_underway.h"
#include "tests/support/thread_gate.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Work that ends on its own but never reaches the main loop's sources in between is bounded all the same:
// a hold this long is a fault of the test, reported rather than hung on.
constexpr std::chrono::seconds kLongestHold{20};

// Never destroyed: a static Hold may go after it at exit.
std::map<std::size_t, std::function<bool()>>& holds() {
  static auto* registered = new std::map<std::size_t, std::function<bool()>>;
  return *registered;
}

// Runs every source that is ready, without blocking; bounded, so that a source that re-arms itself for ever
// cannot hang a test.
void runReady() {
  for (int i = 0; i < 10000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

// Blocks until a source is ready. Work that ends without a source (a job that reaches a gate) is seen
// within the wake's period.
void waitForEvent() {
  const guint wake = g_timeout_add(
      5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  g_main_context_iteration(nullptr, TRUE);
  g_source_remove(wake);
}

}  // namespace

FakeTime::FakeTime(bool install) {
  if (install) override_.emplace(*this);
}

FakeTime::Hold::Hold(std::function<bool()> busy) {
  static std::size_t next = 0;
  id_ = ++next;
  holds().emplace(id_, std::move(busy));
}

FakeTime::Hold::~Hold() { holds().erase(id_); }

bool FakeTime::busy() {
  // A job at a gate waits for the test, and so do the jobs queued behind it: none of them holds the clock.
  if (engine::backgroundJobsUnderway() > 0 && ThreadGate::waiting() == 0) return true;
  for (const auto& [id, hold] : holds()) {
    if (hold()) return true;
  }
  return false;
}

void FakeTime::settle() { runUntilQuiet(); }

void runUntilQuiet() {
  const auto deadline = std::chrono::steady_clock::now() + kLongestHold;
  for (;;) {
    runReady();
    if (!FakeTime::busy()) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "the run was held for " << kLongestHold.count()
                    << " s by work that never ended (a request or a background job)";
      return;
    }
    waitForEvent();
  }
}

bool FakeTime::runUntil(const std::function<bool()>& done, Duration limit, std::chrono::milliseconds guard) {
  const TimePoint end = now() + limit;
  const auto deadline = std::chrono::steady_clock::now() + guard;
  for (;;) {
    settle();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    const std::optional<TimePoint> due = nextDue();
    if (due && *due <= end) {
      advance(*due - now());
    } else {
      waitForEvent();
    }
  }
}

}  // namespace velmora::testing
