#pragma once

// The profile's own requests, on ApiClient's generic operations: the pages of the usage history, and the
// writes of the profile picture, the custom password and the daily security code this desktop generates.
// Each write's answer is an object that the profile does not read further (a JsonTypeError when it is not
// one); the picture's removal reads nothing.
//
//   HistoryPage page = co_await getHistory(api, std::nullopt, "sms_outbound");
//   co_await uploadAvatar(api, "/home/ada/face.png");
//   co_await setCustomPassword(api, 30, password);

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/profile/records/usage_history_item.h"
#include "engine/async/task.h"

namespace velmora::profile {

// GET "/me/history?limit=20", with "cursor" and "type" when given (a given empty text too): one page of the
// usage history, read by readHistoryPage (JsonTypeError for an answer of another shape).
engine::Task<HistoryPage> getHistory(std::shared_ptr<ApiClient> api, std::optional<std::string> cursor,
                                     std::optional<std::string> type);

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
