#pragma once

// ConstraintsEditor: the limits of a call task or template: the topics the agent must not share, those it
// must not discuss (each a field with an add button over removable chips; the same topic may stand twice)
// and the longest a call may last (a slider in whole minutes up to two hours, "No limit" at 0). A value
// beyond the slider's end is shown at the end and kept until the slider moves. The verification setting has
// no control here and goes out unchanged with every change.
//
// PersonaEditor: the persona of a mission ("Calling for Acme Dental") in a variable field, reported exactly
// as typed.

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {
class AppTextField;
class WrapBox;
}  // namespace velmora::widgets

namespace velmora::jobs {
class VariableTextField;

class ConstraintChipList : public Gtk::Box {
 public:
  ConstraintChipList(std::shared_ptr<const AppLocalizations> texts, std::string title, std::string hint,
                     std::string id, std::function<void(std::vector<std::string>)> onChanged);

  void setItems(const std::vector<std::string>& items);
  const std::vector<std::string>& items() const { return items_; }
  widgets::AppTextField& field() { return *field_; }
  void addTyped();
  void removeAt(std::size_t index);

 private:
  void render();

  std::shared_ptr<const AppLocalizations> texts_;
  std::string id_;
  std::function<void(std::vector<std::string>)> onChanged_;
  std::vector<std::string> items_;
  std::shared_ptr<widgets::TextController> typed_ = std::make_shared<widgets::TextController>();
  widgets::AppTextField* field_ = nullptr;
  widgets::WrapBox* chips_ = nullptr;
};

// "No limit" for 0, else the compact duration.
std::string maxCallDurationLabel(const AppLocalizations& texts, std::int64_t seconds);

class ConstraintsEditor : public Gtk::Box {
 public:
  static constexpr std::int64_t kMaxSeconds = 7200;

  ConstraintsEditor(std::shared_ptr<const AppLocalizations> texts, JobConstraints value,
                    std::function<void(const JobConstraints&)> onChanged);

  // A new value from the caller: the editor shows it from now on.
  void setValue(JobConstraints value);
  const JobConstraints& value() const { return value_; }
  ConstraintChipList& doNotShare() { return *doNotShare_; }
  ConstraintChipList& doNotDiscuss() { return *doNotDiscuss_; }
  Gtk::Scale& slider() { return *slider_; }
  Gtk::Label& durationLabel() { return duration_; }
  // The slider moved to `seconds` (rounded to whole seconds).
  void setDuration(double seconds);

 private:
  void show();
  void emit();

  std::shared_ptr<const AppLocalizations> texts_;
  std::function<void(const JobConstraints&)> onChanged_;
  JobConstraints value_;
  std::vector<std::string> share_;
  std::vector<std::string> discuss_;
  std::int64_t maxSeconds_ = 0;
  ConstraintChipList* doNotShare_ = nullptr;
  ConstraintChipList* doNotDiscuss_ = nullptr;
  Gtk::Scale* slider_ = nullptr;
  Gtk::Label duration_;
  bool syncing_ = false;
};

class PersonaEditor : public Gtk::Box {
 public:
  PersonaEditor(std::shared_ptr<const AppLocalizations> texts, std::string value,
                std::function<void(const std::string&)> onChanged, std::vector<std::string> variableKeys = {},
                std::map<std::string, std::string> variableValues = {});

  void setValue(const std::string& value);
  void setVariableKeys(std::vector<std::string> keys);
  VariableTextField& field() { return *field_; }
  const std::string& text() const { return controller_->text(); }

 private:
  std::string value_;
  std::shared_ptr<widgets::TextController> controller_;
  VariableTextField* field_ = nullptr;
};

}  // namespace velmora::jobs
