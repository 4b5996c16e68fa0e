// The update check flow against the local FakeService with feeds signed by the test's own keys: nothing when
// up to date, the package of this distribution offered through the save dialog when newer, a cancelled
// dialog that ends quietly, every failure logged once, and nothing at all for a build that is not enrolled.
#include "clientcore/core/updates/desktop_update_service.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "clientcore/core/logging/dev_logger.h"
#include "tests/clientcore/core/updates/update_feed_signer.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/platform_fakes/recording_file_selector.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using testing::runUntilDone;

std::string pathOf(const std::string& uri) { return uri.substr(uri.find('/', 8)); }

// Returns the path so that the call can stand where a file name is needed. A failed write is
// reported as a test failure, and the path is returned all the same.
std::string writeFile(const std::string& path, const std::string& text) {
  EXPECT_TRUE(g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr));
  return path;
}

// A folder that can't be opened is not counted as empty, so the checks on staging also demand that
// the folder itself still exists. GLib leaves "." and ".." out of the listing.
bool isEmptyFolder(const std::string& path) {
  GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
  if (!dir) return false;
  const bool empty = g_dir_read_name(dir) == nullptr;
  g_dir_close(dir);
  return empty;
}

// Owned copies of the parts of a log entry that the tests compare after the sink call has ended.
struct LogLine {
  std::string line;
  std::string name;
  std::optional<std::string> error;
};

// DesktopUpdateService is used through static functions, so its state outlives a test. Each test
// starts by resetting it with this fixture's setup and ends by resetting it to an empty one.
class DesktopUpdateFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entries of other loggers are dropped, so the tests can compare exact counts of lines.
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) {
      if (entry.name == "DesktopUpdater")
        logs.push_back({std::string(entry.line), std::string(entry.name), entry.error});
    });
    settings.temporaryDirectory = staging;
    configure(settings);
    // Set after the reset in configure. The tests that configure again and then expect a dialog
    // repeat this call for the same reason.
    DesktopUpdateService::setFileSelector(selector);
  }
  void TearDown() override {
    // The sink and the client factory both capture this fixture, so both have to be replaced
    // before it is destroyed.
    setLocalDevLogSink({});
    DesktopUpdateService::resetForTesting(DesktopUpdateSetup{});
  }

  void configure(const LinuxUpdateSettings& with, const std::string& osRelease = "ID=debian\n") {
    // The factory ignores the settings it is given and sends the client to the fake. Redirects and
    // decompression are off, so the updater sees exactly the status and bytes the fake serves. The
    // default os-release makes the wanted package a deb.
    DesktopUpdateService::resetForTesting(DesktopUpdateSetup{
        .settings = with,
        .makeClient =
            [this](const LinuxUpdateSettings&) {
              return std::make_unique<engine::http::HttpClient>(engine::http::HttpClientOptions{
                  .baseUrl = fake.baseUrl(), .followRedirects = false, .decompress = false});
            },
        .osReleasePath = writeFile(folder + "/os-release", osRelease)});
  }

  // Serves a signed feed of `build` and the package content at every kind's address.
  void publish(std::int64_t build, const std::string& content) {
    // Signed with the second key, the one feeds are verified against.
    const std::string feed =
        testing::signedFeed(second, testing::validPayload("1.0.6", build, content).dump());
    LinuxUpdateService service(settings);
    fake.onGet(pathOf(service.feed()),
               [feed](const auto&, testing::FakeReply& reply) { reply.body(feed, "application/json"); });
    // The same content is offered under each package name, so whichever kind the service picks is
    // found.
    for (const auto& [kind, name] : LinuxUpdateService::packageNames()) {
      const LinuxUpdatePackage package{name, static_cast<std::int64_t>(content.size()),
                                       utils::sha256Hex(content)};
      // The handler reads served when the request comes in. A test can therefore change it after
      // publishing, and the package no longer matches the digest in the signed feed.
      fake.onGet(pathOf(service.packageUrl(package)), [this](const auto&, testing::FakeReply& reply) {
        reply.body(served, "application/octet-stream");
      });
    }
    served = content;
  }

  // The line expected for a failed check. It is the same for each failure; the cause travels
  // separately in the entry's error.
  std::string failureLine() const {
    LinuxUpdateService service(settings);
    LogPayload payload = LogPayload::object();
    payload["platform"] = "linux";
    payload["feedUrl"] = service.feed();
    return formatDevLogLine("Linux desktop update check failed", payload);
  }

  // Members are initialised in the order they are declared, so the keys have to come before the
  // settings made from them.
  testing::KeyPair first, second;
  LinuxUpdateSettings settings = testing::testSettings(first, second);
  testing::FakeService fake;
  std::string served;
  std::string folder = testing::makeTempDir("update");
  std::string staging = testing::makeTempDir("staging");
  std::shared_ptr<testing::RecordingFileSelector> selector =
      std::make_shared<testing::RecordingFileSelector>();
  std::vector<LogLine> logs;
};

