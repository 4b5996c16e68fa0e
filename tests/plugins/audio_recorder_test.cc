// The GStreamer recorder on a test tone: a WAV file whose header holds the asked format and the true length,
// the level of what it records, cancel leaving nothing behind, and the inputs and files it refuses.

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/audio_recorder/gst_audio_recorder.h"
#include "tests/support/run_until_done.h"

namespace velmora::plugins {
namespace {

using engine::platform::AudioRecorderError;
using engine::platform::AudioRecordingOptions;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// These tests drive a real recorder from a live 440 Hz sine source, so samples arrive at the pace
// of the clock and a test has to wait for sound or file growth before it stops or cancels.
// Asynchronous calls are run to their end on the main loop, and conditions are polled there too.
// The first test then reads the file back from disk and checks its header and chunks byte by byte,
// while the other two check the recorder's state and that no file remains.
constexpr const char* kTone = "audiotestsrc is-live=true wave=sine freq=440 volume=0.5";

// A file that cannot be opened gives an empty vector, so this can be polled before the recorder
// has created it.
std::vector<char> contentsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Copying avoids a misaligned read and keeps the host's byte order, so the result is the stored
// number on a little-endian machine. The caller makes sure that four bytes exist from `at`.
std::uint32_t le32(const std::vector<char>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
std::uint16_t le16(const std::vector<char>& bytes, std::size_t at) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

std::string tempPath(const char* name) { return std::string(g_get_tmp_dir()) + "/" + name; }

TEST(AudioRecorder, RecordsAFinishedWavFileInTheAskedFormat) {
  struct Case {
    int rate;
    int channels;
  };
  for (const Case c : {Case{16000, 1}, Case{48000, 2}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
    GstAudioRecorder recorder(kTone);
    EXPECT_TRUE(runUntilDone(recorder.hasPermission()));
    const std::string path = tempPath("recording.wav");
    runUntilDone(recorder.start(AudioRecordingOptions{path, c.rate, c.channels}));
    EXPECT_TRUE(recorder.isRecording());
    // A second start is refused, and the waits that follow show the first recording still running.
    EXPECT_THROW(runUntilDone(recorder.start(AudioRecordingOptions{path})), AudioRecorderError);
    // A sine at volume 0.5 peaks near -6 dB and averages near -9 dB, so it clears -20 by either
    // measure.
    ASSERT_TRUE(runMainLoopUntil([&] { return recorder.amplitude() > -20; })) << recorder.amplitude();
    ASSERT_TRUE(runMainLoopUntil([&] { return contentsOf(path).size() > 44 + 4000; }));
    EXPECT_EQ(runUntilDone(recorder.stop()), path);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.amplitude(), -160);

    const auto bytes = contentsOf(path);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 4), "WAVE");
    EXPECT_EQ(le16(bytes, 22), c.channels);
    EXPECT_EQ(le32(bytes, 24), static_cast<std::uint32_t>(c.rate));
    EXPECT_EQ(le16(bytes, 34), 16);
    // The RIFF size leaves out its own first 8 bytes: a file of 8044 bytes stores 8036.
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8) << "the header does not hold the finished length";
    // The data chunk holds whole frames and everything recorded up to the end of the file's chunks.
    std::size_t at = 12;
    std::uint32_t dataSize = 0;
    // Chunks start after the 12-byte RIFF header, and an odd-sized one is followed by a pad byte.
    // A 16-byte format chunk at 12 leads to 36, and 8000 data bytes there lead to 8044, the end of
    // the file.
    while (at + 8 <= bytes.size()) {
      const std::uint32_t size = le32(bytes, at + 4);
      if (std::string(bytes.data() + at, 4) == "data") dataSize = size;
      at += 8 + size + (size & 1);
    }
    EXPECT_EQ(at, bytes.size()) << "the chunks do not add up to the file";
    EXPECT_GT(dataSize, 4000u);
    EXPECT_EQ(dataSize % (2 * c.channels), 0u);
    g_unlink(path.c_str());
  }
}

TEST(AudioRecorder, CancelLeavesNothingAndNothingRecordingStopsToNothing) {
  GstAudioRecorder recorder(kTone);
  EXPECT_EQ(runUntilDone(recorder.stop()), std::nullopt);
  const std::string path = tempPath("cancelled.wav");
  runUntilDone(recorder.start(AudioRecordingOptions{path}));
  // Without this wait, the check after cancel could pass because the file had not been created
  // yet.
  ASSERT_TRUE(runMainLoopUntil([&] { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }));
  runUntilDone(recorder.cancel());
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
}

TEST(AudioRecorder, RefusesWhatItCannotRecord) {
  struct Case {
    const char* name;
    std::string source;
    AudioRecordingOptions options;
  };
  const Case cases[] = {
      {"no file", kTone, {""}},
      {"a folder that does not exist", kTone, {"/nonexistent/folder/x.wav"}},
      {"an input that is not there", "nosuchsourceelement", {tempPath("x.wav")}},
      {"no channels", kTone, {tempPath("x.wav"), 16000, 0}},
      {"an absurd rate", kTone, {tempPath("x.wav"), 5, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GstAudioRecorder recorder(c.source);
    EXPECT_THROW(runUntilDone(recorder.start(c.options)), AudioRecorderError);
    EXPECT_FALSE(recorder.isRecording());
  }
  // Three of the cases share this path, so one look after the loop covers them all.
  EXPECT_FALSE(g_file_test(tempPath("x.wav").c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
}  // namespace velmora::plugins
