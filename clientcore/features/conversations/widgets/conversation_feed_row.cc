/*
 * Builds a feed row as a tree of GTK widgets, and later refills the same tree for another
 * conversation. Building records the widgets that can change in a FeedRowParts, kept on the row's
 * outer box under kPartsKey; rebinding looks that record up and refuses when the new item needs a
 * different tree. Both paths go through bindRow, which sets texts, selection and callbacks. The
 * delete handlers are connected once, at building, and read the record when an event arrives, so a
 * refilled row offers to delete the conversation it shows by then.
 */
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
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/row_parts.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/features/conversations/widgets/collected_data_panel.h"

namespace velmora::conversations {
namespace {

using theme::TextRole;

constexpr const char* kPartsKey = "velmora-feed-row";

// What a row shows that a row of the same kind may show instead: the parts it changes, and what its actions
// act on.
struct FeedRowParts {
  // Set at building from conversationFeedRowKind and left alone by bindRow, since it describes the
  // tree and not the item. Empty means the row can't be refilled.
  std::string kind;
  widgets::TapTarget* target = nullptr;
  Gtk::Image* icon = nullptr;
  Gtk::Label* title = nullptr;
  Gtk::Label* summary = nullptr;
  // Null when the row was built with no contact or time to show.
  Gtk::Label* meta = nullptr;
  // The kind the icon shows now, which bindRow compares with the new item's.
  std::optional<ConversationKind> conversationKind;
  // Read by the Delete key and the context menu when they act.
  std::function<void()> onDelete;
  Gtk::Widget* menuHost = nullptr;
};

// Colours `widget` in `tone` instead of `was`, by the stylesheet's class of each: no rules of the row's own
// to parse for each row built or bound.
void tint(Gtk::Widget& widget, AppIconTone tone, std::optional<AppIconTone> was = std::nullopt) {
  // The old class goes first: if `was` equals `tone`, the class is removed and put back, where the
  // other order would leave the widget without it.
  if (was) theme::setCssClass(widget, widgets::ThemeColor::tone(*was).textClass(), false);
  theme::setCssClass(widget, widgets::ThemeColor::tone(tone).textClass());
}

}  // namespace

widgets::Glyph feedGlyphOf(IconGlyph icon) {
  // The cast can give a value that names no glyph, so the result counts only if the kit's list
  // holds it.
  const auto glyph = static_cast<widgets::Glyph>(static_cast<std::uint32_t>(icon.codePoint));
  const auto& all = widgets::allGlyphs();
  return std::find(all.begin(), all.end(), glyph) != all.end() ? glyph : widgets::Glyph::chatCircle;
}

Gtk::Label* feedLine(const std::string& text, TextRole role, std::string_view colour, int lines) {
  // A single line comes from not wrapping, so its maxLines stays 0; with `lines` 2 the label wraps
  // at words or characters and is cut with an ellipsis after the second line.
  return widgets::makeTextLabel(
      text, {.role = role,
             .colour = colour,
             .wrap = lines > 1 ? widgets::LabelWrap::wordsAndCharacters : widgets::LabelWrap::none,
             .maxLines = lines > 1 ? lines : 0,
             .ellipsize = true});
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
    // Leaves the switch for the return below, which gives the text for no summary.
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
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Without the pair, a number such
    // as +1 555 0100 could have its groups and plus sign reordered in a right-to-left line.
    meta = contact.phone ? "\u2066" + contact.displayName + "\u2069" : contact.displayName;
  }
  if (const auto& at = row.shown().createdAt) {
    const i18n::FormatScope scope = widgets::formatScopeOf(t);
    const std::string when = i18n::formatRelativeListTime(
        scope, std::chrono::time_point_cast<std::chrono::system_clock::duration>(*at));
    // With "Ann" and "Mon" this gives "Ann · Mon"; with one of the two missing the other stands
    // without a dot. With neither, the result is empty, and the row is built without this line.
    meta = meta.empty() ? when : meta + " \u00b7 " + when;
  }
  return meta;
}

