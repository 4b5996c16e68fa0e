/*
 * Builds form widgets for parts of the receptionist editor from the agent the editor currently
 * holds and writes user changes back to it. Text fields carry a small setter that changes the
 * agent handed to them. The pickers and the hours rows instead copy the editor's agent at the
 * moment of the change, alter that copy and pass it to edited(). Starting from the current agent,
 * not from the one seen at construction, keeps edits made in the other widgets meanwhile. The
 * builders read the agent unconditionally, so the editor must hold one before any of them is
 * created.
 */
#include "clientcore/features/receptionist/widgets/profile_sections.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/switch.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/providers/ai_model_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/ai_model_pickers.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/pickers/picker_locale.h"
#include "clientcore/features/receptionist/state/receptionist_profile_fields.h"
#include "clientcore/features/receptionist/widgets/timezone_field.h"

namespace velmora::receptionist {

// The fields are filled once, here; nothing in this class refills them when the agent changes
// later.
BusinessSection::BusinessSection(InboundAgentForm& form)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), FormPart(form) {
  const AppLocalizations& t = *texts_;
  // An agent without a business profile shows empty fields; the profile itself is only created in
  // the agent by the first edit.
  const BusinessProfile profile = editor().agent()->businessProfile.value_or(BusinessProfile{});
  Gtk::Box* content = this;
  // The pointer to member lets one helper serve the text fields of the profile: it says which
  // string of BusinessProfile an edit replaces.
  const auto profileField = [&](const std::string& label, const std::string& value, const std::string& id,
                                std::string BusinessProfile::*member) {
    // The setter captures only the member pointer, by value, because it outlives this constructor
    // and its locals.
    content->pack_start(*field(label, value, id,
                               [member](InboundAgent& a, const std::string& text) {
                                 // Reads the profile from the agent being edited, not from the
                                 // `profile` copy above. With that copy, typing a name and then a
                                 // type would put the old name back along with the new type.
                                 BusinessProfile next = a.businessProfile.value_or(BusinessProfile{});
                                 next.*member = text;
                                 a.businessProfile = next;
                               }),
                        Gtk::PACK_SHRINK);
  };
  profileField(t.inboundAgentFieldBusinessName(), profile.name, "business_name", &BusinessProfile::name);
  profileField(t.inboundAgentFieldBusinessType(), profile.type, "business_type", &BusinessProfile::type);
  profileField(t.inboundAgentFieldBusinessAddress(), profile.address, "business_address",
               &BusinessProfile::address);
  // The language of the interface, not the call language of the agent; the time zone field and the
  // language picker both get it.
  const i18n::Locale ui = i18n::parseLocaleTag(texts_->localeName());
  auto* zone = Gtk::make_managed<TimezoneField>(
      texts_, TimezoneFieldOptions{.label = t.inboundAgentFieldBusinessTimezone(),
                                   .value = profile.timezone,
                                   .ui = ui,
                                   .onChanged = [this](const std::string& stored) {
                                     // A change that arrives while the editor holds no agent is
                                     // dropped.
                                     if (!editor().agent()) return;
                                     InboundAgent next = *editor().agent();
                                     // Same pattern as the text fields: an absent profile starts
                                     // out empty, and the other members of an existing one are
                                     // carried over.
                                     BusinessProfile changed =
                                         next.businessProfile.value_or(BusinessProfile{});
                                     changed.timezone = stored;
                                     next.businessProfile = changed;
                                     edited(std::move(next));
                                   }});
  // The id goes on the inner input, not on the field that wraps it.
  widgets::setAutomationId(zone->input(), "inbound_agent.field.business_timezone");
  content->pack_start(*zone, Gtk::PACK_SHRINK);
  content->pack_start(*languagePicker(ui), Gtk::PACK_SHRINK);
}

// Builds the label and the combo box of call languages by hand, with the tag as the id of a row
// and the language's label as its text.
Gtk::Widget* BusinessSection::languagePicker(const i18n::Locale& ui) {
  const AppLocalizations& t = *texts_;
  const std::string current = editor().agent()->locale;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  auto* label = Gtk::make_managed<Gtk::Label>(t.inboundAgentFieldLocale());
  label->set_xalign(0);
  theme::setCssClass(*label, theme::css::kFieldLabel);
  theme::applyTextRole(*label, theme::TextRole::labelLarge);
  box->pack_start(*label, Gtk::PACK_SHRINK);
  auto* field = Gtk::make_managed<Gtk::ComboBoxText>();
  field->set_hexpand(true);
  std::vector<PickerEntry> entries;
  for (const fields::LanguageEntry& entry : fields::callLanguageEntries(current, t, ui))
    entries.push_back({entry.tag, entry.label});
  // Filled and preselected before the changed handler is connected, so that the initial selection
  // is not taken for an edit.
  fillPickerField(*field, entries, current);
  widgets::setAccessibleName(*field, t.inboundAgentFieldLocale());
  widgets::setAutomationId(*field, "inbound_agent.field.locale");
  field->signal_changed().connect([this, field] {
    const Glib::ustring tag = field->get_active_id();
    // GTK also emits changed when the selection is cleared; the active row is then -1, and the
    // agent keeps its locale.
    if (field->get_active_row_number() < 0 || !editor().agent()) return;
    // Choosing the locale the agent already has is no edit. With "de" stored, picking "de" again
    // stops here, while "fr" goes on to edited().
    if (editor().agent()->locale == tag.raw()) return;
    InboundAgent next = *editor().agent();
    next.locale = tag.raw();
    edited(std::move(next));
  });
  box->pack_start(*field, Gtk::PACK_SHRINK);
  return box;
}

