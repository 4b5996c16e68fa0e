#pragma once

// The demo account's phone tab as the service would keep it: a call history of a few pages, text threads
// whose messages were delivered, are pending or failed, the price of a text, the rate of a call, and a reply
// to every text the app sends, a few seconds later, as the live event "sms_received". A sent text is accepted
// at once ("sent", its charge pending) and settled when the app checks its status.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_phone {

struct DevPhoneHooks {
  std::function<bool(const RecordedRequest&, FakeReply&)> authorize;
  // Sends one live event to every open stream of the account.
  std::function<void(const std::string& name, const nlohmann::json& data)> send;
  std::function<void(const std::string& line)> announce;
};

// "/me/call-history", "/me/sms" (threads, one thread, send), "/me/sms/requests/:id", the text's quote
// ("/me/billing/quote" for "sms") and "/rate", under `api`.
void registerPhoneEndpoints(FakeService& service, const std::string& api, DevPhoneHooks hooks);

}  // namespace velmora::testing::dev_phone
