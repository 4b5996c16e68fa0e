#pragma once

// For the contacts cache and sync tests: the real API client of a container wired like the start-up's
// against the fake service, a signed-in user, the cache's record store in a fresh folder, a wall clock the
// test sets, and the service's contact list (ServedContacts) paged the way the service pages it. restarted()
// builds the container of a later run on the same files.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "engine/platform/json_preferences.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_service/held_reply.h"

namespace velmora::testing {

using namespace std::chrono_literals;

// 2025-03-01T12:00:00Z, where the wall clock of these tests starts.
inline const utils::UtcInstant kContactsStart =
    utils::UtcInstant(std::chrono::sys_days(std::chrono::year(2025) / 3 / 1)) + 12h;

// A contact object as the service sends it.
inline nlohmann::json serviceContact(const std::string& id, const std::string& name,
                                     std::vector<std::string> numbers = {},
                                     std::vector<std::string> emails = {}, std::string source = "manual") {
  nlohmann::json phones = nlohmann::json::array();
  for (const std::string& number : numbers) phones.push_back({{"number", number}, {"label", "mobile"}});
  nlohmann::json addresses = nlohmann::json::array();
  for (const std::string& email : emails) addresses.push_back({{"address", email}, {"label", "work"}});
  return {{"contact_id", id},    {"display_name", name}, {"phone_numbers", phones},
          {"emails", addresses}, {"source", source},     {"updated_at", "2025-03-01T09:00:00Z"}};
}

// The service's contact list. GET /api/v1/me/contacts answers `pageSize` contacts at a time (fewer than the
// client asks for, so that paging happens), from the offset its cursor names; with "updated_since" only the
// contacts whose "updated_at" is later (deleted ones with their "deleted_at"). Every page carries the version
// and the last-updated time; `answer` may change a page before it goes out.
struct ServedContacts {
  std::vector<nlohmann::json> contacts;
  std::int64_t version = 1;
  std::string lastUpdated = "2025-03-01T10:00:00.000Z";
  std::size_t pageSize = 2;
  std::chrono::milliseconds delay{0};
  // While set, pages wait in `held` for the test.
  bool holding = false;
  HeldReply held;
  std::function<void(const RecordedRequest&, nlohmann::json&)> answer;

  void serveOn(FakeService& service) {
    service.onGet("/api/v1/me/contacts", [this](const RecordedRequest& request, FakeReply& reply) {
      std::size_t limit = 500;
      std::size_t offset = 0;
      std::optional<utils::UtcInstant> since;
      for (const auto& [name, value] : request.query) {
        if (name == "limit") limit = std::stoul(value);
        if (name == "cursor") offset = std::stoul(value.substr(1));
        if (name == "updated_since") since = utils::parseUtcInstant(value);
      }
      std::vector<nlohmann::json> listed;
      for (const nlohmann::json& contact : contacts) {
        // The whole list holds the contacts that exist; a list of changes holds deletions too.
        if (!since && contact.contains("deleted_at")) continue;
        if (since && !(utils::parseUtcInstant(contact.value("updated_at", "")) > *since)) continue;
        listed.push_back(contact);
      }
      const std::size_t count = std::min({limit, pageSize, listed.size() - std::min(offset, listed.size())});
      nlohmann::json page{
          {"contacts", nlohmann::json::array()}, {"version", version}, {"last_updated", lastUpdated}};
      for (std::size_t i = offset; i < offset + count; ++i) page["contacts"].push_back(listed[i]);
      if (offset + count < listed.size()) page["next_cursor"] = "p" + std::to_string(offset + count);
      if (answer) answer(request, page);
      reply.json(page);
      if (delay.count() > 0) reply.delay(delay);
      if (holding) held.hold(reply);
    });
  }
};

class ContactsTest : public ApiClientTest {
 protected:
  ContactsTest() : ApiClientTest(overrides(this)) {
    signIn();
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), "U-1"));
    served.serveOn(service);
  }

  ContactsCacheService& cache(engine::ProviderContainer& container) {
    return container.read(contactsCacheProvider.notifier());
  }
  ContactsCacheService& cache() { return cache(wired.container); }
  // The cache once its initial load has ended.
  ContactsCacheService& loaded(engine::ProviderContainer& container) {
    runUntilDone(cache(container).cacheLoaded());
    return cache(container);
  }
  ContactsCacheService& loaded() { return loaded(wired.container); }

  // A later run of the app on the same preferences, keyring and record store folder, signed in as `userId`.
  std::unique_ptr<AuthTestContainer> restarted(const std::string& userId = "U-1") {
    EXPECT_TRUE(runUntilDone(wired.preferences->flush()));
    auto keyring = std::make_shared<MemorySecureStore>();
    runUntilDone(keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-2"));
    runUntilDone(keyring->write(std::string(AuthTokens::kUserIdKey), userId));
    std::vector<engine::Override> extra = overrides(this);
    extra.push_back(engine::overrideWithValue(
        preferencesProvider, std::make_shared<engine::platform::JsonPreferences>(wired.preferencesFolder)));
    extra.push_back(engine::overrideWithValue(secureStoreProvider, keyring));
    extra.push_back(engine::overrideWithValue(
        apiClientSettingsProvider,
        std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})));
    return std::make_unique<AuthTestContainer>(service, std::move(extra));
  }

  std::vector<std::string> ids(const std::vector<CachedContact>& contacts) const {
    std::vector<std::string> out;
    for (const CachedContact& contact : contacts) out.push_back(contact.id());
    return out;
  }
  std::vector<std::string> serverIds(const ContactsCacheService& contacts) const {
    return ids(contacts.state().serverContacts());
  }
  std::vector<std::string> serverIds(engine::ProviderContainer& container) {
    return serverIds(cache(container));
  }
  std::vector<std::string> serverIds() { return serverIds(wired.container); }

  // The contact requests that reached the service, each as its decoded query ("limit=500&cursor=p2").
  std::vector<std::string> contactQueries() const {
    std::vector<std::string> out;
    for (const RecordedRequest& request : service.requests()) {
      if (request.path != "/api/v1/me/contacts") continue;
      std::string query;
      for (const auto& [name, value] : request.query)
        query += (query.empty() ? "" : "&") + name + "=" + value;
      out.push_back(query);
    }
    return out;
  }

  utils::UtcInstant wallNow = kContactsStart;
  std::string storageFolder = makeTempDir("contacts-store");
  ServedContacts served;

 private:
  static std::vector<engine::Override> overrides(ContactsTest* self) {
    return {engine::overrideWithValue(wallClockProvider, WallClock([self] { return self->wallNow; })),
            engine::override(contactsCacheStorageProvider, [self](engine::Ref&) {
              return ContactsCacheStore::openStorage(self->storageFolder);
            })};
  }
};

}  // namespace velmora::testing
