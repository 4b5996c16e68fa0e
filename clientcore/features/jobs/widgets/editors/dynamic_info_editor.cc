/*
 * Keeps an ordered list of variable names, gives each one a text field and reports names and
 * values to the owner through onChanged. keys_ holds the order, controllers_ the text and fields_
 * the widgets now on screen; render() throws the widgets away and builds them again from the other
 * two, so typed text outlives a rebuild. A change to the list therefore updates keys_ and
 * controllers_ first, then calls render() and, where the user made the change, emit() last. Typing
 * in a value field rebuilds nothing: it refreshes that field's helper text and reports.
 */
#include "clientcore/features/jobs/widgets/editors/dynamic_info_editor.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/jobs/state/template_variables.h"
#include "clientcore/features/jobs/widgets/editors/job_form_labels.h"

namespace velmora::jobs {
namespace {

// Plain comparisons rather than the locale-dependent character functions: a negative char, such as
// a byte of a UTF-8 letter, simply matches nothing.
bool isSpaceOrHyphen(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '-';
}

// ASCII only, so a name with an accented letter is refused: none of the bytes of its UTF-8 form
// pass.
bool isKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The button shows only an image, so the tooltip text also serves as its name for assistive
// technology.
Gtk::Button* iconButton(widgets::Glyph glyph, const std::string& tooltip, const std::string& id) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image(*widgets::makeGlyph(glyph, 20));
  button->get_style_context()->add_class(std::string(theme::css::kIconButton));
  button->set_tooltip_text(tooltip);
  widgets::setAccessibleName(*button, tooltip);
  widgets::setAutomationId(*button, id);
  return button;
}

}  // namespace

// Builds the key in one pass and checks it afterwards. "Due - date" becomes "Due_date", because
// the three characters between the words form one run. An underscore that was typed is not part of
// a run: "a_ b" gives "a__b". Case is kept, so "Name" and "name" are different keys.
std::optional<std::string> variableKeyFromName(std::string_view typed, const std::set<std::string>& taken) {
  const std::string trimmed = utils::trimmedCopy(typed);
  if (trimmed.empty()) return std::nullopt;
  std::string key;
  for (std::size_t i = 0; i < trimmed.size();) {
    // The inner loop consumes the whole run before one underscore is added; it always advances at
    // least once, so the outer loop, which has no increment of its own, cannot stall.
    if (isSpaceOrHyphen(trimmed[i])) {
      while (i < trimmed.size() && isSpaceOrHyphen(trimmed[i])) ++i;
      key += '_';
      continue;
    }
    key += trimmed[i++];
  }
  // The check on taken names comes after the conversion: with "due_date" taken, typing "due date"
  // is refused too.
  if (!std::all_of(key.begin(), key.end(), isKeyCharacter) || taken.count(key)) return std::nullopt;
  return key;
}

DynamicInfoEditor::DynamicInfoEditor(std::shared_ptr<const AppLocalizations> texts,
                                     DynamicInfoEditorOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), texts_(std::move(texts)), options_(std::move(options)) {
  widgets::setAutomationId(*this, "job_form.variables");
  // From here on keys_ is the current list; options_.keys and options_.values only supply the
  // starting state.
  keys_ = options_.keys;
  // Each key needs its controller before render() runs, since render() and emit() look it up with
  // operator[], which would insert a null pointer for a key that has none.
  for (const std::string& key : keys_) {
    const auto value = options_.values.find(key);
    controllers_[key] =
        std::make_shared<widgets::TextController>(value == options_.values.end() ? "" : value->second);
  }
  render();
  // An explicit keyToFocus wins over the missing key; the missing key still shows its error either
  // way.
  const std::optional<std::string> focus = options_.keyToFocus ? options_.keyToFocus : options_.missingKey;
  if (focus) {
    const std::string key = *focus;
    // The focus waits for the main loop to be idle, because during construction the editor is not
    // yet placed in a window. track_obj ties the slot to this widget, so it is dropped if the
    // editor is destroyed first. The field is looked up by key only when the slot runs, as a
    // render() in between would have replaced it.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this, key] {
          if (widgets::AppTextField* shown = field(key)) shown->editable().grab_focus();
        },
        *this));
  }
}

// The pointer holds only until the next render(), which builds new fields; look it up again after
// any change of keys or of the missing key.
widgets::AppTextField* DynamicInfoEditor::field(const std::string& key) {
  const auto found = fields_.find(key);
  return found == fields_.end() ? nullptr : found->second;
}

