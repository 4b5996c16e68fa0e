// Sound through GStreamer: short WAV files made here play to their end, loop until stopped and fail with
// their own texts when they cannot be played. The output is GStreamer's fakesink, which keeps time as a sound
// card does; one case plays the real ringtone on the session's default output.
#include "clientcore/core/platform/gstreamer_audio_player.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using engine::platform::AudioPlayerError;
using engine::platform::AudioPlayerState;
using testing::runUntilDone;

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 16-bit mono WAV file of a sine tone.
std::string writeTone(const std::string& folder, const std::string& name, double seconds) {
  constexpr std::uint32_t kRate = 22050;
  const auto count = static_cast<std::uint32_t>(seconds * kRate);
  std::string data;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto sample = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / kRate));
    putLittleEndian(data, static_cast<std::uint16_t>(sample), 2);
  }
  std::string wav = "RIFF";
  putLittleEndian(wav, 36 + static_cast<std::uint32_t>(data.size()), 4);
  wav += "WAVEfmt ";
  putLittleEndian(wav, 16, 4);
  putLittleEndian(wav, 1, 2);  // PCM
  putLittleEndian(wav, 1, 2);  // mono
  putLittleEndian(wav, kRate, 4);
  putLittleEndian(wav, kRate * 2, 4);
  putLittleEndian(wav, 2, 2);
  putLittleEndian(wav, 16, 2);
  wav += "data";
  putLittleEndian(wav, static_cast<std::uint32_t>(data.size()), 4);
  wav += data;
  const std::string path = folder + "/" + name;
  EXPECT_TRUE(g_file_set_contents(path.c_str(), wav.data(), static_cast<gssize>(wav.size()), nullptr));
  return path;
}

class GstAudioPlayerTest : public ::testing::Test {
 protected:
  GstAudioPlayerOptions toNowhere{.audioSink = "fakesink sync=true"};
  std::string folder = testing::makeTempDir("sound");
  std::string tone = writeTone(folder, "tone.wav", 0.1);
};

TEST_F(GstAudioPlayerTest, aSoundPlaysToItsEnd) {
  GstAudioPlayer player(toNowhere);
  ASSERT_NE(player.pipeline(), nullptr) << "GStreamer's playbin is missing";
  std::vector<AudioPlayerState> states;
  engine::Subscription listening =
      player.stateChanges().listen([&](AudioPlayerState s) { states.push_back(s); });

  runUntilDone(player.play(tone));
  EXPECT_EQ(player.state(), AudioPlayerState::playing);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return player.state() == AudioPlayerState::completed; }));
  EXPECT_EQ(states, (std::vector<AudioPlayerState>{AudioPlayerState::playing, AudioPlayerState::completed}));

  // A completed player plays again, from a file URI this time.
  runUntilDone(player.play("file://" + tone));
  EXPECT_EQ(player.state(), AudioPlayerState::playing);
}

TEST_F(GstAudioPlayerTest, aRecordingPausesSeeksAndTellsItsPositionAndLength) {
  const std::string recording = writeTone(folder, "recording.wav", 2.0);
  GstAudioPlayer player(toNowhere);
  ASSERT_NE(player.pipeline(), nullptr) << "GStreamer's playbin is missing";
  std::vector<std::chrono::milliseconds> lengths;
  std::chrono::milliseconds heard{0};
  engine::Subscription length =
      player.lengthChanges().listen([&](std::chrono::milliseconds l) { lengths.push_back(l); });
  engine::Subscription position =
      player.positionChanges().listen([&](std::chrono::milliseconds p) { heard = p; });
  runUntilDone(player.play(recording));
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return player.length().has_value(); }));
  EXPECT_NEAR(static_cast<double>(player.length()->count()), 2000.0, 50.0);
  EXPECT_FALSE(lengths.empty());

  player.pause();
  EXPECT_EQ(player.state(), AudioPlayerState::paused);
  player.seek(std::chrono::milliseconds(1500));
  EXPECT_EQ(heard, std::chrono::milliseconds(1500)) << "a seek tells its position at once";
  player.seek(std::chrono::seconds(60));
  EXPECT_EQ(player.position(), *player.length()) << "clamped to the length";
  player.seek(std::chrono::milliseconds(1500));
  player.resume();
  EXPECT_EQ(player.state(), AudioPlayerState::playing);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return player.state() == AudioPlayerState::completed; }));
  EXPECT_GE(heard.count(), 1500) << "it went on from where it was sought to";
}

