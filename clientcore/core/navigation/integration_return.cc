/*
 * Matches links coming back from a browser sign-in to the flows waiting for them, keyed by state.
 * A link is first tested for its address, and only then is its fragment parsed and its code passed
 * to the registered notifier. Receiving a code leaves the registration in place; end() removes it.
 */
#include "clientcore/core/navigation/integration_return.h"

#include <glib.h>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora {
namespace {

bool isReturnCode(std::string_view code) {
  if (code.size() != 16) return false;
  for (char c : code) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'))) return false;
  }
  return true;
}

bool equalsIgnoringCase(const char* a, std::string_view b) {
  // The sizes are compared first because the bounded comparison alone would accept a longer text
  // with the same beginning.
  return a && std::string_view(a).size() == b.size() && g_ascii_strncasecmp(a, b.data(), b.size()) == 0;
}

}  // namespace

void IntegrationReturnNotifier::set(const std::string& code) {
  // The value is stored before it is emitted, so a listener that reads value() already sees the
  // new code.
  if (disposed_ || value_ == code) return;
  value_ = code;
  changes_.emit(code);
}

IntegrationReturn::IntegrationReturn(std::string webAppHost) : webAppHost_(std::move(webAppHost)) {}

std::shared_ptr<IntegrationReturnNotifier> IntegrationReturn::begin(const std::string& state) {
  auto notifier = std::make_shared<IntegrationReturnNotifier>();
  auto& slot = pending_[state];
  // A flow may still hold the replaced notifier; disposing it makes set() ignore later codes.
  if (slot) slot->dispose();
  slot = notifier;
  return notifier;
}

void IntegrationReturn::end(const std::string& state) {
  auto it = pending_.find(state);
  if (it == pending_.end()) return;
  it->second->dispose();
  pending_.erase(it);
}

bool IntegrationReturn::receive(std::string_view uri) {
  // The fragment is split off first and decoded separately, so that a malformed fragment is a consumed return
  // rather than an unparseable link.
  const auto hash = uri.find('#');
  const std::string text(uri.substr(0, hash));
  const std::string fragment = hash == std::string_view::npos ? "" : std::string(uri.substr(hash + 1));
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const int port = g_uri_get_port(parsed);
  // GLib reports -1 when the link names no port, which for https means 443.
  const bool fromWebApp = equalsIgnoringCase(scheme, "https") && equalsIgnoringCase(host, webAppHost_) &&
                          (port == -1 || port == 443);
  const bool fromScheme = equalsIgnoringCase(scheme, "velmora") && equalsIgnoringCase(host, "app");
  // The path belongs to the parsed URI, so it must be compared before the unref below.
  const bool isReturn = (fromWebApp || fromScheme) && std::string_view(g_uri_get_path(parsed)) == kReturnPath;
  g_uri_unref(parsed);
  if (!isReturn) return false;
  // A fragment of 129 characters is consumed here without being parsed.
  if (fragment.size() > kLongestFragment) return true;

  GError* error = nullptr;
  GHashTable* params = g_uri_parse_params(fragment.c_str(), -1, "&", G_URI_PARAMS_NONE, &error);
  if (!params) {
    devLog("Ignored a malformed integration return", "IntegrationReturn");
    g_clear_error(&error);
    return true;
  }
  const auto* code = static_cast<const char*>(g_hash_table_lookup(params, "code"));
  const auto* state = static_cast<const char*>(g_hash_table_lookup(params, "state"));
  // Both texts are owned by the table, so they are used before it is released.
  if (code && isReturnCode(code) && state) {
    auto it = pending_.find(state);
    if (it != pending_.end()) it->second->set(code);
  }
  g_hash_table_unref(params);
  return true;
}

}  // namespace velmora
