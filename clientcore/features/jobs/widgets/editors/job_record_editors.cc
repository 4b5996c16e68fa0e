/*
 * Builds editable cards for three kinds of job records and turns the typed texts back into
 * records. A row shares text controllers with its fields; an edit makes emit read them together,
 * build a record through one of the free FromTexts functions, keep it as item_ and pass it to the
 * replace callback. In the other direction take receives a record and compares it with item_ to
 * find out which controls to change. The rows of one editor share a RecordRowsContext, where they
 * register their variable fields so that setVariableKeys can reach them.
 */
#include "clientcore/features/jobs/widgets/editors/job_record_editors.h"

#include <gtkmm/comboboxtext.h>

#include <array>
#include <utility>

#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/features/jobs/templates/state/job_template_labels.h"
#include "clientcore/features/jobs/widgets/editors/job_form_labels.h"
#include "clientcore/features/jobs/widgets/editors/variable_text_field.h"

namespace velmora::jobs {
namespace {

using widgets::TextController;

// These strings are both the combo box ids and the values stored as a record's type, and their
// order is the order of the drop-down. "text" has to stay among them, because showType falls back
// to it.
constexpr std::array<const char*, 6> kDataTypes = {"text", "number", "datetime", "boolean", "enum", "list"};

// Turns blank text into no value: "  a " gives "a", while "   " gives nullopt, so an optional part
// of a record is not stored as an empty string.
std::optional<std::string> unlessBlank(const std::string& text) {
  std::string trimmed = utils::trimmedCopy(text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// Takes a changed value of the record into the field, unless the field already says it (spaces aside).
void takeOver(TextController& controller, const std::optional<std::string>& before,
              const std::optional<std::string>& after) {
  // Absent and empty count as the same, so a change from nullopt to "" touches nothing. The first
  // test compares record with record: where the value did not change, the field keeps whatever was
  // typed. The second covers a new value "Name" while the field holds "Name ": the trimmed texts
  // match, so the trailing space survives and the user can go on with the next word.
  const std::string value = after.value_or("");
  if (before.value_or("") == value) return;
  if (utils::trimmedCopy(controller.text()) != value) controller.setText(value);
}

// Gives the text for the allowed values field, in the form splitChoices reads back: {"a", "b"}
// becomes "a, b", and no list becomes an empty text.
std::string joined(const std::optional<std::vector<std::string>>& values) {
  std::string out;
  if (!values) return out;
  for (const std::string& value : *values) {
    if (!out.empty()) out += ", ";
    out += value;
  }
  return out;
}

// Cuts the text at commas, trims the pieces and drops blank ones. "a, ,b," has commas at 1, 3 and
// 5, which gives "a", a blank, "b" and a last empty piece, so the result is {"a", "b"}. An empty
// text gets one pass and yields an empty list.
std::vector<std::string> splitChoices(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string piece = utils::trimmedCopy(std::string_view(text).substr(start, comma - start));
    if (!piece.empty()) out.push_back(std::move(piece));
    // When no comma was left, comma equals text.size(), so this moves start one past the end and
    // stops the loop.
    start = comma + 1;
  }
  return out;
}

// The rows' shared parts: the card, the plain and the variable fields.
class RecordRow {
 protected:
  explicit RecordRow(std::shared_ptr<RecordRowsContext> context) : context_(std::move(context)) {}
  // The context can outlive a single row and holds raw pointers, so a row takes its own fields out
  // again; otherwise a later setVariableKeys would call into a destroyed widget. As the destructor
  // is protected and not virtual, outside code cannot delete a row through a RecordRow pointer.
  ~RecordRow() {
    for (VariableTextField* field : own_) context_->fields.erase(field);
  }

  Gtk::Box& column() { return *column_; }
  // Adds a field without variable support to the column. The edited callback gets no text, because
  // emit reads the controllers of the whole row anyway. Setting identifier turns autocorrect and
  // suggestions off, so that a key is not changed into a dictionary word.
  widgets::AppTextField* plainField(const std::string& label, std::shared_ptr<TextController> controller,
                                    widgets::Capitalization caps, bool identifier,
                                    std::function<void()> edited,
                                    std::optional<std::string> hint = std::nullopt) {
    auto* field = Gtk::make_managed<widgets::AppTextField>(
        context_->texts, widgets::AppTextFieldOptions{.label = label,
                                                      .controller = std::move(controller),
                                                      .hint = std::move(hint),
                                                      .capitalization = caps,
                                                      .onChanged = [edited](const std::string&) { edited(); },
                                                      .autocorrect = !identifier,
                                                      .suggestions = !identifier});
    column_->pack_start(*field, Gtk::PACK_SHRINK);
    return field;
  }
  // Adds a field that knows the variables. It starts with the keys and values the context holds at
  // this moment and is entered in context_->fields to receive later key changes; own_ remembers it
  // for the destructor.
  VariableTextField* variableField(const std::string& label, std::shared_ptr<TextController> controller,
                                   std::function<void()> edited,
                                   std::optional<std::string> hint = std::nullopt) {
    auto* field = Gtk::make_managed<VariableTextField>(
        context_->texts,
        VariableTextFieldOptions{.field = {.label = label,
                                           .controller = std::move(controller),
                                           .hint = std::move(hint),
                                           .capitalization = widgets::Capitalization::sentences},
                                 .variableKeys = context_->variableKeys,
                                 .variableValues = context_->variableValues,
                                 .onChanged = [edited](const std::string&) { edited(); }});
    context_->fields.insert(field);
    own_.push_back(field);
    column_->pack_start(*field, Gtk::PACK_SHRINK);
    return field;
  }
  // Puts the filled column into a card and the card into the row. Until this call column_ has no
  // parent, so a row's constructor has to reach it for its fields to appear.
  void finish(Gtk::Box& row, const std::string& id, widgets::Insets padding) {
    auto* card = Gtk::make_managed<widgets::AppCard>(*column_, widgets::AppCardOptions{.padding = padding});
    widgets::setAutomationId(*card, id);
    row.pack_start(*card, Gtk::PACK_SHRINK);
  }

  // Shared with the editor and its other rows, so a field registered here is visible to
  // RecordListEditor::setVariableKeys.
  std::shared_ptr<RecordRowsContext> context_;
  Gtk::Box* column_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // The part of context_->fields that belongs to this row; the widgets themselves are owned by
  // column_.
  std::vector<VariableTextField*> own_;
};

class QuestionRow : public InlineListRow<JobQuestion>, RecordRow {
 public:
  // The context argument is moved into the base first, which is why the body reads context_ and
  // not the parameter.
  QuestionRow(std::shared_ptr<RecordRowsContext> context, const JobQuestion& item,
              std::function<void(JobQuestion)> replace)
      : RecordRow(std::move(context)), item_(item), replace_(std::move(replace)) {
    const AppLocalizations& t = *context_->texts;
    // The controllers are filled before a field is attached to them, so showing the initial record
    // does not run emit and is not reported as an edit.
    question_->setText(item.question);
    purpose_->setText(item.purpose.value_or(""));
    followUp_->setText(item.followUp.value_or(""));
    storeAs_->setText(item.storeAs.value_or(""));
    const auto edited = [this] { emit(); };
    variableField(t.inboundAgentKBQuestion(), question_, edited, t.jobsTemplateQuestionTextHint());
    plainField(t.commonPurposeOptionalHint(), purpose_, widgets::Capitalization::sentences, false, edited);
    variableField(t.jobsQuestionFollowUp(), followUp_, edited);
    // The key is passed as an identifier and without capitalization, so it reaches the record as
    // typed, apart from the trimming.
    plainField(t.jobsTemplateStoreAsKeyHint(), storeAs_, widgets::Capitalization::none, true, edited);
    finish(*this, "job_form.question", widgets::Insets::all(12));
  }

  // The old item_ is what takeOver compares against, so it is replaced only after the last field
  // has been checked. Replacing it earlier would make the values look unchanged and leave old text
  // on screen.
  void take(const JobQuestion& item) override {
    takeOver(*followUp_, item_.followUp, item.followUp);
    takeOver(*question_, item_.question, item.question);
    takeOver(*purpose_, item_.purpose, item.purpose);
    takeOver(*storeAs_, item_.storeAs, item.storeAs);
    item_ = item;
  }

 private:
  void emit() {
    // item_ is set before the callback runs. If the caller answers by handing the same record back
    // through take, old and new are equal and the fields stay as typed.
    item_ = questionFromTexts(question_->text(), purpose_->text(), followUp_->text(), storeAs_->text());
    replace_(item_);
  }

  // The record last reported or received, which take uses as the "before" side of its comparison.
  JobQuestion item_;
  std::function<void(JobQuestion)> replace_;
  // Shared with the fields, so emit can read the current text of the row without asking the
  // widgets.
  std::shared_ptr<TextController> question_ = std::make_shared<TextController>();
  std::shared_ptr<TextController> purpose_ = std::make_shared<TextController>();
  std::shared_ptr<TextController> followUp_ = std::make_shared<TextController>();
  std::shared_ptr<TextController> storeAs_ = std::make_shared<TextController>();
};

class OutcomeRow : public InlineListRow<JobOutcome>, RecordRow {
 public:
  OutcomeRow(std::shared_ptr<RecordRowsContext> context, const JobOutcome& item,
             std::function<void(JobOutcome)> replace)
      : RecordRow(std::move(context)), item_(item), replace_(std::move(replace)) {
    const AppLocalizations& t = *context_->texts;
    // As in QuestionRow, the texts go in before the fields exist, so they do not count as edits.
    label_->setText(item.outcome);
    description_->setText(item.description.value_or(""));
    nextAction_->setText(item.nextAction.value_or(""));
    // A text edit passes nullopt for the success flag, which makes outcomeFromTexts keep the one
    // in item_.
    const auto edited = [this] { emit(std::nullopt); };
    plainField(t.jobsTemplateOutcomeLabel(), label_, widgets::Capitalization::sentences, false, edited,
               t.jobsTemplateOutcomeLabelHint());
    variableField(t.commonDescriptionOptionalHint(), description_, edited);
    variableField(t.jobsOutcomeNextAction(), nextAction_, edited);
    // The switch reports its new state straight to emit, so the value comes from the callback and
    // not from reading the widget.
    success_ = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.title = t.jobsTemplateOutcomeCountsAsSuccess(),
                                       .padding = widgets::Insets::symmetric(0, 4),
                                       .switchValue = item.isSuccess,
                                       .onSwitchChanged = [this](bool on) { emit(on); }});
    widgets::setAutomationId(*success_, "job_form.outcome.success");
    column().pack_start(*success_, Gtk::PACK_SHRINK);
    finish(*this, "job_form.outcome", widgets::Insets{12, 12, 12, 0});
  }

