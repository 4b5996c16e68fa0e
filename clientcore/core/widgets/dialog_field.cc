/*
 * Stacks a label over an entry and ties the two together: the entry's focus events switch the
 * label's "focused" class, and the label's text doubles as the entry's accessible name.
 */
#include "clientcore/core/widgets/dialog_field.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {

DialogField::DialogField(const std::string& label, const std::string& initialValue)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), label_(label) {
  label_.set_xalign(0);
  theme::setCssClass(label_, theme::css::kFieldLabel);
  theme::setCssClass(*this, theme::css::kField);
  entry_.set_text(initialValue);
  entry_.set_activates_default(false);
  entry_.set_input_purpose(Gtk::INPUT_PURPOSE_FREE_FORM);
  entry_.set_input_hints(Gtk::INPUT_HINT_UPPERCASE_SENTENCES);
  entry_.set_hexpand(true);
  setAccessibleName(entry_, label);
  label_.set_mnemonic_widget(entry_);
  // Both focus handlers return false, so the entry's own focus handling still runs.
  entry_.signal_focus_in_event().connect([this](GdkEventFocus*) {
    theme::setCssClass(label_, "focused", true);
    return false;
  });
  entry_.signal_focus_out_event().connect([this](GdkEventFocus*) {
    theme::setCssClass(label_, "focused", false);
    return false;
  });
  pack_start(label_, Gtk::PACK_SHRINK);
  pack_start(entry_, Gtk::PACK_SHRINK);
  show_all();
}

// Acts on the next map only and then disconnects, so showing the field again later does not pull
// the focus back. Call it before the field is mapped; one already on screen waits for its next
// map.
void DialogField::focusWhenShown() {
  focusOnMap_ = entry_.signal_map().connect([this] {
    focusOnMap_.disconnect();
    entry_.grab_focus();
    // grab_focus selects the whole text; the caret goes to its end, as a field that opens for editing does.
    entry_.set_position(-1);
  });
}

}  // namespace velmora::widgets
