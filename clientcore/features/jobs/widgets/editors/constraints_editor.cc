/*
 * Edits a task's limits and its persona, and reports each change through a callback. A chip list
 * never alters its own entries: it passes a changed copy to its owner and shows what comes back
 * through `setItems`. The constraints editor keeps working copies of both lists and the maximum;
 * `emit` builds a new value from them, shows it and then tells the caller. `setValue` takes the
 * same path to the screen without reporting, so a caller can feed values back without a loop.
 */
#include "clientcore/features/jobs/widgets/editors/constraints_editor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/widgets/editors/job_form_labels.h"
#include "clientcore/features/jobs/widgets/editors/variable_text_field.h"

namespace velmora::jobs {

// The add button and the field's submit action both end in `addTyped`. The button is made first
// because the field takes it as its suffix.
ConstraintChipList::ConstraintChipList(std::shared_ptr<const AppLocalizations> texts, std::string title,
                                       std::string hint, std::string id,
                                       std::function<void(std::vector<std::string>)> onChanged)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      texts_(std::move(texts)),
      id_(std::move(id)),
      onChanged_(std::move(onChanged)) {
  auto* addButton = Gtk::make_managed<Gtk::Button>();
  addButton->set_image(*widgets::makeGlyph(widgets::Glyph::plus, 20));
  addButton->get_style_context()->add_class(std::string(theme::css::kIconButton));
  addButton->set_tooltip_text(texts_->jobsConstraintsAddToList());
  widgets::setAccessibleName(*addButton, texts_->jobsConstraintsAddToList());
  widgets::setAutomationId(*addButton, id_ + ".add");
  addButton->signal_clicked().connect([this] { addTyped(); });
  field_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = std::move(title),
                                           .controller = typed_,
                                           .hint = std::move(hint),
                                           .inputAction = widgets::InputAction::done,
                                           .capitalization = widgets::Capitalization::sentences,
                                           .onSubmitted = [this](const std::string&) { addTyped(); },
                                           .suffixOverride = addButton});
  widgets::setAutomationId(*field_, id_ + ".field");
  pack_start(*field_, Gtk::PACK_SHRINK);
  chips_ = Gtk::make_managed<widgets::WrapBox>(8, 0);
  // Keeps a `show_all` on a parent from showing the empty flow, which would add the box's spacing
  // under the field. `render` alone decides on its visibility.
  chips_->set_no_show_all(true);
  pack_start(*chips_, Gtk::PACK_SHRINK);
}

// The editor calls this for both lists after every change, even one of the slider. Comparing with
// the old entries first is what keeps a half-typed topic in one list when only the other list
// changed.
void ConstraintChipList::setItems(const std::vector<std::string>& items) {
  // Entries that changed clear what is typed.
  if (items != items_) typed_->clear();
  items_ = items;
  render();
}

// Blank input is ignored and stays in the field. Otherwise the trimmed entry goes at the end of a
// copy; `items_` stays as it is until the owner calls `setItems`, which needs the old entries for
// its comparison.
void ConstraintChipList::addTyped() {
  const std::string entry = utils::trimmedCopy(typed_->text());
  if (entry.empty()) return;
  std::vector<std::string> next = items_;
  next.push_back(entry);
  typed_->clear();
  if (onChanged_) onChanged_(std::move(next));
}

// Removes by position, not by text, so of two equal topics only the chosen one goes. An index past
// the end does nothing.
void ConstraintChipList::removeAt(std::size_t index) {
  if (index >= items_.size()) return;
  std::vector<std::string> next = items_;
  next.erase(next.begin() + static_cast<std::ptrdiff_t>(index));
  if (onChanged_) onChanged_(std::move(next));
}

// All chips are made anew because their handlers and ids hold positions: once entry 0 of three is
// removed, the former entry 1 must answer to 0.
void ConstraintChipList::render() {
  widgets::clear(*chips_);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        *texts_,
        widgets::AppChipOptions{
            .label = items_[i], .onDeleted = [this, i] { removeAt(i); }, .semanticLabel = items_[i]});
    widgets::setAutomationId(*chip, id_ + ".chip." + std::to_string(i));
    chips_->append(*chip);
  }
  chips_->set_visible(!items_.empty());
  if (!items_.empty()) chips_->show_all();
}

// Negative seconds read as no limit too, though the editor itself passes a value already clamped
// to 0 or more.
std::string maxCallDurationLabel(const AppLocalizations& texts, std::int64_t seconds) {
  if (seconds <= 0) return texts.jobsConstraintsNoLimit();
  return i18n::formatCompactDuration(texts, std::chrono::seconds(seconds));
}

