/*
 * Builds modal dialogs and turns the way they close into the result of a task. The two factories
 * wrap a content callback in a frame or a sheet and put that into a ModalLayer; the callback gets
 * a DialogHandle, and the buttons it makes close the dialog through it. The ready-made dialogs are
 * such callbacks passed to showAppDialog, put together from shared helpers for headings, texts and
 * buttons. The widgets are managed, so their containers own them, and the builders capture what
 * they need by value because they may run after the function that made them has returned.
 */
#include "clientcore/core/widgets/app_dialogs.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_sheet_panels.h"
#include "clientcore/core/widgets/dialog_field.h"
#include "clientcore/core/widgets/modal_layer.h"

namespace velmora::widgets {
namespace {

using engine::DialogHandle;

engine::GtkDialogOptions layerOptions(bool closesOnEscape = true) {
  return {.presentation = engine::DialogPresentation::kLayer, .closesOnEscape = closesOnEscape};
}

// A scroller whose natural height is its content's at the width it is given. GTK 3's own measures the content
// at its natural width, so wrapped text that takes more lines in a narrow window was cut off.
class FittingScroller : public Gtk::ScrolledWindow {
 public:
  // Never a stop of Tab itself: GTK stops on a scroller with nothing to focus inside (a dialog's texts, whose
  // buttons sit below it), which left the dialog focused on an invisible pane.
  FittingScroller() { set_can_focus(false); }

 protected:
  // Height for width makes GTK settle the width first and then ask for the height through the
  // override below.
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  // Only the natural height is raised; the minimum stays the scroller's own, so the pane can still
  // shrink and scroll in a short window. If the base reports 80 px and the wrapped child needs 120
  // px at this width, the natural height becomes 120.
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::ScrolledWindow::get_preferred_height_for_width_vfunc(width, minimum, natural);
    if (const Gtk::Widget* child = get_child()) {
      int childMinimum = 0, childNatural = 0;
      child->get_preferred_height_for_width(width, childMinimum, childNatural);
      natural = std::max(natural, childNatural);
    }
  }
};

// The frame of showAppDialog: a raised card with 24 px around the content, which scrolls when the window is
// too short for it while its action row stays below it.
Gtk::Widget* dialogFrame(Gtk::Widget& content, const std::string& title) {
  // The action row is taken out of the content before the content goes into the scroller, and is
  // packed into the panel after it. That order is what keeps the buttons from scrolling away with
  // the text.
  auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  theme::setCssClass(*panel, theme::css::kDialogPanel);
  markDialog(*panel, title);
  auto* scroller = Gtk::make_managed<FittingScroller>();
  // There is no sideways scrolling, so long texts have to wrap. Passing on the natural height lets
  // the dialog grow with its content instead of staying at the scroller's small default.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  content.set_margin_start(24);
  content.set_margin_end(24);
  content.set_margin_top(24);
  content.set_margin_bottom(24);
  // Its action row stays in view below the scrolling part.
  Gtk::Widget* actions = detachModalActions(content, 24);
  // With the action row gone from the content, the 24 px below the content would only widen the
  // gap above the buttons.
  if (actions) content.set_margin_bottom(0);
  scroller->add(content);
  panel->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  if (actions) packModalActions(*panel, *scroller, *actions);
  panel->show_all();
  return panel;
}

Gtk::Label* heading(const std::string& text) {
  auto* title = Gtk::make_managed<Gtk::Label>(text);
  title->set_xalign(0);
  title->set_line_wrap(true);
  // This caps the natural width at about 40 characters, so a long title wraps instead of
  // stretching the dialog.
  title->set_max_width_chars(40);
  theme::applyTextRole(*title, theme::TextRole::titleLarge);
  theme::setCssClass(*title, theme::css::kTextPrimary);
  markHeading(*title);
  return title;
}

Gtk::Label* bodyText(const std::string& text) {
  auto* message = Gtk::make_managed<Gtk::Label>(text);
  message->set_xalign(0);
  message->set_line_wrap(true);
  message->set_max_width_chars(48);
  theme::applyTextRole(*message, theme::TextRole::bodyLarge);
  theme::setCssClass(*message, theme::css::kTextSecondary);
  return message;
}

Gtk::Button* button(const std::string& label, std::initializer_list<std::string_view> classes) {
  auto* b = Gtk::make_managed<Gtk::Button>(label);
  for (std::string_view c : classes) theme::setCssClass(*b, c);
  return b;
}

// The first button stands to the left of the second, both at the end edge. The callers here pass
// the cancelling button first and the confirming one second.
Gtk::Box* buttonRow(Gtk::Button& first, Gtk::Button& second) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_END);
  row->pack_start(first, Gtk::PACK_SHRINK);
  row->pack_start(second, Gtk::PACK_SHRINK);
  return row;
}

