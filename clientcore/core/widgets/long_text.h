#pragma once

// What the service writes (a call's analysis, summaries, transcript turns, notes, descriptions, messages,
// names) is shown within a bounded cost, however long it is. A label lays its whole text out several times
// per size request, and a word with no break in it is broken character by character: tens of kilobytes
// hold the window for seconds, and a long word for minutes. So a label shows at most the start of such a
// text, with a break opportunity inside every long word of it, and LongText adds "Show more" under a text
// that was cut, which opens the whole text in a read-only text view in a dialog (a text view lays out only
// the lines it shows). makeLongText (core/views/domain_view_parts.h) makes one with a domain label.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {

// The most of a text a label shows, in bytes of UTF-8.
inline constexpr std::size_t kShownTextBound = 1000;
// The longest run of characters without a break opportunity in a shown start.
inline constexpr std::size_t kShownWordBound = 40;

struct ShownText {
  std::string text;
  // Whether the start is not the whole text (it then ends in "…").
  bool cut = false;
};

// The longest run without a break in a shown start of Markdown, whose words may be links (a link broken by
// a zero-width space would no longer open).
inline constexpr std::size_t kShownLinkBound = 256;

// The start of `text` a label shows: at most `bound` bytes (cut at a character, and at a space when one is
// near the end, followed by "…"), with a zero-width space after every `wordBound` characters of a word.
// Invalid UTF-8 is replaced.
ShownText shownTextStart(std::string_view text, std::size_t bound = kShownTextBound,
                         std::size_t wordBound = kShownWordBound);

// Opens `whole` in a read-only text view in a dialog on the root navigator of the router view `from` is in
// (nothing outside one), with a button `closeText` that closes it.
void openWholeText(Gtk::Widget& from, std::string whole, std::string closeText, std::string title);

// A service's text in `label` (managed; the caller gives it its look and the shown start), and "Show more"
// under it when the text is longer than the label shows.
class LongText : public Gtk::Box {
 public:
  LongText(const AppLocalizations& texts, std::string text, Gtk::Label& label, bool centred = false);

  Gtk::Label& label() { return label_; }
  // Shown only when the text was cut.
  Gtk::Button& showMore() { return showMore_; }
  const std::string& whole() const { return whole_; }

 private:
  std::string whole_;
  std::string closeText_;
  Gtk::Label& label_;
  Gtk::Button showMore_;
};

}  // namespace velmora::widgets
