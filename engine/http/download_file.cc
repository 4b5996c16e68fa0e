/*
 * Streams a response body into a hidden temporary file and moves it over the target once
 * everything is written and closed. The calls run in order: open() creates the file and sets out_,
 * write() appends one block and must finish before the next begins, and commit() closes, moves and
 * sets committed_. Each GIO step is awaited through a GioCall, and its GError goes to fail(),
 * which throws. The destructor reads committed_ to decide whether the temporary file has to go.
 */
#include "engine/http/download_file.h"

#include <utility>

#include "engine/http/gio_call.h"
#include "engine/http/http_error.h"

namespace velmora::engine::http::detail {
namespace {

// ".<name>.<random>.part" in the target's folder: hidden, never mistaken for the finished file, and on the
// target's file system so that the final move is a rename.
GFile* temporaryBeside(GFile* target) {
  GFile* folder = g_file_get_parent(target);
  gchar* name = g_file_get_basename(target);
  // A target "a.zip" and the random value 0x1f give ".a.zip.0000001f.part"; the random part makes
  // a clash between two downloads to one target unlikely.
  gchar* hidden = g_strdup_printf(".%s.%08x.part", name, g_random_int());
  GFile* temporary = folder ? g_file_get_child(folder, hidden) : g_file_new_for_path(hidden);
  g_free(hidden);
  g_free(name);
  if (folder) g_object_unref(folder);
  return temporary;
}

}  // namespace

// temporary_ is built from target_, so target_ must stay declared before it in the class. request_
// is a reference, so the request must outlive this object.
DownloadFile::DownloadFile(const HttpRequest& request, const std::string& target)
    : request_(request), target_(g_file_new_for_path(target.c_str())), temporary_(temporaryBeside(target_)) {}

DownloadFile::~DownloadFile() {
  if (!committed_) {
    // Nothing awaits these: they finish on their own, and GIO keeps the objects alive until they have.
    if (out_)
      g_output_stream_close_async(G_OUTPUT_STREAM(out_), G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
    g_file_delete_async(temporary_, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
  }
  if (out_) g_object_unref(out_);
  g_object_unref(temporary_);
  g_object_unref(target_);
}

void DownloadFile::fail(GError* error) const {
  // Read before the error is freed; fail() owns the error it is given.
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  g_error_free(error);
  if (cancelled) throw HttpError(HttpErrorKind::cancelled, "The request was cancelled", request_);
  throw HttpError(HttpErrorKind::unknown, "The response body could not be written to its file", request_);
}

Task<void> DownloadFile::open(CancelToken chain) {
  GFile* file = temporary_;
  GioCall create(
      [file](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        g_file_create_async(file, G_FILE_CREATE_PRIVATE, G_PRIORITY_DEFAULT, cancellable, callback, data);
      },
      chain);
  GioCall::Result done = co_await create;
  GError* error = nullptr;
  out_ = g_file_create_finish(G_FILE(done.source()), done.result(), &error);
  if (!out_) fail(error);
}

Task<void> DownloadFile::write(std::string bytes, CancelToken chain) {
  // The call's state owns the bytes: GIO writes them from its own thread, maybe after this frame is gone.
  auto kept = std::make_shared<const std::string>(std::move(bytes));
  GOutputStream* out = G_OUTPUT_STREAM(out_);
  GioCall writing(
      [out, kept](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        g_output_stream_write_all_async(out, kept->data(), kept->size(), G_PRIORITY_DEFAULT, cancellable,
                                        callback, data);
      },
      chain, kept);
  GioCall::Result done = co_await writing;
  GError* error = nullptr;
  // The write-all call succeeds only when every byte was written, so no loop for short writes is
  // needed.
  if (!g_output_stream_write_all_finish(out, done.result(), nullptr, &error)) fail(error);
}

Task<void> DownloadFile::commit(CancelToken chain) {
  GOutputStream* out = G_OUTPUT_STREAM(out_);
  GioCall closing(
      [out](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        g_output_stream_close_async(out, G_PRIORITY_DEFAULT, cancellable, callback, data);
      },
      chain);
  GioCall::Result closed = co_await closing;
  GError* error = nullptr;
  // Closing comes before the move, so an error that shows up only at close leaves the target
  // untouched.
  if (!g_output_stream_close_finish(out, closed.result(), &error)) fail(error);
  GFile* from = temporary_;
  GFile* to = target_;
  GioCall moving(
      [from, to](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        g_file_move_async(from, to, G_FILE_COPY_OVERWRITE, G_PRIORITY_DEFAULT, cancellable, nullptr, nullptr,
                          callback, data);
      },
      chain);
  GioCall::Result moved = co_await moving;
  if (!g_file_move_finish(from, moved.result(), &error)) fail(error);
  // Reached only after the move succeeded; a throw before this leaves the flag false and the
  // destructor deletes the temporary file.
  committed_ = true;
}

}  // namespace velmora::engine::http::detail