// Rebuilds all children from keys_, controllers_, options_ and nameError_. Nothing that must
// survive may live only in a child widget: the text is in the controllers, but the keyboard focus
// is lost, which is why callers set it again afterwards.
void DynamicInfoEditor::render() {
  const AppLocalizations& t = *texts_;
  widgets::clear(*this);
  // These pointers refer to the children just cleared, so they are reset before anything can look
  // them up.
  fields_.clear();
  addField_ = nullptr;
  // A fixed list without keys leaves the box empty, without even the text for an empty list; that
  // text and the label belong to the managed form.
  if (!options_.manageKeys && keys_.empty()) return;
  if (options_.manageKeys)
    pack_start(*Gtk::make_managed<JobFormLabel>(t.jobsTemplateEditorDynamicInfoLabel()), Gtk::PACK_SHRINK);
  if (keys_.empty()) {
    auto* empty = Gtk::make_managed<Gtk::Label>(t.jobsTemplateEditorDynamicInfoEmpty());
    empty->set_xalign(0);
    empty->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    pack_start(*empty, Gtk::PACK_SHRINK);
  }
  for (const std::string& key : keys_) {
    const std::optional<JobTemplateVariable> declared =
        options_.declaration ? options_.declaration(key) : std::nullopt;
    std::string label = options_.labelFor ? options_.labelFor(key) : key;
    if (declared && declared->optional) label = t.jobsVariableOptionalLabel(label);
    // Stays null when the keys are fixed, and the field then gets no button at its end.
    Gtk::Button* remove = nullptr;
    if (options_.manageKeys) {
      remove = iconButton(widgets::Glyph::minus, t.jobsTemplateEditorDynamicInfoRemoveTooltip(),
                          "job_form.variables.remove." + key);
      remove->signal_clicked().connect([this, key] { removeKey(key); });
    }
    auto* shown = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{
                    .label = label,
                    .controller = controllers_[key],
                    .hint = declared ? declared->example : std::nullopt,
                    .error = options_.missingKey == key ? std::optional(options_.errorText) : std::nullopt,
                    .onChanged =
                        [this, key](const std::string&) {
                          // Typing can switch the hint between "not used" and the warning about an
                          // unused value, so the helper text is refreshed on each change.
                          updateSupporting(key);
                          emit();
                        },
                    .suffixOverride = remove});
    widgets::setAutomationId(*shown, "job_form.variables." + key);
    fields_[key] = shown;
    pack_start(*shown, Gtk::PACK_SHRINK);
    // Must follow the entry in fields_, because updateSupporting() finds the widget there and
    // returns silently if it is missing.
    updateSupporting(key);
  }
  if (options_.manageKeys) {
    auto* add = iconButton(widgets::Glyph::plus, t.jobsTemplateEditorDynamicInfoAddButton(),
                           "job_form.variables.add");
    add->signal_clicked().connect([this] { commitTyped(); });
    addField_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{
                    .label = t.jobsTemplateEditorDynamicInfoAddCustomHint(),
                    .controller = typed_,
                    .error = nameError_ ? std::optional(t.jobsVariableNameFormat()) : std::nullopt,
                    .inputAction = widgets::InputAction::done,
                    .onChanged =
                        [this](const std::string&) {
                          // The error goes away with the first edit after a refusal; the name is
                          // judged again only when it is committed.
                          if (!nameError_) return;
                          nameError_ = false;
                          addField_->setError(std::nullopt);
                        },
                    .onSubmitted = [this](const std::string&) { commitTyped(); },
                    .suffixOverride = add,
                    .autocorrect = false,
                    .suggestions = false});
    widgets::setAutomationId(*addField_, "job_form.variables.new");
    pack_start(*addField_, Gtk::PACK_SHRINK);
  }
  show_all();
}