PersonaSection::PersonaSection(InboundAgentForm& form)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), FormPart(form) {
  const AppLocalizations& t = *texts_;
  // This reference serves only to read the starting values; the callbacks below outlive the
  // constructor and ask the editor again.
  const InboundAgent& agent = *editor().agent();
  Gtk::Box* content = this;
  content->pack_start(*field(
                          t.inboundAgentFieldGreeting(), agent.greeting, "greeting",
                          [](InboundAgent& a, const std::string& text) { a.greeting = text; },
                          editor_fields::greeting, 2, t.inboundAgentGreetingHint()),
                      Gtk::PACK_SHRINK);
  content->pack_start(*field(
                          t.inboundAgentFieldPersona(), agent.persona, "persona",
                          [](InboundAgent& a, const std::string& text) { a.persona = text; }, nullptr, 4),
                      Gtk::PACK_SHRINK);
  content->pack_start(*field(
                          t.inboundAgentToneLabel(), agent.tone, "tone",
                          [](InboundAgent& a, const std::string& text) { a.tone = text; }, nullptr, 1,
                          t.inboundAgentToneHint()),
                      Gtk::PACK_SHRINK);
  content->pack_start(*field(
                          t.inboundAgentFieldObjective(), agent.objective, "objective",
                          [](InboundAgent& a, const std::string& text) { a.objective = text; }, nullptr, 2),
                      Gtk::PACK_SHRINK);
  // Created before the model dropdown, whose callback has to capture it, although it is packed
  // below it.
  auto* voice = Gtk::make_managed<AIVoiceDropdown>(
      texts_, container_,
      AIVoiceDropdownOptions{.service = "receptionist",
                             .label = t.inboundAgentFieldVoice(),
                             .model = agent.aiModel,
                             .voice = agent.voice,
                             .onChanged = [this](const std::string& chosen) {
                               if (!editor().agent()) return;
                               InboundAgent next = *editor().agent();
                               next.voice = chosen;
                               edited(std::move(next));
                             }});
  auto* model = Gtk::make_managed<AIModelDropdown>(
      texts_, container_,
      AIModelDropdownOptions{.service = "receptionist",
                             .label = t.inboundAgentModelLabel(),
                             .value = agent.aiModel,
                             .onChanged = [this, voice](const std::string& chosen) {
                               // One model choice can change two members, the model and the voice;
                               // both go out in a single edited() call, so the agent is never
                               // passed on with the new model and a voice still to be adjusted.
                               if (!editor().agent()) return;
                               InboundAgent next = *editor().agent();
                               // The voice follows the model when the catalogue is at hand; nothing waits for
                               // it, and a catalogue still loading or failed keeps the voice.
                               const engine::AsyncValue<AIModelsResponse> catalogue =
                                   container_.read(aiModelOptionsProvider("receptionist"));
                               // Null when the catalogue has no value to offer; the block is then
                               // skipped and the model still changes.
                               if (const AIModelsResponse* models = catalogue.valueOrNull()) {
                                 // Gets the newly chosen model with the voice of the current
                                 // agent. An empty answer means there is nothing to replace it
                                 // with, so the voice stays.
                                 const std::string reconciled = models->reconcileVoice(chosen, next.voice);
                                 if (!reconciled.empty()) next.voice = reconciled;
                               }
                               next.aiModel = chosen;
                               // Brings the voice dropdown in line with the new model and voice.
                               // It has to run before the next line, which moves `next` away.
                               voice->update(next.aiModel, next.voice);
                               edited(std::move(next));
                             }});
  widgets::setAutomationId(*model, "inbound_agent.field.ai_model");
  widgets::setAutomationId(*voice, "inbound_agent.field.voice");
  // The model stands above the voice because the voice follows from it.
  content->pack_start(*model, Gtk::PACK_SHRINK);
  content->pack_start(*voice, Gtk::PACK_SHRINK);
}

// The change callback keeps a reference to the form, so the form must outlive the returned widget.
// The widget is managed and belongs to the container it is packed into.
Gtk::Widget* businessHoursRows(InboundAgentForm& form) {
  return Gtk::make_managed<DayHoursRows>(
      form.texts(), DayHoursRowsOptions{.hours = form.editor().agent()->businessHours,
                                        .use24h = form.use24h(),
                                        .automationId = "inbound_agent.hours",
                                        .pickTime = form.timePicker(),
                                        .onChanged = [&form](std::vector<DayHours> next) {
                                          // Copies the agent as it is now and replaces its whole
                                          // list of hours with the one the rows report, leaving
                                          // the other members as they are.
                                          InboundAgent agent = *form.editor().agent();
                                          agent.businessHours = std::move(next);
                                          form.edited(std::move(agent));
                                        }});
}

}  // namespace velmora::receptionist
