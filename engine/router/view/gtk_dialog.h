#pragma once

// GtkDialog: a dialog's content as a gtkmm builder, shown by RouterView. The builder returns a new widget
// (owned by the view from then on) and closes the dialog through the handle.
//
// Two presentations: a modal window over the main window (the default; its close button and Escape close it
// without result), or a layer inside the main window above every page (DialogPresentation::kLayer), for
// content that draws its own barrier and places its own panel: the layer covers the whole view, takes the
// pointer and the keyboard focus from the pages below while it is open, and Escape closes it without result
// unless the options say otherwise. Layers stack, the newest on top; when one closes, the focus goes back to
// where it was before it opened.
//
//   std::optional<bool> answer = co_await router.rootNavigator().showDialog<bool>(
//       gtkDialog("Microphone", [](DialogHandle handle) { return makeQuestion(handle); }));
//   co_await router.rootNavigator().showDialog<std::string>(
//       gtkDialog("Rename", buildRenameLayer, {.presentation = DialogPresentation::kLayer}));

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/router/dialog_factory.h"
#include "engine/router/view/dialog_handle.h"

namespace velmora::engine {

enum class DialogPresentation { kWindow, kLayer };

struct GtkDialogOptions {
  DialogPresentation presentation = DialogPresentation::kWindow;
  // Whether Escape closes the dialog without result.
  bool closesOnEscape = true;
};

class GtkDialog : public DialogFactory {
 public:
  using Builder = std::function<Gtk::Widget*(DialogHandle handle)>;
  GtkDialog(std::string title, Builder builder, GtkDialogOptions options = {})
      : title_(std::move(title)), builder_(std::move(builder)), options_(options) {}
  const std::string& title() const { return title_; }
  const GtkDialogOptions& options() const { return options_; }
  Gtk::Widget* build(DialogHandle handle) const { return builder_(handle); }

 private:
  std::string title_;
  Builder builder_;
  GtkDialogOptions options_;
};

inline std::shared_ptr<const DialogFactory> gtkDialog(std::string title, GtkDialog::Builder builder,
                                                      GtkDialogOptions options = {}) {
  return std::make_shared<GtkDialog>(std::move(title), std::move(builder), options);
}

}  // namespace velmora::engine
