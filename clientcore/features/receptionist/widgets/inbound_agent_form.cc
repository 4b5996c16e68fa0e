/*
 * Builds the input widgets of the receptionist editor and routes what is typed back out. A field
 * made by field() copies the editor's current agent on a change, applies the text to the copy and
 * sends it through the edited hook; minute and calendar fields hand their value to the caller's
 * callback instead. Two registries describe the present build: the fields by error id and the
 * suggestion list models. reset() empties both and has to come before the widgets of a new build,
 * while the calendars last received outlive it, so new calendar fields start out filled.
 */
#include "clientcore/features/receptionist/widgets/inbound_agent_form.h"

#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_text_field.h"

namespace velmora::receptionist {
namespace {

// The one column of a calendar suggestion list: the calendar's name.
class CalendarColumns : public Gtk::TreeModelColumnRecord {
 public:
  CalendarColumns() { add(name); }
  Gtk::TreeModelColumn<Glib::ustring> name;
};

// One record has to serve both the creation of the lists and the access to their rows, since a
// column gets its index when it is added to its record. As a local static it is built at first use
// rather than at program start, when GLib's types may not be set up yet.
const CalendarColumns& calendarColumns() {
  static const CalendarColumns columns;
  return columns;
}

// Refills the list in place: a completion that has it as its model keeps the same object and so
// sees the new rows.
void fillCalendarList(const Glib::RefPtr<Gtk::ListStore>& list,
                      const std::vector<staff::CalendarSuggestion>& suggestions) {
  list->clear();
  for (const staff::CalendarSuggestion& one : staff::matchingCalendars(suggestions, ""))
    (*list->append())[calendarColumns().name] = one.name;
}

}  // namespace

// The button's child is a box and not GTK's own label, hence the accessible name set by hand. The
// pointer is a managed widget: the container it is added to owns it.
Gtk::Button* labelledButton(const std::string& label, std::string_view style, const std::string& id,
                            std::optional<widgets::Glyph> icon) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class(std::string(style));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (icon) content->pack_start(*widgets::makeGlyph(*icon, 16), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  button->add(*content);
  widgets::setAccessibleName(*button, label);
  widgets::setAutomationId(*button, id);
  return button;
}

Gtk::Widget* rowDivider() {
  auto* divider = Gtk::make_managed<Gtk::Separator>();
  divider->set_margin_top(12);
  divider->set_margin_bottom(12);
  return divider;
}

Gtk::Button* rowRemoveButton(const std::string& label, const std::string& id) {
  auto* remove = Gtk::make_managed<Gtk::Button>();
  remove->get_style_context()->add_class(std::string(theme::css::kIconButton));
  widgets::setGlyphOnly(*remove, widgets::Glyph::trash, 20, label);
  // Keeps the button at the top of a row that is taller than it, instead of stretched over the
  // row's height.
  remove->set_valign(Gtk::ALIGN_START);
  widgets::setAutomationId(*remove, id);
  return remove;
}

// The separator depends on the text so far and not on the position: {"a", "b"} gives "a, b", while
// {"", "b"} gives "b" because nothing precedes the second entry yet.
std::string joinedEntries(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

InboundAgentForm::InboundAgentForm(std::shared_ptr<const AppLocalizations> texts,
                                   engine::ProviderContainer& container, engine::Ref& ref,
                                   InboundAgentFormHooks hooks)
    : texts_(std::move(texts)), container_(container), ref_(ref), hooks_(std::move(hooks)) {}

// False as well while no agent is loaded; a missing template id counts the same as an empty one.
bool InboundAgentForm::usesTemplate() {
  return editor().agent() && !editor().agent()->templateId.value_or("").empty();
}

// Drops pointers and references without destroying a widget. Left in place, the raw pointers in
// fields_ would dangle once the widgets of the previous build are gone.
void InboundAgentForm::reset() {
  fields_.clear();
  calendarLists_.clear();
}

Gtk::Widget* InboundAgentForm::section(const std::string& title, Gtk::Widget& content,
                                       const std::string& id) {
  auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  if (usesTemplate()) {
    // In the settings list the row above gives the heading and the card.
    frame->pack_start(content, Gtk::PACK_SHRINK);
    widgets::setAutomationId(*frame, "inbound_agent.section." + id);
    return frame;
  }
  auto* header = Gtk::make_managed<widgets::AppSectionHeader>(title, nullptr, widgets::Insets{4, 8, 4, 8});
  frame->pack_start(*header, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<widgets::AppCard>(content);
  frame->pack_start(*card, Gtk::PACK_SHRINK);
  widgets::setAutomationId(*frame, "inbound_agent.section." + id);
  return frame;
}

// `fieldId` is kept as a bare pointer in the change handler, so it must stay valid as long as the
// field does, as a string literal does. The error is read once, when the field is made.
widgets::AppTextField* InboundAgentForm::field(const std::string& label, const std::string& value,
                                               const std::string& id,
                                               std::function<void(InboundAgent&, const std::string&)> apply,
                                               const char* fieldId, int lines,
                                               std::optional<std::string> hint,
                                               std::optional<std::string> helper) {
  auto controller = std::make_shared<widgets::TextController>(value);
  auto* input = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{
                  .label = label,
                  .controller = controller,
                  .hint = std::move(hint),
                  .helper = std::move(helper),
                  .error = fieldId ? editor().errorOf(fieldId) : std::nullopt,
                  .inputAction = widgets::InputAction::next,
                  .maxLines = lines,
                  .onChanged = [this, apply = std::move(apply), fieldId](const std::string& text) {
                    if (!editor().agent()) return;
                    // Copied at the moment of typing, not when the field was built; otherwise this
                    // edit would undo those made through other fields since.
                    InboundAgent next = *editor().agent();
                    apply(next, text);
                    edited(std::move(next), fieldId);
                  }});
  widgets::setAutomationId(*input, "inbound_agent.field." + id);
  // A second field with the same error id takes the place of the first here.
  if (fieldId) fields_[fieldId] = input;
  return input;
}

widgets::AppTextField* InboundAgentForm::minutesField(const std::string& label, std::int64_t value,
                                                      bool zeroShown, const std::string& automationId,
                                                      std::function<void(std::int64_t)> onChanged,
                                                      std::int64_t whenEmpty) {
  // A value of 0 starts as an empty field unless `zeroShown` is set, when it reads "0"; 15 reads
  // "15" either way.
  auto controller = std::make_shared<widgets::TextController>(value > 0 || zeroShown ? std::to_string(value)
                                                                                     : std::string());
  auto* input = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{
                  .label = label,
                  .controller = controller,
                  .keyboardType = widgets::KeyboardType::number,
                  .inputAction = widgets::InputAction::next,
                  .inputFormatters = {widgets::digitsOnlyFormatter(), widgets::lengthLimitFormatter(6)},
                  .onChanged = [onChanged = std::move(onChanged), whenEmpty](const std::string& text) {
                    // The empty text is handled first because stoll throws on it. The formatters
                    // keep the rest to six digits, so the largest value is 999999, far inside the
                    // range.
                    onChanged(text.empty() ? whenEmpty : std::stoll(text));
                  }});
  // Room for the six digits it takes, no more: an entry's own least width (150 px) would hold two minute
  // fields side by side wider than a compact window.
  if (Gtk::Entry* entry = input->entry()) entry->set_width_chars(6);
  widgets::setAutomationId(*input, automationId);
  return input;
}

// The callback receives the text of the field; nothing here ties that text back to a calendar's
// id, which is left to the caller.
widgets::AppTextField* InboundAgentForm::calendarNameField(
    const std::string& id, const std::string& name, const std::string& label, const std::string& helper,
    const std::string& automationId, std::function<void(const std::string&)> onChanged) {
  auto controller = std::make_shared<widgets::TextController>(name.empty() ? id : name);
  auto* input = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = label,
                                           .controller = controller,
                                           .helper = helper,
                                           .inputAction = widgets::InputAction::next,
                                           .onChanged = std::move(onChanged),
                                           .autocorrect = false});
  widgets::setAutomationId(*input, automationId);
  if (Gtk::Entry* entry = input->entry()) {
    Glib::RefPtr<Gtk::ListStore> list = Gtk::ListStore::create(calendarColumns());
    // Filled from the calendars already received, then registered, so that suggestions arriving
    // later reach this field too.
    fillCalendarList(list, calendars_);
    calendarLists_.push_back(list);
    Glib::RefPtr<Gtk::EntryCompletion> completion = Gtk::EntryCompletion::create();
    completion->set_model(list);
    completion->set_text_column(calendarColumns().name);
    // GTK's default of one character would keep an empty field from offering anything.
    completion->set_minimum_key_length(0);
    completion->set_popup_single_match(true);
    // Any calendar whose name holds what is typed, whatever its case; all of them for an empty field.
    completion->set_match_func([](const Glib::ustring& typed, const Gtk::TreeModel::const_iterator& row) {
      const Glib::ustring name = (*row)[calendarColumns().name];
      // Wraps the row's name in a list of one, so the popup filters with the same function that
      // fills the list; a result that isn't empty means the row matches. GTK's own matching would
      // accept just names that begin with the typed text.
      return !staff::matchingCalendars({{name, name, "internal"}}, typed.raw()).empty();
    });
    entry->set_completion(completion);
    // Refilters with the current text as soon as the field gets the focus, before a key is
    // pressed. The handler runs ahead of the entry's own and returns false so that normal focus
    // handling still follows. The captured entry is the one that emits the signal, so the pointer
    // is valid whenever this runs.
    entry->signal_focus_in_event().connect(
        [entry](GdkEventFocus*) {
          if (Glib::RefPtr<Gtk::EntryCompletion> shown = entry->get_completion()) shown->complete();
          return false;
        },
        false);
  }
  return input;
}

void InboundAgentForm::showCalendarSuggestions(const std::vector<staff::CalendarSuggestion>& calendars) {
  // An equal list leaves the models untouched, so an open popup isn't emptied and refilled for
  // nothing.
  if (calendars == calendars_) return;
  calendars_ = calendars;
  for (const Glib::RefPtr<Gtk::ListStore>& list : calendarLists_) fillCalendarList(list, calendars_);
}

}  // namespace velmora::receptionist
