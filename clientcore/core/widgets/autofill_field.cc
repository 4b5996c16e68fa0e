/*
 * Derives the settings of a sign-in field from the kind of content it holds and builds the general
 * text field with them. The free functions map content type and secure flag to hints, keyboard
 * type and spelling help; AutofillField puts their answers into the options of the one
 * AppTextField it wraps. NativeLoginFields stacks two such fields and links them through their
 * Enter actions.
 */
#include "clientcore/core/widgets/autofill_field.h"

#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {

std::vector<std::string> autofillHintsFor(NativeTextContentType type, bool secure) {
  switch (type) {
    case NativeTextContentType::username:
      return {"username", "email"};
    case NativeTextContentType::password:
      return {secure ? "password" : "username"};
    case NativeTextContentType::oneTimeCode:
      return {"oneTimeCode"};
    case NativeTextContentType::newPassword:
      return {"newPassword"};
    // With no default case, a compiler that checks switches over enums can report a content type
    // added later; none ends in the empty list.
    case NativeTextContentType::none:
      break;
  }
  return {};
}

KeyboardType keyboardTypeFor(NativeTextContentType type, bool secure) {
  switch (type) {
    case NativeTextContentType::username:
      return KeyboardType::emailAddress;
    case NativeTextContentType::oneTimeCode:
      return KeyboardType::number;
    case NativeTextContentType::password:
    case NativeTextContentType::newPassword:
      // This affects only the input purpose: visiblePassword becomes GTK's password purpose, text
      // the free-form one. Hiding the characters depends on the password option instead.
      return secure ? KeyboardType::visiblePassword : KeyboardType::text;
    case NativeTextContentType::none:
      break;
  }
  return KeyboardType::text;
}

// A user name and a one-time code are plain whatever the flag says; the other types are plain only
// when secure.
bool plainEntryFor(NativeTextContentType type, bool secure) {
  return secure || type == NativeTextContentType::username || type == NativeTextContentType::oneTimeCode;
}

AutofillField::AutofillField(std::shared_ptr<const AppLocalizations> texts, AutofillFieldOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), contentType_(options.contentType), secure_(options.secure) {
  const bool plain = plainEntryFor(options.contentType, options.secure);
  // Designated initializers have to follow the order in which AppTextFieldOptions declares its
  // members; those left out keep their defaults.
  AppTextFieldOptions field{
      .label = options.label,
      .controller = options.controller,
      .error = options.errorText,
      .keyboardType = keyboardTypeFor(options.contentType, options.secure),
      .inputAction = options.inputAction,
      .capitalization = Capitalization::none,
      .autofillHints = autofillHintsFor(options.contentType, options.secure),
      .password = options.secure,
      .maxLines = 1,
      .prefixIcon = options.prefixIcon,
      .autocorrect = !plain,
      .suggestions = !plain,
  };
  // Digits are filtered before the length is limited, so separators do not use up the limit: a
  // pasted "12-34-56" gives "123456", while the reverse order would cut it to "12-34-" and keep
  // "1234".
  if (options.contentType == NativeTextContentType::oneTimeCode)
    field.inputFormatters = {digitsOnlyFormatter(), lengthLimitFormatter(6)};
  // An empty callback is not wrapped: the lambda would pass AppTextField's check for a set
  // callback and then throw when it called the empty function. The lambda keeps its own copy, as
  // the options end with the constructor.
  if (options.onSubmitted) {
    field.onSubmitted = [submitted = options.onSubmitted](const std::string&) { submitted(); };
  }
  field_ = Gtk::make_managed<AppTextField>(std::move(texts), std::move(field));
  // The id goes on the inner input that takes the text, not on the boxes around it.
  if (options.semanticsIdentifier) setAutomationId(field_->editable(), *options.semanticsIdentifier);
  pack_start(*field_, Gtk::PACK_SHRINK);
  show_all();
}

NativeLoginFields::NativeLoginFields(std::shared_ptr<const AppLocalizations> texts,
                                     NativeLoginFieldsOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16) {
  // Enter here only moves the focus on; without an onSubmitted it does not start the sign-in.
  email_ = Gtk::make_managed<AutofillField>(texts, AutofillFieldOptions{
                                                       .controller = options.email,
                                                       .contentType = NativeTextContentType::username,
                                                       .label = options.emailLabel,
                                                       .prefixIcon = Glyph::envelopeSimple,
                                                       .secure = false,
                                                       .inputAction = InputAction::next,
                                                       .semanticsIdentifier = options.emailIdentifier,
                                                   });
  // Enter here runs onSubmit, and as the action is done rather than next, the field does not move
  // the focus itself.
  password_ = Gtk::make_managed<AutofillField>(texts, AutofillFieldOptions{
                                                          .controller = options.password,
                                                          .contentType = NativeTextContentType::password,
                                                          .label = options.passwordLabel,
                                                          .prefixIcon = Glyph::lock,
                                                          .secure = true,
                                                          .onSubmitted = options.onSubmit,
                                                          .inputAction = InputAction::done,
                                                          .semanticsIdentifier = options.passwordIdentifier,
                                                      });
  // The packing order is also the default focus order, which takes Enter in the e-mail field to
  // the password.
  pack_start(*email_, Gtk::PACK_SHRINK);
  pack_start(*password_, Gtk::PACK_SHRINK);
  show_all();
}

}  // namespace velmora::widgets
