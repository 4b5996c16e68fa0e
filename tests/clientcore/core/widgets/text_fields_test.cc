// The form fields in a real window, typed into with key presses: the clear button from the first character
// on, the password field's single line and reveal button, the keyboard a field asks for, one-time codes that
// keep six digits of a paste, phone numbers in a right-to-left screen, the sign-in pair with its automation
// ids and submit, and a field that moves to another controller.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::KitTestWindow;
using testing::pressKey;

// A fixed language, so the tooltips the tests compare, such as "Show password", don't change with
// the locale of the machine.
std::shared_ptr<const AppLocalizations> english() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

// Puts `widget` on the test window's page and lays it out.
void type(KitTestWindow& window, const std::string& text) {
  // Goes byte by byte, so the text must be ASCII. The keys are sent to the window and land in
  // whichever widget has the focus; a test has to focus its field first.
  for (char c : text) pressKey(window.window(), gdk_unicode_to_keyval(static_cast<guint32>(c)));
  window.settle();
}

TEST(AppTextField, TheClearButtonComesWithTheFirstCharacterAndEmptiesTheField) {
  KitTestWindow window(800, 600);
  std::vector<std::string> changes;
  auto& field = window.place(Gtk::make_managed<AppTextField>(
      english(),
      AppTextFieldOptions{.label = "Calendar name",
                          .clearButton = true,
                          .onChanged = [&](const std::string& text) { changes.push_back(text); }}));
  field.editable().grab_focus();
  // The button is a null pointer while the field is empty, not a hidden widget. That is why the
  // tests ask for it again after each change and never keep the pointer.
  EXPECT_EQ(field.clearButton(), nullptr);
  type(window, "W");
  ASSERT_NE(field.clearButton(), nullptr);
  EXPECT_EQ(field.clearButton()->get_tooltip_text(), "Clear Calendar name");
  type(window, "ork");
  EXPECT_EQ(field.text(), "Work");
  field.clearButton()->clicked();
  window.settle();
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(field.entry()->get_text(), "");
  EXPECT_EQ(field.clearButton(), nullptr);
  // One report per key, then a single empty one from the clear button: clearing reaches onChanged
  // just as typing does.
  EXPECT_EQ(changes, (std::vector<std::string>{"W", "Wo", "Wor", "Work", ""}));
}

TEST(AppTextField, ADisabledFieldWithTextShowsNoClearButton) {
  KitTestWindow window(800, 600);
  auto& field = window.place(Gtk::make_managed<AppTextField>(
      english(), AppTextFieldOptions{.label = "Caller ID",
                                     .controller = std::make_shared<TextController>("+1 415"),
                                     .clearButton = true,
                                     .enabled = false}));
  // The text alone would bring the button up; being disabled overrules it. Enabling the field adds
  // the button within the call, with no main loop turn before the check.
  EXPECT_EQ(field.clearButton(), nullptr);
  EXPECT_FALSE(field.field().outline().is_sensitive());
  field.setEnabled(true);
  EXPECT_NE(field.clearButton(), nullptr);
}

TEST(AppTextField, APasswordHasOneLineAndARevealButtonUnlessItsSuffixIsReplaced) {
  KitTestWindow window(800, 600);
  // Three lines are asked for on purpose. The password wins and the field stays a Gtk::Entry, the
  // widget that can mask its text; a Gtk::TextView has no such mode.
  auto& password = window.place(Gtk::make_managed<AppTextField>(
      english(), AppTextFieldOptions{.label = "Password",
                                     .controller = std::make_shared<TextController>("s3cret"),
                                     .password = true,
                                     .maxLines = 3}));
  ASSERT_NE(password.entry(), nullptr);
  EXPECT_EQ(password.textView(), nullptr);
  EXPECT_FALSE(password.entry()->get_visibility());
  EXPECT_FALSE(password.spellChecked());
  ASSERT_NE(password.revealButton(), nullptr);
  EXPECT_EQ(password.revealButton()->get_tooltip_text(), "Show password");
  // The tooltip names what the next click will do, so it turns to "Hide password" once the text
  // shows. The second click must bring the mask back.
  password.revealButton()->clicked();
  EXPECT_TRUE(password.entry()->get_visibility());
  EXPECT_EQ(password.revealButton()->get_tooltip_text(), "Hide password");
  password.revealButton()->clicked();
  EXPECT_TRUE(password.obscured());

  auto* custom = Gtk::make_managed<Gtk::Button>("Forgot?");
  auto& overridden = window.place(Gtk::make_managed<AppTextField>(
      english(), AppTextFieldOptions{.label = "Password", .password = true, .suffixOverride = custom}));
  // A replaced suffix takes the place of the reveal button even though the field is still a
  // password.
  EXPECT_EQ(overridden.revealButton(), nullptr);
  EXPECT_EQ(overridden.field().suffix(), custom);
}

