#pragma once

// The set-password sheet: a custom numeric password (8 to 16 digits) that stands in for the daily security
// code, with its expiry (7, 30 or 90 days, or never; 30 unless chosen otherwise). Saving sends the password
// exactly as typed and reloads the daily-code status; a refusal shows under the field (none for an answer
// that the sign-in handling deals with, HTTP 401), and the typed password stays. Nothing of the password is
// logged or kept.

#include <array>
#include <string_view>

#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::profile {

// The expiry choices in days, in the order offered; 0 never expires.
inline constexpr std::array<int, 4> kCustomPasswordExpiries = {7, 30, 90, 0};
inline constexpr int kDefaultCustomPasswordExpiry = 30;

// 8 to 16 characters, all of them the digits 0 to 9.
bool isValidCustomPassword(std::string_view password);

// True when the password was saved; the opener then tells the user.
engine::Task<bool> showSetPasswordSheet(widgets::ModalContext modal, engine::ProviderContainer& container);

}  // namespace velmora::profile
