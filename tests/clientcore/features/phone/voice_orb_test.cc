// The voice orb's motion and the AI conversation screen's rules without a display: who the orb shows, the
// eased changes of state (an interrupted one continuing without a jump), the level's share of the wobble,
// reduced motion's resting look, and the screen's sizes, call names, recording pill and pause control.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/phone/in_call/state/voice_orb_motion.h"

namespace velmora::phone {
namespace {

using namespace std::chrono_literals;
using S = VoiceOrbState;

// Steps the orb's motion by hand with fixed frame times, so eased changes, level smoothing and
// phase can be checked as exact numbers without a clock or a display. A motion starts in a state
// with a level, is given new states, and moves on only through step or snap; what it shows is then
// compared with the look of the state it heads for. The remaining tests call plain functions that
// turn call state, elapsed time or available room into levels, sizes and texts, with labels taken
// from the English localization.
std::shared_ptr<const AppLocalizations> english() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

// Steps of 10 ms until `seconds` have passed.
void run(VoiceOrbMotion& motion, double seconds, double level = 0) {
  // Rounding matters because the quotient may land just under a whole number: 0.26 / 0.01 must
  // give 26 steps, and plain truncation could drop one.
  for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.01)); ++i) motion.step(0.01, level);
}

TEST(VoiceOrb, TheOrbShowsTheAssistantFirstThenTheUserAndNobodyWhilePausedOrNotConnected) {
  struct Case {
    VoIPCallStatus status;
    bool paused, assistant, user;
    S expected;
  };
  using St = VoIPCallStatus;
  // The first row has both sides speaking and expects the assistant to win. The connecting and
  // ringing rows have someone speaking too, yet expect idle, so the call status outranks the
  // speaking flags.
  const Case cases[] = {
      {St::connected, false, true, true, S::speaking}, {St::connected, false, false, true, S::listening},
      {St::connected, false, false, false, S::idle},   {St::connected, true, true, true, S::idle},
      {St::connecting, false, true, false, S::idle},   {St::ringing, false, false, true, S::idle},
  };
  for (const Case& c : cases) {
    VoIPState state;
    state.status = c.status;
    state.isPaused = c.paused;
    state.isAssistantSpeaking = c.assistant;
    state.isUserSpeaking = c.user;
    EXPECT_EQ(orbStateFor(state), c.expected)
        << static_cast<int>(c.status) << c.paused << c.assistant << c.user;
  }
  VoIPState paused;
  paused.isPaused = true;
  // Pausing silences the orb even with both levels well up. The two checks after it swap which
  // level is larger, so the louder one must win whichever argument it comes in.
  EXPECT_EQ(orbLevelFor(paused, 0.5, 0.7), 0);
  EXPECT_EQ(orbLevelFor(VoIPState{}, 0.02, 0.01), 0.02);
  EXPECT_EQ(orbLevelFor(VoIPState{}, 0.01, 0.03), 0.03);
}

TEST(VoiceOrb, EachChangeOfStateTakesItsOwnTimeAndEndsOnTheNewLook) {
  struct Case {
    S from, to;
    double seconds;
  };
  // The time belongs to the pair and not to the target alone: speaking takes 0.42 s from idle but
  // 0.35 s from listening.
  const Case cases[] = {{S::idle, S::listening, 0.28},     {S::idle, S::speaking, 0.42},
                        {S::listening, S::speaking, 0.35}, {S::speaking, S::listening, 0.28},
                        {S::speaking, S::idle, 0.5},       {S::listening, S::idle, 0.28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.from)) + " to " + std::to_string(static_cast<int>(c.to)));
    EXPECT_DOUBLE_EQ(orbTransitionTiming(c.from, c.to).seconds, c.seconds);
    VoiceOrbMotion motion(c.from, 0);
    motion.setState(c.to);
    EXPECT_EQ(motion.progress(), 0);
    // Stops 20 ms short of the end, then runs 30 ms more. For 0.28 s that is 26 steps to 0.26 and
    // 3 more to 0.29, so progress must stop at exactly 1 when time overshoots.
    run(motion, c.seconds - 0.02);
    EXPECT_LT(motion.progress(), 1);
    run(motion, 0.03);
    EXPECT_EQ(motion.progress(), 1);
    EXPECT_EQ(motion.currentProps(), orbPropsOf(c.to));
  }
  // A pair without a change of state still has a timing, different from all six above.
  EXPECT_DOUBLE_EQ(orbTransitionTiming(S::idle, S::idle).seconds, 0.32);
  // The curves start at 0, end at 1 and meet half way for the symmetric one.
  for (const OrbCurve curve : {OrbCurve::easeInOutCubic, OrbCurve::easeOutCubic, OrbCurve::easeInCubic}) {
    EXPECT_DOUBLE_EQ(applyCurve(curve, 0), 0);
    EXPECT_DOUBLE_EQ(applyCurve(curve, 1), 1);
  }
  EXPECT_DOUBLE_EQ(applyCurve(OrbCurve::easeInOutCubic, 0.5), 0.5);
  EXPECT_GT(applyCurve(OrbCurve::easeOutCubic, 0.5), 0.5);
  EXPECT_LT(applyCurve(OrbCurve::easeInCubic, 0.5), 0.5);
}

