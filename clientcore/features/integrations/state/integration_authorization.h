#pragma once

// The rules of the integration sign-in hand-off, apart from its dialog: which authorization URLs and state
// values the client takes from the service, what a return code looks like, and the order of the hand-off
// itself. The service starts an outside sign-in (Google, Outlook, Notion, a tool server) and gives the client
// a URL and an opaque state; the client opens the URL in the browser, waits for the return code (from the
// return link, or typed by the user), and completes the sign-in through the service. The pending return of
// the state is registered before the browser opens and removed in every outcome, also when the flow fails or
// its owner goes while it waits.
//
//   IntegrationAuthorizationSteps steps{returns, openInBrowser, stillShown, askForCode, complete};
//   bool connected = co_await runIntegrationAuthorization(texts, std::move(steps), url, state);

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/navigation/integration_return.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/platform/url_launcher.h"
#include "engine/state/provider_container.h"

namespace velmora::integrations {

// What a hand-off needs of the process: the API client that completes the sign-in, the registry of
// pending returns that the shell hands return links to, and the desktop's URL launcher.
struct IntegrationHandoffServices {
  std::shared_ptr<ApiClient> api;
  IntegrationReturn& returns;
  std::shared_ptr<engine::platform::UrlLauncher> launcher;
};
IntegrationHandoffServices integrationHandoffServices(engine::ProviderContainer& container);

// An absolute https URL with a host.
bool isIntegrationAuthorizationUrl(std::string_view url);
// 43 characters of the URL-safe Base64 alphabet (A-Z, a-z, 0-9, "-" and "_").
bool isIntegrationState(std::string_view state);
// 16 characters of the upper-case Base32 alphabet (A-Z and 2-7).
bool isIntegrationReturnCode(std::string_view code);
// What the user typed, without the blanks around it and in upper case.
std::string normalizedReturnCode(std::string_view typed);

struct IntegrationAuthorizationSteps {
  // The registry the return link reaches; it outlives the flow.
  IntegrationReturn& returns;
  // Opens the URL in the browser; false when it could not.
  std::function<engine::Task<bool>(std::string url)> openInBrowser;
  // Whether the screen that started the flow is still there to show the dialog.
  std::function<bool()> stillShown;
  // Shows the return dialog on the pending return; the code, or none when the user closed it.
  std::function<engine::Task<std::optional<std::string>>(std::shared_ptr<IntegrationReturnNotifier> pending)>
      askForCode;
  // Completes the sign-in through the service.
  std::function<engine::Task<void>(std::string state, std::string code)> complete;
};

// True once the service completed the sign-in; false when the user closed the dialog without a code or the
// screen went before the dialog could open. A malformed URL or state fails with the UserFacingException of
// "Couldn’t open sign-in. Try again." before anything is registered, a browser that cannot be opened with
// that of "Couldn’t open your browser. Try again."; a failed completion passes its error on.
engine::Task<bool> runIntegrationAuthorization(const AppLocalizations& texts,
                                               IntegrationAuthorizationSteps steps,
                                               std::string authorizationUrl, std::string state);

}  // namespace velmora::integrations
