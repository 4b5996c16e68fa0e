/*
 * Turns the outcome code and the raw key and value pairs of a receptionist's call into a card.
 * capturedFields drops blank values, sorts the rest and translates keys and values to shown text;
 * the panel keeps that result and can lay it out again without the record. Each size allocation or
 * change of text scale goes through relayOut, which picks stacked or two-column layout and, only
 * if the choice changed, queues layFields to rebuild the rows. collectedDataPanelFor is the entry
 * point that decides whether a record gets a panel at all.
 */
#include "clientcore/features/conversations/widgets/collected_data_panel.h"

#include <glibmm/main.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::conversations {
namespace {

using theme::TextRole;

// The position in this array is the sort rank. Keys that share a label stand next to each other,
// so their rows do too.
constexpr std::array<std::string_view, 10> kOrder = {
    "caller_name",      "callback_phone", "callback_number", "service_name", "service",
    "appointment_time", "start_iso",      "reason",          "message",      "urgency"};

// A key that is not listed gets the array's size as its rank: caller_name is 0, urgency is 9 and
// an unknown key is 10, which puts it after all the known ones.
std::size_t rank(const std::string& key) {
  const auto found = std::find(kOrder.begin(), kOrder.end(), key);
  return static_cast<std::size_t>(found - kOrder.begin());
}

// Known keys get a translated label. Any other key is made readable: "party_size" becomes "party
// size" and then "Party size". A key of underscores alone trims to nothing and is returned
// unchanged, so the label is not blank.
std::string labelOf(const AppLocalizations& t, const std::string& key) {
  if (key == "caller_name") return t.inboundCollectedCallerName();
  if (key == "callback_phone" || key == "callback_number") return t.inboundCollectedCallbackNumber();
  if (key == "service_name" || key == "service") return t.inboundCollectedService();
  if (key == "appointment_time" || key == "start_iso") return t.inboundCollectedAppointmentTime();
  if (key == "reason" || key == "message") return t.inboundCollectedMessage();
  if (key == "urgency") return t.inboundCollectedUrgency();
  std::string label = key;
  std::replace(label.begin(), label.end(), '_', ' ');
  label = utils::trimmedCopy(label);
  if (label.empty()) return key;
  // The cast matters because toupper is undefined for negative values, which a plain char may hold
  // for bytes outside ASCII.
  label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  return label;
}

// Times and phone numbers are formatted by key. A time that cannot be parsed is shown just as it
// was sent, so a free text such as "tomorrow morning" is not lost.
std::string valueOf(const std::string& key, const std::string& value) {
  if (key == "appointment_time" || key == "start_iso") {
    if (const auto at = utils::parseDateTime(value))
      return i18n::formatShortDateTimeWithWeekday(
          std::chrono::time_point_cast<std::chrono::system_clock::duration>(*at), false);
    return value;
  }
  if (key == "callback_phone" || key == "callback_number")
    return PhoneNumberService::formatForDisplayLtr(value);
  return value;
}

struct OutcomeStyle {
  std::string label;
  // Empty means the badge is drawn neutral, without a colour of its own.
  std::optional<widgets::ThemeColor> color;
  widgets::Glyph icon;
};

// Codes are compared exactly, including case, so "Escalated" would fall through to the last line
// and read as the other outcome.
OutcomeStyle styleOf(const AppLocalizations& t, const std::string& outcome) {
  using widgets::Glyph;
  using widgets::ThemeColor;
  if (outcome == "appointment_booked")
    return {t.inboundOutcomeAppointmentBooked(), ThemeColor::role(&theme::AppColors::success),
            Glyph::calendarCheck};
  if (outcome == "appointment_rescheduled")
    return {t.inboundOutcomeAppointmentRescheduled(), std::nullopt, Glyph::calendarBlank};
  if (outcome == "appointment_cancelled")
    return {t.inboundOutcomeAppointmentCancelled(), ThemeColor::role(&theme::AppColors::warning),
            Glyph::calendarX};
  if (outcome == "ai_system_error")
    return {t.inboundOutcomeAISystemError(), ThemeColor::role(&theme::AppColors::danger),
            Glyph::warningCircle};
  if (outcome == "message_taken") return {t.inboundOutcomeMessageTaken(), std::nullopt, Glyph::note};
  if (outcome == "escalated")
    return {t.inboundOutcomeEscalated(), ThemeColor::role(&theme::AppColors::warning), Glyph::phoneOutgoing};
  if (outcome == "caller_hung_up")
    return {t.inboundOutcomeCallerHungUp(), std::nullopt, Glyph::phoneDisconnect};
  if (outcome == "spam_dropped") return {t.inboundOutcomeSpamDropped(), std::nullopt, Glyph::shieldCheck};
  return {t.inboundOutcomeOther(), std::nullopt, Glyph::question};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> capturedFields(const AppLocalizations& t,
                                                                const CollectedData& data) {
  // Trimming is only the test for blankness; a kept value goes on with its own spaces.
  CollectedData kept;
  for (const auto& entry : data)
    if (!utils::trimmedCopy(entry.second).empty()) kept.push_back(entry);
  // The sort must be stable because all unknown keys tie at rank 10 and should keep the order they
  // came in. For example reason, x_note, caller_name (7, 10, 0) becomes caller_name, reason,
  // x_note.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& [key, value] : kept) fields.emplace_back(labelOf(t, key), valueOf(key, value));
  return fields;
}

// Returns null when there is nothing to show, so the caller must test the result before packing
// it. The panel is managed: the container it is added to owns it.
Gtk::Widget* collectedDataPanelFor(const AppLocalizations& texts, const ConversationDetail& record) {
  if (!record.isReceptionistCall()) return nullptr;
  if (record.outcome.empty() && record.collectedData.empty()) return nullptr;
  return Gtk::make_managed<InboundCollectedDataPanel>(texts, record.outcome, record.collectedData);
}

InboundOutcomeBadge::InboundOutcomeBadge(const AppLocalizations& t, const std::string& outcome) {
  const OutcomeStyle style = styleOf(t, outcome);
  widgets::AppStatusBadgeOptions options{.label = style.label, .icon = style.icon, .neutral = !style.color};
  if (style.color) options.color = *style.color;
  auto* badge = Gtk::make_managed<widgets::AppStatusBadge>(std::move(options));
  badge->set_halign(Gtk::ALIGN_START);
  pack_start(*badge, Gtk::PACK_SHRINK);
  widgets::setAutomationId(*this, "conversation.outcome");
}

InboundCollectedDataPanel::InboundCollectedDataPanel(const AppLocalizations& t, const std::string& outcome,
                                                     const CollectedData& data)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  const auto fields = capturedFields(t, data);
  // Values that are all blank pass the check in collectedDataPanelFor but leave no fields here.
  // The panel then stays empty and fieldsBox_ stays null, which relayOut allows for.
  if (outcome.empty() && fields.empty()) return;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* title = Gtk::make_managed<Gtk::Label>(t.inboundCollectedDataTitle());
  title->set_xalign(0);
  theme::applyTextRole(*title, TextRole::titleSmall);
  widgets::markHeading(*title);
  top->pack_start(*title, Gtk::PACK_SHRINK);
  if (!outcome.empty())
    top->pack_start(*Gtk::make_managed<InboundOutcomeBadge>(t, outcome), Gtk::PACK_SHRINK);
  content->pack_start(*top, Gtk::PACK_SHRINK);
  if (!fields.empty()) {
    fields_ = fields;
    fieldsBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    content->pack_start(*fieldsBox_, Gtk::PACK_SHRINK);
    // The width is not known yet, so this first pass uses the defaults: two columns with no
    // minimum label width. The first allocation corrects it.
    layFields();
    // Larger text may not change the panel's width; it still decides the layout.
    Gtk::Settings::get_default()->property_gtk_xft_dpi().signal_changed().connect(sigc::track_obj(
        [this] {
          // The settings object outlives the panel; track_obj drops this connection when the panel
          // is destroyed.
          queue_resize();
          relayOut(get_allocated_width());
        },
        *this));
  }
  pack_start(*Gtk::make_managed<widgets::AppCard>(*content), Gtk::PACK_SHRINK);
  widgets::setAutomationId(*this, "conversation.captured");
}

void InboundCollectedDataPanel::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  relayOut(allocation.get_width());
}