// A conversation without a kind shows as a blue phone (see kindTone). bindRow compares the results
// of these two functions, so kinds that look alike cause no redrawing.
widgets::Glyph kindGlyph(const std::optional<ConversationKind>& kind) {
  return kind ? feedGlyphOf(conversationKindIcon(*kind)) : widgets::Glyph::phone;
}

AppIconTone kindTone(const std::optional<ConversationKind>& kind) {
  return kind ? conversationKindTone(*kind) : AppIconTone::blue;
}

Gtk::Image* kindIcon(const std::optional<ConversationKind>& kind) {
  Gtk::Image* icon = widgets::makeGlyph(kindGlyph(kind), 24);
  // Wider than the glyph's 24, and part of the sum behind the divider's margin in
  // conversationFeedRow.
  icon->set_size_request(28, -1);
  icon->set_valign(Gtk::ALIGN_START);
  tint(*icon, kindTone(kind));
  return icon;
}

// The title, the summary (with the mark of its state), the contact and time, and the outcome's badge.
Gtk::Widget* rowTexts(const AppLocalizations& t, const ConversationDetail& shown, const std::string& title,
                      const std::string& summary, const std::string& meta, FeedRowParts& parts) {
  const ConversationSummaryState state = shown.summaryState;
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  parts.title = feedLine(title, TextRole::titleSmall, theme::css::kTextPrimary);
  texts->pack_start(*parts.title, Gtk::PACK_SHRINK);
  auto* summaryRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (state == ConversationSummaryState::pending || state == ConversationSummaryState::unavailable) {
    Gtk::Image* mark = widgets::makeGlyph(
        state == ConversationSummaryState::pending ? widgets::Glyph::clock : widgets::Glyph::warningCircle,
        14);
    theme::setCssClass(*mark, theme::css::kTextTertiary);
    summaryRow->pack_start(*mark, Gtk::PACK_SHRINK);
  }
  // The mark, the number of lines and the colour are settled here and bindRow doesn't touch them,
  // which is why the summary's state is part of the row's kind.
  const bool twoLines = state == ConversationSummaryState::ready || state == ConversationSummaryState::none;
  parts.summary = feedLine(
      summary, TextRole::bodyMedium,
      state == ConversationSummaryState::ready ? theme::css::kTextSecondary : theme::css::kTextTertiary,
      twoLines ? 2 : 1);
  summaryRow->pack_start(*parts.summary, Gtk::PACK_EXPAND_WIDGET);
  texts->pack_start(*summaryRow, Gtk::PACK_SHRINK);
  if (!meta.empty()) {
    parts.meta = feedLine(meta, TextRole::bodySmall, theme::css::kTextTertiary);
    texts->pack_start(*parts.meta, Gtk::PACK_SHRINK);
  }
  // The badge isn't recorded in `parts`, so it can't be refilled. conversationFeedRowKind tests
  // the same condition to give such rows an empty kind; the two must change together.
  if (shown.isReceptionistCall() && !shown.outcome.empty()) {
    auto* badge = Gtk::make_managed<InboundOutcomeBadge>(t, shown.outcome);
    badge->set_margin_top(4);
    texts->pack_start(*badge, Gtk::PACK_SHRINK);
  }
  return texts;
}