// Folds "closed without an answer" into a plain value: an empty optional becomes the fallback,
// while an explicit false stays false. Both parameters are taken by value so that they live in the
// coroutine's frame across the co_await.
template <typename T>
engine::Task<T> valueOr(engine::Task<std::optional<T>> task, T fallback) {
  std::optional<T> value = co_await std::move(task);
  co_return value ? std::move(*value) : std::move(fallback);
}

}  // namespace

Gtk::Button* dialogCancelButton(const std::string& label) {
  auto* cancel = Gtk::make_managed<Gtk::Button>(label);
  styleDialogCancelButton(*cancel);
  return cancel;
}

// The accessible name is read from the button's label at this moment, so set the label before
// calling this; a later change of the label does not update the name here.
void styleDialogCancelButton(Gtk::Button& button) {
  for (std::string_view c : {theme::css::kTextButton, theme::css::kSecondary, theme::css::kDialogCancel})
    theme::setCssClass(button, c);
  setAccessibleName(button, button.get_label());
}

std::string trimmedText(const std::string& text) { return utils::trimmedCopy(text); }

// Both sides are trimmed before they are compared, so spaces alone are neither an entry nor a
// change: with the initial value "Work", " Work " is refused and "Work 2" is accepted. With an
// empty initial value, any text that is not blank passes.
bool canSubmitText(const std::string& text, const std::string& initialValue) {
  const std::string t = trimmedText(text);
  return !t.empty() && t != trimmedText(initialValue);
}

// Nothing is built here; the content callback runs when the factory's builder is called with a
// handle. A null widget from the callback makes the builder return null, before any frame or layer
// is made.
std::shared_ptr<const engine::DialogFactory> appDialogFactory(const ModalContext& context,
                                                              ModalContent content,
                                                              AppDialogOptions options) {
  (void)context;
  // One flag governs both the layer's barrier and the Escape key. When it is false, the content
  // needs a control of its own that closes through the handle.
  const bool dismissible = options.barrierDismissible;
  const std::string title = options.accessibleTitle;
  return engine::gtkDialog(
      title,
      [content = std::move(content), dismissible, title](DialogHandle handle) -> Gtk::Widget* {
        Gtk::Widget* inner = content(handle);
        if (!inner) return nullptr;
        Gtk::Widget* panel = dialogFrame(*Gtk::manage(inner), title);
        return Gtk::make_managed<ModalLayer>(ModalPlacement{}, *panel, dismissible, handle);
      },
      layerOptions(dismissible));
}

