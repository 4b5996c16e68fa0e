#pragma once

// AppTextField: the general labelled field of the app's forms, on the shared decoration (DecoratedField).
// One line in an entry, several in a text view; a password field (one line whatever it is given) hides its
// text behind a reveal button, a field with the clear flag shows a clear button from its first character on.
// It binds to a TextController (the caller's, else one of its own) both ways; input formatters shape each
// edit (digits only, a length limit).
//
// GTK has no on-screen keyboard types or autofill; the keyboard type becomes the entry's input purpose and
// the autofill hints are kept for the platform to read, so that the fields say what they hold.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/input_decoration.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

enum class KeyboardType {
  text,
  multiline,
  number,
  phone,
  datetime,
  emailAddress,
  url,
  visiblePassword,
  name
};
enum class InputAction { none, done, next, go, search, send };
enum class Capitalization { none, characters, words, sentences };

// Shapes an edit: gets the text before and after it and returns the text to keep.
using TextInputFormatter = std::function<std::string(const std::string& before, const std::string& after)>;
TextInputFormatter digitsOnlyFormatter();
// Keeps at most `characters` characters (not bytes).
TextInputFormatter lengthLimitFormatter(std::size_t characters);

struct AppTextFieldOptions {
  std::string label;
  std::shared_ptr<TextController> controller;  // none: the field keeps its own
  std::optional<std::string> hint;
  std::optional<std::string> helper;
  std::optional<std::string> error;
  std::optional<KeyboardType> keyboardType;  // none: text for one line, multiline otherwise
  InputAction inputAction = InputAction::done;
  Capitalization capitalization = Capitalization::none;
  std::vector<std::string> autofillHints;
  bool password = false;
  bool clearButton = false;
  bool enabled = true;
  bool readOnly = false;
  bool autofocus = false;
  int maxLines = 1;
  std::optional<int> minLines;
  std::vector<TextInputFormatter> inputFormatters;
  std::function<void(const std::string&)> onChanged;
  std::function<void(const std::string&)> onSubmitted;
  Gtk::Widget* suffixOverride = nullptr;  // a managed button that replaces the computed suffix
  std::optional<Glyph> prefixIcon;
  bool autocorrect = true;
  bool suggestions = true;
};

class AppTextField : public Gtk::Box {
 public:
  AppTextField(std::shared_ptr<const AppLocalizations> texts, AppTextFieldOptions options);
  ~AppTextField() override;

  std::string text() const;
  TextController& controller() { return *controller_; }
  // Binds the field to another controller (none: a new one of its own), which it shows from now on.
  void setController(std::shared_ptr<TextController> controller);
  void setError(std::optional<std::string> error);
  void setEnabled(bool enabled);

  KeyboardType keyboardType() const { return keyboardType_; }
  bool multiline() const { return view_ != nullptr; }
  bool obscured() const { return options_.password && obscured_; }
  const std::vector<std::string>& autofillHints() const { return options_.autofillHints; }
  bool spellChecked() const;
  // The editable: an entry for one line, a text view for several.
  Gtk::Entry* entry() { return entry_; }
  Gtk::TextView* textView() { return view_; }
  Gtk::Widget& editable();
  DecoratedField& field() { return *field_; }
  // The reveal button of a password field, the clear button while it shows; null otherwise.
  Gtk::Button* revealButton() { return reveal_; }
  Gtk::Button* clearButton() { return clear_ && clear_->get_visible() ? clear_ : nullptr; }

 private:
  // The constructor's parts: the input (an entry or a text view), its decoration and its suffix button.
  Gtk::Widget* buildEntry();
  Gtk::Widget* buildTextView();
  void decorate(Gtk::Widget& input);
  void buildSuffix();
  void focusWhenShown(Gtk::Widget& input);
  void bindController();
  void onEdited();
  void showText(const std::string& text);
  void updateSuffix();
  void toggleObscured();

  std::shared_ptr<const AppLocalizations> texts_;
  AppTextFieldOptions options_;
  KeyboardType keyboardType_;
  std::shared_ptr<TextController> controller_;
  engine::Subscription controllerChanges_;
  Gtk::Entry* entry_ = nullptr;
  Gtk::TextView* view_ = nullptr;
  DecoratedField* field_ = nullptr;
  Gtk::Button* reveal_ = nullptr;
  Gtk::Button* clear_ = nullptr;
  std::string shown_;
  bool obscured_ = true;
  bool syncing_ = false;
  sigc::connection focusOnMap_;
};

}  // namespace velmora::widgets
