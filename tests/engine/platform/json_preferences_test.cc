/*
 * Drives the preference store through restarts, corrupt files, failed writes, shared folders and
 * killed writers, and checks that kept values are not lost and removed ones do not return. A
 * typical test changes values in one JsonPreferences on a fresh folder, runs the main loop in
 * flushed() until the writes have come back, then opens a second store on the folder to see what
 * reached the disk. Setters answer for memory and flushed() for the file, so the two are checked
 * apart. FileSizeLimit and HeldLock make writes fail while they are in scope, and two tests start
 * a separate writer program.
 */
#include "engine/platform/json_preferences.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::engine::platform {
namespace {

using StringList = std::vector<std::string>;
using Value = std::variant<bool, std::int64_t, double, std::string, StringList>;

// An unreadable file and an empty one both give an empty string, so a caller that must tell them
// apart has to test for the file itself. The length is passed on because contents may hold NUL
// bytes.
std::string readFile(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return {};
  std::string text(contents, length);
  g_free(contents);
  return text;
}

void writeFile(const std::string& path, const std::string& text) {
  // ASSERT_TRUE returns from this helper only; the calling test records the failure and goes on.
  ASSERT_TRUE(g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr));
}

std::vector<std::string> folderEntries(const std::string& folder) {
  // The names come in no fixed order and without "." and "..", so callers that compare the whole
  // list sort it first. A folder that cannot be opened gives an empty list.
  std::vector<std::string> names;
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
    g_dir_close(dir);
  }
  return names;
}

// Runs the main loop until the store's writes have come back; true when everything set so far is on disk.
bool flushed(JsonPreferences& preferences) { return testing::runUntilDone(preferences.flush()); }

bool isJsonObjectFile(const std::string& path) {
  auto parsed = nlohmann::json::parse(readFile(path), nullptr, false);
  return !parsed.is_discarded() && parsed.is_object();
}

bool store(Preferences& preferences, const std::string& key, const Value& value) {
  return std::visit(
      [&](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        // Each type held by the variant picks its own setter by exact match, so a bool cannot slip
        // into setInt() by conversion.
        if constexpr (std::is_same_v<T, bool>) return preferences.setBool(key, v);
        if constexpr (std::is_same_v<T, std::int64_t>) return preferences.setInt(key, v);
        if constexpr (std::is_same_v<T, double>) return preferences.setDouble(key, v);
        if constexpr (std::is_same_v<T, std::string>) return preferences.setString(key, v);
        if constexpr (std::is_same_v<T, StringList>) return preferences.setStringList(key, v);
      },
      value);
}

// What each getter answers for `key`, as the same variant (nullopt when the getter of its type answers none).
std::optional<Value> readAs(const Preferences& preferences, const std::string& key, std::size_t typeIndex) {
  // The cases follow the order of the alternatives in Value: 0 bool, 1 integer, 2 double, 3
  // string, then the list. Reordering Value without this switch would make tests ask the wrong
  // getter.
  switch (typeIndex) {
    case 0:
      if (auto v = preferences.getBool(key)) return Value(*v);
      return std::nullopt;
    case 1:
      if (auto v = preferences.getInt(key)) return Value(*v);
      return std::nullopt;
    case 2:
      if (auto v = preferences.getDouble(key)) return Value(*v);
      return std::nullopt;
    case 3:
      if (auto v = preferences.getString(key)) return Value(*v);
      return std::nullopt;
    default:
      if (auto v = preferences.getStringList(key)) return Value(*v);
      return std::nullopt;
  }
}

struct Case {
  std::string key;
  Value value;
};

