/*
 * Drives a single recorder through start and stop and keeps the path of the last finished clip.
 * start() obtains a new recorder, asks for permission, records to the path from filePath() and
 * then arms two timers: a one-second tick that calls notify(), and the limit that ends the
 * recording through the same stop() the owner uses. recording_ turns true only after the recorder
 * has started, and stop() and elapsed() rely on it.
 */
#include "clientcore/core/voice_clips/voice_clip_capture.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <exception>
#include <utility>

#include "engine/async/spawn.h"

namespace velmora {

namespace platform = engine::platform;

VoiceClipCapture::VoiceClipCapture(std::shared_ptr<platform::AudioRecorderFactory> factory,
                                   std::string fileName)
    : factory_(std::move(factory)), fileName_(std::move(fileName)) {}

// Both timer callbacks capture this, so the timers end before any member is torn down.
VoiceClipCapture::~VoiceClipCapture() {
  limit_.cancel();
  ticker_.stop();
  // The recorder goes before the folder it writes into; the folder takes the clip with it.
  recorder_.reset();
}

// The folder is made on the first call and reused, so the path stays the same for the life of the
// object.
std::string VoiceClipCapture::filePath() {
  if (!folder_) folder_ = std::make_unique<utils::TemporaryFolder>(g_get_tmp_dir(), "velmora-voice-");
  return folder_->path() + "/" + fileName_;
}

// The cast truncates: 2.9 seconds after the start this gives 2.
std::chrono::seconds VoiceClipCapture::elapsed() const {
  if (!recording_) return std::chrono::seconds(0);
  return std::chrono::duration_cast<std::chrono::seconds>(engine::Clock::current().now() - startedAt_);
}

engine::Task<VoiceClipStart> VoiceClipCapture::start() {
  if (recording_) co_return VoiceClipStart::started;
  if (!factory_) throw platform::AudioRecorderError("No audio recorder on this desktop");
  // A recorder of its own for every recording: one never carries the state of the last into the next.
  recorder_ = factory_->createRecorder();
  if (!recorder_) throw platform::AudioRecorderError("No audio recorder on this desktop");
  engine::Task<bool> asking = recorder_->hasPermission();
  // A refusal returns before the file, the clip or recording_ is touched, so an earlier clip stays
  // available.
  if (!co_await std::move(asking)) co_return VoiceClipStart::noPermission;
  const std::string path = filePath();
  std::exception_ptr failure;
  try {
    engine::Task<void> starting = recorder_->start(platform::AudioRecordingOptions{.path = path,
                                                                                   .sampleRate = 16000,
                                                                                   .channels = 1,
                                                                                   .autoGain = false,
                                                                                   .echoCancel = false,
                                                                                   .noiseSuppress = false});
    co_await std::move(starting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Nothing half-written stays behind, not even the clip of an earlier recording under the same name.
    g_remove(path.c_str());
    clip_.reset();
    notify();
    std::rethrow_exception(failure);
  }
  // The old clip is dropped only here, once the recorder runs and its file is being replaced.
  clip_.reset();
  recording_ = true;
  startedAt_ = engine::Clock::current().now();
  ticker_.start(std::chrono::seconds(1), [this] { notify(); });
  limit_.start(kLimit, [this] { engine::spawn(stopAtLimit(), alive_, "voice clip limit"); });
  notify();
  co_return VoiceClipStart::started;
}

engine::Task<void> VoiceClipCapture::stopAtLimit() {
  // A stop by the user may already have ended the recording; limitReached must not fire then.
  if (!recording_) co_return;
  engine::Task<std::optional<std::string>> stopping = stop();
  // If stopping fails, the exception leaves here and limitReached is not called.
  co_await std::move(stopping);
  if (limitReached) limitReached();
}

engine::Task<std::optional<std::string>> VoiceClipCapture::stop() {
  limit_.cancel();
  ticker_.stop();
  if (!recorder_ || !recording_) co_return std::nullopt;
  std::exception_ptr failure;
  std::optional<std::string> path;
  try {
    engine::Task<std::optional<std::string>> stopping = recorder_->stop();
    path = co_await std::move(stopping);
  } catch (...) {
    failure = std::current_exception();
  }
  recording_ = false;
  // After a failure clip_ stays empty, since start() cleared it. recording_ falls either way, and
  // listeners are told before the rethrow.
  if (!failure) clip_ = path;
  notify();
  if (failure) std::rethrow_exception(failure);
  co_return path;
}

void VoiceClipCapture::forget() {
  // Works from clip_ alone: after discard() it is empty and no file is removed.
  if (clip_) g_remove(clip_->c_str());
  clip_.reset();
  notify();
}

}  // namespace velmora
