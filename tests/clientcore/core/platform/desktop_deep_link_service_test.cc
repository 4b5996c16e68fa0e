/*
 * Runs DesktopDeepLinkService::registerScheme against temporary folders and checks the desktop
 * entry it writes, the desktop tools it starts and what it logs. The fixture points HOME and
 * XDG_DATA_HOME at its own folders and puts shell scripts in place of the tools; the fake ones
 * append their name and arguments to one calls file. A test registers an executable path, then
 * reads back the entry and the calls file, where "<missing>" means that nothing was written or
 * run.
 */
#include "clientcore/core/platform/desktop_deep_link_service.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "clientcore/core/config/env.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/spawn.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using testing::LogCapture;
using testing::runUntilDone;

// A file that cannot be read gives "<missing>", which keeps an absent file apart from an empty
// one.
std::string readText(const std::string& path) {
  gchar* text = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &text, &length, nullptr)) return "<missing>";
  std::string out(text, length);
  g_free(text);
  return out;
}

// Mode 0755 lets the scripts written here be executed. The ASSERT leaves only this helper, so the
// calling test goes on after a failure.
void writeText(const std::string& path, const std::string& text) {
  ASSERT_TRUE(g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr));
  g_chmod(path.c_str(), 0755);
}

// Reads the Exec line back the way the desktop does (string unescapes by GKeyFile, the "%%" field code,
// quoting by the shell rules of the desktop-entry format) and returns the program it starts.
std::string programOfEntry(const std::string& path) {
  GKeyFile* file = g_key_file_new();
  EXPECT_TRUE(g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr));
  gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
  g_key_file_free(file);
  if (!exec) return "<no Exec>";
  std::string expanded;
  for (const char* p = exec; *p; ++p) {
    // Takes field codes two characters at a time: "100%%" becomes "100%", and "%u" disappears,
    // leaving just the space before it.
    if (*p == '%' && p[1]) {
      ++p;
      if (*p == '%') expanded += '%';
      continue;  // %u: no link given
    }
    expanded += *p;
  }
  g_free(exec);
  gchar** argv = nullptr;
  // Parsing also fails on text without any word, so argv[0] exists once this has succeeded.
  if (!g_shell_parse_argv(expanded.c_str(), nullptr, &argv, nullptr)) return "<unparseable>";
  std::string program = argv[0];
  // Read before g_strfreev releases the array. A second argument would mean that the quoting let
  // the path fall apart at a space or a quote.
  const bool single = argv[1] == nullptr;
  g_strfreev(argv);
  return single ? program : "<more than one argument>";
}

// Each test gets fresh folders, made by the member initialisers before SetUp writes the scripts
// into them. The calls member is built from tools and so has to be declared after it.
class DeepLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHome = g_getenv("HOME");
    savedData = g_getenv("XDG_DATA_HOME") ? g_getenv("XDG_DATA_HOME") : "";
    g_setenv("HOME", home.c_str(), TRUE);
    g_setenv("XDG_DATA_HOME", data.c_str(), TRUE);
    // The shell's printf repeats its format for every argument, so the name and each argument land
    // on a line of their own and an argument with spaces would still show as one.
    writeText(tools + "/fake-xdg-mime", "#!/bin/sh\nprintf '%s\\n' xdg-mime \"$@\" >> " + calls + "\n");
    writeText(tools + "/fake-update-desktop-database",
              "#!/bin/sh\nprintf '%s\\n' update-desktop-database \"$@\" >> " + calls + "\n");
    // Writes to standard error and exits with 4 but records nothing in the calls file.
    writeText(tools + "/failing-xdg-mime", "#!/bin/sh\necho 'no default application' >&2\nexit 4\n");
  }
  void TearDown() override {
    g_setenv("HOME", savedHome.c_str(), TRUE);
    g_setenv("XDG_DATA_HOME", savedData.c_str(), TRUE);
  }
  // The mime argument names the script in the tools folder that plays xdg-mime, so a test can
  // choose a failing, slow or absent one.
  DesktopDeepLinkOptions options(const std::string& executable, const std::string& mime = "fake-xdg-mime") {
    return {.executablePath = executable,
            .xdgMime = tools + "/" + mime,
            .updateDesktopDatabase = tools + "/fake-update-desktop-database"};
  }
  std::string entry() const { return data + "/applications/" + Env::linuxDesktopFileId(); }

  std::string home = testing::makeTempDir("home");
  std::string data = testing::makeTempDir("data");
  std::string tools = testing::makeTempDir("tools");
  std::string calls = tools + "/calls";
  std::string savedHome, savedData;
};

