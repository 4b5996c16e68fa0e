#include "clientcore/core/auth/post_auth_gate.h"

#include "clientcore/core/navigation/routes.h"

namespace velmora {

std::string_view postAuthDestinationPath(PostAuthDestination destination) {
  switch (destination) {
    case PostAuthDestination::login:
      return routes::login;
    case PostAuthDestination::deviceManagement:
      return routes::deviceManagement;
    case PostAuthDestination::legalConsent:
      return routes::legalConsent;
    case PostAuthDestination::firstRun:
      return routes::onboardingOutcomes;
    case PostAuthDestination::home:
      break;
  }
  return routes::build;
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