std::shared_ptr<const engine::DialogFactory> appBottomSheetFactory(const ModalContext& context,
                                                                   ModalContent content,
                                                                   BottomSheetOptions options) {
  // The window's size class is read once, when the factory is made, so the choice between bottom
  // sheet and card does not follow a later resize.
  const bool compact = adaptive::isCompact(context.from);
  auto texts = context.texts;
  return engine::gtkDialog(
      options.title.value_or(""),
      [content = std::move(content), options = std::move(options), compact,
       texts](DialogHandle handle) -> Gtk::Widget* {
        Gtk::Widget* inner = content(handle);
        if (!inner) return nullptr;
        Gtk::manage(inner);
        // The trailing widget is made only after the content proved not to be null, and it gets
        // the same handle, so it can close the sheet too.
        SheetPanelOptions panel{
            .title = options.title,
            .trailing = options.trailing ? Gtk::manage(options.trailing(handle)) : nullptr,
            .borderRadius = options.borderRadius};
        if (compact) {
          auto* sheet = Gtk::make_managed<AppBottomSheet>(*inner, panel);
          // In a compact window the sheet sits on the bottom edge without an inset and may be up
          // to 640 px wide. The layer is given the sheet's drag area because the two are separate
          // widgets.
          auto* layer =
              Gtk::make_managed<ModalLayer>(ModalPlacement{.edge = ModalPlacement::Edge::bottom,
                                                           .maxWidth = 640,
                                                           .inset = 0,
                                                           .maxHeightFactor = options.maxHeightFactor},
                                            *sheet, true, handle);
          layer->addDragHandle(sheet->dragArea());
          return layer;
        }
        // In larger windows the same content becomes a card of at most 520 px with a 24-px inset.
        // It takes the texts and the handle as well, for its default close button.
        auto* card =
            Gtk::make_managed<AppDialogSheet>(*inner, panel, options.showDefaultCloseButton, *texts, handle);
        return Gtk::make_managed<ModalLayer>(
            ModalPlacement{.maxWidth = 520, .inset = 24, .maxHeightFactor = options.maxHeightFactor}, *card,
            true, handle);
      },
      layerOptions());
}

// The task gives true only when the confirm button was clicked; the cancel button and a dialog
// closed without an answer both give false. Callers can therefore act on true without telling the
// other cases apart.
engine::Task<bool> showAppConfirmDialog(const ModalContext& context, ConfirmDialog dialog) {
  const std::string cancel = dialog.cancelText.value_or(context.texts->commonCancel());
  auto build = [dialog, cancel](DialogHandle handle) -> Gtk::Widget* {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->pack_start(*heading(dialog.title), Gtk::PACK_SHRINK);
    Gtk::Label* message = bodyText(dialog.message);
    message->set_margin_top(8);
    box->pack_start(*message, Gtk::PACK_SHRINK);
    Gtk::Button* no = dialogCancelButton(cancel);
    // The destructive flag changes only the button's style class, not what it returns or where it
    // stands.
    Gtk::Button* yes = button(dialog.confirmLabel, {dialog.destructive ? theme::css::kDestructiveButton
                                                                       : theme::css::kFilledButton});
    no->signal_clicked().connect([handle] { handle.close(false); });
    yes->signal_clicked().connect([handle] { handle.close(true); });
    Gtk::Box* row = buttonRow(*no, *yes);
    row->set_margin_top(24);
    box->pack_start(*row, Gtk::PACK_SHRINK);
    return box;
  };
  return valueOr(showAppDialog<bool>(context, build, {.accessibleTitle = dialog.title}), false);
}

// Gives the trimmed text, or an empty optional when the user cancels. Since blank text cannot be
// submitted, a value that is present is never an empty string.
engine::Task<std::optional<std::string>> showAppTextInputDialog(const ModalContext& context,
                                                                TextInputDialog dialog) {
  const std::string cancel = context.texts->commonCancel();
  auto build = [dialog, cancel](DialogHandle handle) -> Gtk::Widget* {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->pack_start(*heading(dialog.title), Gtk::PACK_SHRINK);
    auto* field = Gtk::make_managed<DialogField>(dialog.label, dialog.initialValue);
    field->set_margin_top(16);
    box->pack_start(*field, Gtk::PACK_SHRINK);
    Gtk::Button* no = dialogCancelButton(cancel);
    Gtk::Button* submit = button(dialog.submitLabel, {theme::css::kFilledButton});
    const std::string initial = dialog.initialValue;
    auto follow = [field, submit, initial] { submit->set_sensitive(canSubmitText(field->text(), initial)); };
    // The changed signal comes only with an edit, so the first state is set by hand: a dialog
    // opened on an unchanged initial value starts with its submit button disabled.
    follow();
    field->entry().signal_changed().connect(follow);
    // Enter in the entry arrives here without passing through the button, so its disabled state
    // would not stop it. The check is therefore made again before closing.
    auto trySubmit = [field, handle, initial] {
      if (canSubmitText(field->text(), initial)) handle.close(trimmedText(field->text()));
    };
    field->entry().signal_activate().connect(trySubmit);
    submit->signal_clicked().connect(trySubmit);
    // Closing without a value is what makes the result an empty optional, unlike the confirm
    // dialog, whose cancel button sends false.
    no->signal_clicked().connect([handle] { handle.close(); });
    Gtk::Box* row = buttonRow(*no, *submit);
    row->set_margin_top(24);
    box->pack_start(*row, Gtk::PACK_SHRINK);
    field->focusWhenShown();
    return box;
  };
  return showAppDialog<std::string>(context, build, {.accessibleTitle = dialog.title});
}

