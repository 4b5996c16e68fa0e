// The voice clip capture on the real GStreamer recorder fed by a test tone: the clip in its private folder in
// the voice format, the limit that ends a recording, the clip removed after its upload and the folder with
// the object, a refused microphone, and a start that fails leaving no file behind.

#include "clientcore/core/voice_clips/voice_clip_capture.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/fake_clock.h"
#include "plugins/audio_recorder/gst_audio_recorder.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using engine::platform::AudioRecorder;
using engine::platform::AudioRecorderError;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Takes a capture through start, stop, discard and forget and checks what each step leaves on
// disk. Two recorder factories feed it: one builds the real recorder on a GStreamer source given
// as text, the other hands out a recorder that denies permission and fails the test if it is
// started. Where sound is recorded, the test runs the main loop until enough bytes have reached
// the file, and then stops the recording or moves the fake clock.
constexpr const char* kTone = "audiotestsrc is-live=true wave=sine freq=440 volume=0.5";

class ToneRecorders : public engine::platform::AudioRecorderFactory {
 public:
  explicit ToneRecorders(std::string source) : source_(std::move(source)) {}
  std::unique_ptr<AudioRecorder> createRecorder() override {
    return std::make_unique<plugins::GstAudioRecorder>(source_);
  }

 private:
  std::string source_;
};

// A recorder on a desktop that does not let the app record.
class RefusedRecorders : public engine::platform::AudioRecorderFactory {
  class Refused : public AudioRecorder {
   public:
    engine::Task<bool> hasPermission() override { co_return false; }
    engine::Task<void> start(engine::platform::AudioRecordingOptions) override {
      // ADD_FAILURE notes the failure and carries on. An ASSERT macro would not compile here,
      // since it leaves with a plain return, which a coroutine may not contain.
      ADD_FAILURE() << "recording started without permission";
      co_return;
    }
    engine::Task<std::optional<std::string>> stop() override { co_return std::nullopt; }
    engine::Task<void> cancel() override { co_return; }
    bool isRecording() const override { return false; }
    double amplitude() const override { return -160; }
  };

 public:
  std::unique_ptr<AudioRecorder> createRecorder() override { return std::make_unique<Refused>(); }
};

// A file that does not exist yet reads as empty, so a test can poll the path from the moment the
// recording starts.
std::vector<char> contentsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Copied out with memcpy because the offset need not be aligned. The caller makes sure that four
// bytes lie at `at`; the test does so by asserting more than 44 bytes first.
std::uint32_t le32(const std::vector<char>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

TEST(VoiceClipCapture, RecordsAClipInItsPrivateFolderAndRemovesItAfterTheUpload) {
  // Kept outside the block so that the path can still be checked once the capture's destructor has
  // run.
  std::string folder;
  {
    VoiceClipCapture capture(std::make_shared<ToneRecorders>(kTone), "voicemail_recording.wav");
    int changes = 0;
    capture.changed = [&] { ++changes; };
    EXPECT_EQ(runUntilDone(capture.start()), VoiceClipStart::started);
    EXPECT_TRUE(capture.recording());
    const std::string path = capture.filePath();
    folder = folderOf(path);
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "voicemail_recording.wav");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: 0700 lets the owner in and
    // shuts out group and others.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the clip's folder is not private";
    // A plain WAV header is 44 bytes long, so this waits until more than 8000 bytes of sound have
    // followed it.
    ASSERT_TRUE(runMainLoopUntil([&] { return contentsOf(path).size() > 44 + 8000; }));

    const std::optional<std::string> clip = runUntilDone(capture.stop());
    EXPECT_EQ(clip, path);
    EXPECT_EQ(capture.clip(), path);
    EXPECT_FALSE(capture.recording());
    EXPECT_GE(changes, 2);
    const std::vector<char> bytes = contentsOf(path);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    // A WAV header holds the sample rate in the four bytes at offset 24 and the channel count in
    // the two at offset 22, whose low byte comes first.
    EXPECT_EQ(le32(bytes, 24), 16000u);
    EXPECT_EQ(bytes[22], 1) << "not one channel";

    // Discarding keeps the file for the next recording to replace; forgetting (after the upload) removes it.
    // Either is a change of the clip, which the page that shows it hears of.
    const int beforeDiscard = changes;
    capture.discard();
    EXPECT_FALSE(capture.clip());
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(changes, beforeDiscard + 1) << "the page was not told that the clip went";
    // The second recording takes the path of the first, which the result of the stop below
    // confirms.
    EXPECT_EQ(runUntilDone(capture.start()), VoiceClipStart::started);
    ASSERT_TRUE(runMainLoopUntil([&] { return contentsOf(path).size() > 44 + 8000; }));
    EXPECT_EQ(runUntilDone(capture.stop()), path);
    const int beforeForget = changes;
    capture.forget();
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(changes, beforeForget + 1);
    EXPECT_TRUE(exists(folder));
    EXPECT_FALSE(runUntilDone(capture.stop())) << "nothing was recording";
  }
  EXPECT_FALSE(exists(folder)) << "the private folder outlived the capture";
}

TEST(VoiceClipCapture, TheLimitEndsARecordingAndKeepsTheClip) {
  // Declared before the capture, so it is in place when the recording starts its timers and is
  // destroyed after the capture.
  velmora::testing::FakeTime clock;
  VoiceClipCapture capture(std::make_shared<ToneRecorders>(kTone), "voice_recognition_sample.wav");
  bool limited = false;
  capture.limitReached = [&] { limited = true; };
  EXPECT_EQ(runUntilDone(capture.start()), VoiceClipStart::started);
  const std::string path = capture.filePath();
  ASSERT_TRUE(runMainLoopUntil([&] { return contentsOf(path).size() > 44 + 8000; }));
  // Fake seconds and real sound run apart: waiting for bytes above adds nothing to elapsed(). At 7
  // s the recording goes on; 7 + 8 = 15 s brings it to the limit.
  clock.advance(std::chrono::seconds(7));
  EXPECT_EQ(capture.elapsed(), std::chrono::seconds(7));
  EXPECT_TRUE(capture.recording());
  clock.advance(std::chrono::seconds(8));
  ASSERT_TRUE(runMainLoopUntil([&] { return limited; }));
  EXPECT_FALSE(capture.recording());
  ASSERT_TRUE(capture.clip());
  EXPECT_TRUE(exists(*capture.clip()));
  // An ended recording must leave no timer that could fire later.
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(VoiceClipCapture, ARecordingThatCannotStartLeavesNothingBehind) {
  VoiceClipCapture refused(std::make_shared<RefusedRecorders>(), "clip.wav");
  EXPECT_EQ(runUntilDone(refused.start()), VoiceClipStart::noPermission);
  EXPECT_FALSE(refused.recording());

  // GStreamer has no element of this name, so the source cannot be built and start() throws.
  // filePath() can still be asked for the place where a file would have been.
  VoiceClipCapture broken(std::make_shared<ToneRecorders>("nosuchsourceelement"), "clip.wav");
  EXPECT_THROW(runUntilDone(broken.start()), AudioRecorderError);
  EXPECT_FALSE(broken.recording());
  EXPECT_FALSE(broken.clip());
  EXPECT_FALSE(exists(broken.filePath()));

  // A capture can be built without a factory; the error comes from start().
  VoiceClipCapture none(nullptr, "clip.wav");
  EXPECT_THROW(runUntilDone(none.start()), AudioRecorderError);
}

}  // namespace
}  // namespace velmora
