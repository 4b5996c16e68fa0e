// EngineProject: what the engine host runs, that is the application library and the arguments handed to its
// entry point. The project owns copies of both; the view that runs it keeps it alive.

#include <glib.h>

#include <string>

#include "engine/host/client_library.h"
#include "engine/host/engine_host.h"

// The strings in both fields belong to the project: the setters replace them with copies and
// finalize frees them.
struct _EngineProject {
  GObject parent_instance;
  char** entrypoint_arguments;  // never NULL
  char* client_library_path;
};

G_DEFINE_TYPE(EngineProject, engine_project, G_TYPE_OBJECT)

namespace {

constexpr const char* kClientLibraryVariable = "VELMORA_CLIENT_LIBRARY";
constexpr const char* kClientLibraryName = "libclientcore.so";

// lib/libclientcore.so beside the running program, found through /proc/self/exe so that it does not depend on
// the working folder or on how the program was started.
char* defaultClientLibraryPath() {
  // An override that is set but empty counts as unset. The choice is made once, when the project
  // is created; a later engine_project_set_client_library_path replaces it.
  const char* chosen = g_getenv(kClientLibraryVariable);
  if (chosen && *chosen) return g_strdup(chosen);
  g_autoptr(GError) error = nullptr;
  g_autofree char* program = g_file_read_link("/proc/self/exe", &error);
  if (!program) {
    g_warning("Cannot tell where the program lies (%s); looking for the application in lib/", error->message);
    // This fallback is relative, so here the working folder does decide.
    return g_build_filename("lib", kClientLibraryName, nullptr);
  }
  g_autofree char* folder = g_path_get_dirname(program);
  // A program at /opt/demo/app gives /opt/demo/lib/libclientcore.so.
  return g_build_filename(folder, "lib", kClientLibraryName, nullptr);
}

}  // namespace

static void engine_project_finalize(GObject* object) {
  EngineProject* self = ENGINE_PROJECT(object);
  g_strfreev(self->entrypoint_arguments);
  g_free(self->client_library_path);
  G_OBJECT_CLASS(engine_project_parent_class)->finalize(object);
}

static void engine_project_class_init(EngineProjectClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = engine_project_finalize;
}

static void engine_project_init(EngineProject* self) {
  // One zeroed element is an empty NULL-terminated array, so code that walks the arguments stops
  // at once and needs no null check.
  self->entrypoint_arguments = g_new0(char*, 1);
  self->client_library_path = defaultClientLibraryPath();
}

EngineProject* engine_project_new(void) { return ENGINE_PROJECT(g_object_new(ENGINE_TYPE_PROJECT, nullptr)); }

// A null array means no arguments and is stored as an empty one.
void engine_project_set_entrypoint_arguments(EngineProject* project, char** arguments) {
  g_return_if_fail(ENGINE_IS_PROJECT(project));
  // Copied before the old array is freed, so that the project's own array, as the getter returns
  // it, may be passed back in.
  char** copy = arguments ? g_strdupv(arguments) : g_new0(char*, 1);
  g_strfreev(project->entrypoint_arguments);
  project->entrypoint_arguments = copy;
}

// The result is borrowed: the caller must not free it, and the next call of the setter invalidates
// it.
char** engine_project_get_entrypoint_arguments(EngineProject* project) {
  g_return_val_if_fail(ENGINE_IS_PROJECT(project), nullptr);
  return project->entrypoint_arguments;
}

void engine_project_set_client_library_path(EngineProject* project, const char* path) {
  g_return_if_fail(ENGINE_IS_PROJECT(project));
  g_return_if_fail(path != nullptr);
  // The copy comes first here too, since path may be the string that is about to be freed.
  char* copy = g_strdup(path);
  g_free(project->client_library_path);
  project->client_library_path = copy;
}

const char* engine_project_get_client_library_path(EngineProject* project) {
  g_return_val_if_fail(ENGINE_IS_PROJECT(project), nullptr);
  return project->client_library_path;
}

GQuark engine_client_library_error_quark(void) {
  return g_quark_from_static_string("engine-client-library-error-quark");
}

// Tries the same loadClientEntry that the view uses at start, but does not call the entry point it
// finds. On failure the loader's reason becomes the message of the GError.
gboolean engine_project_check_client_library(EngineProject* project, GError** error) {
  g_return_val_if_fail(ENGINE_IS_PROJECT(project), FALSE);
  g_return_val_if_fail(error == nullptr || *error == nullptr, FALSE);
  std::string reason;
  if (velmora::engine::loadClientEntry(project->client_library_path, reason)) return TRUE;
  g_set_error_literal(error, ENGINE_CLIENT_LIBRARY_ERROR, ENGINE_CLIENT_LIBRARY_ERROR_REFUSED,
                      reason.c_str());
  return FALSE;
}
