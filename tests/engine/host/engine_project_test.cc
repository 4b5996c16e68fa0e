/*
 * Checks the settings an EngineProject carries and the check it makes of an application library.
 * The library path comes from an environment variable read when the project is created, or else
 * from a place beside the running program, and a setter can replace it. The tests change the
 * environment of the whole process, so each one that sets the variable also unsets it again.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/client_context.h"
#include "engine/host/engine_host.h"

namespace {

std::string programFolder() {
  g_autofree char* program = g_file_read_link("/proc/self/exe", nullptr);
  g_autofree char* folder = g_path_get_dirname(program);
  // The returned string is built from folder before g_autofree releases both buffers.
  return folder;
}

TEST(EngineProject, LooksForTheApplicationBesideTheProgram) {
  // Clears a value inherited from the shell that runs the tests, which would otherwise replace the
  // default path.
  g_unsetenv("VELMORA_CLIENT_LIBRARY");
  g_autoptr(EngineProject) project = engine_project_new();
  EXPECT_EQ(engine_project_get_client_library_path(project), programFolder() + "/lib/libclientcore.so");
}

TEST(EngineProject, TheDeveloperSettingAndTheSetterChooseAnotherLibrary) {
  g_setenv("VELMORA_CLIENT_LIBRARY", "/opt/other/libclient.so", TRUE);
  g_autoptr(EngineProject) project = engine_project_new();
  // Unset before the path is read, so the assertion holds only if the project took the value in
  // when it was created.
  g_unsetenv("VELMORA_CLIENT_LIBRARY");
  EXPECT_STREQ(engine_project_get_client_library_path(project), "/opt/other/libclient.so");
  engine_project_set_client_library_path(project, "/srv/client.so");
  EXPECT_STREQ(engine_project_get_client_library_path(project), "/srv/client.so");
}

TEST(EngineProject, AnEmptyDeveloperSettingIsIgnored) {
  g_setenv("VELMORA_CLIENT_LIBRARY", "", TRUE);
  g_autoptr(EngineProject) project = engine_project_new();
  g_unsetenv("VELMORA_CLIENT_LIBRARY");
  EXPECT_EQ(engine_project_get_client_library_path(project), programFolder() + "/lib/libclientcore.so");
}

TEST(EngineProject, KeepsItsOwnCopyOfTheEntryArguments) {
  g_autoptr(EngineProject) project = engine_project_new();
  char** none = engine_project_get_entrypoint_arguments(project);
  // Having no arguments is an empty NULL-terminated list, not a null pointer, so callers can walk
  // it without a check.
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(g_strv_length(none), 0u);

  char first[] = "velmora://calls/1";
  char second[] = "two words";
  char* arguments[] = {first, second, nullptr};
  engine_project_set_entrypoint_arguments(project, arguments);
  // Alters the caller's buffer after the call; the kept text must still begin with "v", which a
  // stored pointer would not give.
  first[0] = 'X';
  char** kept = engine_project_get_entrypoint_arguments(project);
  ASSERT_EQ(g_strv_length(kept), 2u);
  EXPECT_STREQ(kept[0], "velmora://calls/1");
  EXPECT_STREQ(kept[1], "two words");

  // Passing null clears the two arguments and leads back to the empty list.
  engine_project_set_entrypoint_arguments(project, nullptr);
  ASSERT_NE(engine_project_get_entrypoint_arguments(project), nullptr);
  EXPECT_EQ(g_strv_length(engine_project_get_entrypoint_arguments(project)), 0u);
}

TEST(EngineProject, TheCheckAcceptsOnlyALibraryBuiltForThisInterfaceVersionWithItsEntryPoint) {
  const std::string thisVersion = std::to_string(velmora::engine::kClientAbiVersion);
  struct Case {
    const char* library;
    bool accepted;
    std::vector<std::string> reasonParts;
  };
  // Each refused library has one thing wrong with it: a version one above or one below, no version
  // at all, no entry point, or no file. For a wrong version the message must name both the
  // library's version and the expected one.
  for (const Case& c : {
           Case{HOST_TEST_CLIENT, true, {}},
           Case{HOST_TEST_CLIENT_NEWER,
                false,
                {"version " + std::to_string(velmora::engine::kClientAbiVersion + 1),
                 "version " + thisVersion}},
           Case{HOST_TEST_CLIENT_OLDER,
                false,
                {"version " + std::to_string(velmora::engine::kClientAbiVersion - 1),
                 "version " + thisVersion}},
           Case{HOST_TEST_CLIENT_UNVERSIONED,
                false,
                {"does not say which version", "velmora_client_abi_version"}},
           Case{HOST_TEST_NO_ENTRY, false, {"velmora_client_main"}},
           Case{HOST_TEST_LIBRARY_DIR "/libnothing-here.so", false, {"cannot open shared object"}},
       }) {
    g_autoptr(EngineProject) project = engine_project_new();
    engine_project_set_client_library_path(project, c.library);
    // Declared inside the loop so that each check starts with a null GError, as GLib requires, and
    // the last one is freed.
    g_autoptr(GError) error = nullptr;
    EXPECT_EQ(engine_project_check_client_library(project, &error), c.accepted) << c.library;
    if (c.accepted) {
      EXPECT_EQ(error, nullptr) << c.library;
      continue;
    }
    ASSERT_NE(error, nullptr) << c.library;
    EXPECT_TRUE(g_error_matches(error, ENGINE_CLIENT_LIBRARY_ERROR, ENGINE_CLIENT_LIBRARY_ERROR_REFUSED));
    std::string message = error->message;
    // Position 0 means that the message begins with this text and the library's path; the reasons
    // may follow anywhere after it.
    EXPECT_EQ(message.find(std::string("Cannot load the application library ") + c.library + ": "), 0u)
        << message;
    for (const auto& part : c.reasonParts) EXPECT_NE(message.find(part), std::string::npos) << message;
  }
}

}  // namespace
