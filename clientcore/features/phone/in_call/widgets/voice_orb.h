#pragma once

// VoiceOrb: the animated ring figure of the AI conversation screen. Three closed rings turn and wobble around
// the centre, each stroked with a sweep of the base colour (lighter and darker turns of it); how fast they
// turn and how much they wobble follow the orb's state (nobody, the user or the assistant speaking) and the
// call's audio level, on the frame clock (VoiceOrbMotion holds the motion). It schedules no frames while it
// is hidden, and with animations turned off it rests on its state's still look.
//
//   auto* orb = Gtk::make_managed<calls::VoiceOrb>(AppIconTone::violet);
//   orb->setSize(168);
//   orb->setState(VoiceOrbState::speaking);
//   orb->setLevel(levels.speakerLevel);

#include <gtkmm/drawingarea.h>

#include <cstdint>

#include "clientcore/core/models/visuals/app_icon_tone.h"
#include "clientcore/core/widgets/frame_loop.h"
#include "clientcore/features/phone/in_call/state/voice_orb_motion.h"

namespace velmora::phone::calls {

class VoiceOrb : public Gtk::DrawingArea {
 public:
  explicit VoiceOrb(AppIconTone tone);
  ~VoiceOrb() override;

  void setSize(int side);
  void setState(VoiceOrbState state);
  void setLevel(double level);
  void setTone(AppIconTone tone);

  const VoiceOrbMotion& motion() const { return motion_; }
  // Whether frames are scheduled now, and how many have run (for tests).
  bool animating() const { return loop_.running(); }
  std::uint64_t frames() const { return loop_.frames(); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void onFrame();
  void followSettings();
  bool reduced() const;

  AppIconTone tone_;
  VoiceOrbState state_ = VoiceOrbState::idle;
  double level_ = 0;
  VoiceOrbMotion motion_{VoiceOrbState::idle, 0};
  widgets::FrameLoop loop_;
  std::int64_t lastFrame_ = 0;  // frame time of the last frame, microseconds; 0 after a start
  sigc::connection animations_;
};

}  // namespace velmora::phone::calls
