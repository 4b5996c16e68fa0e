/*
 * Builds and reuses the rows of one day's list of calendar items. showItems turns the items into
 * looks, compares them with those already shown and lets the row list apply the difference; the
 * list then calls back for a new row, for a row's kind, or to show another item in a row it
 * already has. Each row has a parts record holding its current item, and the click handlers read
 * that record when pressed, so replacing the item redirects them without reconnecting. Reuse holds
 * only while the kind string covers everything about a row that rebinding leaves alone.
 */
#include "clientcore/features/calendar/widgets/day_agenda.h"

#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>

#include <chrono>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/row_changes.h"
#include "clientcore/core/widgets/row_parts.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::calendar {
namespace {

// The width of what leads a row: an action's done toggle, an event's dot.
constexpr int kLeadWidth = 50;

// A dot in an item's calendar colour, drawn.
class Dot : public Gtk::DrawingArea {
 public:
  Dot(std::optional<Argb> color, bool event) : color_(color), event_(event) {
    // As wide as an action's done toggle (an icon button: 48 and its 1-px border on each side), so that
    // the titles of events and actions start at one edge.
    set_size_request(kLeadWidth, 24);
    // The colour has no spoken equivalent here; the row's button carries the accessible name.
    widgets::hideFromAssistiveTechnology(*this);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const theme::AppColors& colors = theme::AppTheme::colorsOf(*this);
    // The OR forces full opacity, so a calendar colour stored without alpha still shows:
    // 0x00336699 becomes 0xFF336699. Without a colour, events get the secondary text tone and
    // other items the fainter tertiary one.
    const theme::Argb tone =
        color_ ? theme::Argb{*color_ | 0xFF000000u} : (event_ ? colors.textSecondary : colors.textTertiary);
    cr->set_source_rgba(tone.r(), tone.g(), tone.b(), tone.a());
    cr->arc(get_allocated_width() / 2.0, get_allocated_height() / 2.0, 5, 0, 2 * M_PI);
    cr->fill();
    return true;
  }

 private:
  std::optional<Argb> color_;
  bool event_;

 public:
  void show(std::optional<Argb> color, bool event) {
    // An unchanged dot skips the redraw, which is common when a row passes between items of one
    // calendar.
    if (color == color_ && event == event_) return;
    color_ = color;
    event_ = event;
    queue_draw();
  }
};

// The parts of an item's row that a row of the same kind shows another item in, and the item its presses
// act on.
struct RowParts {
  // A copy, replaced on rebinding. The click handlers pass this one on, not the item the row was
  // built with.
  CalendarItem item;
  // An event's dot, or an action's done toggle.
  Dot* dot = nullptr;
  // Set for actions only, as dot is for all other items; rebinding tells the two layouts apart by
  // this pointer.
  Gtk::Button* toggle = nullptr;
  Gtk::Label* title = nullptr;
  // Null when the item has no details, even if the row shows its overdue label.
  Gtk::Label* rest = nullptr;
  Gtk::Button* button = nullptr;
};

constexpr const char* kPartsKey = "velmora-agenda-row";

// What the row's second line says: the time of a timed event, the category, the place of an event.
std::vector<std::string> detailsOf(const i18n::FormatScope& scope, const CalendarItem& item) {
  // The order matters: the first entry is also read out in the button's accessible name, so a
  // timed event is announced with its time.
  std::vector<std::string> details;
  if (item.isEvent() && !item.isAllDay()) {
    // A range needs both an end and a positive duration; an event of 0 minutes, or with none
    // given, shows its start time alone.
    const std::optional<TimePoint> end = item.endDateTime();
    details.push_back(end && item.durationMinutes.value_or(0) > 0
                          ? i18n::formatTimeRange(scope, item.startTime, *end)
                          : i18n::formatClockTime(scope, item.startTime));
  }
  // Trimming comes first, so a category of blanks counts as none, and kUncategorized is left out
  // as well.
  const std::string category = widgets::trimmedText(item.category.value_or(""));
  if (!category.empty() && category != kUncategorized) details.push_back(category);
  if (item.isEvent() && item.location && !item.location->empty()) details.push_back(*item.location);
  return details;
}

// An action's toggle between done and open, for the item the row shows (a row handed on shows another
// action of its kind: done or open, overdue or not, alike).
Gtk::Button* doneToggle(const AppLocalizations& t, const CalendarItem& item, const AgendaRowActions& actions,
                        const RowParts& parts) {
  // Glyph, colour and tooltip are fixed here and not touched by rebinding, which is why
  // agendaRowKind includes the completed and overdue states. The handler keeps a reference to
  // parts, so the record must live as long as the button.
  auto* toggle = Gtk::make_managed<Gtk::Button>();
  const std::string tip = item.isCompleted() ? t.calendarActionMarkNotDone() : t.calendarActionMarkDone();
  toggle->add(
      *widgets::makeGlyph(item.isCompleted() ? widgets::Glyph::checkCircle : widgets::Glyph::record, 20));
  toggle->get_style_context()->add_class(std::string(theme::css::kIconButton));
  toggle->get_style_context()->add_class(std::string(
      item.isCompleted()                                                    ? theme::css::kSuccessText
      : item.isOverdue(i18n::localDateOf(std::chrono::system_clock::now())) ? theme::css::kDangerText
                                                                            : theme::css::kTextSecondary));
  toggle->set_tooltip_text(tip);
  widgets::setAccessibleName(*toggle, tip);
  toggle->signal_clicked().connect([done = actions.toggleDone, &parts] { done(parts.item); });
  return toggle;
}

}  // namespace

