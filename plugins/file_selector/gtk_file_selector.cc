#include "plugins/file_selector/gtk_file_selector.h"

#include <memory>

namespace velmora::plugins {
namespace {

// Waits for the dialog's answer. The dialog belongs to the awaiter: when the waiting chain is torn down the
// dialog is closed and its answer never looked at.
class DialogAnswer {
  struct State {
    engine::ResumePoint point;
    bool waiting = false;
    std::optional<std::string> path;
    engine::CancelToken::Registration cancelRegistration;
  };

 public:
  explicit DialogAnswer(GtkFileChooserNative* dialog) : dialog_(dialog), state_(std::make_shared<State>()) {}
  DialogAnswer(const DialogAnswer&) = delete;
  DialogAnswer& operator=(const DialogAnswer&) = delete;
  ~DialogAnswer() {
    state_->waiting = false;
    state_->cancelRegistration.reset();
    g_signal_handlers_disconnect_by_data(dialog_, holder_);
    delete holder_;
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog_));
    g_object_unref(dialog_);
  }

  bool await_ready() const noexcept { return false; }
  template <typename P>
  void await_suspend(std::coroutine_handle<P> handle) {
    state_->point = engine::ResumePoint(handle);
    state_->waiting = true;
    std::weak_ptr<State> weak = state_;
    GtkFileChooserNative* dialog = dialog_;
    // The owner went away: close the dialog and let the chain be torn down.
    state_->cancelRegistration = state_->point.cancelToken().onCancel([weak, dialog] {
      auto state = weak.lock();
      if (!state || !state->waiting) return;
      state->waiting = false;
      gtk_native_dialog_hide(GTK_NATIVE_DIALOG(dialog));
      engine::ResumePoint next = std::move(state->point);
      next.resumeLater();
    });
    holder_ = new std::shared_ptr<State>(state_);
    g_signal_connect(dialog_, "response", G_CALLBACK(&DialogAnswer::onResponse), holder_);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog_));
  }
  std::optional<std::string> await_resume() { return std::move(state_->path); }

 private:
  static void onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::shared_ptr<State> state = *static_cast<std::shared_ptr<State>*>(data);
    if (!state->waiting) return;
    state->waiting = false;
    state->cancelRegistration.reset();
    if (response == GTK_RESPONSE_ACCEPT) {
      if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
        state->path = path;
        g_free(path);
      }
    }
    engine::ResumePoint next = std::move(state->point);
    next.resumeLater();
  }

  GtkFileChooserNative* dialog_;
  std::shared_ptr<State> state_;
  std::shared_ptr<State>* holder_ = nullptr;
};

}  // namespace

GtkFileSelector::GtkFileSelector(GtkWidget* anchor) : anchor_(anchor) {
  if (anchor_) g_object_add_weak_pointer(G_OBJECT(anchor_), reinterpret_cast<gpointer*>(&anchor_));
}

GtkFileSelector::~GtkFileSelector() {
  if (anchor_) g_object_remove_weak_pointer(G_OBJECT(anchor_), reinterpret_cast<gpointer*>(&anchor_));
}

GtkWindow* GtkFileSelector::parentWindow() const {
  if (!anchor_) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(anchor_);
  return (top && gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top)) ? GTK_WINDOW(top) : nullptr;
}

engine::Task<std::optional<std::string>> GtkFileSelector::openFile(
    engine::platform::FileDialogRequest request) {
  co_return co_await run(GTK_FILE_CHOOSER_ACTION_OPEN, std::move(request));
}

engine::Task<std::optional<std::string>> GtkFileSelector::saveFile(
    engine::platform::FileDialogRequest request) {
  co_return co_await run(GTK_FILE_CHOOSER_ACTION_SAVE, std::move(request));
}

engine::Task<std::optional<std::string>> GtkFileSelector::run(GtkFileChooserAction action,
                                                              engine::platform::FileDialogRequest request) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      request.title.c_str(), parentWindow(), action,
      request.acceptLabel.empty() ? nullptr : request.acceptLabel.c_str(), nullptr);
  if (!dialog) throw engine::platform::FileSelectorError("The file dialog could not be created");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  for (const auto& entry : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, entry.label.c_str());
    for (const auto& pattern : entry.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
    for (const auto& type : entry.mimeTypes) gtk_file_filter_add_mime_type(filter, type.c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  if (request.initialDirectory)
    gtk_file_chooser_set_current_folder(chooser, request.initialDirectory->c_str());
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.suggestedName.empty())
      gtk_file_chooser_set_current_name(chooser, request.suggestedName.c_str());
  }
  co_return co_await DialogAnswer(dialog);
}

}  // namespace velmora::plugins
