/*
 * Lays out the setup sections as two cards of foldable rows, with the fold state kept outside the
 * widgets. The constructor fills in the priorities if the shared state has none and builds a row
 * for each; moreCard then puts the remaining sections behind one tile. A tap changes the state and
 * calls rebuild instead of altering the widgets in place, so the new look depends on a list being
 * built again from the same state.
 */
#include "clientcore/features/receptionist/widgets/setup_list.h"

#include <utility>

#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/receptionist/state/inbound_agent_templates.h"

namespace velmora::receptionist {
namespace {

// With no default case, a compiler can warn when a new section has no glyph; the return after the
// switch covers values that no case names.
widgets::Glyph setupGlyph(SetupSection section) {
  switch (section) {
    case SetupSection::business:
      return widgets::Glyph::briefcase;
    case SetupSection::instructions:
      return widgets::Glyph::chatText;
    case SetupSection::hours:
      return widgets::Glyph::calendarCheck;
    case SetupSection::routing:
      return widgets::Glyph::phone;
    case SetupSection::answers:
      return widgets::Glyph::question;
    case SetupSection::services:
      return widgets::Glyph::tag;
    case SetupSection::staff:
      return widgets::Glyph::users;
    case SetupSection::calendar:
      return widgets::Glyph::calendar;
    case SetupSection::tools:
      return widgets::Glyph::wrench;
    case SetupSection::limits:
      return widgets::Glyph::shieldCheck;
    case SetupSection::transfers:
      return widgets::Glyph::phoneOutgoing;
    case SetupSection::outcomes:
      return widgets::Glyph::checkSquare;
  }
  return widgets::Glyph::info;
}

// The row's open or closed mark, which also tells assistive technology the state.
Gtk::Widget* expandMark(bool open) {
  // The picture itself is hidden from assistive technology; the open state is set on the tile that
  // carries it, through setExpanded.
  Gtk::Image* mark = widgets::makeGlyph(open ? widgets::Glyph::caretUp : widgets::Glyph::caretDown, 18);
  widgets::hideFromAssistiveTechnology(*mark);
  return mark;
}

}  // namespace

// The agent and the state are kept as references, and tap handlers write to the state later, so
// both must outlive this list.
SetupList::SetupList(std::shared_ptr<const AppLocalizations> texts, const InboundAgent& agent,
                     SetupListState& state, SetupListOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      agent_(agent),
      state_(state),
      options_(std::move(options)) {
  const AppLocalizations& t = *texts_;
  // Worked out when the state has no priorities yet. Later builds reuse them, so no row moves to
  // the other card while the agent is being edited.
  if (!state_.priorities) state_.priorities = setupPriorities(agent_);
  const std::optional<InboundAgentTemplate>& found = options_.found;
  // The general heading is used both when there is no template and when its title is empty.
  const std::string title = found && !InboundAgentTemplateLabels::displayCopy(*found, t).title.empty()
                                ? InboundAgentTemplateLabels::displayCopy(*found, t).title
                                : t.inboundAgentSetupPriorities();
  auto* header = Gtk::make_managed<widgets::AppSectionHeader>(title, nullptr, widgets::Insets{4, 8, 4, 8});
  widgets::markHeading(header->titleView());
  pack_start(*header, Gtk::PACK_SHRINK);
  std::vector<Gtk::Widget*> first;
  for (SetupSection section : *state_.priorities) first.push_back(row(section));
  auto* priorities = Gtk::make_managed<widgets::AppGroupedCard>(first, 60);
  widgets::setAutomationId(*priorities, "inbound_agent.setup.priorities");
  priorities->set_margin_bottom(16);
  pack_start(*priorities, Gtk::PACK_SHRINK);
  pack_start(*moreCard(), Gtk::PACK_SHRINK);
}

Gtk::Widget* SetupList::moreCard() {
  const AppLocalizations& t = *texts_;
  // Dereferences the priorities, so the constructor has to set them before it calls this method.
  const std::vector<SetupSection> others = otherSections(*state_.priorities);
  std::vector<std::string> preview;
  for (SetupSection section : morePreview(others)) preview.push_back(setupSectionTitle(section, t));
  std::string previewText;
  // The separator goes before each part but the first: A, B and C become "A · B · C". Without
  // titles the text stays empty and the tile gets no subtitle.
  for (const std::string& part : preview) previewText += (previewText.empty() ? "" : " · ") + part;
  std::vector<Gtk::Widget*> more;
  auto* moreTile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = widgets::Glyph::dotsThree,
                                     .title = t.inboundAgentMoreSettings(),
                                     .subtitle = state_.showMore || previewText.empty()
                                                     ? std::nullopt
                                                     : std::optional<std::string>(previewText),
                                     .trailing = expandMark(state_.showMore),
                                     .onTap = [this] {
                                       state_.showMore = !state_.showMore;
                                       // Called last, because it may replace this list and the
                                       // tile being tapped.
                                       options_.rebuild();
                                     }});
  moreTile->target().setExpanded(state_.showMore);
  widgets::setAutomationId(*moreTile, "inbound_agent.setup.more");
  more.push_back(moreTile);
  if (state_.showMore) {
    // While the card is closed these rows are not built and content is not called for them. A
    // section left open stays in expanded, so it is open again when the card is.
    for (SetupSection section : others) more.push_back(row(section));
  }
  auto* moreCard = Gtk::make_managed<widgets::AppGroupedCard>(more, 60);
  widgets::setAutomationId(*moreCard, "inbound_agent.setup.others");
  return moreCard;
}

Gtk::Widget* SetupList::row(SetupSection section) {
  const AppLocalizations& t = *texts_;
  const bool open = state_.expanded.contains(section);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  const std::string summary = setupSummary(section, agent_, t, options_.found);
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .icon = setupGlyph(section),
             .title = setupSectionTitle(section, t),
             .subtitle = open || summary.empty() ? std::nullopt : std::optional<std::string>(summary),
             .trailing = expandMark(open),
             .onTap =
                 [this, section] {
                   if (state_.expanded.contains(section)) {
                     state_.expanded.erase(section);
                   } else {
                     state_.expanded.insert(section);
                   }
                   options_.rebuild();
                 },
             .subtitleMaxLines = 2});
  tile->target().setExpanded(open);
  // The id uses what toString gives after its first 14 characters. substr throws std::out_of_range
  // on a shorter text, so a change to the form of those names changes or breaks these ids.
  widgets::setAutomationId(*tile, "inbound_agent.setup." + toString(section).substr(14));
  row->pack_start(*tile, Gtk::PACK_SHRINK);
  if (open) {
    // content is called for open rows alone and may return null, in which case the row is just its
    // tile.
    if (Gtk::Widget* content = options_.content(section)) {
      content->set_margin_start(16);
      content->set_margin_end(16);
      content->set_margin_bottom(16);
      row->pack_start(*content, Gtk::PACK_SHRINK);
    }
  }
  return row;
}

}  // namespace velmora::receptionist
