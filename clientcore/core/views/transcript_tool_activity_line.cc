/*
 * Lays out a glyph and a short text for one tool activity, both chosen by the presenter functions,
 * in a fixed row without any handlers.
 */
#include "clientcore/core/views/transcript_tool_activity_line.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/state/tool_activity_presenter.h"

namespace velmora::widgets {

// Both arguments are read only during construction and not kept, so a changed activity needs a new
// line.
TranscriptToolActivityLine::TranscriptToolActivityLine(const AppLocalizations& texts,
                                                       const TranscriptToolActivity& activity)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0) {
  glyph_ = makeToolGlyph(toolActivityGlyph(activity), 14);
  theme::setCssClass(*glyph_, theme::css::kTextSecondary);
  // Glyph and text are both aligned to the top, so the glyph stays beside the first line when the
  // text wraps to a second.
  glyph_->set_valign(Gtk::ALIGN_START);
  glyph_->set_margin_top(1);
  glyph_->set_margin_end(6);
  pack_start(*glyph_, Gtk::PACK_SHRINK);
  text_ = makeDomainLabel(toolActivityDisplayLine(texts, activity), theme::TextRole::labelMedium,
                          theme::css::kTextSecondary, {.maxLines = 2});
  text_->set_valign(Gtk::ALIGN_START);
  pack_start(*text_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace velmora::widgets
