#include "clientcore/features/conversations/widgets/conversation_feed_row.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/box.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/markdown_markup.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/features/conversations/widgets/collected_data_panel.h"
#include "engine/async/subscription.h"

namespace velmora::conversations {
namespace {

using theme::TextRole;

// Colours `widget` with `colour` for as long as it lives, following the palette.
void tint(Gtk::Widget& widget, widgets::ThemeColor colour) {
  auto* watch = new engine::Subscription(widgets::followPalette(
      widget, [&widget, colour](const theme::AppColors& colors, theme::Brightness brightness) {
        widgets::setWidgetCss(widget, "color: " + colour.resolve(colors, brightness).css() + ";");
      }));
  widget.set_data("velmora-tint", watch, [](void* data) { delete static_cast<engine::Subscription*>(data); });
}

}  // namespace

widgets::Glyph feedGlyphOf(IconGlyph icon) {
  const auto glyph = static_cast<widgets::Glyph>(static_cast<std::uint32_t>(icon.codePoint));
  const auto& all = widgets::allGlyphs();
  return std::find(all.begin(), all.end(), glyph) != all.end() ? glyph : widgets::Glyph::chatCircle;
}

Gtk::Label* feedLine(const std::string& text, TextRole role, std::string_view colour, int lines) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  theme::applyTextRole(*label, role);
  theme::setCssClass(*label, colour);
  if (lines > 1) {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    label->set_lines(lines);
  }
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return label;
}

namespace {

// The summary's text (Markdown read as text), or the text of its state.
std::string summaryText(const AppLocalizations& t, const ConversationDetail& shown) {
  switch (shown.summaryState) {
    case ConversationSummaryState::ready:
      // The service writes the summary in Markdown: the preview reads its text, not its marks.
      return utils::markdownPlainText(shown.summary);
    case ConversationSummaryState::pending:
      return t.conversationSummaryInProgress();
    case ConversationSummaryState::unavailable:
      return t.conversationSummaryUnavailable();
    case ConversationSummaryState::none:
      break;
  }
  return t.dashboardScreenNoSummaryAvailable();
}

// The contact (a number kept left to right) and the time, as "contact · time".
std::string metaText(const AppLocalizations& t, const ConversationRow& row,
                     const ContactNameResolver& resolver) {
  std::string meta;
  if (const auto& actor = row.actor) {
    const ContactInfo contact = getContactInfo(*actor, resolver);
    meta = contact.phone ? "\u2066" + contact.displayName + "\u2069" : contact.displayName;
  }
  if (const auto& at = row.shown().createdAt) {
    const i18n::FormatScope scope = widgets::formatScopeOf(t);
    const std::string when = i18n::formatRelativeListTime(
        scope, std::chrono::time_point_cast<std::chrono::system_clock::duration>(*at));
    meta = meta.empty() ? when : meta + " \u00b7 " + when;
  }
  return meta;
}

Gtk::Image* kindIcon(const std::optional<ConversationKind>& kind) {
  Gtk::Image* icon =
      widgets::makeGlyph(kind ? feedGlyphOf(conversationKindIcon(*kind)) : widgets::Glyph::phone, 24);
  icon->set_size_request(28, -1);
  icon->set_valign(Gtk::ALIGN_START);
  const AppIconTone tone = kind ? conversationKindTone(*kind) : AppIconTone::blue;
  tint(*icon, widgets::ThemeColor::tone(tone));
  return icon;
}

// The title, the summary (with the mark of its state), the contact and time, and the outcome's badge.
Gtk::Widget* rowTexts(const AppLocalizations& t, const ConversationDetail& shown, const std::string& title,
                      const std::string& summary, const std::string& meta) {
  const ConversationSummaryState state = shown.summaryState;
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*feedLine(title, TextRole::titleSmall, theme::css::kTextPrimary), Gtk::PACK_SHRINK);
  auto* summaryRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (state == ConversationSummaryState::pending || state == ConversationSummaryState::unavailable) {
    Gtk::Image* mark = widgets::makeGlyph(
        state == ConversationSummaryState::pending ? widgets::Glyph::clock : widgets::Glyph::warningCircle,
        14);
    theme::setCssClass(*mark, theme::css::kTextTertiary);
    summaryRow->pack_start(*mark, Gtk::PACK_SHRINK);
  }
  const bool twoLines = state == ConversationSummaryState::ready || state == ConversationSummaryState::none;
  summaryRow->pack_start(*feedLine(summary, TextRole::bodyMedium,
                                   state == ConversationSummaryState::ready ? theme::css::kTextSecondary
                                                                            : theme::css::kTextTertiary,
                                   twoLines ? 2 : 1),
                         Gtk::PACK_EXPAND_WIDGET);
  texts->pack_start(*summaryRow, Gtk::PACK_SHRINK);
  if (!meta.empty())
    texts->pack_start(*feedLine(meta, TextRole::bodySmall, theme::css::kTextTertiary), Gtk::PACK_SHRINK);
  if (shown.isReceptionistCall() && !shown.outcome.empty()) {
    auto* badge = Gtk::make_managed<InboundOutcomeBadge>(t, shown.outcome);
    badge->set_margin_top(4);
    texts->pack_start(*badge, Gtk::PACK_SHRINK);
  }
  return texts;
}

