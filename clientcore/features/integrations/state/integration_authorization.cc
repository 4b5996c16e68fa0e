/*
 * Checks the values of a browser sign-in and runs the sign-in as one coroutine. Control goes from
 * the format checks to the registration of the state, then through the caller's steps: open the
 * browser, ask for the code, complete. The registration is an object in the coroutine's frame, so
 * each way out removes it.
 */
#include "clientcore/features/integrations/state/integration_authorization.h"

#include <glib.h>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/platform/platform_service_providers.h"

namespace velmora::integrations {

IntegrationHandoffServices integrationHandoffServices(engine::ProviderContainer& container) {
  // The registry is held as a plain reference while the client and the launcher are shared, so the
  // registry must outlive the returned struct.
  return IntegrationHandoffServices{.api = container.read(apiClientProvider),
                                    .returns = *container.read(integrationReturnProvider),
                                    .launcher = container.read(urlLauncherProvider)};
}
namespace {

bool isBase64UrlCharacter(char c) { return g_ascii_isalnum(c) || c == '-' || c == '_'; }

bool isBase32Character(char c) { return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'); }

// Removes the pending return however the flow ends: returned, failed, or torn down with its owner.
class PendingReturn {
 public:
  PendingReturn(IntegrationReturn& returns, std::string state) : returns_(returns), state_(std::move(state)) {
    // Uses the member, since the parameter was already moved from.
    holder_ = returns_.begin(state_);
  }
  ~PendingReturn() { returns_.end(state_); }
  // A copy would end the same state a second time.
  PendingReturn(const PendingReturn&) = delete;
  PendingReturn& operator=(const PendingReturn&) = delete;
  const std::shared_ptr<IntegrationReturnNotifier>& holder() const { return holder_; }

 private:
  IntegrationReturn& returns_;
  std::string state_;
  std::shared_ptr<IntegrationReturnNotifier> holder_;
};

}  // namespace

bool isIntegrationAuthorizationUrl(std::string_view url) {
  const std::string text(url);
  // GLib reads up to the first null byte, so without this test only the part before it would be
  // checked.
  if (text.find('\0') != std::string::npos) return false;
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const bool ok = scheme && g_ascii_strcasecmp(scheme, "https") == 0 && host && *host;
  // Scheme and host belong to the parsed URI, so the result is worked out before it is released.
  g_uri_unref(parsed);
  return ok;
}

bool isIntegrationState(std::string_view state) {
  if (state.size() != 43) return false;
  for (char c : state) {
    if (!isBase64UrlCharacter(c)) return false;
  }
  return true;
}

// Lower-case letters fail here, so typed text has to go through normalizedReturnCode first.
bool isIntegrationReturnCode(std::string_view code) {
  if (code.size() != 16) return false;
  for (char c : code) {
    if (!isBase32Character(c)) return false;
  }
  return true;
}

std::string normalizedReturnCode(std::string_view typed) {
  const std::string text(typed);
  // g_strstrip works in place and returns the pointer it was given, so this frees the g_strdup
  // copy. Blanks inside the text stay: " ab cd " becomes "AB CD".
  g_autofree char* stripped = g_strstrip(g_strdup(text.c_str()));
  g_autofree char* upper = g_utf8_strup(stripped, -1);
  return upper ? std::string(upper) : std::string();
}

engine::Task<bool> runIntegrationAuthorization(const AppLocalizations& texts,
                                               IntegrationAuthorizationSteps steps,
                                               std::string authorizationUrl, std::string state) {
  if (!isIntegrationAuthorizationUrl(authorizationUrl) || !isIntegrationState(state)) {
    throw UserFacingException(texts.mcpServerOAuthError());
  }
  // Read before the first suspension: the catalog belongs to the caller.
  const std::string browserFailed = texts.integrationsScreenCouldNotOpenBrowser();
  // Registered before the browser opens, so that even a quick return finds its state.
  const PendingReturn pending(steps.returns, state);
  engine::Task<bool> opening = steps.openInBrowser(std::move(authorizationUrl));
  if (!co_await std::move(opening)) throw UserFacingException(browserFailed);
  // A stillShown that was not set counts as still shown.
  if (steps.stillShown && !steps.stillShown()) co_return false;
  engine::Task<std::optional<std::string>> asking = steps.askForCode(pending.holder());
  std::optional<std::string> code = co_await std::move(asking);
  if (!code) co_return false;
  // The state stays registered until the completion has ended, because `pending` is destroyed only
  // when the coroutine finishes.
  engine::Task<void> completing = steps.complete(state, std::move(*code));
  co_await std::move(completing);
  co_return true;
}

}  // namespace velmora::integrations
