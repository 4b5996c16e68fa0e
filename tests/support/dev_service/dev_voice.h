#pragma once

// The demo account's voice side on the development service:
//
//   serveDevVoice   the voicemail greeting and the voice-recognition sample: an upload makes it the
//                   account's own (served back as a short tone); the default greeting's request is saved and
//                   waits for recovery; a generated AI greeting takes 8 s to finish (a request id sent again
//                   while it runs, or after it finished, answers the same generation)
//
//   serveDevVoice(service, DevAccount::kApiPrefix, account);

#include <string>

#include "tests/support/dev_service/dev_account.h"
#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

void serveDevVoice(FakeService& service, const std::string& apiPrefix, DevAccount& account);

}  // namespace velmora::testing
