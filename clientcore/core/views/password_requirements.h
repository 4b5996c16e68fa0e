#pragma once

// PasswordRequirements: the live checklist of the five password rules under a new-password field (sign-up,
// password reset, password change), in the order PasswordValidation lists them. A met rule shows a check in
// the success colour and its text in the primary colour; an unmet one a muted mark and the secondary colour.
// Each row is one accessible node, a read-only check box named after the rule that holds its checked state
// while the rule is met and announces each change; the rows take no focus.
//
//   auto* rules = Gtk::make_managed<PasswordRequirements>(texts);
//   rules->show(PasswordValidation::validate(password));

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <array>

#include "clientcore/core/auth/password_validation.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {

class PasswordRequirements : public Gtk::Box {
 public:
  static constexpr int kRuleCount = 5;

  explicit PasswordRequirements(const AppLocalizations& texts,
                                PasswordValidation validation = PasswordValidation::validate(""));

  void show(const PasswordValidation& validation);

  // The row of rule `index` (0 to 4, the order of PasswordValidation).
  Gtk::Box& row(int index) { return *rows_.at(static_cast<std::size_t>(index)).row; }
  bool rowMet(int index) const { return rows_.at(static_cast<std::size_t>(index)).met; }

 private:
  struct Rule {
    Gtk::Box* row = nullptr;
    Gtk::Box* icons = nullptr;
    Gtk::Widget* metIcon = nullptr;
    Gtk::Widget* unmetIcon = nullptr;
    Gtk::Label* label = nullptr;
    bool met = false;
  };
  void showRule(Rule& rule, bool met);

  std::array<Rule, kRuleCount> rows_{};
};

}  // namespace velmora::widgets
