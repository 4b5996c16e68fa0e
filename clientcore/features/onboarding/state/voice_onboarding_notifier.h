#pragma once

// VoiceOnboardingNotifier (voiceOnboardingProvider): the work of the two voice steps of onboarding. The
// voice recognition step uploads the recorded sample and then switches recognition on and marks the step
// done, or only marks the step done when skipped; the voicemail step uploads the recorded greeting, or has
// an AI greeting generated, and then switches voicemail on and marks the step done. Each runs as this
// notifier's own work, so that a save that ends after its step closed still reloads the profile. A failed
// save is logged and thrown to the step; a failed skip is only logged.
//
//   VoiceOnboardingNotifier& steps = ref.read(voiceOnboardingProvider.notifier());
//   co_await steps.saveSample(*clip);                     // recognition on, the step done
//   const bool skipped = co_await steps.skipRecognition(); // false: a save or skip runs

#include <memory>
#include <string>
#include <string_view>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/voice_clips/greeting_requests.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::onboarding {

struct VoiceOnboardingState {
  // The voice sample's or the greeting's upload and the profile update after it run.
  bool saving = false;
  // The voice recognition step is being marked done without a sample.
  bool skipping = false;

  bool operator==(const VoiceOnboardingState&) const = default;
};

class VoiceOnboardingNotifier : public engine::Notifier<VoiceOnboardingState> {
 public:
  static constexpr std::string_view kRecognitionLog = "VoiceRecognitionOnboarding";
  static constexpr std::string_view kVoicemailLog = "VoicemailOnboarding";

  explicit VoiceOnboardingNotifier(engine::Ref ref);

  // Uploads the voice sample recorded at `path`, then switches voice recognition on and marks its step done;
  // the profile reloads. A failure of either request is thrown, and nothing after it is sent.
  engine::Task<void> saveSample(std::string path);
  // Marks the voice recognition step done without a sample; the profile reloads. A failure is only logged.
  // False without sending while a save or a skip runs.
  engine::Task<bool> skipRecognition();
  // Uploads the voicemail greeting recorded at `path`, then switches voicemail on and marks its step done;
  // the profile reloads. A failure of either request is thrown, and nothing after it is sent.
  engine::Task<void> saveGreeting(std::string path);
  // A generated greeting is in place: switches voicemail on and marks its step done. A failure is thrown
  // (the greeting journal keeps the request for a retry).
  engine::Task<void> enableGeneratedGreeting();

  // What the greeting generation action sends and checks, and the journal it keeps its request in.
  GreetingSend greetingSend() const;
  GreetingCheck greetingCheck() const;
  std::shared_ptr<GreetingSubmission> openGreetingSubmission() const;
  // The generation ended with its message shown: the profile loads again.
  void greetingFinished();

 private:
  engine::Task<void> upload(bool sample, std::string path);
  engine::Task<void> skip();
  engine::Task<void> enableVoicemail();
  void setFlag(bool VoiceOnboardingState::*which, bool value);

  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<AuthTokens> tokens_;
};

inline const engine::NotifierProvider<VoiceOnboardingNotifier> voiceOnboardingProvider{
    "voiceOnboardingProvider", engine::autoDispose};

}  // namespace velmora::onboarding
