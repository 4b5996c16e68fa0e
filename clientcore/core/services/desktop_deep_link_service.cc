#include "clientcore/core/services/desktop_deep_link_service.h"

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

struct ToolResult {
  int exitCode = 0;
  std::string standardError;
};

// Runs a program with an argument vector and waits for it. Throws when it cannot be started.
ToolResult runTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const bool started =
      g_spawn_sync(nullptr, argv.data(), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                   nullptr, nullptr, &err, &status, &error);
  if (!started) {
    std::string message = error ? error->message : "cannot start " + args.front();
    g_clear_error(&error);
    throw std::runtime_error(message);
  }
  ToolResult result;
  result.standardError = err ? err : "";
  g_free(err);
  if (!g_spawn_check_wait_status(status, &error)) {
    result.exitCode = error && error->domain == G_SPAWN_EXIT_ERROR ? error->code : -1;
    g_clear_error(&error);
  }
  return result;
}

std::string resolvedExecutablePath() {
  gchar* resolved = g_file_read_link("/proc/self/exe", nullptr);
  if (!resolved) throw std::runtime_error("cannot resolve the running executable");
  std::string path = resolved;
  g_free(resolved);
  return path;
}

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
    if (byte < 0x20 || byte == 0x7f) return std::nullopt;
    switch (c) {
      // Inside a quoted argument these four take a backslash; the string escape rule, which the reader
      // applies first, then doubles that backslash (and a backslash itself becomes four).
      case '"':
      case '`':
      case '$':
        out += "\\\\";
        out += c;
        break;
      case '\\':
        out += "\\\\\\\\";
        break;
      case '%':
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
  const char* dataHome = g_getenv("XDG_DATA_HOME");
  const std::string base =
      dataHome && *dataHome ? std::string(dataHome) : std::string(home) + "/.local/share";
  return base + "/applications";
}

engine::Task<void> DesktopDeepLinkService::registerScheme() {
  registerNow();
  co_return;
}

void DesktopDeepLinkService::registerNow() {
  const auto folder = applicationsFolder();
  if (!folder) return;
  const std::string fileId = Env::linuxDesktopFileId();
  const std::string entryPath = *folder + "/" + fileId;
  try {
    if (!isPlainDesktopFileId(fileId))
      throw std::runtime_error("the desktop file id is not a plain file name");
    const std::string executable =
        options_.executablePath ? *options_.executablePath : resolvedExecutablePath();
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
    const bool same = g_file_get_contents(entryPath.c_str(), &current, &currentLength, nullptr) &&
                      std::string(current, currentLength) == text;
    g_free(current);
    if (!same) {
      GError* error = nullptr;
      if (!g_file_set_contents_full(entryPath.c_str(), text.data(), static_cast<gssize>(text.size()),
                                    G_FILE_SET_CONTENTS_CONSISTENT, 0644, &error)) {
        std::string message = error ? error->message : "cannot write the desktop entry";
        g_clear_error(&error);
        throw std::runtime_error(message);
      }
    }

    const ToolResult mime =
        runTool({options_.xdgMime, "default", fileId, "x-scheme-handler/" + Env::desktopDeepLinkScheme()});
    if (mime.exitCode != 0) {
      devError("xdg-mime failed to register Linux desktop deep link",
               {.name = kLogName, .payload = {{"exitCode", mime.exitCode}}, .error = mime.standardError});
    }
  } catch (const std::exception& error) {
    devError("Failed to register Linux desktop deep link", {.name = kLogName, .error = error.what()});
    return;
  }
  try {
    (void)runTool({options_.updateDesktopDatabase, *folder});
  } catch (const std::exception& error) {
    // The database only speeds up lookups; the desktop finds the entry without it.
    devLog("update-desktop-database could not run", kLogName, {.error = error.what()});
  }
}

}  // namespace velmora