// Chooses the text under a field. The variable's description is the default; if a usage text is
// set and does not mention the key, a usage hint replaces it. An unused key with the value "Anna"
// gets the warning and its colour, while one holding only spaces gets the neutral hint.
void DynamicInfoEditor::updateSupporting(const std::string& key) {
  widgets::AppTextField* shown = field(key);
  if (!shown) return;
  const std::optional<JobTemplateVariable> declared =
      options_.declaration ? options_.declaration(key) : std::nullopt;
  std::optional<std::string> helper = declared ? declared->description : std::nullopt;
  bool warning = false;
  if (!options_.usageText.empty()) {
    const std::vector<std::string> used = referencedVariableKeys(options_.usageText);
    if (std::find(used.begin(), used.end(), key) == used.end()) {
      const bool hasValue = !utils::trimmedCopy(controllers_[key]->text()).empty();
      helper = hasValue ? texts_->jobsVariableUsageUnusedValue() : texts_->jobsVariableUsageNotUsed();
      warning = hasValue;
    }
  }
  // Works on a copy of the present decoration and changes only the helper, so the label, hint and
  // error set by render() stay.
  widgets::AppInputDecoration decoration = shown->field().decoration();
  decoration.helper = helper;
  shown->field().setDecoration(decoration);
  const auto style = shown->field().supportingView().get_style_context();
  if (warning) {
    style->add_class(std::string(theme::css::kWarningText));
  } else {
    // The view is reused between calls, so a warning colour from an earlier state has to be taken
    // off.
    style->remove_class(std::string(theme::css::kWarningText));
  }
}

// An empty add row counts as success, so a caller can commit before going on without forcing the
// user to add a variable. A refused name leaves the keys untouched, reports nothing and returns
// false.
bool DynamicInfoEditor::commitTyped() {
  if (utils::trimmedCopy(typed_->text()).empty()) return true;
  std::set<std::string> taken(keys_.begin(), keys_.end());
  taken.insert(options_.recipientFieldKeys.begin(), options_.recipientFieldKeys.end());
  const std::optional<std::string> key = variableKeyFromName(typed_->text(), taken);
  if (!key) {
    // The typed text stays for the user to correct.
    nameError_ = true;
    // The same message covers each reason for refusal, including a name that is already taken.
    if (addField_) addField_->setError(texts_->jobsVariableNameFormat());
    return false;
  }
  // Reset before render(), which reads the flag to decide whether the new add field starts with an
  // error.
  nameError_ = false;
  typed_->clear();
  keys_.push_back(*key);
  controllers_[*key] = std::make_shared<widgets::TextController>();
  render();
  // The user goes on where they typed.
  if (addField_ && get_mapped()) addField_->editable().grab_focus();
  emit();
  return true;
}

// An unknown key changes nothing and reports nothing. The text goes with the controller, so a key
// removed and added again starts empty.
void DynamicInfoEditor::removeKey(const std::string& key) {
  const auto found = std::find(keys_.begin(), keys_.end(), key);
  if (found == keys_.end()) return;
  keys_.erase(found);
  controllers_.erase(key);
  render();
  // The focus was on the removed field's button: the add row takes it.
  if (addField_ && get_mapped()) addField_->editable().grab_focus();
  emit();
}

// With fields a and b and new keys b and c, b keeps its controller and text, c starts from
// `values`, and the controller of a is dropped from the map. It does not call emit(), as the
// change comes from the caller.
void DynamicInfoEditor::setKeys(std::vector<std::string> keys,
                                const std::map<std::string, std::string>& values) {
  std::map<std::string, std::shared_ptr<widgets::TextController>> kept;
  for (const std::string& key : keys) {
    const auto existing = controllers_.find(key);
    if (existing != controllers_.end()) {
      kept[key] = existing->second;
    } else {
      const auto value = values.find(key);
      kept[key] = std::make_shared<widgets::TextController>(value == values.end() ? "" : value->second);
    }
  }
  keys_ = std::move(keys);
  controllers_ = std::move(kept);
  render();
}

// The same key again returns early, so repeated calls neither rebuild the fields nor pull the
// focus back. An empty key clears the error and leaves the focus alone.
void DynamicInfoEditor::setMissingKey(std::optional<std::string> key) {
  if (key == options_.missingKey) return;
  options_.missingKey = std::move(key);
  render();
  if (options_.missingKey) {
    if (widgets::AppTextField* shown = field(*options_.missingKey)) shown->editable().grab_focus();
  }
}

// Updates the fields in place instead of rendering, so the focus and cursor stay put while the
// text elsewhere is edited.
void DynamicInfoEditor::setUsageText(std::string text) {
  options_.usageText = std::move(text);
  for (const std::string& key : keys_) updateSupporting(key);
}

// Keys without a value are still listed: with a holding " x " and b empty, the owner gets the keys
// a, b and the single value a = "x".
void DynamicInfoEditor::emit() {
  std::map<std::string, std::string> values;
  for (const std::string& key : keys_) {
    std::string value = utils::trimmedCopy(controllers_[key]->text());
    if (!value.empty()) values[key] = std::move(value);
  }
  if (options_.onChanged) options_.onChanged(keys_, values);
}

}  // namespace velmora::jobs
