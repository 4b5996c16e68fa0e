#include "clientcore/core/views/domain_view_parts.h"

#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {

Gtk::Label* makeDomainLabel(const std::string& text, theme::TextRole role, std::string_view color,
                            DomainLabelOptions options) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_use_markup(false);
  label->set_text(text);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_max_width_chars(options.maxWidthChars);
  if (options.maxLines > 0) {
    label->set_lines(options.maxLines);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  if (options.centred) {
    label->set_xalign(0.5);
    label->set_justify(Gtk::JUSTIFY_CENTER);
  } else {
    label->set_xalign(0);
  }
  label->set_selectable(options.selectable);
  theme::applyTextRole(*label, role);
  theme::setCssClass(*label, color);
  if (options.tabular) theme::setCssClass(*label, theme::kTabularClass);
  return label;
}

Gtk::Spinner* makeProgressRing(int size) {
  auto* ring = Gtk::make_managed<Gtk::Spinner>();
  ring->set_size_request(size, size);
  ring->set_halign(Gtk::ALIGN_CENTER);
  ring->set_valign(Gtk::ALIGN_CENTER);
  ring->start();
  hideFromAssistiveTechnology(*ring);
  return ring;
}

const char* iconNameOf(ToolGlyph glyph) {
  switch (glyph) {
    case ToolGlyph::squareCheck:
      return "object-select-symbolic";
    case ToolGlyph::listChecks:
      return iconNameOf(Glyph::listChecks);
    case ToolGlyph::calendarPlus:
      return "appointment-new-symbolic";
    case ToolGlyph::calendarCheck:
      return "task-due-symbolic";
    case ToolGlyph::calendarCross:
      return "appointment-missed-symbolic";
    case ToolGlyph::calendarBlank:
      return "x-office-calendar-symbolic";
    case ToolGlyph::speechBubbleText:
      return "chat-message-new-symbolic";
    case ToolGlyph::speechBubbles:
      return "system-users-symbolic";
    case ToolGlyph::addressBook:
      return "x-office-address-book-symbolic";
    case ToolGlyph::envelope:
      return iconNameOf(Glyph::envelope);
    case ToolGlyph::envelopeOpen:
      return "mail-read-symbolic";
    case ToolGlyph::notePencil:
      return "document-edit-symbolic";
    case ToolGlyph::paperPlaneTilted:
      return "mail-send-symbolic";
    case ToolGlyph::note:
      return "text-x-generic-symbolic";
    case ToolGlyph::clipboardText:
      return "edit-paste-symbolic";
    case ToolGlyph::briefcase:
      return "folder-documents-symbolic";
    case ToolGlyph::globe:
      return "web-browser-symbolic";
    case ToolGlyph::plugs:
      return "network-wired-disconnected-symbolic";
    case ToolGlyph::plugsConnected:
      return "network-wired-symbolic";
    case ToolGlyph::clock:
      return "alarm-symbolic";
    case ToolGlyph::phoneHangUp:
      return "call-stop-symbolic";
    case ToolGlyph::wrench:
      return "applications-engineering-symbolic";
    case ToolGlyph::warning:
      return iconNameOf(Glyph::warningCircle);
  }
  return "image-missing";
}

Gtk::Image* makeToolGlyph(ToolGlyph glyph, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(iconNameOf(glyph), Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(size);
  hideFromAssistiveTechnology(*image);
  return image;
}

i18n::FormatScope formatScopeOf(const AppLocalizations& texts) {
  return {.locale = i18n::parseLocaleTag(texts.localeName()), .use24h = false, .catalog = &texts};
}

}  // namespace velmora::widgets
