/*
 * Writes a desktop entry for the program and makes it the handler of the URL scheme by running two
 * desktop tools in turn. Registration finds the folder, escapes the executable path, writes the
 * file if needed, and then awaits each tool through a small awaitable over a GIO subprocess. The
 * entry must be on disk before the tools run, because one is given its file id and the other its
 * folder. Errors are thrown inside the steps and end as log lines in the registering coroutine.
 */
#include "clientcore/core/platform/desktop_deep_link_service.h"

#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <stdexcept>
#include <vector>

#include "clientcore/core/config/env.h"
#include "clientcore/core/logging/dev_logger.h"

namespace velmora {
namespace {

constexpr const char* kLogName = "DesktopDeepLink";
// The catalog's appTitle, which is the product name in every locale.
constexpr const char* kAppTitle = "Velmora";

// An exit code of -1 stands for a program that ended without exiting by itself, as when a signal
// killed it.
struct ToolResult {
  int exitCode = 0;
  std::string standardError;
};

// Runs a program with an argument vector, without a shell, and resumes the awaiting coroutine from the event
// loop once the program has ended, so that a slow or stuck desktop tool never holds the loop. Starting the
// program throws when it cannot be started. The completion callback owns the shared state, because GIO calls
// it after the program ends even when the awaiting chain was torn down in the meantime.
class RunTool {
 public:
  explicit RunTool(const std::vector<std::string>& args) : state_(std::make_shared<State>()) {
    // The pointers borrow from args, which outlives this constructor; the null at the end is how
    // GIO finds the end of the list.
    std::vector<const char*> argv;
    for (const auto& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    state_->process = g_subprocess_newv(
        argv.data(),
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
        &error);
    if (!state_->process) {
      std::string message = error ? error->message : "cannot start " + args.front();
      g_clear_error(&error);
      throw std::runtime_error(message);
    }
  }
  RunTool(const RunTool&) = delete;
  RunTool& operator=(const RunTool&) = delete;
  // Tells the callback that nobody waits any more, so it does not resume a destroyed coroutine.
  // The program itself is not stopped.
  ~RunTool() { state_->waiting = false; }

  // Suspends even if the program has already ended, because the result is filled in by the
  // completion callback alone.
  bool await_ready() const noexcept { return false; }
  template <engine::detail::EnginePromise P>
  void await_suspend(std::coroutine_handle<P> handle) {
    state_->point = engine::ResumePoint(handle);
    state_->waiting = true;
    // The heap copy of the shared pointer is the callback's own reference; onDone() deletes it.
    g_subprocess_communicate_async(state_->process, nullptr, nullptr, &State::onDone,
                                   new std::shared_ptr<State>(state_));
  }
  ToolResult await_resume() {
    // Only a failure to read the program throws here. A non-zero exit code is an ordinary result
    // that the caller must test.
    if (!state_->failure.empty()) throw std::runtime_error(state_->failure);
    return std::move(state_->result);
  }

 private:
  struct State {
    GSubprocess* process = nullptr;
    engine::ResumePoint point;
    bool waiting = false;
    ToolResult result;
    std::string failure;
    ~State() {
      if (process) g_object_unref(process);
    }

    static void onDone(GObject*, GAsyncResult* outcome, gpointer data) {
      auto* holder = static_cast<std::shared_ptr<State>*>(data);
      // Ownership moves to a local first, so each way out frees the holder and the state stays
      // alive while the coroutine is resumed below.
      std::shared_ptr<State> self = std::move(*holder);
      delete holder;
      GBytes* err = nullptr;
      GError* error = nullptr;
      if (g_subprocess_communicate_finish(self->process, outcome, nullptr, &err, &error)) {
        if (err) {
          gsize size = 0;
          const auto* bytes = static_cast<const char*>(g_bytes_get_data(err, &size));
          self->result.standardError.assign(bytes ? bytes : "", size);
        }
        // GLib allows the exit status to be read only after a normal exit, so that is tested
        // first.
        self->result.exitCode =
            g_subprocess_get_if_exited(self->process) ? g_subprocess_get_exit_status(self->process) : -1;
      } else {
        self->failure = error ? error->message : "the program could not be read";
      }
      if (err) g_bytes_unref(err);
      g_clear_error(&error);
      if (!self->waiting) return;
      self->waiting = false;
      // The resume point is taken out and waiting is cleared before resuming, because the
      // coroutine runs on from here and destroys the awaiter on its way.
      engine::ResumePoint next = std::move(self->point);
      next.resume();
    }
  };

  std::shared_ptr<State> state_;
};

// The kernel keeps this link to the running binary, so the answer does not depend on PATH or on
// how the program was called.
std::string resolvedExecutablePath() {
  gchar* resolved = g_file_read_link("/proc/self/exe", nullptr);
  if (!resolved) throw std::runtime_error("cannot resolve the running executable");
  std::string path = resolved;
  g_free(resolved);
  return path;
}

// ".desktop" has eight characters, so "a.desktop" passes and the bare suffix does not. A slash is
// refused because the id is appended to the folder and must not name a place elsewhere.
bool isPlainDesktopFileId(const std::string& id) {
  return id.size() > 8 && id.find('/') == std::string::npos && id.substr(id.size() - 8) == ".desktop" &&
         id[0] != '.';
}

}  // namespace

DesktopDeepLinkService::DesktopDeepLinkService(DesktopDeepLinkOptions options)
    : options_(std::move(options)) {}

std::optional<std::string> DesktopDeepLinkService::escapeDesktopExecPath(std::string_view path) {
  if (path.empty() || !g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr))
    return std::nullopt;
  std::string out;
  out.reserve(path.size() + 8);
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // A newline would end the Exec line and start another key. Bytes of multi-byte UTF-8
    // characters are 0x80 or above and pass through unchanged.
    if (byte < 0x20 || byte == 0x7f) return std::nullopt;
    switch (c) {
      // Inside a quoted argument these four take a backslash; the string escape rule, which the reader
      // applies first, then doubles that backslash (and a backslash itself becomes four).
      case '"':
      case '`':
      case '$':
        // The literal is two backslashes, so "a$b" is written as a\\$b: the string rule leaves
        // a\$b, and unquoting leaves a$b.
        out += "\\\\";
        out += c;
        break;
      case '\\':
        out += "\\\\\\\\";
        break;
      case '%':
        // A single percent sign would start a field code: "50%" is written as "50%%".
        out += "%%";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string DesktopDeepLinkService::desktopEntryText(std::string_view escapedExecPath) {
  std::string text;
  text += "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += std::string("Name=") + kAppTitle + "\n";
  // The quotes keep a path with spaces in one argument. The field code %u stands outside them,
  // because the desktop replaces it with the clicked link as an argument of its own.
  text += "Exec=\"" + std::string(escapedExecPath) + "\" %u\n";
  text += "Terminal=false\n";
  text += "Categories=Office;Network;\n";
  text += "MimeType=x-scheme-handler/" + Env::desktopDeepLinkScheme() + ";\n";
  text += "StartupWMClass=Velmora\n";
  return text;
}

std::optional<std::string> DesktopDeepLinkService::applicationsFolder() {
  const char* home = g_getenv("HOME");
  if (!home || !*home) return std::nullopt;
  // An empty XDG_DATA_HOME counts as unset: with HOME=/home/u the result is
  // /home/u/.local/share/applications.
  const char* dataHome = g_getenv("XDG_DATA_HOME");
  const std::string base =
      dataHome && *dataHome ? std::string(dataHome) : std::string(home) + "/.local/share";
  return base + "/applications";
}

engine::Task<void> DesktopDeepLinkService::registerScheme() { return registerWith(options_); }

engine::Task<void> DesktopDeepLinkService::registerWith(DesktopDeepLinkOptions options) {
  const auto folder = applicationsFolder();
  if (!folder) co_return;
  const std::string fileId = Env::linuxDesktopFileId();
  const std::string entryPath = *folder + "/" + fileId;
  // Carries the error text out of the try block, so that all steps up to the end of xdg-mime are
  // reported in one place.
  std::optional<std::string> failure;
  try {
    // Tested before the first file access, as entryPath is already built from this id.
    if (!isPlainDesktopFileId(fileId))
      throw std::runtime_error("the desktop file id is not a plain file name");
    const std::string executable =
        options.executablePath ? *options.executablePath : resolvedExecutablePath();
    const auto escaped = escapeDesktopExecPath(executable);
    if (!escaped) {
      throw std::runtime_error("the executable path holds characters that a desktop entry cannot carry");
    }
    const std::string text = desktopEntryText(*escaped);

    if (g_mkdir_with_parents(folder->c_str(), 0700) != 0) {
      throw std::runtime_error("cannot create the applications folder");
    }
    gchar* current = nullptr;
    gsize currentLength = 0;
    // A file that cannot be read counts as different and is written anew. In that case current
    // stays null, which g_free accepts.
    const bool same = g_file_get_contents(entryPath.c_str(), &current, &currentLength, nullptr) &&
                      std::string(current, currentLength) == text;
    g_free(current);
    if (!same) {
      GError* error = nullptr;
      // The consistent mode replaces the file as a whole, so a desktop reading it meanwhile sees
      // the old text or the new one, not a part.
      if (!g_file_set_contents_full(entryPath.c_str(), text.data(), static_cast<gssize>(text.size()),
                                    G_FILE_SET_CONTENTS_CONSISTENT, 0644, &error)) {
        std::string message = error ? error->message : "cannot write the desktop entry";
        g_clear_error(&error);
        throw std::runtime_error(message);
      }
    }

    const std::vector<std::string> mimeArgs = {options.xdgMime, "default", fileId,
                                               "x-scheme-handler/" + Env::desktopDeepLinkScheme()};
    const ToolResult mime = co_await RunTool(mimeArgs);
    // A tool that ran and reported failure does not stop the registration, and the database step
    // still follows. A tool that could not be started throws and ends it below.
    if (mime.exitCode != 0) {
      devError("xdg-mime failed to register Linux desktop deep link",
               {.name = kLogName, .payload = {{"exitCode", mime.exitCode}}, .error = mime.standardError});
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure) {
    devError("Failed to register Linux desktop deep link", {.name = kLogName, .error = *failure});
    co_return;
  }
  // A try block of its own, because by now the entry is written and a missing tool here must not
  // be reported as a failed registration.
  try {
    const std::vector<std::string> databaseArgs = {options.updateDesktopDatabase, *folder};
    (void)co_await RunTool(databaseArgs);
  } catch (const std::exception& error) {
    // The database only speeds up lookups; the desktop finds the entry without it.
    devLog("update-desktop-database could not run", kLogName, {.error = error.what()});
  }
}

}  // namespace velmora
