#pragma once

// IncomingCallBanner: an incoming call offered in the application's own window, for a desktop whose
// notification server shows no buttons: a card at the top of the window with who calls, Accept and Reject.
// The host gives Accept the keyboard focus when the card appears, so Enter answers; Reject is one Shift+Tab
// away. Assistive technology announces the card as it appears. The owner removes it when the ring ends.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

namespace velmora::widgets {

struct IncomingCallBannerTexts {
  std::string title;
  std::string body;
  std::string acceptLabel;
  std::string rejectLabel;
};

class IncomingCallBanner : public Gtk::Box {
 public:
  IncomingCallBanner(IncomingCallBannerTexts texts, std::function<void()> accept,
                     std::function<void()> reject);

  Gtk::Button& acceptButton() { return accept_; }
  Gtk::Button& rejectButton() { return reject_; }
  std::string title() const { return title_.get_text(); }
  std::string body() const { return body_.get_text(); }

 protected:
  // Tab and the arrow keys move between the two buttons in their visual order, then leave the card.
  bool on_focus(Gtk::DirectionType direction) override;

 private:
  Gtk::Box row_;
  Gtk::Label title_;
  Gtk::Label body_;
  Gtk::Button reject_;
  Gtk::Button accept_;
};

}  // namespace velmora::widgets
