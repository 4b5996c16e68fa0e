#pragma once

// The fields of the sign-in screens. AutofillField is one field that says what it holds (a user name, a
// password, a one-time code, a new password) so that a password manager could fill and save it: the content
// type decides its autofill hints, its input purpose, whether it is a plain entry without spelling help, and
// for a one-time code that only six digits are kept. A secure field hides its text behind a reveal button.
// NativeLoginFields is the e-mail and password pair of the sign-in form, with the automation ids
// "auth.login.email" and "auth.login.password"; submitting the password runs the sign-in.
//
// This desktop build always draws GTK's own entries (AppTextField); no native text view is used. The callers
// own the controllers.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/app_text_field.h"

namespace velmora::widgets {

enum class NativeTextContentType { username, password, oneTimeCode, newPassword, none };

// The autofill hints of a content type ("username" and "email" for a user name; "password" for a secure
// password and "username" for one that is not; ...).
std::vector<std::string> autofillHintsFor(NativeTextContentType type, bool secure);
KeyboardType keyboardTypeFor(NativeTextContentType type, bool secure);
// A plain entry: no spelling help and no suggestions.
bool plainEntryFor(NativeTextContentType type, bool secure);

struct AutofillFieldOptions {
  std::shared_ptr<TextController> controller;
  NativeTextContentType contentType = NativeTextContentType::none;
  std::string label;
  std::optional<Glyph> prefixIcon;
  bool secure = false;
  std::function<void()> onSubmitted;
  InputAction inputAction = InputAction::done;
  std::optional<std::string> semanticsIdentifier;
  std::optional<std::string> errorText;
};

class AutofillField : public Gtk::Box {
 public:
  AutofillField(std::shared_ptr<const AppLocalizations> texts, AutofillFieldOptions options);

  bool revealed() const { return secure_ && !field_->obscured(); }
  void setError(std::optional<std::string> error) { field_->setError(std::move(error)); }
  AppTextField& field() { return *field_; }
  NativeTextContentType contentType() const { return contentType_; }

 private:
  NativeTextContentType contentType_;
  bool secure_;
  AppTextField* field_ = nullptr;
};

struct NativeLoginFieldsOptions {
  std::shared_ptr<TextController> email;
  std::shared_ptr<TextController> password;
  std::function<void()> onSubmit;
  std::string emailLabel;
  std::string passwordLabel;
  std::string emailIdentifier = "auth.login.email";
  std::string passwordIdentifier = "auth.login.password";
};

class NativeLoginFields : public Gtk::Box {
 public:
  NativeLoginFields(std::shared_ptr<const AppLocalizations> texts, NativeLoginFieldsOptions options);

  AutofillField& emailField() { return *email_; }
  AutofillField& passwordField() { return *password_; }
  bool revealed() const { return password_->revealed(); }

 private:
  AutofillField* email_ = nullptr;
  AutofillField* password_ = nullptr;
};

}  // namespace velmora::widgets
