/*
 * Spaces out consent checks by elapsed time and puts the legal consent into a gate when a profile
 * lacks a mandatory one.
 */
#include "clientcore/core/navigation/consent_recheck.h"

namespace velmora {

ConsentRecheck::ConsentRecheck(engine::Clock& clock) : clock_(clock), last_(clock.now()) {}

bool ConsentRecheck::onResumed() {
  const engine::Clock::TimePoint now = clock_.now();
  // An early return leaves last_ alone, so frequent resumes cannot keep postponing the check.
  if (now - last_ < kInterval) return false;
  last_ = now;
  return true;
}

bool ConsentRecheck::enforce(const BasicProfile& profile, PostAuthGate& gate) {
  if (profile.hasMandatoryConsents() || gate.pending() == PostAuthDestination::deviceManagement) return false;
  gate.set(PostAuthDestination::legalConsent);
  return true;
}

}  // namespace velmora
