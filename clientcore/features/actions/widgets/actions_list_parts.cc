/*
 * Builds the list's building blocks as managed widgets that hold no fold state of their own:
 * whether a section or series is open comes in as `expanded`, and a tap calls a hook that is
 * expected to change that state and have the list built again. Tap and key handlers own copies of
 * the items and hooks they use, because they run after the builder has returned. seriesRow and
 * occurrenceLine are the two halves of makeSeriesTile, and their indents have to agree.
 */
#include "clientcore/features/actions/widgets/actions_list_parts.h"

#include <gtkmm/image.h>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/tap_target.h"

namespace velmora::actions {

namespace css = theme::css;
using theme::TextRole;
using widgets::Glyph;

namespace {

// Runs `remove` when the Delete key reaches `target`.
void deleteOnKey(widgets::TapTarget& target, std::function<void()> remove) {
  // The last argument, false, connects the handler ahead of the widget's default one. Returning
  // true ends the handling of the key there; other keys return false and go on as usual.
  target.signal_key_press_event().connect(
      [remove = std::move(remove)](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_Delete) return false;
        remove();
        return true;
      },
      false);
}

// The series' row: its icon, title, when and how often, and the count with a caret when it folds out.
Gtk::Widget* seriesRow(const AppLocalizations& t, const RecurringEventGroup& group, bool expanded,
                       bool showContact) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_margin_start(4);
  row->set_margin_end(16);
  row->set_size_request(-1, 56);
  auto* iconBox = Gtk::make_managed<Gtk::Box>();
  iconBox->set_size_request(48, 48);
  Gtk::Image* icon = widgets::makeGlyph(Glyph::calendarBlank, 24);
  theme::setCssClass(*icon, css::kTextSecondary);
  iconBox->set_center_widget(*icon);
  row->pack_start(*iconBox, Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  text->set_valign(Gtk::ALIGN_CENTER);
  text->pack_start(*widgets::makeDomainLabel(outsideDisplayText(group.title), TextRole::titleSmall,
                                             css::kTextPrimary, {.maxLines = 2}),
                   Gtk::PACK_SHRINK);
  // The line is put together around the recurrence text: the time goes in front, the contact
  // behind. With a recurrence of "Weekly" it grows from "Weekly" to "time · Weekly" to "time ·
  // Weekly · contact", and a part that is missing takes its separator with it.
  std::string details = group.recurrenceDisplay.value_or(t.dashboardActionItemTileRepeats());
  if (group.firstInstance.eventDateTime())
    details =
        formatOutcomeWhen(widgets::formatScopeOf(t), *group.firstInstance.eventDateTime()) + " · " + details;
  // The dereference below relies on isPersonalActor being true for an item without an actor.
  if (showContact && !isPersonalActor(group.firstInstance.actor))
    details +=
        " · " + PhoneNumberService::formatForDisplayLtr(outsideDisplayText(*group.firstInstance.actor));
  text->pack_start(
      *widgets::makeDomainLabel(details, TextRole::bodySmall, css::kTextSecondary, {.maxLines = 1}),
      Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  // A series of one occurrence has nothing to fold out, so it gets neither count nor caret, in
  // line with its tap, which opens the item.
  if (group.hasMultipleInstances()) {
    row->pack_start(*widgets::makeDomainLabel(
                        t.recurringSeriesTileInstanceCount(static_cast<std::int64_t>(group.instanceCount())),
                        TextRole::bodySmall, css::kTextTertiary),
                    Gtk::PACK_SHRINK);
    Gtk::Image* caret = widgets::makeGlyph(expanded ? Glyph::caretUp : Glyph::caretDown, 20);
    theme::setCssClass(*caret, css::kTextTertiary);
    row->pack_start(*caret, Gtk::PACK_SHRINK);
  }
  return row;
}

// One occurrence of an unfolded series: its time, indented under the series' title.
Gtk::Widget* occurrenceLine(const AppLocalizations& t, const ActionResponse& instance,
                            const SeriesTileHooks& hooks) {
  auto* line = Gtk::make_managed<widgets::TapTarget>();
  theme::setCssClass(*line, css::kRoundedTapTarget);
  // An occurrence without a date falls back on its title; the same text serves as the accessible
  // name.
  const std::string when = instance.eventDateTime()
                               ? formatOutcomeWhen(widgets::formatScopeOf(t), *instance.eventDateTime())
                               : instance.title;
  Gtk::Label* label =
      widgets::makeDomainLabel(when, TextRole::bodyMedium, css::kTextPrimary, {.maxLines = 1});
  // 60 lines the text up with the series' title in seriesRow: a start margin of 4, the icon box of
  // 48 and the row's spacing of 8. Change one of these and this has to follow.
  label->set_margin_start(60);
  label->set_margin_top(8);
  label->set_margin_bottom(8);
  line->add(*label);
  line->setRole(widgets::TapTarget::Role::button);
  widgets::setAccessibleName(*line, when);
  widgets::setAutomationId(*line, "actions.series.instance." + instance.id);
  // The item and the hook are copied, as `instance` refers into a group that may be gone by the
  // time of the tap.
  line->setOnTap([open = hooks.open, instance] { open(instance); });
  // false tells the hook that the key came from a single occurrence and not from the series' row.
  deleteOnKey(*line, [remove = hooks.remove, instance] { remove(instance, false); });
  return line;
}

}  // namespace

Gtk::Widget* listGap(int height) {
  auto* box = Gtk::make_managed<Gtk::Box>();
  // A width of -1 sets no minimum, so the gap takes up height alone.
  box->set_size_request(-1, height);
  return box;
}

Gtk::Label* sectionTitle(const std::string& text) {
  Gtk::Label* label =
      widgets::makeDomainLabel(text, TextRole::titleSmall, css::kTextPrimary, {.maxLines = 1});
  widgets::markHeading(*label);
  label->set_margin_top(24);
  label->set_margin_bottom(8);
  return label;
}

// `children` may be null while the section is folded, as it is touched only when `expanded` is
// true; an expanded section must be given a widget. `id` also ends up in the automation id, so it
// should differ between the sections of one list.
Gtk::Widget* makeFoldedSection(const std::string& title, bool expanded, std::size_t count,
                               std::function<void()> toggle, Gtk::Widget* children, const std::string& id) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* head = Gtk::make_managed<widgets::TapTarget>();
  theme::setCssClass(*head, css::kRoundedTapTarget);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_margin_start(8);
  row->set_margin_end(8);
  row->set_size_request(-1, 48);
  Gtk::Image* icon = widgets::makeGlyph(
      id.find("past") != std::string::npos ? Glyph::clockCounterClockwise : Glyph::checkCircle, 20);
  theme::setCssClass(*icon, css::kTextTertiary);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  row->pack_start(
      *widgets::makeDomainLabel(title, TextRole::titleSmall, css::kTextSecondary, {.maxLines = 1}),
      Gtk::PACK_EXPAND_WIDGET);
  // The count comes from the caller rather than from `children`, so a folded section whose rows
  // were never built can still show it.
  row->pack_start(*widgets::makeDomainLabel(std::to_string(count), TextRole::bodyMedium, css::kTextTertiary),
                  Gtk::PACK_SHRINK);
  Gtk::Image* caret = widgets::makeGlyph(expanded ? Glyph::caretUp : Glyph::caretDown, 20);
  theme::setCssClass(*caret, css::kTextTertiary);
  row->pack_start(*caret, Gtk::PACK_SHRINK);
  head->add(*row);
  head->setRole(widgets::TapTarget::Role::button);
  // The caret is only drawn; this puts the fold state on the target itself.
  head->setExpanded(expanded);
  widgets::setAccessibleName(*head, title);
  widgets::setAutomationId(*head, "actions.section." + id);
  head->setOnTap(std::move(toggle));
  column->pack_start(*head, Gtk::PACK_SHRINK);
  if (expanded) column->pack_start(*children, Gtk::PACK_SHRINK);
  return column;
}

