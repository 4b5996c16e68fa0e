#pragma once

// PasswordChecklist: the five password rules as a live checklist, in order: a check in the success colour
// for a rule that is met, a muted dot for one that is not, and the rule's text beside it. Each row is one
// node for assistive technology, named by its rule.

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <array>

#include "clientcore/features/security/state/password_validation.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

class PasswordChecklist : public Gtk::Box {
 public:
  explicit PasswordChecklist(const AppLocalizations& texts);
  void show(const PasswordValidation& validation);
  bool met(std::size_t rule) const { return met_[rule]; }

 private:
  struct Row {
    Gtk::Box* box = nullptr;
    Gtk::Image* icon = nullptr;
    Gtk::Label* label = nullptr;
  };
  std::array<Row, 5> rows_;
  std::array<bool, 5> met_{};
};

}  // namespace velmora
