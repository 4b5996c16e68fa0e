/*
 * Lays out the touch-tone keys in a grid and reports presses through callbacks. kDigits fixes the
 * order: the same index gives a key's character, its cell in the grid and its slot in keys_, and
 * key() searches by it. The keypad keeps no record of what was pressed. The display changes only
 * when the owner calls showTones().
 */
#include "clientcore/features/phone/in_call/widgets/in_call_keypad.h"

#include <gtkmm/grid.h>

#include <memory>
#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::phone::calls {
namespace {

// Row by row, three to a row. Reordering it moves the keys on screen and changes which one
// focusFirstKey() picks.
constexpr std::array<char, 12> kDigits = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '*', '0', '#'};

const char* lettersOf(char digit) {
  switch (digit) {
    case '2':
      return "ABC";
    case '3':
      return "DEF";
    case '4':
      return "GHI";
    case '5':
      return "JKL";
    case '6':
      return "MNO";
    case '7':
      return "PQRS";
    case '8':
      return "TUV";
    case '9':
      return "WXYZ";
    case '0':
      return "+";
    default:
      return "";
  }
}

// The button is managed, so the grid it is attached to owns it.
Gtk::Button* makeKey(char digit) {
  auto* key = Gtk::make_managed<Gtk::Button>();
  theme::setCssClass(*key, "call-control");
  key->set_size_request(72, 72);
  auto* face = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  face->set_valign(Gtk::ALIGN_CENTER);
  auto* character = Gtk::make_managed<Gtk::Label>(std::string(1, digit));
  theme::applyTextRole(*character, theme::TextRole::headlineMedium);
  face->pack_start(*character, Gtk::PACK_SHRINK);
  // Tests the first character: an empty string ends right there, and the key then shows its
  // character alone.
  if (*lettersOf(digit)) {
    auto* letters = Gtk::make_managed<Gtk::Label>(lettersOf(digit));
    theme::applyTextRole(*letters, theme::TextRole::labelSmall);
    theme::setCssClass(*letters, theme::css::kTextSecondary);
    face->pack_start(*letters, Gtk::PACK_SHRINK);
  }
  key->add(*face);
  // The name is the bare character, so that the letters under a digit are not part of it.
  widgets::setAccessibleName(*key, std::string(1, digit));
  // Symbols are spelled out in the id: '*' gives "call.keypad.star", while '5' gives
  // "call.keypad.5".
  widgets::setAutomationId(*key, std::string("call.keypad.") + (digit == '*'   ? "star"
                                                                : digit == '#' ? "hash"
                                                                               : std::string(1, digit)));
  return key;
}

}  // namespace

InCallKeypad::InCallKeypad(const AppLocalizations& texts, std::function<void(char digit)> onDigit,
                           std::function<void()> onHide)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_halign(Gtk::ALIGN_CENTER);
  // GTK keeps the direction per widget and does not pass it to children, so the display and the
  // grid each set it again.
  set_direction(Gtk::TEXT_DIR_LTR);
  tones_.set_direction(Gtk::TEXT_DIR_LTR);
  // Cuts a long sequence at its start, so the tones typed last stay in view.
  tones_.set_ellipsize(Pango::ELLIPSIZE_START);
  // Reserves the display's height, so the keys do not move when the first tone appears.
  tones_.set_size_request(-1, 40);
  theme::applyTextRole(tones_, theme::TextRole::headlineMedium);
  theme::setCssClass(tones_, theme::kTabularClass);
  widgets::setAutomationId(tones_, "call.keypad.display");
  pack_start(tones_, Gtk::PACK_SHRINK);
  auto* keys = Gtk::make_managed<Gtk::Grid>();
  keys->set_direction(Gtk::TEXT_DIR_LTR);
  keys->set_column_spacing(20);
  keys->set_row_spacing(12);
  keys->set_margin_top(12);
  keys->set_halign(Gtk::ALIGN_CENTER);
  // The twelve handlers share one copy of the callback, and with it any state it carries. It lives
  // as long as a handler still holds it.
  auto pressed = std::make_shared<std::function<void(char)>>(std::move(onDigit));
  for (std::size_t i = 0; i < kDigits.size(); ++i) {
    const char digit = kDigits[i];
    Gtk::Button* key = makeKey(digit);
    key->signal_clicked().connect([pressed, digit] {
      if (*pressed) (*pressed)(digit);
    });
    // Index 10, the '0', lands in column 10 % 3 = 1 and row 10 / 3 = 3, the middle of the last
    // row.
    keys->attach(*key, static_cast<int>(i % 3), static_cast<int>(i / 3));
    keys_[i] = key;
  }
  pack_start(*keys, Gtk::PACK_SHRINK);
  hide_.set_label(texts.phoneActivecallviewHide());
  theme::setCssClass(hide_, theme::css::kTextButton);
  hide_.set_halign(Gtk::ALIGN_CENTER);
  hide_.set_margin_top(12);
  widgets::setAutomationId(hide_, "call.keypad.hide");
  hide_.signal_clicked().connect([hidden = std::move(onHide)] {
    if (hidden) hidden();
  });
  pack_start(hide_, Gtk::PACK_SHRINK);
}

// The result stays owned by the keypad's grid, so callers must not delete it.
Gtk::Button* InCallKeypad::key(char digit) {
  for (std::size_t i = 0; i < kDigits.size(); ++i)
    if (kDigits[i] == digit) return keys_[i];
  return nullptr;
}

void InCallKeypad::showTones(const std::string& tones) { tones_.set_text(tones); }

void InCallKeypad::focusFirstKey() { keys_[0]->grab_focus(); }

}  // namespace velmora::phone::calls