  // Works against the old item_ like QuestionRow::take. The switch is touched only when the flag
  // differs between the two records.
  void take(const JobOutcome& item) override {
    takeOver(*nextAction_, item_.nextAction, item.nextAction);
    takeOver(*label_, item_.outcome, item.outcome);
    takeOver(*description_, item_.description, item.description);
    if (item.isSuccess != item_.isSuccess) success_->setSwitchValue(item.isSuccess);
    item_ = item;
  }

 private:
  // Takes the new flag when the switch was used, or nullopt when a text changed. The texts are
  // read again in both cases.
  void emit(std::optional<bool> success) {
    item_ = outcomeFromTexts(item_, label_->text(), description_->text(), nextAction_->text(), success);
    replace_(item_);
  }

  JobOutcome item_;
  std::function<void(JobOutcome)> replace_;
  std::shared_ptr<TextController> label_ = std::make_shared<TextController>();
  std::shared_ptr<TextController> description_ = std::make_shared<TextController>();
  std::shared_ptr<TextController> nextAction_ = std::make_shared<TextController>();
  widgets::AppListTile* success_ = nullptr;
};

class DataFieldRow : public InlineListRow<JobDataField>, RecordRow {
 public:
  DataFieldRow(std::shared_ptr<RecordRowsContext> context, const JobDataField& item,
               std::function<void(JobDataField)> replace)
      : RecordRow(std::move(context)), item_(item), replace_(std::move(replace)) {
    const AppLocalizations& t = *context_->texts;
    key_->setText(item.key);
    description_->setText(item.description.value_or(""));
    // The list is shown as one comma-separated text; dataFieldFromTexts splits it again on an
    // edit.
    choices_->setText(joined(item.enumValues));
    // Neither type nor required flag is given, so a text edit leaves both as they are in item_.
    const auto edited = [this] { emit(std::nullopt, std::nullopt); };
    plainField(t.jobsTemplateFieldKeyHint(), key_, widgets::Capitalization::none, true, edited);

    auto* typeLabel = Gtk::make_managed<Gtk::Label>(t.dashboardDashboardscreenByType());
    typeLabel->set_xalign(0);
    typeLabel->get_style_context()->add_class("fg-secondary");
    column().pack_start(*typeLabel, Gtk::PACK_SHRINK);
    type_ = Gtk::make_managed<Gtk::ComboBoxText>();
    // The id is the stored type and the second argument is the label the user sees, so
    // get_active_id later returns a value fit for the record in any language.
    for (const char* type : kDataTypes) type_->append(type, jobDataFieldTypeLabel(t, type));
    type_->set_hexpand(true);
    widgets::setAccessibleName(*type_, t.dashboardDashboardscreenByType());
    widgets::setAutomationId(*type_, "job_form.data_field.type");
    column().pack_start(*type_, Gtk::PACK_SHRINK);
    // The first selection is made before the signal is connected, and so is not taken for a choice
    // of the user.
    showType();
    type_->signal_changed().connect([this] {
      // showType sets the combo box from the record, which raises this signal too. Without the
      // guard a record coming in through take would go straight out again as an edit.
      if (syncing_) return;
      const std::string chosen = type_->get_active_id();
      // An empty id means that no entry is selected, which is not a type to report.
      if (!chosen.empty()) emit(chosen, std::nullopt);
    });

    variableField(t.jobsTemplateFieldDescriptionHint(), description_, edited);
    choicesField_ =
        plainField(t.jobsTemplateAllowedValuesHint(), choices_, widgets::Capitalization::none, false, edited);
    // Keeps a show_all on a parent from revealing the field for types without choices; its
    // visibility is decided in showChoices.
    choicesField_->set_no_show_all(true);
    required_ = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.title = t.numberRequirementsFieldRequired(),
                                       .padding = widgets::Insets::symmetric(0, 4),
                                       .switchValue = item.required,
                                       .onSwitchChanged = [this](bool on) { emit(std::nullopt, on); }});
    widgets::setAutomationId(*required_, "job_form.data_field.required");
    column().pack_start(*required_, Gtk::PACK_SHRINK);
    finish(*this, "job_form.data_field", widgets::Insets{12, 12, 12, 0});
    // Needs choicesField_, so it runs once the fields are built and sets the visibility for the
    // initial type.
    showChoices();
  }

  void take(const JobDataField& item) override {
    takeOver(*key_, item_.key, item.key);
    takeOver(*description_, item_.description, item.description);
    if (item.required != item_.required) required_->setSwitchValue(item.required);
    // Worked out before item_ is overwritten, while showType and showChoices have to run after it,
    // because they read the type from item_.
    const bool typeChanged = item.type != item_.type;
    item_ = item;
    if (typeChanged) {
      showType();
      showChoices();
    }
  }

 private:
  // Selects the record's type without reporting it. A record without a type, or with one not in
  // kDataTypes, is displayed as "text", but item_ is not changed: a text edit still sends the
  // original type back until another one is chosen.
  void showType() {
    syncing_ = true;
    const std::string type = item_.type.value_or("text");
    const bool offered = std::find(kDataTypes.begin(), kDataTypes.end(), type) != kDataTypes.end();
    type_->set_active_id(offered ? type : "text");
    syncing_ = false;
  }
  // Allowed values apply to the "enum" type alone. A missing type compares unequal to it and hides
  // the field as well.
  void showChoices() {
    const bool choice = item_.type == std::optional<std::string>("enum");
    choicesField_->set_visible(choice);
    if (choice) choicesField_->show_all();
  }
  // Builds the record from the texts plus whichever of the two arguments is set, then adjusts the
  // choices field before telling the list. Switching from "enum" to "number" removes the values
  // from the record, but choices_ keeps its text, so switching back to "enum" restores them.
  void emit(std::optional<std::string> type, std::optional<bool> required) {
    item_ = dataFieldFromTexts(item_, key_->text(), description_->text(), choices_->text(), std::move(type),
                               required);
    showChoices();
    replace_(item_);
  }

  JobDataField item_;
  std::function<void(JobDataField)> replace_;
  std::shared_ptr<TextController> key_ = std::make_shared<TextController>();
  std::shared_ptr<TextController> description_ = std::make_shared<TextController>();
  std::shared_ptr<TextController> choices_ = std::make_shared<TextController>();
  Gtk::ComboBoxText* type_ = nullptr;
  widgets::AppTextField* choicesField_ = nullptr;
  widgets::AppListTile* required_ = nullptr;
  // True only while showType changes the combo box.
  bool syncing_ = false;
};

