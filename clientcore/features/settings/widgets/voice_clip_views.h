#pragma once

// The parts of the voice settings pages (voicemail, voice recognition): the player card of a clip and the
// recording controls.
//
//   VoicePlayerCard  a play button (a spinner while the clip loads), an optional title, a slider of the
//                    position in whole seconds (dragging seeks there) and the position and length as timer
//                    texts, and at the end an optional delete button; without a play action the button and
//                    the slider are disabled and both times read 0:00. update() follows the one player.
//   recordControls   the circular 80 px record (or stop) button, "Recording…" or "Up to 15 seconds" under
//                    it, and the note that the microphone is off when the desktop refused it.
//   packRecordingPreview  the card of a new recording with its Discard and save row under it.
//   startOrStopRecording, playRecording  what the record button and the new recording's play button do.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/spinner.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/voice_clips/voice_clip_capture.h"
#include "clientcore/core/voice_clips/voice_clip_playback.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"

namespace velmora::settings {

struct VoicePlayerCardState {
  bool loading = false;
  bool playing = false;
  std::chrono::milliseconds position{0};
  std::chrono::milliseconds length{0};
};

struct VoicePlayerCardOptions {
  std::optional<std::string> title;
  std::string automationId;
  std::function<void()> play;  // none: disabled
  std::function<void(std::chrono::seconds)> seek;
  std::function<void()> remove;  // none: no delete button
  std::optional<std::string> removeTooltip;
};

class VoicePlayerCard : public Gtk::Box {
 public:
  VoicePlayerCard(const AppLocalizations& texts, VoicePlayerCardOptions options);
  void update(const VoicePlayerCardState& state);
  Gtk::Button& playButton() { return play_; }
  Gtk::Scale& slider() { return slider_; }

 private:
  const AppLocalizations& texts_;
  VoicePlayerCardOptions options_;
  Gtk::Box leading_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button play_;
  Gtk::Spinner spinner_;
  Gtk::Scale slider_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label elapsed_;
  Gtk::Label total_;
  bool updating_ = false;
};

struct RecordControlsOptions {
  bool recording = false;
  bool enabled = true;
  bool microphoneOff = false;
  std::string automationId;
  std::function<void()> press;
};

// A managed card.
Gtk::Widget* recordControls(const AppLocalizations& texts, RecordControlsOptions options);

// A managed row of "Discard" (outlined) and the save button (filled, a spinner while busy), side by side.
Gtk::Widget* discardSaveRow(const AppLocalizations& texts, const std::string& saveLabel, bool busy,
                            const std::string& automationId, std::function<void()> discard,
                            std::function<void()> save);

// Hooks a page to its recorder and player: each change of the recording asks for a new render (`renderSoon`,
// which must wait for the main loop), the recording's limit is told over `host`, and each move of the player
// reaches the cards (`updateCards`). The page unhooks them with stopFollowingVoiceClips before it goes.
void followVoiceClips(VoiceClipCapture& capture, VoiceClipPlayback& playback, Gtk::Widget& host,
                      const AppLocalizations& texts, std::function<void()> renderSoon,
                      std::function<void()> updateCards);
void stopFollowingVoiceClips(VoiceClipCapture& capture, VoiceClipPlayback& playback);

// Shows the player's state (or, while `loading`, the clip being fetched) on every card of the page.
void updatePlayerCards(const std::vector<VoicePlayerCard*>& cards, const VoiceClipPlayback& playback,
                       bool loading);

struct RecordingPreviewOptions {
  std::string automationId;  // of the page; the card is "<id>.new-recording"
  std::string saveLabel;
  bool busy = false;
  std::function<void()> play;
  std::function<void()> save;
};

// Packs the card of the recording that `capture` holds, and its Discard (which stops the playback and drops
// the clip) and save row, into `box`; returns the card, which follows the player.
VoicePlayerCard* packRecordingPreview(Gtk::Box& box, const AppLocalizations& texts, VoiceClipCapture& capture,
                                      VoiceClipPlayback& playback, RecordingPreviewOptions options);

struct RecordingToggleOptions {
  std::string logger;
  bool busy = false;  // a start waits; a stop never does
  std::optional<std::string>
      stopFailed;  // told over the page when the recorder cannot stop; none: only logged
};

// Stops the recording that runs, or else (unless busy) stops the playback and starts a new recording; a
// failed start is logged and told over `host`. Sets `microphoneRefused` from the recorder's answer to a
// start. True when a start was tried, after which the page renders again.
engine::Task<bool> startOrStopRecording(VoiceClipCapture& capture, VoiceClipPlayback& playback,
                                        Gtk::Widget& host, const AppLocalizations& texts,
                                        RecordingToggleOptions options, bool& microphoneRefused);

// Plays the recording that `capture` holds, or stops it while it plays; a failure to play is logged. True
// when it was played (the cards then follow the player).
engine::Task<bool> playRecording(VoiceClipCapture& capture, VoiceClipPlayback& playback, std::string logger);

}  // namespace velmora::settings