// Delete and the context menu's item ask to delete the row's conversation.
void offerDeletion(widgets::TapTarget& target, const AppLocalizations& t, const FeedRowOptions& options) {
  target.signal_key_press_event().connect(
      [onDelete = options.onDelete](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_Delete && event->keyval != GDK_KEY_KP_Delete) return false;
        onDelete();
        return true;
      },
      false);
  target.add_events(Gdk::BUTTON_PRESS_MASK);
  target.signal_button_press_event().connect(
      [&t, onDelete = options.onDelete, host = options.menuHost](GdkEventButton* event) {
        if (event->button != 3) return false;
        auto* menu = Gtk::make_managed<Gtk::Menu>();
        auto* remove = Gtk::make_managed<Gtk::MenuItem>(t.dashboardScreenDeleteConversationConfirm());
        remove->signal_activate().connect(onDelete);
        menu->append(*remove);
        if (host) menu->attach_to_widget(*host);
        menu->show_all();
        menu->popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
        return true;
      },
      false);
}

}  // namespace

Gtk::Widget* conversationFeedRow(const AppLocalizations& t, const ConversationRow& row,
                                 FeedRowOptions options) {
  const ConversationDetail& shown = row.shown();
  const std::string title = shown.title.empty() ? t.conversationDetailTitleFallback() : shown.title;
  const std::string summary = summaryText(t, shown);
  const std::string meta = metaText(t, row, options.resolver);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  content->set_margin_start(16);
  content->set_margin_end(16);
  content->set_margin_top(12);
  content->set_margin_bottom(12);
  content->pack_start(*kindIcon(row.kind), Gtk::PACK_SHRINK);
  content->pack_start(*rowTexts(t, shown, title, summary, meta), Gtk::PACK_EXPAND_WIDGET);
  Gtk::Image* chevron = widgets::makeGlyph(widgets::Glyph::caretRight, 20);
  theme::setCssClass(*chevron, theme::css::kTextTertiary);
  chevron->set_valign(Gtk::ALIGN_CENTER);
  content->pack_start(*chevron, Gtk::PACK_SHRINK);

  auto* target = Gtk::make_managed<widgets::TapTarget>();
  theme::setCssClass(*target, theme::css::kListTile);
  target->add(*content);
  target->setRole(widgets::TapTarget::Role::button);
  theme::setCssClass(*target, "selected", options.selected);
  target->setSelectedState(options.selected ? std::optional<bool>(true) : std::nullopt);
  widgets::setAccessibleName(*target, title);
  widgets::setAccessibleDescription(*target, summary + (meta.empty() ? "" : "\n" + meta));
  target->setOnTap(options.onOpen);
  widgets::setAutomationId(*target, "dashboard.row." + row.id);
  if (options.deletable && !row.id.empty()) offerDeletion(*target, t, options);
  auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  holder->pack_start(*target, Gtk::PACK_SHRINK);
  auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  theme::setCssClass(*divider, theme::css::kRowDivider);
  divider->set_margin_start(60);
  holder->pack_start(*divider, Gtk::PACK_SHRINK);
  holder->show_all();
  return holder;
}

}  // namespace velmora::conversations
