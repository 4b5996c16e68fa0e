#pragma once

// The small pieces the kit's domain elements share: labels in a text role and a palette colour that show
// their text as text (never markup), the progress ring of a check in flight, the glyphs of tool activities,
// and the formatting scope of a catalog.

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <string>
#include <string_view>

#include "clientcore/core/i18n/format_scope.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/state/tool_activity_presenter.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {

struct DomainLabelOptions {
  // 0: wraps over as many lines as it needs; else at most this many, the last ending in an ellipsis.
  int maxLines = 0;
  bool centred = false;
  bool tabular = false;
  bool selectable = false;
  // The widest the label asks to be, in characters; it wraps beyond.
  int maxWidthChars = 56;
};

// A new managed label of `text`, start-aligned (or centred), wrapping by words and characters. A long text
// shows its start only (shownTextStart); LongText adds "Show more" to it.
Gtk::Label* makeDomainLabel(const std::string& text, theme::TextRole role, std::string_view color,
                            DomainLabelOptions options = {});

// A service's text that may be long: its start in a domain label (as above), and "Show more" under it when
// it was cut, which opens the whole text.
LongText* makeLongText(const AppLocalizations& texts, std::string text, theme::TextRole role,
                       std::string_view color, DomainLabelOptions options = {});

// A running progress ring `size` px across, hidden from assistive technology (the button or block around it
// says what is in flight).
Gtk::Spinner* makeProgressRing(int size);

// The kit's glyph that draws a tool activity's glyph, and its icon name.
Glyph glyphOf(ToolGlyph glyph);
const char* iconNameOf(ToolGlyph glyph);
// A new managed image of the glyph at `size` px, hidden from assistive technology.
Gtk::Image* makeToolGlyph(ToolGlyph glyph, int size);

// Dates and counts in the catalog's language.
i18n::FormatScope formatScopeOf(const AppLocalizations& texts);

}  // namespace velmora::widgets
