/*
 * Builds a labelled input around a GTK entry or text view and keeps it in step with a
 * TextController. An edit by the user arrives through the changed signal in onEdited, which runs
 * the formatters and stores the result in the controller; a change made on the controller comes
 * back through showText. Both paths share shown_, the last accepted text, and syncing_, which
 * marks changes the field itself makes to the widget. Construction runs in a fixed order, because
 * the decoration wraps the input and the suffix is placed in the decoration.
 */
#include "clientcore/core/widgets/app_text_field.h"

#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/phone_number_text.h"

namespace velmora::widgets {
namespace {

Gtk::InputPurpose purposeOf(KeyboardType type) {
  switch (type) {
    case KeyboardType::number:
      return Gtk::INPUT_PURPOSE_NUMBER;
    case KeyboardType::phone:
      return Gtk::INPUT_PURPOSE_PHONE;
    case KeyboardType::emailAddress:
      return Gtk::INPUT_PURPOSE_EMAIL;
    case KeyboardType::url:
      return Gtk::INPUT_PURPOSE_URL;
    case KeyboardType::visiblePassword:
      return Gtk::INPUT_PURPOSE_PASSWORD;
    case KeyboardType::name:
      return Gtk::INPUT_PURPOSE_NAME;
    // Text, multiline and datetime land here and set no special purpose.
    default:
      return Gtk::INPUT_PURPOSE_FREE_FORM;
  }
}

// The flags are gathered in an int because C++ does not allow |= on the plain C enum.
// Capitalization::words with both switches on gives SPELLCHECK, WORD_COMPLETION and
// UPPERCASE_WORDS together.
Gtk::InputHints hintsOf(Capitalization capitalization, bool spellcheck, bool completion) {
  int hints = spellcheck ? GTK_INPUT_HINT_SPELLCHECK : GTK_INPUT_HINT_NO_SPELLCHECK;
  if (completion) hints |= GTK_INPUT_HINT_WORD_COMPLETION;
  switch (capitalization) {
    case Capitalization::characters:
      hints |= GTK_INPUT_HINT_UPPERCASE_CHARS;
      break;
    case Capitalization::words:
      hints |= GTK_INPUT_HINT_UPPERCASE_WORDS;
      break;
    case Capitalization::sentences:
      hints |= GTK_INPUT_HINT_UPPERCASE_SENTENCES;
      break;
    case Capitalization::none:
      break;
  }
  return static_cast<Gtk::InputHints>(hints);
}

// A password is never spell-checked nor completed.
Gtk::InputHints hintsOf(const AppTextFieldOptions& options) {
  return hintsOf(options.capitalization, !options.password && options.autocorrect,
                 !options.password && options.suggestions);
}

Gtk::Button* iconButton(Glyph glyph, const std::string& tooltip) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image(*makeGlyph(glyph, 20));
  button->set_always_show_image(true);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_tooltip_text(tooltip);
  // Clicking the button leaves the cursor in the field, so typing can go on.
  button->set_focus_on_click(false);
  // The button has no text, so the tooltip also serves as the name a screen reader speaks.
  setAccessibleName(*button, tooltip);
  theme::setCssClass(*button, theme::css::kIconButton);
  theme::setCssClass(*button, theme::css::kInputAction);
  return button;
}

void setGlyph(Gtk::Button& button, Glyph glyph, const std::string& tooltip) {
  button.set_image(*makeGlyph(glyph, 20));
  button.set_tooltip_text(tooltip);
  setAccessibleName(button, tooltip);
}

}  // namespace

// Working byte by byte is sound in UTF-8, as the bytes of a multi-byte character are never ASCII
// digits; digits of other scripts are dropped too. "+49 (30) 12" becomes "493012".
TextInputFormatter digitsOnlyFormatter() {
  return [](const std::string&, const std::string& after) {
    std::string out;
    for (char c : after) {
      if (c >= '0' && c <= '9') out.push_back(c);
    }
    return out;
  };
}

// Cuts from the end, so a character inserted in the middle of a full field pushes out the last
// one. With a limit of 3, "añbc" (4 characters, 5 bytes) becomes "añb" (4 bytes).
TextInputFormatter lengthLimitFormatter(std::size_t characters) {
  return [characters](const std::string&, const std::string& after) {
    // The check comes first because the g_utf8 functions below require valid UTF-8; invalid text
    // yields an empty string.
    if (!g_utf8_validate(after.data(), static_cast<gssize>(after.size()), nullptr)) return std::string();
    if (static_cast<std::size_t>(g_utf8_strlen(after.data(), static_cast<gssize>(after.size()))) <=
        characters)
      return after;
    const char* end = g_utf8_offset_to_pointer(after.data(), static_cast<glong>(characters));
    return std::string(after.data(), end);
  };
}

