// The password checklist as assistive technology meets it, read from the rows' own accessibles: each rule is
// one read-only check box named after the rule, whose checked state follows the typed password whenever it is
// asked and is announced when it changes (and only then); the checklist adds no Tab stop between the field
// and the next control.
#include "clientcore/core/views/password_requirements.h"

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include <array>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "tests/clientcore/core/widgets/page_test_window.h"

namespace velmora::widgets {
namespace {

using testing::PageTestWindow;

// gtk_widget_get_accessible() lends its object: the widget keeps ownership, so callers here read
// from the pointer and do not unref it.
AtkObject* accessibleOf(Gtk::Widget& widget) { return gtk_widget_get_accessible(GTK_WIDGET(widget.gobj())); }

// Takes a fresh snapshot of the states on each call, so a test sees what a screen reader asking at
// that moment would. Unlike the accessible itself, the state set comes with a reference of its
// own; the answer is read out first and the set released after.
bool hasState(Gtk::Widget& widget, AtkStateType state) {
  AtkStateSet* states = atk_object_ref_state_set(accessibleOf(widget));
  const bool on = atk_state_set_contains_state(states, state);
  g_object_unref(states);
  return on;
}

// The "state-change" signals of the checked state a row's accessible sent, in order.
struct Announcements {
  // Every value is kept in order of arrival, so a repeated or a missing announcement shows up as a
  // different vector.
  std::vector<bool> checked;
  // The parameters follow the "state-change" signal: the sender, the state's name, its new value
  // and the pointer given at connection. Changes of other states arrive here as well and are
  // dropped by name.
  static void record(AtkObject*, const gchar* name, gboolean on, gpointer self) {
    if (std::string(name) == "checked") static_cast<Announcements*>(self)->checked.push_back(on);
  }
};

TEST(PasswordRequirements, EachRuleIsACheckBoxThatHoldsAndAnnouncesWhetherItIsMet) {
  PageTestWindow window(420, 400);
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  auto& rules = window.show(Gtk::make_managed<PasswordRequirements>(*texts));
  const std::array<std::string, PasswordRequirements::kRuleCount> names = {
      texts->authPasswordRuleMinLength(), texts->authPasswordRuleUppercase(),
      texts->authPasswordRuleLowercase(), texts->authPasswordRuleDigit(),
      texts->authPasswordRuleSpecialChar()};
  // The signal handlers hold raw addresses of these elements, so the array has to stay where it is
  // for as long as passwords are being shown.
  std::array<Announcements, PasswordRequirements::kRuleCount> heard;
  for (int i = 0; i < PasswordRequirements::kRuleCount; ++i) {
    AtkObject* node = accessibleOf(rules.row(i));
    EXPECT_EQ(atk_object_get_role(node), ATK_ROLE_CHECK_BOX) << i;
    EXPECT_EQ(atk_object_get_name(node), names[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(atk_object_get_n_accessible_children(node), 0) << "the row's name says the rule once";
    EXPECT_TRUE(hasState(rules.row(i), ATK_STATE_CHECKABLE)) << i;
    EXPECT_TRUE(hasState(rules.row(i), ATK_STATE_READ_ONLY)) << "a reader does not offer to tick a rule";
    EXPECT_FALSE(hasState(rules.row(i), ATK_STATE_FOCUSABLE)) << i;
    // Connected before the first password is shown; a later connection would miss the first
    // changes and the final comparison would fail.
    g_signal_connect(node, "state-change", G_CALLBACK(Announcements::record),
                     &heard[static_cast<std::size_t>(i)]);
  }

  // Typed one after the other, as a person types; the rules in the order of the checklist.
  struct Case {
    std::string password;
    std::array<bool, PasswordRequirements::kRuleCount> met;
  };
  // The order matters, because announcements depend on the step before. "aB1#" meets all but the
  // length rule, four more letters meet that too, and the repeated "aB1#defg" must announce
  // nothing. "ab1#defg" loses only the uppercase rule, and the empty text clears the rest.
  const std::vector<Case> typed = {
      {"a", {false, false, true, false, false}},    {"aB", {false, true, true, false, false}},
      {"aB1#", {false, true, true, true, true}},    {"aB1#defg", {true, true, true, true, true}},
      {"aB1#defg", {true, true, true, true, true}}, {"ab1#defg", {true, false, true, true, true}},
      {"", {false, false, false, false, false}},
  };
  std::array<std::vector<bool>, PasswordRequirements::kRuleCount> expectedAnnouncements;
  // Starts all false, matching a checklist built without a validation: no rule is met yet.
  std::array<bool, PasswordRequirements::kRuleCount> before{};
  for (const Case& one : typed) {
    rules.show(PasswordValidation::validate(one.password));
    window.settle();
    for (int i = 0; i < PasswordRequirements::kRuleCount; ++i) {
      const auto at = static_cast<std::size_t>(i);
      EXPECT_EQ(hasState(rules.row(i), ATK_STATE_CHECKED), one.met[at])
          << '"' << one.password << "\" rule " << i;
      EXPECT_EQ(rules.rowMet(i), one.met[at]) << '"' << one.password << "\" rule " << i;
      // Derives the announcements from the table. The uppercase rule goes false, true, true, true,
      // true, false, false, so its row has to send just {true, false}.
      if (one.met[at] != before[at]) expectedAnnouncements[at].push_back(one.met[at]);
      before[at] = one.met[at];
    }
  }
  for (std::size_t i = 0; i < heard.size(); ++i)
    EXPECT_EQ(heard[i].checked, expectedAnnouncements[i])
        << "rule " << i << ": each change, and only a change";
}

TEST(PasswordRequirements, TabGoesFromTheFieldPastTheChecklistToTheNextControl) {
  PageTestWindow window(420, 400);
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* field = Gtk::make_managed<Gtk::Entry>();
  // Starts with a password that meets all rules, so Tab is tried against checked rows.
  auto* rules = Gtk::make_managed<PasswordRequirements>(*texts, PasswordValidation::validate("aB1#defg"));
  auto* next = Gtk::make_managed<Gtk::Button>("Continue");
  form->pack_start(*field, Gtk::PACK_SHRINK);
  form->pack_start(*rules, Gtk::PACK_SHRINK);
  form->pack_start(*next, Gtk::PACK_SHRINK);
  window.show(form);
  // has_focus() is true only inside a window that holds the input focus, so the window is
  // activated before the field grabs it.
  window.activate();
  field->grab_focus();
  window.settle();
  ASSERT_TRUE(field->has_focus());
  // Walks GTK's own focus chain from the window, as Tab would, without sending a key event.
  gtk_widget_child_focus(GTK_WIDGET(window.window().gobj()), GTK_DIR_TAB_FORWARD);
  window.settle();
  EXPECT_TRUE(next->has_focus()) << "no stop on a rule";
  gtk_widget_child_focus(GTK_WIDGET(window.window().gobj()), GTK_DIR_TAB_BACKWARD);
  window.settle();
  EXPECT_TRUE(field->has_focus()) << "none on the way back either";
}

}  // namespace
}  // namespace velmora::widgets
