#include "plugins/secure_storage/libsecret_secure_store.h"

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/async/gio_async_call.h"

namespace velmora::plugins {

using engine::GioAsyncCall;
using engine::GioCallError;
namespace {

using engine::platform::SecureStoreError;

constexpr const char* kKeyAttribute = "key";

using HashTablePtr = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;

HashTablePtr keyAttributes(const std::string& key) {
  HashTablePtr attributes(g_hash_table_new(g_str_hash, g_str_equal), &g_hash_table_unref);
  g_hash_table_insert(attributes.get(), const_cast<char*>(kKeyAttribute), const_cast<char*>(key.c_str()));
  return attributes;
}

std::string secretBytes(SecretValue* value) {
  gsize length = 0;
  const gchar* data = secret_value_get(value, &length);
  return std::string(data ? data : "", data ? length : 0);
}

// gnome-keyring answers a secret wrapped in a session it does not know with this error. libsecret registers
// no GError for it and strips the name from the message, so without a registration of our own it would reach
// us as a bare G_IO_ERROR_DBUS_ERROR that cannot be told from any other refusal.
constexpr const char* kNoSessionError = "org.freedesktop.Secret.Error.NoSession";

void registerSecretServiceErrors() {
  static const GDBusErrorEntry entries[] = {{0, kNoSessionError}};
  static gsize registered = 0;
  g_dbus_error_register_error_domain("velmora-secret-service-error-quark", &registered, entries,
                                     G_N_ELEMENTS(entries));
}

// The errors that mean the Secret Service we talked to, or our session with it, is gone, as when the keyring
// daemon restarted. libsecret keeps its default service (with the session opened on the first daemon and that
// daemon's bus name) for the life of the process, so every later call fails the same way until that service
// is dropped and a fresh one is connected.
bool serviceWentAway(const GioCallError& error) {
  static const std::set<std::string> names = {
      "org.freedesktop.DBus.Error.ServiceUnknown",  // The daemon's bus name has no owner any more.
      "org.freedesktop.DBus.Error.NameHasNoOwner",
      "org.freedesktop.DBus.Error.NoReply",  // The daemon left the bus while the call was on its way.
      kNoSessionError,                       // A new daemon that does not know our session.
  };
  return names.count(error.remoteName()) > 0;
}

// Counts the times the default service was dropped. A failure whose attempt started before the last drop
// already ran on a stale service and retries on the fresh one without dropping it again, so calls that fail
// together reconnect once, not once each. Only the main thread runs keyring calls and the name watch.
unsigned serviceGeneration = 0;

void dropDefaultService() {
  ++serviceGeneration;
  secret_service_disconnect();
}

// Drops the default service as soon as the daemon that owned the Secret Service's bus name leaves the bus,
// so that a call made after a restart connects afresh. Waiting for a call to fail is not enough: every daemon
// numbers its sessions from the start, and once libsecret has opened a session of its own on the new daemon
// under the number the stale one still carries, the stale one's secrets are refused with a plain
// org.freedesktop.DBus.Error.Failed ("The secret was transferred or encrypted in an invalid way") that says
// nothing about a restart. The watch lives as long as the process, like libsecret's cached service.
void watchSecretService() {
  static bool watching = false;
  if (std::exchange(watching, true)) return;
  static std::string owner;  // The daemon the cached service may belong to; empty while there is none.
  g_bus_watch_name(
      G_BUS_TYPE_SESSION, "org.freedesktop.secrets", G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar* newOwner, gpointer) {
        if (!owner.empty() && owner != newOwner) dropDefaultService();
        owner = newOwner;
      },
      [](GDBusConnection*, const gchar*, gpointer) {
        if (!owner.empty()) dropDefaultService();
        owner.clear();
      },
      nullptr, nullptr);
}

// Runs one keyring call and turns its failures into SecureStoreError. When the keyring went away under the
// call, the cached service is dropped and the call is made once more; a second failure, any other failure and
// the time limit (which covers both attempts) are reported. A cancellation by the caller's owner is passed on
// unchanged and never retried.
template <typename T>
engine::Task<T> keyringCall(typename GioAsyncCall<T>::Start start, typename GioAsyncCall<T>::Finish finish,
                            std::chrono::milliseconds limit, std::string what) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limit;
  for (bool retried = false;; retried = true) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) throw SecureStoreError("The keyring did not answer in time (" + what + ")");
    const unsigned generation = serviceGeneration;
    try {
      co_return co_await GioAsyncCall<T>(start, finish, left);
    } catch (const engine::TimeoutError&) {
      throw SecureStoreError("The keyring did not answer in time (" + what + ")");
    } catch (const GioCallError& error) {
      if (retried || !serviceWentAway(error)) {
        throw SecureStoreError("The keyring could not " + what + ": " + error.what());
      }
      g_debug("The keyring went away (%s); reconnecting once", error.remoteName().c_str());
      if (generation == serviceGeneration) dropDefaultService();
    }
  }
}

}  // namespace

