#pragma once

// The one decoration of the app's form fields and the frame that draws it. AppInputDecoration says what a
// field shows around its text: a label, a hint inside the empty field, a helper line or an error (three lines
// at most), a counter, and views in the prefix and suffix slots. DecoratedField draws it around an entry or a
// text view: the label above; a 12-px outline of 1 px in the tertiary text colour that turns 2 px in the
// accent while the field has the focus, 2 px in the danger colour on an error and the divider colour when
// disabled; the helper or error line and the counter below. The label takes the accent while focused and the
// danger colour on an error.
//
// Screens that build their own editable (a spin button, a text view with its own rules) put it in a
// DecoratedField; AppTextField and AutofillField are built on it.

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/textview.h>

#include <optional>
#include <string>

namespace velmora::widgets {

struct AppInputDecoration {
  std::string label;
  std::optional<std::string> counterText;  // an empty text hides the counter
  std::optional<std::string> error;
  std::optional<std::string> helper;
  std::optional<std::string> hint;
  Gtk::Widget* prefix = nullptr;  // managed views, taken by the frame
  Gtk::Widget* suffix = nullptr;
};

// The decoration of a field labelled `label` (the other parts as given).
AppInputDecoration appInputDecoration(std::string label, AppInputDecoration parts = {});

class DecoratedField : public Gtk::Box {
 public:
  // `editable` is a Gtk::Entry or a Gtk::TextView, managed by the frame from now on.
  DecoratedField(Gtk::Widget& editable, AppInputDecoration decoration);

  // Everything but the prefix and suffix slots, which change with setPrefix and setSuffix.
  void setDecoration(const AppInputDecoration& decoration);
  const AppInputDecoration& decoration() const { return decoration_; }
  void setPrefix(Gtk::Widget* prefix);
  void setSuffix(Gtk::Widget* suffix);
  Gtk::Widget* suffix() const { return suffix_; }
  Gtk::Widget* prefix() const { return prefix_; }
  void setEnabled(bool enabled);

  Gtk::Widget& editable() { return editable_; }
  Gtk::Box& outline() { return outline_; }
  Gtk::Label& labelView() { return label_; }
  // The helper line, or the error in its place.
  Gtk::Label& supportingView() { return supporting_; }
  Gtk::Label& counterView() { return counter_; }
  bool focused() const { return focused_; }

 private:
  void setFocused(bool focused);
  void updateHint();
  std::string editableText() const;

  AppInputDecoration decoration_;
  Gtk::Widget& editable_;
  Gtk::Label label_;
  Gtk::Box outline_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Overlay body_;
  Gtk::Label hint_;  // the hint of a text view, which has no placeholder of its own
  Gtk::Box below_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Label supporting_;
  Gtk::Label counter_;
  Gtk::Widget* prefix_ = nullptr;
  Gtk::Widget* suffix_ = nullptr;
  bool focused_ = false;
};

}  // namespace velmora::widgets
