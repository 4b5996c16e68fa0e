// Reads the input as the content of preferences.json: a store is opened on a folder that holds it, every
// entry is read through every getter, one value is written, and a second store reads the folder again.
//
// Properties: opening a store never loses the file's bytes (it either keeps the file as it was or moves it
// aside unchanged, and a file that is not a JSON object is always moved aside); after a write the second
// store reads every value the first one held, through every getter.
//
// The folder lives in /dev/shm where there is one, so that the flushes of every write stay cheap.

#include <glib.h>
#include <glib/gstdio.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/platform/json_preferences.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::engine::platform::JsonPreferences;
using velmora::fuzz::require;

namespace {

std::string folder;

void removeFolder() {
  if (folder.empty()) return;
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) g_unlink((folder + "/" + name).c_str());
    g_dir_close(dir);
  }
  g_rmdir(folder.c_str());
}

// The files of the folder but the writers' lock file, which a store may leave and which holds no data.
std::vector<std::string> entries() {
  std::vector<std::string> names;
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) {
      if (std::string_view(name) != JsonPreferences::kLockFileName) names.emplace_back(name);
    }
    g_dir_close(dir);
  }
  return names;
}

std::string contentOf(const std::string& name) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents((folder + "/" + name).c_str(), &contents, &length, nullptr)) return "<unreadable>";
  std::string text(contents, length);
  g_free(contents);
  return text;
}

void silence(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Every value of a store through every getter.
using Values =
    std::map<std::string, std::tuple<std::optional<bool>, std::optional<std::int64_t>, std::optional<double>,
                                     std::optional<std::string>, std::optional<std::vector<std::string>>>>;
Values valuesOf(const JsonPreferences& store) {
  Values values;
  for (const std::string& key : store.keys()) {
    values[key] = {store.getBool(key), store.getInt(key), store.getDouble(key), store.getString(key),
                   store.getStringList(key)};
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string parent = g_file_test("/dev/shm", G_FILE_TEST_IS_DIR) ? "/dev/shm" : g_get_tmp_dir();
  g_mkdir_with_parents(parent.c_str(), 0700);
  std::string pattern = parent + "/velmora-fuzz-preferences-XXXXXX";
  require(g_mkdtemp(pattern.data()) != nullptr, "a temporary folder can be made");
  folder = pattern;
  std::atexit(removeFolder);
  // A refused file is reported with a warning on every run; the properties below check what happened.
  g_log_set_handler("velmora-platform", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), silence, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::string& name : entries()) g_unlink((folder + "/" + name).c_str());
  g_unlink((folder + "/" + JsonPreferences::kLockFileName).c_str());
  const std::string input(velmora::fuzz::asText(data, size));
  const std::string file = JsonPreferences::kFileName;
  require(g_file_set_contents((folder + "/" + file).c_str(), input.data(), static_cast<gssize>(input.size()),
                              nullptr),
          "the preferences file can be written");

  auto store = std::make_unique<JsonPreferences>(folder);
  JsonPreferences& first = *store;
  const std::vector<std::string> afterOpen = entries();
  require(afterOpen.size() == 1, "opening a store leaves exactly one file");
  const bool keptInPlace = afterOpen[0] == file;
  require(keptInPlace || afterOpen[0].starts_with(file + ".corrupt-"), "a refused file is moved aside");
  require(contentOf(afterOpen[0]) == input, "opening a store keeps the file's bytes");
  if (!keptInPlace) require(first.keys().empty(), "a store whose file was refused starts empty");
  const nlohmann::json parsed = nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    require(!keptInPlace, "a file that is not a JSON object is moved aside");
  }

  for (const std::string& key : first.keys()) {
    require(first.containsKey(key), "every listed key is contained");
    (void)first.getBool(key);
    (void)first.getInt(key);
    (void)first.getDouble(key);
    (void)first.getString(key);
    (void)first.getStringList(key);
  }
  const std::string written = "fuzz written entry";
  first.setString(written, input);
  const Values wrote = valuesOf(first);
  store.reset();  // writes run off the caller's thread; a store finishes them when it goes
  JsonPreferences second(folder);
  require(valuesOf(second) == wrote, "a second store reads every value the first one wrote");
  return 0;
}