// The initializers read options_, not the moved-from parameter, which relies on options_ being
// declared before keyboardType_ and controller_.
AppTextField::AppTextField(std::shared_ptr<const AppLocalizations> texts, AppTextFieldOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      options_(std::move(options)),
      keyboardType_(options_.keyboardType.value_or(options_.maxLines == 1 ? KeyboardType::text
                                                                          : KeyboardType::multiline)),
      controller_(options_.controller ? options_.controller : std::make_shared<TextController>()) {
  const bool oneLine = options_.password || options_.maxLines == 1;
  Gtk::Widget* input = oneLine ? buildEntry() : buildTextView();
  decorate(*input);
  buildSuffix();
  if (options_.autofocus) focusWhenShown(*input);
  // The controller's initial text is shown as it is: it passes no formatter and does not call
  // onChanged.
  showText(controller_->text());
  bindController();
  // Comes last because it needs field_ and also decides whether the clear button starts visible.
  setEnabled(options_.enabled);
}

// A one-line field (every password is one): an entry.
Gtk::Widget* AppTextField::buildEntry() {
  entry_ = Gtk::make_managed<Gtk::Entry>();
  entry_->set_input_purpose(purposeOf(keyboardType_));
  entry_->set_input_hints(hintsOf(options_));
  entry_->set_visibility(!options_.password);
  entry_->set_editable(!options_.readOnly);
  entry_->set_activates_default(false);
  if (keyboardType_ == KeyboardType::phone) {
    // Digits read left to right in every language; the number still sits on the screen's start side.
    entry_->set_direction(Gtk::TEXT_DIR_LTR);
    entry_->set_alignment(ltrTextAlign(Gtk::Widget::get_default_direction()) == TextAlign::right ? 1.0f
                                                                                                 : 0.0f);
  }
  entry_->signal_changed().connect([this] { onEdited(); });
  // Enter reports the controller's text first and moves the focus afterwards. The window is looked
  // up at that moment, since the field is in none while it is being built; outside a window the
  // cast gives null and the focus stays.
  entry_->signal_activate().connect([this] {
    if (options_.onSubmitted) options_.onSubmitted(text());
    if (options_.inputAction == InputAction::next) {
      if (auto* top = dynamic_cast<Gtk::Window*>(get_toplevel())) top->child_focus(Gtk::DIR_TAB_FORWARD);
    }
  });
  return entry_;
}

// A field of several lines: a text view at least as high as its minimum number of lines.
Gtk::Widget* AppTextField::buildTextView() {
  view_ = Gtk::make_managed<Gtk::TextView>();
  view_->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  view_->set_input_purpose(purposeOf(keyboardType_));
  view_->set_input_hints(hintsOf(options_));
  view_->set_editable(!options_.readOnly);
  // Tab moves on to the next widget instead of inserting a tab character.
  view_->set_accepts_tab(false);
  view_->set_top_margin(12);
  view_->set_bottom_margin(12);
  // The height of the minimum number of lines (at least one) of body text.
  const int lines = std::max(1, options_.minLines.value_or(1));
  // 24 px for each line plus the two 12-px margins: a minimum of 3 lines gives 96 px, and an unset
  // or zero minimum counts as one line and gives 48. The width of -1 sets no minimum of its own.
  view_->set_size_request(-1, lines * 24 + 24);
  view_->get_buffer()->signal_changed().connect([this] { onEdited(); });
  return view_;
}

// The input in its decoration: the label, the hint, the helper or error text and the prefix icon.
void AppTextField::decorate(Gtk::Widget& input) {
  theme::applyTextRole(input, theme::TextRole::bodyLarge);
  theme::setCssClass(input, theme::css::kTextPrimary);
  Gtk::Widget* prefix = nullptr;
  if (options_.prefixIcon) {
    prefix = makeGlyph(*options_.prefixIcon, 20);
    theme::setCssClass(*prefix, theme::css::kTextSecondary);
  }
  field_ = Gtk::make_managed<DecoratedField>(input, AppInputDecoration{.label = options_.label,
                                                                       .counterText = std::nullopt,
                                                                       .error = options_.error,
                                                                       .helper = options_.helper,
                                                                       .hint = options_.hint,
                                                                       .prefix = prefix,
                                                                       .suffix = nullptr});
  pack_start(*field_, Gtk::PACK_SHRINK);
}

// The button at the end of the field: the caller's own, the reveal of a password, or the clear button.
void AppTextField::buildSuffix() {
  // The first match wins, so a password field with the clear flag gets only the reveal button. The
  // pointers of the buttons not built stay null, which updateSuffix relies on.
  if (options_.suffixOverride) {
    field_->setSuffix(options_.suffixOverride);
  } else if (options_.password) {
    reveal_ = iconButton(Glyph::eye, texts_->commonShowPassword());
    reveal_->signal_clicked().connect([this] { toggleObscured(); });
    field_->setSuffix(reveal_);
  } else if (options_.clearButton) {
    clear_ = iconButton(Glyph::close, texts_->commonClearLabel(options_.label));
    // Keeps a show_all on a parent from revealing the button over an empty field; updateSuffix
    // alone decides its visibility.
    clear_->set_no_show_all(true);
    clear_->signal_clicked().connect([this] {
      controller_->clear();
      // Called by hand, because text that showText puts into the input is not reported by
      // onEdited.
      if (options_.onChanged) options_.onChanged(std::string());
      editable().grab_focus();
    });
    field_->setSuffix(clear_);
  }
}

void AppTextField::focusWhenShown(Gtk::Widget& input) {
  // After the frame that shows the field: a page stack that reveals the page moves the focus into it
  // (onwards from wherever it was) once the page is mapped, which would take the cursor past this field.
  focusOnMap_ = input.signal_map().connect([this] {
    // One use only: a later map must not pull the focus back. The same connection then holds the
    // idle callback, so the destructor cancels whichever of the two is pending.
    focusOnMap_.disconnect();
    focusOnMap_ = Glib::signal_idle().connect([this] {
      // The field may have been hidden again before the idle callback runs.
      if (editable().get_mapped()) editable().grab_focus();
      return false;
    });
  });
}

// Both callbacks capture this in plain lambdas, which sigc++ does not track, and a shared
// controller can outlive the field.
AppTextField::~AppTextField() {
  focusOnMap_.disconnect();
  controllerChanges_.reset();
}

Gtk::Widget& AppTextField::editable() {
  if (entry_) return *entry_;
  return *view_;
}

std::string AppTextField::text() const { return controller_->text(); }

bool AppTextField::spellChecked() const {
  const Gtk::InputHints hints = entry_ ? entry_->get_input_hints() : view_->get_input_hints();
  return (hints & Gtk::INPUT_HINT_SPELLCHECK) != 0;
}

// The old subscription is dropped first, so the previous controller can no longer write into the
// field. The new text passes no formatter and onChanged is not called, and the clear button has to
// be updated explicitly.
void AppTextField::setController(std::shared_ptr<TextController> controller) {
  controllerChanges_.reset();
  controller_ = controller ? std::move(controller) : std::make_shared<TextController>();
  showText(controller_->text());
  bindController();
  updateSuffix();
}

void AppTextField::bindController() {
  controllerChanges_ = controller_->changes().listen([this](const std::string& text) {
    showText(text);
    updateSuffix();
  });
}

void AppTextField::setError(std::optional<std::string> error) {
  options_.error = std::move(error);
  // Starts from the current decoration, so that only the error is replaced.
  AppInputDecoration decoration = field_->decoration();
  decoration.error = options_.error;
  field_->setDecoration(decoration);
}

void AppTextField::setEnabled(bool enabled) {
  options_.enabled = enabled;
  field_->setEnabled(enabled);
  updateSuffix();
}

// The comparison matters while the user types: a controller change that carries the text already
// in the entry must not set it again, or the caret would jump to the end at each key. Setting the
// text emits the changed signal before the call returns, so syncing_ has to be raised around it.
void AppTextField::showText(const std::string& text) {
  shown_ = text;
  if (entry_ && entry_->get_text() != text) {
    syncing_ = true;
    entry_->set_text(text);
    entry_->set_position(-1);
    syncing_ = false;
  } else if (view_ && view_->get_buffer()->get_text() != text) {
    syncing_ = true;
    view_->get_buffer()->set_text(text);
    syncing_ = false;
  }
}

void AppTextField::onEdited() {
  if (syncing_) return;
  const std::string edited =
      entry_ ? std::string(entry_->get_text()) : std::string(view_->get_buffer()->get_text());
  std::string kept = edited;
  // Each formatter gets the previous accepted text and the result of the one before it. With
  // digits only and then a limit of 6, "12a34567" turns into "1234567" and then "123456".
  for (const TextInputFormatter& format : options_.inputFormatters) kept = format(shown_, kept);
  if (kept != edited) {
    // The edit is shaped after GTK has applied it; the caret goes to the end of what is kept. Deferring the
    // change would show the unshaped text for a frame.
    showText(kept);
  }
  shown_ = kept;
  // Compared before the controller takes the new text. A letter typed into a digits-only field is
  // removed again, leaves the text equal and so does not call onChanged.
  const bool changed = kept != controller_->text();
  controller_->setText(kept);
  if (changed && options_.onChanged) options_.onChanged(kept);
  updateSuffix();
}

void AppTextField::updateSuffix() {
  if (!clear_) return;
  clear_->set_visible(options_.enabled && !controller_->text().empty());
}

// Connected only for password fields, where entry_ and reveal_ both exist. The button names what
// the next click does: the eye while the text is hidden, the crossed eye while it is readable.
void AppTextField::toggleObscured() {
  obscured_ = !obscured_;
  entry_->set_visibility(!obscured_);
  if (obscured_)
    setGlyph(*reveal_, Glyph::eye, texts_->commonShowPassword());
  else
    setGlyph(*reveal_, Glyph::eyeSlash, texts_->commonHidePassword());
}

}  // namespace velmora::widgets