// Copies the variables out of the options, which must still be intact at this point; the editors
// move them afterwards.
template <class T>
std::shared_ptr<RecordRowsContext> contextOf(const std::shared_ptr<const AppLocalizations>& texts,
                                             const RecordEditorOptions<T>& options) {
  auto context = std::make_shared<RecordRowsContext>();
  context->texts = texts;
  context->variableKeys = options.variableKeys;
  context->variableValues = options.variableValues;
  return context;
}

// Turns the options of a record editor into those of the generic list. Row is the card class to
// build and newItem supplies the record for an added row.
template <class T, class Row>
InlineListEditorOptions<T> listOptions(std::shared_ptr<RecordRowsContext> context,
                                       RecordEditorOptions<T> options, InlineListTexts texts,
                                       std::function<T()> newItem) {
  // The editors fill in the wording alone, so the caller's choice to show the label is added here.
  texts.showLabel = options.showLabel;
  // The builder captures the shared context by value, which keeps it alive as long as the list can
  // create rows. Rows added later therefore start with the keys most recently set.
  return InlineListEditorOptions<T>{
      .items = std::move(options.items),
      .onChanged = std::move(options.onChanged),
      .texts = std::move(texts),
      .newItem = std::move(newItem),
      .itemBuilder = [context](const T& item, std::function<void(T)> replace) -> InlineListRow<T>* {
        return Gtk::make_managed<Row>(context, item, std::move(replace));
      }};
}

}  // namespace

