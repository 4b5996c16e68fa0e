// Google and Apple sign-in in the real program, signed out on the development account: the provider's button
// (pressed by the test's GTK module) opens the provider's authorization page in the desktop's browser, here a
// fake one that the test's own XDG folders make the handler of https links and that writes down what it was
// asked to open. Apple's client is configured in every build (its default identifier); Google's has no
// default client, so its button reports that it is not configured instead.

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "tests/launcher/launcher_process.h"
#include "tests/plugins/keyring_daemon.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/test_environment.h"

namespace {

using velmora::testing::DevAccount;
using velmora::testing::DevAccountSettings;
using velmora::testing::FakeService;
using velmora::testing::KeyringDaemon;
using velmora::testing::LauncherProcess;
using velmora::testing::makeTempDir;
using velmora::testing::PrivateSessionBus;
using velmora::testing::waitFor;

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProviderSignIn : public ::testing::Test {
 protected:
  ProviderSignIn() {
    for (const char* sub : {"/config", "/data/applications", "/cache"}) {
      g_mkdir_with_parents((home + sub).c_str(), 0700);
    }
    // The fake browser: the desktop's handler of https and http links in this home only.
    writeFile(browser, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    g_chmod(browser.c_str(), 0755);
    writeFile(home + "/data/applications/velmora-test-browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + browser +
                  " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\nNoDisplay=true\n");
    writeFile(home + "/config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/https=velmora-test-browser.desktop\n"
              "x-scheme-handler/http=velmora-test-browser.desktop\n");
  }

  std::map<std::string, std::optional<std::string>> environment(const std::string& press) const {
    return velmora::testing::programEnvironment(
        home, bus.address(), service.baseUrl(),
        {{"BROWSER", browser}, {"GTK_MODULES", TEST_PRESS_MODULE}, {"VELMORA_TEST_PRESS", press}});
  }

  std::string folder = makeTempDir("oauth-browser");
  std::string home = folder + "/home";
  std::string browser = folder + "/browser";
  std::string opened = folder + "/opened";
  PrivateSessionBus bus;
  KeyringDaemon keyring{bus};
  FakeService service;
  DevAccount account{service, DevAccountSettings{.email = "demo@velmora.test", .password = "correcthorse42"}};
};

TEST_F(ProviderSignIn, TheAppleButtonOpensTheAuthorizationPageInTheBrowser) {
  LauncherProcess program(folder, "apple", {}, environment("auth.login.apple"));
  const bool pressed = waitFor([&] {
    return program.exited() ||
           program.errorOutput().find("Test module pressed auth.login.apple") != std::string::npos;
  });
  ASSERT_TRUE(pressed && !program.exited()) << program.errorOutput();
  ASSERT_TRUE(waitFor([&] { return program.exited() || !readFile(opened).empty(); }))
      << program.errorOutput();
  ASSERT_FALSE(program.exited()) << program.errorOutput();

  const std::string url = readFile(opened);
  EXPECT_EQ(url.find('\n'), url.size() - 1) << "opened once: " << url;
  const std::string first = url.substr(0, url.find('\n'));
  GUri* page = g_uri_parse(first.c_str(), G_URI_FLAGS_ENCODED_QUERY, nullptr);
  ASSERT_NE(page, nullptr) << first;
  EXPECT_STREQ(g_uri_get_scheme(page), "https");
  EXPECT_STREQ(g_uri_get_host(page), "appleid.apple.com");
  EXPECT_STREQ(g_uri_get_path(page), "/auth/authorize");
  GHashTable* query = g_uri_parse_params(g_uri_get_query(page), -1, "&", G_URI_PARAMS_NONE, nullptr);
  ASSERT_NE(query, nullptr) << first;
  const auto param = [query](const char* name) {
    const auto* value = static_cast<const char*>(g_hash_table_lookup(query, name));
    return std::string(value ? value : "");
  };
  EXPECT_EQ(param("client_id"), "app.velmora.web");
  EXPECT_EQ(param("redirect_uri"), service.baseUrl() + "/api/v1/auth/apple/callback/desktop");
  EXPECT_EQ(param("response_mode"), "form_post");
  EXPECT_EQ(param("state").rfind("dt.", 0), 0u) << param("state");
  g_hash_table_unref(query);
  g_uri_unref(page);
}

}  // namespace
