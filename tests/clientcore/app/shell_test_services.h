#pragma once

// The run's services wired the way the runtime wires them, for the tests of the start-up, the desktop shell,
// the signed-in services and the root screen: the platform fakes, the fake service on loopback (the REST
// client and the event stream point at it; the stream endpoint opens a FakeStream per connection), a
// container like the start-up's on the fakes' keyring and preferences (a contacts store in a fresh folder),
// and the run's notification services, live event handlers, signed-in services, per-user resets and
// integration returns. A test that steps through the signed-in services' delays or the stream's timers
// installs a FakeClock before it makes one of these.
//
//   testing::ShellTestServices run;
//   run.storeSession("U-1", "access-1", "full");
//   DesktopShell shell(run.container(), router, run.desktop(), run.shellServices(), notice);

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/app/desktop_platform.h"
#include "clientcore/app/desktop_shell.h"
#include "clientcore/app/live_event_dispatch.h"
#include "clientcore/app/notification_wiring.h"
#include "clientcore/app/signed_in_services.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/contacts/contacts_cache_store.h"
#include "clientcore/core/contacts/contacts_resets.h"
#include "clientcore/core/events/sse_service_provider.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/providers/shell_resets.h"
#include "clientcore/core/updates/desktop_update_service.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/platform_fakes/platform_fakes.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::testing {

class ShellTestServices {
 public:
  static constexpr const char* kStreamPath = "/api/v1/me/events/stream";
  static constexpr const char* kAiNumbersPath = "/api/v1/me/ai-numbers";
  static constexpr const char* kContactsPath = "/api/v1/me/contacts";
  static constexpr const char* kProfilePath = "/api/v1/me/profile";

  ShellTestServices() {
    fakes.provideTo(platform);
    service.onGet(kStreamPath,
                  [this](const RecordedRequest&, FakeReply& reply) { streams.push_back(reply.stream()); });
    service.onGet(kAiNumbersPath, [](const RecordedRequest&, FakeReply& reply) {
      reply.json(
          {{"numbers",
            nlohmann::json::array(
                {{{"country", "US"}, {"number", "+14155550100"}, {"type", "ai"}, {"is_default", true}}})}});
    });
    service.onGet(kContactsPath, [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"contacts", nlohmann::json::array()},
                  {"version", 1},
                  {"last_updated", "2025-03-01T10:00:00.000Z"}});
    });
    service.onGet(kProfilePath, [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"user_id", "U-1"}, {"name", "Ada Lovelace"}, {"email", "ada@example.com"}});
    });
    notifications =
        std::make_unique<NotificationServices>(notificationServicesSetup(wired.container, platform));
    liveEvents = std::make_unique<LiveEventDispatch>(wired.container, notifications.get());
    signedIn = std::make_unique<SignedInServices>(wired.container, *notifications, *liveEvents);
    registerShellResets(resets);
    registerContactsResets(resets);
    // Not enrolled, whatever keys the build was configured with: the tray and the title bar offer no check.
    DesktopUpdateService::resetForTesting(DesktopUpdateSetup{.settings = LinuxUpdateSettings{}});
  }
  ~ShellTestServices() {
    signedIn.reset();
    liveEvents.reset();
    notifications.reset();
    DesktopUpdateService::resetForTesting(DesktopUpdateSetup{});
  }

  // Enrols the updater with keys of its own and points it at the fake service: a check then asks the
  // service for the feed (updateFeedPath()), which answers 404 unless the test serves one.
  void enrolUpdater() {
    DesktopUpdateService::resetForTesting(DesktopUpdateSetup{
        .settings = updateSettings(),
        .makeClient =
            [this](const LinuxUpdateSettings&) {
              return std::make_unique<engine::http::HttpClient>(engine::http::HttpClientOptions{
                  .baseUrl = service.baseUrl(), .followRedirects = false, .decompress = false});
            },
        .osReleasePath = makeTempDir("os-release") + "/os-release"});
  }
  static std::string updateFeedPath() {
    const std::string feed = LinuxUpdateService(updateSettings()).feed();
    return feed.substr(feed.find('/', feed.find("//") + 2));
  }
  ShellTestServices(const ShellTestServices&) = delete;
  ShellTestServices& operator=(const ShellTestServices&) = delete;

  engine::ProviderContainer& container() { return wired.container; }
  DesktopPlatform desktop() const { return {fakes.windowManager, fakes.tray, fakes.preferences}; }
  ShellServices shellServices() { return {*signedIn, resets, integrationReturn, *notifications}; }
  std::shared_ptr<SSEService> events() { return wired.container.read(sseServiceProvider); }

  // A stored session, as a sign-in on an earlier run left it, and the signed-in flag the splash then sets.
  void storeSession(const std::string& userId, const std::string& accessToken,
                    std::optional<std::string> scope) {
    runUntilDone(fakes.secureStore->write(std::string(AuthTokens::kUserIdKey), userId));
    runUntilDone(fakes.secureStore->write(std::string(AuthTokens::kAccessTokenKey), accessToken));
    if (scope) fakes.preferences->setString(AuthTokens::kScopeKey, *scope);
    wired.container.read(sessionPresenceProvider)->set(!accessToken.empty());
  }

  // How many requests reached `path` so far.
  int requestsTo(const std::string& path) const {
    int n = 0;
    for (const RecordedRequest& request : service.requests()) n += request.path == path;
    return n;
  }

  static LinuxUpdateSettings updateSettings() {
    // Any 32 bytes make a pinned key; no feed is ever signed here.
    const std::string key(43, 'A');
    return {.ring = "prod",
            .firstPublicKey = key + "=",
            .secondPublicKey = key + "=",
            .signingContext = "velmora-linux-update-feed-v1",
            .downloadHost = "updates.example",
            .runningVersion = "1.0.5",
            .runningBuild = 173,
            .temporaryDirectory = makeTempDir("update-staging")};
  }

  FakeService service;
  PlatformFakes fakes;
  engine::PlatformServices platform;
  // The container's keyring and preferences are the desktop's, as in the program.
  AuthTestContainer wired{
      service,
      {engine::overrideWithValue(secureStoreProvider, fakes.secureStore),
       engine::overrideWithValue(preferencesProvider, fakes.preferences),
       engine::overrideWithValue(
           sseServiceSettingsProvider,
           std::make_shared<const SSEServiceSettings>(SSEServiceSettings{service.baseUrl() + "/api/v1"})),
       engine::overrideWithValue(
           apiClientSettingsProvider,
           std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})),
       engine::overrideWithValue(contactsCacheStorageProvider,
                                 ContactsCacheStore::openStorage(makeTempDir("contacts"))),
       engine::overrideWithValue(i18n::localeDependenciesProvider,
                                 std::make_shared<const i18n::LocaleDependencies>(
                                     i18n::LocaleDependencies{fakes.preferences, {}}))}};
  std::unique_ptr<NotificationServices> notifications;
  std::unique_ptr<LiveEventDispatch> liveEvents;
  std::unique_ptr<SignedInServices> signedIn;
  UserScopedResets resets;
  IntegrationReturn integrationReturn{Env::webAppHost()};
  std::vector<std::shared_ptr<FakeStream>> streams;
};

}  // namespace velmora::testing