// The kind comes from ID and ID_LIKE, quoted or not, and is matched by whole words: linuxmint is a
// deb through "ubuntu debian", but debianish is not. NAME, VARIANT_ID and a line with a leading
// space don't count. Whatever isn't recognised gets the tar.
TEST(DesktopUpdatePackageKind, followsTheDistributionFamily) {
  const std::string folder = testing::makeTempDir("os-release");
  const struct {
    const char* osRelease;
    const char* kind;
  } cases[] = {
      {"NAME=\"Ubuntu\"\nID=ubuntu\nID_LIKE=debian\n", "deb"},
      {"ID=linuxmint\nID_LIKE=\"ubuntu debian\"\n", "deb"},
      {"ID=debian\n", "deb"},
      {"ID=\"centos\"\nID_LIKE=\"rhel centos fedora\"\n", "rpm"},
      {"ID=fedora\n", "rpm"},
      {"ID=opensuse-tumbleweed\nID_LIKE='opensuse suse'\n", "rpm"},
      {"ID=arch\n", "tar"},
      {"NAME=Debian\nPRETTY_NAME=\"Debian GNU/Linux\"\n", "tar"},
      {" ID=debian\nVARIANT_ID=ubuntu\n", "tar"},
      {"ID=debianish\n", "tar"},
      {"", "tar"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = writeFile(folder + "/os-release-" + std::to_string(n++), c.osRelease);
    EXPECT_EQ(runUntilDone(DesktopUpdateService::preferredLinuxPackage(path)), c.kind) << c.osRelease;
  }
  // An unreadable os-release isn't an error either: a missing file and a folder in its place both
  // fall back to tar.
  EXPECT_EQ(runUntilDone(DesktopUpdateService::preferredLinuxPackage(folder + "/none")), "tar");
  EXPECT_EQ(runUntilDone(DesktopUpdateService::preferredLinuxPackage(folder)), "tar") << "a folder";
}

TEST_F(DesktopUpdateFlow, aNewerReleaseIsOfferedAsThePackageOfThisDistribution) {
  const struct {
    const char* osRelease;
    const char* suggested;
  } cases[] = {{"ID=ubuntu\n", "Velmora-linux-amd64.deb"},
               {"ID=rocky\nID_LIKE=\"rhel centos fedora\"\n", "Velmora-linux-x86_64.rpm"},
               {"ID=void\n", "Velmora-linux.tar.gz"}};
  const std::string content(70000, 'v');
  // Publishing once is enough, because configure resets the service and leaves the fake's answers
  // alone.
  publish(180, content);
  for (const auto& c : cases) {
    configure(settings, c.osRelease);
    DesktopUpdateService::setFileSelector(selector);
    const std::string target = folder + "/" + c.suggested;
    selector->answerWith(target);
    fake.clearRequests();
    // The selector keeps its earlier requests across the cases, so a new dialog shows as one more
    // than before.
    const std::size_t dialogs = selector->saveRequests().size();

    runUntilDone(DesktopUpdateService::checkForUpdates());
    ASSERT_EQ(selector->saveRequests().size(), dialogs + 1) << c.osRelease;
    EXPECT_EQ(selector->saveRequests().back().suggestedName, c.suggested);
    gchar* saved = nullptr;
    gsize length = 0;
    ASSERT_TRUE(g_file_get_contents(target.c_str(), &saved, &length, nullptr)) << c.suggested;
    EXPECT_EQ(std::string(saved, length), content);
    g_free(saved);
    // The first request is the feed and the second the package, whose address ends in the
    // suggested file name.
    ASSERT_EQ(fake.requests().size(), 2u);
    EXPECT_EQ(fake.requests()[1].path.substr(fake.requests()[1].path.rfind('/') + 1), c.suggested);
  }
  EXPECT_TRUE(isEmptyFolder(staging)) << "a temporary folder outlived its check";
  // rfind with position 0 looks for the text at the start of the line only, so 0 would mean that a
  // failure was logged.
  for (const auto& log : logs)
    EXPECT_NE(log.line.rfind("Linux desktop update check failed", 0), 0u) << log.line;
}

TEST_F(DesktopUpdateFlow, upToDateAndCancelledChecksEndQuietly) {
  // The version in this feed is 1.0.6, but the build equals the running one. A higher version
  // alone doesn't make a release newer, so the package isn't fetched.
  publish(173, "same build");
  runUntilDone(DesktopUpdateService::checkForUpdates());
  EXPECT_TRUE(selector->saveRequests().empty()) << "a dialog for the running build";
  EXPECT_EQ(fake.requests().size(), 1u) << "only the feed";

  publish(200, "newer build");
  // No path stands for a dialog the user closed. The download has taken place by then, so the
  // staging folder is checked again.
  selector->answerWith(std::nullopt);
  runUntilDone(DesktopUpdateService::checkForUpdates());
  EXPECT_EQ(selector->saveRequests().size(), 1u);
  EXPECT_TRUE(isEmptyFolder(staging));
  // One line for two checks: the checker announces itself at the first, and neither the lack of an
  // update nor the cancelled dialog is logged.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].line, formatDevLogLine("Linux desktop update checker initialized",
                                           [&] {
                                             LogPayload payload = LogPayload::object();
                                             payload["platform"] = "linux";
                                             payload["feedUrl"] = LinuxUpdateService(settings).feed();
                                             return payload;
                                           }()))
      << "initialised once, and nothing else said";
}

