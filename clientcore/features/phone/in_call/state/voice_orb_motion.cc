/*
 * Turns the call's state and sound levels into the numbers the orb is drawn from, and works out
 * the sizes and labels around it. setState only marks the start of a change; step moves it on,
 * once per frame, and then lets speed, energy and level trail their targets. The phase grows with
 * the trailing speed, and amplitude() joins the trailing energy and level. The ring functions are
 * pure: they take phase and amplitude and give a radius for each angle. The layout and label
 * helpers keep no state either.
 */
#include "clientcore/features/phone/in_call/state/voice_orb_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "clientcore/core/i18n/number_format_helpers.h"

namespace velmora::phone {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// The shown speed and energy follow the state's with this time constant (seconds).
constexpr double kFollow = 0.45;

// Two sine waves around a circle: lobes counts the bumps of each, weights their shares, and wobble
// is the fraction of the radius they move per unit of amplitude.
struct Ring {
  int lobes[2];
  double weights[2];
  double wobble;
  double opacity;
  double strokeFactor;
};
constexpr Ring kRings[3] = {
    {{3, 5}, {1.0, 0.5}, 0.08, 1.0, 0.056},
    {{4, 7}, {0.8, 0.4}, 0.09, 0.95, 0.04},
    {{3, 6}, {1.0, 0.3}, 0.06, 1.0, 0.022},
};

// NaN is caught first because std::clamp would let it through, and once in level_ it would stay
// there, as each step builds on the previous value.
double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

}  // namespace

OrbStateProps orbPropsOf(VoiceOrbState state) {
  switch (state) {
    case VoiceOrbState::idle:
      return {.speed = 0.7, .energy = 0.85, .levelGain = 0.0, .attack = 0.06, .release = 0.4};
    case VoiceOrbState::listening:
      // Differs from idle only in levelGain: with idle's gain of 0 the input level cannot move the
      // rings.
      return {.speed = 0.7, .energy = 0.85, .levelGain = 3.0, .attack = 0.06, .release = 0.4};
    case VoiceOrbState::speaking:
      return {.speed = 1.2, .energy = 1.05, .levelGain = 3.0, .attack = 0.28, .release = 0.4};
  }
  return {};
}

OrbStateProps lerp(const OrbStateProps& a, const OrbStateProps& b, double t) {
  const auto mix = [t](double x, double y) { return x + (y - x) * t; };
  return {.speed = mix(a.speed, b.speed),
          .energy = mix(a.energy, b.energy),
          .levelGain = mix(a.levelGain, b.levelGain),
          .attack = mix(a.attack, b.attack),
          .release = mix(a.release, b.release)};
}

double applyCurve(OrbCurve curve, double p) {
  p = clamp01(p);
  switch (curve) {
    case OrbCurve::easeInCubic:
      return p * p * p;
    case OrbCurve::easeOutCubic: {
      const double q = 1 - p;
      return 1 - q * q * q;
    }
    case OrbCurve::easeInOutCubic:
      if (p < 0.5) return 4 * p * p * p;
      // Both halves meet at 0.5 when p is 0.5, so there is no jump; p = 0.75 gives 1 - 0.125 / 2 =
      // 0.9375.
      return 1 - std::pow(-2 * p + 2, 3) / 2;
  }
  return p;
}

OrbTransitionTiming orbTransitionTiming(VoiceOrbState from, VoiceOrbState to) {
  using S = VoiceOrbState;
  if (from == S::idle && to == S::listening) return {0.28, OrbCurve::easeInOutCubic};
  if (from == S::idle && to == S::speaking) return {0.42, OrbCurve::easeOutCubic};
  if (from == S::listening && to == S::speaking) return {0.35, OrbCurve::easeInOutCubic};
  if (from == S::speaking && to == S::listening) return {0.28, OrbCurve::easeInOutCubic};
  if (from == S::speaking && to == S::idle) return {0.5, OrbCurve::easeInCubic};
  if (from == S::listening && to == S::idle) return {0.28, OrbCurve::easeInOutCubic};
  // Also reached with equal states: idle to speaking, interrupted back to idle, leaves from_ at
  // idle and takes the default 0.32 s.
  return {};
}

