#pragma once

// VoiceClipRecorder: one short voice clip for an onboarding step: the round record button (Start, or Stop
// while recording) with the elapsed time against the limit, then the review: the recorded status line, the
// clip's player card (its button stops while it plays), "Record again" and the owner's save button. The
// owner uploads; the recorder only records, plays and reports. The clip lies in a private temporary folder
// that goes with the recorder, and a saved clip's file is removed once the owner's save succeeded.
//
//   auto* recorder = Gtk::make_managed<VoiceClipRecorder>(texts, recorders, players,
//   VoiceClipRecorderOptions{
//       .fileName = "voicemail_onboarding.wav", ..., .onSave = [](std::string path) { return upload(path);
//       }});
//   recorder->setEnabled(!generating);

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/views/voice_player_card.h"
#include "clientcore/core/voice_clips/voice_clip_capture.h"
#include "clientcore/core/voice_clips/voice_clip_playback.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"

namespace velmora::onboarding {

struct VoiceClipRecorderOptions {
  std::string fileName;
  std::string logName;
  std::string recordedLabel;
  std::string saveLabel;
  std::string limitNotice;
  std::string startFailedText;
  std::string automationId;
  // The owner's save (the upload); a failure keeps the clip for another try and is passed on.
  std::function<engine::Task<void>(std::string path)> onSave;
  // Asked before every recording; recording starts only on true.
  std::function<engine::Task<bool>()> beforeRecord;
  std::function<void(bool recording, bool saving)> onStateChanged;
};

class VoiceClipRecorder : public Gtk::Box {
 public:
  VoiceClipRecorder(std::shared_ptr<const AppLocalizations> texts,
                    std::shared_ptr<engine::platform::AudioRecorderFactory> recorders,
                    std::shared_ptr<engine::platform::AudioPlayerFactory> players,
                    VoiceClipRecorderOptions options);
  ~VoiceClipRecorder() override;

  void setEnabled(bool enabled);
  bool recording() const { return capture_.recording(); }
  bool saving() const { return saving_; }
  VoiceClipCapture& capture() { return capture_; }

 private:
  void render();
  void renderSoon();
  void updatePlayer();
  void report();
  engine::Task<void> startOrStop();
  engine::Task<void> togglePlayback();
  engine::Task<void> save();

  std::shared_ptr<const AppLocalizations> texts_;
  VoiceClipRecorderOptions options_;
  VoiceClipCapture capture_;
  VoiceClipPlayback playback_;
  bool enabled_ = true;
  bool saving_ = false;
  bool blocked_ = false;
  bool reviewing_ = false;
  Gtk::Label* elapsed_ = nullptr;
  widgets::VoicePlayerCard* player_ = nullptr;
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::onboarding
