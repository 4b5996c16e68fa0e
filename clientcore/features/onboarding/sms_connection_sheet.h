#pragma once

// The SMS workflow's "Connect an AI app" sheet: how an outside AI app that signs in with OAuth and is given
// SMS access only connects to the account: the numbers it sends from, the connection URL (the service's
// SMS MCP endpoint) with a copy button, the steps for Claude, ChatGPT or another app, whether an SMS-only
// connection exists already, and the alternative of an SMS-only API key. Leaving it for another screen
// closes the sheet first.
//
//   co_await showSmsConnectionSheet(container, router, fromWidget);   // completes when the sheet closes

#include <gtkmm/box.h>

#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::onboarding {

// The connection URL of a service base ("https://host/api/v1" gives "https://host/api/v1/mcp/sms").
std::string smsConnectionUrl(std::string_view apiBaseUrl);

engine::Task<void> showSmsConnectionSheet(engine::ProviderContainer& container, engine::Router& router,
                                          Gtk::Widget& from);

}  // namespace velmora::onboarding