// speed_ and energy_ start at the state's own values, so a new orb does not ease in. They read
// current_, which must stay declared before them.
VoiceOrbMotion::VoiceOrbMotion(VoiceOrbState state, double level)
    : from_(state),
      to_(state),
      current_(orbPropsOf(state)),
      speed_(current_.speed),
      energy_(current_.energy),
      level_(clamp01(level)) {}

void VoiceOrbMotion::setState(VoiceOrbState state) {
  // Repeating the current target must not restart its ease, so a caller may pass the state on
  // every frame.
  if (state == to_) return;
  if (t_ >= 1) {
    snapshot_.reset();
    from_ = to_;
  } else {
    // Interrupted: continue from the look of this frame; the timing still comes from the old from-state.
    snapshot_ = lerp(snapshot_ ? *snapshot_ : orbPropsOf(from_), orbPropsOf(to_), t_);
  }
  // Changed only after the snapshot is taken, which still needs the old target.
  to_ = state;
  elapsed_ = 0;
  t_ = 0;
}

// phase_ is kept, so the rings do not jump to another angle.
void VoiceOrbMotion::snap() {
  from_ = to_;
  snapshot_.reset();
  t_ = 1;
  elapsed_ = 0;
  current_ = orbPropsOf(to_);
  speed_ = current_.speed;
  energy_ = current_.energy;
  level_ = 0;
}

// The order matters: the change of state sets current_, speed and level then follow it, and the
// phase uses the speed just updated. The cap on dt means a one-second stall moves the orb by 0.1 s
// only.
void VoiceOrbMotion::step(double dt, double level) {
  dt = std::isnan(dt) ? 0 : std::clamp(dt, 0.0, 0.1);
  if (t_ < 1) {
    elapsed_ += std::round(dt * 1e6) / 1e6;
    const OrbTransitionTiming timing = orbTransitionTiming(from_, to_);
    const double progress = std::clamp(elapsed_ / timing.seconds, 0.0, 1.0);
    t_ = applyCurve(timing.curve, progress);
    // With from_ equal to to_ and no snapshot, the mix below gives the target's exact look, and
    // the next change starts from the right state.
    if (progress >= 1) {
      from_ = to_;
      snapshot_.reset();
      t_ = 1;
    }
  }
  current_ = lerp(snapshot_ ? *snapshot_ : orbPropsOf(from_), orbPropsOf(to_), t_);
  // The exponential makes the approach independent of the frame rate: two half frames cover as
  // much as one whole. At dt = 0.016 it closes about 3.5% of the gap.
  const double follow = 1 - std::exp(-dt / kFollow);
  speed_ += (current_.speed - speed_) * follow;
  energy_ += (current_.energy - energy_) * follow;
  const double target = clamp01(level);
  // With the listening look and dt = 0.016, a rise closes about 23% of the gap and a fall about
  // 4%, so the orb reacts fast and calms slowly.
  const double constant = target > level_ ? current_.attack : current_.release;
  if (constant <= 0) {
    level_ = target;
  } else {
    level_ += (target - level_) * (1 - std::exp(-dt / constant));
  }
  phase_ += dt * kTwoPi * speed_;
  if (phase_ > 1e6) phase_ = std::fmod(phase_, kTwoPi);
}

double VoiceOrbMotion::amplitude() const {
  // Level 0.022 gives n = 0.5, so a settled listening orb has 0.85 + 0.5 * 3 = 2.35.
  const double n = std::clamp((level_ - 0.004) / 0.036, 0.0, 1.0);
  return energy_ + n * current_.levelGain;
}

double orbRingRotation(int ring, double phase) {
  switch (ring) {
    case 0:
      return phase;
    case 1:
      // Turns against the other two rings; the offsets 1.2 and 2.4 keep the three apart at phase
      // 0.
      return -1.25 * phase + 1.2;
    default:
      return 0.7 * phase + 2.4;
  }
}

