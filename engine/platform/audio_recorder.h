#pragma once

// Recording the microphone into a WAV file: a voice sample, a greeting. Each use makes its own recorder from
// the AudioRecorderFactory that the platform provides. start() opens the input and completes once it
// records; stop() finishes the file (its header then holds the true length) and returns its path; cancel()
// stops and deletes the file. An input that cannot be opened or a file that cannot be written fails start()
// with AudioRecorderError and leaves nothing behind.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/async/task.h"

namespace velmora::engine::platform {

class AudioRecorderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AudioRecordingOptions {
  std::string path;  // the WAV file, replaced when it exists
  int sampleRate = 16000;
  int channels = 1;
  // The input's own processing, where the desktop offers it; off records the microphone as it is.
  bool autoGain = false;
  bool echoCancel = false;
  bool noiseSuppress = false;
};

class AudioRecorder {
 public:
  virtual ~AudioRecorder() = default;
  // Whether the desktop lets the app record; a desktop without a permission model always does.
  virtual Task<bool> hasPermission() = 0;
  virtual Task<void> start(AudioRecordingOptions options) = 0;
  // The finished file's path, or nothing when nothing was recording.
  virtual Task<std::optional<std::string>> stop() = 0;
  virtual Task<void> cancel() = 0;
  virtual bool isRecording() const = 0;
  // The loudness of the last 100 ms in dBFS (-160 for silence).
  virtual double amplitude() const = 0;
};

class AudioRecorderFactory {
 public:
  virtual ~AudioRecorderFactory() = default;
  virtual std::unique_ptr<AudioRecorder> createRecorder() = 0;
};

}  // namespace velmora::engine::platform