Gtk::Label* calendarLabel(const std::string& text, theme::TextRole role, std::string_view color) {
  return widgets::makeTextLabel(text, {.role = role, .colour = color, .wrap = widgets::LabelWrap::none});
}

Gtk::Widget* agendaRow(const AppLocalizations& t, const CalendarItem& item,
                       const std::map<std::string, Argb>& colors, const AgendaRowActions& actions) {
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  // On the heap because the handlers of both buttons hold its address after this function returns;
  // it is attached to the row under kPartsKey, where rebindAgendaRow finds it.
  auto* parts = new RowParts{.item = item};
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  widgets::keepRowParts(*row, kPartsKey, parts);
  row->set_margin_start(6);
  row->set_margin_end(12);
  if (item.isAction()) {
    parts->toggle = doneToggle(t, item, actions, *parts);
    row->pack_start(*parts->toggle, Gtk::PACK_SHRINK);
  } else {
    parts->dot = Gtk::make_managed<Dot>(item.indicatorColor(colors), item.isEvent());
    row->pack_start(*parts->dot, Gtk::PACK_SHRINK);
  }
  // The button sits beside the toggle rather than around it, so pressing the toggle does not also
  // open the item.
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_style_context()->add_class(std::string(theme::css::kListTile));
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  Gtk::Label* title =
      calendarLabel(item.title, theme::TextRole::titleSmall,
                    item.isCompleted() ? theme::css::kTextTertiary : theme::css::kTextPrimary);
  title->set_line_wrap(true);
  title->set_lines(2);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  // Rebinding changes only the title's text, so strike and colour stay with the row; a completed
  // and an open item must therefore differ in kind.
  if (item.isCompleted()) {
    Pango::AttrList attributes;
    Pango::Attribute strike = Pango::Attribute::create_attr_strikethrough(true);
    attributes.insert(strike);
    title->set_attributes(attributes);
  }
  parts->title = title;
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  const std::vector<std::string> details = detailsOf(scope, item);
  const bool overdue = item.isOverdue(i18n::localDateOf(std::chrono::system_clock::now()));
  if (overdue || !details.empty()) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    // This label is not kept in the parts, so a reused row can neither gain nor lose it.
    if (overdue)
      line->pack_start(
          *calendarLabel(t.dayItemsPanelOverdueLabel(), theme::TextRole::bodySmall, theme::css::kDangerText),
          Gtk::PACK_SHRINK);
    std::string joined;
    for (const std::string& detail : details) joined += (joined.empty() ? "" : " · ") + detail;
    if (!joined.empty()) {
      // The leading separator joins the text to the overdue label: an overdue action in category
      // "Work" gets " · Work" here, one that is not overdue gets "Work".
      Gtk::Label* rest = calendarLabel((overdue ? " · " : "") + joined, theme::TextRole::bodySmall,
                                       theme::css::kTextSecondary);
      rest->set_ellipsize(Pango::ELLIPSIZE_END);
      parts->rest = rest;
      line->pack_start(*rest, Gtk::PACK_EXPAND_WIDGET);
    }
    texts->pack_start(*line, Gtk::PACK_SHRINK);
  }
  body->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  // These glyphs are not recorded in the parts either, so each condition below needs its matching
  // digit in agendaRowKind.
  const auto trailing = [&](widgets::Glyph glyph) {
    Gtk::Image* image = widgets::makeGlyph(glyph, 16);
    image->get_style_context()->add_class(std::string(theme::css::kTextTertiary));
    widgets::hideFromAssistiveTechnology(*image);
    body->pack_start(*image, Gtk::PACK_SHRINK);
  };
  if (item.conferenceLink && !item.conferenceLink->empty()) trailing(widgets::Glyph::videoCamera);
  if (item.attendeeCount > 0) trailing(widgets::Glyph::users);
  if (item.recurring.value_or(false)) trailing(widgets::Glyph::repeat);
  button->add(*body);
  button->set_size_request(-1, 56);
  widgets::setAccessibleName(*button, details.empty() ? item.title : item.title + ", " + details.front());
  widgets::setAutomationId(*button, "calendar.item." + item.id);
  parts->button = button;
  button->signal_clicked().connect([open = actions.open, parts] { open(parts->item); });
  row->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

