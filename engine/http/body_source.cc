/*
 * Turns a request body into a list of pieces, in memory or on disk, and streams them to libsoup as
 * one body. prepareBody picks the form by the type held in request.body, measures files on disk
 * and builds a BodySource; openStream wraps its shared piece list in a GInputStream whose
 * PieceReader keeps the position. Files are opened only when reading reaches them, so each must
 * still hold the number of bytes measured earlier.
 */
#include "engine/http/body_source.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/http/gio_call.h"
#include "engine/http/http_error.h"
#include "engine/http/uri_encoding.h"

// The stream over the pieces of a body: a GInputStream of our own, so that libsoup can read a body of memory
// parts and file parts as one, asynchronously and without loading the files.
namespace {

using velmora::engine::http::detail::BodyPiece;

// The piece list is shared and constant, so several streams can read one body; index, current and
// left belong to a single stream. A null current means that pieces[index] is not open.
struct PieceReader {
  std::shared_ptr<const std::vector<BodyPiece>> pieces;
  std::size_t index = 0;
  GInputStream* current = nullptr;  // the open stream of pieces[index]
  std::uint64_t left = 0;           // what is still to be read from it
};

// Arguments of one asynchronous read, kept as task data because opening a file may come between
// the call and the read.
struct ReadOp {
  void* buffer;
  gsize count;
};

}  // namespace

extern "C" {

// GObject needs parent_instance to stay first. The reader is a pointer because GObject runs no C++
// constructors on the instance.
struct VelmoraPieceStream {
  GInputStream parent_instance;
  PieceReader* reader;
};

struct VelmoraPieceStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(VelmoraPieceStream, velmora_piece_stream, G_TYPE_INPUT_STREAM)

}  // extern "C"

namespace {

PieceReader& readerOf(gpointer stream) { return *reinterpret_cast<VelmoraPieceStream*>(stream)->reader; }

GInputStream* memoryStream(const std::shared_ptr<const std::string>& bytes) {
  // The GBytes shares the request's buffer; the stream keeps it for as long as it reads.
  auto* keep = new std::shared_ptr<const std::string>(bytes);
  // The free function deletes only the extra shared_ptr, so the string lives until the last GBytes
  // reference goes, even if the BodySource goes first.
  GBytes* view = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(),
      [](gpointer data) { delete static_cast<std::shared_ptr<const std::string>*>(data); }, keep);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(view);
  g_bytes_unref(view);
  return stream;
}

void closeCurrent(PieceReader& reader) {
  if (!reader.current) return;
  g_input_stream_close(reader.current, nullptr, nullptr);  // memory, or a local file: returns at once
  g_clear_object(&reader.current);
}

// Used when a piece ends before its counted size. Returning 0 instead would look like the regular
// end of the body.
void setChanged(GError** error) {
  g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT,
                      "The request body file changed while it was sent");
}

// Moves to the next piece that still has bytes; false when every piece is read. A memory piece opens at once;
// for a file piece `needsFile` is set and nothing is opened.
bool advance(PieceReader& reader, bool& needsFile) {
  needsFile = false;
  // With memory pieces of 5 and 0 bytes and then a file: once the 5 bytes are read, left is 0, so
  // piece 0 is closed; the empty piece 1 is opened and closed in turn; index 2 is the file, and
  // needsFile is set.
  while (!reader.current || reader.left == 0) {
    if (reader.current) {
      closeCurrent(reader);
      ++reader.index;
    }
    if (reader.index >= reader.pieces->size()) return false;
    const BodyPiece& piece = (*reader.pieces)[reader.index];
    reader.left = piece.size;
    if (!piece.bytes) {
      needsFile = true;
      return true;
    }
    reader.current = memoryStream(piece.bytes);
  }
  return true;
}

gssize readSync(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  // A zero count has to leave here: further down, a read of 0 bytes is taken for a file that
  // became shorter.
  if (count == 0) return 0;
  PieceReader& reader = readerOf(stream);
  bool needsFile = false;
  if (!advance(reader, needsFile)) return 0;
  if (needsFile) {
    GFile* file = g_file_new_for_path((*reader.pieces)[reader.index].path.c_str());
    GFileInputStream* opened = g_file_read(file, cancellable, error);
    g_object_unref(file);
    if (!opened) return -1;
    reader.current = G_INPUT_STREAM(opened);
  }
  // Capped at left: with 3 bytes left and room for 4096, 3 are asked for. So a read never crosses
  // into the next piece, and a file that has grown adds nothing beyond its counted size.
  const gssize read = g_input_stream_read(reader.current, buffer,
                                          static_cast<gsize>(std::min<std::uint64_t>(count, reader.left)),
                                          cancellable, error);
  if (read == 0) setChanged(error);
  if (read <= 0) return -1;
  reader.left -= static_cast<std::uint64_t>(read);
  return read;
}

