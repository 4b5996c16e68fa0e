#pragma once

// KeypadView: the dialer of the phone tab. Top to bottom: the caller-id card (which of the user's numbers
// the call shows, or why none can be used; a press opens the caller-id sheet), the price line (the number's
// rate per minute, or the call's quote for a prepaid wallet), the number as typed and laid out for its
// country (the matching contact's name above it, or the best suggestion below), and the key grid with the
// call and delete keys.
//
// Keyboard: digits, "+", "*" and "#" type, Backspace and Delete remove, Enter calls (when a call may start),
// Ctrl+V pastes, as does the "Paste" of the number's menu (a long press or secondary click on the number, or
// the number's accessible action); the dial rules clean what is pasted; Tab reaches every key and the
// caller-id card. The call itself is the softphone's: the keypad only decides when it may start and with
// which caller id.

#include <gtkmm/box.h>
#include <gtkmm/gesturelongpress.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/timer.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class CallQuotePreview;
}  // namespace velmora::widgets

namespace velmora::phone {

class KeypadNotifier;
class PasteArea;

class KeypadView : public Gtk::Box {
 public:
  KeypadView(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
             engine::ProviderContainer& container);

  const std::string& number() const { return number_; }
  // The same as typing each character.
  void type(const std::string& keys);
  void clear();
  bool canCall() const;
  // Requests the keyboard focus for the keypad.
  void focusKeypad();
  // The number display, which offers "Paste".
  PasteArea& pasteArea() { return *pasteArea_; }

 protected:
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void buildDisplay();
  void buildGrid();
  void press(const std::string& key);
  void backspace();
  void pasteFromClipboard();
  void numberChanged();
  void renderCallerId();
  void renderNumber();
  void renderEstimate();
  void updateRate();
  void loadPreferred(std::vector<ProfileRegisteredNumber> selectable);
  void chooseCallerId(const std::string& number);
  void showCallerIdSheet();
  void call();
  std::optional<std::vector<ProfileRegisteredNumber>> numbers() const;
  KeypadNotifier& keypad();
  Gtk::Widget* key(const std::string& label, const std::string& sub, const std::string& longPress);

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::string region_;
  std::string number_;
  bool pickedSuggestion_ = false;
  bool swallowClick_ = false;
  std::optional<std::string> selectedCallerId_;
  std::optional<std::string> refusedPreferredCallerId_;
  bool loadingPreferred_ = false;
  engine::Timer rateTimer_;

  Gtk::Box callerId_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box estimate_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label numberLine_;
  Gtk::Box detail_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Grid grid_;
  Gtk::Widget* callKey_ = nullptr;
  Gtk::Widget* deleteKey_ = nullptr;
  widgets::CallQuotePreview* quote_ = nullptr;
  PasteArea* pasteArea_ = nullptr;
  std::vector<Glib::RefPtr<Gtk::GestureLongPress>> holds_;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone
