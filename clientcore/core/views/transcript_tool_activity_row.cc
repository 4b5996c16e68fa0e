/*
 * Builds the whole row once, in the constructor, from the activity it is given; no method here
 * changes it afterwards. Glyph, texts, ring and caret go side by side into one box inside the tap
 * target, and source links are packed below that target as widgets of their own. Whether the
 * activity has ids to open decides the caret and the button role, while its outcome decides the
 * ring and holds the links back until the run is over.
 */
#include "clientcore/core/views/transcript_tool_activity_row.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/state/tool_activity_presenter.h"
#include "clientcore/core/views/tool_item_opener.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "engine/async/spawn.h"

namespace velmora::widgets {
namespace {

using theme::TextRole;
namespace css = theme::css;

}  // namespace

TranscriptToolActivityRow::TranscriptToolActivityRow(engine::Ref ref,
                                                     std::shared_ptr<const AppLocalizations> texts,
                                                     ToolItemNavigation navigation,
                                                     TranscriptToolActivity activity)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ref_(ref),
      texts_(std::move(texts)),
      navigation_(std::move(navigation)),
      activity_(std::move(activity)) {
  // The texts and the activity were moved into the members above, so the body must read the
  // members and not the parameters.
  const AppLocalizations& t = *texts_;
  const bool tap = tappable();
  const bool running = activity_.outcome() == ToolActivityOutcome::running;
  set_margin_bottom(16);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  glyph_ = makeToolGlyph(toolActivityGlyph(activity_), 16);
  theme::setCssClass(*glyph_, css::kTextSecondary);
  glyph_->set_valign(Gtk::ALIGN_CENTER);
  glyph_->set_margin_end(8);
  row->pack_start(*glyph_, Gtk::PACK_SHRINK);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->set_valign(Gtk::ALIGN_CENTER);
  const std::string title = toolActivityDisplayTitle(t, activity_);
  if (activity_.system()) {
    title_ = makeDomainLabel(title, TextRole::labelSmall, css::kTextTertiary, {.maxLines = 3});
  } else {
    title_ = makeDomainLabel(title, TextRole::labelMedium, tap ? css::kTintText : css::kTextSecondary,
                             {.maxLines = 3});
  }
  column->pack_start(*title_, Gtk::PACK_SHRINK);
  const std::optional<std::string> detail = toolActivityDisplayDetail(t, activity_);
  // A web search that has sources leaves out the detail line, and with it the detail in the spoken
  // name.
  const bool sourcesFollow = activity_.isWebSearch() && !activity_.sources().empty();
  std::string spoken = title;
  if (detail && !sourcesFollow) {
    detail_ = makeDomainLabel(*detail, TextRole::labelSmall, css::kTextTertiary, {.maxLines = 1});
    detail_->set_line_wrap(false);
    column->pack_start(*detail_, Gtk::PACK_SHRINK);
    spoken += ", " + *detail;
  }
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  if (running && !theme::reducedMotion(*this)) {
    ring_ = makeProgressRing(12);
    ring_->set_margin_start(8);
    row->pack_start(*ring_, Gtk::PACK_SHRINK);
  }
  if (tap) {
    caret_ = makeGlyph(Glyph::caretRight, 16);
    theme::setCssClass(*caret_, css::kTextTertiary);
    caret_->set_valign(Gtk::ALIGN_CENTER);
    caret_->set_margin_start(8);
    hideFromAssistiveTechnology(*caret_);
    row->pack_end(*caret_, Gtk::PACK_SHRINK);
  }

  target_.add(*row);
  // The target carries one name for the whole row: title "Search" with detail "3 found" is spoken
  // as "Search, 3 found".
  setAccessibleName(target_, spoken);
  if (tap) {
    theme::setCssClass(target_, css::kRoundedTapTarget);
    target_.set_size_request(-1, 48);
    target_.setRole(TapTarget::Role::button);
    // The task is handed the row itself, so it is spawned under alive_. That member is declared
    // last and is therefore destroyed first, before the members the task was given.
    target_.setOnTap([this] {
      engine::spawn(openToolActivity(ref_, texts_, *this, navigation_, activity_), alive_, "tool activity");
    });
  }
  pack_start(target_, Gtk::PACK_SHRINK);

  if (activity_.opens() == ToolActivityOpens::links && !running) {
    for (const ToolActivitySource& source : activity_.sources()) {
      auto* link = Gtk::make_managed<ToolActivitySourceLink>(ref_, texts_, source);
      // The box owns the managed links; links_ only keeps plain pointers to them for
      // sourceLinks().
      links_.push_back(link);
      pack_start(*link, Gtk::PACK_SHRINK);
    }
  }
  show_all();
}

}  // namespace velmora::widgets
