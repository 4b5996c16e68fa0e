/*
 * Stacks a heading with copy and share buttons over a card whose content follows the summary's
 * state. A ready summary becomes a Markdown widget that gets the openLink hook; the other states
 * become a selectable label, with a mark before it for pending and unavailable. The section is
 * built for one record and has no way to refill it, so a changed state needs a new section.
 */
#include "clientcore/features/conversations/widgets/conversation_summary_section.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/markdown_text.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::conversations {
namespace {

using theme::TextRole;

Gtk::Button* iconButton(widgets::Glyph glyph, const std::string& tooltip, const std::string& id) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  // The button shows a glyph and no text, so the tooltip carries the words for what it does.
  widgets::setGlyphOnly(*button, glyph, 20, tooltip);
  theme::setCssClass(*button, theme::css::kIconButton);
  widgets::setAutomationId(*button, id);
  // With GTK's default alignment the button would stretch to the full height of its row.
  button->set_valign(Gtk::ALIGN_CENTER);
  return button;
}

Gtk::Widget* summaryHeading(const AppLocalizations& t, const SummarySectionHooks& hooks) {
  auto* tools = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* copy =
      iconButton(widgets::Glyph::copy, t.conversationDetailCopyConversation(), "conversation.detail.copy");
  // The hook is copied because `hooks` is a reference that ends with the building of the section,
  // while the button lives on. An empty hook leaves a button that does nothing. Share works the
  // same way.
  copy->signal_clicked().connect([onCopy = hooks.onCopy] {
    if (onCopy) onCopy();
  });
  tools->pack_start(*copy, Gtk::PACK_SHRINK);
  auto* share = iconButton(widgets::Glyph::paperPlaneTilt, t.conversationDetailShareConversation(),
                           "conversation.detail.share");
  share->signal_clicked().connect([onShare = hooks.onShare] {
    if (onShare) onShare();
  });
  tools->pack_start(*share, Gtk::PACK_SHRINK);
  auto* heading = Gtk::make_managed<widgets::AppSectionHeader>(t.callShareSectionSummary(), tools,
                                                               widgets::Insets{0, 0, 0, 4});
  widgets::markHeading(heading->titleView());
  return heading;
}

// The text shown in place of a summary that is not ready.
std::string stateText(const AppLocalizations& t, ConversationSummaryState state) {
  switch (state) {
    // A ready summary has no state text: conversationSummarySection draws its Markdown and doesn't
    // call this function, so the empty string at the end is just a fallback.
    case ConversationSummaryState::ready:
      break;
    case ConversationSummaryState::pending:
      return t.conversationSummaryInProgress();
    case ConversationSummaryState::unavailable:
      return t.conversationSummaryUnavailable();
    case ConversationSummaryState::none:
      return t.dashboardScreenNoSummaryAvailable();
  }
  return {};
}

}  // namespace

Gtk::Label* detailTextLabel(const std::string& text, TextRole role, std::string_view colour) {
  return widgets::makeTextLabel(text, {.role = role, .colour = colour, .startOnly = true});
}

Gtk::Widget* conversationSummarySection(const AppLocalizations& t, const ConversationDetail& record,
                                        SummarySectionHooks hooks) {
  auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  section->pack_start(*summaryHeading(t, hooks), Gtk::PACK_SHRINK);
  const ConversationSummaryState state = record.summaryState;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (state == ConversationSummaryState::pending || state == ConversationSummaryState::unavailable) {
    Gtk::Image* mark = widgets::makeGlyph(
        state == ConversationSummaryState::pending ? widgets::Glyph::clock : widgets::Glyph::warningCircle,
        16);
    theme::setCssClass(*mark, theme::css::kTextSecondary);
    // Keeps the mark beside the first line when the text wraps; centred, it would drift down as
    // the text grows.
    mark->set_valign(Gtk::ALIGN_START);
    row->pack_start(*mark, Gtk::PACK_SHRINK);
  }
  Gtk::Widget* summary = nullptr;
  if (state == ConversationSummaryState::ready) {
    // The service writes the summary in Markdown: drawn as the AI chat draws its replies.
    summary = Gtk::make_managed<widgets::MarkdownText>(
        record.summary, widgets::MarkdownTextOptions{.texts = &t, .openLink = std::move(hooks.openLink)});
  } else {
    auto* label = detailTextLabel(stateText(t, state), TextRole::bodyMedium, theme::css::kTextSecondary);
    // Lets the user mark and copy the state's text, which a GTK label doesn't allow by default.
    label->set_selectable(true);
    summary = label;
  }
  // Set on whichever widget was made, so the summary is found under the same id in every state.
  widgets::setAutomationId(*summary, "conversation.detail.summary");
  row->pack_start(*summary, Gtk::PACK_EXPAND_WIDGET);
  section->pack_start(*Gtk::make_managed<widgets::AppCard>(*row), Gtk::PACK_SHRINK);
  return section;
}

}  // namespace velmora::conversations
