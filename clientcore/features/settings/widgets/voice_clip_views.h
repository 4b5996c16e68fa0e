#pragma once

// The parts of the voice settings pages (voicemail, voice recognition) around the shared player card
// (core/views/voice_player_card.h) and recording actions (core/views/voice_clip_recording.h).
//
//   recordControls   the circular 80 px record (or stop) button, "Recording…" or "Up to 15 seconds" under
//                    it, and the note that the microphone is off when the desktop refused it.
//   packRecordingPreview  the card of a new recording with its Discard and save row under it.

#include <gtkmm/box.h>
#include <gtkmm/widget.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/views/voice_player_card.h"
#include "clientcore/core/voice_clips/voice_clip_capture.h"
#include "clientcore/core/voice_clips/voice_clip_playback.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::settings {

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
void updatePlayerCards(const std::vector<widgets::VoicePlayerCard*>& cards, const VoiceClipPlayback& playback,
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
widgets::VoicePlayerCard* packRecordingPreview(Gtk::Box& box, const AppLocalizations& texts,
                                               VoiceClipCapture& capture, VoiceClipPlayback& playback,
                                               RecordingPreviewOptions options);

}  // namespace velmora::settings
