#pragma once

// VoiceRecognitionSettingsScreen: voice recognition on or off (the service then labels the user in call
// transcripts from a sample of their voice), the stored sample played or deleted, and a new sample of at
// most 15 seconds recorded, played back and uploaded. Storing a sample and switching recognition on need
// the biometric consent: without it the consent page is pushed first, and a refusal changes nothing.
// Switching off deletes the sample on the service (after a confirmation when one exists). The sample and
// recognition's switch are VoiceSampleNotifier's, the profile ProfileSettingsNotifier's; the page records,
// plays, asks and shows.
//
// The microphone is asked through the recorder itself (this desktop has no permission service); a refusal
// shows that the microphone is off. The recording lies in a private temporary folder and goes after its
// upload.

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/views/settings_page.h"
#include "clientcore/core/voice_clips/voice_clip_capture.h"
#include "clientcore/core/voice_clips/voice_clip_playback.h"
#include "clientcore/features/settings/state/profile_settings_state.h"
#include "clientcore/features/settings/state/voice_sample_notifier.h"
#include "clientcore/features/settings/widgets/voice_clip_views.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::settings {

class VoiceRecognitionSettingsScreen : public SettingsPage {
 public:
  VoiceRecognitionSettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                 engine::ProviderContainer& container);
  ~VoiceRecognitionSettingsScreen() override;

  bool busy() const { return sample_.busy; }
  VoiceClipCapture& capture() { return capture_; }

 private:
  void render();
  void renderWithoutProfile();
  void packSample(bool recording);
  void packRecorder(bool hasSample, bool recording, bool pending);
  void renderSoon();
  void updateCards();
  settings::VoiceSampleNotifier& notifier();

  engine::Task<bool> biometricConsent();
  engine::Task<void> playSample();
  engine::Task<void> playRecorded();
  engine::Task<void> startOrStop();
  engine::Task<void> save();
  engine::Task<void> toggle(bool value);
  engine::Task<void> deleteSample();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  settings::ProfileSettingsState profile_;
  settings::VoiceSampleState sample_;
  bool microphoneRefused_ = false;
  VoiceClipCapture capture_;
  VoiceClipPlayback playback_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  std::vector<widgets::VoicePlayerCard*> cards_;
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
