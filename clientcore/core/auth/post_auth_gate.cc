#include "clientcore/core/auth/post_auth_gate.h"

namespace velmora {

std::string_view postAuthDestinationPath(PostAuthDestination destination) {
  switch (destination) {
    case PostAuthDestination::login:
      return "/login";
    case PostAuthDestination::deviceManagement:
      return "/device-management";
    case PostAuthDestination::legalConsent:
      return "/legal/consent";
    case PostAuthDestination::firstRun:
      return "/onboarding/outcomes";
    case PostAuthDestination::home:
      break;
  }
  return "/build";
}

void PostAuthGate::set(PostAuthDestination destination) {
  hold(destination == PostAuthDestination::home ? std::nullopt : std::optional(destination));
}

void PostAuthGate::clear() { hold(std::nullopt); }

void PostAuthGate::hold(std::optional<PostAuthDestination> next) {
  if (next == pending_) return;
  pending_ = next;
  changes_.emit();
}

}  // namespace velmora
