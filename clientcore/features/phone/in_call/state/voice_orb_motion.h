#pragma once

// The voice orb's motion, without a toolkit type: who the orb shows (nobody, the user, the assistant), the
// look of each state (how fast the rings turn, how much they wobble at rest and at full level, how quickly
// the shown level follows the input), the eased change from one look to the next, and the step of one
// frame. VoiceOrb (widgets/voice_orb.h) feeds it the frame clock's time and draws what it holds; the rules of
// the AI conversation screen around it (orb size, transcript height, control row, call name, recording pill)
// stand here too.
//
//   VoiceOrbMotion motion(VoiceOrbState::idle, 0);
//   motion.setState(VoiceOrbState::speaking);
//   motion.step(0.016, level);   // once per frame
//   draw(motion.phase(), motion.amplitude());

#include <optional>
#include <string>

#include "clientcore/core/calls/voip_state.h"
#include "clientcore/features/phone/state/voip_call_experience.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::phone {

enum class VoiceOrbState { idle, listening, speaking };

// The look of a state: turns of the figure per second, the rings' wobble at rest and the extra wobble at
// full level, and the time constants (seconds) with which the shown level follows a rising or falling input.
struct OrbStateProps {
  double speed = 0.7;
  double energy = 0.85;
  double levelGain = 0;
  double attack = 0.06;
  double release = 0.4;
  bool operator==(const OrbStateProps&) const = default;
};

OrbStateProps orbPropsOf(VoiceOrbState state);
// Each field a + (b - a) * t.
OrbStateProps lerp(const OrbStateProps& a, const OrbStateProps& b, double t);

enum class OrbCurve { easeInOutCubic, easeOutCubic, easeInCubic };
double applyCurve(OrbCurve curve, double progress);

struct OrbTransitionTiming {
  double seconds = 0.32;
  OrbCurve curve = OrbCurve::easeInOutCubic;
};
// The timing of a change from one state to another (320 ms ease-in-out for the pairs without one of their
// own).
OrbTransitionTiming orbTransitionTiming(VoiceOrbState from, VoiceOrbState to);

// The orb's animation state, advanced frame by frame.
class VoiceOrbMotion {
 public:
  VoiceOrbMotion(VoiceOrbState state, double level);

  // A new state: an eased change from where the orb is now (an interrupted change continues from its
  // current look; its timing stays that of the old from-state).
  void setState(VoiceOrbState state);
  // The resting look of the current state at once, the level at zero (reduced motion).
  void snap();
  // One frame `dt` seconds after the last (clamped to 0..0.1), with the input level (clamped to 0..1).
  void step(double dt, double level);

  VoiceOrbState state() const { return to_; }
  double phase() const { return phase_; }
  double shownSpeed() const { return speed_; }
  double shownEnergy() const { return energy_; }
  double shownLevel() const { return level_; }
  // 1 once the change of state is done.
  double progress() const { return t_; }
  const OrbStateProps& currentProps() const { return current_; }
  // The rings' wobble: the shown energy plus the level's share of the state's level gain (levels from 0.004
  // to 0.04 span it).
  double amplitude() const;

 private:
  VoiceOrbState from_;
  VoiceOrbState to_;
  double elapsed_ = 0;  // seconds into the change
  double t_ = 1;
  std::optional<OrbStateProps> snapshot_;
  OrbStateProps current_;
  double speed_;
  double energy_;
  double level_;
  double phase_ = 0;
};

// The radius of ring `ring` (0, 1, 2) at angle `theta` for base radius `radius`, phase `phase` and amplitude
// `amplitude`; and the ring's turn, stroke factor and opacity.
double orbRingRadius(int ring, double theta, double radius, double phase, double amplitude);
double orbRingRotation(int ring, double phase);
double orbRingStrokeFactor(int ring);
double orbRingOpacity(int ring);

// Who the orb shows: the assistant while it is heard, else the user while they speak; nobody while the call
// is not connected or the recording is paused.
VoiceOrbState orbStateFor(const VoIPState& state);
// The louder of the two levels, zero while paused.
double orbLevelFor(const VoIPState& state, double micLevel, double speakerLevel);

// The layout of the AI conversation screen for its pane height and the control area's width.
int aiOrbSize(int paneHeight);
int aiTranscriptHeight(int paneHeight, int orbSize);
struct AiControlRowLayout {
  int columns = 1;
  int cellWidth = 48;
  int buttonSize = 48;
};
AiControlRowLayout aiControlRowLayout(int width, bool meetingRecorder);

// The name the screen gives the call.
std::string aiCallDisplayName(const AppLocalizations& texts, VoIPCallExperience experience,
                              const std::optional<std::string>& displayName);

// The meeting recorder's pill: "Recording · 1:05" or "Paused · 1:05"; hidden while not paused and nothing is
// recorded yet.
struct RecordingPillLook {
  bool shown = false;
  bool paused = false;
  std::string text;
};
RecordingPillLook recordingPillLook(const AppLocalizations& texts, const VoIPState& state,
                                    std::chrono::seconds elapsed);

// The meeting recorder's pause control: its label, spoken label and whether it is enabled.
struct PauseControlLook {
  bool paused = false;
  std::string label;
  std::optional<std::string> semanticLabel;
  bool enabled = false;
};
PauseControlLook pauseControlLook(const AppLocalizations& texts, const VoIPState& state);

}  // namespace velmora::phone
