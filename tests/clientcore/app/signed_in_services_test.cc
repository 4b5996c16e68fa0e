#include "clientcore/app/signed_in_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/async/fake_clock.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

struct Recorder {
  std::vector<std::string> steps;
  std::optional<std::string> scope;

  SignedInSteps make() {
    auto note = [this](const char* name) { return [this, name] { steps.push_back(name); }; };
    SignedInSteps s;
    s.setUpNotifications = note("notifications");
    s.setUpEventHandlers = note("event handlers");
    s.scope = [this] { return scope; };
    s.prefetchAiNumbers = note("ai numbers");
    s.refreshFirstResultStatus = note("first result");
    s.loadContacts = note("contacts");
    s.syncContactsWithServer = note("contact sync");
    s.connectEvents = note("connect");
    return s;
  }
};

TEST(SignedInServices, StartOnceInOrderWithTheContactSyncBeforeTheStream) {
  struct Case {
    const char* name;
    std::optional<std::string> scope;
    bool prefetch;
  };
  const Case cases[] = {{"full scope", std::string("full"), true},
                        {"no stored scope counts as full", std::nullopt, true},
                        {"device management only", std::string("device_mgmt_only"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::FakeClock clock;
    engine::ScopedClockOverride useIt(clock);
    Recorder recorder;
    recorder.scope = c.scope;
    SignedInServices services(recorder.make());
    services.start();
    services.start();  // a second trigger changes nothing
    std::vector<std::string> now{"notifications", "event handlers"};
    if (c.prefetch) now.push_back("ai numbers");
    now.push_back("first result");
    now.push_back("contacts");
    EXPECT_EQ(recorder.steps, now);
    clock.advance(1999ms);
    EXPECT_EQ(recorder.steps.size(), now.size());
    clock.advance(1ms);
    EXPECT_EQ(recorder.steps.back(), "contact sync");
    clock.advance(999ms);
    EXPECT_EQ(recorder.steps.back(), "contact sync");
    clock.advance(1ms);
    EXPECT_EQ(recorder.steps.back(), "connect");
    clock.advance(1h);
    EXPECT_EQ(recorder.steps.size(), now.size() + 2);
  }
}

TEST(SignedInServices, NothingDelayedRunsOnceTheyAreGone) {
  engine::FakeClock clock;
  engine::ScopedClockOverride useIt(clock);
  Recorder recorder;
  auto services = std::make_unique<SignedInServices>(recorder.make());
  services->start();
  clock.advance(1s);
  services.reset();
  clock.advance(10s);
  EXPECT_EQ(recorder.steps.back(), "contacts");
}

}  // namespace
}  // namespace velmora