TEST(VoiceOrb, AnInterruptedChangeContinuesFromWhereTheOrbIsWithTheTimingOfItsFirstState) {
  VoiceOrbMotion motion(S::idle, 0);
  motion.setState(S::speaking);
  // 0.1 s of the 0.42 s change leaves the orb strictly between the two looks, which the next two
  // checks confirm before the interruption.
  run(motion, 0.1);
  const OrbStateProps before = motion.currentProps();
  EXPECT_GT(before.speed, orbPropsOf(S::idle).speed);
  EXPECT_LT(before.speed, orbPropsOf(S::speaking).speed);
  motion.setState(S::listening);
  // The step is only 1 ms so that easing has hardly moved anything; a restart from the idle or the
  // speaking look would show up as a jump.
  motion.step(0.001, 0);
  // No jump: the first frame of the new change is next to where the old one stood.
  EXPECT_NEAR(motion.currentProps().speed, before.speed, 0.01);
  EXPECT_NEAR(motion.currentProps().attack, before.attack, 0.01);
  // (idle, listening): 280 ms.
  run(motion, 0.26);
  // The new change has run 1 ms plus 26 steps, 0.261 s, so it is still under way; two more steps
  // make 0.281 s and finish it.
  EXPECT_LT(motion.progress(), 1);
  run(motion, 0.02);
  EXPECT_EQ(motion.progress(), 1);
  EXPECT_EQ(motion.currentProps(), orbPropsOf(S::listening));
  // The same state again changes nothing.
  motion.setState(S::listening);
  EXPECT_EQ(motion.progress(), 1);
}

