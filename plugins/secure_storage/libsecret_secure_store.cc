#include "plugins/secure_storage/libsecret_secure_store.h"

#include <memory>

#include "plugins/common/gio_async_call.h"

namespace velmora::plugins {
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

// Runs one keyring call and turns its failures into SecureStoreError; a cancellation by the caller's owner is
// passed on unchanged.
template <typename T>
engine::Task<T> keyringCall(typename GioAsyncCall<T>::Start start, typename GioAsyncCall<T>::Finish finish,
                            std::chrono::milliseconds limit, std::string what) {
  try {
    co_return co_await GioAsyncCall<T>(std::move(start), std::move(finish), limit);
  } catch (const engine::TimeoutError&) {
    throw SecureStoreError("The keyring did not answer in time (" + what + ")");
  } catch (const GioCallError& error) {
    throw SecureStoreError("The keyring could not " + what + ": " + error.what());
  }
}

}  // namespace

LibsecretSecureStore::LibsecretSecureStore(std::string schemaName, std::chrono::milliseconds timeLimit)
    : schemaName_(std::move(schemaName)),
      timeLimit_(timeLimit),
      schema_(secret_schema_new(schemaName_.c_str(), SECRET_SCHEMA_NONE, kKeyAttribute,
                                SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr)) {}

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
