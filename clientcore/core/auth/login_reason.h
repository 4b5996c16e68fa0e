#pragma once

// LoginReason: why the sign-in screen was opened, carried as its route extra. recentAuthentication: the
// service wants a fresh sign-in before a sensitive account change.

namespace velmora {

enum class LoginReason { recentAuthentication };

}  // namespace velmora
