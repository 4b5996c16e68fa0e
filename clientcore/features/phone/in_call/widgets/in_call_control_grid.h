#pragma once

// InCallControlGrid: the grid of a phone call's controls: record, mute, keypad, audio, and the AI control
// while one applies to the call. The cells follow the width they are given (one row when it fits, else rows
// of three with a shorter last row centred under the full ones); the screen sets each control's look and
// action from the call's state.

#include <gtkmm/grid.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "clientcore/features/phone/in_call/state/in_call_rules.h"
#include "clientcore/features/phone/in_call/state/in_velmora_notifier.h"
#include "clientcore/features/phone/in_call/widgets/in_call_controls.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::phone::calls {

widgets::Glyph recordGlyph(RecordIcon icon);

// What the AI control shows for `control` while the AI in the call is in `ai`; no action while its
// request runs.
struct AiControlAction {
  InCallControlButton::Look look;
  // The AI joins (true) or leaves (false) when tapped; nothing while its request runs or it is handing off.
  std::optional<bool> add;
};
AiControlAction aiControlAction(const AppLocalizations& texts, AiControl control, const InVelmoraState& ai);

class InCallControlGrid : public Gtk::Grid {
 public:
  explicit InCallControlGrid(const AppLocalizations& texts);
  ~InCallControlGrid() override;

  InCallControlButton* record() { return record_; }
  InCallControlButton* mute() { return mute_; }
  InCallControlButton* keypad() { return keypad_; }
  InCallControlButton* audio() { return audio_; }
  InCallControlButton* ai() { return ai_; }

  // Puts the AI control in the grid or takes it out; the next layout arranges the cells again.
  void showAi(bool shown);
  // Sizes the cells for `contentWidth`; true when the cells were arranged anew.
  bool layout(int contentWidth);
  // The width of the last layout; -1 before one.
  int width() const { return width_; }

 private:
  InCallControlButton* record_ = nullptr;
  InCallControlButton* mute_ = nullptr;
  InCallControlButton* keypad_ = nullptr;
  InCallControlButton* audio_ = nullptr;
  InCallControlButton* ai_ = nullptr;
  std::vector<InCallControlButton*> controls_;
  // Whether the AI control is the grid's child (which the grid's end takes with it).
  bool aiAttached_ = false;
  int width_ = -1;
  std::size_t arrangement_ = 0;
};

}  // namespace velmora::phone::calls