namespace {

// Gives a prefix and seven digits, one per condition. A timed event that is neither completed nor
// overdue, with attendees but no link or recurrence, gives "event.1000010". The fourth digit is 1
// when there are no details. A new optional part in agendaRow needs a digit here or an update in
// rebindAgendaRow.
std::string agendaRowKind(const AppLocalizations& t, const CalendarItem& item) {
  // Items of one kind have the same parts: an action's toggle looks as its state (done, overdue) says.
  const bool overdue = item.isOverdue(i18n::localDateOf(std::chrono::system_clock::now()));
  std::string kind = item.isAction() ? "action." : "event.";
  for (const bool part :
       {item.isEvent(), item.isCompleted(), overdue, detailsOf(widgets::formatScopeOf(t), item).empty(),
        item.conferenceLink && !item.conferenceLink->empty(), item.attendeeCount > 0,
        item.recurring.value_or(false)})
    kind += part ? '1' : '0';
  return kind;
}

// Puts another item into an existing row. Both checks run before anything is written, so a refused
// row still shows its old item intact.
bool rebindAgendaRow(const AppLocalizations& t, Gtk::Widget& row, const CalendarItem& item,
                     const std::map<std::string, Argb>& colors) {
  auto* parts = widgets::rowPartsOf<RowParts>(row, kPartsKey);
  if (!parts || item.isAction() != (parts->toggle != nullptr)) return false;
  const std::vector<std::string> details = detailsOf(widgets::formatScopeOf(t), item);
  // The details label is neither created nor removed here, so its presence must already match.
  if (!details.empty() != (parts->rest != nullptr)) return false;
  // From here on, both buttons act on the new item.
  parts->item = item;
  if (parts->dot) parts->dot->show(item.indicatorColor(colors), item.isEvent());
  parts->title->set_text(item.title);
  // Must join the details just as agendaRow does, or a reused row would read differently from a
  // new one.
  if (parts->rest) {
    std::string joined;
    for (const std::string& detail : details) joined += (joined.empty() ? "" : " · ") + detail;
    const bool overdue = item.isOverdue(i18n::localDateOf(std::chrono::system_clock::now()));
    parts->rest->set_text((overdue ? " · " : "") + joined);
  }
  // Name and id follow the item too; otherwise a screen reader would announce the previous one.
  widgets::setAccessibleName(*parts->button,
                             details.empty() ? item.title : item.title + ", " + details.front());
  widgets::setAutomationId(*parts->button, "calendar.item." + item.id);
  return true;
}

}  // namespace