// All the widgets must exist before the closing `setValue`, which fills them. The initial value is
// not reported, as `setValue` shows without emitting.
ConstraintsEditor::ConstraintsEditor(std::shared_ptr<const AppLocalizations> texts, JobConstraints value,
                                     std::function<void(const JobConstraints&)> onChanged)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), texts_(std::move(texts)), onChanged_(std::move(onChanged)) {
  const AppLocalizations& t = *texts_;
  doNotShare_ = Gtk::make_managed<ConstraintChipList>(
      texts_, t.jobsTemplateConstraintsDoNotShareTitle(), t.jobsTemplateConstraintsDoNotShareHint(),
      "job_form.do_not_share", [this](std::vector<std::string> items) {
        share_ = std::move(items);
        emit();
      });
  pack_start(*doNotShare_, Gtk::PACK_SHRINK);
  doNotDiscuss_ = Gtk::make_managed<ConstraintChipList>(
      texts_, t.jobsTemplateConstraintsDoNotDiscussTitle(), t.jobsTemplateConstraintsDoNotDiscussHint(),
      "job_form.do_not_discuss", [this](std::vector<std::string> items) {
        discuss_ = std::move(items);
        emit();
      });
  doNotDiscuss_->set_margin_top(24);
  pack_start(*doNotDiscuss_, Gtk::PACK_SHRINK);

  duration_.get_style_context()->add_class(std::string(theme::css::kTextPrimary));
  duration_.get_style_context()->add_class(std::string(theme::kTabularClass));
  widgets::setAutomationId(duration_, "job_form.max_duration.label");
  auto* label = Gtk::make_managed<JobFormLabel>(t.jobsTemplateMaxCallDuration(), &duration_);
  label->set_margin_top(24);
  pack_start(*label, Gtk::PACK_SHRINK);
  slider_ = Gtk::make_managed<Gtk::Scale>(Gtk::ORIENTATION_HORIZONTAL);
  slider_->set_range(0, static_cast<double>(kMaxSeconds));
  slider_->set_increments(60, 600);
  slider_->set_round_digits(0);
  slider_->set_draw_value(false);
  widgets::setAccessibleName(*slider_, t.jobsTemplateMaxCallDuration());
  widgets::setAutomationId(*slider_, "job_form.max_duration");
  // `show` also moves the slider, and `syncing_` marks those moves so that only others count as a
  // new duration.
  slider_->signal_value_changed().connect([this] {
    if (!syncing_) setDuration(slider_->get_value());
  });
  pack_start(*slider_, Gtk::PACK_SHRINK);
  setValue(std::move(value));
}

// Unset lists become empty and an unset maximum becomes 0, so the other methods need not deal with
// missing values. `value_` itself keeps exactly what was given until the next change.
void ConstraintsEditor::setValue(JobConstraints value) {
  value_ = std::move(value);
  share_ = value_.doNotShare.value_or(std::vector<std::string>{});
  discuss_ = value_.doNotDiscuss.value_or(std::vector<std::string>{});
  maxSeconds_ = value_.maxDurationSeconds.value_or(0);
  show();
}

void ConstraintsEditor::show() {
  doNotShare_->setItems(share_);
  doNotDiscuss_->setItems(discuss_);
  syncing_ = true;
  // Only the shown value is clamped. A maximum of 9000 puts the slider and label at 7200 while
  // `maxSeconds_` stays 9000, so a change to a topic list still sends 9000.
  const std::int64_t shown = std::clamp<std::int64_t>(maxSeconds_, 0, kMaxSeconds);
  // Setting the slider fires its change signal at once when the value differs. Without the flag
  // around it, 7200 would overwrite the 9000 and `emit` would be entered again from here.
  slider_->set_value(static_cast<double>(shown));
  syncing_ = false;
  const std::string label = maxCallDurationLabel(*texts_, shown);
  duration_.set_text(label);
  widgets::setAccessibleDescription(*slider_, label);
}

void ConstraintsEditor::setDuration(double seconds) {
  // In whole minutes, as the slider steps.
  const auto minutes = static_cast<std::int64_t>(std::llround(seconds / 60.0));
  maxSeconds_ = std::clamp<std::int64_t>(minutes * 60, 0, kMaxSeconds);
  emit();
}

// Builds the outgoing value from scratch, with empty lists and a maximum of 0 left unset. Only
// what is assigned here goes out, so a setting without a control has to be copied from `value_`,
// as the verification one is, before `value_` is replaced.
void ConstraintsEditor::emit() {
  JobConstraints next;
  if (!share_.empty()) next.doNotShare = share_;
  if (!discuss_.empty()) next.doNotDiscuss = discuss_;
  if (maxSeconds_ != 0) next.maxDurationSeconds = maxSeconds_;
  next.verificationRequired = value_.verificationRequired;
  value_ = next;
  show();
  // The caller is told last, when value and widgets already agree, so it may call `setValue` from
  // the callback.
  if (onChanged_) onChanged_(value_);
}

// The controller starts from `value_`, not from the parameter, which has been moved from by then;
// this relies on `value_` being declared before `controller_`. Typing is reported by the field
// straight to `onChanged` and does not touch `value_`.
PersonaEditor::PersonaEditor(std::shared_ptr<const AppLocalizations> texts, std::string value,
                             std::function<void(const std::string&)> onChanged,
                             std::vector<std::string> variableKeys,
                             std::map<std::string, std::string> variableValues)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      value_(std::move(value)),
      controller_(std::make_shared<widgets::TextController>(value_)) {
  const AppLocalizations& t = *texts;
  field_ = Gtk::make_managed<VariableTextField>(
      texts, VariableTextFieldOptions{.field = {.label = t.jobsTemplateEditorPersonaLabel(),
                                                .controller = controller_,
                                                .hint = t.jobsTemplateEditorPersonaHint(),
                                                .capitalization = widgets::Capitalization::sentences},
                                      .variableKeys = std::move(variableKeys),
                                      .variableValues = std::move(variableValues),
                                      .onChanged = std::move(onChanged)});
  widgets::setAutomationId(*field_, "job_form.persona");
  pack_start(*field_, Gtk::PACK_SHRINK);
}

// `value_` is the last value the caller gave, not the typed text. With "A" given and "AB" typed,
// another "A" leaves the typing alone, "AB" is only recorded, and "C" replaces the text. A caller
// that repeats an old value thus does not undo what the user typed.
void PersonaEditor::setValue(const std::string& value) {
  if (value != value_ && value != controller_->text()) controller_->setText(value);
  value_ = value;
}

// Only the keys are replaced; the variable values stay those given at construction.
void PersonaEditor::setVariableKeys(std::vector<std::string> keys) {
  field_->setVariableKeys(std::move(keys));
}

}  // namespace velmora::jobs
