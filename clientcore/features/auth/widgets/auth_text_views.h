#pragma once

// The small views every sign-in screen shares: AuthHeading (the screen's title, marked as a heading),
// AuthBody (an explaining paragraph in the secondary text colour), AuthOrDivider (a line, "or", a line) and
// AuthButtonSpinner (the progress a button shows while it works). makeAuthButton builds the sign-in
// screens' buttons in the kit's styles with a label and a spinner that takes the label's place while busy.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <string>
#include <string_view>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

class AuthHeading : public Gtk::Label {
 public:
  explicit AuthHeading(const std::string& text, bool centered = false);
};

class AuthBody : public Gtk::Label {
 public:
  explicit AuthBody(const std::string& text);
};

class AuthOrDivider : public Gtk::Box {
 public:
  explicit AuthOrDivider(const AppLocalizations& texts);
};

class AuthButtonSpinner : public Gtk::Spinner {
 public:
  explicit AuthButtonSpinner(int size);
};

// A button of the sign-in screens: a label, and a spinner of `spinnerSize` in its place while busy; with a
// leading icon (a managed widget, the provider buttons) the spinner takes the icon's place and the label
// stays. The accessible name stays the label's text.
class AuthButton : public Gtk::Button {
 public:
  AuthButton(const std::string& label, std::string_view styleClass, int spinnerSize = 20,
             Gtk::Widget* leadingIcon = nullptr);

  void setLabelText(const std::string& text);
  void setBusy(bool busy);
  void tabularFigures();
  bool busy() const { return busy_; }
  const Gtk::Label& labelView() const { return label_; }

 private:
  Gtk::Box content_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label label_;
  AuthButtonSpinner spinner_;
  Gtk::Widget* icon_ = nullptr;
  bool busy_ = false;
};

}  // namespace velmora
