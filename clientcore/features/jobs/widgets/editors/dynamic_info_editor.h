#pragma once

// DynamicInfoEditor: the values of a call task's variables, one field per key in order. Each field says
// whether the mission uses its key: "Not used yet", or a warning when a value is typed that nothing uses;
// otherwise the template's description of the variable. The missing key's field shows the caller's error
// and takes the focus. With manageKeys the user adds keys (a name of letters, digits and underscores, runs
// of spaces and hyphens becoming one "_", not taken by another key or a recipient field) and removes them.
// Every change reports the keys in order and the trimmed values that are not empty.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/jobs/job_template.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {
class AppTextField;
}  // namespace velmora::widgets

namespace velmora::jobs {
// The key a typed variable name stands for: trimmed, each run of white space and hyphens made one "_";
// none when the result is empty, holds another character or is taken (compared exactly).
std::optional<std::string> variableKeyFromName(std::string_view typed, const std::set<std::string>& taken);

struct DynamicInfoEditorOptions {
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
  std::function<void(const std::vector<std::string>&, const std::map<std::string, std::string>&)> onChanged;
  // The text in which the keys' uses are counted; empty: no usage hints.
  std::string usageText;
  std::optional<std::string> missingKey;
  std::optional<std::string> keyToFocus;
  bool manageKeys = false;
  std::set<std::string> recipientFieldKeys;
  std::string errorText;
  std::function<std::string(const std::string&)> labelFor;
  std::function<std::optional<JobTemplateVariable>(const std::string&)> declaration;
};

class DynamicInfoEditor : public Gtk::Box {
 public:
  DynamicInfoEditor(std::shared_ptr<const AppLocalizations> texts, DynamicInfoEditorOptions options);

  // New keys from the caller: the fields of kept keys keep their text, new keys take `values`.
  void setKeys(std::vector<std::string> keys, const std::map<std::string, std::string>& values);
  // The missing key's field shows the error and takes the focus.
  void setMissingKey(std::optional<std::string> key);
  void setUsageText(std::string text);

  const std::vector<std::string>& keys() const { return keys_; }
  widgets::AppTextField* field(const std::string& key);
  widgets::AppTextField* addField() { return addField_; }
  // Commits what the add row holds; false when the name was refused.
  bool commitTyped();
  void removeKey(const std::string& key);

 private:
  void render();
  void updateSupporting(const std::string& key);
  void emit();

  std::shared_ptr<const AppLocalizations> texts_;
  DynamicInfoEditorOptions options_;
  std::vector<std::string> keys_;
  std::map<std::string, std::shared_ptr<widgets::TextController>> controllers_;
  std::map<std::string, widgets::AppTextField*> fields_;
  std::shared_ptr<widgets::TextController> typed_ = std::make_shared<widgets::TextController>();
  widgets::AppTextField* addField_ = nullptr;
  bool nameError_ = false;
};

}  // namespace velmora::jobs
