/*
 * Keeps phone numbers reading left to right while placing them on the side the surrounding screen
 * calls for. The alignment is resolved at construction and again when the widget hierarchy
 * changes; a helper chooses between such a label and a plain one.
 */
#include "clientcore/core/widgets/phone_number_text.h"

#include <gtkmm/container.h>

#include "clientcore/core/i18n/phone_number_service.h"

namespace velmora::widgets {
namespace {

void limitLines(Gtk::Label& label, std::optional<int> maxLines) {
  if (!maxLines) return;
  // GTK applies this limit only to labels that both wrap and ellipsize, so callers set the
  // ellipsis themselves.
  label.set_lines(*maxLines);
  label.set_line_wrap(*maxLines > 1);
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
}

}  // namespace

// Turns start and end into fixed sides: in a right-to-left screen start becomes right. The other
// values pass through unchanged.
TextAlign ltrTextAlign(Gtk::TextDirection direction, TextAlign align) {
  const bool rtl = direction == Gtk::TEXT_DIR_RTL;
  switch (align) {
    case TextAlign::start:
      return rtl ? TextAlign::right : TextAlign::left;
    case TextAlign::end:
      return rtl ? TextAlign::left : TextAlign::right;
    default:
      return align;
  }
}

PhoneNumberText::PhoneNumberText(const std::string& number, Options options)
    : Gtk::Label(number), options_(options) {
  // The label itself is always left to right; only its place follows the screen.
  set_direction(Gtk::TEXT_DIR_LTR);
  if (options_.overflow) set_ellipsize(*options_.overflow);
  limitLines(*this, options_.maxLines);
  place();
}

void PhoneNumberText::on_hierarchy_changed(Gtk::Widget* previousTop) {
  Gtk::Label::on_hierarchy_changed(previousTop);
  // The constructor ran without a parent and used the default direction; the real one can be read
  // now.
  place();
}

void PhoneNumberText::place() {
  Gtk::Widget* parent = get_parent();
  const Gtk::TextDirection context = parent ? parent->get_direction() : Gtk::Widget::get_default_direction();
  resolved_ = ltrTextAlign(context, options_.align.value_or(TextAlign::start));
  switch (resolved_) {
    case TextAlign::right:
      // xalign places the text block, while justify lines up wrapped lines within it.
      set_xalign(1);
      set_justify(Gtk::JUSTIFY_RIGHT);
      break;
    case TextAlign::center:
      set_xalign(0.5);
      set_justify(Gtk::JUSTIFY_CENTER);
      break;
    case TextAlign::justify:
      set_xalign(0);
      set_justify(Gtk::JUSTIFY_FILL);
      break;
    default:
      set_xalign(0);
      set_justify(Gtk::JUSTIFY_LEFT);
      break;
  }
}

Gtk::Label* makeNameOrNumberText(const std::string& text, std::optional<int> maxLines) {
  if (PhoneNumberService::isNumberLike(text)) {
    return Gtk::make_managed<PhoneNumberText>(
        text, PhoneNumberText::Options{
                  .align = std::nullopt, .maxLines = maxLines, .overflow = Pango::ELLIPSIZE_END});
  }
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  // GTK mirrors xalign for right-to-left labels, so 0 is the leading side here.
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  limitLines(*label, maxLines);
  return label;
}

}  // namespace velmora::widgets
