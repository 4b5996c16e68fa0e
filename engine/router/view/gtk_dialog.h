#pragma once

// GtkDialog: a dialog's content as a gtkmm builder, shown by RouterView in a modal window over the main
// window. The builder returns a new widget (owned by the window from then on) and closes the dialog through
// the handle; the window's close button and Escape close it without result.
//
//   std::optional<bool> answer = co_await router.rootNavigator().showDialog<bool>(
//       gtkDialog("Microphone", [](DialogHandle handle) { return makeQuestion(handle); }));

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/router/dialog_factory.h"
#include "engine/router/view/dialog_handle.h"

namespace velmora::engine {

class GtkDialog : public DialogFactory {
 public:
  using Builder = std::function<Gtk::Widget*(DialogHandle handle)>;
  GtkDialog(std::string title, Builder builder) : title_(std::move(title)), builder_(std::move(builder)) {}
  const std::string& title() const { return title_; }
  Gtk::Widget* build(DialogHandle handle) const { return builder_(handle); }

 private:
  std::string title_;
  Builder builder_;
};

inline std::shared_ptr<const DialogFactory> gtkDialog(std::string title, GtkDialog::Builder builder) {
  return std::make_shared<GtkDialog>(std::move(title), std::move(builder));
}

}  // namespace velmora::engine