std::vector<Case> everyKindOfValue() {
  // Keys must stay distinct, because a test compares their number with the size of the store.
  // Strings with a NUL inside are built with an explicit length, since a plain literal would end
  // at the NUL. -4.9e-324 is the negative double nearest zero and 1.7976931348623157e308 the
  // largest finite one, so both show digits lost on the way to text and back.
  return {
      {"flag_true", true},
      {"flag_false", false},
      {"int_zero", std::int64_t{0}},
      {"int_min", std::numeric_limits<std::int64_t>::min()},
      {"int_max", std::numeric_limits<std::int64_t>::max()},
      {"double_whole", 2.0},  // must come back as a double, not as the integer 2
      {"double_tenth", 0.1},
      {"double_tiny", -4.9e-324},
      {"double_huge", 1.7976931348623157e308},
      {"text_empty", std::string()},
      {"text_plain", std::string("hello")},
      {"text_quotes", std::string("\"quoted\" \\ back\nslash\ttab")},
      {"text_nul", std::string("a\0b", 3)},
      {"text_cyrillic", std::string("Привет, мир")},
      {"text_emoji", std::string("📞 call ☎️ 👩🏽‍💻")},
      {"text_bidi", std::string("\u202Eevil\u202C \u2066isolate\u2069 \u200F")},
      {"text_long", std::string(100000, 'x')},
      {"list_empty", StringList{}},
      {"list_mixed", StringList{"", "a", "ünïcödé", std::string("\0", 1)}},
      {"ключ 🔑", std::string("значение")},
      {"", std::string("the empty key")},
  };
}

TEST(JsonPreferences, everyTypeSurvivesARestart) {
  const std::string folder = testing::makeTempDir("prefs");
  {
    JsonPreferences preferences(folder);
    for (const auto& c : everyKindOfValue()) ASSERT_TRUE(store(preferences, c.key, c.value)) << c.key;
  }
  // No flush came before: whatever was still unwritten had to be saved when the first store was
  // destroyed at the end of the block.
  JsonPreferences reloaded(folder);
  for (const auto& c : everyKindOfValue()) {
    auto back = readAs(reloaded, c.key, c.value.index());
    ASSERT_TRUE(back.has_value()) << c.key;
    EXPECT_EQ(*back, c.value) << c.key;
    EXPECT_TRUE(reloaded.containsKey(c.key)) << c.key;
  }
  EXPECT_EQ(reloaded.keys().size(), everyKindOfValue().size());
  EXPECT_TRUE(isJsonObjectFile(reloaded.filePath()));
}

TEST(JsonPreferences, aGetterOfAnotherTypeAnswersNothing) {
  const std::string folder = testing::makeTempDir("prefs");
  JsonPreferences preferences(folder);
  const std::vector<Case> one = {
      {"b", true}, {"i", std::int64_t{2}}, {"d", 2.0}, {"s", std::string("2")}, {"l", StringList{"2"}}};
  for (const auto& c : one) ASSERT_TRUE(store(preferences, c.key, c.value));
  ASSERT_TRUE(flushed(preferences));
  JsonPreferences reloaded(folder);
  // The first store answers from memory and the second from the file, and both have to keep the
  // types apart; 2.0 must not come back from the file as an integer.
  for (const Preferences* p :
       {static_cast<const Preferences*>(&preferences), static_cast<const Preferences*>(&reloaded)}) {
    for (const auto& c : one) {
      for (std::size_t type = 0; type < std::variant_size_v<Value>; ++type) {
        if (type == c.value.index()) continue;
        EXPECT_FALSE(readAs(*p, c.key, type).has_value()) << c.key << " read as type " << type;
      }
    }
    for (std::size_t type = 0; type < std::variant_size_v<Value>; ++type) {
      EXPECT_FALSE(readAs(*p, "absent", type).has_value());
    }
  }
}

TEST(JsonPreferences, overwritingChangesTheTypeAndRemoveAndClearPersist) {
  const std::string folder = testing::makeTempDir("prefs");
  JsonPreferences preferences(folder);
  ASSERT_TRUE(preferences.setInt("k", 5));
  ASSERT_TRUE(preferences.setString("k", "five"));
  ASSERT_TRUE(preferences.setBool("gone", true));
  ASSERT_TRUE(preferences.setBool("kept", true));
  ASSERT_TRUE(preferences.remove("gone"));
  // Removing a key that is not there counts as success.
  EXPECT_TRUE(preferences.remove("never-there"));
  ASSERT_TRUE(flushed(preferences));
  {
    JsonPreferences reloaded(folder);
    EXPECT_FALSE(reloaded.getInt("k"));
    EXPECT_EQ(reloaded.getString("k"), "five");
    EXPECT_FALSE(reloaded.containsKey("gone"));
    EXPECT_EQ(reloaded.getBool("kept"), true);
  }
  ASSERT_TRUE(preferences.clear());
  ASSERT_TRUE(flushed(preferences));
  JsonPreferences cleared(folder);
  EXPECT_TRUE(cleared.keys().empty());
}

