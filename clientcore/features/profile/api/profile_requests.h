#pragma once

// The profile's own writes, on ApiClient's generic operations: the profile picture, the custom password, and
// the daily security code this desktop generates. Each answer is an object that the
// profile does not read further (a JsonTypeError when it is not one); the picture's removal reads nothing.
//
//   co_await uploadAvatar(api, "/home/ada/face.png");
//   co_await setCustomPassword(api, 30, password);

#include <cstdint>
#include <memory>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "engine/async/task.h"

namespace velmora::profile {

// POST "/me/profile/avatar": the image file at `imagePath` (read as it is sent) as the form field "file".
engine::Task<void> uploadAvatar(std::shared_ptr<ApiClient> api, std::string imagePath);
// DELETE "/me/profile/avatar"; the answer is not read.
engine::Task<void> deleteAvatar(std::shared_ptr<ApiClient> api);
// POST "/me/daily-code" with {"secret": code}.
engine::Task<void> setupDailyCode(std::shared_ptr<ApiClient> api, std::string code);
// POST "/me/custom-password" with the password and "expiration_days".
engine::Task<void> setCustomPassword(std::shared_ptr<ApiClient> api, std::int64_t expirationDays,
                                     std::string password);
// DELETE "/me/custom-password".
engine::Task<void> deleteCustomPassword(std::shared_ptr<ApiClient> api);

}  // namespace velmora::profile
