#include "engine/platform/json_preferences.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/json/bounded_parse.h"

namespace velmora::engine::platform {
namespace {

// How deeply a preferences file may nest its values; entries of other shapes are kept, within reason.
constexpr int kMaxFileNesting = 32;

constexpr const char* kLogDomain = "velmora-platform";
constexpr const char* kTemporaryInfix = ".tmp-";

// A write tries the lock this many times, pausing between tries, before it gives up: about a second in all,
// far more than another writer's flush and rename take. The wait is the worker's, never the main loop's,
// but a writer that hangs with the lock must not hold up this store's writes (and its exit) for ever.
constexpr int kLockAttempts = 200;
constexpr gulong kLockPauseMicroseconds = 5000;
// The constructor runs on the main loop: it tries the lock once and leaves the rest to the first write.
constexpr int kOpeningLockAttempts = 1;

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

// An exclusive flock on a folder's lock file, held until the object goes. Each lock opens a file description
// of its own, so two stores in one process exclude each other exactly as two processes do.
class FileLock {
 public:
  enum class Outcome { kHeld, kBusy, kFailed };

  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor of the description releases the lock
  }

  // Tries `attempts` times without blocking. On kFailed, errno tells why.
  Outcome take(const std::string& path, int attempts) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return Outcome::kFailed;
    for (int attempt = 1;; ++attempt) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return Outcome::kHeld;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return Outcome::kFailed;
      if (attempt >= attempts) return Outcome::kBusy;
      g_usleep(kLockPauseMicroseconds);
    }
  }

 private:
  int fd_ = -1;
};

}  // namespace

JsonPreferences::JsonPreferences(std::string folder)
    : at_{folder, folder + "/" + kFileName, folder + "/" + kLockFileName}, queue_("preferences") {
  load();
}

JsonPreferences::~JsonPreferences() {
  // A change whose write failed, or that no queued write holds yet, is written once more; the queue (the last
  // member) then runs every queued write before it goes. Their completions are dropped.
  if (unsaved()) queueWrite();
}

std::string JsonPreferences::defaultFolder(const std::string& applicationFolder) {
  return std::string(g_get_user_data_dir()) + "/" + applicationFolder;
}

void JsonPreferences::load() {
  // Only a store that holds the lock may judge the folder's other files: a temporary file is then certainly a
  // dead writer's, and an unusable file is not one that a writer is replacing this very moment. A missing
  // folder cannot be locked and needs nothing.
  FileLock lock;
  const bool locked = lock.take(at_.lockPath, kOpeningLockAttempts) == FileLock::Outcome::kHeld;
  if (locked) {
    removeLeftoverTemporaries(at_);
    swept_ = true;
  }
  FileContents file = readFile(at_);
  switch (file.found) {
    case Found::kObject:
      values_ = std::move(file.values);
      break;
    case Found::kMissing:
      break;
    case Found::kUnusable:
      if (locked) {
        moveAside(at_, file.why, "preferences start empty");
      } else {
        g_log(kLogDomain, G_LOG_LEVEL_WARNING,
              "The preferences file %s cannot be used (%s); preferences start empty and the file is moved "
              "aside at the first change",
              at_.path.c_str(), file.why.c_str());
      }
      break;
  }
}

JsonPreferences::FileContents JsonPreferences::readFile(const Location& at) {
  FileContents file;
  // Non-blocking, so that a FIFO in the file's place cannot stall the open.
  const int fd = ::open(at.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A file that exists but cannot be read (no permission, an I/O error) still holds the user's choices;
    // it is moved aside rather than left for the next change to overwrite.
    if (errno == ENOENT || errno == ENOTDIR) return file;
    file.found = Found::kUnusable;
    file.why = std::string("it cannot be read: ") + g_strerror(errno);
    return file;
  }
  struct CloseFd {
    int fd;
    ~CloseFd() { ::close(fd); }
  } closeFd{fd};
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    file.found = Found::kUnusable;
    file.why = "it cannot be read: it is not a regular file";
    return file;
  }
  std::string text;
  char buffer[16 * 1024];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      file.found = Found::kUnusable;
      file.why = std::string("it cannot be read: ") + g_strerror(errno);
      return file;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  file.found = Found::kUnusable;
  // Our own values nest two levels at most (a list of texts); a file nested far deeper was not written by a
  // store and would cost memory and stack out of all proportion to read and rewrite, so it is set aside.
  BoundedJson<> read = parseJsonWithin(text, kMaxFileNesting);
  if (read.outcome == JsonParseOutcome::tooDeep) {
    file.why = "the file nests its values too deeply";
    return file;
  }
  if (read.outcome == JsonParseOutcome::malformed) {
    file.why = text.empty() ? "the file is empty" : "the file is not valid JSON";
    return file;
  }
  nlohmann::json parsed = std::move(read.value);
  if (!parsed.is_object()) {
    file.why = "the file does not hold a JSON object";
    return file;
  }
  file.found = Found::kObject;
  file.values = std::move(parsed);
  file.text = std::move(text);
  return file;
}