double orbRingRadius(int ring, double theta, double radius, double phase, double amplitude) {
  const Ring& r = kRings[std::clamp(ring, 0, 2)];
  const double rotation = orbRingRotation(ring, phase);
  // The rotation enters with opposite signs, so the waves run against each other and the outline
  // changes shape instead of merely turning. Whole lobe counts make the ring close after a full
  // circle.
  const double sum = r.weights[0] * std::sin(r.lobes[0] * theta + rotation) +
                     r.weights[1] * std::sin(r.lobes[1] * theta - rotation);
  return radius * (1 + r.wobble * amplitude * sum);
}

double orbRingStrokeFactor(int ring) { return kRings[std::clamp(ring, 0, 2)].strokeFactor; }
double orbRingOpacity(int ring) { return kRings[std::clamp(ring, 0, 2)].opacity; }

VoiceOrbState orbStateFor(const VoIPState& state) {
  const bool live = state.status == VoIPCallStatus::connected && !state.isPaused;
  if (live && state.isAssistantSpeaking) return VoiceOrbState::speaking;
  if (live && state.isUserSpeaking) return VoiceOrbState::listening;
  return VoiceOrbState::idle;
}

double orbLevelFor(const VoIPState& state, double micLevel, double speakerLevel) {
  if (state.isPaused) return 0;
  return std::max(micLevel, speakerLevel);
}

int aiOrbSize(int paneHeight) {
  // A pane of 600 gives 168.
  return std::clamp(static_cast<int>(std::floor(0.28 * paneHeight)), 120, 200);
}

int aiTranscriptHeight(int paneHeight, int orbSize) {
  // A pane of 600 with an orb of 168 leaves 232.
  return std::clamp(paneHeight - orbSize - 200, 180, 360);
}

AiControlRowLayout aiControlRowLayout(int width, bool meetingRecorder) {
  AiControlRowLayout layout;
  // At least one column, since the next line divides by it. Width 200 gives 3 columns, cells of 66
  // and buttons of 62.
  layout.columns = std::clamp(width / 52, 1, meetingRecorder ? 4 : 3);
  layout.cellWidth = std::min(width / layout.columns, 96);
  layout.buttonSize = std::clamp(layout.cellWidth - 4, 48, 64);
  return layout;
}

std::string aiCallDisplayName(const AppLocalizations& texts, VoIPCallExperience experience,
                              const std::optional<std::string>& displayName) {
  // An empty name counts as missing, and only the phone and agentTest cases use it.
  const bool named = displayName && !displayName->empty();
  switch (experience) {
    case VoIPCallExperience::phone:
      return named ? *displayName : texts.commonUnknown();
    case VoIPCallExperience::aiAssistant:
      return texts.profileSpeakWithAi();
    case VoIPCallExperience::voiceMemo:
      return texts.voipServiceCallerVoiceMemo();
    case VoIPCallExperience::agentTest:
      return named ? *displayName : texts.jobsTestCallDisplayName();
  }
  return texts.commonUnknown();
}

RecordingPillLook recordingPillLook(const AppLocalizations& texts, const VoIPState& state,
                                    std::chrono::seconds elapsed) {
  RecordingPillLook look;
  look.paused = state.isRecording && state.isPaused;
  const std::string time = i18n::formatTimer(elapsed);
  look.text = look.paused ? texts.phoneAiconversationviewPausedDuration(time)
                          : texts.phoneAiconversationviewRecordingDuration(time);
  // A paused recording keeps its pill even at zero elapsed time.
  look.shown = look.paused || elapsed.count() > 0;
  return look;
}

PauseControlLook pauseControlLook(const AppLocalizations& texts, const VoIPState& state) {
  PauseControlLook look;
  look.paused = state.isPaused;
  look.enabled = state.isRecording && !state.isRecordingTogglePending;
  if (!state.isRecording) {
    look.label = texts.commonStarting();
  } else if (state.isRecordingTogglePending) {
    // isPaused is read here as the state being left: still paused while pending means resuming.
    look.label = state.isPaused ? texts.phoneAiConversationResuming() : texts.phoneAiConversationPausing();
  } else {
    look.label = state.isPaused ? texts.phoneAiConversationResume() : texts.commonPause();
  }
  if (look.enabled)
    look.semanticLabel =
        state.isPaused ? texts.phoneActiveCallResumeRecording() : texts.phoneActiveCallPauseRecording();
  return look;
}

}  // namespace velmora::phone