// Delete and the context menu's item ask to delete the conversation the row shows when they act.
void offerDeletion(widgets::TapTarget& target, const AppLocalizations& t, const FeedRowParts& parts) {
  // Connected with `after` false, so the handler runs ahead of the widget's default one, and
  // returning true stops the event there. `parts` and `t` are held by reference and must outlive
  // the target.
  target.signal_key_press_event().connect(
      [&parts](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_Delete && event->keyval != GDK_KEY_KP_Delete) return false;
        if (parts.onDelete) parts.onDelete();
        return true;
      },
      false);
  // Without this bit in the event mask, GTK need not deliver button presses to the widget.
  target.add_events(Gdk::BUTTON_PRESS_MASK);
  target.signal_button_press_event().connect(
      [&t, &parts](GdkEventButton* event) {
        // Button 3 is the secondary button; other presses go on to the target's own handling.
        if (event->button != 3) return false;
        auto* menu = Gtk::make_managed<Gtk::Menu>();
        auto* remove = Gtk::make_managed<Gtk::MenuItem>(t.dashboardScreenDeleteConversationConfirm());
        // The callback is copied into the menu item, so a menu that is already open keeps acting
        // on the conversation it was opened for, even if the row is refilled meanwhile.
        remove->signal_activate().connect(parts.onDelete);
        menu->append(*remove);
        if (parts.menuHost) menu->attach_to_widget(*parts.menuHost);
        menu->show_all();
        menu->popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
        return true;
      },
      false);
}

}  // namespace

std::string conversationFeedRowKind(const ConversationRow& row, bool deletable) {
  const ConversationDetail& shown = row.shown();
  if (shown.isReceptionistCall() && !shown.outcome.empty()) return {};
  // A ready summary with a contact, in a deletable row with an id, gives "feed.rmd"; a pending one
  // with neither contact nor time, not deletable, gives "feed.p--". Each letter stands for
  // something that building fixes and bindRow can't add or remove.
  std::string kind = "feed.";
  switch (shown.summaryState) {
    case ConversationSummaryState::ready:
      kind += 'r';
      break;
    case ConversationSummaryState::pending:
      kind += 'p';
      break;
    case ConversationSummaryState::unavailable:
      kind += 'u';
      break;
    case ConversationSummaryState::none:
      kind += 'n';
      break;
  }
  // The contact and time's line, and the actions of deletion.
  kind += row.actor || shown.createdAt ? 'm' : '-';
  // The same test by which conversationFeedRow connects the delete handlers: a row built without
  // them would ignore the onDelete that bindRow stores.
  kind += deletable && !row.id.empty() ? 'd' : '-';
  return kind;
}

namespace {

// What a row of either making shows of its item and options: texts, icon, selection, names and actions.
void bindRow(FeedRowParts& parts, const AppLocalizations& t, const ConversationRow& row,
             FeedRowOptions options) {
  const ConversationDetail& shown = row.shown();
  // The starts only of the service's texts (long_text.h), as every label of them shows.
  const std::string title =
      shown.title.empty() ? t.conversationDetailTitleFallback() : widgets::shownTextStart(shown.title).text;
  const std::string summary = widgets::shownTextStart(summaryText(t, shown)).text;
  const std::string meta = metaText(t, row, options.resolver);
  // Each label is written only when its text differs, so refilling a row with an unchanged item
  // leaves the labels alone.
  if (parts.title->get_text() != title) parts.title->set_text(title);
  if (parts.summary->get_text() != summary) parts.summary->set_text(summary);
  if (parts.meta && parts.meta->get_text() != meta) parts.meta->set_text(meta);
  // Skipped while a row is being built, because kindIcon has already drawn this kind and the
  // record holds it.
  if (row.kind != parts.conversationKind) {
    if (kindGlyph(row.kind) != kindGlyph(parts.conversationKind))
      widgets::setGlyph(*parts.icon, kindGlyph(row.kind), 24);
    if (kindTone(row.kind) != kindTone(parts.conversationKind))
      tint(*parts.icon, kindTone(row.kind), kindTone(parts.conversationKind));
    // Written last, because the comparisons above and the class that tint removes depend on the
    // kind the icon had before.
    parts.conversationKind = row.kind;
  }
  widgets::TapTarget& target = *parts.target;
  theme::setCssClass(target, "selected", options.selected);
  // An unselected row passes no state at all, rather than false.
  target.setSelectedState(options.selected ? std::optional<bool>(true) : std::nullopt);
  widgets::setAccessibleName(target, title);
  widgets::setAccessibleDescription(target, summary + (meta.empty() ? "" : "\n" + meta));
  // Replaces the previous item's callback, so a tap on a refilled row opens the new conversation.
  target.setOnTap(std::move(options.onOpen));
  widgets::setAutomationId(target, "dashboard.row." + row.id);
  // Storing it is enough: the key and menu handlers read it from the record, and connecting them
  // again would make one key press ask twice.
  parts.onDelete = std::move(options.onDelete);
  parts.menuHost = options.menuHost;
}

}  // namespace

