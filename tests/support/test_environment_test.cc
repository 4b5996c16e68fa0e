// The test programs' environment: GLib criticals end the program, but for the one library fault it names.

#include "tests/support/test_environment.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace velmora::testing {
namespace {

// GLib's report of a table changed while it is walked: the walk adds a key to the table it walks.
void changeATableWhileWalkingIt() {
  GHashTable* table = g_hash_table_new(g_direct_hash, g_direct_equal);
  g_hash_table_add(table, GINT_TO_POINTER(1));
  g_hash_table_foreach(
      table,
      [](gpointer, gpointer, gpointer data) {
        g_hash_table_add(static_cast<GHashTable*>(data), GINT_TO_POINTER(2));
      },
      table);
  g_hash_table_unref(table);
}

// Another critical of GLib's.
void insertIntoNoTable() { g_hash_table_insert(nullptr, nullptr, nullptr); }

// Runs `work` on a thread of that name and waits for it.
void onThreadNamed(const char* name, void (*work)()) {
  GThread* thread = g_thread_new(
      name,
      [](gpointer data) -> gpointer {
        reinterpret_cast<void (*)()>(data)();
        return nullptr;
      },
      reinterpret_cast<gpointer>(work));
  g_thread_join(thread);
}

TEST(TestEnvironment, TheRtcpThreadsChangedTableIsReportedWithoutEndingTheProgram) {
  onThreadNamed("rtpsession-rtcp", &changeATableWhileWalkingIt);
  SUCCEED();
}

TEST(TestEnvironmentDeathTest, EveryOtherCriticalEndsTheProgram) {
  struct Case {
    const char* thread;
    void (*work)();
    const char* report;
  };
  const Case cases[] = {
      {"queue0:src", &changeATableWhileWalkingIt, "version == hash_table->version"},
      {"rtpsession-rtcp", &insertIntoNoTable, "hash_table != NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.thread) + ": " + c.report);
    EXPECT_DEATH(onThreadNamed(c.thread, c.work), c.report);
  }
  EXPECT_DEATH(changeATableWhileWalkingIt(), "version == hash_table->version");
}

}  // namespace
}  // namespace velmora::testing
