#include "clientcore/core/widgets/glyph.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace velmora::widgets {

const char* iconNameOf(Glyph glyph) {
  switch (glyph) {
    case Glyph::close:
      return "window-close-symbolic";
    case Glyph::warningCircle:
      return "dialog-error-symbolic";
    case Glyph::checkCircle:
      return "emblem-ok-symbolic";
    case Glyph::caretLeft:
      return "go-previous-symbolic";
    case Glyph::caretRight:
      return "go-next-symbolic";
    case Glyph::magnifyingGlass:
      return "system-search-symbolic";
    case Glyph::eye:
      return "view-reveal-symbolic";
    case Glyph::eyeSlash:
      return "view-conceal-symbolic";
    case Glyph::envelope:
      return "mail-unread-symbolic";
    case Glyph::lock:
      return "changes-prevent-symbolic";
    case Glyph::dotsThree:
      return "view-more-horizontal-symbolic";
    case Glyph::arrowSquareOut:
      return "send-to-symbolic";
    case Glyph::user:
      return "avatar-default-symbolic";
    case Glyph::link:
      return "insert-link-symbolic";
    case Glyph::arrowClockwise:
      return "view-refresh-symbolic";
    case Glyph::notepad:
      return "accessories-text-editor-symbolic";
    case Glyph::listChecks:
      return "checkbox-checked-symbolic";
    case Glyph::info:
      return "help-about-symbolic";
    case Glyph::squaresFour:
      return "view-app-grid-symbolic";
    case Glyph::stack:
      return "view-dual-symbolic";
    case Glyph::phone:
      return "call-start-symbolic";
    case Glyph::clockCounterClockwise:
      return "document-open-recent-symbolic";
    case Glyph::addressBook:
      return "x-office-address-book-symbolic";
    case Glyph::chatCircle:
      return "mail-message-new-symbolic";
    case Glyph::listBullets:
      return "view-list-bullet-symbolic";
    case Glyph::creditCard:
      return "auth-smartcard-symbolic";
    case Glyph::signOut:
      return "system-log-out-symbolic";
    case Glyph::gear:
      return "emblem-system-symbolic";
    case Glyph::pencilSimple:
      return "document-edit-symbolic";
    case Glyph::check:
      return "object-select-symbolic";
    case Glyph::dotsThreeCircle:
      return "view-more-symbolic";
    case Glyph::funnel:
      return "view-sort-descending-symbolic";
    case Glyph::caretDown:
      return "pan-down-symbolic";
    case Glyph::sidebarSimple:
      return "sidebar-show-symbolic";
    case Glyph::chats:
      return "chat-message-new-symbolic";
    case Glyph::checks:
      return "object-select-symbolic";
    case Glyph::calendarBlank:
      return "x-office-calendar-symbolic";
    case Glyph::lightning:
      return "thunderbolt-symbolic";
    case Glyph::checkSquare:
      return "checkbox-checked-symbolic";
    case Glyph::calendarPlus:
      return "appointment-new-symbolic";
    case Glyph::phoneOutgoing:
      return "call-outgoing-symbolic";
    case Glyph::waveform:
      return "audio-input-microphone-symbolic";
    case Glyph::record:
      return "media-record-symbolic";
  }
  return "image-missing";
}

Gtk::Image* makeGlyph(Glyph glyph, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(iconNameOf(glyph), Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(size);
  return image;
}

void setGlyphAndLabel(Gtk::Button& button, Glyph glyph, int size, const std::string& label) {
  setIconAndLabel(button, iconNameOf(glyph), size, label);
}

void setIconAndLabel(Gtk::Button& button, const char* iconName, int size, const std::string& label) {
  if (button.get_child()) button.remove();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->set_halign(Gtk::ALIGN_CENTER);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(size);
  image->set_valign(Gtk::ALIGN_CENTER);
  content->pack_start(*image, Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  button.add(*content);
  content->show_all();
}

}  // namespace velmora::widgets
