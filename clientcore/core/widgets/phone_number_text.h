#pragma once

// Phone numbers in text: PhoneNumberText lays a number out left to right in every language, so "+1 415 555
// 0134" never turns into "0134 555 415 1+" in a right-to-left screen, while it still sits on the side that
// "start" and "end" mean for that screen (`ltrTextAlign`). NameOrNumberText shows a text that may be either:
// numbers as PhoneNumberText, names as plain text, both ellipsised.

#include <gtkmm/label.h>

#include <optional>
#include <string>

namespace velmora::widgets {

enum class TextAlign { start, end, left, right, center, justify };

// The alignment of a left-to-right text inside a context of `direction`: start is right and end is left in a
// right-to-left context, start is left and end is right otherwise; the others stay.
TextAlign ltrTextAlign(Gtk::TextDirection direction, TextAlign align = TextAlign::start);

class PhoneNumberText : public Gtk::Label {
 public:
  struct Options {
    std::optional<TextAlign> align;  // default: start
    std::optional<int> maxLines;
    std::optional<Pango::EllipsizeMode> overflow;
  };

  explicit PhoneNumberText(const std::string& number, Options options);
  explicit PhoneNumberText(const std::string& number) : PhoneNumberText(number, Options{}) {}

  // Where the number sits, resolved against the direction of the screen around it.
  TextAlign resolvedAlign() const { return resolved_; }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previousTop) override;

 private:
  void place();

  Options options_;
  TextAlign resolved_ = TextAlign::left;
};

// A PhoneNumberText when the text reads as a phone number (PhoneNumberService::isNumberLike), else a plain
// label; both ellipsised at the end, limited to `maxLines` when given.
Gtk::Label* makeNameOrNumberText(const std::string& text, std::optional<int> maxLines = std::nullopt);

}  // namespace velmora::widgets