TEST(JsonPreferences, aCorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
  // Valid JSON that is not an object, such as null or [1, 2], is treated like broken text, and so
  // are bytes that are not UTF-8 inside an otherwise complete object.
  const std::vector<std::string> corrupt = {
      "",
      "{",
      "[1, 2]",
      "null",
      "42",
      "\"text\"",
      "{\"a\": 1} trailing",
      "\xff\xfe{}",
      "{\"a\": \"\xc3\x28\"}",
      // Nested far deeper than any store writes: reading and rewriting it would cost gigabytes.
      "{\"a\":" + std::string(60000, '[') + std::string(60000, ']') + "}",
  };
  for (const auto& contents : corrupt) {
    SCOPED_TRACE(contents);
    const std::string folder = testing::makeTempDir("prefs");
    const std::string path = folder + "/" + JsonPreferences::kFileName;
    writeFile(path, contents);
    JsonPreferences preferences(folder);
    EXPECT_TRUE(preferences.keys().empty());
    EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
    std::vector<std::string> aside;
    for (const auto& name : folderEntries(folder)) {
      // Only the start of the name is matched, as the test does not rely on what follows it;
      // exactly one such entry must exist and hold the old bytes unchanged.
      if (g_str_has_prefix(name.c_str(), "preferences.json.corrupt-")) aside.push_back(name);
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(folder + "/" + aside[0]), contents);

    ASSERT_TRUE(preferences.setBool("after", true));
    ASSERT_TRUE(flushed(preferences));
    EXPECT_TRUE(isJsonObjectFile(path));
    EXPECT_EQ(JsonPreferences(folder).getBool("after"), true);
  }
}