void InboundCollectedDataPanel::relayOut(int width) {
  // GTK reports a width of 1 before the first allocation, which says nothing about the layout.
  if (!fieldsBox_ || width <= 1) return;
  // Both limits are inclusive for columns: 360 px at scale 1.3 gives columns with a label width of
  // 90, while 359 px stacks.
  const bool stacked = width < kColumnsFrom || widgets::textScaleOf(*this) > kColumnsUpToTextScale;
  // The label column takes at least a quarter of the width.
  const int labelColumn = stacked ? 0 : width / 4;
  // Rebuilding the rows causes another allocation, and this test ends that cycle. The label width
  // is 0 while stacked, so going from 300 to 320 px rebuilds nothing.
  if (stacked == stacked_ && labelColumn == labelColumn_) return;
  stacked_ = stacked;
  labelColumn_ = labelColumn;
  // Not from inside the allocation of the fields themselves.
  const engine::AliveToken::Weak alive = alive_.weak();
  // The panel may be destroyed before the idle call runs, hence the weak token. Several queued
  // calls do no harm, as layFields reads the members as they are when it runs.
  Glib::signal_idle().connect_once([this, alive] {
    if (alive) layFields();
  });
}

// Needs fieldsBox_ to be set: the constructor has just created it, and relayOut returns early
// without it.
void InboundCollectedDataPanel::layFields() {
  widgets::clear(*fieldsBox_);
  // These two lambdas hide the functions of the same names above. The texts in fields_ are already
  // translated and formatted, so here they only become labels.
  const auto labelOf = [](const std::string& text) {
    Gtk::Label* name = widgets::makeTextLabel(
        text, {.role = TextRole::bodySmall, .colour = theme::css::kTextSecondary, .startOnly = true});
    name->set_valign(Gtk::ALIGN_START);
    return name;
  };
  const auto valueOf = [](const std::string& text) {
    Gtk::Label* shown =
        widgets::makeTextLabel(text, {.role = TextRole::bodyMedium, .selectable = true, .startOnly = true});
    shown->set_valign(Gtk::ALIGN_START);
    shown->set_hexpand(true);
    return shown;
  };
  if (stacked_) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    std::size_t index = 0;
    for (const auto& [label, value] : fields_) {
      auto* pair = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      pair->pack_start(*labelOf(label), Gtk::PACK_SHRINK);
      pair->pack_start(*valueOf(value), Gtk::PACK_SHRINK);
      // Read out as one item: the label, then the value.
      widgets::setAccessibleName(*pair, label);
      widgets::setAccessibleDescription(*pair, value);
      // Numbered from 0 in shown order. Single fields have ids only in this layout; the columns
      // have one id for the whole grid.
      widgets::setAutomationId(*pair, "conversation.captured.field." + std::to_string(index++));
      column->pack_start(*pair, Gtk::PACK_SHRINK);
    }
    fieldsBox_->pack_start(*column, Gtk::PACK_SHRINK);
  } else {
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_column_spacing(16);
    grid->set_row_spacing(8);
    int row = 0;
    for (const auto& [label, value] : fields_) {
      Gtk::Label* name = labelOf(label);
      name->set_line_wrap(false);
      // This is a minimum, not a fixed width: with wrapping off, a longer label widens the column.
      // The -1 leaves the height to the text.
      name->set_size_request(labelColumn_, -1);
      grid->attach(*name, 0, row);
      // The value column takes the rest of the width, so that a long value wraps within it.
      Gtk::Label* shown = valueOf(value);
      shown->set_hexpand(true);
      grid->attach(*shown, 1, row);
      ++row;
    }
    widgets::setAutomationId(*grid, "conversation.captured.columns");
    fieldsBox_->pack_start(*grid, Gtk::PACK_SHRINK);
  }
  // Later passes run after the panel is on screen, so the new widgets need showing explicitly.
  fieldsBox_->show_all();
}

}  // namespace velmora::conversations
