#pragma once

// The small parts the call-task forms share: JobFormLabel (the label above a field or group, with an
// optional view at the end of its line), JobFormSectionHeader (a section's title, a heading for assistive
// technology) and TemplateIconPicker (the row of icons a template's icon is chosen from; it keeps no state:
// the button shown selected is always the configured icon).

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

class JobFormLabel : public Gtk::Box {
 public:
  explicit JobFormLabel(const std::string& text, Gtk::Widget* trailing = nullptr);
  Gtk::Label& label() { return label_; }

 private:
  Gtk::Label label_;
};

class JobFormSectionHeader : public Gtk::Box {
 public:
  explicit JobFormSectionHeader(const std::string& title);
  Gtk::Label& label() { return label_; }

 private:
  Gtk::Label label_;
};

// The icon names the picker offers, in its order.
std::span<const std::string_view> templatePickerIcons();

class TemplateIconPicker : public Gtk::Box {
 public:
  TemplateIconPicker(const AppLocalizations& texts, std::optional<std::string> icon,
                     std::function<void(const std::string&)> onChanged);

  // Shows `icon` as the selected one (none: no button selected).
  void setIcon(std::optional<std::string> icon);
  Gtk::ToggleButton* button(std::string_view name);
  bool isSelected(std::string_view name) const;

 private:
  std::function<void(const std::string&)> onChanged_;
  std::optional<std::string> icon_;
  std::vector<std::pair<std::string, Gtk::ToggleButton*>> buttons_;
  bool syncing_ = false;
};

}  // namespace velmora::jobs
