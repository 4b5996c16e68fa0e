#pragma once

// The two onboarding steps after a phone number was obtained, each closing back to the page that opened it
// ("/actions" when nothing can be popped):
//
//   VoiceRecognitionOnboardingScreen ("/onboarding/voice-recognition")  a short voice sample, so that
//       transcripts can mark the user; recording needs the biometric consent first. Saving uploads the sample
//       and switches recognition on; skipping only marks the step done (and closes even when that fails);
//       closing changes nothing.
//   VoicemailOnboardingScreen ("/onboarding/voicemail")  the voicemail greeting recorded in the user's voice,
//       or an AI greeting generated (a paid request through the greeting journal). Either switches voicemail
//       on and marks the step done; closing changes nothing. A generated greeting whose profile update fails
//       stays journaled, and the step shows its recovery.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/views/greeting_generation_action.h"
#include "clientcore/core/views/onboarding_page_kit.h"
#include "clientcore/features/onboarding/state/voice_onboarding_notifier.h"
#include "clientcore/features/onboarding/widgets/voice_clip_recorder.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::onboarding {

class VoiceRecognitionOnboardingScreen : public Gtk::Box {
 public:
  VoiceRecognitionOnboardingScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                   engine::ProviderContainer& container);

  VoiceClipRecorder& recorder() { return *recorder_; }

 private:
  void update();
  engine::Task<void> saveSample(std::string path);
  engine::Task<void> skip();
  void finish();
  VoiceOnboardingNotifier& steps();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  bool saving_ = false;
  Gtk::Button* close_ = nullptr;
  Gtk::Button* skip_ = nullptr;
  VoiceClipRecorder* recorder_ = nullptr;
  widgets::OnboardingScrollBody body_{8};
  engine::AliveToken alive_;
};

class VoicemailOnboardingScreen : public Gtk::Box {
 public:
  VoicemailOnboardingScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                            engine::ProviderContainer& container);

  VoiceClipRecorder& recorder() { return *recorder_; }
  widgets::GreetingGenerationAction& greetingAction() { return *action_; }

 private:
  void update();
  void buildGreetingAction(Gtk::Box& column);
  engine::Task<void> saveGreeting(std::string path);
  void finish();
  VoiceOnboardingNotifier& steps();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  bool recording_ = false;
  bool saving_ = false;
  bool generating_ = false;
  bool availabilityLate_ = false;
  Gtk::Button* close_ = nullptr;
  Gtk::Widget* noticeAbove_ = nullptr;
  Gtk::Widget* noticeBelow_ = nullptr;
  VoiceClipRecorder* recorder_ = nullptr;
  widgets::GreetingGenerationAction* action_ = nullptr;
  widgets::OnboardingScrollBody body_{8};
  engine::AliveToken alive_;
};

}  // namespace velmora::onboarding
