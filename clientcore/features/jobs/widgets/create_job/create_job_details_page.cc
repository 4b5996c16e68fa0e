/*
 * Builds the page where the values for a task's variables are typed: first the fields shared by
 * all calls, then a recipient chooser with the fields of the recipient shown. Each field starts
 * from the value stored in the draft and writes every change back, so a page built anew shows what
 * was typed. The marks steer the build: missingKey puts an error on a field and focusKey picks the
 * one to focus. Tapping a recipient changes the draft and the marks and then asks the wizard to
 * render.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_details_page.h"

#include <glibmm/main.h>

#include <algorithm>
#include <memory>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/wrap_box.h"

namespace velmora::jobs {

// The draft's own keys keep their order and come first; shared keys not yet listed follow. With
// variableKeys {a, b} and shared keys {b, c} the fields are a, b, c.
CreateJobDetailsPage::CreateJobDetailsPage(const CreateJobPage& wizard)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), wizard_(wizard) {
  const CreateJobDraft& draft = wizard_.draft;
  std::vector<std::string> keys = draft.variableKeys;
  for (const std::string& key : sharedKeys(draft)) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  // Both field builders may set this. The recipient fields come second, so a recipient field wins
  // over a shared one with the same key.
  Gtk::Widget* focus = nullptr;
  sharedFields(keys, focus);
  const std::vector<TargetField> fields = targetFields(draft);
  if (!fields.empty()) {
    recipientChooser();
    recipientFields(fields, focus);
  }
  // The hint stands in for the fields when there are none of either kind.
  if (keys.empty() && fields.empty()) {
    pack_start(*wizardText(wizard_.texts->jobsTemplateEditorDynamicInfoLabel(), theme::TextRole::bodyMedium,
                           theme::css::kTextSecondary),
               Gtk::PACK_SHRINK);
  }
  if (focus) {
    // The page is not yet in a window while it is being constructed, so the focus waits for the
    // idle loop. The target is a child of this page; track_obj drops the call if the page is
    // destroyed first.
    Glib::signal_idle().connect_once(sigc::track_obj([focus] { focus->grab_focus(); }, *this));
  }
}

// Makes one field per key. Without a selected template there is no declaration, so hint and helper
// stay empty, and a key without a stored value starts blank.
void CreateJobDetailsPage::sharedFields(const std::vector<std::string>& keys, Gtk::Widget*& focus) {
  const AppLocalizations& t = *wizard_.texts;
  const CreateJobDraft& draft = wizard_.draft;
  for (const std::string& key : keys) {
    const std::string label = keyLabel(draft.selectedTemplate, key);
    const auto declared = draft.selectedTemplate ? draft.selectedTemplate->variable(key) : std::nullopt;
    const auto value = draft.variableValues.find(key);
    auto* field = Gtk::make_managed<widgets::AppTextField>(
        wizard_.texts,
        widgets::AppTextFieldOptions{.label = label,
                                     .controller = std::make_shared<widgets::TextController>(
                                         value == draft.variableValues.end() ? std::string() : value->second),
                                     .hint = declared ? declared->example : std::nullopt,
                                     .helper = declared ? declared->description : std::nullopt,
                                     .error = wizard_.marks.missingKey == key
                                                  ? std::optional(t.jobsCreateJobFillDynamicInfo(label))
                                                  : std::nullopt,
                                     .onChanged = [wizard = wizard_, key](const std::string& text) {
                                       // The handler holds a copy of the page, yet this reaches
                                       // the wizard's own draft: the lambda is not mutable, so a
                                       // non-const reference can be bound here only because the
                                       // member is itself a reference.
                                       CreateJobDraft& draft = wizard.draft;
                                       // Stored as typed, spaces included, unlike the recipient
                                       // values below.
                                       draft.variableValues[key] = text;
                                       // A key that came from sharedKeys() may be missing from the
                                       // draft's list; the first edit adds it once, so that the
                                       // list covers each key with a typed value.
                                       if (std::find(draft.variableKeys.begin(), draft.variableKeys.end(),
                                                     key) == draft.variableKeys.end()) {
                                         draft.variableKeys.push_back(key);
                                       }
                                       wizard.marks.missingKey.reset();
                                     }});
    widgets::setAutomationId(*field, "create_job.details." + key);
    if (wizard_.marks.focusKey == key) focus = &field->editable();
    pack_start(*field, Gtk::PACK_SHRINK);
  }
}

// With fewer than two recipients there is nothing to choose: a single one is named in a label, and
// with none nothing is added.
void CreateJobDetailsPage::recipientChooser() {
  const AppLocalizations& t = *wizard_.texts;
  const CreateJobDraft& draft = wizard_.draft;
  const CreateJobTarget* shown = previewTarget(draft);
  if (draft.targets.size() < 2) {
    if (shown) pack_start(*wizardFormLabel(wizardRecipientLabel(*shown)), Gtk::PACK_SHRINK);
    return;
  }
  auto* chooser = Gtk::make_managed<widgets::WrapBox>(8, 8);
  widgets::setAutomationId(*chooser, "create_job.details.recipients");
  for (const CreateJobTarget& target : draft.targets) {
    // The phone number identifies a recipient, here and in recipientValues. It is copied because
    // the handler outlives the loop; two targets with the same number would be marked together.
    const std::string phone = target.phone;
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{.label = wizardRecipientLabel(target),
                                   .selected = shown && shown->phone == phone,
                                   .onTap = [wizard = wizard_, phone] {
                                     wizard.draft.detailsRecipientPhone = phone;
                                     // Both marks were set for the recipient shown before. They
                                     // must go before render(), or the new recipient's field with
                                     // the same key would take the focus or the error.
                                     wizard.marks.focusKey.reset();
                                     wizard.marks.missingKey.reset();
                                     wizard.render();
                                   }});
    chooser->append(*chip);
  }
  pack_start(*wizardFormLabel(t.jobsCreateJobAddContact()), Gtk::PACK_SHRINK);
  pack_start(*chooser, Gtk::PACK_SHRINK);
}

// Without a recipient the phone is "", and values are read from and written to the entry under
// that empty key. A "city" typed then lands in recipientValues[""]["city"] and is found again by
// the next build.
void CreateJobDetailsPage::recipientFields(const std::vector<TargetField>& fields, Gtk::Widget*& focus) {
  const AppLocalizations& t = *wizard_.texts;
  const CreateJobDraft& draft = wizard_.draft;
  const CreateJobTarget* shown = previewTarget(draft);
  const std::string phone = shown ? shown->phone : std::string();
  // The count() check comes first because at() throws when nothing has been stored under the empty
  // key.
  const TextMap values = shown ? targetValues(draft, *shown)
                               : (draft.recipientValues.count("") ? draft.recipientValues.at("") : TextMap{});
  for (const TargetField& one : fields) {
    const std::string label = keyLabel(draft.selectedTemplate, one.key);
    const auto declared = draft.selectedTemplate->variable(one.key);
    const auto value = values.find(one.key);
    const std::string key = one.key;
    // The hint prefers the example from the template's declaration and falls back to the field's
    // placeholder.
    auto* field = Gtk::make_managed<widgets::AppTextField>(
        wizard_.texts,
        widgets::AppTextFieldOptions{
            .label = label,
            .controller = std::make_shared<widgets::TextController>(value == values.end() ? std::string()
                                                                                          : value->second),
            .hint = declared && declared->example ? declared->example : one.placeholder,
            .helper = declared ? declared->description : std::nullopt,
            .error = wizard_.marks.missingKey == key ? std::optional(t.jobsCreateJobFillDynamicInfo(label))
                                                     : std::nullopt,
            .keyboardType =
                one.type == "email" ? std::optional(widgets::KeyboardType::emailAddress) : std::nullopt,
            .maxLines = one.type == "textarea" ? 3 : 1,
            .onChanged = [wizard = wizard_, phone, key](const std::string& text) {
              // Creates the recipient's entry on the first edit. The value is trimmed, so " Oslo "
              // is stored as "Oslo", and a cleared field stays in the map as an empty string.
              wizard.draft.recipientValues[phone][key] = utils::trimmedCopy(text);
              wizard.marks.missingKey.reset();
            }});
    widgets::setAutomationId(*field, "create_job.recipient_field." + key);
    if (wizard_.marks.focusKey == key) focus = &field->editable();
    pack_start(*field, Gtk::PACK_SHRINK);
  }
}

}  // namespace velmora::jobs
