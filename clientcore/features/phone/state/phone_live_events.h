#pragma once

// The phone tab's live events: a finished call ("call_ended", after the softphone's own step) goes on top
// of recents; a text that came in ("sms_received") or that the user sent elsewhere ("sms_sent") moves its
// conversation to the top and joins the open thread, the user's own filed under its "to" number as sent.
// A payload that does not read is logged and dropped. Each event reaches the lists of the account signed in
// when it arrives.

#include <vector>

#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora::phone {

std::vector<engine::Subscription> followPhoneLiveEvents(engine::ProviderContainer& container);

}  // namespace velmora::phone
