/*
 * Turns one button press into either a stop or a start, for the recorder and for the player. Each
 * operation is awaited through settle(), so its failure comes back as an outcome to log and not as
 * an exception to the page. The arguments taken by reference are used again after a suspension, so
 * they must outlive the returned task.
 */
#include "clientcore/core/views/voice_clip_recording.h"

#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::widgets {

engine::Task<bool> startOrStopRecording(VoiceClipCapture& capture, VoiceClipPlayback& playback,
                                        Gtk::Widget& host, const AppLocalizations& texts,
                                        RecordingToggleOptions options, bool& microphoneRefused) {
  if (capture.recording()) {
    engine::Task<std::optional<std::string>> stopping = capture.stop();
    const engine::JobOutcome<std::optional<std::string>> stopped =
        co_await engine::settle(std::move(stopping));
    if (stopped.failed()) {
      devError("Error stopping recorder",
               {.name = options.logger, .error = engine::describeException(stopped.error())});
      if (options.stopFailed) AppNotificationOverlay::show(host, *options.stopFailed, true);
    }
    co_return false;
  }
  // Tested only after the stop branch, so a busy page can still end a recording that runs.
  if (options.busy) co_return false;
  playback.stop();
  engine::Task<VoiceClipStart> starting = capture.start();
  const engine::JobOutcome<VoiceClipStart> started = co_await engine::settle(std::move(starting));
  if (started.failed()) {
    devError("Failed to start recording",
             {.name = options.logger, .error = engine::describeException(started.error())});
    AppNotificationOverlay::show(
        host,
        options.startFailed.value_or(texts.settingsVoicerecognitionsettingsscreenFailedToStartRecording()),
        true);
  } else {
    // Written only when the recorder answered; a start that failed leaves the caller's earlier
    // value in place.
    microphoneRefused = started.value() == VoiceClipStart::noPermission;
  }
  // Also reached after a failed start: true means that a start was tried, not that recording
  // began.
  co_return true;
}

engine::Task<bool> playRecording(VoiceClipCapture& capture, VoiceClipPlayback& playback, std::string logger) {
  if (!capture.clip()) co_return false;
  if (playback.playing()) {
    playback.stop();
    co_return false;
  }
  engine::Task<void> playing = playback.playFile(*capture.clip());
  const engine::JobOutcome<void> played = co_await engine::settle(std::move(playing));
  if (played.failed()) {
    devError("Error playing recorded file",
             {.name = logger, .error = engine::describeException(played.error())});
  }
  // A clip that failed to play still gives true; false means there was no clip, or that this press
  // stopped the player.
  co_return true;
}

}  // namespace velmora::widgets