// The task ends once the dialog has closed, in whatever way; the true sent by the button is
// dropped, so callers learn only that the notice is over.
engine::Task<void> showAppNoticeDialog(const ModalContext& context, std::string title, std::string message,
                                       std::string buttonLabel) {
  auto build = [title, message, buttonLabel](DialogHandle handle) -> Gtk::Widget* {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->pack_start(*heading(title), Gtk::PACK_SHRINK);
    Gtk::Label* text = bodyText(message);
    text->set_margin_top(8);
    box->pack_start(*text, Gtk::PACK_SHRINK);
    Gtk::Button* ok = button(buttonLabel, {theme::css::kFilledButton});
    ok->signal_clicked().connect([handle] { handle.close(true); });
    ok->set_can_default(true);
    // Default and focus can be grabbed only inside a window, and the button has none while it is
    // being built. Waiting for the map signal gives it one; set_can_default has to come first,
    // because GTK requires it of a default widget.
    ok->signal_map().connect([ok] {
      ok->grab_default();
      ok->grab_focus();
    });
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    row->pack_end(*ok, Gtk::PACK_SHRINK);
    row->set_margin_top(24);
    box->pack_start(*row, Gtk::PACK_SHRINK);
    return box;
  };
  // The task is made before the co_await: GCC 12 mishandles braced temporaries inside one.
  AppDialogOptions options{.accessibleTitle = title};
  engine::Task<std::optional<bool>> shown = showAppDialog<bool>(context, build, std::move(options));
  (void)co_await std::move(shown);
}

// Only reports the user's choice: true means that the settings button was chosen, and opening the
// settings is up to the caller. Declining and closing without an answer both give false.
engine::Task<bool> showPermissionSettingsDialog(const ModalContext& context, std::string title,
                                                std::string message) {
  const std::string notNow = context.texts->commonNotNow();
  const std::string open = context.texts->commonOpenSettings();
  auto build = [title, message, notNow, open](DialogHandle handle) -> Gtk::Widget* {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->pack_start(*heading(title), Gtk::PACK_SHRINK);
    Gtk::Label* text = bodyText(message);
    text->set_margin_top(8);
    box->pack_start(*text, Gtk::PACK_SHRINK);
    Gtk::Button* later = dialogCancelButton(notNow);
    Gtk::Button* settings = button(open, {theme::css::kFilledButton});
    later->signal_clicked().connect([handle] { handle.close(false); });
    settings->signal_clicked().connect([handle] { handle.close(true); });
    // The default action: Enter in the dialog opens the settings.
    settings->set_can_default(true);
    // As in the notice dialog, this waits until the button is mapped, since it has no window yet
    // at this point.
    settings->signal_map().connect([settings] {
      settings->grab_default();
      settings->grab_focus();
    });
    Gtk::Box* row = buttonRow(*later, *settings);
    row->set_margin_top(24);
    box->pack_start(*row, Gtk::PACK_SHRINK);
    return box;
  };
  return valueOr(showAppDialog<bool>(context, build, {.accessibleTitle = title}), false);
}

}  // namespace velmora::widgets
