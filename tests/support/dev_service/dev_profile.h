#pragma once

// The demo account's profile side on the development service: the usage history (55 events over the last
// months, calls, texts, recordings, voicemail, AI calls and assistant sessions, with what each consumed, in
// pages of 20, filtered by type) and the avatar (an upload is kept and served back as the new picture, a
// removal clears it).

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_profile {

struct DevProfileHooks {
  // True for a full session; otherwise the refusal is already in the reply.
  std::function<bool(const RecordedRequest&, FakeReply&)> authorize;
  // The account's profile, whose avatar the uploads change.
  std::function<nlohmann::json&()> profile;
  std::function<void(const std::string&)> announce;
  // Keeps an uploaded picture and answers its address; none: an upload takes the application's own logo.
  std::function<std::string(std::string bytes)> storePicture;
};

// The history's events, newest first, dated back from `now` (seconds since the epoch).
nlohmann::json historyEvents(long long now);

// "/me/history" and "/me/profile/avatar" under `api`.
void registerProfileEndpoints(FakeService& service, const std::string& api, DevProfileHooks hooks);

}  // namespace velmora::testing::dev_profile
