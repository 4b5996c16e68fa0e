#pragma once

// authorizeIntegration: connects an outside account (Google, Outlook, Notion, a tool server that signs in
// with OAuth) whose sign-in the service started. It opens the service's authorization URL in the browser,
// shows the dialog that waits for the return code (AuthorizationReturnDialog), and completes the sign-in
// through the service with that code (ApiClient::completeIntegrationOAuth). The rules and their order are
// runIntegrationAuthorization's (integration_authorization.h); this is where they meet the desktop.
//
// Only https URLs are opened, through the desktop's URL launcher.
//
//   IntegrationHandoff handoff{.modal = context, .api = api, .returns = integrationReturns, .launcher =
//   launcher}; if (co_await authorizeIntegration(handoff, answer.url, answer.state)) refreshConnections();

#include <memory>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/navigation/integration_return.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/platform/url_launcher.h"

namespace velmora::integrations {

struct IntegrationHandoff {
  // Where the dialog opens, and its texts; the screen that starts the hand-off.
  widgets::ModalContext modal;
  std::shared_ptr<ApiClient> api;
  // The registry of pending returns that the shell hands return links to.
  IntegrationReturn& returns;
  std::shared_ptr<engine::platform::UrlLauncher> launcher;
};

// True when the service completed the sign-in; false when the user closed the dialog without a code or the
// screen went before it could open. Fails with a UserFacingException for a URL or state the client does not
// take and for a browser that cannot be opened, and with the completion's own error.
engine::Task<bool> authorizeIntegration(IntegrationHandoff handoff, std::string authorizationUrl,
                                        std::string state);

}  // namespace velmora::integrations