Gtk::Widget* makeCallHeader(const AppLocalizations& t, const ActionResponse& item,
                            std::function<void(const std::string& callSid)> openConversation) {
  const bool hasCall = !item.callSid.empty();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_size_request(-1, 48);
  Gtk::Image* phone = widgets::makeGlyph(Glyph::phone, 16);
  theme::setCssClass(*phone, css::kTextTertiary);
  // The icon is made transparent rather than left out, so it keeps its width and the text starts
  // at the same place with or without a call.
  if (!hasCall) phone->set_opacity(0);
  row->pack_start(*phone, Gtk::PACK_SHRINK);
  if (!isPersonalActor(item.actor)) {
    const std::string actor = outsideDisplayText(*item.actor);
    // A name is shown as it is; only text that looks like a number goes through the phone
    // formatting.
    const bool number = looksLikePhoneNumber(actor);
    Gtk::Label* who =
        widgets::makeDomainLabel(number ? PhoneNumberService::formatForDisplayLtr(actor) : actor,
                                 TextRole::labelLarge, css::kTextPrimary, {.maxLines = 1});
    // A number is shown whole; the time beside it gives way first.
    if (number) who->set_ellipsize(Pango::ELLIPSIZE_NONE);
    row->pack_start(*who, Gtk::PACK_SHRINK);
  }
  const std::string when =
      formatOutcomeWhen(widgets::formatScopeOf(t),
                        std::chrono::time_point_cast<std::chrono::system_clock::duration>(item.createdAt));
  row->pack_start(
      *widgets::makeDomainLabel(when, TextRole::labelMedium, css::kTextSecondary, {.maxLines = 1}),
      Gtk::PACK_EXPAND_WIDGET);
  // Without a call there is nothing to open: the plain row is returned, with no chevron, no button
  // role and no tap handler.
  if (!hasCall) return row;
  Gtk::Image* chevron = widgets::makeGlyph(Glyph::caretRight, 16);
  theme::setCssClass(*chevron, css::kTextTertiary);
  row->pack_start(*chevron, Gtk::PACK_SHRINK);
  auto* target = Gtk::make_managed<widgets::TapTarget>();
  theme::setCssClass(*target, css::kRoundedTapTarget);
  target->add(*row);
  target->setRole(widgets::TapTarget::Role::button);
  widgets::setAccessibleName(*target, t.actionsOpenConversationLabel(when));
  // The id is copied out of `item`, which is only a reference to the caller's data.
  target->setOnTap([openConversation = std::move(openConversation), callSid = item.callSid] {
    openConversation(callSid);
  });
  return target;
}

