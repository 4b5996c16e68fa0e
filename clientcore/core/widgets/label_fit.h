#pragma once

// Labels that give way to a narrow window: a button's caption breaks onto further lines (by words, and
// inside a word only where one word alone is wider than the button), centred, instead of holding the window
// as wide as the caption on one line.

#include <gtkmm/label.h>
#include <gtkmm/widget.h>

namespace velmora::widgets {

// The label wraps by words onto as many lines as it needs; its lines are aligned by `justify`.
void wrapLines(Gtk::Label& label, Gtk::Justification justify = Gtk::JUSTIFY_LEFT);

// A text that keeps to a readable measure however wide its row is (a list row across a 1920 px window):
// it wraps at `chars` characters at most and takes no more width than its lines need, from the row's start.
inline constexpr int kReadableMeasure = 80;
void keepToReadableMeasure(Gtk::Label& label, int chars = kReadableMeasure);

// Every label inside `button` (its caption, the label beside its icon) wraps, its lines centred.
void wrapButtonCaption(Gtk::Widget& button);

}  // namespace velmora::widgets
