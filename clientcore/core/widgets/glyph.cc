#include "clientcore/core/widgets/glyph.h"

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
    case Glyph::arrowClockwise:
      return "view-refresh-symbolic";
    case Glyph::notepad:
      return "accessories-text-editor-symbolic";
    case Glyph::listChecks:
      return "checkbox-checked-symbolic";
  }
  return "image-missing";
}

Gtk::Image* makeGlyph(Glyph glyph, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(iconNameOf(glyph), Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(size);
  return image;
}

}  // namespace velmora::widgets
