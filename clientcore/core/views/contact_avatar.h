#pragma once

// ContactAvatar: the round avatar of a person, a caller or an actor. It shows, centred in a circle of the
// neutral fill, the glyph it is given, else the initials of the name (a saved contact's name when the text is
// a phone number the resolver knows), else the person glyph. No photo is shown.
//
// The avatar asks its resolver again whenever it is given another name or number; it keeps nothing else.
// `contactInitials` is the rule for the letters on their own.

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/contacts/contact_lookup.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {

// The initials of a label: the first letter (any script, not necessarily the first character) of its first
// word and of its last word, upper-cased; one letter for one word; words without a letter do not count, and
// a label without any gives the empty text.
std::string contactInitials(std::string_view label);

class ContactAvatar : public Gtk::Box {
 public:
  enum class Shows { icon, initials, person };

  struct Options {
    std::string nameOrNumber;
    std::optional<Glyph> icon;               // drawn instead of initials; no lookup happens
    std::optional<std::string> displayName;  // shown instead of the text and of a looked-up name
    double size = 36;                        // diameter in pixels
    ContactNameResolver resolver;            // none: numbers are only formatted, never named
  };

  explicit ContactAvatar(Options options);

  // Starts again with another name or number (and asks the resolver again).
  void setNameOrNumber(std::string nameOrNumber);
  // The same with another name to show instead (none: the text, or the name looked up).
  void setNameOrNumber(std::string nameOrNumber, std::optional<std::string> displayName);

  Shows shows() const { return shows_; }
  const std::string& initials() const { return initials_; }
  // The name the avatar stands for (also its accessible name).
  const std::string& label() const { return label_; }
  int diameter() const { return diameter_; }

 private:
  void rebuild();

  Options options_;
  int diameter_;
  Shows shows_ = Shows::person;
  std::string label_;
  std::string initials_;
  Gtk::Image glyph_;
  Gtk::Label letters_;
};

}  // namespace velmora::widgets
