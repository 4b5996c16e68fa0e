// The outputs of a call as the softphone lists them: the type read from a label, the output picked by the
// speaker rule (also when the chosen one vanished), and the speaking detectors' hysteresis on 50 ms samples.

#include "clientcore/core/calls/call_audio_devices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Each row pins one label against the order of the word rules. "USB Earphone" is wired while
// "Earpiece" is the receiver, so a rule matching a bare "ear" would break one of the two. A label
// without a known word, the empty one included, gives unknown and not an error.
TEST(CallAudioOutputs, TheTypeComesFromTheFirstMatchingWordOfTheLabel) {
  struct Case {
    const char* label;
    AudioOutputType type;
  };
  const Case cases[] = {
      {"Built-in Speaker", AudioOutputType::speaker},
      {"Jabra Speaker 510", AudioOutputType::speaker},  // the speaker rule comes first
      {"Sony WH-1000XM4", AudioOutputType::bluetooth},
      {"Bluetooth headset", AudioOutputType::bluetooth},
      {"AirPods Pro", AudioOutputType::bluetooth},
      {"Headphones", AudioOutputType::wired},
      {"USB Earphone", AudioOutputType::wired},
      {"Earpiece", AudioOutputType::receiver},
      {"HDMI / DisplayPort 2 Output", AudioOutputType::unknown},
      {"", AudioOutputType::unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(classifyAudioOutput(c.label), c.type);
  }
  EXPECT_EQ(toString(AudioOutputType::bluetooth), "AudioOutputType.bluetooth");
}

// Entries are kept by their kind: the "audioinput" microphone drops out and the two "audiooutput"
// entries keep their order. The fallback label "Audio output" holds no known word, so that entry
// stays unknown.
TEST(CallAudioOutputs, OnlyOutputsAreListedAndAnEmptyLabelGetsTheCatalogs) {
  const std::vector<engine::platform::AudioDevice> devices = {
      {"mic", "Microphone", "audioinput", true},
      {"hdmi", "", "audiooutput", false},
      {"spk", "Speakers", "audiooutput", true},
  };
  const auto outputs = audioOutputsOf(devices, "Audio output");
  // A fatal check, because the lines below index both entries.
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].label, "Audio output");
  EXPECT_EQ(outputs[0].type, AudioOutputType::unknown);
  EXPECT_EQ(outputs[1].type, AudioOutputType::speaker);
  // The id "spk" alone decides equality: both the label and the type differ here, and the two
  // still compare equal.
  EXPECT_EQ(outputs[1], (AudioOutputDevice{"spk", "another label", AudioOutputType::wired}))
      << "devices are the same by id";
}

// With the speaker on, a speaker output wins even over the chosen "bt". With it off, the order is
// the chosen output if still listed, then the earpiece, then the first entry. "hdmi" stands first
// in both lists, so an expected "ear" or "spk" can't come from position alone.
TEST(CallAudioOutputs, TheSpeakerRulePicksTheOutput) {
  const std::vector<AudioOutputDevice> desk = {{"hdmi", "HDMI", AudioOutputType::unknown},
                                               {"ear", "Earpiece", AudioOutputType::receiver},
                                               {"spk", "Speaker", AudioOutputType::speaker},
                                               {"bt", "Bluetooth", AudioOutputType::bluetooth}};
  const std::vector<AudioOutputDevice> noSpeaker = {{"hdmi", "HDMI", AudioOutputType::unknown},
                                                    {"bt", "Bluetooth", AudioOutputType::bluetooth}};
  struct Case {
    const char* name;
    const std::vector<AudioOutputDevice>* devices;
    std::optional<std::string> selected;
    bool speakerOn;
    std::optional<std::string> chosen;
  };
  // A named empty list, since the rows hold pointers and need an object that outlives them.
  const std::vector<AudioOutputDevice> none;
  const Case cases[] = {
      {"speaker on", &desk, "bt", true, "spk"},
      {"speaker on without a speaker", &noSpeaker, std::nullopt, true, "bt"},
      {"off, nothing chosen", &desk, std::nullopt, false, "ear"},
      {"off, nothing chosen, no earpiece", &noSpeaker, std::nullopt, false, "hdmi"},
      {"off, the chosen one is there", &desk, "bt", false, "bt"},
      {"off, the chosen one vanished", &desk, "usb", false, "ear"},
      {"no devices", &none, "bt", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chooseAudioOutput(*c.devices, c.selected, c.speakerOn), c.chosen);
  }
}

// Samples come every 50 ms and the wait runs from the first one past the threshold. For the
// microphone, loud samples at 0, 50 and 100 ms turn it on at the third, as 50 < 60 <= 100. Quiet
// ones at 0 to 200 ms turn it off at the fifth, so reaching the delay exactly is enough.
TEST(CallAudioLevels, TheDetectorsTurnOnAndOffAfterTheirDelays) {
  struct Case {
    const char* name;
    std::chrono::milliseconds onDelay, offDelay;
    int loudSamplesToTurnOn;
    int quietSamplesToTurnOff;
  };
  const Case cases[] = {{"microphone", 60ms, 200ms, 3, 5}, {"assistant", 20ms, 250ms, 2, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LevelHysteresis detector(c.onDelay, c.offDelay);
    auto now = LevelHysteresis::Clock::time_point{};
    int samples = 0;
    // update() returns true on the sample that changes the state, not while the state lasts; the
    // same loop form therefore serves for turning off below.
    while (!detector.update(now, 0.02)) {
      now += 50ms;
      // Ends the test if the detector never switches, where the loop would otherwise run forever.
      ASSERT_LT(++samples, 100);
    }
    // The counter holds the samples that changed nothing, so the switching one is added.
    EXPECT_EQ(samples + 1, c.loudSamplesToTurnOn);
    EXPECT_TRUE(detector.active());
    samples = 0;
    now += 50ms;
    while (!detector.update(now, 0.001)) {
      now += 50ms;
      ASSERT_LT(++samples, 100);
    }
    EXPECT_EQ(samples + 1, c.quietSamplesToTurnOff);
    EXPECT_FALSE(detector.active());
  }
}

TEST(CallAudioLevels, ALevelInBetweenKeepsTheStateAndRestartsTheWait) {
  LevelHysteresis detector(60ms, 200ms);
  auto t = LevelHysteresis::Clock::time_point{};
  EXPECT_FALSE(detector.update(t, 0.02));
  EXPECT_FALSE(detector.update(t + 50ms, 0.005));  // between: the pending wait restarts
  // The wait starts anew here. Counted from the first loud sample, 100 ms would already exceed the
  // 60 ms delay and turn the detector on.
  EXPECT_FALSE(detector.update(t + 100ms, 0.02));
  EXPECT_FALSE(detector.update(t + 150ms, 0.02));
  // 60 ms after the restart at 100 ms.
  EXPECT_TRUE(detector.update(t + 160ms, 0.02));
  EXPECT_FALSE(detector.update(t + 200ms, 0.001));
  EXPECT_FALSE(detector.update(t + 300ms, 0.005));  // above the off threshold: stays on
  // The quiet wait begins again at 500 ms; counted from 200 ms it would have lasted 300 ms and
  // turned the detector off.
  EXPECT_FALSE(detector.update(t + 500ms, 0.001));
  // NaN compares false with any threshold; such a sample must not switch the detector.
  EXPECT_FALSE(detector.update(t + 600ms, std::nan("")));
  EXPECT_TRUE(detector.active());
  // Reset drops the active state at once, without the 200 ms wait.
  detector.reset();
  EXPECT_FALSE(detector.active());
}

}  // namespace
}  // namespace velmora