TEST(AppTextField, TheKeyboardFollowsTheLines) {
  struct Case {
    std::optional<KeyboardType> given;
    int maxLines;
    KeyboardType expected;
    bool multiline;
  };
  // Without a given keyboard the line count decides: one line gives text, more give multiline. A
  // given keyboard is kept as it is, even with three lines, while multiline() still follows the
  // line count.
  for (const Case& c : {Case{std::nullopt, 1, KeyboardType::text, false},
                        Case{std::nullopt, 4, KeyboardType::multiline, true},
                        Case{KeyboardType::emailAddress, 1, KeyboardType::emailAddress, false},
                        Case{KeyboardType::text, 3, KeyboardType::text, true}}) {
    // Built without a window: keyboard and line mode are settled by the options in the constructor
    // and need no layout.
    AppTextField field(english(), {.label = "Notes", .keyboardType = c.given, .maxLines = c.maxLines});
    EXPECT_EQ(field.keyboardType(), c.expected) << c.maxLines;
    EXPECT_EQ(field.multiline(), c.multiline) << c.maxLines;
  }
}

TEST(AppTextField, APhoneNumberKeepsLeftToRightAndSitsAtTheRightInARightToLeftScreen) {
  // The default direction belongs to the whole process. It is put back at the end so that later
  // tests don't run right to left, and the loop uses EXPECT because a failed ASSERT would return
  // before that.
  const Gtk::TextDirection before = Gtk::Widget::get_default_direction();
  for (const auto& [direction, alignment] :
       {std::pair{Gtk::TEXT_DIR_RTL, 1.0f}, std::pair{Gtk::TEXT_DIR_LTR, 0.0f}}) {
    // Has to come before the field is made, so that the field starts out in this direction.
    Gtk::Widget::set_default_direction(direction);
    AppTextField phone(english(), {.label = "Phone number", .keyboardType = KeyboardType::phone});
    EXPECT_EQ(phone.entry()->get_direction(), Gtk::TEXT_DIR_LTR);
    // GTK reverses an entry's alignment when the entry itself is right-to-left. The phone entry
    // stays left-to-right, so 1.0 really is the right edge.
    EXPECT_FLOAT_EQ(phone.entry()->get_alignment(), alignment);
    EXPECT_EQ(phone.entry()->get_input_purpose(), Gtk::INPUT_PURPOSE_PHONE);
  }
  Gtk::Widget::set_default_direction(before);
}

TEST(AppTextField, AFieldFollowsTheControllerItIsGivenAndLeavesTheOldOne) {
  KitTestWindow window(800, 600);
  auto first = std::make_shared<TextController>("first");
  auto second = std::make_shared<TextController>("second");
  auto& field = window.place(Gtk::make_managed<AppTextField>(
      english(), AppTextFieldOptions{.label = "Name", .controller = first, .clearButton = true}));
  // The controller is changed from code and the entry follows; the last lines of the test check
  // the other way, from keys to the controller.
  first->setText("changed");
  EXPECT_EQ(field.entry()->get_text(), "changed");
  field.setController(second);
  EXPECT_EQ(field.entry()->get_text(), "second");
  // The test still holds the first controller, so it lives on and can change. The field must have
  // stopped listening to it for the entry to keep "second".
  first->setText("ignored");
  EXPECT_EQ(field.entry()->get_text(), "second");
  second->clear();
  EXPECT_EQ(field.entry()->get_text(), "");
  EXPECT_EQ(field.clearButton(), nullptr);
  field.editable().grab_focus();
  type(window, "x");
  EXPECT_EQ(second->text(), "x");
  // The old controller keeps its last text, so the typed character went to the new one alone.
  EXPECT_EQ(first->text(), "ignored");
}

TEST(AutofillField, TheContentTypeDecidesHintsKeyboardAndSpelling) {
  struct Case {
    NativeTextContentType type;
    bool secure;
    std::vector<std::string> hints;
    KeyboardType keyboard;
    bool plain;
  };
  // The secure flag matters as much as the type: a password that is not secure gets the username
  // hint, the text keyboard and spell checking. The plain column marks the fields without spell
  // checking, which a username and a one-time code are although they are not secure.
  for (const Case& c : {
           Case{NativeTextContentType::username,
                false,
                {"username", "email"},
                KeyboardType::emailAddress,
                true},
           Case{NativeTextContentType::password, true, {"password"}, KeyboardType::visiblePassword, true},
           Case{NativeTextContentType::password, false, {"username"}, KeyboardType::text, false},
           Case{NativeTextContentType::oneTimeCode, false, {"oneTimeCode"}, KeyboardType::number, true},
           Case{NativeTextContentType::newPassword, false, {"newPassword"}, KeyboardType::text, false},
           Case{NativeTextContentType::newPassword,
                true,
                {"newPassword"},
                KeyboardType::visiblePassword,
                true},
           Case{NativeTextContentType::none, false, {}, KeyboardType::text, false},
       }) {
    // Doubling the type and adding the flag gives each pair its own number, so the secure and the
    // open variant of one type can be told apart in a failure.
    SCOPED_TRACE(static_cast<int>(c.type) * 2 + c.secure);
    AutofillField field(english(), {.controller = std::make_shared<TextController>(),
                                    .contentType = c.type,
                                    .label = "Field",
                                    .secure = c.secure});
    EXPECT_EQ(field.field().autofillHints(), c.hints);
    EXPECT_EQ(field.field().keyboardType(), c.keyboard);
    EXPECT_EQ(field.field().spellChecked(), !c.plain);
    EXPECT_EQ(field.field().obscured(), c.secure);
    EXPECT_EQ(field.field().revealButton() != nullptr, c.secure);
    // Nothing is revealed at first in any case, including the fields with no reveal button.
    EXPECT_FALSE(field.revealed());
  }
}

