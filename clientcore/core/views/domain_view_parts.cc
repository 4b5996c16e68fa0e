/*
 * Builds the labels, spinners and tool images that domain elements share, as managed widgets that
 * belong to the container they are packed into. Both text builders go through makeDomainLabel, so
 * a plain domain label and the label inside a LongText get the same options. glyphOf is the one
 * mapping from tool glyphs to the kit's glyphs, and the icon name and the image are both derived
 * from it. Nothing here keeps state between calls.
 */
#include "clientcore/core/views/domain_view_parts.h"

#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::widgets {

Gtk::Label* makeDomainLabel(const std::string& text, theme::TextRole role, std::string_view color,
                            DomainLabelOptions options) {
  // Ellipsizing follows from maxLines: the default 0 gives ellipsize = false and a label that
  // wraps freely, while 2 gives true and a cut on the second line.
  return makeTextLabel(text, {.role = role,
                              .colour = color,
                              .centred = options.centred,
                              .maxLines = options.maxLines,
                              .ellipsize = options.maxLines > 0,
                              .maxWidthChars = options.maxWidthChars,
                              .tabular = options.tabular,
                              .selectable = options.selectable,
                              .startOnly = true});
}

LongText* makeLongText(const AppLocalizations& texts, std::string text, theme::TextRole role,
                       std::string_view color, DomainLabelOptions options) {
  // The label has to be made before the next line moves `text` into the LongText; after the move
  // the string's content is unspecified.
  Gtk::Label* label = makeDomainLabel(text, role, color, options);
  return Gtk::make_managed<LongText>(texts, std::move(text), *label, options.centred);
}

Gtk::Spinner* makeProgressRing(int size) {
  auto* ring = Gtk::make_managed<Gtk::Spinner>();
  ring->set_size_request(size, size);
  ring->set_halign(Gtk::ALIGN_CENTER);
  ring->set_valign(Gtk::ALIGN_CENTER);
  // A Gtk::Spinner stands still until it is started.
  ring->start();
  hideFromAssistiveTechnology(*ring);
  return ring;
}

Glyph glyphOf(ToolGlyph glyph) {
  // There is no default case, so a compiler that checks switches over enums can point out a
  // ToolGlyph added without a glyph here.
  switch (glyph) {
    case ToolGlyph::squareCheck:
      return Glyph::checkSquare;
    case ToolGlyph::listChecks:
      return Glyph::listChecks;
    case ToolGlyph::calendarPlus:
      return Glyph::calendarPlus;
    case ToolGlyph::calendarCheck:
      return Glyph::calendarCheck;
    case ToolGlyph::calendarCross:
      return Glyph::calendarX;
    case ToolGlyph::calendarBlank:
      return Glyph::calendarBlank;
    case ToolGlyph::speechBubbleText:
      return Glyph::chatText;
    case ToolGlyph::speechBubbles:
      return Glyph::chats;
    case ToolGlyph::addressBook:
      return Glyph::addressBook;
    case ToolGlyph::envelope:
      return Glyph::envelope;
    case ToolGlyph::envelopeOpen:
      return Glyph::envelopeOpen;
    case ToolGlyph::notePencil:
      return Glyph::notePencil;
    case ToolGlyph::paperPlaneTilted:
      return Glyph::paperPlaneTilt;
    case ToolGlyph::note:
      return Glyph::note;
    case ToolGlyph::clipboardText:
      return Glyph::clipboardText;
    case ToolGlyph::briefcase:
      return Glyph::briefcase;
    case ToolGlyph::globe:
      return Glyph::globe;
    case ToolGlyph::plugs:
      return Glyph::plugs;
    case ToolGlyph::plugsConnected:
      return Glyph::plugsConnected;
    case ToolGlyph::clock:
      return Glyph::clock;
    case ToolGlyph::phoneHangUp:
      return Glyph::phoneDisconnect;
    case ToolGlyph::wrench:
      return Glyph::wrench;
    case ToolGlyph::warning:
      return Glyph::warningCircle;
  }
  // Reached only by a value outside the cases above; it draws the same glyph as ToolGlyph::wrench.
  return Glyph::wrench;
}

// Not a recursion: glyphOf returns a Glyph, so the inner call picks the overload that takes one.
const char* iconNameOf(ToolGlyph glyph) { return iconNameOf(glyphOf(glyph)); }

Gtk::Image* makeToolGlyph(ToolGlyph glyph, int size) {
  Gtk::Image* image = makeGlyph(glyphOf(glyph), size);
  hideFromAssistiveTechnology(*image);
  return image;
}

i18n::FormatScope formatScopeOf(const AppLocalizations& texts) {
  // The scope keeps a pointer to `texts`, so the catalog must outlive it. The 12-hour setting is
  // fixed here and does not follow the locale.
  return {.locale = i18n::parseLocaleTag(texts.localeName()), .use24h = false, .catalog = &texts};
}

}  // namespace velmora::widgets