// An entry that exists but cannot be read may still hold the user's choices (a file of another owner, an I/O
// error); the first change must not replace it.
TEST(JsonPreferences, anEntryThatCannotBeReadIsKeptAsideAndNotOverwritten) {
  struct Unreadable {
    const char* name;
    void (*make)(const std::string& path);
  };
  // Both obstacles work for root too, which permission bits would not stop: following the link
  // ends in a loop error, and a folder cannot be read as a file.
  const Unreadable cases[] = {
      {"a link to itself",
       [](const std::string& path) { ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0); }},
      {"a folder", [](const std::string& path) { ASSERT_EQ(g_mkdir(path.c_str(), 0700), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = testing::makeTempDir("prefs");
    const std::string path = folder + "/" + JsonPreferences::kFileName;
    c.make(path);
    JsonPreferences preferences(folder);
    EXPECT_TRUE(preferences.keys().empty());
    std::vector<std::string> aside;
    for (const auto& name : folderEntries(folder)) {
      if (g_str_has_prefix(name.c_str(), "preferences.json.corrupt-")) aside.push_back(name);
    }
    ASSERT_EQ(aside.size(), 1u);

    ASSERT_TRUE(preferences.setBool("after", true));
    ASSERT_TRUE(flushed(preferences));
    EXPECT_TRUE(isJsonObjectFile(path));
    EXPECT_EQ(JsonPreferences(folder).getBool("after"), true);
  }
}

TEST(JsonPreferences, entriesNoGetterReadsAreKeptWhenTheFileIsRewritten) {
  const std::string folder = testing::makeTempDir("prefs");
  const std::string path = folder + "/" + JsonPreferences::kFileName;
  // None of the four fits a getter: null, an object, a list that is not all strings, and
  // 18446744073709551615, which is past int64. They still count as keys.
  writeFile(path, R"({"n": null, "o": {"x": 1}, "m": [1, "x"], "big": 18446744073709551615})");
  JsonPreferences preferences(folder);
  for (const char* key : {"n", "o", "m", "big"}) {
    EXPECT_TRUE(preferences.containsKey(key));
    for (std::size_t type = 0; type < std::variant_size_v<Value>; ++type) {
      EXPECT_FALSE(readAs(preferences, key, type).has_value()) << key;
    }
  }
  ASSERT_TRUE(preferences.setBool("new", true));
  ASSERT_TRUE(flushed(preferences));
  auto written = nlohmann::json::parse(readFile(path));
  EXPECT_EQ(written["o"], nlohmann::json({{"x", 1}}));
  EXPECT_EQ(written["m"], nlohmann::json::parse(R"([1, "x"])"));
  EXPECT_TRUE(written["n"].is_null());
  // Compared as an unsigned integer: read into a double on the way, the number would have been
  // rounded to 2^64.
  EXPECT_EQ(written["big"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
}

TEST(JsonPreferences, valuesJsonCannotHoldAreRefusedAndChangeNothing) {
  const std::string folder = testing::makeTempDir("prefs");
  const std::string path = folder + "/" + JsonPreferences::kFileName;
  JsonPreferences preferences(folder);
  ASSERT_TRUE(preferences.setString("k", "before"));
  ASSERT_TRUE(flushed(preferences));
  const std::string fileBefore = readFile(path);

  // 0xC3 opens a two-byte UTF-8 sequence that 0x28 cannot continue. One bad item refuses the whole
  // list, NaN and infinity have no form in JSON, and the key below is a three-byte sequence cut
  // after two.
  EXPECT_FALSE(preferences.setString("k", "\xc3\x28"));
  EXPECT_FALSE(preferences.setStringList("k", {"ok", "\xff"}));
  EXPECT_FALSE(preferences.setDouble("k", std::nan("")));
  EXPECT_FALSE(preferences.setDouble("k", std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(preferences.setBool("\xe2\x82", true));

  EXPECT_EQ(preferences.getString("k"), "before");
  EXPECT_FALSE(preferences.containsKey("\xe2\x82"));
  // Nothing was accepted, so there is nothing to fail on: the flush succeeds and the file keeps
  // the same bytes.
  EXPECT_TRUE(flushed(preferences));
  EXPECT_EQ(readFile(path), fileBefore);
}

// Lowers the largest file this process may write, so that the next write fails with EFBIG (as a full disk
// would), even for root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
    // write return EFBIG. It has to be set before the limit is lowered.
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    // Only the soft limit changes, as a process without privileges could not raise a lowered hard
    // limit again in the destructor. The limit holds for the whole process, whichever thread does
    // the writing.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previousHandler_ = nullptr;
};

TEST(JsonPreferences, aFailedWriteKeepsTheOldFileAndTheValueInMemory) {
  const std::string folder = testing::makeTempDir("prefs");
  const std::string path = folder + "/" + JsonPreferences::kFileName;
  JsonPreferences preferences(folder);
  ASSERT_TRUE(preferences.setString("small", "kept on disk"));
  ASSERT_TRUE(flushed(preferences));
  const std::string fileBefore = readFile(path);
  {
    FileSizeLimit limit(4096);
    // The setter reports that memory took the value; that more than 65536 bytes do not fit under a
    // limit of 4096 shows up only in flushed(), which must run before the limit goes out of scope.
    EXPECT_TRUE(preferences.setString("large", std::string(64 * 1024, 'z')));
    EXPECT_FALSE(flushed(preferences));
  }
  EXPECT_EQ(readFile(path), fileBefore);
  auto entries = folderEntries(folder);
  std::sort(entries.begin(), entries.end());
  // No temporary file stays behind after the failed write.
  EXPECT_EQ(entries, (std::vector<std::string>{JsonPreferences::kFileName, JsonPreferences::kLockFileName}));
  EXPECT_EQ(preferences.getString("large"), std::string(64 * 1024, 'z'));

  // The unsaved change is written with the next change, and an equal assignment is not taken as saved.
  EXPECT_TRUE(preferences.setString("large", std::string(64 * 1024, 'z')));
  EXPECT_TRUE(flushed(preferences));
  JsonPreferences reloaded(folder);
  EXPECT_EQ(reloaded.getString("large"), std::string(64 * 1024, 'z'));
  EXPECT_EQ(reloaded.getString("small"), "kept on disk");
}

TEST(JsonPreferences, aFolderThatCannotExistFailsEveryWriteButKeepsValues) {
  const std::string parent = testing::makeTempDir("prefs");
  // A path whose last part is a regular file can neither be used as a folder nor created as one,
  // for root as well.
  const std::string notAFolder = parent + "/file";
  writeFile(notAFolder, "x");
  JsonPreferences preferences(notAFolder);
  EXPECT_TRUE(preferences.setInt("n", 7));
  EXPECT_FALSE(flushed(preferences));
  EXPECT_EQ(preferences.getInt("n"), 7);
  EXPECT_TRUE(preferences.remove("n"));
  EXPECT_FALSE(flushed(preferences));
  EXPECT_FALSE(preferences.containsKey("n"));
}

TEST(JsonPreferences, leftoverTemporaryFilesAreRemovedAtStart) {
  const std::string folder = testing::makeTempDir("prefs");
  writeFile(folder + "/preferences.json", R"({"a": true})");
  // Carries the prefix of a temporary file and half a document, as a writer that died midway would
  // leave it. The lock file and unrelated names must survive the sweep.
  writeFile(folder + "/preferences.json.tmp-AbC123", R"({"a": fal)");
  writeFile(folder + "/unrelated.json", "{}");
  JsonPreferences preferences(folder);
  EXPECT_EQ(preferences.getBool("a"), true);
  auto entries = folderEntries(folder);
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries,
            (std::vector<std::string>{"preferences.json", "preferences.json.lock", "unrelated.json"}));
}

// Holds a folder's lock as another writer does from creating its temporary file to the rename.
class HeldLock {
 public:
  // flock belongs to the open file description, so this lock conflicts with one taken through
  // another open of the same file even inside one process. LOCK_NB makes a lock that is already
  // taken fail the test instead of hanging it, and O_CLOEXEC keeps started programs from
  // inheriting the descriptor.
  explicit HeldLock(const std::string& folder)
      : fd_(::open((folder + "/" + JsonPreferences::kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                   0600)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

// Another instance starting up must not take a live writer's temporary file away from under it (its rename
// would fail), nor move aside a file that may be replaced this very moment; both wait for a store that holds
// the lock.
TEST(JsonPreferences, aLiveWritersFilesAreLeftAloneUntilTheLockIsFree) {
  const std::string folder = testing::makeTempDir("prefs");
  const std::string path = folder + "/" + JsonPreferences::kFileName;
  const std::string temporary = path + ".tmp-Live01";
  writeFile(path, R"({"a": true})");
  {
    HeldLock writer(folder);
    writeFile(temporary, R"({"a": fal)");
    JsonPreferences opener(folder);
    EXPECT_EQ(opener.getBool("a"), true);
    EXPECT_TRUE(g_file_test(temporary.c_str(), G_FILE_TEST_EXISTS));
  }
  // With the lock free, the same temporary file counts as a leftover and is removed on opening.
  JsonPreferences afterTheWriterDied(folder);
  EXPECT_FALSE(g_file_test(temporary.c_str(), G_FILE_TEST_EXISTS));

  writeFile(path, "{");
  {
    HeldLock writer(folder);
    JsonPreferences opener(folder);
    EXPECT_TRUE(opener.keys().empty());
    EXPECT_EQ(readFile(path), "{");
  }
  JsonPreferences preferences(folder);
  EXPECT_TRUE(preferences.keys().empty());
  EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) << "moved aside once the lock was free";
}

// While another writer holds the lock, a change is in memory at once and its write waits off the main loop,
// then gives up; the change stays in memory and the next write saves it, a removal included.
TEST(JsonPreferences, aWriteWhileTheLockIsHeldElsewhereFailsAndLandsWithTheNextWrite) {
  const std::string folder = testing::makeTempDir("prefs");
  const std::string path = folder + "/" + JsonPreferences::kFileName;
  JsonPreferences preferences(folder);
  ASSERT_TRUE(preferences.setInt("kept", 1));
  ASSERT_TRUE(preferences.setBool("doomed", true));
  ASSERT_TRUE(flushed(preferences));
  const std::string fileBefore = readFile(path);
  {
    HeldLock writer(folder);
    EXPECT_TRUE(preferences.setString("pending", "v"));
    EXPECT_TRUE(preferences.remove("doomed"));
    EXPECT_EQ(preferences.getString("pending"), "v");
    EXPECT_FALSE(preferences.containsKey("doomed"));
    // Runs the main loop until the store has given up waiting, so the failed write is over before
    // the lock is let go below.
    EXPECT_FALSE(flushed(preferences));
    EXPECT_EQ(preferences.getString("pending"), "v");
    EXPECT_FALSE(preferences.containsKey("doomed"));
    EXPECT_EQ(readFile(path), fileBefore);
  }
  // This unrelated change is what triggers the retry: its write also carries the pending key and
  // the removal left over from the failed one.
  ASSERT_TRUE(preferences.setInt("next", 2));
  ASSERT_TRUE(flushed(preferences));
  JsonPreferences reloaded(folder);
  EXPECT_EQ(reloaded.getString("pending"), "v");
  EXPECT_FALSE(reloaded.containsKey("doomed"));
  EXPECT_EQ(reloaded.getInt("kept"), 1);
  EXPECT_EQ(reloaded.getInt("next"), 2);
}

// Changes are in memory as soon as the setter returns, and their writes are grouped however the worker
// happens to be busy; on disk, each key ends as its last change left it, whatever came between.
TEST(JsonPreferences, theLastChangeOfEachKeyLandsHoweverTheWritesAreGrouped) {
  struct Op {
    enum Kind { set, remove, clear, flush } kind;
    // Only a pointer is kept, so the text has to outlive the sequence. The clear and flush kinds
    // use neither key nor value.
    const char* key = "";
    std::int64_t value = 0;
  };
  struct Sequence {
    const char* label;
    std::vector<Op> ops;
  };
  // Traced by hand, "clear, then a removal of a key from before" saves a=1 and b=2, empties the
  // store, sets a=4 and removes b, so only a=4 may be left on disk. Grouping must not let the
  // clear swallow the later set, nor let b return.
  const std::vector<Sequence> sequences = {
      {"a burst of sets of one key", {{Op::set, "k", 1}, {Op::set, "k", 2}, {Op::set, "k", 3}}},
      {"set, remove, set", {{Op::set, "k", 1}, {Op::remove, "k"}, {Op::set, "k", 2}}},
      {"set, remove", {{Op::set, "k", 1}, {Op::flush}, {Op::set, "k", 2}, {Op::remove, "k"}}},
      {"changes while a write runs",
       {{Op::set, "a", 1}, {Op::set, "b", 2}, {Op::remove, "a"}, {Op::set, "c", 3}}},
      {"clear between sets",
       {{Op::set, "a", 1}, {Op::flush}, {Op::set, "b", 2}, {Op::clear}, {Op::set, "c", 3}}},
      {"clear, then a removal of a key from before",
       {{Op::set, "a", 1},
        {Op::set, "b", 2},
        {Op::flush},
        {Op::clear},
        {Op::set, "a", 4},
        {Op::remove, "b"}}},
      {"many keys, flushed now and then",
       [] {
         std::vector<Op> ops;
         // Static, because the Op entries point into these strings after the lambda has returned.
         static const std::vector<std::string> names = [] {
           std::vector<std::string> n;
           for (int i = 0; i < 40; ++i) n.push_back("key" + std::to_string(i));
           return n;
         }();
         for (int i = 0; i < 200; ++i) {
           // 7 and 40 share no factor, so 40 steps in a row touch each key once and the 200 steps
           // touch each five times. For example, i = 5 gives key35 and i = 6 wraps round to key2.
           const char* key = names[static_cast<std::size_t>(i * 7 % 40)].c_str();
           ops.push_back(i % 5 == 4 ? Op{Op::remove, key} : Op{Op::set, key, i});
           if (i % 37 == 0) ops.push_back({Op::flush});
         }
         return ops;
       }()},
  };
  for (const auto& sequence : sequences) {
    SCOPED_TRACE(sequence.label);
    const std::string folder = testing::makeTempDir("prefs");
    JsonPreferences preferences(folder);
    // A plain map that goes through the same operations; the store must match it in memory after
    // each step and on disk at the end.
    std::map<std::string, std::int64_t> expected;
    for (const Op& op : sequence.ops) {
      switch (op.kind) {
        case Op::set:
          ASSERT_TRUE(preferences.setInt(op.key, op.value));
          expected[op.key] = op.value;
          break;
        case Op::remove:
          ASSERT_TRUE(preferences.remove(op.key));
          expected.erase(op.key);
          break;
        case Op::clear:
          ASSERT_TRUE(preferences.clear());
          expected.clear();
          break;
        case Op::flush:
          ASSERT_TRUE(flushed(preferences));
          break;
      }
      // The getters answer from memory at once, whatever the file holds yet.
      EXPECT_EQ(preferences.keys().size(), expected.size());
      if (op.kind == Op::set) {
        EXPECT_EQ(preferences.getInt(op.key), op.value);
      } else if (op.kind == Op::remove) {
        EXPECT_FALSE(preferences.containsKey(op.key));
      }
    }
    ASSERT_TRUE(flushed(preferences));
    JsonPreferences reloaded(folder);
    std::map<std::string, std::int64_t> onDisk;
    // No sequence stores -1, so a key that came back with another type shows up as a mismatch.
    for (const auto& key : reloaded.keys()) onDisk[key] = reloaded.getInt(key).value_or(-1);
    EXPECT_EQ(onDisk, expected);
    EXPECT_EQ(preferences.keys().size(), expected.size()) << "memory after the writes came back";
  }
}

// A store that goes writes what it holds first: the writes still queued, and changes whose write failed.
TEST(JsonPreferences, theDestructorWritesQueuedAndFailedChanges) {
  const std::string folder = testing::makeTempDir("prefs");
  {
    JsonPreferences preferences(folder);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(preferences.setInt("queued" + std::to_string(i), i));
    // No main loop runs before the store goes: no write has come back.
  }
  {
    JsonPreferences preferences(folder);
    {
      // The inner block frees the lock before the store is destroyed, so the destructor's own
      // attempt can succeed where the first write failed.
      HeldLock writer(folder);
      ASSERT_TRUE(preferences.setString("failed", "at first"));
      ASSERT_FALSE(flushed(preferences));
    }
  }
  JsonPreferences reloaded(folder);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(reloaded.getInt("queued" + std::to_string(i)), i);
  EXPECT_EQ(reloaded.getString("failed"), "at first");
}

// Two stores on one folder in one process (two parts of the application that each open it): each write
// merges into what the file holds, so neither drops the other's keys nor brings back what the other removed.
TEST(JsonPreferences, twoStoresOnOneFolderKeepEachOthersChanges) {
  const std::string folder = testing::makeTempDir("prefs");
  {
    JsonPreferences seed(folder);
    ASSERT_TRUE(seed.setString("shared", "seed"));
    ASSERT_TRUE(seed.setBool("doomed", true));
  }
  // Both stores load the seed before either writes, so from here on each one's memory can lag
  // behind the other's changes until its own next write.
  JsonPreferences a(folder);
  JsonPreferences b(folder);
  ASSERT_TRUE(a.setBool("sidebar_collapsed", true));
  ASSERT_TRUE(flushed(a));
  ASSERT_TRUE(b.setString("locale", "de"));
  ASSERT_TRUE(flushed(b));
  ASSERT_TRUE(a.remove("doomed"));
  ASSERT_TRUE(flushed(a));
  ASSERT_TRUE(b.setInt("volume", 3));
  ASSERT_TRUE(flushed(b));
  EXPECT_EQ(b.getBool("sidebar_collapsed"), true) << "a store takes in the others' keys at its writes";
  // b loaded doomed at the start. Its write of volume has to drop the key from memory instead of
  // putting it back into the file.
  EXPECT_FALSE(b.containsKey("doomed"));
  {
    JsonPreferences reread(folder);
    EXPECT_EQ(reread.getBool("sidebar_collapsed"), true);
    EXPECT_EQ(reread.getString("locale"), "de");
    EXPECT_EQ(reread.getInt("volume"), 3);
    EXPECT_EQ(reread.getString("shared"), "seed");
    EXPECT_FALSE(reread.containsKey("doomed"));
  }

  // b still holds "seed"; once a wrote another value, b's equal assignment must land all the same.
  ASSERT_TRUE(a.setString("shared", "from a"));
  ASSERT_TRUE(flushed(a));
  ASSERT_TRUE(b.setString("shared", "seed"));
  ASSERT_TRUE(flushed(b));
  EXPECT_EQ(JsonPreferences(folder).getString("shared"), "seed");

  // A clear empties the file, keys that only the other store wrote included.
  ASSERT_TRUE(b.clear());
  ASSERT_TRUE(flushed(b));
  // a still held the old keys in memory when b cleared the file; its write must save the new key
  // alone and forget the rest.
  ASSERT_TRUE(a.setBool("after", true));
  ASSERT_TRUE(flushed(a));
  EXPECT_EQ(a.keys(), std::vector<std::string>{"after"});
  EXPECT_EQ(JsonPreferences(folder).keys(), std::vector<std::string>{"after"});
}

// Two processes write their own keys into one folder at the same time, each removing some of its keys again;
// every key that one of them kept is in the file at the end, and no removed one came back.
TEST(JsonPreferences, twoProcessesWritingOneFolderKeepEachOthersKeys) {
  const std::string folder = testing::makeTempDir("prefs");
  constexpr int kCount = 300;
  const std::vector<std::string> prefixes = {"first-", "second-"};
  std::vector<GPid> writers;
  for (const std::string& prefix : prefixes) {
    const std::string count = std::to_string(kCount);
    char* argv[] = {const_cast<char*>(VELMORA_PREFERENCES_WRITER), const_cast<char*>(folder.c_str()),
                    const_cast<char*>(prefix.c_str()), const_cast<char*>(count.c_str()), nullptr};
    GPid pid = 0;
    GError* error = nullptr;
    ASSERT_TRUE(
        g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &error))
        << (error ? error->message : "");
    writers.push_back(pid);
  }
  // Waiting starts only after both writers have been launched, so that they can run at the same
  // time. G_SPAWN_DO_NOT_REAP_CHILD leaves the exit status for waitpid().
  for (GPid pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    g_spawn_close_pid(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer never saved its last change";
  }
  JsonPreferences after(folder);
  // Of 300 keys per prefix the 100 whose number divides by 3 are removed; 200 and the done key
  // stay, so two writers leave 402.
  std::size_t expected = 0;
  for (const std::string& prefix : prefixes) {
    EXPECT_EQ(after.getBool(prefix + "done"), true) << prefix;
    ++expected;
    for (int i = 0; i < kCount; ++i) {
      const std::string key = prefix + std::to_string(i);
      if (i % 3 == 0) {
        EXPECT_FALSE(after.containsKey(key)) << key << " was removed";
      } else {
        EXPECT_EQ(after.getInt(key), i) << key;
        ++expected;
      }
    }
  }
  EXPECT_EQ(after.keys().size(), expected);
}

TEST(JsonPreferences, aWriterKilledAtAnyMomentLeavesAValidFile) {
  const std::string folder = testing::makeTempDir("prefs");
  const std::string path = folder + "/" + JsonPreferences::kFileName;
  {
    JsonPreferences seed(folder);
    ASSERT_TRUE(seed.setInt("round", -1));
  }
  // A fixed seed repeats the same list of pauses, each up to 20 ms, though where in a round the
  // kill lands still varies.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pause(0, 20000);
  std::int64_t lastRound = -1;
  for (int attempt = 0; attempt < 25; ++attempt) {
    char* argv[] = {const_cast<char*>(VELMORA_PREFERENCES_WRITER), const_cast<char*>(folder.c_str()),
                    nullptr};
    GPid pid = 0;
    GError* error = nullptr;
    ASSERT_TRUE(
        g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &error))
        << (error ? error->message : "");
    // Once the writer has saved a round, it is killed at a random moment of the rounds that follow.
    const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    // Waits up to ten seconds for a round newer than the last one seen. is_object() has to be
    // tested first, as value() throws on anything else, a discarded parse included. After a
    // timeout the writer is killed all the same, and the check after the loop catches one that
    // never wrote.
    while (g_get_monotonic_time() < deadline) {
      auto parsed = nlohmann::json::parse(readFile(path), nullptr, false);
      if (parsed.is_object() && parsed.value("round", std::int64_t{-1}) > lastRound) break;
      g_usleep(1000);
    }
    g_usleep(static_cast<gulong>(pause(random)));
    kill(pid, SIGKILL);
    int status = 0;
    // Returns once the process is gone; after that the writer cannot change the file while it is
    // checked.
    waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);

    ASSERT_TRUE(isJsonObjectFile(path)) << "attempt " << attempt;
    JsonPreferences after(folder);
    auto round = after.getInt("round");
    ASSERT_TRUE(round.has_value());
    // Equal is allowed, for a writer that was killed before it saved anything new; smaller would
    // mean that saved data was undone.
    EXPECT_GE(*round, lastRound) << "a kill must never bring back an older file";
    lastRound = *round;
  }
  EXPECT_GT(lastRound, 0) << "the writer never got to write";
}

}  // namespace
}  // namespace velmora::engine::platform