TEST_F(DeepLinkTest, entryTextExactlyForAPathWithQuotesSpacesAndPercent) {
  const std::string path = "/opt/My \"Velmora\" 100%/bin/velmora";
  runUntilDone(DesktopDeepLinkService(options(path)).registerScheme());
  // The path is escaped in layers. A quote in it stands in the file as two backslashes and a
  // quote; the key file's unescaping leaves one backslash and the quote, and the shell rules leave
  // the quote. The percent sign is doubled because a single one would begin a field code.
  EXPECT_EQ(readText(entry()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Velmora\n"
            "Exec=\"/opt/My \\\\\"Velmora\\\\\" 100%%/bin/velmora\" %u\n"
            "Terminal=false\n"
            "Categories=Office;Network;\n"
            "MimeType=x-scheme-handler/velmora;\n"
            "StartupWMClass=Velmora\n");
  EXPECT_EQ(programOfEntry(entry()), path);
  // The order counts as well: xdg-mime sets the default handler first, then the database of the
  // applications folder is updated.
  EXPECT_EQ(readText(calls), "xdg-mime\ndefault\n" + Env::linuxDesktopFileId() +
                                 "\nx-scheme-handler/velmora\nupdate-desktop-database\n" + data +
                                 "/applications\n");
}

TEST_F(DeepLinkTest, everyHostilePathStartsExactlyThatProgram) {
  for (const std::string& path :
       {std::string("/usr/bin/velmora"), std::string("/a b/c\\d/velmora"),
        std::string("/x/$(touch /tmp/pwned)/`id`/velmora"), std::string("/x/\"; rm -rf ~; \"/v"),
        std::string("/x/%u %f %%/v"), std::string("/x/'single'/v"), std::string("/x/\xc3\xa9t\xc3\xa9/v"),
        std::string("/x/a\\\"b/v")}) {
    // Removes the entry of the previous path, so that the one read below must come from this
    // round.
    g_unlink(entry().c_str());
    runUntilDone(DesktopDeepLinkService(options(path)).registerScheme());
    EXPECT_EQ(programOfEntry(entry()), path);
  }
}

// Covers control characters, bytes that are not UTF-8 and an empty path. The checks on the entry
// and the calls file hold across the rounds, since no round may write either.
TEST_F(DeepLinkTest, pathsThatCannotBeWrittenAreRefusedAndNothingRuns) {
  for (const std::string& path : {std::string("/x/new\nline/v"), std::string("/x/tab\t/v"),
                                  std::string("/x/\x7f/v"), std::string("/x/\xff\xfe/v"), std::string()}) {
    // A new capture for each path, so the count of one applies to this path alone.
    LogCapture log;
    runUntilDone(DesktopDeepLinkService(options(path)).registerScheme());
    EXPECT_EQ(readText(entry()), "<missing>");
    EXPECT_EQ(readText(calls), "<missing>");
    EXPECT_EQ(log.count("Failed to register Linux desktop deep link"), 1);
  }
}

// Without a usable HOME there is no folder, even when XDG_DATA_HOME is set; an empty XDG_DATA_HOME
// counts as unset.
TEST_F(DeepLinkTest, dataFolderFollowsTheEnvironment) {
  struct Case {
    const char* label;
    std::optional<std::string> homeValue, dataValue;
    std::optional<std::string> expectedFolder;
  };
  const std::string otherData = testing::makeTempDir("other-data");
  for (const auto& c :
       std::vector<Case>{{"XDG_DATA_HOME set", home, otherData, otherData + "/applications"},
                         {"XDG_DATA_HOME empty", home, "", home + "/.local/share/applications"},
                         {"XDG_DATA_HOME unset", home, std::nullopt, home + "/.local/share/applications"},
                         {"HOME empty", "", otherData, std::nullopt},
                         {"HOME unset", std::nullopt, otherData, std::nullopt}}) {
    // The cast gives both branches the type void, as g_unsetenv returns nothing and g_setenv
    // returns a gboolean.
    c.homeValue ? (void)g_setenv("HOME", c.homeValue->c_str(), TRUE) : g_unsetenv("HOME");
    c.dataValue ? (void)g_setenv("XDG_DATA_HOME", c.dataValue->c_str(), TRUE) : g_unsetenv("XDG_DATA_HOME");
    // Clears the calls of the case before, so a missing file proves that no tool ran in this one.
    g_unlink(calls.c_str());
    EXPECT_EQ(DesktopDeepLinkService::applicationsFolder(), c.expectedFolder) << c.label;
    runUntilDone(DesktopDeepLinkService(options("/usr/bin/velmora")).registerScheme());
    if (c.expectedFolder) {
      EXPECT_NE(readText(*c.expectedFolder + "/" + Env::linuxDesktopFileId()), "<missing>") << c.label;
    } else {
      EXPECT_EQ(readText(calls), "<missing>") << c.label << ": a program ran without HOME";
    }
  }
}

TEST_F(DeepLinkTest, unchangedEntryIsLeftAloneAndAChangedOneIsRewritten) {
  runUntilDone(DesktopDeepLinkService(options("/usr/bin/velmora")).registerScheme());
  struct stat before {};
  ASSERT_EQ(stat(entry().c_str(), &before), 0);
  runUntilDone(DesktopDeepLinkService(options("/usr/bin/velmora")).registerScheme());
  struct stat after {};
  ASSERT_EQ(stat(entry().c_str(), &after), 0);
  // Replacing a file by renaming a new one over it changes the inode number, so equal numbers show
  // that the second registration did not do that.
  EXPECT_EQ(before.st_ino, after.st_ino) << "an unchanged entry was replaced";
  runUntilDone(DesktopDeepLinkService(options("/opt/moved/velmora")).registerScheme());
  EXPECT_EQ(programOfEntry(entry()), "/opt/moved/velmora");
}

TEST_F(DeepLinkTest, failingXdgMimeIsLoggedWithItsErrorAndTheDatabaseStillUpdates) {
  LogCapture log;
  runUntilDone(DesktopDeepLinkService(options("/usr/bin/velmora", "failing-xdg-mime")).registerScheme());
  EXPECT_EQ(log.count("xdg-mime failed to register Linux desktop deep link"), 1)
      << ::testing::PrintToString(log.lines);
  EXPECT_EQ(log.count("no default application"), 1);
  // The failing script leaves no line of its own, so the update is the only call on record.
  EXPECT_EQ(readText(calls), "update-desktop-database\n" + data + "/applications\n");
}

// Registration runs unawaited beside the start-up: a slow or stuck desktop tool must not hold the event loop.
TEST_F(DeepLinkTest, registrationDoesNotHoldTheEventLoopWhileATaskRuns) {
  const std::string release = tools + "/release";
  // Waits until the test lets it go; the bound only keeps a broken run from hanging for ever.
  writeText(tools + "/slow-xdg-mime", "#!/bin/sh\ni=0\nwhile [ ! -e " + release +
                                          " ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n");
  bool finished = false;
  // The service is passed by value and lives in the coroutine's frame. The lambda captures
  // nothing, because captures would live in the lambda object, which is gone at the end of this
  // statement while the coroutine still runs.
  engine::spawn([](DesktopDeepLinkService service, bool& done) -> engine::Task<void> {
    co_await service.registerScheme();
    done = true;
  }(DesktopDeepLinkService(options("/usr/bin/velmora", "slow-xdg-mime")), finished));
  EXPECT_FALSE(finished) << "spawning the registration waited for xdg-mime";
  // The entry is already on disk while xdg-mime is still waiting, so it is written before the tool
  // is awaited.
  EXPECT_NE(readText(entry()), "<missing>");
  // Creating this file ends the script's waiting loop.
  writeText(release, "");
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return finished; }));
  EXPECT_EQ(readText(calls), "update-desktop-database\n" + data + "/applications\n");
}

// Differs from a tool that starts and then fails: when xdg-mime cannot be started at all, the
// database update is skipped too, yet the entry already written stays.
TEST_F(DeepLinkTest, missingXdgMimeIsLoggedOnceAndTheDatabaseIsNotRun) {
  LogCapture log;
  runUntilDone(DesktopDeepLinkService(options("/usr/bin/velmora", "no-such-xdg-mime")).registerScheme());
  EXPECT_EQ(log.count("Failed to register Linux desktop deep link"), 1);
  EXPECT_EQ(readText(calls), "<missing>");
  EXPECT_NE(readText(entry()), "<missing>");
}

}  // namespace
}  // namespace velmora
