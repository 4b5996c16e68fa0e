#pragma once

// The feature consent gates: what a feature awaits before it starts (voice recognition, outgoing AI calls,
// recording). True at once when the profile already holds the consent; otherwise the gate pushes the
// consent page and answers what the page closes with: true once the consent was stored, false when the user
// backed out, dismissed it, or the page left the stack without a result. A profile that cannot be loaded
// counts as a missing consent (the page shows, and accepting writes it). A caller whose view is gone before
// the push hears false and nothing is shown.
//
//   if (!co_await onboarding::ensureRecordingResponsibilityAccepted(container, router, alive)) co_return;

#include <functional>

#include "clientcore/features/onboarding/state/consent_rules.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::onboarding {

// `mounted` tells whether the caller's view is still there (none: it always is).
engine::Task<bool> ensureFeatureConsent(FeatureConsent consent, engine::ProviderContainer& container,
                                        engine::Router& router, std::function<bool()> mounted = {});

inline engine::Task<bool> ensureBiometricConsent(engine::ProviderContainer& container, engine::Router& router,
                                                 std::function<bool()> mounted = {}) {
  return ensureFeatureConsent(FeatureConsent::biometric, container, router, std::move(mounted));
}
inline engine::Task<bool> ensureJobCallingConsent(engine::ProviderContainer& container,
                                                  engine::Router& router,
                                                  std::function<bool()> mounted = {}) {
  return ensureFeatureConsent(FeatureConsent::jobCalling, container, router, std::move(mounted));
}
inline engine::Task<bool> ensureRecordingResponsibilityAccepted(engine::ProviderContainer& container,
                                                                engine::Router& router,
                                                                std::function<bool()> mounted = {}) {
  return ensureFeatureConsent(FeatureConsent::recordingResponsibility, container, router, std::move(mounted));
}

}  // namespace velmora::onboarding
