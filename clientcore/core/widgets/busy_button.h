#pragma once

// BusyButton: a button whose content gives way to a small spinner while the work it started runs. Without a
// leading icon the spinner takes the label's place; with one (a managed widget) it takes the icon's place and
// the label stays. The accessible name stays the label's text. With `disableWhileBusy` the button is also
// insensitive while busy; otherwise its owner decides when it can be pressed.
//
//   auto* send = Gtk::make_managed<widgets::BusyButton>(texts.send(), theme::css::kFilledButton);
//   send->setBusy(true);

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <string>
#include <string_view>

namespace velmora::widgets {

struct BusyButtonOptions {
  int spinnerSize = 20;
  Gtk::Widget* leadingIcon = nullptr;
  bool disableWhileBusy = false;
};

class BusyButton : public Gtk::Button {
 public:
  BusyButton(const std::string& label, std::string_view styleClass, BusyButtonOptions options = {});

  void setLabelText(const std::string& text);
  void setBusy(bool busy);
  // The label's digits keep one width (a countdown in the label does not make the button jump).
  void tabularFigures();

  bool busy() const { return busy_; }
  const Gtk::Label& labelView() const { return label_; }
  Gtk::Spinner& spinner() { return spinner_; }

 private:
  Gtk::Box content_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label label_;
  Gtk::Spinner spinner_;
  Gtk::Widget* icon_ = nullptr;
  bool disableWhileBusy_ = false;
  bool busy_ = false;
};

}  // namespace velmora::widgets