// The cases fail at different stages: fetching the feed, verifying it, verifying the package and
// asking for a place. That runUntilDone returns without throwing shows the error stayed inside the
// check.
TEST_F(DesktopUpdateFlow, everyFailureIsLoggedAndNeverReachesTheCaller) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* error;
  } cases[] = {
      {"feed missing",
       [&] {
         fake.onGet(pathOf(LinuxUpdateService(settings).feed()), [](const auto&, auto& r) { r.status(404); });
       },
       "Linux update returned HTTP 404"},
      {"feed signed by the other key",
       [&] {
         const std::string feed = testing::signedFeed(first, testing::validPayload("1.0.6", 200).dump());
         fake.onGet(pathOf(LinuxUpdateService(settings).feed()),
                    [feed](const auto&, auto& r) { r.body(feed, "application/json"); });
       },
       "Invalid Linux update signature"},
      {"package tampered with",
       [&] {
         publish(200, "the real package");
         // The same length as the real text, 16 bytes, so it is the digest and not the size that
         // gives it away.
         served = "the fake package";
         selector->answerWith(folder + "/never.deb");
       },
       "Linux package failed integrity verification"},
      {"no save dialog",
       [&] {
         publish(200, "the real package");
         DesktopUpdateService::setFileSelector(nullptr);
       },
       "No save dialog is available"},
      {"save dialog broken",
       [&] {
         publish(200, "the real package");
         selector->failWith("no portal");
       },
       "no portal"},
  };
  for (const auto& c : cases) {
    configure(settings);
    DesktopUpdateService::setFileSelector(selector);
    // Clears a failure set by an earlier case. The case's own arrangement runs after these
    // defaults because it may override them, for example by taking the selector away.
    selector->failWith(std::nullopt);
    c.arrange();
    logs.clear();
    runUntilDone(DesktopUpdateService::checkForUpdates());
    // The reset makes each case log the initialisation again as its first line; the failure is the
    // second.
    ASSERT_EQ(logs.size(), 2u) << c.what;
    EXPECT_EQ(logs[1].line, failureLine()) << c.what;
    EXPECT_EQ(logs[1].error, c.error) << c.what;
  }
  EXPECT_FALSE(g_file_test((folder + "/never.deb").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(isEmptyFolder(staging));
}

TEST_F(DesktopUpdateFlow, aBuildThatIsNotEnrolledDoesNothing) {
  LinuxUpdateSettings unenrolled = settings;
  // One missing key is enough to leave the build unenrolled, even though the other is good.
  unenrolled.secondPublicKey.clear();
  configure(unenrolled);
  EXPECT_FALSE(DesktopUpdateService::isSupported());
  runUntilDone(DesktopUpdateService::initialize());
  runUntilDone(DesktopUpdateService::checkForUpdates());
  EXPECT_TRUE(fake.requests().empty());
  EXPECT_TRUE(selector->saveRequests().empty());
  // Not even the initialisation line appears, although initialize was called.
  EXPECT_TRUE(logs.empty());

  // The reset also forgets that initialisation was done, so the first of the two calls below logs
  // and the second doesn't.
  configure(settings);
  EXPECT_TRUE(DesktopUpdateService::isSupported());
  runUntilDone(DesktopUpdateService::initialize());
  runUntilDone(DesktopUpdateService::initialize());
  EXPECT_EQ(logs.size(), 1u) << "initialised once per process";
}

}  // namespace
}  // namespace velmora