DayAgenda::DayAgenda(std::shared_ptr<const AppLocalizations> texts, AgendaRowActions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), texts_(std::move(texts)), actions_(std::move(actions)) {
  // The callbacks read shown_ and colors_ at the time of the call, and an index past the end
  // yields no row, an empty kind or a refusal.
  rows_ = Gtk::make_managed<widgets::PageRows>([this](std::size_t index) -> Gtk::Widget* {
    if (index >= shown_.size()) return nullptr;
    Gtk::Widget* one = row(shown_[index].item, colors_);
    // GTK 3 widgets start hidden, so a new row has to be shown together with its children.
    one->show_all();
    return one;
  });
  // An event's row that scrolls away is handed to the next event's row of its kind, which shows its own
  // event in it.
  rows_->setRecycling(
      [this](std::size_t index) {
        return index < shown_.size() ? agendaRowKind(*texts_, shown_[index].item) : std::string();
      },
      [this](Gtk::Widget& row, std::size_t index) {
        return index < shown_.size() && rebindAgendaRow(*texts_, row, shown_[index].item, colors_);
      });
  widgets::setAutomationId(*rows_, "calendar.day.items");
  pack_start(head_, Gtk::PACK_SHRINK);
  pack_start(*rows_, Gtk::PACK_SHRINK);
  pack_start(state_, Gtk::PACK_SHRINK);
}

void DayAgenda::showItems(const std::vector<CalendarItem>& items, std::map<std::string, Argb> colors) {
  // The day's rows that look as they did stay (another day's are new).
  std::vector<Look> looks;
  looks.reserve(items.size());
  // The resolved colour is part of the look, so recolouring a calendar changes its items' rows
  // even when the items themselves are the same.
  for (const CalendarItem& item : items) looks.push_back({item, item.indicatorColor(colors)});
  // Must run before shown_ is replaced, since it compares the old looks with the new. The key
  // joins kind and id, so an action and an event sharing an id remain separate rows.
  const widgets::RowChanges changes = widgets::rowChanges(
      shown_, looks, [](const Look& look) { return look.item.kind + ":" + look.item.id; });
  // Both members are replaced before apply, because the row callbacks read them.
  shown_ = std::move(looks);
  colors_ = std::move(colors);
  rows_->apply(changes);
}

Gtk::Widget* DayAgenda::row(const CalendarItem& item, const std::map<std::string, Argb>& colors) const {
  return agendaRow(*texts_, item, colors, actions_);
}

// Fields the row does not draw, such as actor, count too: a row that stays keeps its stored item
// and hands it to the actions. A field left out here could reach them outdated.
bool DayAgenda::Look::operator==(const Look& other) const {
  const CalendarItem& a = item;
  const CalendarItem& b = other.item;
  // Equal if both are the same source or both are set with equal contents; one set and one unset
  // differ, and neither is dereferenced when unset.
  const bool sameSource = a.source == b.source || (a.source && b.source && *a.source == *b.source);
  return color == other.color && sameSource && a.id == b.id && a.kind == b.kind && a.title == b.title &&
         a.startTime == b.startTime && a.durationMinutes == b.durationMinutes && a.category == b.category &&
         a.actor == b.actor && a.status == b.status && a.allDay == b.allDay && a.recurring == b.recurring &&
         a.location == b.location && a.conferenceLink == b.conferenceLink && a.eventStatus == b.eventStatus &&
         a.attendeeCount == b.attendeeCount;
}

}  // namespace velmora::calendar
