#pragma once

// AuthLinkButton: a text button made of a prompt and a link ("Don’t have an account? " + "Sign up"), the
// link part in the accent colour and weight. Its accessible name is the whole sentence.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>

namespace velmora::auth {

class AuthLinkButton : public Gtk::Button {
 public:
  AuthLinkButton(const std::string& prompt, const std::string& link);

 private:
  Gtk::Box content_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label prompt_;
  Gtk::Label link_;
};

}  // namespace velmora::auth