void continueRead(GTask* task);

// Ends the read and drops the task reference made in readAsync. The task keeps the stream alive,
// and with it the reader.
void onPieceRead(GObject* source, GAsyncResult* result, gpointer data) {
  GTask* task = G_TASK(data);
  PieceReader& reader = readerOf(g_task_get_source_object(task));
  GError* error = nullptr;
  const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  if (read == 0) setChanged(&error);
  if (read <= 0) {
    g_task_return_error(task, error);
  } else {
    reader.left -= static_cast<std::uint64_t>(read);
    g_task_return_int(task, read);
  }
  g_object_unref(task);
}

// Stores the file as current and resumes in continueRead, where advance stays on this piece while
// left is above 0.
void onFileOpened(GObject* source, GAsyncResult* result, gpointer data) {
  GTask* task = G_TASK(data);
  GError* error = nullptr;
  GFileInputStream* opened = g_file_read_finish(G_FILE(source), result, &error);
  if (!opened) {
    g_task_return_error(task, error);
    g_object_unref(task);
    return;
  }
  readerOf(g_task_get_source_object(task)).current = G_INPUT_STREAM(opened);
  continueRead(task);
}

// May run more than once for one read: to start opening a file, and again from onFileOpened. Each
// path either completes and releases the task or hands it to one callback.
void continueRead(GTask* task) {
  PieceReader& reader = readerOf(g_task_get_source_object(task));
  auto* op = static_cast<ReadOp*>(g_task_get_task_data(task));
  bool needsFile = false;
  if (op->count == 0 || !advance(reader, needsFile)) {
    g_task_return_int(task, 0);
    g_object_unref(task);
    return;
  }
  if (needsFile) {
    GFile* file = g_file_new_for_path((*reader.pieces)[reader.index].path.c_str());
    g_file_read_async(file, g_task_get_priority(task), g_task_get_cancellable(task), &onFileOpened, task);
    g_object_unref(file);
    return;
  }
  g_input_stream_read_async(reader.current, op->buffer,
                            static_cast<gsize>(std::min<std::uint64_t>(op->count, reader.left)),
                            g_task_get_priority(task), g_task_get_cancellable(task), &onPieceRead, task);
}

void readAsync(GInputStream* stream, void* buffer, gsize count, int priority, GCancellable* cancellable,
               GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_set_priority(task, priority);
  g_task_set_task_data(task, new ReadOp{buffer, count}, [](gpointer op) { delete static_cast<ReadOp*>(op); });
  continueRead(task);
}

gssize readFinish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

// Only the current piece can be open, since advance closes each piece before it goes on to the
// next.
gboolean closeSync(GInputStream* stream, GCancellable*, GError**) {
  closeCurrent(readerOf(stream));
  return TRUE;
}

void closeAsync(GInputStream* stream, int, GCancellable* cancellable, GAsyncReadyCallback callback,
                gpointer data) {
  // Closing a piece never waits (memory, or a local file descriptor), so it is done here, not in a thread.
  closeCurrent(readerOf(stream));
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_return_boolean(task, TRUE);
  g_object_unref(task);
}

gboolean closeFinish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

}  // namespace

extern "C" {

static void velmora_piece_stream_finalize(GObject* object) {
  auto* self = reinterpret_cast<VelmoraPieceStream*>(object);
  if (self->reader) g_clear_object(&self->reader->current);
  delete self->reader;
  G_OBJECT_CLASS(velmora_piece_stream_parent_class)->finalize(object);
}

static void velmora_piece_stream_class_init(VelmoraPieceStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = velmora_piece_stream_finalize;
  GInputStreamClass* stream = G_INPUT_STREAM_CLASS(klass);
  stream->read_fn = readSync;
  stream->read_async = readAsync;
  stream->read_finish = readFinish;
  stream->close_fn = closeSync;
  stream->close_async = closeAsync;
  stream->close_finish = closeFinish;
}

// The reader starts without a list; openStream must set pieces before the first read, because
// advance dereferences it.
static void velmora_piece_stream_init(VelmoraPieceStream* self) { self->reader = new PieceReader(); }

}  // extern "C"

