#pragma once

// The kit's modal surfaces. Screens open every dialog and sheet through these functions, which put them on
// the root navigator (as layers inside the main window, engine::DialogPresentation::kLayer) with the
// palette's barrier, the dialog look of the theme and the reduced-motion rule, and give back what the user
// chose. A sheet is a bottom panel in a compact window and a centred panel in every wider one, decided when
// it opens.
//
// Each call opens its modal at once; the task only waits for the result. Escape, a press on the barrier
// (where the modal allows it) and the close button end it without result.
//
//   bool discard = co_await showAppConfirmDialog(context, {.title = texts.discardTitle(), ...});
//   std::optional<Choice> choice = co_await showAppBottomSheet<Choice>(context, buildChoices, {.title =
//   ...});

#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/widgets/modal_context.h"

namespace Gtk {
class Button;
}
#include "engine/async/task.h"
#include "engine/router/view/gtk_dialog.h"

namespace velmora::widgets {

// Builds a modal's content; the content closes the modal with a result through the handle.
using ModalContent = std::function<Gtk::Widget*(engine::DialogHandle handle)>;

struct AppDialogOptions {
  bool barrierDismissible = true;
  // The name assistive technology gives the dialog.
  std::string accessibleTitle;
};

struct ConfirmDialog {
  std::string title;
  std::string message;
  std::string confirmLabel;
  // Paints the confirm button with the destructive fill.
  bool destructive = false;
  // The cancel button's text; the catalog's "Cancel" when absent.
  std::optional<std::string> cancelText;
};

struct TextInputDialog {
  std::string title;
  std::string label;
  std::string submitLabel;
  std::string initialValue;
};

struct BottomSheetOptions {
  int borderRadius = 20;
  double maxHeightFactor = 0.7;
  // Shows a close button in the centred form when the sheet has no trailing view.
  bool showDefaultCloseButton = true;
  std::optional<std::string> title;
  // Builds the view at the end of the title row.
  std::function<Gtk::Widget*(engine::DialogHandle)> trailing;
};

// The navigator entries behind the functions below, for callers that await them their own way.
std::shared_ptr<const engine::DialogFactory> appDialogFactory(const ModalContext& context,
                                                              ModalContent content,
                                                              AppDialogOptions options = {});
std::shared_ptr<const engine::DialogFactory> appBottomSheetFactory(const ModalContext& context,
                                                                   ModalContent content,
                                                                   BottomSheetOptions options = {});

// Any content in the app's dialog frame (at most 520 wide, 24 from the window's edges).
template <typename R>
engine::Task<std::optional<R>> showAppDialog(const ModalContext& context, ModalContent content,
                                             AppDialogOptions options = {}) {
  return context.navigator.showDialog<R>(appDialogFactory(context, std::move(content), std::move(options)));
}

// A sheet; the result is what its content closes it with.
template <typename R>
engine::Task<std::optional<R>> showAppBottomSheet(const ModalContext& context, ModalContent content,
                                                  BottomSheetOptions options = {}) {
  return context.navigator.showDialog<R>(
      appBottomSheetFactory(context, std::move(content), std::move(options)));
}

// True only when the user pressed the confirm button.
engine::Task<bool> showAppConfirmDialog(const ModalContext& context, ConfirmDialog dialog);

// The entered text, trimmed; nothing when the user cancelled or dismissed the dialog. Submitting needs a
// text that is not blank and differs from the initial value (both trimmed).
engine::Task<std::optional<std::string>> showAppTextInputDialog(const ModalContext& context,
                                                                TextInputDialog dialog);

// A notice with one button that closes it (Enter and Escape too); ends when it is closed.
engine::Task<void> showAppNoticeDialog(const ModalContext& context, std::string title, std::string message,
                                       std::string buttonLabel);

// Whether the user chose to open the system settings. Opens nothing itself.
engine::Task<bool> showPermissionSettingsDialog(const ModalContext& context, std::string title,
                                                std::string message);

// The one cancel button of every dialog ("Cancel", "Not now", a caller's own text): a text button in the
// secondary text colour, before the dialog's main button. Every dialog of the app takes its cancel button
// from here (or styles its own one so), so that they all look alike.
Gtk::Button* dialogCancelButton(const std::string& label);
void styleDialogCancelButton(Gtk::Button& button);

// The text-input dialog's rule: the trimmed text is not empty and differs from the trimmed initial value.
bool canSubmitText(const std::string& text, const std::string& initialValue);
// The client's one trim (utils/text_trim.h) as an owned text.
std::string trimmedText(const std::string& text);

}  // namespace velmora::widgets
