// The GIO URL launcher: the launch rule is applied before anything starts, and an admitted link reaches the
// desktop's registered handler (here a handler of the test's own that records what it was given).
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/url_launcher/gio_url_launcher.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::plugins {
namespace {

using engine::platform::UrlLauncherError;
using testing::runUntilDone;

// Registers a desktop handler for https in the hermetic data and config folders (and nothing else: the
// system's own handlers are hidden), which writes the URL it is started with into a file.
class RecordingHandler {
 public:
  RecordingHandler() {
    const std::string root = testing::makeTempDir("handler");
    marker_ = root + "/opened.txt";
    const std::string script = root + "/record.sh";
    const std::string scriptText = "#!/bin/sh\nprintf '%s' \"$1\" > '" + marker_ + ".part' && mv '" +
                                   marker_ + ".part' '" + marker_ + "'\n";
    g_file_set_contents(script.c_str(), scriptText.c_str(), -1, nullptr);
    g_chmod(script.c_str(), 0700);
    const std::string applications = std::string(g_get_user_data_dir()) + "/applications";
    g_mkdir_with_parents(applications.c_str(), 0700);
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script +
                              " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n";
    g_file_set_contents((applications + "/velmora-test-recorder.desktop").c_str(), entry.c_str(), -1,
                        nullptr);
    const std::string defaults =
        "[Default Applications]\nx-scheme-handler/https=velmora-test-recorder.desktop\n"
        "x-scheme-handler/http=velmora-test-recorder.desktop\n";
    const std::string config = g_get_user_config_dir();
    g_mkdir_with_parents(config.c_str(), 0700);
    g_file_set_contents((config + "/mimeapps.list").c_str(), defaults.c_str(), -1, nullptr);
  }

  // The URL the handler was started with, once it has run.
  std::string waitForOpenedUrl() const {
    guint tick = g_timeout_add(
        20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    testing::runMainLoopUntil([&] { return g_file_test(marker_.c_str(), G_FILE_TEST_EXISTS); });
    g_source_remove(tick);
    gchar* text = nullptr;
    if (!g_file_get_contents(marker_.c_str(), &text, nullptr, nullptr)) return {};
    std::string url = text;
    g_free(text);
    return url;
  }

  bool opened() const { return g_file_test(marker_.c_str(), G_FILE_TEST_EXISTS); }

 private:
  std::string marker_;
};

class GioUrlLauncherTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Before GIO reads its folders: only the test's own handlers exist.
    g_setenv("XDG_DATA_DIRS", testing::makeTempDir("no-system-data").c_str(), TRUE);
    handler_ = new RecordingHandler();
  }
  static void TearDownTestSuite() { delete handler_; }
  static RecordingHandler* handler_;
};
RecordingHandler* GioUrlLauncherTest::handler_ = nullptr;

TEST_F(GioUrlLauncherTest, refusedUrlsFailBeforeAnythingStarts) {
  GioUrlLauncher launcher;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "velmora://app/x", "data:,x", "",
                          "junk", "ftp://example.com"}) {
    EXPECT_FALSE(launcher.canLaunch(url)) << url;
    EXPECT_THROW(runUntilDone(launcher.launch(url)), UrlLauncherError) << url;
  }
  EXPECT_FALSE(handler_->opened());
}

TEST_F(GioUrlLauncherTest, anAdmittedLinkReachesTheDesktopsHandler) {
  GioUrlLauncher launcher;
  const std::string url = "https://velmora.app/pricing?plan=pro&x=%20y";
  EXPECT_TRUE(launcher.canLaunch(url));
  runUntilDone(launcher.launch(url));
  EXPECT_EQ(handler_->waitForOpenedUrl(), url);
}

TEST_F(GioUrlLauncherTest, aSchemeWithoutAHandlerFailsWithUrlLauncherError) {
  GioUrlLauncher launcher;
  EXPECT_TRUE(launcher.canLaunch("mailto:someone@example.com"));
  try {
    runUntilDone(launcher.launch("mailto:someone@example.com"));
    ADD_FAILURE() << "a mail link opened without a mail program";
  } catch (const UrlLauncherError& error) {
    EXPECT_NE(std::string(error.what()).find("could not open"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace velmora::plugins