// For example "  Your name? ", " ", "" and "name" give the question "Your name?", no purpose, no
// follow-up and the key "name".
JobQuestion questionFromTexts(const std::string& question, const std::string& purpose,
                              const std::string& followUp, const std::string& storeAs) {
  return JobQuestion{.question = utils::trimmedCopy(question),
                     .purpose = unlessBlank(purpose),
                     .followUp = unlessBlank(followUp),
                     .storeAs = unlessBlank(storeAs)};
}

// Only the success flag can come from current, and only when success is nullopt; the texts are
// taken from the arguments, so blank text clears an old description.
JobOutcome outcomeFromTexts(const JobOutcome& current, const std::string& outcome,
                            const std::string& description, const std::string& nextAction,
                            std::optional<bool> success) {
  return JobOutcome{.outcome = utils::trimmedCopy(outcome),
                    .description = unlessBlank(description),
                    .isSuccess = success.value_or(current.isSuccess),
                    .nextAction = unlessBlank(nextAction)};
}

JobDataField dataFieldFromTexts(const JobDataField& current, const std::string& key,
                                const std::string& description, const std::string& enumValues,
                                std::optional<std::string> type, std::optional<bool> required) {
  // Starting from a copy carries along the members that have no control in the row.
  JobDataField out = current;
  // A type just chosen wins over the current one, and a record that had none becomes "text" with
  // its first edit.
  out.type = type ? std::move(type) : current.type ? current.type : std::optional<std::string>("text");
  // Tests the new type, not the old one, so it must follow the assignment above. For "enum" a
  // blank text gives an empty list, whereas other types have no list at all.
  if (out.type == std::optional<std::string>("enum")) {
    out.enumValues = splitChoices(enumValues);
  } else {
    out.enumValues.reset();
  }
  out.key = utils::trimmedCopy(key);
  out.description = unlessBlank(description);
  out.required = required.value_or(current.required);
  return out;
}

