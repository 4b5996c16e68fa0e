#pragma once

// VoiceClipCapture: one short voice clip from the microphone (a voice-recognition sample, a voicemail
// greeting) into a WAV file at 16,000 Hz, one channel, without the input's own gain, echo cancellation or
// noise suppression, stopped after at most 15 seconds. The file lies in a private folder of its own (mode
// 0700) under the temporary directory, under a fixed name, so each recording replaces the last; the folder
// and everything in it go with the object, and forget() removes the clip once its owner has uploaded it.
//
//   VoiceClipCapture capture(factory, "voicemail_recording.wav");
//   capture.changed = [&] { render(); };
//   capture.limitReached = [&] { notice("Recording stopped at the 15-second limit"); };
//   if (co_await capture.start() == VoiceClipStart::noPermission) showMicrophoneOff();
//   std::optional<std::string> clip = co_await capture.stop();
//   co_await api.uploadVoicemailGreeting(*clip);
//   capture.forget();
//
// A recording that cannot start rethrows its failure and leaves no file behind. Without a recorder factory
// (a desktop without the plugin) start() fails with AudioRecorderError.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/utils/temporary_folder.h"
#include "engine/async/alive_token.h"
#include "engine/async/clock.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/platform/audio_recorder.h"

namespace velmora {

enum class VoiceClipStart { started, noPermission };

class VoiceClipCapture {
 public:
  static constexpr std::chrono::seconds kLimit{15};

  VoiceClipCapture(std::shared_ptr<engine::platform::AudioRecorderFactory> factory, std::string fileName);
  ~VoiceClipCapture();
  VoiceClipCapture(const VoiceClipCapture&) = delete;
  VoiceClipCapture& operator=(const VoiceClipCapture&) = delete;

  // Asks the recorder for the microphone, then records to the clip's file; the previous clip is forgotten
  // (the file is replaced). Rethrows a failure to start, with no file left.
  engine::Task<VoiceClipStart> start();
  // Ends the recording: the finished file becomes the clip, and its path is given (nothing when nothing
  // was recording).
  engine::Task<std::optional<std::string>> stop();
  // Drops the clip and removes its file (after an upload, or when the user discards it).
  void forget();
  // Drops the clip but leaves the file, which the next recording replaces.
  void discard() {
    clip_.reset();
    notify();
  }

  bool recording() const { return recording_; }
  const std::optional<std::string>& clip() const { return clip_; }
  // Time since the recording started, in whole seconds (zero when not recording).
  std::chrono::seconds elapsed() const;
  // The file every recording goes to.
  std::string filePath();

  // After every change of recording, clip or elapsed time (once a second while recording).
  std::function<void()> changed;
  // When the limit ended a recording, after the clip was kept.
  std::function<void()> limitReached;

 private:
  void notify() const {
    if (changed) changed();
  }
  engine::Task<void> stopAtLimit();

  std::shared_ptr<engine::platform::AudioRecorderFactory> factory_;
  std::unique_ptr<engine::platform::AudioRecorder> recorder_;
  std::string fileName_;
  std::unique_ptr<utils::TemporaryFolder> folder_;
  std::optional<std::string> clip_;
  bool recording_ = false;
  engine::Clock::TimePoint startedAt_{};
  engine::Timer limit_;
  engine::PeriodicTimer ticker_;
  engine::AliveToken alive_;
};

}  // namespace velmora