namespace velmora::engine::http::detail {
namespace {

// Catches 0x00 to 0x1f and 0x7f, so also CR, LF and tab. The loop variable is unsigned for the
// sake of UTF-8: byte 0xc3 is 195 here, but as a signed char it would be -61 and count as a
// control character.
bool hasControlCharacter(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

BodyPiece memoryPiece(std::shared_ptr<const std::string> bytes) {
  BodyPiece piece;
  // Read before the move, which leaves bytes null.
  piece.size = bytes->size();
  piece.bytes = std::move(bytes);
  return piece;
}

// Null bytes mark the piece as a file for advance and prepareBody; the latter fills in the size.
BodyPiece filePiece(std::string path) {
  BodyPiece piece;
  piece.path = std::move(path);
  return piece;
}

void appendField(SoupMultipart* multipart, const std::string& name, const std::string& value) {
  // By length, so that a value is sent whole even if it holds a NUL.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_MULTIPART);
  GHashTable* params = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(params, const_cast<char*>("name"), const_cast<char*>(name.c_str()));
  soup_message_headers_set_content_disposition(headers, "form-data", params);
  g_hash_table_destroy(params);
  GBytes* bytes = g_bytes_new(value.data(), value.size());
  soup_multipart_append_part(multipart, headers, bytes);
  g_bytes_unref(bytes);
  soup_message_headers_unref(headers);
}

// The framing comes from libsoup with a marker in each file part's place; the marker is random per body, so
// no field value can hold it by chance or by design.
std::shared_ptr<const BodySource> multipartSource(const MultipartBody& form) {
  SoupMultipart* multipart = soup_multipart_new(SOUP_FORM_MIME_TYPE_MULTIPART);
  for (const auto& [name, value] : form.fields) {
    if (hasControlCharacter(name)) {
      // A plain pointer is not released by the exception, so it is freed by hand first.
      soup_multipart_free(multipart);
      throw std::invalid_argument("a multipart field name holds a control character");
    }
    appendField(multipart, name, value);
  }
  gchar* random = g_uuid_string_random();
  const std::string marker = std::string("\x1fvelmora-part-") + random + "\x1f";
  g_free(random);
  for (const auto& file : form.files) {
    // These strings go into part headers, where a line break would begin a new header. The check
    // also keeps 0x1f, which encloses the marker, out of them.
    if (hasControlCharacter(file.name) || hasControlCharacter(file.filename) ||
        hasControlCharacter(file.contentType)) {
      soup_multipart_free(multipart);
      throw std::invalid_argument("a multipart file name or type holds a control character");
    }
    const std::string type = file.contentType.empty() ? "application/octet-stream" : file.contentType;
    GBytes* placeholder = g_bytes_new(marker.data(), marker.size());
    soup_multipart_append_form_file(multipart, file.name.c_str(), file.filename.c_str(), type.c_str(),
                                    placeholder);
    g_bytes_unref(placeholder);
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
  GBytes* framed = nullptr;
  soup_multipart_to_message(multipart, headers, &framed);
  soup_multipart_free(multipart);
  const char* contentType = soup_message_headers_get_one(headers, "Content-Type");
  std::string type = contentType ? contentType : "";
  soup_message_headers_unref(headers);

  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(framed, &size));
  const std::string_view text(data, size);
  std::vector<BodyPiece> pieces;
  std::size_t from = 0;
  for (const auto& file : form.files) {
    // Parts follow the order of form.files, so searching on from the last hit pairs each marker
    // with its file. In AAAmBBBmCCC, with m as the marker, the hits are 3 and 7 and the pieces are
    // AAA, file 1, BBB, file 2, CCC.
    const std::size_t at = text.find(marker, from);
    // substr is only a view into framed, so the text is copied before framed is released.
    pieces.push_back(memoryPiece(std::make_shared<const std::string>(text.substr(from, at - from))));
    if (file.path.empty()) {
      // Without a buffer no piece is added, and the part is sent empty.
      if (file.bytes.buffer()) pieces.push_back(memoryPiece(file.bytes.buffer()));
    } else {
      pieces.push_back(filePiece(file.path));
    }
    from = at + marker.size();
  }
  pieces.push_back(memoryPiece(std::make_shared<const std::string>(text.substr(from))));
  g_bytes_unref(framed);
  return std::make_shared<const BodySource>(std::move(type), std::move(pieces));
}

// Asks GIO for size and type without blocking. request is read again after the co_await, so it has
// to outlive the task.
Task<std::uint64_t> fileSize(const HttpRequest& request, const std::string& path, CancelToken chain) {
  GFile* file = g_file_new_for_path(path.c_str());
  GioCall query(
      [file](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        g_file_query_info_async(file, G_FILE_ATTRIBUTE_STANDARD_SIZE "," G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT, cancellable, callback, data);
      },
      chain);
  GioCall::Result done = co_await query;
  g_object_unref(file);
  GError* error = nullptr;
  GFileInfo* info = g_file_query_info_finish(G_FILE(done.source()), done.result(), &error);
  if (!info) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    if (cancelled) throw HttpError(HttpErrorKind::cancelled, "The request was cancelled", request);
    throw HttpError(HttpErrorKind::unknown, "The request body file cannot be read", request);
  }
  // Pipes, devices and folders have no dependable length, so only regular files are accepted.
  const bool regular = g_file_info_get_file_type(info) == G_FILE_TYPE_REGULAR;
  const auto size = static_cast<std::uint64_t>(g_file_info_get_size(info));
  g_object_unref(info);
  if (!regular) throw HttpError(HttpErrorKind::unknown, "The request body file cannot be read", request);
  co_return size;
}

// A template because the two JSON types differ: ordered_json keeps the insertion order of keys. A
// Content-Type among the request headers wins over the default.
template <typename Json>
std::shared_ptr<const BodySource> jsonSource(const HttpRequest& request, const Json& json) {
  std::vector<BodyPiece> pieces;
  pieces.push_back(memoryPiece(std::make_shared<const std::string>(json.dump())));
  return std::make_shared<const BodySource>(request.headers.get("Content-Type").value_or("application/json"),
                                            std::move(pieces));
}

}  // namespace

BodySource::BodySource(std::string contentType, std::vector<BodyPiece> pieces)
    : contentType_(std::move(contentType)) {
  // Summed before the move empties the vector. Texts of 120 and 40 bytes around a file of 1000
  // give 1160, provided that the file has been measured by now.
  for (const auto& piece : pieces) length_ += piece.size;
  pieces_ = std::make_shared<const std::vector<BodyPiece>>(std::move(pieces));
}

// Each call gives a new stream that starts at the first piece, so a body can be sent again. The
// caller owns the returned reference.
GInputStream* BodySource::openStream() const {
  auto* stream = static_cast<VelmoraPieceStream*>(g_object_new(velmora_piece_stream_get_type(), nullptr));
  stream->reader->pieces = pieces_;
  return G_INPUT_STREAM(stream);
}

// Gives null when request.body holds none of the types tested here. JSON and form bodies let the
// request headers set the content type; bytes and file bodies carry their own, and a multipart
// type comes from the framing.
Task<std::shared_ptr<const BodySource>> prepareBody(const HttpRequest& request, CancelToken chain) {
  if (const auto* json = std::get_if<nlohmann::json>(&request.body)) co_return jsonSource(request, *json);
  if (const auto* json = std::get_if<nlohmann::ordered_json>(&request.body))
    co_return jsonSource(request, *json);
  if (const auto* form = std::get_if<FormBody>(&request.body)) {
    std::vector<BodyPiece> pieces;
    pieces.push_back(memoryPiece(std::make_shared<const std::string>(encodeQuery(form->fields))));
    co_return std::make_shared<const BodySource>(
        request.headers.get("Content-Type").value_or("application/x-www-form-urlencoded"), std::move(pieces));
  }
  if (const auto* bytes = std::get_if<BytesBody>(&request.body)) {
    std::vector<BodyPiece> pieces;
    pieces.push_back(memoryPiece(std::make_shared<const std::string>(bytes->bytes)));
    co_return std::make_shared<const BodySource>(
        bytes->contentType.empty() ? "application/octet-stream" : bytes->contentType, std::move(pieces));
  }
  if (const auto* file = std::get_if<FileBody>(&request.body)) {
    std::vector<BodyPiece> pieces{filePiece(file->path)};
    // Must be known before the BodySource is built, since its constructor adds up the sizes.
    pieces[0].size = co_await fileSize(request, file->path, chain);
    co_return std::make_shared<const BodySource>(
        file->contentType.empty() ? "application/octet-stream" : file->contentType, std::move(pieces));
  }
  if (const auto* form = std::get_if<MultipartBody>(&request.body)) {
    std::shared_ptr<const BodySource> framed = multipartSource(*form);
    bool hasFiles = false;
    for (const auto& part : form->files) hasFiles = hasFiles || !part.path.empty();
    if (!hasFiles) co_return framed;
    // The framing knows where each file goes; now each file part learns its length.
    std::vector<BodyPiece> pieces = framed->pieces();
    for (auto& piece : pieces) {
      if (!piece.bytes) piece.size = co_await fileSize(request, piece.path, chain);
    }
    // Built anew because framed added up its length before the files were measured. The content
    // type is kept, as it names the boundary used in the text pieces.
    co_return std::make_shared<const BodySource>(framed->contentType(), std::move(pieces));
  }
  co_return nullptr;
}

}  // namespace velmora::engine::http::detail
