#pragma once

// The AI model and voice fields that the receptionist, job and job template editors embed, from the
// catalogue of one service (aiModelOptionsProvider). Each lists "Use my default" first (value: the empty
// text), then what the catalogue offers, then a stored value it no longer offers, and calls on-changed with
// the picked entry's value; neither stores anything itself. The model field shows AIModelOptionsRetry under
// it while the catalogue failed. When the editor's model changes, the editor reconciles its voice
// (AIModelsResponse::reconcileVoice) and hands the voice field the new model and voice with update().
//
//   auto* model = Gtk::make_managed<AIModelDropdown>(texts, container, AIModelDropdownOptions{
//       .service = "receptionist", .label = t.aiVoiceSettingsScreenModelLabel(), .value = agent.aiModel,
//       .onChanged = [this](const std::string& id) { ... }});

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/models/agents/ai_model_options.h"
#include "clientcore/core/views/state/ai_model_picker_entries.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora {

// "Couldn’t load AI models." with a Retry that reloads the catalogue of its service alone; the button is
// disabled while that catalogue loads.
class AIModelOptionsRetry : public Gtk::Box {
 public:
  AIModelOptionsRetry(const AppLocalizations& texts, engine::ProviderContainer& container,
                      std::string service);

  Gtk::Button& retryButton() { return retry_; }

 private:
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::string service_;
  Gtk::Label text_;
  Gtk::Button retry_;
};

// The label and field that both pickers show, and their watch of the service's catalogue: every answer
// of the catalogue renders the picker, and a pick that is not the picker's own filling goes to picked().
class AIPickerField : public Gtk::Box {
 public:
  Gtk::ComboBoxText& field() { return field_; }
  const std::vector<PickerEntry>& entries() const { return entries_; }

 protected:
  AIPickerField(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                const std::string& label, const char* automationId);

  // Starts following the catalogue of `service`; called at the end of the picker's constructor, since the
  // first answer may render it at once.
  void watchCatalogue(const std::string& service);
  // Lists `entries` in the field with `active` selected, without reporting it as a pick.
  void fill(std::vector<PickerEntry> entries, const std::string& active);
  // The catalogue as last loaded; null while it loads or after it failed.
  const AIModelsResponse* loaded() const;

  virtual void render() = 0;
  virtual void picked(const std::string& value) = 0;

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
  engine::AsyncValue<AIModelsResponse> catalogue_;

 private:
  std::vector<PickerEntry> entries_;
  Gtk::Label label_;
  Gtk::ComboBoxText field_;
  bool filling_ = false;
};

struct AIModelDropdownOptions {
  std::string service;
  std::string label;
  std::string value;      // the stored model id; empty: the default
  std::string inherited;  // a job template's model; empty: none
  std::function<void(const std::string&)> onChanged;
};

class AIModelDropdown : public AIPickerField {
 public:
  AIModelDropdown(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                  AIModelDropdownOptions options);

  AIModelOptionsRetry* retryRow() { return retry_; }

 private:
  void render() override;
  void picked(const std::string& value) override;

  engine::ProviderContainer& container_;
  AIModelDropdownOptions options_;
  AIModelOptionsRetry* retry_ = nullptr;
};

struct AIVoiceDropdownOptions {
  std::string service;
  std::string label;
  std::string model;      // the model chosen in the editor; empty: the default
  std::string inherited;  // a job template's model; empty: none
  std::string voice;      // the stored voice; empty: the default
  std::function<void(const std::string&)> onChanged;
};

class AIVoiceDropdown : public AIPickerField {
 public:
  AIVoiceDropdown(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                  AIVoiceDropdownOptions options);

  // The editor's new model and (reconciled) voice.
  void update(std::string model, std::string voice);

 private:
  void render() override;
  void picked(const std::string& value) override;

  AIVoiceDropdownOptions options_;
};

// Fills `field` with `entries` and selects `active`, ellipsizing the labels.
void fillPickerField(Gtk::ComboBoxText& field, const std::vector<PickerEntry>& entries,
                     const std::string& active);

}  // namespace velmora
