/*
 * Wraps a single-line entry with help for {{key}} variables: coloured marks, a popover that
 * completes an unfinished token, chips that insert one, and a preview with values filled in. A
 * change of the controller's text runs onTextChanged, which refreshes marks, preview and open
 * token; caret and selection moves refresh the token alone. refreshOpenToken decides whether the
 * popover is up, and onKey steers it. Text offsets are bytes while GTK counts characters, so
 * caretBytes and setCaretBytes convert. Fields coordinate their chip rows through chipHost.
 */
#include "clientcore/features/jobs/widgets/editors/variable_text_field.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <pango/pango.h>

#include <algorithm>
#include <set>
#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/state/template_variables.h"

namespace velmora::jobs {
namespace {

// Pango wants 16 bits per channel. Multiplying by 257 maps the 8 bit range exactly onto it: 0
// stays 0 and 255 becomes 65535.
void rgb(guint16 (&out)[3], theme::Argb color) {
  out[0] = static_cast<guint16>(color.red() * 257);
  out[1] = static_cast<guint16>(color.green() * 257);
  out[2] = static_cast<guint16>(color.blue() * 257);
}

// Pango reads both indices as bytes, with the end exclusive. The list takes ownership of the
// attribute, so the caller must not free it.
void addMark(PangoAttrList* list, PangoAttribute* attribute, std::size_t start, std::size_t end) {
  attribute->start_index = static_cast<guint>(start);
  attribute->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, attribute);
}

// The field whose chip row is shown now, one for the whole process.
VariableTextField* chipHost = nullptr;

// Finds the closest scrolled window around the widget, or null. takesOverRowAbove compares the
// results by pointer to tell whether two fields scroll together.
Gtk::Widget* nearestScroller(Gtk::Widget& widget) {
  for (Gtk::Widget* at = widget.get_parent(); at; at = at->get_parent()) {
    if (dynamic_cast<Gtk::ScrolledWindow*>(at)) return at;
  }
  return nullptr;
}

// The top edge of the widget in its window, or none while it is not laid out.
std::optional<int> topInWindow(Gtk::Widget& widget) {
  Gtk::Widget* top = widget.get_toplevel();
  if (!widget.get_mapped() || !top) return std::nullopt;
  int x = 0;
  int y = 0;
  if (!widget.translate_coordinates(*top, 0, 0, x, y)) return std::nullopt;
  return y;
}

// Searches depth first, since the focus sits on a widget inside a chip or the row and not
// necessarily on the one passed in.
bool anyChildFocused(Gtk::Widget& widget) {
  if (widget.has_focus()) return true;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (anyChildFocused(*child)) return true;
    }
  }
  return false;
}

}  // namespace

// The parts are built before anything listens: renderPreview needs the preview label and
// refreshOpenToken needs the popover, and both can run once the controller and the entry are
// connected.
VariableTextField::VariableTextField(std::shared_ptr<const AppLocalizations> texts,
                                     VariableTextFieldOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), texts_(std::move(texts)), options_(std::move(options)) {
  widgets::AppTextFieldOptions fieldOptions = options_.field;
  // The rest of the class uses controllerPtr_ without a null check, so a caller who brings no
  // controller gets a private one.
  if (!fieldOptions.controller) fieldOptions.controller = std::make_shared<widgets::TextController>();
  controllerPtr_ = fieldOptions.controller;
  // The caller's line limits are overridden, because marks, caret and popover work on a
  // Gtk::Entry, which has a single line.
  fieldOptions.maxLines = 1;
  fieldOptions.minLines.reset();
  // This replaces a handler set in options_.field, so callers are notified through
  // options_.onChanged.
  fieldOptions.onChanged = [this](const std::string& text) {
    if (options_.onChanged) options_.onChanged(text);
  };
  field_ = Gtk::make_managed<widgets::AppTextField>(texts_, std::move(fieldOptions));
  // The chip row stands below the field, or above it where the focus came from a field just above.
  chipsAbove_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  chipsAbove_->set_no_show_all(true);
  pack_start(*chipsAbove_, Gtk::PACK_SHRINK);
  pack_start(*field_, Gtk::PACK_SHRINK);
  chips_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  chips_->set_no_show_all(true);
  pack_start(*chips_, Gtk::PACK_SHRINK);

  buildPreviewLine();
  buildPopup();
  palette_ = widgets::followPalette(*this, [this](const theme::AppColors& colors, theme::Brightness) {
    rgb(colors_.knownFg, colors.textPrimary);
    rgb(colors_.knownBg, colors.surfaceSunken);
    rgb(colors_.unknownFg, colors.warningText);
    rgb(colors_.unknownBg, colors.warningWash);
    applyMarks();
  });

  followEntry();
  listenToController();
  renderChips();
}

