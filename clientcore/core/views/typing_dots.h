#pragma once

// TypingDots: three dots in the hint colour with a wave running across them, the sign that the AI is
// writing an answer (the assistant chat, the questions about a conversation). It runs on the frame clock
// while shown and the desktop allows animations; with animations off every dot stands at 0.7 opacity. The
// label is what assistive technology announces (the dots are a live region).
//
//   auto* dots = Gtk::make_managed<TypingDots>(texts.chatAssistantReplying());

#include <gtkmm/drawingarea.h>

#include <string>

#include "clientcore/core/widgets/frame_loop.h"

namespace velmora::widgets {

class TypingDots : public Gtk::DrawingArea {
 public:
  explicit TypingDots(const std::string& accessibleLabel);

  // The opacity of dot `index` (0, 1, 2) at the phase `t` of the 1200 ms cycle.
  static double dotOpacity(int index, double t);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double phase_ = 0;
  FrameLoop loop_;
};

}  // namespace velmora::widgets
