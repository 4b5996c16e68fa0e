#pragma once

// VoicemailSettingsScreen: voicemail on or off, the greeting callers hear (the user's recording or the
// default one, played from the service's address), a new greeting recorded (at most 15 seconds), played
// back, uploaded or discarded, the service's default greeting followed and recovered, and a newly generated
// AI greeting through the greeting generation action. Each change writes the profile and reloads it. The
// profile and the switch are ProfileSettingsNotifier's, the greeting requests VoicemailSettingsNotifier's;
// the page records, plays and shows.
//
// The microphone is asked through the recorder itself (this desktop has no permission service); a refusal
// shows that the microphone is off. The recording lies in a private temporary folder and goes after its
// upload.

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/models/billing/service_availability.h"
#include "clientcore/core/views/greeting_generation_action.h"
#include "clientcore/core/views/settings_page.h"
#include "clientcore/core/voice_clips/voice_clip_capture.h"
#include "clientcore/core/voice_clips/voice_clip_playback.h"
#include "clientcore/features/settings/api/settings_requests.h"
#include "clientcore/features/settings/state/profile_settings_state.h"
#include "clientcore/features/settings/state/voicemail_settings_notifier.h"
#include "clientcore/features/settings/widgets/voice_clip_views.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::settings {

class VoicemailSettingsScreen : public SettingsPage {
 public:
  // The default greeting's fixed request id.
  static constexpr std::string_view kDefaultGreetingRequestId = settings::kDefaultGreetingRequestId;

  VoicemailSettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                          engine::ProviderContainer& container);
  ~VoicemailSettingsScreen() override;

  // The switch's change, an upload or the greeting action runs.
  bool busy() const;
  bool recording() const { return capture_.recording(); }
  const std::optional<std::string>& defaultState() const { return requests_.defaultState; }
  VoiceClipCapture& capture() { return capture_; }
  widgets::GreetingGenerationAction* greetingAction() { return action_; }

 private:
  void render();
  void renderWithoutProfile();
  void packSwitch(const ServiceAvailability& services, bool enabled, bool working);
  void packCurrentGreeting(const BasicProfile& profile, bool recording, bool newRecording);
  Gtk::Widget* defaultGreetingCard();
  void packRecorder(bool working, bool recording, bool newRecording);
  void renderSoon();
  void updateCards();
  settings::VoicemailSettingsNotifier& notifier();

  engine::Task<void> toggle(bool value);
  engine::Task<void> checkDefault();
  engine::Task<void> recoverDefault();
  engine::Task<void> startOrStop();
  engine::Task<void> save();
  engine::Task<void> playRecorded();
  engine::Task<void> playCurrent();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  settings::ProfileSettingsState profile_;
  settings::VoicemailSettingsState requests_;
  // The greeting generation action runs.
  bool generating_ = false;
  bool audioLoading_ = false;
  bool microphoneRefused_ = false;
  VoiceClipCapture capture_;
  VoiceClipPlayback playback_;
  Gtk::Box top_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box actionSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box bottom_{Gtk::ORIENTATION_VERTICAL};
  widgets::GreetingGenerationAction* action_ = nullptr;
  std::vector<widgets::VoicePlayerCard*> cards_;
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