void VariableTextField::buildPreviewLine() {
  previewLine_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  previewLine_->set_margin_start(4);
  previewLine_->set_margin_top(4);
  auto* eye = widgets::makeGlyph(widgets::Glyph::eye, 16);
  eye->get_style_context()->add_class(std::string(theme::css::kTextTertiary));
  eye->set_valign(Gtk::ALIGN_START);
  eye->set_margin_top(2);
  previewLine_->pack_start(*eye, Gtk::PACK_SHRINK);
  previewLabel_ = Gtk::make_managed<Gtk::Label>();
  previewLabel_->set_xalign(0);
  previewLabel_->set_line_wrap(true);
  previewLabel_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  previewLabel_->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  previewLabel_->get_style_context()->add_class(std::string(theme::cssClass(theme::TextRole::bodySmall)));
  previewLine_->pack_start(*previewLabel_, Gtk::PACK_EXPAND_WIDGET);
  // A show_all from a parent must not bring up an empty preview; renderPreview controls the
  // visibility.
  previewLine_->set_no_show_all(true);
  pack_start(*previewLine_, Gtk::PACK_SHRINK);
}

void VariableTextField::buildPopup() {
  popup_ = Gtk::make_managed<Gtk::Popover>(entry());
  // A modal popover would take the input for itself. This one leaves the keyboard with the entry,
  // so typing goes on and narrows the list.
  popup_->set_modal(false);
  popup_->set_position(Gtk::POS_BOTTOM);
  popupRows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  popupRows_->set_margin_top(4);
  popupRows_->set_margin_bottom(4);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Rows are at least 48 high and the box has margins of 4 and 4: four rows need 200 and fit, five
  // need 248 and scroll.
  scroll->set_max_content_height(220);
  scroll->set_propagate_natural_height(true);
  scroll->set_size_request(240, -1);
  scroll->add(*popupRows_);
  popup_->add(*scroll);
  scroll->show_all();
  widgets::setAutomationId(*popup_, "variable_field.suggestions");
}

void VariableTextField::followEntry() {
  // Passing false connects the handler ahead of the entry's own, so onKey can keep Tab or Return
  // from reaching it.
  entry().signal_key_press_event().connect(sigc::mem_fun(*this, &VariableTextField::onKey), false);
  entry().signal_key_release_event().connect(
      [this](GdkEventKey* event) {
        held_.erase(event->keyval);
        return false;
      },
      false);
  // Caret and selection end are separate properties, and either one can open or close a token
  // without a change of the text.
  entry().property_cursor_position().signal_changed().connect([this] { refreshOpenToken(); });
  entry().property_selection_bound().signal_changed().connect([this] { refreshOpenToken(); });
  entry().signal_focus_in_event().connect(
      [this](GdkEventFocus*) {
        // Coming back to the field offers the suggestions again, even if they were dismissed with
        // Escape before.
        escaped_ = false;
        // The side is chosen before updateChipsVisibility runs, since that call makes this field
        // the host and the field above could no longer be found.
        if (!chipRow_ || !anyChildFocused(*chipRow_)) chipsOnTop_ = takesOverRowAbove();
        refreshOpenToken();
        updateChipsVisibility();
        return false;
      },
      false);
  entry().signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        // A key released after the focus has left is not seen here; without the reset its next
        // press would count as a repeat.
        held_.clear();
        hidePopup();
        // The focus may go to one of the chips, which keep the row shown.
        focusCheck_.disconnect();
        // While this event runs the next widget does not have the focus yet, so the check waits
        // until the main loop is idle. The delay also leaves chipHost set long enough for the next
        // field to see it in takesOverRowAbove.
        focusCheck_ = Glib::signal_idle().connect([this] {
          updateChipsVisibility();
          return false;
        });
        return false;
      },
      false);
}

