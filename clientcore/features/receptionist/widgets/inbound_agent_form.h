#pragma once

// InboundAgentForm: what the receptionist editor's sections share. The screen makes one and hands it to
// every section it builds: the texts, the working copy (the editor's notifier) and how an edit goes into it,
// the fields that show validation errors, the calendar suggestion lists, the clock and the time picker, and
// how a section is framed (a headed card, or bare inside a row of the settings list). A build of the form
// starts with reset(); the sections never outlive the build that made them.
//
//   auto* content = Gtk::make_managed<BusinessSection>(form);
//   column.pack_start(*form.section(texts.inboundAgentSectionBusiness(), *content, "business"));
//
// FormPart is the base of a section: the form's parts under the names the sections use.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/liststore.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/receptionist/state/inbound_agent_editor.h"
#include "clientcore/features/receptionist/state/receptionist_staff.h"
#include "clientcore/features/receptionist/widgets/hours_editor.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class AppTextField;
}  // namespace velmora::widgets

namespace velmora::receptionist {

// A button with a label, an optional glyph before it, its style class and automation id.
Gtk::Button* labelledButton(const std::string& label, std::string_view style, const std::string& id,
                            std::optional<widgets::Glyph> icon = std::nullopt);
// The line between two rows of a list section (services, staff).
Gtk::Widget* rowDivider();
// The trash button that removes a row of a list section; `label` is its tooltip and accessible name.
Gtk::Button* rowRemoveButton(const std::string& label, const std::string& id);
// The entries of a list field as the field shows them: joined with ", ".
std::string joinedEntries(const std::vector<std::string>& parts);

struct InboundAgentFormHooks {
  // The editor's notifier of the receptionist shown.
  std::function<InboundAgentEditor&()> editor;
  // An edit of the working copy; `field` names the field whose error it clears.
  std::function<void(InboundAgent next, const char* field)> edited;
  // The time picker over the screen.
  TimePick pickTime;
  // Whether times show on the 24-hour clock.
  std::function<bool()> use24h;
  // Opens a page over the editor.
  std::function<void(const std::string& location)> push;
};

class InboundAgentForm {
 public:
  InboundAgentForm(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                   engine::Ref& ref, InboundAgentFormHooks hooks);

  const std::shared_ptr<const AppLocalizations>& texts() const { return texts_; }
  engine::ProviderContainer& container() { return container_; }
  engine::Ref& ref() { return ref_; }
  InboundAgentEditor& editor() { return hooks_.editor(); }
  void edited(InboundAgent next, const char* field = nullptr) { hooks_.edited(std::move(next), field); }
  bool use24h() const { return hooks_.use24h(); }
  TimePick timePicker() const { return hooks_.pickTime; }
  void push(const std::string& location) { hooks_.push(location); }
  // A receptionist made from a template: its sections stand bare in the rows of the settings list.
  bool usesTemplate();

  // A new build: no field and no suggestion list on screen.
  void reset();
  // The fields that show a validation error, by the error's field id.
  const std::map<std::string, widgets::AppTextField*>& errorFields() const { return fields_; }

  // `content` under its heading in a card ("inbound_agent.section.<id>"); bare in the settings list.
  Gtk::Widget* section(const std::string& title, Gtk::Widget& content, const std::string& id);
  // A text field of the working copy: `apply` puts its text into the next copy; `fieldId` names the error
  // it shows. Automation id "inbound_agent.field.<id>".
  widgets::AppTextField* field(const std::string& label, const std::string& value, const std::string& id,
                               std::function<void(InboundAgent&, const std::string&)> apply,
                               const char* fieldId = nullptr, int lines = 1,
                               std::optional<std::string> hint = std::nullopt,
                               std::optional<std::string> helper = std::nullopt);
  // A field of whole minutes (digits only, six at most); an empty field gives `whenEmpty`.
  widgets::AppTextField* minutesField(const std::string& label, std::int64_t value, bool zeroShown,
                                      const std::string& automationId,
                                      std::function<void(std::int64_t)> onChanged,
                                      std::int64_t whenEmpty = 0);
  // A calendar name with the user's calendars offered as it is typed (the id when it has no name).
  widgets::AppTextField* calendarNameField(const std::string& id, const std::string& name,
                                           const std::string& label, const std::string& helper,
                                           const std::string& automationId,
                                           std::function<void(const std::string&)> onChanged);
  // The calendars' suggestions into the lists on screen, when they are new.
  void showCalendarSuggestions(const std::vector<staff::CalendarSuggestion>& calendars);

 private:
  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref& ref_;
  InboundAgentFormHooks hooks_;
  std::map<std::string, widgets::AppTextField*> fields_;
  // The calendars the suggestion lists were filled with, and the lists on screen.
  std::vector<staff::CalendarSuggestion> calendars_;
  std::vector<Glib::RefPtr<Gtk::ListStore>> calendarLists_;

 public:
  // Whether the webhook secret is shown in full; it stays so across builds.
  bool secretVisible = false;
};

// The base of a section: the form's parts under the names the sections use.
class FormPart {
 protected:
  explicit FormPart(InboundAgentForm& form)
      : form_(form), texts_(form.texts()), container_(form.container()), ref_(form.ref()) {}

  InboundAgentEditor& editor() { return form_.editor(); }
  void edited(InboundAgent next, const char* field = nullptr) { form_.edited(std::move(next), field); }
  bool use24h() const { return form_.use24h(); }
  TimePick timePicker() const { return form_.timePicker(); }
  widgets::AppTextField* field(const std::string& label, const std::string& value, const std::string& id,
                               std::function<void(InboundAgent&, const std::string&)> apply,
                               const char* fieldId = nullptr, int lines = 1,
                               std::optional<std::string> hint = std::nullopt,
                               std::optional<std::string> helper = std::nullopt) {
    return form_.field(label, value, id, std::move(apply), fieldId, lines, std::move(hint),
                       std::move(helper));
  }

  InboundAgentForm& form_;
  const std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref& ref_;
};

}  // namespace velmora::receptionist
