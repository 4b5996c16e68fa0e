/*
 * Turns an options struct into label settings. makeTextLabel picks the text, whole or cut to its
 * start, creates a managed label and passes it to applyTextLabelOptions, which also serves labels
 * that already exist. Most options left at their default skip their setter, so an existing label
 * keeps what it had there.
 */
#include "clientcore/core/widgets/text_label.h"

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/long_text.h"

namespace velmora::widgets {

void applyTextLabelOptions(Gtk::Label& label, const TextLabelOptions& options) {
  label.set_use_markup(false);
  if (options.wrap != LabelWrap::none) {
    label.set_line_wrap(true);
    label.set_line_wrap_mode(options.wrap == LabelWrap::words ? Pango::WRAP_WORD : Pango::WRAP_WORD_CHAR);
  }
  // Centring wins over xalign, whose default of 0 would otherwise pull the text to the start.
  if (options.centred) {
    label.set_xalign(0.5F);
    label.set_justify(Gtk::JUSTIFY_CENTER);
  } else if (options.xalign) {
    label.set_xalign(*options.xalign);
  }
  // GTK applies this limit only to a label that both wraps and ellipsizes.
  if (options.maxLines > 0) label.set_lines(options.maxLines);
  if (options.ellipsize) label.set_ellipsize(Pango::ELLIPSIZE_END);
  if (options.maxWidthChars != -1) label.set_max_width_chars(options.maxWidthChars);
  if (options.selectable) label.set_selectable(true);
  if (options.role) theme::applyTextRole(label, *options.role);
  if (!options.colour.empty()) theme::setCssClass(label, options.colour);
  if (options.tabular) theme::setCssClass(label, theme::kTabularClass);
}

Gtk::Label* makeTextLabel(const std::string& text, const TextLabelOptions& options) {
  auto* label = Gtk::make_managed<Gtk::Label>(options.startOnly ? shownTextStart(text).text : text);
  applyTextLabelOptions(*label, options);
  return label;
}

}  // namespace velmora::widgets