TEST(VoiceOrb, TheLevelAddsItsShareOfTheStatesGainAndFollowsWithAttackAndRelease) {
  struct Case {
    double level;
    double share;
  };
  // The shares fit a straight ramp from 0.004 to 0.04, held at 0 below and 1 above: (0.022 -
  // 0.004) / 0.036 = 0.5.
  const Case cases[] = {{0.0, 0}, {0.004, 0}, {0.022, 0.5}, {0.04, 1}, {0.5, 1}, {2.0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    VoiceOrbMotion motion(S::listening, c.level);
    // The starting level is shown at once; a steady level stays.
    motion.step(0.016, c.level);
    // Taking the shown energy off the amplitude leaves just the level's part, which should be its
    // share times the gain of listening.
    EXPECT_NEAR(motion.amplitude() - motion.shownEnergy(), c.share * orbPropsOf(S::listening).levelGain,
                1e-9);
  }
  // Idle has no gain: the level leaves the rings as they are.
  VoiceOrbMotion idle(S::idle, 0.5);
  idle.step(0.016, 0.5);
  EXPECT_DOUBLE_EQ(idle.amplitude(), idle.shownEnergy());
  // Speaking rises slower (0.28 s) than listening (0.06 s); both fall with 0.4 s.
  VoiceOrbMotion listening(S::listening, 0);
  VoiceOrbMotion speaking(S::speaking, 0);
  listening.step(0.05, 1);
  speaking.step(0.05, 1);
  // One 50 ms step towards level 1 covers 1 - exp(-dt / time constant) of the way: about 0.57 for
  // listening and 0.16 for speaking.
  EXPECT_NEAR(listening.shownLevel(), 1 - std::exp(-0.05 / 0.06), 1e-9);
  EXPECT_NEAR(speaking.shownLevel(), 1 - std::exp(-0.05 / 0.28), 1e-9);
  // A frame is never longer than 100 ms, and the phase turns with the shown speed.
  VoiceOrbMotion still(S::idle, 0);
  still.step(5.0, 0);
  // The 5 s step counts as 0.1 s. At idle's speed of 0.7 turns a second that is 0.07 of a turn,
  // about 0.44 radians.
  EXPECT_NEAR(still.phase(), 0.1 * 2 * M_PI * 0.7, 1e-9);
}

TEST(VoiceOrb, ReducedMotionShowsTheStatesRestingLookWithoutTheLevel) {
  VoiceOrbMotion motion(S::idle, 0);
  run(motion, 0.1, 0.04);
  motion.setState(S::speaking);
  run(motion, 0.1, 0.04);
  // Called in the middle of a change and with a level showing, so snap has to finish the blend and
  // also clear the level.
  motion.snap();
  EXPECT_EQ(motion.progress(), 1);
  EXPECT_EQ(motion.currentProps(), orbPropsOf(S::speaking));
  EXPECT_DOUBLE_EQ(motion.shownSpeed(), 1.2);
  EXPECT_DOUBLE_EQ(motion.shownLevel(), 0);
  EXPECT_DOUBLE_EQ(motion.amplitude(), 1.05);
}

TEST(VoiceOrb, TheRingsWobbleAroundTheirBaseRadiusWithTheAmplitude) {
  for (int ring = 0; ring < 3; ++ring) {
    // The bounds start beyond any expected radius, so the first sample replaces both; the loop
    // then goes round the ring in steps of 2 degrees.
    double low = 1e9, high = 0;
    for (int i = 0; i <= 180; ++i) {
      const double r = orbRingRadius(ring, i / 180.0 * 2 * M_PI, 100, 0.3, 1);
      low = std::min(low, r);
      high = std::max(high, r);
    }
    EXPECT_LT(low, 100);
    EXPECT_GT(high, 100);
    EXPECT_LT(high, 100 * 1.2);
    // No amplitude: a circle.
    EXPECT_DOUBLE_EQ(orbRingRadius(ring, 1.0, 100, 0.3, 0), 100);
  }
}

TEST(VoiceOrb, TheScreenSizesItsOrbTranscriptAndControlsFromItsRoom) {
  EXPECT_EQ(aiOrbSize(400), 120);
  EXPECT_EQ(aiTranscriptHeight(400, aiOrbSize(400)), 180);
  EXPECT_EQ(aiOrbSize(1000), 200);
  EXPECT_EQ(aiTranscriptHeight(1000, aiOrbSize(1000)), 360);
  // 168 is 0.28 of 600. The same share would give 112 at 400 and 280 at 1000, where the expected
  // sizes are 120 and 200 instead.
  EXPECT_EQ(aiOrbSize(600), 168);
  struct Case {
    int width;
    bool recorder;
    int columns, cell, button;
  };
  // The recorder adds a column: 300 splits into four cells of 75, or without it three cells of 96
  // rather than 100. Narrow rows lose columns, 120 / 2 = 60 and 40 / 1 = 40, and their buttons
  // shrink to 56 and 48.
  const Case cases[] = {{300, true, 4, 75, 64},
                        {300, false, 3, 96, 64},
                        {120, true, 2, 60, 56},
                        {40, true, 1, 40, 48},
                        {1000, false, 3, 96, 64}};
  for (const Case& c : cases) {
    const AiControlRowLayout layout = aiControlRowLayout(c.width, c.recorder);
    EXPECT_EQ(layout.columns, c.columns) << c.width;
    EXPECT_EQ(layout.cellWidth, c.cell) << c.width;
    EXPECT_EQ(layout.buttonSize, c.button) << c.width;
  }
}

TEST(VoiceOrb, TheCallsNamePillAndPauseControlFollowTheCall) {
  const auto t = english();
  using E = VoIPCallExperience;
  // The assistant's passed name gives way to the localized one, whereas a test call keeps a name
  // it is given. An empty name on a phone call counts as no name.
  EXPECT_EQ(aiCallDisplayName(*t, E::aiAssistant, "AI"), "AI assistant");
  EXPECT_EQ(aiCallDisplayName(*t, E::voiceMemo, std::nullopt), "Meeting recorder");
  EXPECT_EQ(aiCallDisplayName(*t, E::agentTest, std::nullopt), "Test call");
  EXPECT_EQ(aiCallDisplayName(*t, E::agentTest, "Front desk"), "Front desk");
  EXPECT_EQ(aiCallDisplayName(*t, E::phone, ""), "Unknown");

  VoIPState recording;
  recording.isRecording = true;
  EXPECT_FALSE(recordingPillLook(*t, recording, 0s).shown) << "started, nothing recorded yet";
  RecordingPillLook look = recordingPillLook(*t, recording, 65s);
  EXPECT_TRUE(look.shown);
  EXPECT_FALSE(look.paused);
  EXPECT_EQ(look.text, "Recording · 1:05");
  recording.isPaused = true;
  look = recordingPillLook(*t, recording, 65s);
  EXPECT_TRUE(look.paused);
  EXPECT_EQ(look.text, "Paused · 1:05");

  struct Case {
    bool recording, paused, pending;
    const char* label;
    bool enabled;
  };
  // While a toggle is pending, the paused flag still holds the old value and so tells the
  // direction: not paused reads as pausing, paused as resuming.
  const Case cases[] = {{false, false, false, "Starting…", false},
                        {true, false, true, "Pausing…", false},
                        {true, true, true, "Resuming…", false},
                        {true, false, false, "Pause", true},
                        {true, true, false, "Resume", true}};
  for (const Case& c : cases) {
    VoIPState state;
    state.isRecording = c.recording;
    state.isPaused = c.paused;
    state.isRecordingTogglePending = c.pending;
    const PauseControlLook pause = pauseControlLook(*t, state);
    EXPECT_EQ(pause.label, c.label);
    EXPECT_EQ(pause.enabled, c.enabled) << c.label;
    // The spoken label is expected exactly when the control can be pressed.
    EXPECT_EQ(pause.semanticLabel.has_value(), c.enabled) << c.label;
  }
}

}  // namespace
}  // namespace velmora::phone
