#pragma once

// The pending verification: an e-mail verification or a new-device challenge that a person started and has
// not finished, kept in the preferences store so that the next start opens the same screen again.

#include <string_view>

namespace velmora {

inline constexpr std::string_view kPendingVerifyEmailKey = "pending_verify_email";
inline constexpr std::string_view kPendingVerifyTypeKey = "pending_verify_type";
inline constexpr std::string_view kPendingVerifyUserIdKey = "pending_verify_user_id";
inline constexpr std::string_view kPendingVerifyChallengeTokenKey = "pending_verify_challenge_token";

inline constexpr std::string_view kPendingVerifyTypeEmail = "email";
inline constexpr std::string_view kPendingVerifyTypeDeviceChallenge = "device_challenge";

}  // namespace velmora
