#pragma once

// The feature consents and their gates: what a feature awaits before it starts (voice recognition, outgoing
// AI calls, recording), for every screen that starts one. Each consent has its profile type, the version an
// accept records and the route of its page. A gate answers true at once when the profile already holds the
// consent; otherwise it pushes the consent page and answers what the page closes with: true once the
// consent was stored, false when the user backed out, dismissed it, or the page left the stack without a
// result. A profile that cannot be loaded counts as a missing consent (the page shows, and accepting writes
// it). A caller whose view is gone before the push hears false and nothing is shown. A consent whose
// recorded version cannot be read as a version (no digit in it) counts as not accepted and is logged.
//
//   if (!co_await onboarding::ensureRecordingResponsibilityAccepted(container, router, mounted)) co_return;

#include <functional>
#include <string_view>

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/models/account/profile_update.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::onboarding {

// A version text the comparison can read: non-empty with at least one digit ("2026-05-16", "18", "v3").
bool isReadableConsentVersion(std::string_view version);
// Whether the profile's entry of `type` holds a version that cannot be read (logged, naming the type only).
bool hasUnreadableConsentVersion(const BasicProfile& profile, std::string_view type);

enum class FeatureConsent { biometric, jobCalling, recordingResponsibility };

struct FeatureConsentRule {
  std::string_view type;
  std::string_view version;
  std::string_view route;
  std::string_view fallback;
};

const FeatureConsentRule& featureConsentRule(FeatureConsent consent);
// Whether the profile already holds the feature's consent.
bool featureConsentMet(FeatureConsent consent, const BasicProfile& profile);
// The consent's acceptance, its version under its type ({"consents": {type: version}}).
ProfileUpdate featureConsentUpdate(FeatureConsent consent);
// Records the consent's acceptance (featureConsentUpdate), then reloads the profile. A failure is thrown and
// reloads nothing.
engine::Task<void> acceptFeatureConsent(FeatureConsent consent, engine::ProviderContainer& container);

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
