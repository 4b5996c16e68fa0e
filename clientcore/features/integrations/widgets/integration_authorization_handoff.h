#pragma once

// authorizeIntegration: connects an outside account (Google, Outlook, Notion, a tool server that signs in
// with OAuth) whose sign-in the service started. It opens the service's authorization URL in the browser,
// shows the dialog that waits for the return code (AuthorizationReturnDialog), and completes the sign-in
// through the service with that code (completeIntegrationOAuth, api/integrations_requests.h). The rules and
// their order are runIntegrationAuthorization's (integration_authorization.h); this is where they meet the
// desktop.
//
// Only https URLs are opened, through the desktop's URL launcher.
//
//   engine::Task<bool> authorizing = authorizeIntegration(integrationHandoff(container, modal), url, state);
//   if (co_await std::move(authorizing)) refreshConnections();

#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/navigation/integration_return.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/platform/url_launcher.h"
#include "engine/state/provider_container.h"

namespace velmora::integrations {

struct IntegrationHandoff {
  // Where the dialog opens, and its texts; the screen that starts the hand-off.
  widgets::ModalContext modal;
  std::shared_ptr<ApiClient> api;
  // The registry of pending returns that the shell hands return links to.
  IntegrationReturn& returns;
  std::shared_ptr<engine::platform::UrlLauncher> launcher;
  // Completes the sign-in with the returned code; by default completeIntegrationOAuth on `api`. A caller
  // whose completion must land after the screen went hands over its state holder's.
  std::function<engine::Task<void>(std::string state, std::string code)> complete;
};

// The hand-off from `modal`, with the process's API client, return registry and URL launcher.
IntegrationHandoff integrationHandoff(engine::ProviderContainer& container, widgets::ModalContext modal);

// True when the service completed the sign-in; false when the user closed the dialog without a code or the
// screen went before it could open. Fails with a UserFacingException for a URL or state the client does not
// take and for a browser that cannot be opened, and with the completion's own error.
engine::Task<bool> authorizeIntegration(IntegrationHandoff handoff, std::string authorizationUrl,
                                        std::string state);

}  // namespace velmora::integrations
