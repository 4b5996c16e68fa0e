/*
 * Arranges a call's control buttons in a grid that follows the given width, and decides what the
 * AI control shows and does. The constructor creates the buttons but attaches none; layout() puts
 * those listed in controls_ into cells. showAi() changes that list and resets the remembered
 * arrangement, so a layout() has to follow it before the cells are right. The buttons start
 * without an action and get their real look and action from outside through the accessors.
 */
#include "clientcore/features/phone/in_call/widgets/in_call_control_grid.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/widgets/clear_children.h"

namespace velmora::phone::calls {
namespace {

InCallControlButton* control(InCallControlButton::Look look) {
  // Without a tap action the button starts insensitive; it can be pressed once an update() brings
  // one.
  return Gtk::make_managed<InCallControlButton>(std::move(look), nullptr);
}

}  // namespace

widgets::Glyph recordGlyph(RecordIcon icon) {
  switch (icon) {
    case RecordIcon::record:
      return widgets::Glyph::record;
    case RecordIcon::stop:
      return widgets::Glyph::stop;
    case RecordIcon::pause:
      return widgets::Glyph::pause;
    case RecordIcon::play:
      return widgets::Glyph::play;
  }
  return widgets::Glyph::record;
}

AiControlAction aiControlAction(const AppLocalizations& t, AiControl control, const InVelmoraState& ai) {
  // The starting look is that of an AI already in the call; the cases below change what differs.
  // The action stays empty unless a case sets it.
  AiControlAction action{
      .look = {
          .icon = widgets::Glyph::sparkle, .isActive = true, .activeTint = true, .automationId = "call.ai"}};
  switch (control) {
    case AiControl::handoff:
      action.look.label = t.phoneActiveCallHandingOff();
      break;
    case AiControl::pending:
      // A running request outranks connecting. While the AI connects and no request runs, the
      // label says so but a tap still removes it.
      action.look.label = ai.busy         ? t.prepaidDropAiRemoving()
                          : ai.connecting ? t.prepaidAddAiConnecting()
                                          : t.prepaidDropAi();
      if (!ai.busy) action.add = false;
      break;
    case AiControl::add:
      action.look.icon = widgets::Glyph::userPlus;
      // The tint flag may stay set, as it has no effect on a control that is not active.
      action.look.isActive = false;
      action.look.label = ai.busy ? t.prepaidAddAiAdding() : t.prepaidAddAi();
      if (!ai.busy) action.add = true;
      break;
    case AiControl::remove:
      action.look.label = ai.busy ? t.prepaidDropAiRemoving() : t.prepaidDropAi();
      if (!ai.busy) action.add = false;
      break;
  }
  return action;
}

InCallControlGrid::InCallControlGrid(const AppLocalizations& t) {
  set_halign(Gtk::ALIGN_CENTER);
  set_row_spacing(16);
  set_margin_top(16);
  record_ = control(
      {.icon = widgets::Glyph::record, .label = t.phoneActiveCallRecord(), .automationId = "call.record"});
  mute_ = control({.icon = widgets::Glyph::microphone,
                   .label = t.phoneActiveCallMute(),
                   .automationId = "call.mute",
                   .shortcut = "Ctrl+M"});
  keypad_ = control(
      {.icon = widgets::Glyph::dotsNine, .label = t.phoneActiveCallKeypad(), .automationId = "call.keypad"});
  audio_ = control(
      {.icon = widgets::Glyph::speakerHigh, .label = t.phoneActiveCallAudio(), .automationId = "call.audio"});
  ai_ = control({.icon = widgets::Glyph::userPlus, .label = t.prepaidAddAi(), .automationId = "call.ai"});
  // The AI control is left out until showAi(true) lists it.
  controls_ = {record_, mute_, keypad_, audio_};
}

InCallControlGrid::~InCallControlGrid() {
  // The AI control is nobody's child while it is out of the grid; in it, it went with the grid's children.
  if (!aiAttached_) delete ai_;
}

void InCallControlGrid::showAi(bool shown) {
  const bool listed = std::find(controls_.begin(), controls_.end(), ai_) != controls_.end();
  if (shown == listed) return;
  if (shown) {
    controls_.push_back(ai_);
  } else {
    // The AI control is only ever added at the end, after the four fixed ones, so the last entry
    // is the one to drop.
    controls_.pop_back();
    if (aiAttached_) remove(*ai_);
    aiAttached_ = false;
  }
  // Zero never equals a real arrangement, as at least four controls are listed, so the next
  // layout() cannot return early.
  arrangement_ = 0;
}

bool InCallControlGrid::layout(int contentWidth) {
  width_ = contentWidth;
  const ControlGridLayout layout = controlGridLayout(contentWidth, static_cast<int>(controls_.size()), false);
  // Cell widths follow every call, also when the arrangement stays and the result is false.
  for (InCallControlButton* control : controls_) control->set_size_request(layout.cellWidth, -1);
  const int columns = layout.oneRow ? static_cast<int>(controls_.size()) : layout.columns;
  // Re-attach only when the arrangement changes (the count of cells or of columns).
  const std::size_t arrangement = static_cast<std::size_t>(columns) * 100 + controls_.size();
  // Columns and count share one number: five controls in one row give 505, in three columns 305,
  // and four in three columns 304.
  if (arrangement_ == arrangement) return false;
  arrangement_ = arrangement;
  for (InCallControlButton* control : controls_)
    if (control->get_parent() == this) remove(*control);
  aiAttached_ = false;
  widgets::clear(*this);
  // Each cell spans two half columns, so that a last row with fewer cells stands centred under the full
  // rows by starting half a cell in per missing cell.
  set_column_homogeneous(true);
  const int count = static_cast<int>(controls_.size());
  for (int i = 0; i < count; ++i) {
    const int row = i / columns;
    const int inRow = std::min(columns, count - row * columns);
    // With five controls in three columns the second row holds two, so it starts at half column 1
    // and fills 1 to 4 of the six (0 to 5). Full rows start at 0.
    const int start = columns - inRow;
    attach(*controls_[static_cast<std::size_t>(i)], start + 2 * (i % columns), row, 2, 1);
    if (controls_[static_cast<std::size_t>(i)] == ai_) aiAttached_ = true;
  }
  if (layout.oneRow && layout.trailingEmptyCell) {
    auto* empty = Gtk::make_managed<Gtk::Box>();
    empty->set_size_request(layout.cellWidth, -1);
    // The blank cell comes right after the last control: behind four controls it starts at half
    // column 8.
    attach(*empty, 2 * columns, 0, 2, 1);
  }
  show_all();
  return true;
}

}  // namespace velmora::phone::calls
