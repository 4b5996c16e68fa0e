#pragma once

// What the record button and a new recording's play button do on every page that records a voice clip (the
// voice settings pages, the onboarding steps): start or stop the recording, and play or stop the clip just
// recorded, with the failures logged and told where the user acts.

#include <gtkmm/widget.h>

#include <optional>
#include <string>

#include "clientcore/core/voice_clips/voice_clip_capture.h"
#include "clientcore/core/voice_clips/voice_clip_playback.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"

namespace velmora::widgets {

struct RecordingToggleOptions {
  std::string logger;
  bool busy = false;  // a start waits; a stop never does
  std::optional<std::string>
      stopFailed;  // told over the page when the recorder cannot stop; none: only logged
  // Told over the page when the recording cannot start; none: the voice settings' text.
  std::optional<std::string> startFailed;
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

}  // namespace velmora::widgets