LibsecretSecureStore::LibsecretSecureStore(std::string schemaName, std::chrono::milliseconds timeLimit)
    : schemaName_(std::move(schemaName)),
      timeLimit_(timeLimit),
      schema_(secret_schema_new(schemaName_.c_str(), SECRET_SCHEMA_NONE, kKeyAttribute,
                                SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr)) {
  registerSecretServiceErrors();
  watchSecretService();
}

LibsecretSecureStore::~LibsecretSecureStore() { secret_schema_unref(schema_); }

engine::Task<std::optional<std::string>> LibsecretSecureStore::read(std::string key) {
  SecretSchema* schema = schema_;
  co_return co_await keyringCall<std::optional<std::string>>(
      [schema, &key](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
        auto attributes = keyAttributes(key);
        secret_password_lookupv(schema, attributes.get(), cancellable, done, data);
      },
      [](GAsyncResult* result, GError** error) -> std::optional<std::string> {
        SecretValue* value = secret_password_lookup_binary_finish(result, error);
        if (!value) return std::nullopt;
        std::string bytes = secretBytes(value);
        secret_value_unref(value);
        return bytes;
      },
      timeLimit_, "read \"" + key + "\"");
}

engine::Task<void> LibsecretSecureStore::write(std::string key, std::string value) {
  SecretSchema* schema = schema_;
  const std::string label = schemaName_ + ": " + key;
  co_await keyringCall<bool>(
      [schema, &key, &value, &label](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
        auto attributes = keyAttributes(key);
        SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
        secret_password_storev_binary(schema, attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                      secret, cancellable, done, data);
        secret_value_unref(secret);
      },
      [](GAsyncResult* result, GError** error) -> bool {
        return secret_password_store_finish(result, error);
      },
      timeLimit_, "store \"" + key + "\"");
}

engine::Task<void> LibsecretSecureStore::remove(std::string key) {
  SecretSchema* schema = schema_;
  // A key without a value clears nothing, and that is not an error.
  co_await keyringCall<bool>(
      [schema, &key](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
        auto attributes = keyAttributes(key);
        secret_password_clearv(schema, attributes.get(), cancellable, done, data);
      },
      [](GAsyncResult* result, GError** error) -> bool {
        return secret_password_clear_finish(result, error);
      },
      timeLimit_, "delete \"" + key + "\"");
}

engine::Task<std::map<std::string, std::string>> LibsecretSecureStore::readAll() {
  SecretSchema* schema = schema_;
  co_return co_await keyringCall<std::map<std::string, std::string>>(
      [schema](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
        HashTablePtr none(g_hash_table_new(g_str_hash, g_str_equal), &g_hash_table_unref);
        const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                                          SECRET_SEARCH_LOAD_SECRETS);
        secret_service_search(nullptr, schema, none.get(), flags, cancellable, done, data);
      },
      [](GAsyncResult* result, GError** error) -> std::map<std::string, std::string> {
        std::map<std::string, std::string> entries;
        GList* items = secret_service_search_finish(nullptr, result, error);
        for (GList* node = items; node; node = node->next) {
          auto* item = SECRET_ITEM(node->data);
          GHashTable* attributes = secret_item_get_attributes(item);
          const char* key = static_cast<const char*>(g_hash_table_lookup(attributes, kKeyAttribute));
          SecretValue* value = secret_item_get_secret(item);
          if (key && value) entries[key] = secretBytes(value);
          if (value) secret_value_unref(value);
          g_hash_table_unref(attributes);
        }
        g_list_free_full(items, g_object_unref);
        return entries;
      },
      timeLimit_, "list its entries");
}

}  // namespace velmora::plugins
