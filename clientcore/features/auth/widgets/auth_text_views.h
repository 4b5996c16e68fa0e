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

#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"

namespace velmora::auth {

class AuthHeading : public Gtk::Label {
 public:
  explicit AuthHeading(const std::string& text, bool centered = false);
};

class AuthBody : public Gtk::Label {
 public:
  explicit AuthBody(const std::string& text);
};

// A notice at the top of a form that says why the user is here (a session that was ended): a warning glyph
// and the text on the palette's warning wash, announced to assistive technology as it appears.
class AuthNotice : public Gtk::Box {
 public:
  explicit AuthNotice(const std::string& text);
  Gtk::Label& text() { return text_; }

 private:
  Gtk::Label text_;
  engine::Subscription palette_;
};

class AuthOrDivider : public Gtk::Box {
 public:
  explicit AuthOrDivider(const AppLocalizations& texts);
};

// A button of the sign-in screens: a label, and a spinner of `spinnerSize` in its place while busy; with a
// leading icon (a managed widget, the provider buttons) the spinner takes the icon's place and the label
// stays. The screens decide when it can be pressed.
class AuthButton : public widgets::BusyButton {
 public:
  AuthButton(const std::string& label, std::string_view styleClass, int spinnerSize = 20,
             Gtk::Widget* leadingIcon = nullptr);
};

}  // namespace velmora::auth
