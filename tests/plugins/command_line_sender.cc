// A later launch of a test application: registers under the application id in VELMORA_TEST_APP_ID, finds the
// primary instance on the session bus and forwards its command line to it; exits with the primary's answer.
#include <gio/gio.h>

int main(int argc, char** argv) {
  const char* id = g_getenv("VELMORA_TEST_APP_ID");
  if (!id) return 2;
  GApplication* application = g_application_new(
      id, static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_HANDLES_OPEN));
  const int status = g_application_run(application, argc, argv);
  g_object_unref(application);
  return status;
}