Gtk::Widget* makeSeriesTile(const AppLocalizations& t, const RecurringEventGroup& group, bool expanded,
                            bool showContact, SeriesTileHooks hooks) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* head = Gtk::make_managed<widgets::TapTarget>();
  theme::setCssClass(*head, css::kRoundedTapTarget);
  // A series of one occurrence is not marked as foldable, since its tap opens the item instead of
  // folding.
  if (group.hasMultipleInstances()) head->setExpanded(expanded);
  head->add(*seriesRow(t, group, expanded, showContact));
  head->setRole(widgets::TapTarget::Role::button);
  widgets::setAccessibleName(*head, group.title);
  widgets::setAutomationId(*head, "actions.series." + group.seriesId);
  // The tap handler needs the occurrence count and the first instance later, when the caller's
  // group may no longer exist.
  const RecurringEventGroup kept = group;
  // `hooks` is copied here and not moved, because the Delete handler and the occurrence lines
  // below still use it.
  head->setOnTap([hooks, kept] {
    if (!kept.hasMultipleInstances()) {
      hooks.open(kept.firstInstance);
    } else {
      hooks.toggle();
    }
  });
  // The first instance stands for the whole series, and true tells the hook that the key was
  // pressed on the series' row. This also holds for a series of one.
  deleteOnKey(*head, [remove = hooks.remove, first = group.firstInstance] { remove(first, true); });
  column->pack_start(*head, Gtk::PACK_SHRINK);
  // `expanded` has no effect on a series of one occurrence.
  if (expanded && group.hasMultipleInstances()) {
    for (const ActionResponse& instance : group.instances)
      column->pack_start(*occurrenceLine(t, instance, hooks), Gtk::PACK_SHRINK);
  }
  return column;
}

}  // namespace velmora::actions
