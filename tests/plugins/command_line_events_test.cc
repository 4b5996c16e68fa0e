// The primary instance's command lines: its own, and those that a later launch (a second process on a
// private session bus) forwards to it.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plugins/gtk_integration/application_command_line_events.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/run_until_done.h"

namespace velmora::plugins {
namespace {

using engine::platform::CommandLine;

// The test process acts as the primary instance, and a helper process started by launchAgain plays
// the later launch. The helper gets the same application id through its environment, and its
// arguments travel over the private bus to the events object, where the tests compare what
// listeners heard with what was kept. Since the primary lives in the test process, its main loop
// has to run while the helper does.
constexpr const char* kAppId = "app.velmora.CommandLineTest";

class CommandLineEventsTest : public ::testing::Test {
 protected:
  // One bus serves the whole suite, while the application and its events object are made anew for
  // each test.
  static void SetUpTestSuite() { bus_ = new testing::PrivateSessionBus(); }
  static void TearDownTestSuite() { delete bus_; }

  void SetUp() override {
    application_ = g_application_new(
        kAppId,
        static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_HANDLES_OPEN));
    events_ = std::make_unique<ApplicationCommandLineEvents>(application_);
    GError* error = nullptr;
    ASSERT_TRUE(g_application_register(application_, nullptr, &error)) << (error ? error->message : "");
    // Being remote would mean that another process already owns the id, and launches would go
    // there instead.
    ASSERT_FALSE(g_application_get_is_remote(application_));
  }
  void TearDown() override {
    // The events object goes before the application it was built on. Draining the loop then lets
    // pending work finish before the next test registers the same id.
    events_.reset();
    g_object_unref(application_);
    testing::drainMainLoop();
  }

  // Starts a later launch with `arguments` and returns its exit status once it has ended.
  int launchAgain(const std::vector<std::string>& arguments) {
    // The array borrows the strings in `arguments`, which outlive the spawn call, and must end
    // with a null pointer.
    std::vector<char*> argv{const_cast<char*>(VELMORA_COMMAND_LINE_SENDER)};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // g_environ_setenv takes over the list it is given, so just its result is freed. The test's
    // own environment stays unchanged.
    char** env = g_environ_setenv(g_get_environ(), "VELMORA_TEST_APP_ID", kAppId, TRUE);
    GPid pid = 0;
    GError* error = nullptr;
    const bool started =
        g_spawn_async(nullptr, argv.data(), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &error);
    g_strfreev(env);
    if (!started) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return -1;
    }
    struct Exit {
      bool done = false;
      int status = -1;
    } exit;
    g_child_watch_add(
        pid,
        [](GPid child, gint status, gpointer data) {
          auto* e = static_cast<Exit*>(data);
          e->done = true;
          // A clean exit gives 0, and an exit with code 3 gives 3.
          e->status = g_spawn_check_wait_status(status, nullptr) ? 0 : WEXITSTATUS(status);
          g_spawn_close_pid(child);
        },
        &exit);
    // A blocking wait would hang here, as the helper needs this process's main loop to answer it.
    EXPECT_TRUE(testing::runMainLoopUntil([&] { return exit.done; }));
    return exit.status;
  }

  static testing::PrivateSessionBus* bus_;
  GApplication* application_ = nullptr;
  std::unique_ptr<ApplicationCommandLineEvents> events_;
};
testing::PrivateSessionBus* CommandLineEventsTest::bus_ = nullptr;

TEST_F(CommandLineEventsTest, laterLaunchesForwardTheirArgumentsWithoutTheProgramName) {
  std::vector<CommandLine> heard;
  auto subscription = events_->commandLines().listen([&](const CommandLine& c) { heard.push_back(c); });
  EXPECT_EQ(launchAgain({"velmora://app/conversation/42", "--second"}), 0);
  // A launch without arguments still counts and arrives as an empty command line.
  EXPECT_EQ(launchAgain({}), 0);
  EXPECT_EQ(launchAgain({"https://app.velmora.app/jobs?x=1 y"}), 0);
  const std::vector<CommandLine> expected = {
      {"velmora://app/conversation/42", "--second"}, {}, {"https://app.velmora.app/jobs?x=1 y"}};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(events_->receivedCommandLines(), expected);
}

TEST_F(CommandLineEventsTest, theFirstCommandLineIsKeptForALateListener) {
  for (int i = 0; i < 20; ++i) ASSERT_EQ(launchAgain({"link-" + std::to_string(i)}), 0);
  auto kept = events_->receivedCommandLines();
  // The first command line is kept besides the latest kKeptCommandLines, so the ones dropped come
  // from between link-0 and the newest.
  ASSERT_EQ(kept.size(), 1 + ApplicationCommandLineEvents::kKeptCommandLines);
  EXPECT_EQ(kept.front(), CommandLine{"link-0"});
  EXPECT_EQ(kept.back(), CommandLine{"link-19"});
}

TEST_F(CommandLineEventsTest, openRequestsArriveAsUris) {
  std::vector<std::vector<std::string>> opened;
  auto subscription =
      events_->openedUris().listen([&](const std::vector<std::string>& u) { opened.push_back(u); });
  GFile* files[] = {g_file_new_for_uri("velmora://app/settings"), g_file_new_for_path("/tmp/a b.txt")};
  g_application_open(application_, files, 2, "");
  g_object_unref(files[0]);
  g_object_unref(files[1]);
  // Both files arrive as one event, and during the call itself, since no main loop runs in
  // between.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (std::vector<std::string>{"velmora://app/settings", "file:///tmp/a%20b.txt"}));
}

}  // namespace
}  // namespace velmora::plugins