VariableTextField::~VariableTextField() {
  // chipHost is a raw pointer that other fields follow, so it must not keep pointing at a
  // destroyed field.
  if (chipHost == this) chipHost = nullptr;
  focusCheck_.disconnect();
  // The controller is shared and can live longer than the field, while its listener captures this.
  controllerChanges_ = {};
}

void VariableTextField::listenToController() {
  // Assigning the new subscription gives up the previous one, so changes of a replaced controller
  // no longer arrive.
  controllerChanges_ = controllerPtr_->changes().listen([this](const std::string&) { onTextChanged(); });
  // The text of another controller has no relation to the last one, hence a reset here and an
  // update in onTextChanged.
  marks_.reset(controllerPtr_->text());
  applyMarks();
  renderPreview();
}

void VariableTextField::setController(std::shared_ptr<widgets::TextController> controller) {
  // Null is ignored, which keeps controllerPtr_ valid, and the same controller needs no second
  // subscription.
  if (!controller || controller == controllerPtr_) return;
  controllerPtr_ = std::move(controller);
  field_->setController(controllerPtr_);
  listenToController();
  refreshOpenToken();
}

void VariableTextField::setVariableKeys(std::vector<std::string> keys) {
  if (keys == options_.variableKeys) return;
  options_.variableKeys = std::move(keys);
  // The chips come first, as the visibility depends on whether there is a row at all; the marks
  // follow because a known key may have become unknown or the reverse.
  renderChips();
  updateChipsVisibility();
  applyMarks();
  // The token itself is unchanged, so this leads to showPopup, which filters the new keys, or
  // closes the popover if there are none left.
  if (popupShown_) refreshOpenToken();
}

void VariableTextField::onTextChanged() {
  // applyMarks and renderPreview both read marks_, so it has to match the new text first.
  marks_.update(controllerPtr_->text());
  applyMarks();
  renderPreview();
  refreshOpenToken();
}

void VariableTextField::applyMarks() {
  Gtk::Entry* shown = field_->entry();
  if (!shown) return;
  // The list is set even when it stays empty, which removes old marks once there are no keys.
  PangoAttrList* list = pango_attr_list_new();
  if (!options_.variableKeys.empty()) {
    // The views point into options_.variableKeys, which stays untouched while the set exists.
    const std::set<std::string_view> known(options_.variableKeys.begin(), options_.variableKeys.end());
    for (const VariableMark& mark : marks_.marks()) {
      const bool isKnown = known.count(marks_.keyOf(mark)) > 0;
      const std::size_t end = mark.offset + mark.length;
      const auto& fg = isKnown ? colors_.knownFg : colors_.unknownFg;
      const auto& bg = isKnown ? colors_.knownBg : colors_.unknownBg;
      addMark(list, pango_attr_foreground_new(fg[0], fg[1], fg[2]), mark.offset, end);
      addMark(list, pango_attr_background_new(bg[0], bg[1], bg[2]), mark.offset, end);
      addMark(list, pango_attr_weight_new(PANGO_WEIGHT_SEMIBOLD), mark.offset, end);
      if (!isKnown) addMark(list, pango_attr_underline_new(PANGO_UNDERLINE_ERROR), mark.offset, end);
    }
  }
  gtk_entry_set_attributes(shown->gobj(), list);
  // The entry holds its own reference to the list, so this releases only the local one.
  pango_attr_list_unref(list);
}

