#pragma once

// InCallKeypad: the touch-tone keypad of a call in progress: the tones typed so far over the twelve keys
// (digits with their letters, * and #, always laid out left to right) and "Hide" under them. A key press
// and "Hide" go to the callbacks; the call screen sends the tones.
//
//   auto* keypad = Gtk::make_managed<InCallKeypad>(texts, [this](char d) { pressDigit(d); }, [this] { hide();
//   }); keypad->showTones("12#");

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <array>
#include <functional>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::phone::calls {

class InCallKeypad : public Gtk::Box {
 public:
  InCallKeypad(const AppLocalizations& texts, std::function<void(char digit)> onDigit,
               std::function<void()> onHide);

  // The key of a digit, * or #; null for anything else.
  Gtk::Button* key(char digit);
  Gtk::Button& hideButton() { return hide_; }
  void showTones(const std::string& tones);
  void focusFirstKey();

 private:
  Gtk::Label tones_;
  std::array<Gtk::Button*, 12> keys_{};
  Gtk::Button hide_;
};

}  // namespace velmora::phone::calls