void JsonPreferences::removeLeftoverTemporaries(const Location& at) {
  // Called under the lock only. Every writer holds the lock from creating its temporary file to the rename,
  // so a temporary file seen now was left by a writer that died; it never holds anything that the real file
  // does not hold or that was reported as saved.
  GDir* dir = g_dir_open(at.folder.c_str(), 0, nullptr);
  if (!dir) return;
  const std::string prefix = std::string(kFileName) + kTemporaryInfix;
  while (const char* name = g_dir_read_name(dir)) {
    if (g_str_has_prefix(name, prefix.c_str())) g_unlink((at.folder + "/" + name).c_str());
  }
  g_dir_close(dir);
}

void JsonPreferences::moveAside(const Location& at, const std::string& why, const char* then) {
  std::string aside = at.path + ".corrupt-" + utcStamp();
  for (int n = 1; g_file_test(aside.c_str(), G_FILE_TEST_EXISTS); ++n) {
    aside = at.path + ".corrupt-" + utcStamp() + "-" + std::to_string(n);
  }
  if (g_rename(at.path.c_str(), aside.c_str()) == 0) {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING,
          "The preferences file %s cannot be used (%s); it was moved to %s and %s", at.path.c_str(),
          why.c_str(), aside.c_str(), then);
  } else {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING,
          "The preferences file %s cannot be used (%s) and could not be moved aside (%s); %s, and a write "
          "replaces the file",
          at.path.c_str(), why.c_str(), g_strerror(errno), then);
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
  // Even an assignment equal to memory is written: another writer may have replaced the value in the file.
  // The write finds out, and writes nothing when the file already holds it.
  std::string name(key);
  values_[name] = value;
  record(std::move(name), std::move(value));
  return true;
}

bool JsonPreferences::remove(std::string_view key) {
  std::string name(key);
  values_.erase(name);
  record(std::move(name), std::nullopt);
  return true;
}

bool JsonPreferences::clear() {
  values_ = nlohmann::json::object();
  changes_.clear();
  clearedAt_ = ++lastChange_;
  scheduleWrite();
  return true;
}

void JsonPreferences::record(std::string name, std::optional<nlohmann::json> value) {
  changes_[std::move(name)] = Change{std::move(value), ++lastChange_};
  scheduleWrite();
}

void JsonPreferences::scheduleWrite() {
  if (!writing_) queueWrite();
}

void JsonPreferences::queueWrite() {
  WriteRequest request;
  for (const auto& [name, change] : changes_) request.changes.emplace(name, change.value);
  request.cleared = clearedAt_.has_value();
  request.memory = values_;
  request.sweep = !swept_;
  writing_ = true;
  const std::uint64_t upTo = lastChange_;
  // The completion may use `this`: the queue is the last member and drops completions when it goes.
  queue_.post([at = at_, request = std::move(request)] { return write(at, request); },
              [this, upTo](JobOutcome<WriteResult> outcome) { takeOver(upTo, std::move(outcome)); });
}