// Converts the caret from characters to bytes of UTF-8: in "é{{" position 3 is byte 4, because é
// takes two bytes. The clamp keeps the pointer arithmetic inside the text.
std::size_t VariableTextField::caretBytes() {
  const Glib::ustring text = entry().get_text();
  const int position = std::clamp(entry().get_position(), 0, static_cast<int>(text.size()));
  return static_cast<std::size_t>(g_utf8_offset_to_pointer(text.c_str(), position) - text.c_str());
}

// The reverse of caretBytes. The offset must lie on a character boundary, and one beyond the end
// is moved to the end.
void VariableTextField::setCaretBytes(std::size_t bytes) {
  const std::string& text = controllerPtr_->text();
  bytes = std::min(bytes, text.size());
  entry().set_position(static_cast<int>(g_utf8_pointer_to_offset(text.c_str(), text.c_str() + bytes)));
}

// Brings query_, openStart_ and the popover in line with the text before the caret. It is called
// for text, caret, selection and focus changes, so it must cope with being run again for the same
// state.
void VariableTextField::refreshOpenToken() {
  int start = 0;
  int end = 0;
  const bool selected = entry().get_selection_bounds(start, end);
  std::optional<OpenVariableToken> open;
  // Without focus nothing opens, so a text set by the program does not raise a popover, and with a
  // selection there is no single place to complete.
  if (entry().has_focus() && !selected && !options_.variableKeys.empty()) {
    const std::size_t caret = caretBytes();
    open = openVariableToken(std::string_view(controllerPtr_->text()).substr(0, caret));
  }
  if (!open) {
    query_.clear();
    openStart_.reset();
    escaped_ = false;
    hidePopup();
    return;
  }
  // Escape stays in force while offset and query are the same. One more typed letter changes the
  // query, which starts again at the first suggestion and lifts the dismissal.
  const bool sameToken = openStart_ == open->offset && query_ == open->query;
  if (!sameToken) {
    openStart_ = open->offset;
    query_ = open->query;
    highlighted_ = 0;
    escaped_ = false;
  }
  if (!escaped_) showPopup();
}

void VariableTextField::showPopup() {
  suggestions_ = filterVariableSuggestions(options_.variableKeys, query_);
  if (suggestions_.empty()) {
    hidePopup();
    return;
  }
  // New keys can shorten the list under an unchanged query, so the highlight is pulled back to the
  // last row if needed.
  highlighted_ = std::min(highlighted_, static_cast<int>(suggestions_.size()) - 1);
  renderPopup();
  if (!popupShown_) {
    popupShown_ = true;
    popup_->popup();
  }
}

void VariableTextField::hidePopup() {
  if (!popupShown_) return;
  popupShown_ = false;
  popup_->popdown();
}

void VariableTextField::renderPopup() {
  widgets::clear(*popupRows_);
  for (std::size_t i = 0; i < suggestions_.size(); ++i) {
    // The click handler captures this copy, since suggestions_ is refilled whenever the popover is
    // shown again.
    const std::string key = suggestions_[i];
    auto* row = Gtk::make_managed<Gtk::Button>();
    // If a row could take the focus, clicking it would send focus-out to the entry, which hides
    // the popover.
    row->set_can_focus(false);
    row->set_relief(Gtk::RELIEF_NONE);
    row->set_size_request(-1, 48);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    content->set_margin_start(12);
    content->set_margin_end(12);
    auto* icon = widgets::makeGlyph(widgets::Glyph::tag, 16);
    icon->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    content->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(key);
    label->set_xalign(0);
    label->get_style_context()->add_class(std::string(theme::css::kTextPrimary));
    content->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    row->add(*content);
    const bool highlighted = static_cast<int>(i) == highlighted_;
    widgets::setWidgetCss(*row, highlighted ? "background: @velmora_tint_wash; border-radius: 0;"
                                            : "background: transparent; border-radius: 0;");
    widgets::setAccessibleName(*row, texts_->jobsVariableInsertChipSemanticsLabel(key));
    widgets::setAutomationId(*row, "variable_field.suggestion." + key);
    if (highlighted) row->set_state_flags(Gtk::STATE_FLAG_SELECTED, false);
    row->signal_clicked().connect([this, key] { acceptSuggestion(key); });
    popupRows_->pack_start(*row, Gtk::PACK_SHRINK);
  }
  popupRows_->show_all();
}

