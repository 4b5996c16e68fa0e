#pragma once

// VariableTextField: the one-line field of the call-task forms for texts that may hold variables
// ({{first_name}}). While the user types it marks every token (a known key differently from an unknown one),
// re-reading only the part of the text an edit touched; it offers the known keys in a list as soon as an
// unfinished "{{" stands before the caret (Up and Down move through it, Enter or Tab takes the highlighted
// key, Escape closes it), shows a row of insert chips while it has the focus (above the field when the focus
// comes from a variable field just above it in the same scrolling list, where that field's row was, so that
// nothing jumps; below it otherwise), and with sample values a
// preview line with the values filled in. It edits the caller's controller and reports the user's edits
// (typing, a taken suggestion, an inserted chip) through onChanged; changes the caller makes itself are not
// reported back.

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/jobs/state/variable_highlighter.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {
class AppChip;
class WrapBox;
}  // namespace velmora::widgets

namespace velmora::jobs {
struct VariableTextFieldOptions {
  // Label, hint, error and the controller; the field is always one line, onChanged is the field's own.
  widgets::AppTextFieldOptions field;
  std::vector<std::string> variableKeys;
  std::map<std::string, std::string> variableValues;
  std::function<void(const std::string&)> onChanged;
};

class VariableTextField : public Gtk::Box {
 public:
  VariableTextField(std::shared_ptr<const AppLocalizations> texts, VariableTextFieldOptions options);
  ~VariableTextField() override;

  void setVariableKeys(std::vector<std::string> keys);
  void setController(std::shared_ptr<widgets::TextController> controller);
  void setError(std::optional<std::string> error) { field_->setError(std::move(error)); }

  widgets::AppTextField& field() { return *field_; }
  Gtk::Entry& entry() { return *field_->entry(); }
  widgets::TextController& controller() { return field_->controller(); }
  const VariableHighlighter& marks() const { return marks_; }
  bool popupShown() const { return popupShown_; }
  const std::vector<std::string>& suggestions() const { return suggestions_; }
  int highlighted() const { return highlighted_; }
  bool chipsShown() const;
  // The chip row stands above the field (the focus came from the field just above it).
  bool chipsAbove() const { return chipsAbove_->get_visible(); }
  const std::string& preview() const { return previewText_; }

  // Takes `key` for the open token before the caret; nothing without one.
  void acceptSuggestion(const std::string& key);
  // Puts {{key}} in place of the selection (or at the caret) and gives the field the focus.
  void insertVariableAtCursor(const std::string& key);

 private:
  // The constructor's parts: the line that previews the text with its values, the suggestions' popup, and
  // the entry's keys, caret and focus.
  void buildPreviewLine();
  void buildPopup();
  void followEntry();
  void listenToController();
  void onTextChanged();
  void refreshOpenToken();
  void showPopup();
  void hidePopup();
  void renderPopup();
  void renderChips();
  void renderPreview();
  void applyMarks();
  void updateChipsVisibility();
  bool takesOverRowAbove();
  bool onKey(GdkEventKey* event);
  std::size_t caretBytes();
  void setCaretBytes(std::size_t bytes);

  std::shared_ptr<const AppLocalizations> texts_;
  VariableTextFieldOptions options_;
  widgets::AppTextField* field_ = nullptr;
  std::shared_ptr<widgets::TextController> controllerPtr_;
  VariableHighlighter marks_;
  engine::Subscription controllerChanges_;
  engine::Subscription palette_;
  Gtk::Box* chips_ = nullptr;
  Gtk::Box* chipsAbove_ = nullptr;
  bool chipsOnTop_ = false;
  widgets::WrapBox* chipRow_ = nullptr;
  Gtk::Box* previewLine_ = nullptr;
  Gtk::Label* previewLabel_ = nullptr;
  std::string previewText_;
  Gtk::Popover* popup_ = nullptr;
  Gtk::Box* popupRows_ = nullptr;
  bool popupShown_ = false;
  bool escaped_ = false;
  std::vector<std::string> suggestions_;
  std::string query_;
  std::optional<std::size_t> openStart_;
  int highlighted_ = 0;
  std::set<guint> held_;
  // The colours of the marks, in the palette in force.
  struct MarkColors {
    guint16 knownFg[3] = {0, 0, 0};
    guint16 knownBg[3] = {0, 0, 0};
    guint16 unknownFg[3] = {0, 0, 0};
    guint16 unknownBg[3] = {0, 0, 0};
  } colors_;
  sigc::connection focusCheck_;
};

}  // namespace velmora::jobs