void JsonPreferences::takeOver(std::uint64_t upTo, JobOutcome<WriteResult> outcome) {
  writing_ = false;
  if (outcome.failed()) {
    // Only running out of memory in the write gets here; the changes stay for the next write.
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Cannot save the preferences to %s; the change is kept",
          at_.path.c_str());
  } else {
    WriteResult result = outcome.take();
    if (result.swept) swept_ = true;
    if (result.saved) {
      std::erase_if(changes_, [upTo](const auto& entry) { return entry.second.sequence <= upTo; });
      if (clearedAt_ && *clearedAt_ <= upTo) clearedAt_.reset();
      // The file as written, under the changes made since the write was queued.
      nlohmann::json now = clearedAt_ ? nlohmann::json::object() : std::move(result.merged);
      for (const auto& [name, change] : changes_) {
        if (change.value) {
          now[name] = *change.value;
        } else {
          now.erase(name);
        }
      }
      values_ = std::move(now);
    }
  }
  // Changes made while the write ran go together into the next one.
  if (lastChange_ > upTo) queueWrite();
}

Task<bool> JsonPreferences::flush() {
  if (unsaved()) scheduleWrite();
  while (writing_) co_await queue_.flush();
  co_return !unsaved();
}

JsonPreferences::WriteResult JsonPreferences::write(const Location& at, const WriteRequest& request) {
  WriteResult result;
  if (g_mkdir_with_parents(at.folder.c_str(), 0700) != 0) {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Cannot create the preferences folder %s: %s", at.folder.c_str(),
          g_strerror(errno));
    return result;
  }
  FileLock lock;
  switch (lock.take(at.lockPath, kLockAttempts)) {
    case FileLock::Outcome::kHeld:
      break;
    case FileLock::Outcome::kBusy:
      g_log(kLogDomain, G_LOG_LEVEL_WARNING,
            "Cannot save the preferences to %s now: another writer holds %s; the change is kept and saved "
            "with the next one",
            at.path.c_str(), at.lockPath.c_str());
      return result;
    case FileLock::Outcome::kFailed:
      g_log(kLogDomain, G_LOG_LEVEL_WARNING,
            "Cannot lock the preferences file %s (%s); the change is kept and saved with the next one",
            at.lockPath.c_str(), g_strerror(errno));
      return result;
  }
  if (request.sweep) {
    removeLeftoverTemporaries(at);
    result.swept = true;
  }

  // What the file holds now, with this store's own changes on top: other writers' keys stay as they wrote
  // them, and a key this store removed stays removed even when another writer still held it.
  FileContents file = readFile(at);
  nlohmann::json merged = nlohmann::json::object();
  switch (file.found) {
    case Found::kObject:
      merged = std::move(file.values);
      break;
    case Found::kMissing:
      break;
    case Found::kUnusable:
      moveAside(at, file.why, "this write saves what the store holds in memory");
      merged = request.memory;
      break;
  }
  if (request.cleared) merged = nlohmann::json::object();
  for (const auto& [name, value] : request.changes) {
    if (value) {
      merged[name] = *value;
    } else {
      merged.erase(name);
    }
  }

  std::string text;
  try {
    text = merged.dump(2) + "\n";
  } catch (const nlohmann::json::exception& error) {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Cannot encode the preferences: %s", error.what());
    return result;
  }
  // The very bytes are compared, so that a number that changes only its type (2 and 2.0) is written.
  if (file.found != Found::kObject || text != file.text) {
    if (!writeFile(at, text)) return result;
  }
  result.saved = true;
  result.merged = std::move(merged);
  return result;
}

bool JsonPreferences::writeFile(const Location& at, const std::string& text) {
  std::string temporary = at.path + kTemporaryInfix + "XXXXXX";
  int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Cannot create a temporary preferences file in %s: %s",
          at.folder.c_str(), g_strerror(errno));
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
  if (!failedStep && g_rename(temporary.c_str(), at.path.c_str()) != 0) {
    failedStep = "rename";
    savedErrno = errno;
  }
  if (failedStep) {
    g_unlink(temporary.c_str());
    g_log(kLogDomain, G_LOG_LEVEL_WARNING,
          "Cannot save the preferences to %s (%s failed: %s); the change is kept and saved with the next one",
          at.path.c_str(), failedStep, g_strerror(savedErrno));
    return false;
  }
  // The rename is durable only once the folder's entry is on disk too.
  int dir = ::open(at.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    if (fsync(dir) != 0) {
      g_log(kLogDomain, G_LOG_LEVEL_WARNING, "Cannot flush the preferences folder %s: %s", at.folder.c_str(),
            g_strerror(errno));
    }
    ::close(dir);
  }
  return true;
}

}  // namespace velmora::engine::platform