// Returning true swallows the key, so Tab completes a variable instead of leaving the field; false
// hands it on to the entry.
bool VariableTextField::onKey(GdkEventKey* event) {
  // A held key comes again as presses without a release: those repeats are the text input's.
  const bool repeat = !held_.insert(event->keyval).second;
  if (repeat || !popupShown_ || suggestions_.empty()) return false;
  const auto count = static_cast<int>(suggestions_.size());
  switch (event->keyval) {
    case GDK_KEY_Down:
      highlighted_ = (highlighted_ + 1) % count;
      renderPopup();
      return true;
    case GDK_KEY_Up:
      // Adding count avoids a negative remainder: with three rows, Up from 0 gives (0 - 1 + 3) % 3
      // = 2, the last row.
      highlighted_ = (highlighted_ - 1 + count) % count;
      renderPopup();
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
      acceptSuggestion(suggestions_[static_cast<std::size_t>(std::clamp(highlighted_, 0, count - 1))]);
      return true;
    case GDK_KEY_Escape:
      escaped_ = true;
      hidePopup();
      return true;
    default:
      return false;
  }
}

// Used by a click as well as a key. Without an open token there is no start to replace from, so
// nothing happens.
void VariableTextField::acceptSuggestion(const std::string& key) {
  if (!openStart_) return;
  // The result is complete before the text is set. key may refer to an element of suggestions_,
  // which a change of the text can refill, so it is not used after this.
  const CompletedVariable done =
      completeVariableToken(controllerPtr_->text(), *openStart_, caretBytes(), key);
  // The token is closed first, so the refresh set off by setText starts from a clean state.
  openStart_.reset();
  query_.clear();
  hidePopup();
  controllerPtr_->setText(done.text);
  setCaretBytes(done.caret);
  if (options_.onChanged) options_.onChanged(done.text);
}

// Puts {{key}} at the caret or in place of the selection. With "Hi !", the caret at 3 and the key
// "name", the result is "Hi {{name}}!" and the caret lands at 3 + 8 = 11, behind the token.
void VariableTextField::insertVariableAtCursor(const std::string& key) {
  const std::string token = "{{" + key + "}}";
  const std::string& text = controllerPtr_->text();
  int start = 0;
  int end = 0;
  std::size_t from = caretBytes();
  std::size_t to = from;
  if (entry().get_selection_bounds(start, end)) {
    const char* base = text.c_str();
    // The selection comes in characters and is converted to bytes; min and max make its direction
    // irrelevant.
    from = static_cast<std::size_t>(g_utf8_offset_to_pointer(base, std::min(start, end)) - base);
    to = static_cast<std::size_t>(g_utf8_offset_to_pointer(base, std::max(start, end)) - base);
  }
  from = std::min(from, text.size());
  to = std::clamp(to, from, text.size());
  const std::string next = text.substr(0, from) + token + text.substr(to);
  const std::size_t caret = from + token.size();
  controllerPtr_->setText(next);
  // An ordinary focus grab selects the whole text, and the next typed letter would then replace
  // it. The caret is placed afterwards so that its position is final.
  entry().grab_focus_without_selecting();
  setCaretBytes(caret);
  if (options_.onChanged) options_.onChanged(next);
}