TEST(AutofillField, AOneTimeCodeKeepsTheFirstSixDigitsOfAPaste) {
  KitTestWindow window(800, 600);
  auto code = std::make_shared<TextController>();
  auto& field = window.place(Gtk::make_managed<AutofillField>(
      english(),
      AutofillFieldOptions{
          .controller = code, .contentType = NativeTextContentType::oneTimeCode, .label = "Code"}));
  // A paste is one insertion of the whole clipboard text.
  int position = 0;
  // A length of -1 inserts the whole string. GTK takes the position by reference and moves it past
  // what was inserted, hence the variable.
  field.field().entry()->insert_text("1234a56789", -1, position);
  window.settle();
  // The letter is dropped before the text is cut to six. Cutting first would leave "1234a5" and so
  // just five digits.
  EXPECT_EQ(code->text(), "123456");
  EXPECT_EQ(field.field().entry()->get_text(), "123456");
  field.field().editable().grab_focus();
  // Focusing an entry normally selects all its text, and a typed 7 would then replace the code.
  // Moving the cursor to the end clears the selection, so the 7 really is a seventh digit and has
  // to be refused.
  field.field().entry()->set_position(-1);
  type(window, "7");
  EXPECT_EQ(code->text(), "123456");
}

TEST(NativeLoginFields, CarryTheirIdsMoveOnFromTheEmailAndSubmitFromThePassword) {
  KitTestWindow window(800, 600);
  auto email = std::make_shared<TextController>();
  auto password = std::make_shared<TextController>();
  int submits = 0;
  auto& fields = window.place(
      Gtk::make_managed<NativeLoginFields>(english(), NativeLoginFieldsOptions{.email = email,
                                                                               .password = password,
                                                                               .onSubmit = [&] { ++submits; },
                                                                               .emailLabel = "Email",
                                                                               .passwordLabel = "Password"}));
  Gtk::Widget& emailEntry = fields.emailField().field().editable();
  Gtk::Widget& passwordEntry = fields.passwordField().field().editable();
  // The id is set twice, as the accessible id and as the widget's name, and automation may look
  // for either. The spoken name stays the label.
  EXPECT_EQ(testing::accessibleId(emailEntry), "auth.login.email");
  EXPECT_EQ(emailEntry.get_name(), "auth.login.email");
  EXPECT_EQ(testing::accessibleId(passwordEntry), "auth.login.password");
  EXPECT_EQ(testing::accessibleName(emailEntry), "Email");
  EXPECT_EQ(fields.emailField().field().autofillHints(), (std::vector<std::string>{"username", "email"}));
  EXPECT_EQ(fields.passwordField().field().autofillHints(), (std::vector<std::string>{"password"}));
  EXPECT_FALSE(fields.revealed());

  emailEntry.grab_focus();
  type(window, "sam@x.io");
  pressKey(window.window(), GDK_KEY_Return);
  window.settle();
  // Return in the email field moves on and does not submit, although an address has been entered.
  EXPECT_EQ(submits, 0);
  // Asks which widget has the focus within its window; has_focus would also need the window itself
  // to be the active one.
  EXPECT_TRUE(passwordEntry.is_focus());
  // Nothing focuses the password field here: the keys go where Return moved the focus, which the
  // password controller's text confirms further down.
  type(window, "pw");
  pressKey(window.window(), GDK_KEY_Return);
  window.settle();
  EXPECT_EQ(submits, 1);
  EXPECT_EQ(email->text(), "sam@x.io");
  EXPECT_EQ(password->text(), "pw");

  fields.passwordField().field().revealButton()->clicked();
  // The pair's revealed state follows the password field's own button; no separate call sets it.
  EXPECT_TRUE(fields.revealed());
}

}  // namespace
}  // namespace velmora::widgets
