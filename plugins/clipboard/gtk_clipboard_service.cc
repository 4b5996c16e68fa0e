/*
 * Reads and writes the desktop clipboard through GTK. Reading suspends the coroutine in a
 * TextRequest until GTK's callback brings the text. Plain text is handed to GTK directly, while
 * HTML is kept in a RichContent and served by a callback in whichever format the pasting program
 * asks for.
 */
#include "plugins/clipboard/gtk_clipboard_service.h"

#include <memory>

namespace velmora::plugins {
namespace {

// These info values come back to the serving callback and tell it which format was requested.
constexpr guint kHtmlTarget = 1;
constexpr guint kTextTarget = 2;

struct RichContent {
  std::string html;
  std::string text;
};

// Waits for gtk_clipboard_request_text. The request cannot be cancelled, so its callback reaches shared
// state that outlives an awaiter whose chain was torn down.
class TextRequest {
  struct State {
    engine::ResumePoint point;
    bool waiting = false;
    std::optional<std::string> text;
  };

 public:
  explicit TextRequest(GtkClipboard* clipboard) : clipboard_(clipboard), state_(std::make_shared<State>()) {}
  TextRequest(const TextRequest&) = delete;
  TextRequest& operator=(const TextRequest&) = delete;
  // The callback still runs after this, but finds waiting false and resumes nothing.
  ~TextRequest() { state_->waiting = false; }

  bool await_ready() const noexcept { return false; }
  template <typename P>
  void await_suspend(std::coroutine_handle<P> handle) {
    state_->point = engine::ResumePoint(handle);
    state_->waiting = true;
    gtk_clipboard_request_text(
        clipboard_,
        [](GtkClipboard*, const gchar* text, gpointer data) {
          // Takes over the shared_ptr allocated for this request, so it is freed on the early
          // return as well.
          std::unique_ptr<std::shared_ptr<State>> holder(static_cast<std::shared_ptr<State>*>(data));
          std::shared_ptr<State> state = *holder;
          if (!state->waiting) return;
          state->waiting = false;
          // Null means that no text could be had; the result then stays nullopt.
          if (text) state->text = text;
          engine::ResumePoint next = std::move(state->point);
          next.resume();
        },
        new std::shared_ptr<State>(state_));
  }
  std::optional<std::string> await_resume() { return std::move(state_->text); }

 private:
  GtkClipboard* clipboard_;
  std::shared_ptr<State> state_;
};

}  // namespace

GtkClipboardService::GtkClipboardService() : clipboard_(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)) {}

engine::Task<std::optional<std::string>> GtkClipboardService::readText() {
  co_return co_await TextRequest(clipboard_);
}

void GtkClipboardService::setText(std::string text) {
  gtk_clipboard_set_text(clipboard_, text.data(), static_cast<gint>(text.size()));
  // A clipboard manager keeps the text available after the application quits.
  gtk_clipboard_set_can_store(clipboard_, nullptr, 0);
}

void GtkClipboardService::setHtml(std::string html, std::string plainText) {
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(list, gdk_atom_intern_static_string("text/html"), 0, kHtmlTarget);
  // Adds GTK's text formats under one info value, so a paste into a plain text editor receives
  // plainText.
  gtk_target_list_add_text_targets(list, kTextTarget);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  auto* content = new RichContent{std::move(html), std::move(plainText)};
  // On success GTK owns content and frees it through the second callback once the clipboard is
  // replaced or cleared. On failure GTK calls neither callback, so content is deleted here.
  const bool owned = gtk_clipboard_set_with_data(
      clipboard_, targets, static_cast<guint>(count),
      [](GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
        const auto* rich = static_cast<RichContent*>(data);
        if (info == kHtmlTarget) {
          // The 8 is the number of bits per unit: the HTML goes out as plain bytes.
          gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                                 reinterpret_cast<const guchar*>(rich->html.data()),
                                 static_cast<gint>(rich->html.size()));
        } else {
          gtk_selection_data_set_text(selection, rich->text.data(), static_cast<gint>(rich->text.size()));
        }
      },
      [](GtkClipboard*, gpointer data) { delete static_cast<RichContent*>(data); }, content);
  gtk_target_table_free(targets, count);
  if (!owned) {
    delete content;
    g_warning("Could not take the clipboard to offer a copied item");
    return;
  }
  // Null with 0 offers all the formats above for storing, the HTML as well as the text.
  gtk_clipboard_set_can_store(clipboard_, nullptr, 0);
}

void GtkClipboardService::clear() { gtk_clipboard_clear(clipboard_); }

}  // namespace velmora::plugins