Gtk::Widget* conversationFeedRow(const AppLocalizations& t, const ConversationRow& row,
                                 FeedRowOptions options) {
  const ConversationDetail& shown = row.shown();
  // On the heap because the delete handlers keep a reference to it after this function returns.
  // conversationKind is filled in at once to match the icon made below.
  auto* parts =
      new FeedRowParts{.kind = conversationFeedRowKind(row, options.deletable), .conversationKind = row.kind};
  const std::string title = shown.title.empty() ? t.conversationDetailTitleFallback() : shown.title;
  const std::string meta = metaText(t, row, options.resolver);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  content->set_margin_start(16);
  content->set_margin_end(16);
  content->set_margin_top(12);
  content->set_margin_bottom(12);
  parts->icon = kindIcon(row.kind);
  content->pack_start(*parts->icon, Gtk::PACK_SHRINK);
  content->pack_start(*rowTexts(t, shown, title, summaryText(t, shown), meta, *parts),
                      Gtk::PACK_EXPAND_WIDGET);
  Gtk::Image* chevron = widgets::makeGlyph(widgets::Glyph::caretRight, 20);
  theme::setCssClass(*chevron, theme::css::kTextTertiary);
  chevron->set_valign(Gtk::ALIGN_CENTER);
  content->pack_start(*chevron, Gtk::PACK_SHRINK);

  auto* target = Gtk::make_managed<widgets::TapTarget>();
  parts->target = target;
  theme::setCssClass(*target, theme::css::kListTile);
  target->add(*content);
  target->setRole(widgets::TapTarget::Role::button);
  if (options.deletable && !row.id.empty()) offerDeletion(*target, t, *parts);
  // Adds what building left out: selection, accessible texts, automation id and callbacks.
  // `options` is moved here, so its other uses come before.
  bindRow(*parts, t, row, std::move(options));
  auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  holder->pack_start(*target, Gtk::PACK_SHRINK);
  auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  theme::setCssClass(*divider, theme::css::kRowDivider);
  // The content's margin of 16, the icon's width of 28 and the box's spacing of 16 make 60, where
  // the texts begin. A change to any of the three needs a change here.
  divider->set_margin_start(60);
  holder->pack_start(*divider, Gtk::PACK_SHRINK);
  // Kept on the holder, not the target, because the holder is what callers get and later hand to
  // rebindConversationFeedRow.
  widgets::keepRowParts(*holder, kPartsKey, parts);
  holder->show_all();
  return holder;
}

bool rebindConversationFeedRow(Gtk::Widget& widget, const AppLocalizations& t, const ConversationRow& row,
                               FeedRowOptions options) {
  auto* parts = widgets::rowPartsOf<FeedRowParts>(widget, kPartsKey);
  // The empty kind is refused before the comparison: two rows with badges both have an empty kind
  // and would otherwise match. The kind's 'm' says only that a contact or time exists, so the text
  // of that line is checked separately below.
  if (!parts || parts->kind.empty() || parts->kind != conversationFeedRowKind(row, options.deletable))
    return false;
  // The contact and time's line is there or not as the row was built.
  if ((parts->meta != nullptr) == metaText(t, row, options.resolver).empty()) return false;
  // Nothing has been changed up to here, so after a false return the row still shows its old item.
  bindRow(*parts, t, row, std::move(options));
  return true;
}

}  // namespace velmora::conversations
