#pragma once

// makeTextLabel: the kit's one way to make a label of text. A page's headings, paragraphs, notes and figures
// are labels that differ only in a few settings (the text role, the palette colour, how they wrap, how many
// lines they keep, where they align), so each is made here from its options instead of by a factory of its
// own. The text is shown as text, never as markup.
//
//   Gtk::Label* note = widgets::makeTextLabel(texts.settingsHint(),
//                                             {.role = theme::TextRole::bodySmall,
//                                              .colour = theme::css::kTextSecondary});

#include <gtkmm/label.h>

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/theme/text_styles.h"

namespace velmora::widgets {

enum class LabelWrap {
  none,                // one line, however long
  words,               // onto as many lines as it needs, at word ends
  wordsAndCharacters,  // the same, a word longer than the line broken inside
};

struct TextLabelOptions {
  std::optional<theme::TextRole> role;  // none: the text of the widget around it
  std::string_view colour;              // a palette class (theme::css::kTextSecondary); none when empty
  LabelWrap wrap = LabelWrap::wordsAndCharacters;
  // Where the text stands in a wider label: 0 at the start; none keeps the toolkit's centre.
  std::optional<float> xalign = 0.0F;
  // Lines centred under each other (and the label's text at its centre).
  bool centred = false;
  // 0: as many lines as the text needs; else at most this many (with `ellipsize`, the last cut by "…").
  int maxLines = 0;
  bool ellipsize = false;  // a text longer than its room ends in "…"
  // The widest the label asks to be, in characters; -1: as wide as its text.
  int maxWidthChars = -1;
  bool tabular = false;  // figures of one width, so that columns of numbers line up
  bool selectable = false;
  // Only the start of a long text (shownTextStart): the whole would hold the window while it is laid out.
  bool startOnly = false;
};

// A new managed label of `text` with `options`.
Gtk::Label* makeTextLabel(const std::string& text, const TextLabelOptions& options = {});
// Gives an existing label (a member of a view) the same settings; its text stays (startOnly does not apply).
void applyTextLabelOptions(Gtk::Label& label, const TextLabelOptions& options);

}  // namespace velmora::widgets