void VariableTextField::renderChips() {
  widgets::clear(*chips_);
  chipRow_ = nullptr;
  if (options_.variableKeys.empty()) return;
  chipRow_ = Gtk::make_managed<widgets::WrapBox>(8, 0);
  for (const std::string& key : options_.variableKeys) {
    const std::string label = texts_->jobsVariableInsertChipSemanticsLabel(key);
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        *texts_, widgets::AppChipOptions{.label = key,
                                         .icon = widgets::Glyph::plus,
                                         .onTap = [this, key] { insertVariableAtCursor(key); },
                                         .semanticLabel = label});
    widgets::setAutomationId(*chip, "variable_field.chip." + key);
    chipRow_->append(*chip);
  }
  chips_->pack_start(*chipRow_, Gtk::PACK_SHRINK);
  chipRow_->show_all();
}

bool VariableTextField::chipsShown() const { return chips_->get_visible() || chipsAbove_->get_visible(); }

// Tells whether this field should put its chips above itself. When the focus moves down from a
// field whose row is still shown, that row is about to vanish and everything below would move up;
// a row above this field fills the space, so the field stays roughly where it was.
bool VariableTextField::takesOverRowAbove() {
  if (options_.variableKeys.empty() || !chipHost || chipHost == this) return false;
  VariableTextField& host = *chipHost;
  if (!host.get_mapped() || host.entry().has_focus()) return false;
  Gtk::Widget* scroller = nearestScroller(*this);
  // Fields in different scroll areas, or in none, do not shift each other in this way.
  if (!scroller || scroller != nearestScroller(host)) return false;
  const std::optional<int> hostTop = topInWindow(host);
  const std::optional<int> ownTop = topInWindow(*this);
  // Holds only if both positions are known and the host is higher up; a field that is not laid out
  // gives no answer and keeps its row below.
  return hostTop && ownTop && *hostTop < *ownTop;
}

void VariableTextField::updateChipsVisibility() {
  const bool focused = entry().has_focus() || (chipRow_ && anyChildFocused(*chipRow_));
  const bool shown = chipRow_ != nullptr && focused;
  Gtk::Box& slot = chipsOnTop_ ? *chipsAbove_ : *chips_;
  Gtk::Box& other = chipsOnTop_ ? *chips_ : *chipsAbove_;
  if (chipRow_ && chipRow_->get_parent() != &slot) {
    // The extra reference keeps the managed row alive between removal from one box and insertion
    // in the other; without it the removal could destroy it.
    chipRow_->reference();
    if (chipRow_->get_parent()) chipRow_->get_parent()->remove(*chipRow_);
    slot.pack_start(*chipRow_, Gtk::PACK_SHRINK);
    chipRow_->unreference();
  }
  other.set_visible(false);
  slot.set_visible(shown);
  if (shown) {
    // The slots are excluded from a parent's show_all, so the row has to be shown by itself.
    chipRow_->show_all();
    chipHost = this;
  } else if (chipHost == this) {
    // Only the own entry is cleared. The idle check of the field just left can run after the new
    // field has become host, and must not undo that.
    chipHost = nullptr;
  }
}

// Shows the text with its variables filled in, and hides the line when that would tell the user
// nothing: no values, no variable in the text, a result equal to the text, or one made of white
// space.
void VariableTextField::renderPreview() {
  previewText_.clear();
  const std::string& text = controllerPtr_->text();
  if (!options_.variableValues.empty() && !marks_.marks().empty()) {
    const std::string filled = substituteVariables(text, options_.variableValues);
    const bool blank = utils::trimWhiteSpace(filled).empty();
    if (filled != text && !blank) previewText_ = filled;
  }
  previewLabel_->set_text(previewText_);
  previewLine_->set_visible(!previewText_.empty());
  if (!previewText_.empty()) previewLine_->show_all();
}

}  // namespace velmora::jobs