TEST_F(GstAudioPlayerTest, aLoopStartsAgainUntilItIsStopped) {
  GstAudioPlayer player(toNowhere);
  player.setLooping(true);
  runUntilDone(player.play(tone));
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return player.restarts() >= 3; }));
  EXPECT_EQ(player.state(), AudioPlayerState::playing) << "a loop never completes";

  player.stop();
  EXPECT_EQ(player.state(), AudioPlayerState::stopped);
  const std::uint64_t restarts = player.restarts();
  testing::drainMainLoop();
  EXPECT_EQ(player.restarts(), restarts);
  GstState pipelineState = GST_STATE_VOID_PENDING;
  gst_element_get_state(player.pipeline(), &pipelineState, nullptr, 0);
  EXPECT_EQ(pipelineState, GST_STATE_NULL) << "a stopped player keeps the output";

  // Looping turned off while playing: the sound ends at its next end.
  runUntilDone(player.play(tone));
  player.setLooping(false);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return player.state() == AudioPlayerState::completed; }));
  EXPECT_EQ(player.restarts(), 0u);
}

TEST_F(GstAudioPlayerTest, soundsThatCannotPlayFailWithTheirReason) {
  const std::string text = folder + "/notes.wav";
  ASSERT_TRUE(g_file_set_contents(text.c_str(), "these are not samples, only words", -1, nullptr));
  const struct {
    std::string source;
    const char* message;
  } cases[] = {
      {folder + "/missing.wav", "The sound file cannot be read"},
      {text, "The sound cannot be decoded"},
      {folder, "The sound file cannot be read"},
      {"tone.wav", "A sound is played from a file or an asset"},
      {"https://example.com/ring.wav", "A sound is played from a file or an asset"},
      {"asset:///assets/../../etc/passwd", "The sound asset does not exist"},
      {"asset:///assets/audio/none.wav", "The sound asset does not exist"},
  };
  for (const auto& c : cases) {
    GstAudioPlayer player(toNowhere);
    try {
      runUntilDone(player.play(c.source));
      ADD_FAILURE() << c.source << " played";
    } catch (const AudioPlayerError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.source;
    }
    EXPECT_EQ(player.state(), AudioPlayerState::stopped) << c.source;
  }
}

TEST_F(GstAudioPlayerTest, theVolumeIsClampedAndReachesThePipeline) {
  GstAudioPlayer player(toNowhere);
  const struct {
    double asked;
    double kept;
  } cases[] = {{0.5, 0.5}, {-1.0, 0.0}, {3.0, 1.0}, {0.25, 0.25}};
  for (const auto& c : cases) {
    player.setVolume(c.asked);
    EXPECT_DOUBLE_EQ(player.volume(), c.kept);
    gdouble inPipeline = -1;
    g_object_get(player.pipeline(), "volume", &inPipeline, nullptr);
    EXPECT_NEAR(inPipeline, c.kept, 1e-9);
  }
}

TEST_F(GstAudioPlayerTest, aNewPlayReplacesTheSoundAndPlayersAreIndependent) {
  const std::string other = writeTone(folder, "other.wav", 0.1);
  GstAudioPlayerFactory factory(toNowhere);
  auto ring = factory.createPlayer();
  auto chime = factory.createPlayer();
  ring->setLooping(true);
  runUntilDone(ring->play(tone));
  runUntilDone(ring->play(other));
  gchar* uri = nullptr;
  g_object_get(static_cast<GstAudioPlayer*>(ring.get())->pipeline(), "current-uri", &uri, nullptr);
  EXPECT_STREQ(uri, ("file://" + other).c_str());
  g_free(uri);

  runUntilDone(chime->play(tone));
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return chime->state() == AudioPlayerState::completed; }));
  EXPECT_EQ(ring->state(), AudioPlayerState::playing) << "the chime ended the ring";
  ring.reset();  // a player that goes while it plays lets go of everything
  testing::drainMainLoop();
}

TEST_F(GstAudioPlayerTest, theRingtonePlaysOnTheSessionsOutputAndAsAnAsset) {
  // The test programs find the assets beside them, as the program does.
  GstAudioPlayer player;
  player.setLooping(true);
  runUntilDone(player.play("asset:///assets/audio/ringtone.wav"));
  EXPECT_EQ(player.state(), AudioPlayerState::playing);
  player.stop();
  EXPECT_EQ(player.state(), AudioPlayerState::stopped);
}

}  // namespace
}  // namespace velmora
