#pragma once

// The demo account's AI catalogue and daily security code on the development service:
//
//   serveDevAIModels          GET /me/ai-models per service: a Gemini model (the default, the fallback
//                             voices' names with previews) and a second model with voices of its own and a
//                             credit rate; the assistant ("ai_live") has the Gemini model selected
//   serveDevSecurityCode      GET and POST /me/daily-code (no secret at first: the app makes one and sends
//                             it), POST and DELETE /me/custom-password (a password set expires in 90 days)
//
//   serveDevAIModels(service, DevAccount::kApiPrefix);

#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

void serveDevAIModels(FakeService& service, const std::string& apiPrefix);
void serveDevSecurityCode(FakeService& service, const std::string& apiPrefix);

}  // namespace velmora::testing