// Updates both the context, from which rows built later take their keys, and the fields that exist
// now. Equal keys return early and spare the fields the work.
template <class T>
void RecordListEditor<T>::setVariableKeys(std::vector<std::string> keys) {
  if (keys == context_->variableKeys) return;
  context_->variableKeys = keys;
  for (VariableTextField* field : context_->fields) field->setVariableKeys(keys);
}

// The member template is defined in this source file, so it has to be instantiated here for the
// record types the editors use; a new record type needs its own line or it will not link.
template class RecordListEditor<JobQuestion>;
template class RecordListEditor<JobOutcome>;
template class RecordListEditor<JobDataField>;

// The context and the moved options are arguments of the same call, whose order of evaluation is
// not fixed. That is harmless because std::move only binds a reference here: the contents are
// moved later, in the private constructor, after contextOf has made its copies.
QuestionsEditor::QuestionsEditor(std::shared_ptr<const AppLocalizations> texts,
                                 RecordEditorOptions<JobQuestion> options)
    : QuestionsEditor(contextOf(texts, options), texts, std::move(options)) {}

// The context goes to the base class and into the row builder, so both sides see the same set of
// fields. A new question starts with its texts empty.
QuestionsEditor::QuestionsEditor(std::shared_ptr<RecordRowsContext> context,
                                 const std::shared_ptr<const AppLocalizations>& texts,
                                 RecordEditorOptions<JobQuestion>&& options)
    : RecordListEditor<JobQuestion>(
          context, *texts,
          listOptions<JobQuestion, QuestionRow>(context, std::move(options),
                                                {.label = texts->jobsTemplateQuestionsTitle(),
                                                 .emptyText = texts->jobsTemplateQuestionsEmptyHint(),
                                                 .addLabel = texts->inboundAgentKBAdd(),
                                                 .removeTooltip = texts->inboundAgentKBRemove()},
                                                [] { return JobQuestion{}; })) {
  widgets::setAutomationId(*this, "job_form.questions");
}

