#include "engine/platform/json_preferences.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace velmora::engine::platform {
namespace {

constexpr const char* kLogDomain = "velmora-platform";
constexpr const char* kTemporaryInfix = ".tmp-";

// Whether JSON can hold the text as it is (valid UTF-8); the writer would refuse it later otherwise.
bool isJsonText(std::string_view text) {
  try {
    (void)nlohmann::json(std::string(text)).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

std::string utcStamp() {
  std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> now(g_date_time_new_now_utc(), &g_date_time_unref);
  std::unique_ptr<char, decltype(&g_free)> text(g_date_time_format(now.get(), "%Y%m%dT%H%M%SZ"), &g_free);
  return text ? text.get() : "unknown";
}

bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

JsonPreferences::JsonPreferences(std::string folder)
    : folder_(std::move(folder)), path_(folder_ + "/" + kFileName) {
  load();
}

std::string JsonPreferences::defaultFolder(const std::string& applicationFolder) {
  return std::string(g_get_user_data_dir()) + "/" + applicationFolder;
}

void JsonPreferences::load() {
  removeStaleTemporaries();
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path_.c_str(), &contents, &length, &error)) {
    // A file that exists but cannot be read (no permission, an I/O error) still holds the user's choices;
    // it is moved aside rather than left for the next change to overwrite.
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT) &&
        !g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOTDIR)) {
      moveAside(std::string("it cannot be read: ") + error->message);
    }
    g_clear_error(&error);
    return;
  }
  std::string text(contents, length);
  g_free(contents);
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    moveAside(text.empty() ? "the file is empty" : "the file is not valid JSON");
    return;
  }
  if (!parsed.is_object()) {
    moveAside("the file does not hold a JSON object");
    return;
  }
  values_ = std::move(parsed);
}

void JsonPreferences::removeStaleTemporaries() const {
  // A temporary file is left behind only when the process died between creating it and the rename; it never
  // holds anything that the real file does not hold or that was reported as saved.
  GDir* dir = g_dir_open(folder_.c_str(), 0, nullptr);
  if (!dir) return;
  const std::string prefix = std::string(kFileName) + kTemporaryInfix;
  while (const char* name = g_dir_read_name(dir)) {
    if (g_str_has_prefix(name, prefix.c_str())) g_unlink((folder_ + "/" + name).c_str());
  }
  g_dir_close(dir);
}

void JsonPreferences::moveAside(const std::string& why) {
  std::string aside = path_ + ".corrupt-" + utcStamp();
  for (int n = 1; g_file_test(aside.c_str(), G_FILE_TEST_EXISTS); ++n) {
    aside = path_ + ".corrupt-" + utcStamp() + "-" + std::to_string(n);
  }
  if (g_rename(path_.c_str(), aside.c_str()) == 0) {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING,
          "The preferences file %s cannot be used (%s); it was moved to %s and preferences start empty",
          path_.c_str(), why.c_str(), aside.c_str());
  } else {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING,
          "The preferences file %s cannot be used (%s) and could not be moved aside (%s); preferences start "
          "empty and the next change replaces it",
          path_.c_str(), why.c_str(), g_strerror(errno));
  }
}

const nlohmann::json* JsonPreferences::find(std::string_view key) const {
  auto it = values_.find(std::string(key));
  return it == values_.end() ? nullptr : &*it;
}

std::optional<bool> JsonPreferences::getBool(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::int64_t> JsonPreferences::getInt(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::nullopt;
  }
  return value->get<std::int64_t>();
}

std::optional<double> JsonPreferences::getDouble(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (!value || !value->is_number_float()) return std::nullopt;
  return value->get<double>();
}

std::optional<std::string> JsonPreferences::getString(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::vector<std::string>> JsonPreferences::getStringList(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> list;
  list.reserve(value->size());
  for (const auto& element : *value) {
    if (!element.is_string()) return std::nullopt;
    list.push_back(element.get<std::string>());
  }
  return list;
}

bool JsonPreferences::containsKey(std::string_view key) const { return find(key) != nullptr; }

std::vector<std::string> JsonPreferences::keys() const {
  std::vector<std::string> names;
  names.reserve(values_.size());
  for (const auto& [name, value] : values_.items()) names.push_back(name);
  return names;
}

bool JsonPreferences::setBool(std::string_view key, bool value) { return put(key, value); }
bool JsonPreferences::setInt(std::string_view key, std::int64_t value) { return put(key, value); }

bool JsonPreferences::setDouble(std::string_view key, double value) {
  if (!std::isfinite(value)) {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Refused to store a non-finite number under a preference key");
    return false;
  }
  return put(key, value);
}

bool JsonPreferences::setString(std::string_view key, std::string_view value) {
  if (!isJsonText(value)) {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Refused to store a text that is not UTF-8 as a preference");
    return false;
  }
  return put(key, std::string(value));
}

bool JsonPreferences::setStringList(std::string_view key, const std::vector<std::string>& value) {
  for (const auto& element : value) {
    if (!isJsonText(element)) {
      g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Refused to store a text that is not UTF-8 as a preference");
      return false;
    }
  }
  return put(key, value);
}

bool JsonPreferences::put(std::string_view key, nlohmann::json value) {
  if (!isJsonText(key)) {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Refused a preference key that is not UTF-8");
    return false;
  }
  auto& slot = values_[std::string(key)];
  if (!dirty_ && slot == value && slot.type() == value.type()) return true;
  slot = std::move(value);
  return persist();
}

bool JsonPreferences::remove(std::string_view key) {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return dirty_ ? persist() : true;
  values_.erase(it);
  return persist();
}

bool JsonPreferences::clear() {
  values_ = nlohmann::json::object();
  return persist();
}

bool JsonPreferences::persist() {
  dirty_ = true;
  std::string text;
  try {
    text = values_.dump(2) + "\n";
  } catch (const nlohmann::json::exception& error) {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Cannot encode the preferences: %s", error.what());
    return false;
  }
  if (g_mkdir_with_parents(folder_.c_str(), 0700) != 0) {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Cannot create the preferences folder %s: %s", folder_.c_str(),
          g_strerror(errno));
    return false;
  }
  std::string temporary = path_ + kTemporaryInfix + "XXXXXX";
  int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Cannot create a temporary preferences file in %s: %s",
          folder_.c_str(), g_strerror(errno));
    return false;
  }
  const char* failedStep = nullptr;
  if (!writeAll(fd, text)) {
    failedStep = "write";
  } else if (fsync(fd) != 0) {
    failedStep = "flush";
  }
  int savedErrno = errno;
  if (::close(fd) != 0 && !failedStep) {
    failedStep = "close";
    savedErrno = errno;
  }
  if (!failedStep && g_rename(temporary.c_str(), path_.c_str()) != 0) {
    failedStep = "rename";
    savedErrno = errno;
  }
  if (failedStep) {
    g_unlink(temporary.c_str());
    g_log(kLogDomain, G_LOG_LEVEL_WARNING,
          "Cannot save the preferences to %s (%s failed: %s); the change is kept for this run only",
          path_.c_str(), failedStep, g_strerror(savedErrno));
    return false;
  }
  // The rename is durable only once the folder's entry is on disk too.
  int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    if (fsync(dir) != 0) {
      g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Cannot flush the preferences folder %s: %s", folder_.c_str(),
            g_strerror(errno));
    }
    ::close(dir);
  }
  dirty_ = false;
  return true;
}

}  // namespace velmora::engine::platform
