// bench_lists_screen_reader: listens on the session's accessibility bus to the events a screen reader listens
// to (children, states, properties, texts, selection, focus, windows), as one does while a user reads the
// app. A program's accessibility bridge sends an event only when some reader listens to its kind, so without
// a listener the bridge costs a list almost nothing; bench_lists starts this beside the runs with the bridge
// on. Writes "listening" on stdout once its listeners are registered, then runs until it is stopped; on
// SIGTERM it writes the number of events it received on stderr.
#include <atspi/atspi.h>
#include <glib-unix.h>

#include <cstdio>

namespace {

unsigned long received = 0;

// Each event comes as a copy that the listener owns.
void onEvent(AtspiEvent* event, void*) {
  ++received;
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

constexpr const char* kEvents[] = {
    "object:children-changed",
    "object:state-changed",
    "object:property-change",
    "object:text-changed",
    "object:text-caret-moved",
    "object:active-descendant-changed",
    "object:selection-changed",
    "object:visible-data-changed",
    "window:",
    "focus:",
    "document:",
};

}  // namespace

int main() {
  if (atspi_init() > 1) {
    std::fprintf(stderr, "no accessibility bus\n");
    return 1;
  }
  AtspiEventListener* listener = atspi_event_listener_new(onEvent, nullptr, nullptr);
  for (const char* kind : kEvents) {
    GError* error = nullptr;
    if (!atspi_event_listener_register(listener, kind, &error)) {
      std::fprintf(stderr, "could not listen to %s: %s\n", kind, error ? error->message : "?");
      g_clear_error(&error);
      return 1;
    }
  }
  std::printf("listening\n");
  std::fflush(stdout);
  g_unix_signal_add(
      SIGTERM,
      +[](void*) -> gboolean {
        atspi_event_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  atspi_event_main();
  std::fprintf(stderr, "the screen reader received %lu events\n", received);
  g_object_unref(listener);
  return 0;
}