OutcomesEditor::OutcomesEditor(std::shared_ptr<const AppLocalizations> texts,
                               RecordEditorOptions<JobOutcome> options)
    : OutcomesEditor(contextOf(texts, options), texts, std::move(options)) {}

// Same path as QuestionsEditor, with OutcomeRow as the card; an added outcome starts from a
// default record.
OutcomesEditor::OutcomesEditor(std::shared_ptr<RecordRowsContext> context,
                               const std::shared_ptr<const AppLocalizations>& texts,
                               RecordEditorOptions<JobOutcome>&& options)
    : RecordListEditor<JobOutcome>(
          context, *texts,
          listOptions<JobOutcome, OutcomeRow>(context, std::move(options),
                                              {.label = texts->jobsTemplateOutcomesTitle(),
                                               .emptyText = texts->jobsTemplateOutcomesEmptyHint(),
                                               .addLabel = texts->jobsTemplateOutcomesAdd(),
                                               .removeTooltip = texts->jobsTemplateOutcomeRemove()},
                                              [] { return JobOutcome{}; })) {
  widgets::setAutomationId(*this, "job_form.outcomes");
}

DataFieldsEditor::DataFieldsEditor(std::shared_ptr<const AppLocalizations> texts,
                                   RecordEditorOptions<JobDataField> options)
    : DataFieldsEditor(contextOf(texts, options), texts, std::move(options)) {}

// An added data field starts with the type "text", so the record agrees with what its combo box
// shows before the first edit.
DataFieldsEditor::DataFieldsEditor(std::shared_ptr<RecordRowsContext> context,
                                   const std::shared_ptr<const AppLocalizations>& texts,
                                   RecordEditorOptions<JobDataField>&& options)
    : RecordListEditor<JobDataField>(
          context, *texts,
          listOptions<JobDataField, DataFieldRow>(context, std::move(options),
                                                  {.label = texts->jobsTemplateDataFieldsTitle(),
                                                   .emptyText = texts->jobsTemplateDataFieldsEmptyHint(),
                                                   .addLabel = texts->jobsTemplateDataFieldsAdd(),
                                                   .removeTooltip = texts->jobsTemplateDataFieldRemove()},
                                                  [] { return JobDataField{.type = "text"}; })) {
  widgets::setAutomationId(*this, "job_form.data_fields");
}

}  // namespace velmora::jobs
