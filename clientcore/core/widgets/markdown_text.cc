/*
 * Draws Markdown as a column of GTK widgets and rebuilds the whole column whenever the source or
 * the palette changes. The constructor draws nothing itself: the palette callback first fills
 * style_, whose colours end up in the parsed markup, and then calls render(). Link clicks go from
 * the labels through activateLink(), which filters them before the options' opener sees them.
 */
#include "clientcore/core/widgets/markdown_text.h"

#include <glib.h>
#include <gtkmm/separator.h>
#include <pango/pango.h>

#include <cstdio>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::widgets {

using utils::isOpenableMarkdownLink;
using utils::MarkdownBlock;
using utils::MarkdownBlockKind;
using utils::parseMarkdown;
namespace {

constexpr const char* kLogName = "MarkdownText";

// Seven characters and the terminator fill the buffer exactly: 255, 128, 0 gives "#ff8000". Alpha
// has no place in this form, so the caller passes it on separately as a percentage.
std::string hexOf(theme::Argb color) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.red(), color.green(), color.blue());
  return buffer;
}

}  // namespace

MarkdownText::MarkdownText(std::string source, MarkdownTextOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), source_(std::move(source)), options_(std::move(options)) {
  theme::setCssClass(*this, theme::css::kMarkdown);
  palette_ = followPalette(*this, [this](const theme::AppColors& colors, theme::Brightness) {
    // The accent's wash, as the boxes of code and quotes have it.
    style_.codeBackground = hexOf(colors.tintWash);
    // Whole percent, rounded down: an alpha of 26 gives 2600 / 255 = 10.
    style_.codeBackgroundPercent = static_cast<int>(colors.tintWash.alpha() * 100 / 255);
    render();
  });
}

void MarkdownText::setSource(std::string source) {
  source_ = std::move(source);
  render();
}

void MarkdownText::activateLink(const std::string& url) {
  // The target is checked before the opener, so a refused link is logged as refused even when no
  // opener is set.
  if (!isOpenableMarkdownLink(url)) {
    devWarn("A link that is not https was not opened", kLogName);
    return;
  }
  if (!options_.openLink) {
    devWarn("No link opener: the link cannot be opened", kLogName);
    return;
  }
  options_.openLink(url);
}

// Pointers handed out earlier by labels() and showMore() are no longer valid after this call.
void MarkdownText::render() {
  // The previous blocks go, with every label and box in them.
  widgets::clear(*this);
  labels_.clear();
  showMore_ = nullptr;
  // The quote box still being filled, so that neighbouring quoted blocks of one depth share a
  // single box.
  Gtk::Box* quote = nullptr;
  int quoteDepth = 0;
  // A long source is drawn in part: every label of it is laid out again on each size request, and a word
  // without a break is broken letter by letter. Links keep their letters up to kShownLinkBound.
  const ShownText start = shownTextStart(source_, kShownMarkdownBound, kShownLinkBound);
  // The source is cut before it is parsed; cutting the finished markup instead could split a tag.
  for (const MarkdownBlock& block : parseMarkdown(start.text, style_)) {
    Gtk::Widget* widget = nullptr;
    if (block.kind == MarkdownBlockKind::rule) {
      widget = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    } else {
      auto* label = Gtk::make_managed<Gtk::Label>();
      label->set_xalign(0);
      label->set_line_wrap(true);
      label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
      label->set_selectable(options_.selectable);
      if (block.kind == MarkdownBlockKind::code) {
        // Code as written, never markup.
        label->set_text(block.text);
        // Undoes the wrapping set above, so a line of code stays on one line.
        label->set_line_wrap(false);
        theme::applyTextRole(*label, theme::TextRole::bodySmall);
        auto* box = Gtk::make_managed<Gtk::Box>();
        theme::setCssClass(*box, theme::css::kMarkdownCode);
        box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
        widget = box;
      } else {
        label->set_markup(block.markup);
        theme::applyTextRole(*label, block.kind != MarkdownBlockKind::heading ? theme::TextRole::bodyMedium
                                     : block.level == 1                       ? theme::TextRole::titleLarge
                                     : block.level == 2                       ? theme::TextRole::titleMedium
                                                                              : theme::TextRole::titleSmall);
        // The false below connects this ahead of GTK's own handler. Connected after it, the
        // default would act first and the https check would be bypassed.
        label->signal_activate_link().connect(
            [this](const Glib::ustring& uri) {
              activateLink(uri);
              return true;  // the toolkit never opens a link by itself
            },
            false);
        widget = label;
      }
      // Rules and list bullets are left out: only labels holding a block's text are recorded.
      labels_.push_back(label);
    }
    if (block.listDepth > 0) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      // The first level sits flush and each deeper one moves in by 16: depth 3 starts at 32.
      row->set_margin_start(16 * (block.listDepth - 1));
      auto* bullet = Gtk::make_managed<Gtk::Label>(block.bullet);
      bullet->set_valign(Gtk::ALIGN_START);
      bullet->set_width_chars(2);
      bullet->set_xalign(1);
      theme::applyTextRole(*bullet, theme::TextRole::bodyMedium);
      row->pack_start(*bullet, Gtk::PACK_SHRINK);
      row->pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
      widget = row;
    }
    // Comes after the list step, so a list item inside a quote goes in with its bullet.
    if (block.quoteDepth > 0) {
      // A change of depth starts a new box beside the last one, not inside it: depths 1, 2, 1 give
      // three boxes, the middle one set in by 12.
      if (!quote || quoteDepth != block.quoteDepth) {
        quote = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
        quote->set_margin_start(12 * (block.quoteDepth - 1));
        theme::setCssClass(*quote, theme::css::kMarkdownQuote);
        quoteDepth = block.quoteDepth;
        pack_start(*quote, Gtk::PACK_SHRINK);
      }
      quote->pack_start(*widget, Gtk::PACK_SHRINK);
    } else {
      // An unquoted block ends the run, so a later quote of the same depth gets its own box.
      quote = nullptr;
      quoteDepth = 0;
      pack_start(*widget, Gtk::PACK_SHRINK);
    }
  }
  if (start.cut && options_.texts) addShowMore();
  show_all();
}

void MarkdownText::addShowMore() {
  showMore_ = Gtk::make_managed<Gtk::Button>(options_.texts->commonShowMore());
  showMore_->set_halign(Gtk::ALIGN_START);
  theme::setCssClass(*showMore_, theme::css::kTextButton);
  // The source and the catalog are read at the click, so the catalog must outlive this widget.
  showMore_->signal_clicked().connect([this] {
    openWholeText(*this, source_, options_.texts->commonClose(), options_.texts->commonShowMore());
  });
  pack_start(*showMore_, Gtk::PACK_SHRINK);
}

}  // namespace velmora::widgets
