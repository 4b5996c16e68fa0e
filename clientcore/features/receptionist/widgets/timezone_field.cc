/*
 * Puts a text field above a scrollable suggestion list and keeps the two in step. Typing reports
 * the stored form of the text and then rebuilds the rows, while a tapped row or Enter goes through
 * choose(), which writes the field, reports the identifier and closes the list. `shown_` holds the
 * zones behind the visible rows, and `choosing_` mutes the field's own handlers while choose() is
 * changing it.
 */
#include "clientcore/features/receptionist/widgets/timezone_field.h"

#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include <utility>

#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/features/receptionist/state/receptionist_profile_fields.h"

namespace velmora::receptionist {

using fields::tzDisplay;
using fields::tzStored;

TimezoneField::TimezoneField(std::shared_ptr<const AppLocalizations> texts, TimezoneFieldOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), texts_(std::move(texts)), options_(std::move(options)) {
  input_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{
                  .label = options_.label,
                  .controller = std::make_shared<widgets::TextController>(tzDisplay(options_.value)),
                  .hint = tzDisplay(texts_->commonTimezoneHint()),
                  .inputAction = widgets::InputAction::next,
                  .onChanged =
                      [this](const std::string& text) {
                        // The text set by choose() is not typing: handled here, it would be
                        // reported a second time and open the list again.
                        if (choosing_) return;
                        if (options_.onChanged) options_.onChanged(tzStored(text));
                        suggest(text);
                      },
                  .onSubmitted =
                      [this](const std::string&) {
                        // With no suggestions Enter does nothing more, as the typed text was
                        // already reported by onChanged.
                        if (!shown_.empty()) choose(shown_.front());
                      },
                  .autocorrect = false,
                  .suggestions = false});
  pack_start(*input_, Gtk::PACK_SHRINK);
  list_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  list_.set_propagate_natural_height(true);
  list_.set_max_content_height(200);
  rows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  list_.add(*rows_);
  // Keeps a show_all() on a parent from opening the empty list; suggest() lifts this once there
  // are rows.
  list_.set_no_show_all(true);
  widgets::setAutomationId(list_, "inbound_agent.timezone.suggestions");
  pack_start(list_, Gtk::PACK_SHRINK);
  // The list is there while the field has the keyboard.
  input_->editable().signal_focus_in_event().connect(
      [this](GdkEventFocus*) {
        if (!choosing_) suggest(input_->text());
        return false;
      },
      false);
  input_->editable().signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        // After the click that may be choosing a row.
        Glib::signal_idle().connect_once(sigc::track_obj(
            [this] {
              // Run when the main loop is idle, so get_focus() names the new holder: focus inside
              // the list keeps it open, anything else closes it. track_obj drops the call if the
              // field is destroyed first.
              Gtk::Window* top = dynamic_cast<Gtk::Window*>(get_toplevel());
              Gtk::Widget* focus = top ? top->get_focus() : nullptr;
              if (!focus || !focus->is_ancestor(list_)) hideSuggestions();
            },
            *this));
        return false;
      },
      false);
}

void TimezoneField::suggest(const std::string& text) {
  shown_ = fields::timezoneSuggestions(fields::availableTimezones(), text);
  widgets::clear(*rows_);
  if (shown_.empty()) {
    list_.hide();
    return;
  }
  const std::vector<std::string> names = fields::timezoneGenericNames(shown_, options_.ui);
  std::vector<Gtk::Widget*> tiles;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    // The row keeps its own copy, since hideSuggestions() empties `shown_` while the tap is still
    // being handled.
    const std::string zone = shown_[i];
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        *texts_, widgets::AppListTileOptions{
                     .title = tzDisplay(zone),
                     .subtitle = names[i].empty() ? std::nullopt : std::optional<std::string>(names[i]),
                     .onTap = [this, zone] { choose(zone); }});
    widgets::setAutomationId(*tile, "inbound_agent.timezone." + zone);
    tiles.push_back(tile);
  }
  auto* card = Gtk::make_managed<widgets::AppGroupedCard>(tiles, widgets::kDividerIndentPlain);
  rows_->pack_start(*card, Gtk::PACK_SHRINK);
  list_.set_no_show_all(false);
  list_.show_all();
}

void TimezoneField::hideSuggestions() {
  shown_.clear();
  list_.hide();
}

// `zone` may refer into `shown_` (Enter passes its front element), so it must not be read after
// hideSuggestions() has cleared that vector.
void TimezoneField::choose(const std::string& zone) {
  choosing_ = true;
  input_->controller().setText(tzDisplay(zone));
  if (options_.onChanged) options_.onChanged(zone);
  hideSuggestions();
  // The keyboard goes back to the field, without opening the list again.
  input_->editable().grab_focus();
  choosing_ = false;
}

}  // namespace velmora::receptionist
