#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/host/engine_host.h"

namespace {

std::string programFolder() {
  g_autofree char* program = g_file_read_link("/proc/self/exe", nullptr);
  g_autofree char* folder = g_path_get_dirname(program);
  return folder;
}

TEST(EngineProject, LooksForTheApplicationBesideTheProgram) {
  g_unsetenv("VELMORA_CLIENT_LIBRARY");
  g_autoptr(EngineProject) project = engine_project_new();
  EXPECT_EQ(engine_project_get_client_library_path(project), programFolder() + "/lib/libclientcore.so");
}

TEST(EngineProject, TheDeveloperSettingAndTheSetterChooseAnotherLibrary) {
  g_setenv("VELMORA_CLIENT_LIBRARY", "/opt/other/libclient.so", TRUE);
  g_autoptr(EngineProject) project = engine_project_new();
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
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(g_strv_length(none), 0u);

  char first[] = "velmora://calls/1";
  char second[] = "two words";
  char* arguments[] = {first, second, nullptr};
  engine_project_set_entrypoint_arguments(project, arguments);
  first[0] = 'X';
  char** kept = engine_project_get_entrypoint_arguments(project);
  ASSERT_EQ(g_strv_length(kept), 2u);
  EXPECT_STREQ(kept[0], "velmora://calls/1");
  EXPECT_STREQ(kept[1], "two words");

  engine_project_set_entrypoint_arguments(project, nullptr);
  ASSERT_NE(engine_project_get_entrypoint_arguments(project), nullptr);
  EXPECT_EQ(g_strv_length(engine_project_get_entrypoint_arguments(project)), 0u);
}

}  // namespace
