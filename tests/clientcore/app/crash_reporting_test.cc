// An exception that escapes a GTK signal handler or an idle callback reaches the error reports as an
// unhandled error, with its text redacted, and the main loop goes on. The reporting runs as the program sets
// it up (APMService, its hooks), into a transport that keeps the envelopes.

#include "clientcore/app/crash_reporting.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "tests/clientcore/core/apm/envelope_reader.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using nlohmann::json;

// Keeps each envelope in its serialized form instead of sending it, so the test reads the text
// that would have gone out, after redaction. The fixture hands it to the reporting service and
// installs the callback handler; the test then throws from GTK callbacks and reads the events
// back.
struct KeepingTransport final : ReportingTransport {
  engine::Task<std::optional<std::string>> send(ReportingEnvelope envelope) override {
    wire.push_back(serializeEnvelope(envelope));
    co_return envelope.eventId;
  }
  // Parses the kept bodies afresh on each call, in sending order. An item with no type reads as an
  // empty string and is skipped along with the other kinds.
  std::vector<json> events() const {
    std::vector<json> found;
    for (const std::string& body : wire) {
      for (const auto& item : testing::readEnvelope(body).items)
        if (item.header.value("type", "") == "event") found.push_back(json::parse(item.payload));
    }
    return found;
  }
  std::vector<std::string> wire;
};

engine::Task<std::optional<std::string>> nothing() { co_return std::nullopt; }

// Member initializers run before the constructor body, so the transport exists and the handler is
// installed by the time the service is initialized. The service is a process-wide instance, hence
// the reset on both sides of a test.
class CallbackExceptionsTest : public ::testing::Test {
 protected:
  CallbackExceptionsTest() {
    APMService::instance().resetForTesting();
    TelemetryAuthBoundary::clear();
    testing::runUntilDone(APMService::instance().initialize(ReportingSetup{
        .appVersion = "1.0.0",
        .apiBaseUrl = "http://127.0.0.1:1/api/v1",
        .dsn = "",
        .accessToken = [] { return nothing(); },
        .storedUserId = [] { return nothing(); },
        .transport = transport,
    }));
  }
  ~CallbackExceptionsTest() override {
    // A sigc::connection does not disconnect when destroyed, so without this the handler would
    // stay installed for later tests. It goes first, before the service it reports to is reset.
    handler.disconnect();
    APMService::instance().resetForTesting();
    TelemetryAuthBoundary::clear();
  }

  std::shared_ptr<KeepingTransport> transport = std::make_shared<KeepingTransport>();
  sigc::connection handler = installCallbackExceptionReporting();
};

TEST_F(CallbackExceptionsTest, AnExceptionOutOfASignalHandlerOrAnIdleCallbackIsReportedAndTheLoopGoesOn) {
  Gtk::Button button("Save");
  int clicks = 0;
  button.signal_clicked().connect([&] {
    ++clicks;
    throw std::runtime_error("upload failed: https://files.example.test/a?token=s3cr3t-value");
  });
  // Emits the signal synchronously, so both throws have been dealt with before the count is
  // checked.
  button.clicked();
  button.clicked();
  EXPECT_EQ(clicks, 2) << "the handler runs again";
  bool later = false;
  Glib::signal_idle().connect_once([] { throw std::out_of_range("row 7"); });
  // Idle callbacks of equal priority run in the order they were added, so this one runs after the
  // throwing one and shows that the loop survived it.
  Glib::signal_idle().connect_once([&] { later = true; });
  EXPECT_TRUE(testing::runMainLoopUntil([&] { return later; })) << "the loop goes on";
  testing::drainMainLoop();

  const std::vector<json> events = transport->events();
  // Two clicks and one idle callback, in that order, so index 2 is the out_of_range.
  ASSERT_EQ(events.size(), 3u);
  for (const json& event : events) {
    const json& exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["mechanism"]["type"], "glib.callback");
    EXPECT_EQ(exception["mechanism"]["handled"], false);
    // Searches the whole event, not just the message, so the token may not turn up in any other
    // field either.
    EXPECT_EQ(event.dump().find("s3cr3t"), std::string::npos) << event.dump();
  }
  EXPECT_EQ(events[0]["exception"]["values"][0]["type"], "std::runtime_error");
  EXPECT_EQ(events[2]["exception"]["values"][0]["type"], "std::out_of_range");
}

}  // namespace
}  // namespace velmora
