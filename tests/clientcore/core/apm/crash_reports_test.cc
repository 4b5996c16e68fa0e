// Crashes that end the process: a child program (crash_child) installs the fatal handlers and ends in an
// uncaught exception, a segmentation fault, abort() or a stack overflow on a worker thread; the crash file it
// leaves is read here as the next start reads it, reported through a real reporting client, and gone
// afterwards. A file that is no crash record is removed unread.

#include "clientcore/core/apm/crash_reports.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::ChildProcess;
using testing::runMainLoopUntil;

struct NowhereTransport final : ReportingTransport {
  engine::Task<std::optional<std::string>> send(ReportingEnvelope envelope) override {
    co_return envelope.eventId;
  }
};

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CrashReportsTest : public ::testing::Test {
 protected:
  // Runs the child to its end; the signal that ended it.
  int crashChild(const std::string& how) {
    ChildProcess child(CRASH_CHILD, {folder.string(), how});
    EXPECT_TRUE(runMainLoopUntil([&] { return child.ended(); })) << how;
    return child.endingSignal();
  }

  std::filesystem::path folder = std::filesystem::path(testing::makeTempDir("crash")) / "crash";
  std::filesystem::path file = folder / crash::kCrashFileName;
};

TEST_F(CrashReportsTest, AFatalEndLeavesItsRecordForTheNextStartWhichReadsItOnce) {
  struct Case {
    const char* how;
    int signal;
    crash::PendingCrash crash;  // without the time
  };
  const std::vector<Case> cases = {
      {"segv", SIGSEGV, {"SIGSEGV", "Segmentation fault", "signal", ""}},
      {"abort", SIGABRT, {"SIGABRT", "Aborted", "signal", ""}},
      // On a thread of ours whose own stack ran out: the handler runs on that thread's signal stack.
      {"overflow", SIGSEGV, {"SIGSEGV", "Segmentation fault", "signal", ""}},
      // std::terminate aborts, and its own record stays.
      {"terminate",
       SIGABRT,
       {"std::runtime_error", "disk full, see https://files.example.test/upload", "terminate", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(crashChild(c.how), c.signal) << "the signal's own end, as without the handlers";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(readAll(file).find("s3cr3t"), std::string::npos) << "no secret on disk";
    std::optional<crash::PendingCrash> read = crash::takePendingCrash(folder);
    ASSERT_TRUE(read);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(read->timestamp.substr(0, 2), "20") << read->timestamp;
    read->timestamp.clear();
    EXPECT_EQ(*read, c.crash);
    EXPECT_FALSE(crash::takePendingCrash(folder)) << "read once";
  }
}

TEST_F(CrashReportsTest, TheNextStartReportsTheCrashAsAFatalUnhandledEventOfItsOwnTime) {
  ASSERT_EQ(crashChild("terminate"), SIGABRT);
  std::vector<json> sent;
  ReportingClient client(ReportingOptions{.release = "velmora@1.0.0",
                                          .beforeSend = [&](ReportJson event) -> std::optional<ReportJson> {
                                            sent.push_back(event);
                                            return event;
                                          },
                                          .transport = std::make_shared<NowhereTransport>()});
  client.addBreadcrumb(ReportingBreadcrumb{.message = "this run", .category = "navigation"});
  EXPECT_TRUE(crash::reportPendingCrash(client, folder));
  ASSERT_EQ(sent.size(), 1u);
  const json& event = sent[0];
  EXPECT_EQ(event["level"], "fatal");
  const json& exception = event["exception"]["values"][0];
  EXPECT_EQ(exception["type"], "std::runtime_error");
  EXPECT_EQ(exception["mechanism"]["type"], "terminate");
  EXPECT_EQ(exception["mechanism"]["handled"], false);
  EXPECT_TRUE(event["breadcrumbs"].empty()) << "this run's steps are not the crashed run's";
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(crash::reportPendingCrash(client, folder)) << "nothing the second time";
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(CrashReportsTest, AFileThatIsNoCrashRecordIsRemovedUnread) {
  std::filesystem::create_directories(folder);
  const std::vector<std::string> contents = {
      "not json",
      json({{"type", "SIGSEGV"}, {"mechanism", "elsewhere"}}).dump(),
      json({{"mechanism", "signal"}}).dump(),
      std::string(crash::kCrashFileLimit + 1, ' '),
  };
  for (const std::string& content : contents) {
    std::ofstream(file, std::ios::binary) << content;
    EXPECT_FALSE(crash::takePendingCrash(folder)) << content.substr(0, 40);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // A record whose texts hold a secret is read redacted, whoever wrote it.
  std::ofstream(file, std::ios::binary)
      << json({{"type", "SIGSEGV"}, {"mechanism", "signal"}, {"value", "Bearer abc.def.ghi"}}).dump();
  const std::optional<crash::PendingCrash> read = crash::takePendingCrash(folder);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->value.find("abc.def.ghi"), std::string::npos) << read->value;
  EXPECT_TRUE(read->timestamp.empty()) << "no time given";
}

}  // namespace
}  // namespace velmora
